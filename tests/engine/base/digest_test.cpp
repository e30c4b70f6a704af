// Tests of MD5, SHA-1, HMAC-SHA1, Base64 and Twofish against their standards' vectors and
// independent peers (Python's hashlib/hmac, libgcrypt).
#include "base/digest.h"
#include "base/twofish.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "base/dstring.h"
#include "base/file_name.h"
#include "test_support/fixture_table.h"
#include "test_support/temp_folder.h"

namespace {

// Writes the high four bits first in lower case, so byte 0x5A becomes "5a". The expected strings
// must be lower case too, as they are compared as text.
std::string Hex(const uint8_t* p, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; i++) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

// Testing i + 1 against the size keeps the empty string from wrapping an unsigned subtraction, and
// drops an odd last digit. std::stoi throws if a pair does not start with a number.
std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// TMd5::Calcula writes a zero after the 16 digest bytes, so its buffer needs 17. The 0xEE fill
// makes sure that the zero found in out[16] was really written by the call.
std::string Md5Hex(const void* data, int32_t length) {
    uint8_t out[17];
    std::memset(out, 0xEE, sizeof out);
    TMd5::Calcula(data, length, out);
    EXPECT_EQ(0, out[16]);
    return Hex(out, 16);
}

// Sha1_Palabras returns an array that the caller must release with delete[]. Sha1_Calcula takes
// the message length in bits, as 32 bits here, so this helper suits messages below 512 MiB; the
// largest one used has 8,000,000 bits.
std::string Sha1Hex(const std::vector<uint8_t>& bytes) {
    int32_t n = 0;
    uint32_t* words = Sha1_Palabras(bytes.data(), int32_t(bytes.size()), 0, &n);
    uint8_t out[20];
    Sha1_Calcula(words, n, uint32_t(bytes.size() * 8), out);
    delete[] words;
    return Hex(out, 20);
}

// The pattern (7 i + 3) mod 256 that the hashlib values below were computed on.
std::vector<uint8_t> Pattern(size_t n) {
    // The values run 3, 10, 17 and so on, and wrap after index 36 (255) to 6. As 7 is odd, they
    // repeat only after 256 bytes, so neighbouring 64-byte blocks differ and a swapped or repeated
    // block changes the digest.
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; i++)
        v[i] = uint8_t((i * 7 + 3) & 255);
    return v;
}

} // namespace

TEST(Md5, Rfc1321Suite) {
    struct {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.digest, Md5Hex(c.text, int32_t(std::strlen(c.text)))) << c.text;
        EXPECT_EQ(c.digest, Md5Hex(c.text, -1)) << "zero-terminated: " << c.text;
    }
    // A negative length stops at the terminating zero, not at the length of the buffer.
    const char with_tail[] = "abc\0def";
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", Md5Hex(with_tail, -1));
}

TEST(Md5, PiecesGiveTheOneCallDigest) {
    // Values from Python's hashlib.md5 over the pattern.
    struct {
        size_t size;
        const char* digest;
    } lengths[] = {
        {55, "52c0e574e1198de5fe3f8f11440dcb1b"},  {56, "46c9907fc908ee68b1e7b8e71286a518"},
        {63, "a62f6d59e837867693f042f5b8f5a236"},  {64, "7160b8fb5e9e4023d549c3971fbaeead"},
        {65, "70bd662e7aefbda85a0f7244167b7897"},  {119, "e84905d4214f4d1ca56c2cdcc152b143"},
        {120, "e3eb5a6c8669ea01a8c185b8abc8a5dc"}, {1000, "10046f077f2082ac19676b8079f1cb1a"},
    };
    for (const auto& l : lengths) {
        std::vector<uint8_t> data = Pattern(l.size);
        EXPECT_EQ(l.digest, Md5Hex(data.data(), int32_t(data.size()))) << l.size;
        // Pieces of 1 fill the internal block byte by byte, 63 makes later pieces straddle a block
        // edge, 64 matches it exactly, and 65 leaves one byte over each time.
        for (uint32_t piece : {1u, 63u, 64u, 65u}) {
            TMd5 md5;
            md5.Inicia();
            for (size_t pos = 0; pos < data.size(); pos += piece)
                md5.Actualiza(data.data() + pos, uint32_t(std::min<size_t>(piece, data.size() - pos)));
            // Finaliza gets just the 16 digest bytes, with no room for the closing zero that the
            // one-call form writes.
            uint8_t out[16];
            md5.Finaliza(out);
            EXPECT_EQ(l.digest, Hex(out, 16)) << l.size << " in pieces of " << piece;
            // Finishing leaves the whole context zeroed.
            const uint8_t* raw = reinterpret_cast<const uint8_t*>(&md5);
            EXPECT_EQ(sizeof md5, size_t(std::count(raw, raw + sizeof md5, 0)));
        }
    }
}

TEST(Sha1, StandardAndBoundaryMessages) {
    EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", Sha1Hex({'a', 'b', 'c'}));
    // These are 56 bytes, the shortest length whose padding spills into a second block.
    std::string two_blocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    EXPECT_EQ("84983e441c3bd26ebaae4aa1f95129e5e54670f1",
              Sha1Hex(std::vector<uint8_t>(two_blocks.begin(), two_blocks.end())));
    EXPECT_EQ("34aa973cd4c4daa4f61eeb2bdbad27316534016f", Sha1Hex(std::vector<uint8_t>(1000000, 'a')));
    // Values from Python's hashlib.sha1 over the pattern, around the padding boundaries.
    struct {
        size_t size;
        const char* digest;
    } lengths[] = {
        {0, "da39a3ee5e6b4b0d3255bfef95601890afd80709"},    {1, "9842926af7ca0a8cca12604f945414f07b01e13d"},
        {3, "4201de9f98cb0a9b8cf52398be7802b55d45266a"},    {55, "ddf57317ef34bfee3b6df83d359098930eb278bc"},
        {56, "a0d492bb0fc889d0eca3bc137066ab6f4f74f369"},   {63, "c55856749bef509bdfe6bfebfc7bf4e793e82132"},
        {64, "bede92be29c3874e1b54ddc77988d606fc857a8e"},   {65, "b05a80522b053d6dc7e0a517d0e70212c7dad11f"},
        {119, "504e27376a6e0f0dba8295b85cb25dc4dfa17d23"},  {120, "82134b02fb3f702491be9bed581eeab59334acb2"},
        {1000, "4231a8a50a10fa9758db8ec71fdef855b751048a"},
    };
    for (const auto& l : lengths)
        EXPECT_EQ(l.digest, Sha1Hex(Pattern(l.size))) << l.size;
}

TEST(Sha1, WordsPastTheMessageAreIgnored) {
    // "abc" in a word array padded to the 16-word minimum, with garbage after the message bits.
    int32_t n = 0;
    const uint8_t abc[] = {'a', 'b', 'c'};
    // Three bytes need a single word; the third argument raises the array to 16 words, and n
    // reports that size.
    uint32_t* words = Sha1_Palabras(abc, 3, 16, &n);
    ASSERT_EQ(16, n);
    // The first byte of the message goes into the highest byte of the word: 0x61, 0x62, 0x63, then
    // a zero.
    EXPECT_EQ(0x61626300u, words[0]);
    // The message ends after 24 bits, so the low byte of word 0 and all of word 5 lie outside it.
    // The digest must still be that of "abc", which means that the bit count alone decides where
    // the message stops.
    words[0] |= 0xFF;
    words[5] = 0xDEADBEEF;
    uint8_t out[20];
    Sha1_Calcula(words, n, 24, out);
    delete[] words;
    EXPECT_EQ("a9993e364706816aba3e25717850c26c9cd0d89d", Hex(out, 20));
}

TEST(Sha1, PiecesGiveTheDigestOfTheWholeMessage) {
    // With size 0 the inner loop never runs, so Inicia followed directly by Finaliza must give the
    // digest of the empty message.
    for (size_t size : {0, 1, 55, 56, 63, 64, 65, 119, 120, 1000, 100000}) {
        const std::vector<uint8_t> data = Pattern(size);
        const std::string whole = Sha1Hex(data);
        for (size_t piece : {1, 63, 64, 65, 4096}) {
            TSha1 sha;
            sha.Inicia();
            for (size_t pos = 0; pos < data.size(); pos += piece)
                sha.Actualiza(data.data() + pos, std::min(piece, data.size() - pos));
            uint8_t out[20];
            sha.Finaliza(out);
            EXPECT_EQ(whole, Hex(out, 20)) << size << " in pieces of " << piece;
            // Looks at the raw bytes of the object, so a single nonzero byte left anywhere in it,
            // even in padding, fails the comparison.
            const uint8_t* raw = reinterpret_cast<const uint8_t*>(&sha);
            EXPECT_EQ(sizeof sha, size_t(std::count(raw, raw + sizeof sha, 0)));
        }
    }
    TSha1 million;
    million.Inicia();
    const std::vector<uint8_t> a(1000, 'a');
    // A thousand pieces of 1000 bytes make the million. As 1000 is 15 * 64 + 40, the pieces begin
    // at changing offsets within a block.
    for (int i = 0; i < 1000; i++)
        million.Actualiza(a.data(), a.size());
    uint8_t out[20];
    million.Finaliza(out);
    EXPECT_EQ("34aa973cd4c4daa4f61eeb2bdbad27316534016f", Hex(out, 20));
}

class Sha1File : public test_support::TempFolderTest {};

TEST_F(Sha1File, DigestsFilesAcrossItsReadBlocks) {
    // Must follow the read size of Sha1_Fichero. If that changes and this does not, the test still
    // passes but no longer touches the edges between reads.
    constexpr size_t kBlock = 128 * 1024; // what Sha1_Fichero reads at once
    // The sizes are an empty file, one byte, 131071, 131072 and 131073 around a single read, and
    // 393221, which is three full reads and a short one of 5 bytes.
    for (size_t size : {size_t(0), size_t(1), kBlock - 1, kBlock, kBlock + 1, 3 * kBlock + 5}) {
        const std::vector<uint8_t> data = Pattern(size);
        const std::string path = P("data" + std::to_string(size) + ".bin");
        test_support::Spit(path, data);
        uint8_t out[20];
        DString error;
        ASSERT_TRUE(Sha1_Fichero(path.c_str(), out, &error)) << size << " " << error.c_str();
        EXPECT_EQ(Sha1Hex(data), Hex(out, 20)) << size;
    }
}

TEST_F(Sha1File, MissingFileFailsWithTheFileLayersMessage) {
    uint8_t out[20];
    DString error;
    EXPECT_FALSE(Sha1_Fichero(P("missing.bin").c_str(), out, &error));
    // DString::strstr gives a position, with -1 for not found, so this only asks that the message
    // names the file and leaves its wording free.
    EXPECT_NE(error.strstr("missing.bin"), -1) << error.c_str();
}

TEST(Base64, WordsInBigEndianOrder) {
    const uint32_t words[] = {0x12345678u, 0x9abcdef0u};
    DString out;
    // The prefix shows that the encoder appends to the string and does not replace what it holds.
    out << "x:";
    Base64_Palabras(words, 2, out);
    // The words give the bytes 12 34 56 78 9a bc de f0 in hex. The first three become "EjRW", and
    // eight bytes in all make twelve characters, the last of them one "=".
    EXPECT_STREQ("x:EjRWeJq83vA=", out.c_str());
    DString one;
    const uint32_t w = 0x4d616e00u; // "Man\0"
    Base64_Palabras(&w, 1, one);
    EXPECT_STREQ("TWFuAA==", one.c_str());
    DString none;
    Base64_Palabras(words, 0, none);
    EXPECT_STREQ("", none.c_str());
}

TEST(HmacSha1, Rfc2202AndKeyLengthsInBase64) {
    // RFC 2202 test cases 1-7, then the empty key (from Python's hmac module).
    struct {
        std::string key;
        std::string message;
        const char* base64;
    } cases[] = {
        {std::string(20, '\x0b'), "Hi There", "thcxhlUFcmTii8C2+zeMjvFGvgA="},
        {"Jefe", "what do ya want for nothing?", "7/zfauXrL6LSdBbV8YTfnCWafHk="},
        {std::string(20, '\xaa'), std::string(50, '\xdd'), "El1zQrmsEc2Ro5r0iqF7T2PxddM="},
        {"\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19",
         std::string(50, '\xcd'), "TJAH9AJiUMa8hBT5v1DIbC1yNdo="},
        {std::string(20, '\x0c'), "Test With Truncation", "TBoDQktV4H/n8nvh1Yu5MkqaWgQ="},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "qkrl4VJy0A6VcFY3zoo7Ve1AIRI="},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "6OmdD0UjfXhta7qnllx4CLv/GpE="},
        {"", "", "+9sdGxiqbAgyS31ktx+3Y3BpDh0="},
    };
    for (const auto& c : cases) {
        // The key passes through a zero-terminated string, so no key in the table may contain a
        // zero byte. The message goes with its own length and has no such limit.
        DString key(c.key.c_str());
        DString out;
        HmacSha1_Base64(key, c.message.data(), int32_t(c.message.size()), out);
        // A 20-byte digest makes seven groups of four characters, the last one ending in a single
        // "=".
        EXPECT_EQ(28, out.strlen());
        EXPECT_STREQ(c.base64, out.c_str()) << c.message;
    }
}

TEST(HmacSha1, KeysOfExactly64And65Bytes) {
    // Python: hmac.new(bytes(range(1, 65)), b"block", sha1) and bytes(range(1, 66)).
    std::string key64, key65;
    // Starts at 1 because a zero byte would cut the key short at c_str(). HMAC uses a key of up to
    // 64 bytes as it is and hashes a longer one first, so these two keys fall on either side of
    // that limit.
    for (int i = 1; i <= 64; i++)
        key64 += char(i);
    key65 = key64 + char(65);
    DString out64, out65;
    HmacSha1_Base64(DString(key64.c_str()), "block", 5, out64);
    HmacSha1_Base64(DString(key65.c_str()), "block", 5, out65);
    EXPECT_STREQ("5YMgzmdHozeqMLjcJgg3iJBaCd8=", out64.c_str());
    EXPECT_STREQ("ywq7rq1reMXEkHUzBKCfxnpM+Fc=", out65.c_str());
}

// ---------------------------------------------------------------------------------------------------
// Twofish

TEST(Twofish, KnownAnswerVectors) {
    struct {
        const char* key;
        const char* cipher;
    } cases[] = {
        // The algorithm paper's 256-bit vectors (plain text all zero).
        {"0123456789abcdeffedcba987654321000112233445566778899aabbccddeeff", "37527be0052334b89f0cfccae87cfa20"},
        {"0000000000000000000000000000000000000000000000000000000000000000", "57ff739d4dc92c1bd7fc01700cc8216f"},
        // A 16-byte key is scheduled as 256 bits with zero bytes after it.
        {"00000000000000000000000000000000", "57ff739d4dc92c1bd7fc01700cc8216f"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> key = FromHex(c.key);
        TTwofishLlave k;
        k.Prepara(key.data(), int32_t(key.size()), nullptr);
        uint8_t block[16] = {};
        // Source and destination are the same buffer, so the block functions must have read their
        // whole input before they overwrite it. Deciphering in place must then bring back 16 zero
        // bytes, that is 32 hex digits.
        k.CifraBloque(block, block);
        EXPECT_EQ(c.cipher, Hex(block, 16)) << c.key;
        k.DescifraBloque(block, block);
        EXPECT_EQ(std::string(32, '0'), Hex(block, 16));
    }
    // A plain text that is not all zero (vector used by Bouncy Castle's tests).
    std::vector<uint8_t> key = FromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    std::vector<uint8_t> block = FromHex("000102030405060708090a0b0c0d0e0f");
    TTwofishLlave k;
    k.Prepara(key.data(), 32, nullptr);
    uint8_t out[16];
    // Here the source and the destination are separate buffers, unlike in the loop above.
    k.CifraBloque(block.data(), out);
    EXPECT_EQ("8ef0272c42db838bcf7b07af0ec30f38", Hex(out, 16));
}

TEST(Twofish, CbcKnownAnswer) {
    // Two blocks under the paper's 256-bit key (vector used by Nettle's tests).
    std::vector<uint8_t> key = FromHex("0123456789abcdeffedcba987654321000112233445566778899aabbccddeeff");
    std::vector<uint8_t> iv = FromHex("00112233445566778899aabbccddeeff");
    std::vector<uint8_t> data = FromHex("0000000000000000000000000000000011111111111111111111111111111111");
    TTwofishLlave k;
    k.Prepara(key.data(), 32, iv.data());
    ASSERT_TRUE(k.CifraCBC(data.data(), 32));
    EXPECT_EQ("7c9cde6d86b1d9f29fceb6830c451281329f72e3eb36d5056e8e08c191644dfa", Hex(data.data(), 32));
}

TEST(Twofish, CbcAgreesWithLibgcrypt) {
    int cases = 0;
    for (const test_support::TableLine& line : test_support::ReadTable("twofish/twofish_cbc.txt")) {
        // Each line holds the key, the vector, the plain text and the cipher text in hex, in this
        // order.
        ASSERT_EQ(line.fields.size(), 4u) << line.text;
        const std::string &key_hex = line.fields[0], &iv_hex = line.fields[1], &plain_hex = line.fields[2],
                          &cipher_hex = line.fields[3];
        std::vector<uint8_t> key = FromHex(key_hex), iv = FromHex(iv_hex), plain = FromHex(plain_hex);
        TTwofishLlave k;
        k.Prepara(key.data(), int32_t(key.size()), iv.data());
        std::vector<uint8_t> buffer = plain;
        ASSERT_TRUE(k.CifraCBC(buffer.data(), int32_t(buffer.size())));
        EXPECT_EQ(cipher_hex, Hex(buffer.data(), buffer.size()));
        // Prepara is not called again between the two directions, so enciphering must leave the
        // starting vector as it was; otherwise the first block would come back wrong.
        ASSERT_TRUE(k.DescifraCBC(buffer.data(), int32_t(buffer.size())));
        EXPECT_EQ(plain_hex, Hex(buffer.data(), buffer.size()));
        cases++;
    }
    // A table without rows would skip the loop and pass, so the number of cases is pinned. It has
    // to change along with the table.
    EXPECT_EQ(5, cases);
}

TEST(Twofish, CbcRefusesBadLengthsAndEmptyKey) {
    TTwofishLlave k;
    k.Prepara("secret", 6, nullptr);
    EXPECT_EQ(6, k.keyLength);
    uint8_t buffer[33];
    for (int i = 0; i < 33; i++)
        buffer[i] = uint8_t(i);
    const std::string before = Hex(buffer, 33);
    // 17 is no multiple of the 16-byte block, while -16 is one and has to be refused for its sign.
    // Length 0 counts as success and changes nothing. The buffer is compared as a whole, so a
    // refused call may not have touched its first block either.
    EXPECT_FALSE(k.CifraCBC(buffer, 17));
    EXPECT_FALSE(k.DescifraCBC(buffer, 17));
    EXPECT_FALSE(k.CifraCBC(buffer, -16));
    EXPECT_TRUE(k.CifraCBC(buffer, 0));
    EXPECT_TRUE(k.DescifraCBC(buffer, 0));
    EXPECT_EQ(before, Hex(buffer, 33));

    TTwofishLlave empty;
    empty.Prepara("", 0, nullptr);
    // The length is a valid one here, so the refusal comes from the empty key alone.
    EXPECT_FALSE(empty.CifraCBC(buffer, 16));
    EXPECT_EQ(before, Hex(buffer, 33));

    TTwofishLlave clamped;
    std::string long_key(300, 'k');
    clamped.Prepara(long_key.data(), 300, nullptr);
    // An overlong key is not refused: its length is cut to 255.
    EXPECT_EQ(255, clamped.keyLength);
}

TEST(Twofish, CbcChainsBlocksThroughTheVector) {
    uint8_t iv[16];
    for (int i = 0; i < 16; i++)
        iv[i] = uint8_t(0xA0 + i);
    TTwofishLlave k;
    k.Prepara("key text", 8, iv);
    uint8_t data[32];
    for (int i = 0; i < 32; i++)
        data[i] = uint8_t(3 * i);
    // Builds the chain by hand from single blocks: the first is the plain text XOR the vector,
    // enciphered, and the second is XORed with the first cipher block. For byte 1 that is 3 ^ 0xA1
    // = 0xA2 before enciphering. It must be done before CifraCBC, which overwrites the plain text
    // in data.
    uint8_t expected[32];
    for (int i = 0; i < 16; i++)
        expected[i] = data[i] ^ iv[i];
    // Has to come before the next loop, which chains on the enciphered bytes and not on the XORed
    // plain text.
    k.CifraBloque(expected, expected);
    for (int i = 0; i < 16; i++)
        expected[16 + i] = data[16 + i] ^ expected[i];
    k.CifraBloque(expected + 16, expected + 16);
    ASSERT_TRUE(k.CifraCBC(data, 32));
    EXPECT_EQ(Hex(expected, 32), Hex(data, 32));
}
