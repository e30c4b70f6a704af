// Tests of the cipher facade: Twofish texts against libgcrypt, output lengths, fresh vectors, the Zip
// and Base64 forms, the own scramblers, and refusals of bad keys and bad texts.
#include "base/ciphers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/digest.h"
#include "base/twofish.h"
#include "settings/config.h"
#include "test_support/fixture_table.h"

namespace {

const char* const kKey = "OrvanDuvari:ajustes#7Qm2Lx9Tz4W";

// Turns each pair of digits into one byte, "4A" into 0x4A. A single digit left at the end is
// dropped, and stoi throws on a pair that does not start with a hexadecimal digit, so this is for
// well-formed texts only.
std::string FromHexText(const std::string& h) {
    std::string out;
    for (size_t i = 0; i + 1 < h.size(); i += 2)
        out += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
    return out;
}

// Builds a new cipher object on each call, so nothing carries over between calls. A failed
// encryption is reported here, but the caller still gets whatever text there is.
std::string Encrypt(const char* algorithm, const char* key, const char* plain) {
    TCryptZVK c(algorithm);
    c.Carga_Llave(key);
    DString out;
    EXPECT_TRUE(c.Encripta(DString(plain), out)) << algorithm;
    return out.c_str();
}

// True and the plain text, or false.
bool Decrypt(const char* algorithm, const char* key, const std::string& text, std::string& plain) {
    TCryptZVK c(algorithm);
    c.Carga_Llave(key);
    // A known starting value lets the callers see whether a failed decryption wrote to its output.
    DString out("untouched");
    bool ok = c.Desencripta(DString(text.c_str()), out);
    plain = out.c_str();
    return ok;
}

} // namespace

TEST(Ciphers, DecryptsTextsMadeByLibgcrypt) {
    int cases = 0;
    for (const test_support::TableLine& line : test_support::ReadTable("ciphers/cipher_texts.txt")) {
        // Must stop the test and not just report, because the next lines index four fields.
        ASSERT_EQ(line.fields.size(), 4u) << line.text;
        const std::string &algorithm = line.fields[0], &key_hex = line.fields[1], &plain_hex = line.fields[2],
                          &text = line.fields[3];
        std::string key = FromHexText(key_hex), expected = FromHexText(plain_hex), plain;
        EXPECT_TRUE(Decrypt(algorithm.c_str(), key.c_str(), text, plain)) << text;
        EXPECT_EQ(plain, expected);
        // The other spelling of the hexadecimal algorithm reads the same texts.
        if (algorithm == "TwoFish") {
            EXPECT_TRUE(Decrypt("TwoFishHexa", key.c_str(), text, plain));
            EXPECT_EQ(plain, expected);
        }
        ++cases;
    }
    // Catches a table that was not found or lost lines; with no lines the loop alone would pass.
    EXPECT_EQ(cases, 6);
}

TEST(Ciphers, TwoFishTextIsVectorAndCbcOfThePaddedText) {
    const char* plain = "a setting value";
    std::string text = Encrypt("TwoFish", kKey, plain);
    // 64 digits are 32 bytes: the 16 of the vector and one enciphered block. The plain text has 15
    // characters, so a single zero byte completes the block.
    ASSERT_EQ(text.size(), 64u);
    std::string bytes = FromHexText(text);
    TTwofishLlave k;
    // The vector changes from run to run, so it is taken from the front of the text itself. With
    // it the block can be enciphered again here and compared with the second half.
    k.Prepara(kKey, static_cast<int32_t>(std::strlen(kKey)), reinterpret_cast<const uint8_t*>(bytes.data()));
    uint8_t block[16] = {};
    std::memcpy(block, plain, std::strlen(plain));
    ASSERT_TRUE(k.CifraCBC(block, 16));
    EXPECT_EQ(0, std::memcmp(block, bytes.data() + 16, 16));
}

TEST(Ciphers, OutputLengths) {
    // The enciphered part is the length plus one, rounded up to 16, and 16 bytes of vector go
    // before it. A plain text of 15 gives 16 + 16 = 32 bytes, or 64 digits; one of 16 needs a
    // second block, so 48 bytes and 96 digits. Base64 writes 4 characters for each 3 bytes begun:
    // 40 gives 48 + 16 = 64 bytes and 88 characters.
    struct Case {
        const char* algorithm;
        int plain_length;
        size_t text_length;
    } cases[] = {
        {"TwoFish", 0, 64},       {"TwoFish", 15, 64},      {"TwoFish", 16, 96},       {"TwoFishHexa", 31, 96},
        {"TwoFishHexa", 32, 128}, {"TwoFishBase64", 0, 44}, {"TwoFishBase64", 16, 64}, {"TwoFishBase64", 40, 88},
    };
    for (const Case& c : cases) {
        std::string plain(static_cast<size_t>(c.plain_length), 'x');
        std::string text = Encrypt(c.algorithm, kKey, plain.c_str());
        EXPECT_EQ(text.size(), c.text_length) << c.algorithm << " " << c.plain_length;
        if (std::string(c.algorithm) != "TwoFishBase64") {
            EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF"), std::string::npos) << text;
        }
        std::string back;
        EXPECT_TRUE(Decrypt(c.algorithm, kKey, text, back));
        EXPECT_EQ(back, plain);
    }
}

TEST(Ciphers, TwoRunsDifferAndBothDecrypt) {
    for (const char* algorithm : {"TwoFish", "TwoFishBase64", "ZipTwoFishBase64", "ZipTwoFishHexa"}) {
        std::string a = Encrypt(algorithm, kKey, "same text");
        std::string b = Encrypt(algorithm, kKey, "same text");
        // Equal texts under one key must not look equal, which a fixed vector would break. Both
        // still decrypt because each text carries its own vector.
        EXPECT_NE(a, b) << algorithm;
        std::string pa, pb;
        EXPECT_TRUE(Decrypt(algorithm, kKey, a, pa));
        EXPECT_TRUE(Decrypt(algorithm, kKey, b, pb));
        EXPECT_EQ(pa, "same text");
        EXPECT_EQ(pb, "same text");
    }
}

TEST(Ciphers, ZipTwoFishBase64RoundTrip) {
    std::string report;
    for (int i = 0; i < 500; ++i)
        report += "<event id=\"" + std::to_string(i) + "\" kind=\"map opened\"/>\r\n";
    std::string text = Encrypt("ZipTwoFishBase64", kKey, report.c_str());
    // Base64 alone makes a text a third longer, so a result under a quarter of the report can only
    // come from packing its repetitive lines.
    EXPECT_LT(text.size(), report.size() / 4); // packed before enciphering
    std::string back;
    ASSERT_TRUE(Decrypt("ZipTwoFishBase64", kKey, text, back));
    EXPECT_EQ(back, report);

    // Without unpacking, the same text gives the zlib stream and its padding.
    std::string packed;
    ASSERT_TRUE(Decrypt("TwoFishBase64", kKey, text, packed));
    // Decrypt copies through a C string, so packed ends at the first zero byte of the stream. That
    // is enough for the header, not for unpacking it.
    ASSERT_GE(packed.size(), 2u);
    EXPECT_EQ(static_cast<uint8_t>(packed[0]), 0x78); // zlib header
}

TEST(Ciphers, EncryptionWithoutKeyFails) {
    for (const char* algorithm : {"TwoFish", "TwoFishBase64", "ZipTwoFishBase64", "ZipTwoFishHexa"}) {
        TCryptZVK c(algorithm);
        DString out("old");
        EXPECT_FALSE(c.Encripta(DString("secret"), out)) << algorithm;
        // Without a key the old output is cleared, unlike decryption failures and unknown
        // algorithm names, which leave it as it was.
        EXPECT_STREQ(out.c_str(), "") << algorithm;
        c.Carga_Llave("");
        EXPECT_FALSE(c.Encripta(DString("secret"), out)) << algorithm;
        EXPECT_STREQ(out.c_str(), "");
    }
}

TEST(Ciphers, MalformedTextsFailAndLeaveOutputAlone) {
    // Ten characters fit in one block, so good has 64 digits: 32 of vector and 32 of text. The
    // cuts below depend on this; 62 digits, for example, leave the last block one byte short.
    const std::string good = Encrypt("TwoFish", kKey, "0123456789");
    const std::string good64 = Encrypt("TwoFishBase64", kKey, "0123456789");
    struct Case {
        const char* algorithm;
        std::string text;
    } cases[] = {
        {"TwoFish", good.substr(1)},               // odd number of digits
        {"TwoFish", good.substr(0, 32)},           // the vector alone
        {"TwoFish", ""},                           // nothing
        {"TwoFish", good.substr(0, 62)},           // a last block cut short
        {"TwoFish", good + "00"},                  // a byte past the last block
        {"TwoFish", "G" + good.substr(1)},         // not a hexadecimal digit
        {"TwoFishBase64", good64.substr(1)},       // length not a multiple of 4
        {"TwoFishBase64", "!" + good64.substr(1)}, // outside the alphabet
        {"TwoFishBase64", good64.substr(0, 24)},   // the vector alone
        {"ZipTwoFishBase64", good64},              // enciphered, but no zlib stream inside
        {"Twofish", good},                         // a name in other letter case: no algorithm
    };
    for (const Case& c : cases) {
        std::string plain;
        EXPECT_FALSE(Decrypt(c.algorithm, kKey, c.text, plain)) << c.algorithm << " " << c.text;
        // Holds for the Zip case too: the text deciphers well and only unpacking fails, yet none
        // of the deciphered bytes may reach the output.
        EXPECT_EQ(plain, "untouched") << c.algorithm << " " << c.text;
    }
    std::string plain;
    EXPECT_FALSE(Decrypt("TwoFish", "", good, plain)); // no key
}

TEST(Ciphers, WrongKeyDoesNotGiveThePlainText) {
    std::string text = Encrypt("TwoFish", kKey, "the real value");
    std::string plain;
    // The answer is not checked, only the text: the test passes whether decryption refuses the key
    // or yields other bytes.
    Decrypt("TwoFish", "another key", text, plain);
    EXPECT_NE(plain, "the real value");
}

TEST(Ciphers, UnknownNamesAreNoOps) {
    // Names are matched with their letter case, so this is not "TwoFish" and the object has no
    // algorithm, even with a key loaded.
    TCryptZVK c("twofish");
    c.Carga_Llave(kKey);
    DString out("kept");
    EXPECT_FALSE(c.Encripta(DString("x"), out));
    EXPECT_STREQ(out.c_str(), "kept");
    EXPECT_FALSE(c.Desencripta(DString("x"), out));
    EXPECT_FALSE(c.Firma(DString("x"), out));
    EXPECT_STREQ(out.c_str(), "kept");
}

TEST(Ciphers, MD5SignatureOnly) {
    TCryptZVK c("MD5");
    DString out;
    c.Firma(DString("abc"), out);
    EXPECT_STREQ(out.c_str(), "900150983CD24FB0D6963F7D28E17F72"); // RFC 1321 test suite
    DString untouched("kept");
    // MD5 is a one-way digest, so under this name only Firma has something to do; Encripta refuses
    // and keeps the output.
    EXPECT_FALSE(c.Encripta(DString("abc"), untouched));
    EXPECT_STREQ(untouched.c_str(), "kept");
}

TEST(Ciphers, OwnScramblersRoundTrip) {
    // The last text is split in two literals because a hexadecimal escape takes every hexadecimal
    // digit that follows: joined, the "a" would become part of \xb1.
    const char* texts[] = {"",
                           "a",
                           "abcd",
                           "abcde",
                           "user@example.org",
                           "Espa\xc3\xb1"
                           "a 2026"};
    for (const char* algorithm : {"ZVK7", "crypt23", "NSM"}) {
        for (const char* t : texts) {
            TCryptZVK c(algorithm);
            DString enc, dec;
            EXPECT_TRUE(c.Encripta(DString(t), enc));
            if (std::string(algorithm) == "ZVK7") {
                // Two characters for each byte and 32 more for the digest: "a" gives 34, the
                // shortest text that can be read back. The other two scramblers keep the length.
                EXPECT_EQ(enc.strlen(), static_cast<int>(2 * std::strlen(t) + 32));
                if (!*t) continue; // the digest alone is below the shortest text ZVK7 reads
            } else {
                EXPECT_EQ(enc.strlen(), static_cast<int>(std::strlen(t)));
                if (*t) {
                    EXPECT_STRNE(enc.c_str(), t);
                }
            }
            EXPECT_TRUE(c.Desencripta(enc, dec)) << algorithm << " " << t;
            EXPECT_STREQ(dec.c_str(), t) << algorithm;
        }
    }
}

TEST(Ciphers, ZVK7ChecksItsDigest) {
    TCryptZVK c("ZVK7");
    DString enc;
    c.Encripta(DString("checked value"), enc);
    std::string text = enc.c_str();
    DString out("kept");
    // One character less than the 34 that a single byte needs. This refusal comes before any
    // output is written, while the digest mismatch below empties it.
    EXPECT_FALSE(c.Desencripta(DString(text.substr(0, 33).c_str()), out)); // too short
    EXPECT_STREQ(out.c_str(), "kept");
    std::string altered = text;
    // Swaps the character for another valid digit, so the refusal must come from the digest and
    // not from a bad character. The first character is changed the same way further down, to cover
    // both ends of the text.
    altered.back() = altered.back() == 'A' ? 'B' : 'A';
    EXPECT_FALSE(c.Desencripta(DString(altered.c_str()), out));
    EXPECT_STREQ(out.c_str(), ""); // a mismatch empties the output
    altered = text;
    altered[0] = altered[0] == '0' ? '1' : '0';
    EXPECT_FALSE(c.Desencripta(DString(altered.c_str()), out));
}

TEST(Base64, Rfc4648Vectors) {
    struct Case {
        const char* plain;
        const char* text;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"}};
    for (const Case& c : cases) {
        DString text;
        // A length of -1 takes the text up to its terminator. Data with zeros inside needs its
        // real length, as in the call with 5 below.
        Base64_Codifica(c.plain, -1, text);
        EXPECT_STREQ(text.c_str(), c.text);
        DString bytes;
        EXPECT_EQ(Base64_Decodifica(c.text, bytes), static_cast<int32_t>(std::strlen(c.plain)));
        EXPECT_STREQ(bytes.c_str(), c.plain);
    }
    DString bytes;
    // Three refusals, each answered with -1: a length that is not a multiple of 4, a blank inside,
    // and "-", which belongs to the URL-safe alphabet and not to this one.
    EXPECT_EQ(Base64_Decodifica("Zm9", bytes), -1);
    EXPECT_EQ(Base64_Decodifica("Zm9v YmFy", bytes), -1);
    EXPECT_EQ(Base64_Decodifica("Zm-v", bytes), -1);
    // Zero bytes inside are kept: the count says how many there are.
    const uint8_t raw[5] = {0, 1, 0, 255, 0};
    DString text;
    Base64_Codifica(raw, 5, text);
    ASSERT_EQ(Base64_Decodifica(text.c_str(), bytes), 5);
    EXPECT_EQ(0, std::memcmp(bytes.c_str(), raw, 5));
}

TEST(Ciphers, KeysAreSettingsWithFixedDefaults) {
    DString settings_key = Config().ClaveAjustes.d_str();
    DString service_key = Config().ClaveServicio.d_str();
    // Values stored under a default key can be read only with that same key, so changing a default
    // would make them unreadable.
    EXPECT_EQ(settings_key.strlen(), 31);
    EXPECT_EQ(service_key.strlen(), 31);
    EXPECT_NE(settings_key, service_key);
    // A value stored under the settings key reads back with it and not with the service key.
    std::string text = Encrypt("TwoFish", settings_key.c_str(), "stored value");
    std::string plain;
    EXPECT_TRUE(Decrypt("TwoFish", settings_key.c_str(), text, plain));
    EXPECT_EQ(plain, "stored value");
    Decrypt("TwoFish", service_key.c_str(), text, plain);
    EXPECT_NE(plain, "stored value");
}
