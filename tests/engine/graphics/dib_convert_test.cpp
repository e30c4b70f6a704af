// Tests of the depth conversions: every pair of depths through the dispatcher, the exact pixel rules
// at the edges (rounding, un-premultiplying, blending), RGB565 with a transparency plane, grey and
// coverage masks.
#include "graphics/dib.h"

#include <gtest/gtest.h>

#include "graphics/exif.h"

namespace {

// The colours of the test picture, chosen exact in RGB565 (multiples of 8, green of 4).
TColorIG Sample(int x, int y) {
    // Within 5 x 3 the products are already multiples of 8 or 4 and reach at most 168, so the
    // masks change nothing and no channel overflows a byte.
    return TColorIG((x * 40) & 0xF8, (y * 84) & 0xFC, ((x + y) * 24) & 0xF8);
}

// A 5 x 3 bitmap of the given depth holding Sample (palette depths hold a 4-colour palette).
void MakeSample(TDibIG& d, int bits) {
    if (bits <= 8) {
        // Palette words are written with red in the high byte, the reverse of TColorIG::col, where
        // red is the lowest.
        uint32_t pal[4] = {0x000000, 0xF80000, 0x00FC00, 0x0000F8}; // black, red, green, blue
        // A failed ASSERT here leaves only this helper; the calling test goes on with whatever
        // bitmap it has.
        ASSERT_TRUE(d.Crea(5, -3, bits, 4, pal));
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 5; x++)
                d.SetPixel(x, y, uint32_t((x + y) % 4));
        return;
    }
    ASSERT_TRUE(d.Crea(5, -3, bits, TDibIG::kOrdenBGR));
    // Writing alpha 255 makes the 32-bit sample opaque, so no conversion has a reason to alter its
    // colours through alpha.
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 5; x++)
            d.SetPixel(x, y, Sample(x, y), 255);
}

TColorIG Expected(int bits, int x, int y) {
    if (bits <= 8) {
        static const TColorIG pal[4] = {TColorIG(0, 0, 0), TColorIG(248, 0, 0), TColorIG(0, 252, 0),
                                        TColorIG(0, 0, 248)};
        return pal[(x + y) % 4];
    }
    return Sample(x, y);
}

// Colour of pixel (x, y) read as the conversions lay bytes out: blue first at 24 and 32 bits.
TColorIG Read(const TDibIG& d, int x, int y) {
    if (d.Bits_Per_Pixel() == 24 || d.Bits_Per_Pixel() == 32) {
        // Rows are stepped by LineSizeBytes() rather than by width times pixel size, so padding at
        // the end of a row is skipped.
        const uint8_t* p = d.GetBits() + y * d.LineSizeBytes() + x * d.Bits_Per_Pixel() / 8;
        return TColorIG(p[2], p[1], p[0]);
    }
    return d.GetPixel(x, y);
}

TEST(DibConvert, EveryPairOfDepthsKeepsThePicture) {
    const int sources[] = {1, 4, 8, 16, 24, 32};
    const int targets[] = {16, 24, 32};
    for (int s : sources)
        for (int t : targets) {
            TDibIG d;
            MakeSample(d, s);
            d.nombre = "pic.bmp";
            d.ConvertDIB_Bits(t, -1);
            ASSERT_EQ(d.Bits_Per_Pixel(), t) << s << "->" << t;
            EXPECT_EQ(d.Width(), 5);
            EXPECT_EQ(d.Height(), -3);
            EXPECT_STREQ(d.nombre.c_str(), "pic.bmp");
            for (int y = 0; y < 3; y++)
                for (int x = 0; x < 5; x++) {
                    TColorIG want = Expected(s <= 8 ? 8 : s, x, y);
                    // One bit cannot hold indices 2 and 3. Any non-zero index sets the bit, which
                    // then reads as palette entry 1, red.
                    if (s == 1) want = ((x + y) % 4) ? TColorIG(248, 0, 0) : TColorIG(0, 0, 0); // bit set or not
                    EXPECT_EQ(Read(d, x, y).col, want.col) << s << "->" << t << " at " << x << "," << y;
                }
        }
}

TEST(DibConvert, UnsupportedPairsChangeNothing) {
    TDibIG d;
    MakeSample(d, 24);
    d.ConvertDIB_Bits(8, -1);
    EXPECT_EQ(d.Bits_Per_Pixel(), 24);
    d.ConvertDIB_Bits(1, -1);
    EXPECT_EQ(d.Bits_Per_Pixel(), 24);
}

// White in 565 has fields 31, 63, 31. In 555 green drops its lowest bit and becomes 31, which
// leaves the top bit of the word clear: 0x7FFF.
TEST(DibConvert, Same16AsFormat555Repacks) {
    TDibIG d;
    ASSERT_TRUE(d.Crea(1, 1, 16));
    d.SetPixel(0, 0, uint32_t(0xFFFF));
    d.ConvertDIB_Bits(16, 555);
    EXPECT_EQ(d.GetPixelIndex(0, 0), 0x7FFFu);
}

// The plane stores 255 - alpha, so 127 means alpha 128. Fields are first widened by shifting, 31
// << 3 = 248 and 63 << 2 = 252, then divided by alpha: the third row gives 8 << 3 = 64 and 64 *
// 256 / 128 = 128.
TEST(DibConvert, From16To32UnpremultipliesAndClamps) {
    struct Case {
        uint16_t word;
        uint8_t plane;
        uint8_t blue, green, red, alpha;
    } cases[] = {
        {0xFFFF, 0, 248, 252, 248, 255},
        // Alpha 128: a channel of 128 would give 256; it is held at 255 rather than wrapping to 0.
        {uint16_t((16 << 11) | (32 << 5) | 16), 127, 255, 255, 255, 128},
        {uint16_t((8 << 11) | (16 << 5) | 8), 127, 128, 128, 128, 128},
        {0x0000, 255, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TDibIG d;
        ASSERT_TRUE(d.Crea(1, 1, 16));
        d.CreaAlphaBuffer();
        d.SetPixel(0, 0, uint32_t(c.word));
        d.GetAlphaBuffer()[0] = c.plane;
        d.ConvertDIB_Bits(32, -1);
        ASSERT_EQ(d.Bits_Per_Pixel(), 32);
        const uint8_t* p = d.GetBits();
        EXPECT_EQ(p[0], c.blue) << std::hex << c.word;
        EXPECT_EQ(p[1], c.green);
        EXPECT_EQ(p[2], c.red);
        EXPECT_EQ(p[3], c.alpha);
        // Alpha now sits in the fourth byte of each pixel, so the separate plane must be gone.
        EXPECT_EQ(d.GetAlphaBuffer(), nullptr);
    }
}

TEST(DibConvert, From32To24WithAndWithoutBackground) {
    for (bool black : {false, true}) {
        TDibIG d;
        ASSERT_TRUE(d.Crea(1, 1, 32, TDibIG::kOrdenBGR));
        uint8_t* p = d.GetBits();
        p[0] = 200;
        p[1] = 100;
        p[2] = 50;
        p[3] = 128;
        TColorIG bg(0, 0, 0);
        // With a black background each channel is scaled by alpha, 128 * 200 >> 8 = 100 and 128 *
        // 50 >> 8 = 25. Without one the channels are copied and alpha is simply dropped.
        d.ConvertDIB_32_24(black ? &bg : nullptr);
        ASSERT_EQ(d.Bits_Per_Pixel(), 24);
        EXPECT_TRUE(d.GetBGR());
        EXPECT_EQ(d.GetBits()[0], black ? (128 * 200) >> 8 : 200);
        EXPECT_EQ(d.GetBits()[2], black ? (128 * 50) >> 8 : 50);
    }
}

TEST(DibConvert, To16xAlphaPremultipliesIntoThePlane) {
    TDibIG d;
    ASSERT_TRUE(d.Crea(2, 1, 32, TDibIG::kOrdenBGR));
    uint8_t* p = d.GetBits();
    const uint8_t px[8] = {50, 100, 200, 128, 8, 8, 8, 255};
    std::copy(px, px + 8, p);
    d.ConvertDIB_16xAlpha(true);
    ASSERT_EQ(d.Bits_Per_Pixel(), 16);
    ASSERT_NE(d.GetAlphaBuffer(), nullptr);
    EXPECT_EQ(d.GetAlphaBuffer()[0], 127);
    EXPECT_EQ(d.GetAlphaBuffer()[1], 0);
    // At alpha 128 the blue, green and red values 50, 100 and 200 are halved to 25, 50 and 100
    // before being cut to 5, 6 and 5 bits. The plane gets 255 - 128 = 127, and 0 for the opaque
    // second pixel.
    EXPECT_EQ(d.GetPixelIndex(0, 0), uint32_t(((100 & 0xF8) << 8) | ((50 >> 2) << 5) | (25 >> 3)));
    EXPECT_TRUE(d.premultiplied);
}

// A 24-bit source has no alpha to keep, so asking for the plane must not create one.
TEST(DibConvert, To16xAlphaWithoutAlphaIsPlainRgb565) {
    TDibIG d;
    MakeSample(d, 24);
    d.ConvertDIB_16xAlpha(true);
    EXPECT_EQ(d.Bits_Per_Pixel(), 16);
    EXPECT_EQ(d.GetAlphaBuffer(), nullptr);
    EXPECT_EQ(d.GetPixel(3, 2), Sample(3, 2));
}

// The form that takes a bitmap writes only to that bitmap, so the same 16-bit source can serve
// twice.
TEST(DibConvert, IntoAnotherBitmapLeavesThisOne) {
    TDibIG d, t;
    MakeSample(d, 16);
    d.ConvertDIB_Bits(32, t);
    EXPECT_EQ(d.Bits_Per_Pixel(), 16);
    ASSERT_EQ(t.Bits_Per_Pixel(), 32);
    EXPECT_EQ(t.GetBits()[3], 0); // alpha 0 everywhere
    EXPECT_EQ(Read(t, 4, 1).col, Sample(4, 1).col);
    TDibIG u;
    d.ConvertDIB_Bits(24, u);
    EXPECT_EQ(u.Bits_Per_Pixel(), 24);
    EXPECT_EQ(Read(u, 4, 1).col, Sample(4, 1).col);
}

// The steps form a chain, each starting from the depth the previous one left. The orientation has
// to survive two of them before the third drops it, and -1 is the answer when there is no record.
TEST(DibConvert, ExifRecordSurvivesOnlyWhereKept) {
    TDibIG d;
    MakeSample(d, 16);
    d.SetOrientation(3);
    d.ConvertDIB_16_24(-1);
    EXPECT_EQ(d.GetOrientation(), 3); // kept by 16 -> 24
    d.ConvertDIB_24_32(255);
    EXPECT_EQ(d.GetOrientation(), 3); // kept by 24 -> 32
    d.ConvertDIB_32_24(nullptr);
    EXPECT_EQ(d.GetOrientation(), -1); // dropped by 32 -> 24
}

// Bytes 3 and 7 are the alphas of the two pixels. Only an alpha that is 0 throughout or 255
// throughout carries no information and lets the bitmap drop to 24 bits; a uniform 7 still counts
// as real transparency.
TEST(DibConvert, ArreglaAlphaSiTodoZeros) {
    struct Case {
        uint8_t a0, a1;
        int bits;
    } cases[] = {{0, 0, 24}, {255, 255, 24}, {0, 255, 32}, {7, 7, 32}};
    for (const Case& c : cases) {
        TDibIG d;
        ASSERT_TRUE(d.Crea(2, 1, 32));
        d.GetBits()[3] = c.a0;
        d.GetBits()[7] = c.a1;
        d.ArreglaAlphaSiTodoZeros();
        EXPECT_EQ(d.Bits_Per_Pixel(), c.bits) << int(c.a0) << "," << int(c.a1);
    }
}

TEST(DibConvert, GreyAndMask) {
    TDibIG d;
    MakeSample(d, 24);
    TDibIG g;
    ASSERT_TRUE(d.ConvertDIB_Grises(g));
    ASSERT_EQ(g.Bits_Per_Pixel(), 8);
    TColorIG c = Sample(2, 1);
    // The weights 11, 16 and 5 add up to 32, hence the shift by 5. Sample(2, 1) is (80, 84, 72),
    // so the sum 2584 gives 80 after truncation.
    EXPECT_EQ(int(g.GetPixelIndex(2, 1)), (11 * c.Red() + 16 * c.Green() + 5 * c.Blue()) >> 5);
    EXPECT_TRUE(g.EsSoloGrises());

    TDibIG m;
    ASSERT_TRUE(m.Crea(2, -1, 32));
    m.GetBits()[3] = 255;
    m.GetBits()[7] = 128;
    // Called this way, the mask holds alpha multiplied by itself: 255 gives 254 and 128 gives 64.
    m.ConvertDIB_pureAlpha(nullptr, true);
    EXPECT_TRUE(m.mask);
    ASSERT_EQ(m.Bits_Per_Pixel(), 8);
    EXPECT_EQ(m.GetPixelIndex(0, 0), uint32_t((255 * 255) >> 8));
    EXPECT_EQ(m.GetPixelIndex(1, 0), uint32_t((128 * 128) >> 8));
    TDibIG svg;
    // The picture and depth match those of d above, which converted; what differs is the name
    // ending in .SVG, in capitals here. It is set before MakeSample, so Crea has to keep it.
    svg.nombre = "a.SVG";
    MakeSample(svg, 24);
    EXPECT_FALSE(svg.ConvertDIB_Grises(g));
}

TEST(DibConvert, InvierteRojoAzulSwapsBytesOnly) {
    TDibIG d;
    MakeSample(d, 32);
    bool bgr = d.GetBGR();
    // Bytes 4 and 6 are the blue and red of the second pixel, 24 and 40. The first pixel is black,
    // where a swap would not show.
    uint8_t b0 = d.GetBits()[4], b2 = d.GetBits()[6];
    // The order flag stays as it was, so the same bytes now stand for a different colour.
    d.Invierte_Rojo_Azul();
    EXPECT_EQ(d.GetBits()[4], b2);
    EXPECT_EQ(d.GetBits()[6], b0);
    EXPECT_EQ(d.GetBGR(), bgr);
}

TEST(DibConvert, From48To24TakesHighBytes) {
    TDibIG d;
    ASSERT_TRUE(d.Crea(1, 1, 48));
    // Each channel takes two bytes, low byte first, so the high bytes are the odd ones. The
    // channel order is reversed as well: the third channel's 0xCC comes out first.
    const uint8_t px[6] = {0x01, 0xAA, 0x02, 0xBB, 0x03, 0xCC};
    std::copy(px, px + 6, d.GetBits());
    d.ConvertDIB_48_24();
    ASSERT_EQ(d.Bits_Per_Pixel(), 24);
    EXPECT_EQ(d.GetBits()[0], 0xCC);
    EXPECT_EQ(d.GetBits()[1], 0xBB);
    EXPECT_EQ(d.GetBits()[2], 0xAA);
}

} // namespace

// Conversions that write 24-bit pixels blue first must mark the bitmap so: GetPixel then gives back the
// colour that went in (one exactly representable at 16 bits).
TEST(DibConvert, WidenedPixelsReadBackTheirColour) {
    // The three channels differ, so an exchange of red and blue cannot go unnoticed.
    const TColorIG colour(248, 128, 8);
    // The fields are 31, 16 and 1, which make the word 0x7E01.
    const uint16_t word555 = uint16_t(((248 >> 3) << 10) | ((128 >> 3) << 5) | (8 >> 3));
    struct Case {
        const char* name;
        int bits;   // source depth
        int format; // 16-bit source: 565 or 555
        int how;    // 0: ConvertDIB_Bits in place, 1: into another bitmap, 2: the converter itself
    } cases[] = {{"16 bits 565 in place", 16, kFormato565, 0},
                 {"16 bits 565 into another", 16, kFormato565, 1},
                 {"16 bits 565 converter", 16, kFormato565, 2},
                 {"16 bits 555 converter", 16, kFormato555, 2},
                 {"8 bits in place", 8, 0, 0},
                 {"8 bits into another", 8, 0, 1},
                 {"4 bits in place", 4, 0, 0},
                 {"1 bit converter", 1, 0, 2}};
    for (const Case& c : cases) {
        TDibIG d;
        ASSERT_TRUE(d.Crea(3, -2, c.bits, c.bits == 16 ? c.format : 0)) << c.name;
        if (c.bits == 16) {
            for (int y = 0; y < 2; y++)
                for (int x = 0; x < 3; x++)
                    if (c.format == kFormato555) {
                        uint8_t* p = d.GetBits() + y * d.LineSizeBytes() + x * 2;
                        // The word is stored low byte first, directly into the bits, so the test
                        // fixes the 555 layout itself.
                        p[0] = uint8_t(word555);
                        p[1] = uint8_t(word555 >> 8);
                    } else {
                        d.SetPixel(x, y, colour, -1);
                    }
        } else {
            // Only row 1 is given the colour, which is enough because the checks below look at
            // pixel (2, 1).
            d.SetColorIndex(1, colour);
            for (int x = 0; x < 3; x++)
                d.SetPixelIndex(x, 1, 1);
        }
        TDibIG other;
        TDibIG* result = &d;
        if (c.how == 0) {
            d.ConvertDIB_Bits(24, c.format == kFormato555 ? c.format : -1);
        } else if (c.how == 1) {
            d.ConvertDIB_Bits(24, other);
            result = &other;
        } else if (c.bits == 16) {
            d.ConvertDIB_16_24(c.format);
        } else {
            d.ConvierteDIB_Pal_24o16(other, 24, -1);
            result = &other;
        }
        ASSERT_EQ(result->Bits_Per_Pixel(), 24) << c.name;
        // This is the first byte of pixel (2, 1): one row down, then two pixels of three bytes. It
        // must be 8, the blue value.
        EXPECT_EQ(result->GetBits()[result->LineSizeBytes() + 3 * 2], 8) << c.name << ": the bytes stay blue first";
        EXPECT_TRUE(result->GetBGR()) << c.name;
        EXPECT_EQ(result->GetRGBOrder(), TDibIG::kOrdenBGR) << c.name;
        EXPECT_EQ(result->GetPixel(2, 1).col, colour.col) << c.name;
        // Back to 16 bits, which takes the first byte as blue whatever the flag: the same colour.
        result->ConvertDIB_Bits(16, kFormato565);
        EXPECT_EQ(result->GetPixel(2, 1).col, colour.col) << c.name;
    }
}

// Every conversion to or from 16 bits keeps red red, whichever channel order the 24- or 32-bit side has:
// red-first bitmaps (the order a PNG or JPEG decoder gives) used to come out with red and blue swapped.
TEST(DibConvert, SixteenBitConversionsFollowTheChannelOrder) {
    const TColorIG colour(248, 128, 8); // exact in RGB565 and RGB555
    struct Case {
        const char* name;
        int from, to;
        int order; // of the 24/32-bit source; 0 for a 16-bit source
        int how;   // 0: in place, 1: into a new bitmap, 2: into a red-first bitmap of the caller
    } cases[] = {
        {"24 red first to 16", 24, 16, TDibIG::kOrdenRGB, 0},
        {"24 blue first to 16", 24, 16, TDibIG::kOrdenBGR, 0},
        {"32 red first to 16", 32, 16, TDibIG::kOrdenRGB, 0},
        {"32 blue first to 16", 32, 16, TDibIG::kOrdenBGR, 0},
        {"24 red first to 16 into another", 24, 16, TDibIG::kOrdenRGB, 1},
        {"16 to 32 in place", 16, 32, 0, 0},
        {"16 to 32 into another", 16, 32, 0, 1},
        {"16 to 32 into a red-first bitmap", 16, 32, 0, 2},
    };
    for (const Case& c : cases) {
        // The 555 pass is run for the four in-place conversions to 16 bits; the other cases run
        // once, with 565.
        for (int f : {kFormato565, kFormato555}) {
            if ((c.to != 16 || c.how != 0) && f == kFormato555) continue; // the format is given in place only
            TDibIG d;
            ASSERT_TRUE(d.Crea(3, -2, c.from, c.from == 16 ? kFormato565 : c.order)) << c.name;
            for (int y = 0; y < 2; y++)
                for (int x = 0; x < 3; x++)
                    d.SetPixel(x, y, colour, 255);
            TDibIG other;
            TDibIG* result = &d;
            if (c.how == 0) {
                d.ConvertDIB_Bits(c.to, f);
            } else {
                if (c.how == 2) {
                    // The target already exists with the opposite channel order, so the conversion
                    // must either honour that order or replace it; GetPixel has to return the same
                    // colour in both cases.
                    ASSERT_TRUE(other.Crea(3, -2, 32, TDibIG::kOrdenRGB));
                }
                d.ConvertDIB_Bits(c.to, other);
                result = &other;
            }
            ASSERT_EQ(result->Bits_Per_Pixel(), c.to) << c.name;
            for (int y = 0; y < 2; y++)
                for (int x = 0; x < 3; x++) {
                    // For 555 the expected fields are taken from the raw word by hand, so the
                    // check does not depend on how GetPixel interprets 16-bit pixels. The value
                    // set here is then only a placeholder.
                    TColorIG got = f == kFormato555 ? TColorIG(0u) : result->GetPixel(x, y);
                    if (f == kFormato555) {
                        uint32_t w = result->GetPixelIndex(x, y);
                        // Each five-bit field is shifted back by 3, which restores the colour
                        // exactly: 128 >> 3 = 16 and 16 << 3 = 128.
                        got = TColorIG(int((w >> 10) & 0x1F) << 3, int((w >> 5) & 0x1F) << 3, int(w & 0x1F) << 3);
                    }
                    EXPECT_EQ(got.Red(), colour.Red()) << c.name << " format " << f << " at " << x << "," << y;
                    EXPECT_EQ(got.Green(), colour.Green()) << c.name << " format " << f;
                    EXPECT_EQ(got.Blue(), colour.Blue()) << c.name << " format " << f;
                }
        }
    }
}
