// Tests of the bitmap accessors the drawing code uses: the pixel accessor built from a reference and
// the header of the native form.
#include <gtest/gtest.h>

#include "graphics/dib.h"

namespace {

TEST(DibAccessors, PixelAccessorAndNativeHeader) {
    TDibIG d;
    ASSERT_TRUE(d.Crea(6, -4, 16));
    TGetTDibBits bits(d);
    EXPECT_EQ(bits.GetBits(), d.GetBits());
    EXPECT_EQ(bits.GetBitsAlpha(), nullptr);
    EXPECT_EQ(d.Get_BITMAPINFOHEADER(), nullptr); // own memory: no header yet
    ASSERT_NE(d.Get_HBITMAP(), nullptr);
    const orvan_platform::BitmapInfoHeader* h = d.Get_BITMAPINFOHEADER();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->width, 6);
    EXPECT_EQ(h->height, -4);
    EXPECT_EQ(h->bitCount, 16);
    EXPECT_EQ(d.AHeight(), 4);
}

} // namespace
