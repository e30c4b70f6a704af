// MD5, SHA-1, HMAC-SHA1 and Base64, written from their standards (RFC 1321, FIPS 180-1, RFC 2104,
// RFC 4648). Words are assembled from bytes explicitly, so the code does not depend on the host's
// byte order.
#include "base/digest.h"
#include "base/byte_order.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/buffered_file.h"
#include "base/dstring.h"

namespace {

// ---------------------------------------------------------------------------------------------------
// MD5

constexpr uint32_t kMd5Init[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
constexpr int kMd5Block = 64;

// Rotates x left by n bits. n must lie between 1 and 31, because with 0 the right shift would be
// by 32, which is undefined; the callers here pass 1 to 30.
inline uint32_t Rotl(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// Each byte is widened to uint32_t before its shift, so a first byte of 0x80 or more is not
// shifted into the sign of an int: 80 00 00 01 gives 0x80000001 on any host.
inline uint32_t LoadBE(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The inverse of LoadBE: each conversion to uint8_t drops the bits above the byte wanted.
inline void StoreBE(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// One MD5 step: a takes in the round function of the other three, a message word and a constant,
// is rotated, and then has b added, all modulo 2^32. It expands to two bare statements, so it must
// not be the body of an if or a loop without braces.
#define MD5_STEP(f, a, b, c, d, x, t, s)                                                                               \
    a += f(b, c, d) + (x) + (t);                                                                                       \
    a = Rotl(a, s) + b;

// Selects bit by bit: where x is 1 the result is z ^ y ^ z = y, where x is 0 it is z. This saves
// one operation over (x & y) | (~x & z).
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
// The two terms of G have no bit in common, so adding them equals or-ing them and lets both
// be computed at once.
#define MD5_G(x, y, z) (((x) & (z)) + ((y) & ~(z)))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))

// The MD5 compression function over one 64-byte block.
void Md5Transform(uint32_t state[4], const uint8_t* block) {
    // MD5 reads its message words little-endian, while SHA-1 below reads them big-endian, hence
    // the different loaders.
    uint32_t x[16];
    for (int i = 0; i < 16; i++)
        x[i] = LoadLE32(block + 4 * i);
    // The steps work on copies because the old state is still needed at the end, where it is added
    // to the result.
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

    // Four rounds of 16 steps. The registers are not moved after a step; the argument order
    // rotates instead, so the one updated is a, d, c, b in turn and every fourth step is back at
    // a. The message index advances by 1, 5, 3 and 7 modulo 16 in the four rounds: the second one,
    // for instance, takes x[1], x[6], x[11], x[0]. The order of the lines is part of the
    // algorithm.
    MD5_STEP(MD5_F, a, b, c, d, x[0], 0xd76aa478, 7)
    MD5_STEP(MD5_F, d, a, b, c, x[1], 0xe8c7b756, 12)
    MD5_STEP(MD5_F, c, d, a, b, x[2], 0x242070db, 17)
    MD5_STEP(MD5_F, b, c, d, a, x[3], 0xc1bdceee, 22)
    MD5_STEP(MD5_F, a, b, c, d, x[4], 0xf57c0faf, 7)
    MD5_STEP(MD5_F, d, a, b, c, x[5], 0x4787c62a, 12)
    MD5_STEP(MD5_F, c, d, a, b, x[6], 0xa8304613, 17)
    MD5_STEP(MD5_F, b, c, d, a, x[7], 0xfd469501, 22)
    MD5_STEP(MD5_F, a, b, c, d, x[8], 0x698098d8, 7)
    MD5_STEP(MD5_F, d, a, b, c, x[9], 0x8b44f7af, 12)
    MD5_STEP(MD5_F, c, d, a, b, x[10], 0xffff5bb1, 17)
    MD5_STEP(MD5_F, b, c, d, a, x[11], 0x895cd7be, 22)
    MD5_STEP(MD5_F, a, b, c, d, x[12], 0x6b901122, 7)
    MD5_STEP(MD5_F, d, a, b, c, x[13], 0xfd987193, 12)
    MD5_STEP(MD5_F, c, d, a, b, x[14], 0xa679438e, 17)
    MD5_STEP(MD5_F, b, c, d, a, x[15], 0x49b40821, 22)

    MD5_STEP(MD5_G, a, b, c, d, x[1], 0xf61e2562, 5)
    MD5_STEP(MD5_G, d, a, b, c, x[6], 0xc040b340, 9)
    MD5_STEP(MD5_G, c, d, a, b, x[11], 0x265e5a51, 14)
    MD5_STEP(MD5_G, b, c, d, a, x[0], 0xe9b6c7aa, 20)
    MD5_STEP(MD5_G, a, b, c, d, x[5], 0xd62f105d, 5)
    MD5_STEP(MD5_G, d, a, b, c, x[10], 0x02441453, 9)
    MD5_STEP(MD5_G, c, d, a, b, x[15], 0xd8a1e681, 14)
    MD5_STEP(MD5_G, b, c, d, a, x[4], 0xe7d3fbc8, 20)
    MD5_STEP(MD5_G, a, b, c, d, x[9], 0x21e1cde6, 5)
    MD5_STEP(MD5_G, d, a, b, c, x[14], 0xc33707d6, 9)
    MD5_STEP(MD5_G, c, d, a, b, x[3], 0xf4d50d87, 14)
    MD5_STEP(MD5_G, b, c, d, a, x[8], 0x455a14ed, 20)
    MD5_STEP(MD5_G, a, b, c, d, x[13], 0xa9e3e905, 5)
    MD5_STEP(MD5_G, d, a, b, c, x[2], 0xfcefa3f8, 9)
    MD5_STEP(MD5_G, c, d, a, b, x[7], 0x676f02d9, 14)
    MD5_STEP(MD5_G, b, c, d, a, x[12], 0x8d2a4c8a, 20)

    MD5_STEP(MD5_H, a, b, c, d, x[5], 0xfffa3942, 4)
    MD5_STEP(MD5_H, d, a, b, c, x[8], 0x8771f681, 11)
    MD5_STEP(MD5_H, c, d, a, b, x[11], 0x6d9d6122, 16)
    MD5_STEP(MD5_H, b, c, d, a, x[14], 0xfde5380c, 23)
    MD5_STEP(MD5_H, a, b, c, d, x[1], 0xa4beea44, 4)
    MD5_STEP(MD5_H, d, a, b, c, x[4], 0x4bdecfa9, 11)
    MD5_STEP(MD5_H, c, d, a, b, x[7], 0xf6bb4b60, 16)
    MD5_STEP(MD5_H, b, c, d, a, x[10], 0xbebfbc70, 23)
    MD5_STEP(MD5_H, a, b, c, d, x[13], 0x289b7ec6, 4)
    MD5_STEP(MD5_H, d, a, b, c, x[0], 0xeaa127fa, 11)
    MD5_STEP(MD5_H, c, d, a, b, x[3], 0xd4ef3085, 16)
    MD5_STEP(MD5_H, b, c, d, a, x[6], 0x04881d05, 23)
    MD5_STEP(MD5_H, a, b, c, d, x[9], 0xd9d4d039, 4)
    MD5_STEP(MD5_H, d, a, b, c, x[12], 0xe6db99e5, 11)
    MD5_STEP(MD5_H, c, d, a, b, x[15], 0x1fa27cf8, 16)
    MD5_STEP(MD5_H, b, c, d, a, x[2], 0xc4ac5665, 23)

    MD5_STEP(MD5_I, a, b, c, d, x[0], 0xf4292244, 6)
    MD5_STEP(MD5_I, d, a, b, c, x[7], 0x432aff97, 10)
    MD5_STEP(MD5_I, c, d, a, b, x[14], 0xab9423a7, 15)
    MD5_STEP(MD5_I, b, c, d, a, x[5], 0xfc93a039, 21)
    MD5_STEP(MD5_I, a, b, c, d, x[12], 0x655b59c3, 6)
    MD5_STEP(MD5_I, d, a, b, c, x[3], 0x8f0ccc92, 10)
    MD5_STEP(MD5_I, c, d, a, b, x[10], 0xffeff47d, 15)
    MD5_STEP(MD5_I, b, c, d, a, x[1], 0x85845dd1, 21)
    MD5_STEP(MD5_I, a, b, c, d, x[8], 0x6fa87e4f, 6)
    MD5_STEP(MD5_I, d, a, b, c, x[15], 0xfe2ce6e0, 10)
    MD5_STEP(MD5_I, c, d, a, b, x[6], 0xa3014314, 15)
    MD5_STEP(MD5_I, b, c, d, a, x[13], 0x4e0811a1, 21)
    MD5_STEP(MD5_I, a, b, c, d, x[4], 0xf7537e82, 6)
    MD5_STEP(MD5_I, d, a, b, c, x[11], 0xbd3af235, 10)
    MD5_STEP(MD5_I, c, d, a, b, x[2], 0x2ad7d2bb, 15)
    MD5_STEP(MD5_I, b, c, d, a, x[9], 0xeb86d391, 21)

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

#undef MD5_STEP
#undef MD5_F
#undef MD5_G
#undef MD5_H
#undef MD5_I

// ---------------------------------------------------------------------------------------------------
// SHA-1

constexpr uint32_t kSha1Init[5] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u, 0xc3d2e1f0u};
constexpr int kSha1BlockWords = 16;
constexpr int kSha1BlockBits = 512;
// Room after the message for the 1 bit and the 64-bit length.
constexpr int kSha1TrailerBits = 1 + 64;

// The SHA-1 compression function over one block of 16 big-endian words.
void Sha1Transform(uint32_t h[5], const uint32_t* block) {
    // The message schedule of 80 words is kept as a ring of 16, since each new word depends on
    // none older than 16 places back. It has to be a copy: SHA1_W overwrites its slots, and the
    // caller's block is const.
    uint32_t w[16];
    for (int i = 0; i < 16; i++)
        w[i] = block[i];
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];

// Schedule word t is made from words t-3, t-8, t-14 and t-16. Modulo 16 these are the slots t+13,
// t+8, t+2 and t itself, so the new word replaces the oldest one: for t = 16 slots 13, 8, 2 and 0
// are read and slot 0 is written. Because it stores, it must be evaluated exactly once for each t,
// in rising order.
#define SHA1_W(t) (w[(t)&15] = Rotl(w[((t) + 13) & 15] ^ w[((t) + 8) & 15] ^ w[((t) + 2) & 15] ^ w[(t)&15], 1))
// One round: only e and b change. The caller passes the letters shifted by one place in the next
// round, which replaces moving five registers. x is used once in the expansion, as SHA1_W
// requires.
#define SHA1_ROUND(a, b, c, d, e, f, k, x)                                                                             \
    e += Rotl(a, 5) + (f) + (k) + (x);                                                                                 \
    b = Rotl(b, 30);
// The same bitwise selection as MD5_F: c where b is 1, d where it is 0.
#define SHA1_F1(b, c, d) ((d) ^ ((b) & ((c) ^ (d))))
#define SHA1_F2(b, c, d) ((b) ^ (c) ^ (d))
// Majority: a result bit is 1 when at least two of the three input bits are 1.
#define SHA1_F3(b, c, d) (((b) & (c)) | ((d) & ((b) | (c))))
// Five rounds bring each letter back to its first role, so every group can start again with a, b,
// c, d, e. t is the number of the group's first round.
#define SHA1_FIVE(t, F, K, X)                                                                                          \
    SHA1_ROUND(a, b, c, d, e, F(b, c, d), K, X(t))                                                                     \
    SHA1_ROUND(e, a, b, c, d, F(a, b, c), K, X(t + 1))                                                                 \
    SHA1_ROUND(d, e, a, b, c, F(e, a, b), K, X(t + 2))                                                                 \
    SHA1_ROUND(c, d, e, a, b, F(d, e, a), K, X(t + 3))                                                                 \
    SHA1_ROUND(b, c, d, e, a, F(c, d, e), K, X(t + 4))
// The word source for the first rounds, which take the message words unchanged; it has the same
// form as SHA1_W so that SHA1_FIVE accepts either.
#define SHA1_PLAIN(t) w[t]

    // Rounds 0 to 15 read the block as it is and the schedule starts at round 16, in the middle of
    // a group of five. That is why rounds 15 to 19 are written out singly: the first takes w[15],
    // the other four SHA1_W, all with the same function and constant.
    SHA1_FIVE(0, SHA1_F1, 0x5a827999u, SHA1_PLAIN)
    SHA1_FIVE(5, SHA1_F1, 0x5a827999u, SHA1_PLAIN)
    SHA1_FIVE(10, SHA1_F1, 0x5a827999u, SHA1_PLAIN)
    SHA1_ROUND(a, b, c, d, e, SHA1_F1(b, c, d), 0x5a827999u, w[15])
    SHA1_ROUND(e, a, b, c, d, SHA1_F1(a, b, c), 0x5a827999u, SHA1_W(16))
    SHA1_ROUND(d, e, a, b, c, SHA1_F1(e, a, b), 0x5a827999u, SHA1_W(17))
    SHA1_ROUND(c, d, e, a, b, SHA1_F1(d, e, a), 0x5a827999u, SHA1_W(18))
    SHA1_ROUND(b, c, d, e, a, SHA1_F1(c, d, e), 0x5a827999u, SHA1_W(19))
    SHA1_FIVE(20, SHA1_F2, 0x6ed9eba1u, SHA1_W)
    SHA1_FIVE(25, SHA1_F2, 0x6ed9eba1u, SHA1_W)
    SHA1_FIVE(30, SHA1_F2, 0x6ed9eba1u, SHA1_W)
    SHA1_FIVE(35, SHA1_F2, 0x6ed9eba1u, SHA1_W)
    SHA1_FIVE(40, SHA1_F3, 0x8f1bbcdcu, SHA1_W)
    SHA1_FIVE(45, SHA1_F3, 0x8f1bbcdcu, SHA1_W)
    SHA1_FIVE(50, SHA1_F3, 0x8f1bbcdcu, SHA1_W)
    SHA1_FIVE(55, SHA1_F3, 0x8f1bbcdcu, SHA1_W)
    SHA1_FIVE(60, SHA1_F2, 0xca62c1d6u, SHA1_W)
    SHA1_FIVE(65, SHA1_F2, 0xca62c1d6u, SHA1_W)
    SHA1_FIVE(70, SHA1_F2, 0xca62c1d6u, SHA1_W)
    SHA1_FIVE(75, SHA1_F2, 0xca62c1d6u, SHA1_W)

#undef SHA1_W
#undef SHA1_ROUND
#undef SHA1_F1
#undef SHA1_F2
#undef SHA1_F3
#undef SHA1_FIVE
#undef SHA1_PLAIN

    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
}

// One 64-byte block of message bytes into the SHA-1 state.
void Sha1Block(uint32_t h[5], const uint8_t* p) {
    // Loading byte by byte lets p have any alignment, so callers can pass a pointer into the
    // middle of their data.
    uint32_t w[16];
    for (int i = 0; i < 16; i++)
        w[i] = LoadBE(p + 4 * i);
    Sha1Transform(h, w);
}

// Bytes read from a file at once by Sha1_Fichero: larger than the buffered file's window, so that
// each read goes straight from the system into the block.
constexpr int32_t kSha1BloqueFichero = 128 * 1024;

// Indexed by a 6-bit value: 0 is 'A', 26 is 'a', 52 is '0', 62 is '+' and 63 is '/'.
const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// HMAC block size and pads of the standard.
constexpr int kHmacBlock = 64;
constexpr uint8_t kHmacInnerPad = 0x36;
constexpr uint8_t kHmacOuterPad = 0x5c;

} // namespace

// ===================================================================================================
// MD5

void TMd5::Inicia() {
    std::memcpy(state, kMd5Init, sizeof state);
    count[0] = count[1] = 0;
}

// Fills up a block begun by an earlier call, transforms the whole blocks directly from the
// caller's memory and keeps the remainder in buffer. How a message is cut into calls therefore
// does not change its digest.
void TMd5::Actualiza(const void* data, uint32_t length) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // The fill level of buffer is not stored but derived from the count, so it must be read before
    // the count advances. The low word is enough, since 2^32 is a multiple of 64.
    uint32_t used = count[0] % kMd5Block;
    count[0] += length;
    // A wrapped unsigned sum is smaller than what was added, which signals the carry: 0xfffffff0 +
    // 0x20 gives 0x10, less than 0x20.
    if (count[0] < length) count[1]++;
    if (used > 0) {
        uint32_t take = std::min<uint32_t>(length, kMd5Block - used);
        std::memcpy(buffer + used, p, take);
        used += take;
        p += take;
        length -= take;
        // The block is still incomplete, and all the input has gone into it, so nothing may be
        // transformed yet.
        if (used < kMd5Block) return;
        Md5Transform(state, buffer);
    }
    for (; length >= kMd5Block; p += kMd5Block, length -= kMd5Block)
        Md5Transform(state, p);
    // Here buffer is free, either because it was empty on entry or because its block has just been
    // transformed, so the remainder of fewer than 64 bytes goes to its start.
    if (length > 0) std::memcpy(buffer, p, length);
}

void TMd5::Finaliza(uint8_t out[16]) {
    uint8_t bits[8];
    // The trailer holds the message length in bits, so the byte count is multiplied by 8 across
    // both words; the three bits shifted out of the low word enter the high one. It is computed
    // before padding, because Actualiza counts the padding bytes too.
    StoreLE32(bits, count[0] << 3);
    StoreLE32(bits + 4, (count[1] << 3) | (count[0] >> 29));
    uint32_t used = count[0] % kMd5Block;
    uint8_t pad[kMd5Block] = {0x80};
    // Pads up to 56 bytes modulo 64, leaving room for the 8 length bytes. With 55 bytes used one
    // padding byte is enough; with 60 the length no longer fits, so 60 bytes are added to reach
    // 120 and a further block is used. The result is 1 to 64, which pad can always supply.
    Actualiza(pad, (used < 56 ? 56 : 120) - used);
    // These 8 bytes complete the last block, so it is transformed inside this call and state is
    // final afterwards.
    Actualiza(bits, 8);
    for (int i = 0; i < 4; i++)
        StoreLE32(out + 4 * i, state[i]);
    // After this the context holds no valid initial state: call Inicia before feeding it again.
    std::memset(this, 0, sizeof *this);
}

void TMd5::Calcula(const void* data, int32_t length, uint8_t out[17]) {
    // A null pointer with a negative length counts as an empty text.
    size_t n = length < 0 ? (data != nullptr ? std::strlen(static_cast<const char*>(data)) : 0) : size_t(length);
    TMd5 md5;
    md5.Inicia();
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // A zero-terminated text may be longer than one 32-bit update.
    while (n > 0) {
        // Parts of 2^30 bytes fit the 32-bit length and are a multiple of 64, so the next part
        // starts on a block boundary and needs no buffering.
        uint32_t part = n > 0x40000000u ? 0x40000000u : uint32_t(n);
        md5.Actualiza(p, part);
        p += part;
        n -= part;
    }
    md5.Finaliza(out);
    out[16] = 0;
}

// ===================================================================================================
// SHA-1, Base64, HMAC-SHA1

void TSha1::Inicia() {
    std::memcpy(state, kSha1Init, sizeof state);
    count = 0;
}

// Works like TMd5::Actualiza, but the single 64-bit count needs no carry and the length may be a
// full size_t.
void TSha1::Actualiza(const void* data, size_t length) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    size_t used = size_t(count % sizeof buffer);
    count += length;
    if (used > 0) {
        size_t take = std::min(length, sizeof buffer - used);
        std::memcpy(buffer + used, p, take);
        used += take;
        p += take;
        length -= take;
        if (used < sizeof buffer) return;
        Sha1Block(state, buffer);
    }
    for (; length >= sizeof buffer; p += sizeof buffer, length -= sizeof buffer)
        Sha1Block(state, p);
    if (length > 0) std::memcpy(buffer, p, length);
}

void TSha1::Finaliza(uint8_t out[20]) {
    // Both values are taken before the padding is fed, since Actualiza advances count.
    const uint64_t bits = count * 8;
    const size_t used = size_t(count % sizeof buffer);
    uint8_t pad[sizeof buffer] = {0x80};
    // The length goes most significant byte first, the opposite of MD5: i = 0 takes the bits from
    // 56 up, i = 7 the lowest eight.
    uint8_t length[8];
    for (int i = 0; i < 8; i++)
        length[i] = uint8_t(bits >> (56 - 8 * i));
    Actualiza(pad, (used < 56 ? 56 : 120) - used);
    Actualiza(length, 8);
    for (int i = 0; i < 5; i++)
        StoreBE(out + 4 * i, state[i]);
    std::memset(this, 0, sizeof *this);
}

// When the file cannot be opened, out is left untouched. Once it is open, out is written even if a
// read or the close fails, so the caller may use it only when the result is true.
bool Sha1_Fichero(const TStringNomFitx& path, uint8_t out[20], DString* error) {
    TFicheroZVK f;
    if (!f.Abre(path, TFicheroZVK::kLee | TFicheroZVK::kBinario | TFicheroZVK::kSistema, error)) return false;
    TSha1 sha;
    sha.Inicia();
    std::unique_ptr<uint8_t[]> block(new uint8_t[kSha1BloqueFichero]);
    bool ok = true;
    // The size is asked for once, so exactly that many bytes are hashed. An empty file skips the
    // loop and yields the digest of the empty message.
    for (int64_t left = f.FileSize64(); left > 0 && ok;) {
        // Only the last block can be shorter: 300000 bytes are read as 131072, 131072 and 37856.
        const int32_t n = int32_t(std::min<int64_t>(left, kSha1BloqueFichero));
        ok = f.LeeTokenBin(block.get(), n);
        if (ok) sha.Actualiza(block.get(), size_t(n));
        left -= n;
    }
    sha.Finaliza(out);
    if (!ok) {
        if (error) {
            *error = "Error reading ";
            *error << path.nom_total();
        }
        return false;
    }
    // The digest is already in out; a failed close still makes the result false.
    return f.Cierra();
}

// Works on words directly rather than through TSha1, because the message may end in the middle of
// a byte. If bit_length reaches past word_count, the missing words are hashed as zeros and never
// read.
void Sha1_Calcula(const uint32_t* words, int32_t word_count, uint32_t bit_length, uint8_t out[20]) {
    uint32_t h[5];
    std::memcpy(h, kSha1Init, sizeof h);
    if (word_count < 0 || words == nullptr) word_count = 0;
    int64_t available = word_count;
    // Whole blocks of the message straight from the caller's words.
    uint32_t full_blocks = bit_length / kSha1BlockBits;
    uint32_t block = 0;
    // Stops at the first block that the caller's array does not hold in full; the tail buffer
    // takes over from there. The product is computed in 64 bits so that it cannot overflow.
    for (; block < full_blocks && (int64_t(block) + 1) * kSha1BlockWords <= available; block++)
        Sha1Transform(h, words + size_t(block) * kSha1BlockWords);
    // The rest in a fresh zeroed buffer: the message words left, the 1 bit, the length.
    uint64_t rest_bits = uint64_t(bit_length) - uint64_t(block) * kSha1BlockBits;
    // Rounds the remaining bits plus the trailer up to whole blocks, in words: 447 bits need 447 +
    // 65 = 512, one block or 16 words, while 448 need two blocks or 32 words.
    uint64_t rest_words = (rest_bits + kSha1TrailerBits + kSha1BlockBits - 1) / kSha1BlockBits * kSha1BlockWords;
    std::unique_ptr<uint32_t[]> tail(new uint32_t[rest_words]());
    int64_t first = int64_t(block) * kSha1BlockWords;
    int64_t message_words = int64_t((rest_bits + 31) / 32);
    for (int64_t i = 0; i < message_words && first + i < available; i++)
        tail[i] = words[first + i];
    // Cuts off the bits after the message and sets the closing 1 bit right behind it. With 8 bits
    // in the last word the mask is 0xff000000 and the added bit 0x00800000. With none, the mask is
    // skipped, as a shift by 32 would be undefined, and the bit opens the next, still zero, word.
    uint32_t partial = uint32_t(rest_bits % 32);
    size_t last_word = size_t(rest_bits / 32);
    if (partial != 0) tail[last_word] &= ~0u << (32 - partial);
    tail[last_word] |= 0x80000000u >> partial;
    // The length field has 64 bits, but bit_length has only 32, so its upper word keeps the zero
    // from the allocation.
    tail[rest_words - 1] = bit_length;
    for (uint64_t i = 0; i < rest_words; i += kSha1BlockWords)
        Sha1Transform(h, tail.get() + i);
    for (int i = 0; i < 5; i++)
        StoreBE(out + 4 * i, h[i]);
}

uint32_t* Sha1_Palabras(const void* bytes, int32_t count, int32_t minimum, int32_t* out_count) {
    if (count < 0) count = 0;
    // Rounds up in 64 bits, since count + 3 can exceed an int32_t: 5 bytes give 2 words.
    int32_t n = int32_t((int64_t(count) + 3) / 4);
    if (n < minimum) n = minimum;
    // Only the words after the whole ones are zeroed: the others are written at once.
    int32_t size = n > 0 ? n : 1;
    // At least one word is allocated, so the caller gets a readable array even when the number
    // stored in *out_count is 0.
    uint32_t* words = new uint32_t[size];
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    int32_t whole = count / 4;
    for (int32_t i = 0; i < whole; i++)
        words[i] = LoadBE(p + 4 * size_t(i));
    for (int32_t i = whole; i < size; i++)
        words[i] = 0;
    // The last one to three bytes go to the top of their word, which is why it had to be zeroed
    // first: with 5 bytes, byte 4 lands in words[1] shifted by 24.
    for (int32_t i = whole * 4; i < count; i++)
        words[i / 4] |= uint32_t(p[i]) << (24 - 8 * (i % 4));
    if (out_count != nullptr) *out_count = n;
    return words;
}

void Base64_Palabras(const uint32_t* words, int32_t count, DString& out) {
    if (count <= 0) return;
    size_t n = size_t(count) * 4;
    // Base64 takes groups of three bytes, which straddle the words, so the words are first laid
    // out as bytes.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[n]);
    for (int32_t i = 0; i < count; i++)
        StoreBE(bytes.get() + 4 * size_t(i), words[i]);
    // Four characters for each group begun, plus the terminator: 20 bytes give 22 / 3 * 4 + 1 =
    // 29.
    std::unique_ptr<char[]> text(new char[(n + 2) / 3 * 4 + 1]);
    char* t = text.get();
    size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        // Three bytes form 24 bits, split from the top into four 6-bit indexes.
        uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        *t++ = kBase64Alphabet[v >> 18];
        *t++ = kBase64Alphabet[(v >> 12) & 63];
        *t++ = kBase64Alphabet[(v >> 6) & 63];
        *t++ = kBase64Alphabet[v & 63];
    }
    // One or two bytes remain; the absent ones count as zero bits. One byte gives two characters
    // and "==", as for a single word (4 = 3 + 1); two bytes give three characters and "=", as for
    // a 20-byte digest.
    if (i < n) {
        uint32_t v = uint32_t(bytes[i]) << 16;
        if (i + 1 < n) v |= uint32_t(bytes[i + 1]) << 8;
        *t++ = kBase64Alphabet[v >> 18];
        *t++ = kBase64Alphabet[(v >> 12) & 63];
        *t++ = i + 1 < n ? kBase64Alphabet[(v >> 6) & 63] : '=';
        *t++ = '=';
    }
    *t = 0;
    out << text.get();
}

// Two nested SHA-1 runs: the inner one over the key block with the inner pad and the message, the
// outer one over the key block with the outer pad and the inner digest.
void HmacSha1_Base64(const DString& key, const void* message, int32_t length, DString& out) {
    // Zeroed because a key shorter than the block must be followed by zeros; this also holds for
    // the 20-byte digest of a long key.
    uint8_t block[kHmacBlock] = {};
    // The length comes from strlen, so a key ends at its first zero byte.
    int key_length = key.strlen();
    const uint8_t* key_bytes = reinterpret_cast<const uint8_t*>(key.c_str());
    // A key of exactly 64 bytes fills the block and is used as it is.
    if (key_length > kHmacBlock) {
        TSha1 digest;
        digest.Inicia();
        digest.Actualiza(key_bytes, size_t(key_length));
        digest.Finaliza(block);
    } else if (key_length > 0) {
        std::memcpy(block, key_bytes, size_t(key_length));
    }
    uint8_t pad[kHmacBlock];
    uint8_t inner[20];
    for (int i = 0; i < kHmacBlock; i++)
        pad[i] = block[i] ^ kHmacInnerPad;
    TSha1 in;
    in.Inicia();
    in.Actualiza(pad, sizeof pad);
    // A null message or a length of 0 or less is treated as the empty message.
    if (length > 0 && message != nullptr) in.Actualiza(message, size_t(length));
    in.Finaliza(inner);
    for (int i = 0; i < kHmacBlock; i++)
        pad[i] = block[i] ^ kHmacOuterPad;
    uint8_t result[20];
    TSha1 outer;
    outer.Inicia();
    outer.Actualiza(pad, sizeof pad);
    outer.Actualiza(inner, sizeof inner);
    outer.Finaliza(result);
    // Base64_Palabras takes words and writes them out big-endian, so loading the digest the same
    // way preserves its byte order.
    uint32_t words[5];
    for (int i = 0; i < 5; i++)
        words[i] = LoadBE(result + 4 * i);
    Base64_Palabras(words, 5, out);
}
