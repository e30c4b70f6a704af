// Tests of the bit-packed integer series decoder: bit order, field widths, every algorithm against
// hand-built streams, round trips through the encoder of tools/series, and corrupt or truncated blocks.
#include "base/series_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../tools/series/series_encoder.h"

using orvan_series::TCodificadorSeries;

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> out;
    for (uint32_t w : words)
        for (int k = 0; k < 4; ++k)
            out.push_back(static_cast<uint8_t>(w >> (8 * k)));
    return out;
}

// Decodes n values from the bytes; the text of the error, or "" on success.
std::string Decode(const std::vector<uint8_t>& bytes, int32_t n, bool con_signo, std::vector<int32_t>& out,
                   int64_t* bits_read = nullptr) {
    // The block lives in its own heap copy of exactly its size, so that the sanitizer sees any read past it.
    std::unique_ptr<uint8_t[]> block(new uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)]);
    if (!bytes.empty()) std::memcpy(block.get(), bytes.data(), bytes.size());
    out.assign(static_cast<size_t>(n > 0 ? n : 0), 0x5A5A5A5A);
    TDecodificadorSeries reader(block.get(), static_cast<int32_t>(bytes.size()));
    TSerie serie;
    serie.values = out.data();
    serie.n = n;
    serie.con_signo = con_signo;
    try {
        reader.Decodifica_Serie(serie);
    } catch (const char* e) {
        return e;
    }
    if (bits_read) *bits_read = reader.BitsLeidos();
    return "";
}

void Header(TCodificadorSeries& w, int algorithm, int wv, int wb = 0) {
    w.EscribeBits(algorithm, 3);
    w.EscribeBits(wv - 1, 5);
    w.EscribeBits(wb != 0, 1);
    if (wb) w.EscribeBits(wb - 1, 5);
}

} // namespace

TEST(SeriesDecoder, BitsAreTakenLowFirstAcrossWords) {
    auto bytes = Bytes({0x89ABCDEFu, 0x01234567u, 0xFFFFFFFFu});
    TDecodificadorSeries r(bytes.data(), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(r.LeeBits(32), static_cast<int32_t>(0x89ABCDEFu)); // a whole word from bit 0
    EXPECT_EQ(r.BitsLeidos(), 32);
    EXPECT_EQ(r.LeeBits(4), 0x7);
    EXPECT_EQ(r.LeeBits(26), 0x0123456 & ((1 << 26) - 1));
    // 2 bits left in word 1 (the top bits of 0x01: 00) and 3 from word 2 (111): 0b11100.
    EXPECT_EQ(r.LeeBits(5), 0x1C);
    EXPECT_EQ(r.LeeBits(0), 0);
    EXPECT_EQ(r.BitsLeidos(), 67);
}

TEST(SeriesDecoder, FieldCrossingAWordAgreesWithA64BitView) {
    const uint64_t pattern = 0xDEADBEEFCAFEF00Dull;
    auto bytes = Bytes({uint32_t(pattern), uint32_t(pattern >> 32)});
    for (int start = 0; start < 32; ++start) {
        for (int w = 1; w <= 32; ++w) {
            TDecodificadorSeries r(bytes.data(), 8);
            r.SaltaA(start);
            uint32_t expected = static_cast<uint32_t>((pattern >> start) & ((uint64_t(1) << w) - 1));
            ASSERT_EQ(static_cast<uint32_t>(r.LeeBits(w)), expected) << start << " " << w;
        }
    }
}

TEST(SeriesDecoder, SignedAndUnsignedWidths) {
    struct Case {
        uint32_t bits;
        int width;
        bool con_signo;
        int32_t expected;
    } cases[] = {
        {0x7, 3, false, 7},          {0x7, 3, true, -1},           {0x4, 3, true, -4},
        {0x3, 3, true, 3},           {0x1, 1, true, -1},           {0x1, 1, false, 1},
        {0xFFFFFFFFu, 32, true, -1}, {0xFFFFFFFFu, 32, false, -1}, {0x80000000u, 32, true, INT32_MIN},
        {0x800, 12, true, -2048},    {0x7FF, 12, true, 2047},
    };
    for (const Case& c : cases) {
        auto bytes = Bytes({c.bits});
        TDecodificadorSeries r(bytes.data(), 4);
        EXPECT_EQ(r.LeeBits(c.width, c.con_signo), c.expected) << std::hex << c.bits << " w" << c.width;
    }
}

TEST(SeriesDecoder, BitsNeeded) {
    struct Case {
        int32_t v;
        bool con_signo;
        int bits;
    } cases[] = {{0, false, 0},  {0, true, 0},   {1, false, 1},          {1, true, 2},         {255, false, 8},
                 {255, true, 9}, {-1, true, 1},  {-2, true, 2},          {-3, true, 3},        {-4, true, 3},
                 {-5, true, 4},  {-1, false, 1}, {INT32_MAX, false, 31}, {INT32_MIN, true, 32}};
    for (const Case& c : cases)
        EXPECT_EQ(TDecodificadorSeries::BitsNecesarios(c.v, c.con_signo), c.bits) << c.v << " " << c.con_signo;
}

TEST(SeriesDecoder, LengthsAndSteps) {
    TCodificadorSeries w;
    w.EscribeBits(5, 4);  // a short length
    w.EscribeBits(10, 4); // a long one: 10 bits follow
    w.EscribeBits(1000, 10);
    w.EscribeBits(0, 2); // +1
    w.EscribeBits(1, 2); // -1
    w.EscribeBits(2, 2); // signed 12-bit step
    w.EscribeBits(-300, 12);
    w.EscribeBits(3, 2); // absolute 24 bits
    w.EscribeBits(0xABCDEF, 24);
    auto bytes = w.Bytes();
    TDecodificadorSeries r(bytes.data(), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(r.LeeLongitud(), 5);
    EXPECT_EQ(r.LeeLongitud(), 1000);
    EXPECT_EQ(r.LeePaso(10), 11);
    EXPECT_EQ(r.LeePaso(10), 9);
    EXPECT_EQ(r.LeePaso(10), -290);
    EXPECT_EQ(r.LeePaso(10), 0xABCDEF);
    EXPECT_EQ(r.BitsLeidos(), w.Bits());
}

TEST(SeriesDecoder, HandBuiltSeriesOfEveryAlgorithm) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t n;
        bool con_signo;
        std::vector<int32_t> expected;
    };
    std::vector<Case> cases;
    {
        TCodificadorSeries w; // plain: B = 100, fields 0..3 of 2 bits
        Header(w, 0, 2, 8);
        w.EscribeBits(100, 8);
        for (int v : {0, 3, 1, 2})
            w.EscribeBits(v, 2);
        cases.push_back({"plain", w.Bytes(), 4, false, {100, 103, 101, 102}});
    }
    {
        TCodificadorSeries w; // plain in a signed series: B = -5, fields signed
        Header(w, 0, 3, 4);
        w.EscribeBits(-5, 4);
        for (int v : {-1, 3, 0})
            w.EscribeBits(v, 3);
        cases.push_back({"plain signed series", w.Bytes(), 3, true, {-6, -2, -5}});
    }
    {
        TCodificadorSeries w; // differences: ds, alternate width 2, first 50 in 6 bits
        Header(w, 1, 5, 6);
        w.EscribeBits(1, 1);
        w.EscribeBits(1, 1);
        w.EscribeBits(2, 6);
        w.EscribeBits(50, 6);
        w.EscribeBits(0, 1); // narrow: -1 in 2 bits
        w.EscribeBits(-1, 2);
        w.EscribeBits(1, 1); // wide: 15 in 5 bits
        w.EscribeBits(15, 5);
        cases.push_back({"differences", w.Bytes(), 3, false, {50, 49, 64}});
    }
    {
        TCodificadorSeries w; // runs: B = 10; a run of 3 x (10 + 2), 2 literals, a long run of 9
        Header(w, 2, 4, 5);
        w.EscribeBits(10, 5);
        w.EscribeBits(1, 1);
        w.EscribeBits(2, 3);
        w.EscribeBits(2, 4);
        w.EscribeBits(0, 1);
        w.EscribeBits(1, 3);
        w.EscribeBits(7, 4);
        w.EscribeBits(0, 4);
        w.EscribeBits(1, 1);
        w.EscribeBits(7, 3);
        w.EscribeBits(8, 12);
        w.EscribeBits(15, 4);
        std::vector<int32_t> e = {12, 12, 12, 17, 10};
        e.insert(e.end(), 9, 25);
        cases.push_back({"runs", w.Bytes(), 14, false, e});
    }
    {
        TCodificadorSeries w; // plain signed: fields always signed in an unsigned series
        Header(w, 3, 4);
        w.EscribeBits(8, 4);
        for (int v : {-8, 7, -1})
            w.EscribeBits(v, 4);
        cases.push_back({"plain signed fields", w.Bytes(), 3, false, {0, 15, 7}});
    }
    {
        TCodificadorSeries w; // escape, Wv = 3 unsigned: 7 is the escape; We = 0 makes it 0
        Header(w, 4, 3, 4);
        w.EscribeBits(0, 1);
        w.EscribeBits(0, 1);
        w.EscribeBits(9, 4);
        w.EscribeBits(7, 3);
        w.EscribeBits(2, 3);
        cases.push_back({"escape of width 0", w.Bytes(), 3, false, {9, 9, 11}});
    }
    {
        TCodificadorSeries w; // escape with We = 10, signed differences, Wv = 3: escape code 3
        Header(w, 4, 3, 8);
        w.EscribeBits(1, 1);
        w.EscribeBits(1, 1);
        w.EscribeBits(10, 6);
        w.EscribeBits(100, 8);
        w.EscribeBits(-4, 3);
        w.EscribeBits(3, 3);
        w.EscribeBits(-500, 10);
        w.EscribeBits(2, 3);
        cases.push_back({"escape", w.Bytes(), 4, false, {100, 96, -404, -402}});
    }
    {
        // LZW over the symbols a = 0 and b = 1 of the values 20 and 21 (K = 2). Codes: a, b, 2 (the stored
        // "a b"), 4 (the code being defined: the previous "a b" and its own first symbol), a.
        TCodificadorSeries w;
        Header(w, 5, 1, 6);
        w.EscribeBits(20, 6); // L
        w.EscribeBits(21, 6); // H: K = 2
        w.EscribeBits(0, 1);  // first code, Wv bits
        w.EscribeBits(1, 2);  // next code 2: width of 3 = 2 bits
        w.EscribeBits(2, 3);  // next code 3: width of 4 = 3 bits; code 2 = "a b"
        w.EscribeBits(4, 3);  // next code 4: width of 5 = 3 bits; 4 is being defined: "a b a"
        w.EscribeBits(0, 3);  // next code 5: width of 6 = 3 bits
        cases.push_back({"dictionary", w.Bytes(), 8, false, {20, 21, 20, 21, 20, 21, 20, 20}});
    }
    {
        TCodificadorSeries w; // constant
        Header(w, 7, 1, 9);
        w.EscribeBits(-77, 9);
        cases.push_back({"constant", w.Bytes(), 4, true, {-77, -77, -77, -77}});
    }
    for (const Case& c : cases) {
        std::vector<int32_t> out;
        EXPECT_EQ(Decode(c.bytes, c.n, c.con_signo, out), "") << c.name;
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(SeriesDecoder, ConstantReadsOnlyHeaderAndOneField) {
    TCodificadorSeries w;
    Header(w, 7, 4);
    w.EscribeBits(9, 4);
    std::vector<int32_t> out;
    int64_t bits = 0;
    ASSERT_EQ(Decode(w.Bytes(), 4, false, out, &bits), "");
    EXPECT_EQ(bits, 3 + 5 + 1 + 4);
    EXPECT_EQ(out, (std::vector<int32_t>{9, 9, 9, 9}));
}

TEST(SeriesDecoder, EmptySeriesReadsNothing) {
    std::vector<uint8_t> none;
    std::vector<int32_t> out;
    int64_t bits = -1;
    EXPECT_EQ(Decode(none, 0, false, out, &bits), "");
    EXPECT_EQ(bits, 0);
}

TEST(SeriesDecoder, ErrorsOfMalformedSeries) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t n;
        const char* error;
    };
    std::vector<Case> cases;
    {
        TCodificadorSeries w;
        Header(w, 6, 4);
        w.EscribeBits(0, 32);
        cases.push_back({"algorithm 6", w.Bytes(), 3, "Undefined algorithm"});
    }
    {
        TCodificadorSeries w; // runs: 2 values, then a run of 2 where only 1 is left
        Header(w, 2, 4);
        w.EscribeBits(0, 4);
        w.EscribeBits(0, 1);
        w.EscribeBits(1, 3);
        w.EscribeBits(1, 4);
        w.EscribeBits(2, 4);
        w.EscribeBits(1, 1);
        w.EscribeBits(1, 3);
        w.EscribeBits(5, 4);
        cases.push_back({"run beyond n", w.Bytes(), 3, "Serie mal formateada"});
    }
    {
        TCodificadorSeries w; // dictionary: code 3 while the next free code is 2
        Header(w, 5, 1, 4);
        w.EscribeBits(0, 4);
        w.EscribeBits(1, 4);
        w.EscribeBits(0, 1);
        w.EscribeBits(3, 2);
        cases.push_back({"code above next", w.Bytes(), 4, "Codigo invalido"});
    }
    {
        TCodificadorSeries w; // dictionary: a string that would write past n
        Header(w, 5, 1, 4);
        w.EscribeBits(0, 4);
        w.EscribeBits(1, 4);
        w.EscribeBits(1, 1);
        w.EscribeBits(2, 2); // "b b": 3 values for n = 2
        cases.push_back({"string beyond n", w.Bytes(), 2, "Serie mal formateada"});
    }
    {
        TCodificadorSeries w; // a 6-bit alternate width of 40 bits
        Header(w, 1, 4);
        w.EscribeBits(0, 1);
        w.EscribeBits(1, 1);
        w.EscribeBits(40, 6);
        w.EscribeBits(0, 32);
        cases.push_back({"width above 32", w.Bytes(), 2, "Serie mal formateada"});
    }
    {
        TCodificadorSeries w; // dictionary whose high value is below the low one: no alphabet
        Header(w, 5, 1, 4);
        w.EscribeBits(5, 4);
        w.EscribeBits(2, 4);
        w.EscribeBits(0, 32);
        cases.push_back({"empty alphabet", w.Bytes(), 2, "Serie mal formateada"});
    }
    for (const Case& c : cases) {
        std::vector<int32_t> out;
        EXPECT_EQ(Decode(c.bytes, c.n, false, out), c.error) << c.name;
    }
}

TEST(SeriesDecoder, RunBeyondNWritesNothingPastN) {
    TCodificadorSeries w;
    Header(w, 2, 4);
    w.EscribeBits(0, 4);
    w.EscribeBits(1, 1);
    w.EscribeBits(3, 3); // 4 values for n = 3
    w.EscribeBits(9, 4);
    auto bytes = w.Bytes();
    int32_t out[4] = {-1, -1, -1, -1};
    TDecodificadorSeries r(bytes.data(), static_cast<int32_t>(bytes.size()));
    TSerie s;
    s.values = out;
    s.n = 3;
    EXPECT_THROW(r.Decodifica_Serie(s), const char*);
    EXPECT_EQ(out[3], -1);
}

TEST(SeriesDecoder, DictionaryOverflowOfLongStrings) {
    // 0 then codes that keep re-using the code being defined: string lengths 1, 2, 3, ... until one would
    // hold 501 symbols, with n large enough for all of them.
    const int32_t n = 200000;
    TCodificadorSeries w;
    Header(w, 5, 1, 2);
    w.EscribeBits(0, 2);
    w.EscribeBits(0, 2);
    w.EscribeBits(0, 1);
    for (int64_t next = 1; next < 600; ++next)
        w.EscribeBits(next, orvan_series::LongitudBits(uint64_t(next + 1)));
    std::vector<int32_t> out;
    EXPECT_EQ(Decode(w.Bytes(), n, false, out), "Algo 5 Buffer Overflow");
}

namespace {

std::vector<std::vector<int32_t>> SampleSeries() {
    std::mt19937 rng(7);
    std::vector<std::vector<int32_t>> all;
    all.push_back({42});
    all.push_back({0, 0, 0, 0, 0});
    all.push_back({-3, 5, -3, 5, -3, 5, -3, 5, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 1});
    all.push_back({INT32_MIN, INT32_MAX, 0, -1, 1});
    std::vector<int32_t> walk; // a coordinate-like walk with occasional jumps
    int32_t x = 1000;
    for (int i = 0; i < 600; ++i) {
        x += static_cast<int32_t>(rng() % 9) - 4;
        if (rng() % 50 == 0) x += static_cast<int32_t>(rng() % 100000) - 50000;
        walk.push_back(x);
    }
    all.push_back(walk);
    std::vector<int32_t> small; // few distinct values with repeats: what the dictionary is for
    for (int i = 0; i < 5000; ++i)
        small.push_back(static_cast<int32_t>((i / 3) % 5 + (rng() % 7 == 0 ? 1 : 0)));
    all.push_back(small);
    std::vector<int32_t> wide;
    for (int i = 0; i < 100; ++i)
        wide.push_back(static_cast<int32_t>(rng()));
    all.push_back(wide);
    return all;
}

bool AllNonNegative(const std::vector<int32_t>& v) {
    for (int32_t x : v)
        if (x < 0) return false;
    return true;
}

} // namespace

TEST(SeriesDecoder, RoundTripsThroughTheEncoder) {
    for (int algorithm : {0, 1, 2, 3, 4, 5, 7}) {
        for (bool con_signo : {false, true}) {
            for (const auto& values : SampleSeries()) {
                if (algorithm == 7 && values.size() > 1 && values[1] != values[0]) continue;
                if (algorithm == 5 && !con_signo && !AllNonNegative(values)) continue;
                TCodificadorSeries w;
                const int32_t n = static_cast<int32_t>(values.size());
                if (!w.Codifica_Serie(values.data(), n, con_signo, algorithm)) continue;
                w.EscribeBits(0x15, 5); // a trailing marker right after the series
                std::vector<int32_t> out;
                auto bytes = w.Bytes();
                std::unique_ptr<uint8_t[]> block(new uint8_t[bytes.size()]);
                std::memcpy(block.get(), bytes.data(), bytes.size());
                TDecodificadorSeries r(block.get(), static_cast<int32_t>(bytes.size()));
                out.assign(values.size(), 0);
                TSerie s;
                s.values = out.data();
                s.n = n;
                s.con_signo = con_signo;
                try {
                    r.Decodifica_Serie(s);
                } catch (const char* e) {
                    ADD_FAILURE() << "algorithm " << algorithm << " n " << n << ": " << e;
                    continue;
                }
                EXPECT_EQ(out, values) << "algorithm " << algorithm << " signed " << con_signo << " n " << n;
                EXPECT_EQ(r.LeeBits(5), 0x15) << "algorithm " << algorithm << " n " << n;
            }
        }
    }
}

// With more of the block after the series (as in a map cell, where series follow one another), plain
// series are read on the quick path; every value, its sign and the position after it stay the same.
TEST(SeriesDecoder, PlainSeriesFollowedByMoreBitsRoundTrip) {
    for (int algorithm : {0, 3}) {
        for (bool con_signo : {false, true}) {
            for (const auto& values : SampleSeries()) {
                TCodificadorSeries w;
                const int32_t n = static_cast<int32_t>(values.size());
                if (!w.Codifica_Serie(values.data(), n, con_signo, algorithm)) continue;
                w.EscribeBits(0x15, 5);
                for (int k = 0; k < 4; ++k) // the next series' bits
                    w.EscribeBits(0x5A5A5A5A, 32);
                auto bytes = w.Bytes();
                TDecodificadorSeries r(bytes.data(), static_cast<int32_t>(bytes.size()));
                std::vector<int32_t> out(values.size(), 0);
                TSerie s;
                s.values = out.data();
                s.n = n;
                s.con_signo = con_signo;
                r.Decodifica_Serie(s);
                EXPECT_EQ(out, values) << "algorithm " << algorithm << " signed " << con_signo << " n " << n;
                EXPECT_EQ(r.LeeBits(5), 0x15) << "algorithm " << algorithm << " n " << n;
                EXPECT_EQ(r.LeeBits(32), 0x5A5A5A5A);
            }
        }
    }
}

TEST(SeriesDecoder, TruncatedBlocksFailWithinTheirBounds) {
    for (int algorithm : {0, 1, 2, 3, 4, 5, 7}) {
        std::vector<int32_t> values = algorithm == 7 ? std::vector<int32_t>(50, 123456) : SampleSeries()[4];
        if (algorithm == 5)
            for (auto& v : values)
                v = (v & 7) + 100;
        TCodificadorSeries w;
        ASSERT_TRUE(w.Codifica_Serie(values.data(), static_cast<int32_t>(values.size()), true, algorithm));
        const size_t needed = static_cast<size_t>((w.Bits() + 7) / 8);
        auto bytes = w.Bytes();
        for (size_t cut = 0; cut < needed; ++cut) {
            std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
            std::vector<int32_t> out;
            EXPECT_EQ(Decode(part, static_cast<int32_t>(values.size()), true, out), "Serie mal formateada")
                << "algorithm " << algorithm << " cut " << cut;
        }
        std::vector<uint8_t> exact(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(needed));
        std::vector<int32_t> out;
        EXPECT_EQ(Decode(exact, static_cast<int32_t>(values.size()), true, out), "") << algorithm;
        EXPECT_EQ(out, values);
    }
}

TEST(SeriesDecoder, GarbageEitherDecodesOrFailsWithAKnownText) {
    std::mt19937 rng(11);
    const std::vector<std::string> known = {"", "Serie mal formateada", "Undefined algorithm", "Codigo invalido",
                                            "Algo 5 Buffer Overflow"};
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes(rng() % 40);
        for (auto& b : bytes)
            b = static_cast<uint8_t>(rng());
        std::vector<int32_t> out;
        std::string e = Decode(bytes, static_cast<int32_t>(rng() % 64), rng() & 1, out);
        EXPECT_NE(std::find(known.begin(), known.end(), e), known.end()) << e;
    }
}

TEST(SeriesDecoder, SeekOutsideTheBlockFails) {
    auto bytes = Bytes({1});
    TDecodificadorSeries r(bytes.data(), 4);
    EXPECT_NO_THROW(r.SaltaA(32));
    EXPECT_THROW(r.LeeBits(1), const char*);
    EXPECT_THROW(r.SaltaA(33), const char*);
    EXPECT_THROW(r.SaltaA(-1), const char*);
}

// Plain series of every field width, at every bit offset of their first byte and of lengths around the
// number of fields one 8-byte read holds: read on the quick path (more of the block follows) and on the
// careful one (the block ends with the series), every value, its sign and the position after the series
// are the ones written.
TEST(SeriesDecoder, PlainSeriesOfEveryWidthOffsetAndLength) {
    std::mt19937 rng(59);
    for (int algorithm : {0, 3}) {
        for (bool con_signo : {false, true}) {
            const bool campos_con_signo = algorithm == 3 || con_signo;
            for (int wv = 1; wv <= 32; ++wv) {
                const int por_carga = 57 / wv;
                for (int32_t n : {1, 2, por_carga - 1, por_carga, por_carga + 1, 2 * por_carga + 3, 131}) {
                    if (n < 1) continue;
                    for (int desfase = 0; desfase < 8; ++desfase) {
                        const uint32_t mascara = wv == 32 ? 0xFFFFFFFFu : (1u << wv) - 1u;
                        std::vector<uint32_t> campos(static_cast<size_t>(n));
                        for (size_t i = 0; i < campos.size(); ++i) // the extremes first, then any
                            campos[i] = i == 0 ? mascara : i == 1 ? 0u : i == 2 ? mascara >> 1 : rng() & mascara;
                        const int32_t base = con_signo ? -1234 : 77;
                        const int wb = 16;
                        TCodificadorSeries w;
                        w.EscribeBits(0x2A, desfase);
                        Header(w, algorithm, wv, wb);
                        w.EscribeBits(base, wb);
                        for (uint32_t c : campos)
                            w.EscribeBits(c, wv);
                        const std::vector<uint8_t> exacto = w.Bytes();
                        w.EscribeBits(0x15, 5);
                        for (int k = 0; k < 3; ++k)
                            w.EscribeBits(0x5A5A5A5A, 32);
                        const std::vector<uint8_t> seguido = w.Bytes();

                        std::vector<int32_t> esperados;
                        for (uint32_t c : campos) {
                            int64_t v = c;
                            if (campos_con_signo && wv < 32 && ((c >> (wv - 1)) & 1u)) v -= int64_t(1) << wv;
                            if (campos_con_signo && wv == 32) v = static_cast<int32_t>(c);
                            esperados.push_back(static_cast<int32_t>(static_cast<uint32_t>(base + v)));
                        }
                        const int64_t fin = desfase + 14 + wb + int64_t(n) * wv; // header: 3 + 5 + 1 + 5 bits
                        for (const std::vector<uint8_t>* bytes : {&exacto, &seguido}) {
                            std::unique_ptr<uint8_t[]> block(new uint8_t[bytes->size()]);
                            std::memcpy(block.get(), bytes->data(), bytes->size());
                            TDecodificadorSeries r(block.get(), static_cast<int32_t>(bytes->size()));
                            r.LeeBits(desfase);
                            std::vector<int32_t> out(static_cast<size_t>(n), 0x5A5A5A5A);
                            TSerie s;
                            s.values = out.data();
                            s.n = n;
                            s.con_signo = con_signo;
                            ASSERT_NO_THROW(r.Decodifica_Serie(s));
                            const std::string caso = "algorithm " + std::to_string(algorithm) + " signed " +
                                                     std::to_string(con_signo) + " width " + std::to_string(wv) +
                                                     " n " + std::to_string(n) + " offset " + std::to_string(desfase) +
                                                     (bytes == &seguido ? " followed" : " at the end");
                            ASSERT_EQ(out, esperados) << caso;
                            ASSERT_EQ(r.BitsLeidos(), fin) << caso;
                            if (bytes == &seguido) {
                                EXPECT_EQ(r.LeeBits(5), 0x15) << caso;
                            }
                        }
                    }
                }
            }
        }
    }
}
