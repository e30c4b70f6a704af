// Off-screen device bitmaps and the bit-field masks of bitmap headers.
#include <gtest/gtest.h>

#include <cstdlib>

#include "graphics/bitmap_dc.h"
#include "graphics/rasterizer16.h"

namespace {

// 16 bits give the 5-6-5 masks, and 24 and 32 bits share one set of 8-bit masks. Other depths, 15
// included, are refused with the caller's array untouched, which the starting values 1, 2, 3 make
// visible.
TEST(BitfieldMasks, DepthsWithMasksAndWithout) {
    struct Case {
        int bits;
        bool ok;
        uint32_t r, g, b;
    } cases[] = {{16, true, 0xF800, 0x07E0, 0x001F},
                 {24, true, 0xFF0000, 0xFF00, 0xFF},
                 {32, true, 0xFF0000, 0xFF00, 0xFF},
                 {8, false, 1, 2, 3},
                 {15, false, 1, 2, 3}};
    for (const auto& c : cases) {
        uint32_t m[3] = {1, 2, 3};
        EXPECT_EQ(PonMascarasBitfields(m, c.bits), c.ok) << c.bits;
        EXPECT_EQ(m[0], c.r);
        EXPECT_EQ(m[1], c.g);
        EXPECT_EQ(m[2], c.b);
    }
    orvan_platform::BitmapInfo info;
    info.header.bitCount = 8;
    PonBitfields(info);
    EXPECT_EQ(info.header.compression, orvan_platform::kBiRgb);
    // The same header is used again, so the compression must be set for each depth and not just
    // left as it was.
    info.header.bitCount = 16;
    PonBitfields(info);
    EXPECT_EQ(info.header.compression, orvan_platform::kBiBitfields);
}

TEST(BitmapDC, SixteenBitSectionTakesTheRasterizer) {
    TBitmapDCIG b;
    // The negative height asks for rows from the top down, and it is kept in the object, so the
    // rasterizer below needs its absolute value.
    ASSERT_TRUE(b.CreaDIB(101, -40, 16));
    ASSERT_NE(b.bits, nullptr);
    ASSERT_NE(b.hdc, nullptr);
    EXPECT_EQ(orvan_platform::SelectedBitmap(b.hdc), b.hbitmap);
    EXPECT_EQ(orvan_platform::DibSectionWidth(b.hbitmap), 101);

    TRasterizerZVK16s r;
    r.Init16(b.width, std::abs(b.height), 565, reinterpret_cast<uint16_t*>(b.bits));
    r.Clear16(0xF800);
    // Rows of a 16-bit section are whole 32-bit words: 101 pixels take 102.
    const auto* px = reinterpret_cast<const uint16_t*>(b.bits);
    EXPECT_EQ(px[0], 0xF800);
    // The last pixel of the last row: 102 * 39 + 100 = 4078. A rasterizer stepping by 101 would
    // not reach it.
    EXPECT_EQ(px[102 * 39 + 100], 0xF800);
}

TEST(BitmapDC, KeepsTheBitmapWhenNothingChangesAndFreesOnRelease) {
    TBitmapDCIG b;
    ASSERT_TRUE(b.CreaDIB(32, 32, 0)); // the screen's depth
    EXPECT_EQ(b.bits_per_pixel, orvan_platform::ScreenBitsPerPixel());
    auto* before = b.hbitmap;
    ASSERT_TRUE(b.CreaDIBSiCambia(32, 32, b.bits_per_pixel));
    EXPECT_EQ(b.hbitmap, before);
    ASSERT_TRUE(b.CreaDIBSiCambia(64, 32, b.bits_per_pixel));
    EXPECT_EQ(b.width, 64);
    b.Libera();
    EXPECT_EQ(b.hbitmap, nullptr);
    EXPECT_EQ(b.hdc, nullptr);
    EXPECT_EQ(b.bits, nullptr);
    // Libera frees the handles and clears the pointers but keeps the size, so test the handles,
    // not the width, to see whether a bitmap exists.
    EXPECT_EQ(b.width, 64);

    TBitmapDCIG c;
    ASSERT_TRUE(c.CreaCompatible(orvan_platform::GetDC(), 10, 10));
    EXPECT_NE(orvan_platform::SelectedBitmap(c.hdc), nullptr);
}

} // namespace
