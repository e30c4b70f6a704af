// Twofish, written from the algorithm's paper: q0/q1 built from their 4-bit tables, the MDS matrix
// over GF(2^8) mod x^8+x^6+x^5+x^3+1, the Reed-Solomon key code mod x^8+x^6+x^3+x^2+1, 16 Feistel
// rounds with input and output whitening. The key is always scheduled as 256 bits (k = 4); the four
// key-dependent S-boxes are expanded in full so that a block costs table lookups only.
#include "base/twofish.h"
#include "base/byte_order.h"

#include <cstring>

namespace {

// The 4-bit tables t0..t3 of the permutations q0 and q1.
constexpr uint8_t kQt[2][4][16] = {{{0x8, 0x1, 0x7, 0xD, 0x6, 0xF, 0x3, 0x2, 0x0, 0xB, 0x5, 0x9, 0xE, 0xC, 0xA, 0x4},
                                    {0xE, 0xC, 0xB, 0x8, 0x1, 0x2, 0x3, 0x5, 0xF, 0x4, 0xA, 0x6, 0x7, 0x0, 0x9, 0xD},
                                    {0xB, 0xA, 0x5, 0xE, 0x6, 0xD, 0x9, 0x0, 0xC, 0x8, 0xF, 0x3, 0x2, 0x4, 0x7, 0x1},
                                    {0xD, 0x7, 0xF, 0x4, 0x1, 0x2, 0x6, 0xE, 0x9, 0xB, 0x3, 0x0, 0x8, 0x5, 0xC, 0xA}},
                                   {{0x2, 0x8, 0xB, 0xD, 0xF, 0x7, 0x6, 0xE, 0x3, 0x1, 0x9, 0x4, 0x0, 0xA, 0xC, 0x5},
                                    {0x1, 0xE, 0x2, 0xB, 0x4, 0xC, 0x3, 0x7, 0x6, 0xD, 0xA, 0x5, 0xF, 0x9, 0x0, 0x8},
                                    {0x4, 0xC, 0x7, 0x5, 0x1, 0x6, 0x9, 0xA, 0x0, 0xE, 0xD, 0x8, 0x2, 0xB, 0x3, 0xF},
                                    {0xB, 0x9, 0x5, 0x1, 0xC, 0x3, 0xD, 0xE, 0x6, 0x4, 0x7, 0xF, 0x2, 0x0, 0x8, 0xA}}};

// Takes a value of 0..15. Bit 0 comes back as bit 3, and the mask drops what the left shift pushes
// past the nibble: 0x3 gives 0x19, masked to 0x9.
constexpr uint8_t Ror4(uint8_t x) {
    return uint8_t(((x >> 1) | (x << 3)) & 0xF);
}

// Two rounds of mixing the nibbles and looking both up. For q0 of 0x00 the first lookups give 8
// and 0xE, mixing turns these into 6 and 0xF, the second lookups give 9 and 0xA, and the swapped
// nibbles make 0xA9.
constexpr uint8_t QPermute(int which, uint8_t x) {
    uint8_t a0 = x >> 4, b0 = x & 0xF;
    uint8_t a1 = a0 ^ b0;
    // Of 8 * a0 the mask keeps just the lowest bit of a0, moved to bit 3.
    uint8_t b1 = uint8_t((a0 ^ Ror4(b0) ^ (8 * a0)) & 0xF);
    uint8_t a2 = kQt[which][0][a1], b2 = kQt[which][1][b1];
    uint8_t a3 = a2 ^ b2;
    uint8_t b3 = uint8_t((a2 ^ Ror4(b2) ^ (8 * a2)) & 0xF);
    uint8_t a4 = kQt[which][2][a3], b4 = kQt[which][3][b3];
    return uint8_t((b4 << 4) | a4);
}

struct QTables {
    uint8_t q[2][256];
    constexpr QTables() : q() {
        // The counters are int because a uint8_t would wrap from 255 to 0 and the inner loop would
        // not end.
        for (int w = 0; w < 2; w++)
            for (int x = 0; x < 256; x++)
                q[w][x] = QPermute(w, uint8_t(x));
    }
};
constexpr QTables kQ;

// Multiplication in GF(2^8) modulo the given polynomial.
constexpr uint8_t GfMul(uint8_t a, uint8_t b, unsigned poly) {
    unsigned r = 0, x = a;
    for (; b != 0; b >>= 1) {
        if (b & 1) r ^= x;
        x <<= 1;
        // x is wider than a byte so that the bit shifted out can be seen here. The polynomial
        // includes x^8, so the XOR also clears that bit: 0x80 doubled is 0x100, and with 0x169
        // becomes 0x69.
        if (x & 0x100) x ^= poly;
    }
    return uint8_t(r);
}

constexpr unsigned kMdsPoly = 0x169; // x^8 + x^6 + x^5 + x^3 + 1
constexpr unsigned kRsPoly = 0x14D;  // x^8 + x^6 + x^3 + x^2 + 1
// Times a value below 256 this repeats it in all four bytes without carries: 39 becomes
// 0x27272727.
constexpr uint32_t kRho = 0x01010101u;
constexpr int kRounds = 16;

constexpr uint8_t kMds[4][4] = {
    {0x01, 0xEF, 0x5B, 0x5B}, {0x5B, 0xEF, 0xEF, 0x01}, {0xEF, 0x5B, 0x01, 0xEF}, {0xEF, 0x01, 0xEF, 0x5B}};

constexpr uint8_t kRs[4][8] = {{0x01, 0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E},
                               {0xA4, 0x56, 0x82, 0xF3, 0x1E, 0xC6, 0x68, 0xE5},
                               {0x02, 0xA1, 0xFC, 0xC1, 0x47, 0xAE, 0x3D, 0x19},
                               {0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E, 0x03}};

// n must be 1..31 here and in Ror; with 0 the other shift would be by 32, which is undefined.
inline uint32_t Rol(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}
inline uint32_t Ror(uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}
inline uint8_t Byte(uint32_t x, int i) {
    return uint8_t(x >> (8 * i));
}

// Column j of the MDS matrix times y, as a little-endian word.
uint32_t MdsColumn(int j, uint8_t y) {
    uint32_t z = 0;
    for (int i = 0; i < 4; i++)
        z |= uint32_t(GfMul(kMds[i][j], y, kMdsPoly)) << (8 * i);
    return z;
}

// The q chain of byte position j of the h function for a 256-bit key, with the key words l[0..3].
uint8_t HByte(int j, uint8_t y, const uint32_t l[4]) {
    const uint8_t* q0 = kQ.q[0];
    const uint8_t* q1 = kQ.q[1];
    // Key words are mixed in from l[3] down to l[0]. The sequence of q0 and q1 differs for each
    // byte position, so the cases cannot be merged or reordered.
    switch (j) {
    case 0:
        y = q1[y] ^ Byte(l[3], 0);
        y = q1[y] ^ Byte(l[2], 0);
        return q1[q0[q0[y] ^ Byte(l[1], 0)] ^ Byte(l[0], 0)];
    case 1:
        y = q0[y] ^ Byte(l[3], 1);
        y = q1[y] ^ Byte(l[2], 1);
        return q0[q0[q1[y] ^ Byte(l[1], 1)] ^ Byte(l[0], 1)];
    case 2:
        y = q0[y] ^ Byte(l[3], 2);
        y = q0[y] ^ Byte(l[2], 2);
        return q1[q1[q0[y] ^ Byte(l[1], 2)] ^ Byte(l[0], 2)];
    default:
        y = q1[y] ^ Byte(l[3], 3);
        y = q0[y] ^ Byte(l[2], 3);
        return q0[q1[q1[y] ^ Byte(l[1], 3)] ^ Byte(l[0], 3)];
    }
}

uint32_t H(uint32_t x, const uint32_t l[4]) {
    uint32_t z = 0;
    // The matrix product is linear over XOR, so each byte's column can be computed alone and
    // combined here. That is also what lets the S-boxes be tabulated byte by byte.
    for (int j = 0; j < 4; j++)
        z ^= MdsColumn(j, HByte(j, Byte(x, j), l));
    return z;
}

} // namespace

void TTwofishLlave::Prepara(const void* key, int32_t length, const uint8_t* vector) {
    keyLength = length < 0 ? 0 : (length > 255 ? 255 : length);
    if (vector != nullptr)
        std::memcpy(chaining, vector, kBlock);
    else
        std::memset(chaining, 0, kBlock);
    uint8_t k[kMaxKey] = {};
    // Only the copy is cut to 32 bytes; keyLength keeps the larger value, so a length of 40 stays
    // 40.
    int used = keyLength < kMaxKey ? keyLength : kMaxKey;
    if (used > 0 && key != nullptr) std::memcpy(k, key, size_t(used));

    uint32_t even[4], odd[4], s[4];
    for (int i = 0; i < 4; i++) {
        // The key's eight words are dealt alternately: even ones feed a and odd ones feed b in the
        // subkey loop below.
        even[i] = LoadLE32(k + 8 * i);
        odd[i] = LoadLE32(k + 8 * i + 4);
        // Reed-Solomon code of key bytes 8i..8i+7; the S words are used in reverse order.
        uint32_t word = 0;
        for (int r = 0; r < 4; r++) {
            uint8_t v = 0;
            for (int c = 0; c < 8; c++)
                v ^= GfMul(kRs[r][c], k[8 * i + c], kRsPoly);
            word |= uint32_t(v) << (8 * r);
        }
        // HByte starts with l[3], so the code of the first eight key bytes is mixed in first.
        s[3 - i] = word;
    }
    // Twenty pairs fill the 40 subkeys: 0..3 whiten the input, 4..7 the output, and 8..39 serve
    // the 16 rounds in pairs. The sums wrap modulo 2^32, as the cipher requires.
    for (int i = 0; i < 20; i++) {
        uint32_t a = H(2 * i * kRho, even);
        uint32_t b = Rol(H((2 * i + 1) * kRho, odd), 8);
        subkeys[2 * i] = a + b;
        subkeys[2 * i + 1] = Rol(a + 2 * b, 9);
    }
    // Tabulates H for the S words, so that TWOFISH_G(x) equals H(x, s) with four lookups.
    for (int j = 0; j < 4; j++)
        for (int x = 0; x < 256; x++)
            sbox[j][x] = MdsColumn(j, HByte(j, uint8_t(x), s));
    std::memset(k, 0, sizeof k);
}

// Needs the member sbox in scope and evaluates x four times, so the argument must have no side
// effects.
#define TWOFISH_G(x) (sbox[0][Byte(x, 0)] ^ sbox[1][Byte(x, 1)] ^ sbox[2][Byte(x, 2)] ^ sbox[3][Byte(x, 3)])

void TTwofishLlave::CifraBloque(const uint8_t in[16], uint8_t out[16]) const {
    uint32_t a = LoadLE32(in) ^ subkeys[0];
    uint32_t b = LoadLE32(in + 4) ^ subkeys[1];
    uint32_t c = LoadLE32(in + 8) ^ subkeys[2];
    uint32_t d = LoadLE32(in + 12) ^ subkeys[3];
    for (int r = 0; r < kRounds; r++) {
        uint32_t t0 = TWOFISH_G(a);
        uint32_t t1 = TWOFISH_G(Rol(b, 8));
        // c is rotated after the XOR but d before it; DescifraBloque mirrors this asymmetry.
        c = Ror(c ^ (t0 + t1 + subkeys[2 * r + 8]), 1);
        d = Rol(d, 1) ^ (t0 + 2 * t1 + subkeys[2 * r + 9]);
        uint32_t ta = a, tb = b;
        a = c;
        b = d;
        c = ta;
        d = tb;
    }
    // The halves are stored crosswise, which cancels the swap made at the end of the last round.
    StoreLE32(out, c ^ subkeys[4]);
    StoreLE32(out + 4, d ^ subkeys[5]);
    StoreLE32(out + 8, a ^ subkeys[6]);
    StoreLE32(out + 12, b ^ subkeys[7]);
}

void TTwofishLlave::DescifraBloque(const uint8_t in[16], uint8_t out[16]) const {
    uint32_t c = LoadLE32(in) ^ subkeys[4];
    uint32_t d = LoadLE32(in + 4) ^ subkeys[5];
    uint32_t a = LoadLE32(in + 8) ^ subkeys[6];
    uint32_t b = LoadLE32(in + 12) ^ subkeys[7];
    for (int r = kRounds - 1; r >= 0; r--) {
        // The swap is undone first, so that a and b hold the values this round's G saw when
        // encrypting.
        uint32_t ta = a, tb = b;
        a = c;
        b = d;
        c = ta;
        d = tb;
        uint32_t t0 = TWOFISH_G(a);
        uint32_t t1 = TWOFISH_G(Rol(b, 8));
        // Inverts Ror(c ^ f, 1): rotating left first brings back c ^ f, and the XOR with the same
        // f leaves c.
        c = Rol(c, 1) ^ (t0 + t1 + subkeys[2 * r + 8]);
        d = Ror(d ^ (t0 + 2 * t1 + subkeys[2 * r + 9]), 1);
    }
    StoreLE32(out, a ^ subkeys[0]);
    StoreLE32(out + 4, b ^ subkeys[1]);
    StoreLE32(out + 8, c ^ subkeys[2]);
    StoreLE32(out + 12, d ^ subkeys[3]);
}

#undef TWOFISH_G

bool TTwofishLlave::CifraCBC(uint8_t* buffer, int32_t length) const {
    if (length < 0 || length % kBlock != 0 || keyLength < 1) return false;
    // The stored vector is not advanced, so every call starts a new chain; one message split over
    // two calls encrypts differently from a single call.
    const uint8_t* previous = chaining;
    for (int32_t pos = 0; pos < length; pos += kBlock) {
        uint8_t* block = buffer + pos;
        for (int i = 0; i < kBlock; i++)
            block[i] ^= previous[i];
        CifraBloque(block, block);
        // The block now holds ciphertext, which chains into the next one without a copy.
        previous = block;
    }
    return true;
}

bool TTwofishLlave::DescifraCBC(uint8_t* buffer, int32_t length) const {
    if (length < 0 || length % kBlock != 0) return false;
    uint8_t previous[kBlock];
    std::memcpy(previous, chaining, kBlock);
    for (int32_t pos = 0; pos < length; pos += kBlock) {
        uint8_t* block = buffer + pos;
        uint8_t cipher[kBlock];
        // Decrypting in place overwrites the ciphertext that the next block still needs for its
        // XOR, so it is saved first.
        std::memcpy(cipher, block, kBlock);
        DescifraBloque(block, block);
        for (int i = 0; i < kBlock; i++)
            block[i] ^= previous[i];
        std::memcpy(previous, cipher, kBlock);
    }
    return true;
}
