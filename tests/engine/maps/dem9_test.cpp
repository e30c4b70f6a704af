// Tests of the packed elevation tile decoder: the tile kinds, the segment codes, the predictors and
// residual widths, and streams that end early or do not fit their output.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "graphics/dib.h"
#include "maps/dem9.h"

namespace {

// Writes fields least significant bit first into 32-bit little-endian words.
struct Bits {
    std::vector<uint8_t> bytes;
    uint64_t pos = 0;
    Bits& Put(int n, int32_t v) {
        for (int i = 0; i < n; ++i, ++pos) {
            if (pos / 8 >= bytes.size()) bytes.resize((pos / 32 + 1) * 4, 0);
            if ((uint32_t(v) >> i) & 1) bytes[pos / 8] |= uint8_t(1u << (pos % 8));
        }
        return *this;
    }
};

int Decode(const Bits& b, int32_t w, int32_t h, std::vector<int16_t>& out, int32_t pitch = -1) {
    if (pitch < 0) pitch = w;
    out.assign(size_t(pitch) * size_t(h < 0 ? -h : h), 7);
    return Descomprime_DEM9(b.bytes.data(), b.bytes.size(), w, h, pitch, out.data(), out.size());
}

TEST(Dem9, KindZeroIsAllZerosWithoutReadingFurther) {
    Bits b;
    b.Put(2, 0);
    std::vector<int16_t> out;
    ASSERT_EQ(Decode(b, 4, 4, out), 1);
    EXPECT_EQ(out, std::vector<int16_t>(16, 0));
}

TEST(Dem9, PredictorsAndWidthsDecodeRowsAgainstTheirNeighbours) {
    // 4 x 2, one segment per row. Row 0: start 100, predictor 0, width code 0 (repeats 100).
    // Row 1: start 5 above 100 (width 8), predictor 3 (up + u) with residuals of 2 + 1 bits: 1, -1, 0.
    Bits b;
    b.Put(2, 1).Put(5, 8);
    b.Put(3, 0).Put(16, 100).Put(3, 0).Put(4, 0);
    b.Put(3, 0).Put(8, 5).Put(3, 3).Put(4, 2).Put(3, 1).Put(3, -1).Put(3, 0);
    std::vector<int16_t> out;
    ASSERT_EQ(Decode(b, 4, 2, out), 1);
    EXPECT_EQ(out, (std::vector<int16_t>{100, 100, 100, 100, 105, 101, 99, 100}));

    // Predictor 1 adds the slope from cell 2 on; predictor 2 averages left and up; width 16 is absolute.
    Bits c;
    c.Put(2, 1).Put(5, 16);
    c.Put(3, 1).Put(16, 10).Put(3, 1).Put(4, 3).Put(4, 2).Put(3, 1).Put(4, 3).Put(4, 1).Put(4, 0);
    c.Put(3, 0).Put(16, -20).Put(3, 2).Put(4, 15).Put(16, 300).Put(16, 301).Put(16, 302);
    ASSERT_EQ(Decode(c, 4, 2, out), 1);
    // Row 0 in two segments: 10, 12 (no slope yet), then 15 (slope 2 + 1) and 18 (slope 3 + 0).
    EXPECT_EQ(out, (std::vector<int16_t>{10, 12, 15, 18, -20, 300, 301, 302}));
}

TEST(Dem9, ASegmentCodeOfFourOrMoreFailsAfterTheRowsFirstCell) {
    Bits b;
    b.Put(2, 1).Put(5, 16);
    b.Put(3, 0).Put(16, 1).Put(3, 0).Put(4, 0);
    b.Put(3, 5).Put(16, 9);
    std::vector<int16_t> out;
    EXPECT_EQ(Decode(b, 2, 3, out), -1);
    EXPECT_EQ(out[2], 9);
    EXPECT_EQ(out[3], 7);
}

TEST(Dem9, KindTwoIsTransposed) {
    Bits b;
    b.Put(2, 2).Put(5, 16);
    b.Put(3, 0).Put(16, 1).Put(3, 0).Put(4, 2).Put(3, 1);
    b.Put(3, 0).Put(16, 3).Put(3, 0).Put(4, 2).Put(3, 1);
    std::vector<int16_t> out;
    ASSERT_EQ(Decode(b, 2, 2, out), 1);
    EXPECT_EQ(out, (std::vector<int16_t>{1, 3, 2, 4}));
}

TEST(Dem9, StreamsEndingEarlyOrNotFittingFail) {
    Bits b;
    b.Put(2, 1).Put(5, 16).Put(3, 0).Put(16, 1).Put(3, 0).Put(4, 15);
    std::vector<int16_t> out;
    // Residuals of 16 bits for 127 cells cannot fit in the words written.
    EXPECT_EQ(Decode(b, 128, 1, out), -1);
    // Every cut of a good stream fails or succeeds without reading past it.
    Bits g;
    g.Put(2, 1).Put(5, 4);
    for (int r = 0; r < 8; ++r) {
        g.Put(3, 2).Put(r == 0 ? 16 : 4, 1);
        g.Put(3, 0).Put(4, 3).Put(4, 1);
        g.Put(3, 0).Put(4, 3).Put(4, 1).Put(4, -1);
        g.Put(3, 0).Put(4, 0).Put(3, 0).Put(4, 0);
    }
    ASSERT_EQ(Decode(g, 8, 8, out), 1);
    for (size_t n = 0; n < g.bytes.size(); ++n) {
        std::vector<uint8_t> cut(g.bytes.begin(), g.bytes.begin() + long(n));
        std::vector<int16_t> o(64);
        EXPECT_EQ(Descomprime_DEM9(cut.data(), cut.size(), 8, 8, 8, o.data(), o.size()), -1) << n;
    }
    // An output too small for the tile.
    std::vector<int16_t> small(10);
    EXPECT_EQ(Descomprime_DEM9(g.bytes.data(), g.bytes.size(), 8, 8, 8, small.data(), small.size()), -1);
}

TEST(Dem9, ABitmapIsFilledThroughItsPitch) {
    Bits b;
    b.Put(2, 1).Put(5, 16);
    for (int r = 0; r < 3; ++r)
        b.Put(3, 0).Put(16, -1000 * r).Put(3, 0).Put(4, 0);
    TDibIG dib;
    ASSERT_TRUE(dib.Crea(3, -3, 16));
    ASSERT_EQ(Descomprime_DEM9_Dib(b.bytes.data(), b.bytes.size(), dib), 1);
    const int pitch = dib.LineSizeBytes() / 2;
    const auto* s = reinterpret_cast<const int16_t*>(dib.GetBits());
    EXPECT_EQ(s[2], 0);
    EXPECT_EQ(s[pitch + 2], -1000);
    EXPECT_EQ(s[2 * pitch + 1], -2000);
    TDibIG ocho;
    ASSERT_TRUE(ocho.Crea(3, 3, 8));
    EXPECT_EQ(Descomprime_DEM9_Dib(b.bytes.data(), b.bytes.size(), ocho), -1);
}

} // namespace
