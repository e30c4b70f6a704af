// Tests of the bitmap transforms: mirroring and row direction, quarter turns, crops, the nearest-pixel
// stretch and cut-out, resizing and shrinking, premultiplication, transparent colours and the EXIF
// orientation and marked point kept in the bitmap.
#include "graphics/bitmap_filter.h"
#include "graphics/dib.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "base/dstring.h"
#include "base/progress_monitor.h"
#include "graphics/exif.h"
#include "test_support/temp_folder.h"

namespace {

// A top-down 8-bit bitmap whose pixel (x, y) holds x + 10 y.
void MakeIndexed(TDibIG& d, int w, int h, bool topDown = true) {
    // Values are cut to one byte, so on large pictures they wrap: x = 99, y = 49 gives 589, stored
    // as 77. A failed assertion here leaves only this helper, not the test that called it.
    ASSERT_TRUE(d.Crea(w, topDown ? -h : h, 8));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            d.SetPixel(x, y, uint32_t(x + 10 * y));
}

TEST(DibTransform, FlipXAndFlipY) {
    TDibIG d;
    MakeIndexed(d, 3, 2, false);
    // Row 0 goes from 0 1 2 to 2 1 0, and row 1 from 10 11 12 to 12 11 10, so pixel (2, 1) becomes
    // 10.
    d.FlipX();
    EXPECT_EQ(d.GetPixelIndex(0, 0), 2u);
    EXPECT_EQ(d.GetPixelIndex(2, 1), 10u);
    d.nombre = "keep.png";
    // The rows change places in memory and the height changes sign. Pixel (0, 0) now holds what
    // the first flip left at (0, 1), namely 12.
    d.FlipY();
    EXPECT_EQ(d.Height(), -2);
    EXPECT_EQ(d.GetPixelIndex(0, 0), 12u);
    EXPECT_STREQ(d.nombre.c_str(), "keep.png");
}

TEST(DibTransform, SetYDirectionFlipsBottomUpWithItsPlane) {
    TDibIG d;
    ASSERT_TRUE(d.Crea(2, 2, 16));
    d.CreaAlphaBuffer();
    d.SetPixel(0, 0, TColorIG(248, 0, 0), 200); // first row in memory: the bottom line
    // Coordinates count rows as they lie in memory, so after the change the pixel is read at row
    // 1. The plane must be reordered with the pixels, or transparency would end up on the wrong
    // line.
    d.SetYDirection(false, 0);
    EXPECT_EQ(d.Height(), -2);
    EXPECT_EQ(d.GetPixel(0, 1), TColorIG(248, 0, 0));
    ASSERT_NE(d.GetAlphaBuffer(), nullptr);
    EXPECT_EQ(d.GetAlphaBuffer()[2], 200); // plane rows of ScanBytes(2, 16) / 2 = 2 bytes
    d.SetYDirection(false, 0);             // already top-down: nothing
    EXPECT_EQ(d.GetPixel(0, 1), TColorIG(248, 0, 0));
}

// E turns clockwise, so the lower left value c = 10 comes to the upper left; W turns the other way
// and brings b = 1 there; S is a half turn and N a plain copy.
TEST(DibTransform, QuarterTurns) {
    // [a b; c d] with a = 0, b = 1, c = 10, d = 11.
    struct Case {
        char dir;
        uint32_t p00, p10, p01, p11;
    } cases[] = {{'N', 0, 1, 10, 11}, {'E', 10, 0, 11, 1}, {'S', 11, 10, 1, 0}, {'W', 1, 11, 0, 10}};
    TDibIG src;
    MakeIndexed(src, 2, 2);
    for (const Case& c : cases) {
        TDibIG d;
        ASSERT_TRUE(d.Copia_Girando_NSEW(src, c.dir, TColorIG(0u), false, TColorIG(0u), nullptr));
        EXPECT_EQ(d.GetPixelIndex(0, 0), c.p00) << c.dir;
        EXPECT_EQ(d.GetPixelIndex(1, 0), c.p10) << c.dir;
        EXPECT_EQ(d.GetPixelIndex(0, 1), c.p01) << c.dir;
        EXPECT_EQ(d.GetPixelIndex(1, 1), c.p11) << c.dir;
    }
    TDibIG tall, d;
    MakeIndexed(tall, 2, 3);
    // A quarter turn exchanges the sides, and a source that isn't square, here 2 x 3, is refused.
    EXPECT_FALSE(d.Copia_Girando_NSEW(tall, 'E', TColorIG(0u), false, TColorIG(0u), nullptr));
    TMonitorProc monitor;
    // The monitor is cancelled before the turn begins. The same source turned without trouble
    // above, so the false result comes from the cancellation.
    monitor.Cancelar();
    EXPECT_FALSE(d.Copia_Girando_NSEW(src, 'E', TColorIG(0u), false, TColorIG(0u), &monitor));
}

TEST(DibTransform, CropToRectClipsAndIsTopDown) {
    TDibIG d;
    MakeIndexed(d, 100, 50, false);
    d.nombre = "c.bmp";
    // The right edge 500 is cut to the width of 100, leaving 100 - 10 = 90 columns, and rows 10 to
    // 20 leave 10. The first pixel was at (10, 10) and holds 10 + 100 = 110.
    ASSERT_TRUE(d.CropToRect(TRectIG(10, 10, 500, 20)));
    EXPECT_EQ(d.Width(), 90);
    EXPECT_EQ(d.Height(), -10);
    EXPECT_EQ(d.GetPixelIndex(0, 0), uint32_t(10 + 100) & 0xFF);
    EXPECT_STREQ(d.nombre.c_str(), "c.bmp");
    // 24-bit pixels keep their colours whatever their byte order.
    for (int order : {TDibIG::kOrdenBGR, TDibIG::kOrdenRGB}) {
        TDibIG c;
        ASSERT_TRUE(c.Crea(4, 4, 24, order));
        c.SetPixel(2, 1, TColorIG(10, 20, 30), -1);
        // The crop begins at (1, 1), so the marked pixel moves from (2, 1) to (1, 0). Running both
        // channel orders shows that the order goes along with the copied bytes.
        ASSERT_TRUE(c.CropToRect(TRectIG(1, 1, 3, 3)));
        EXPECT_EQ(c.GetPixel(1, 0), TColorIG(10, 20, 30)) << order;
    }
    // A rectangle that leaves nothing is refused and the picture kept.
    EXPECT_FALSE(d.CropToRect(TRectIG(95, 0, 200, 5)));
    EXPECT_EQ(d.Width(), 90);
}

TEST(DibTransform, StretchTakesNearestPixelsAndRefusesOverhang) {
    TDibIG src;
    MakeIndexed(src, 100, 100);
    TDibIG half, twice;
    ASSERT_TRUE(half.Crea(50, -50, 8));
    ASSERT_TRUE(half.StretchDIBits(TRectIG(0, 0, 50, 50), TRectIG(0, 0, 100, 100), src));
    // The step is 100 / 50 = 2 source pixels for each target pixel, so (3, 4) takes (6, 8).
    EXPECT_EQ(half.GetPixelIndex(3, 4), src.GetPixelIndex(6, 8));
    ASSERT_TRUE(twice.Crea(200, -200, 8));
    ASSERT_TRUE(twice.StretchDIBits(TRectIG(0, 0, 200, 200), TRectIG(0, 0, 100, 100), src));
    // Enlarging uses a step of 0.5 and drops the fraction: 7 gives 3.5 and 9 gives 4.5, hence (3,
    // 4), the same source pixel that (6, 8) takes.
    EXPECT_EQ(twice.GetPixelIndex(7, 9), src.GetPixelIndex(3, 4));
    EXPECT_EQ(twice.GetPixelIndex(6, 8), src.GetPixelIndex(3, 4));
    // Source pixel (0, 0) holds 0, so filling the target with 255 would reveal a refused call that
    // had already begun to write.
    twice.SetAllIndexs(255);
    EXPECT_FALSE(twice.StretchDIBits(TRectIG(0, 0, 201, 200), TRectIG(0, 0, 100, 100), src));
    EXPECT_EQ(twice.GetPixelIndex(0, 0), 255u);
    EXPECT_FALSE(twice.StretchDIBits(TRectIG(0, 0, 20, 20), TRectIG(0, 0, 101, 100), src));
}

// The nearest-pixel stretch as plainly as it can be written: each target pixel of D takes the source
// pixel at the column reached by adding the step sw / dw from S.left and the row int(r * sh / dh) + S.top;
// same depths copy bytes, other depths go through colours; pixels whose source lies outside are left.
void PlainStretch(TDibIG& dst, const TRectIG& D, const TRectIG& S, const TDibIG& src) {
    int dw = D.right - D.left, dh = D.bottom - D.top;
    // The source rectangle may have its bottom above its top; just the size of the difference
    // matters, and rows are still counted downwards from S.top.
    int sw = S.right - S.left, sh = std::abs(S.bottom - S.top);
    double fx = double(sw) / dw, fy = double(sh) / dh;
    int bits = dst.Bits_Per_Pixel(), sbits = src.Bits_Per_Pixel(), bpp = bits / 8;
    // Transparency planes have one byte per pixel, but their rows follow the padding of 16-bit
    // rows: half of ScanBytes(width, 16), not simply the width.
    int dps = TDibIG::ScanBytes(dst.Width(), 16) / 2, sps = TDibIG::ScanBytes(src.Width(), 16) / 2;
    // A 16-bit source with transparency gives the target a fresh plane.
    if (src.GetAlphaBuffer() && bits == 16 && sbits == 16) dst.CreaAlphaBuffer();
    for (int r = 0; r < dh; r++) {
        int y = D.top + r, row = int(r * fy + S.top);
        // The column is accumulated by addition while the row is multiplied afresh. Rounding
        // differs between the two ways, and int() turns a tiny difference near a whole number into
        // another pixel, so a byte-for-byte comparison needs exactly this arithmetic.
        double col = S.left;
        for (int x = D.left; x < D.right; x++, col += fx) {
            int c = int(col);
            // Only the far edges are tested, so callers must pass a source rectangle whose left
            // and top are not negative.
            if (row >= src.AHeight() || c >= src.Width()) continue;
            // Equal depths of 8 bits or more copy raw bytes, so 8-bit pixels keep their indexes
            // and 32-bit ones their alpha, which a path through GetPixel would lose.
            if (bits == sbits && bits >= 8) {
                std::memcpy(dst.GetBits() + int64_t(dst.LineSizeBytes()) * y + x * bpp,
                            src.GetBits() + int64_t(src.LineSizeBytes()) * row + c * bpp, size_t(bpp));
                if (dst.GetAlphaBuffer() && src.GetAlphaBuffer())
                    dst.GetAlphaBuffer()[y * dps + x] = src.GetAlphaBuffer()[row * sps + c];
            } else if (bits != sbits || bits > 8) {
                dst.SetPixel(x, y, src.GetPixel(c, row), -1);
            } else {
                // Reached for equal depths below 8 bits, where pixels share a byte and can't be
                // copied with memcpy; the index is moved instead.
                dst.SetPixel(x, y, src.GetPixelIndex(c, row));
            }
        }
    }
}

// Every byte of the bitmap (and of its transparency plane) from a fixed sequence.
void FillBytes(TDibIG& d, uint32_t seed) {
    auto next = [&seed] {
        // Unsigned arithmetic wraps, which is well defined. The top byte is used because the low
        // bits of such a sequence repeat after very few steps.
        seed = seed * 1664525u + 1013904223u;
        return uint8_t(seed >> 24);
    };
    // Runs over whole rows, padding included, so that a stretch writing into the padding is
    // noticed as well.
    for (int64_t i = 0; i < int64_t(d.LineSizeBytes()) * d.AHeight(); i++)
        d.GetBits()[i] = next();
    if (d.GetAlphaBuffer())
        for (int64_t i = 0; i < int64_t(TDibIG::ScanBytes(d.Width(), 16) / 2) * d.AHeight(); i++)
            d.GetAlphaBuffer()[i] = next();
}

TEST(DibTransform, StretchGivesThePlainNearestPixelResultByteForByte) {
    struct Case {
        const char* what;
        int sw, sh, sbits, dw, dh, dbits;
        TRectIG D, S;
        bool alpha;
    };
    const Case cases[] = {
        {"photo-like reduction, 32 bits", 301, 203, 32, 205, 138, 32, TRectIG(0, 0, 205, 138), TRectIG(0, 0, 301, 203),
         false},
        {"24 bits, a part enlarged into a part", 97, 61, 24, 250, 180, 24, TRectIG(7, 3, 240, 171),
         TRectIG(11, 5, 80, 59), false},
        {"24 bits, top-down rows, odd ratio", 123, -77, 24, 89, -53, 24, TRectIG(0, 0, 89, 53), TRectIG(0, 0, 123, 77),
         false},
        {"16 bits with a transparency plane", 64, 48, 16, 150, 110, 16, TRectIG(1, 2, 149, 109), TRectIG(3, 1, 60, 47),
         true},
        {"8 bits, 3 to 7", 30, 30, 8, 70, 70, 8, TRectIG(0, 0, 70, 70), TRectIG(0, 0, 30, 30), false},
        {"4 bits", 33, 21, 4, 50, 40, 4, TRectIG(0, 0, 50, 40), TRectIG(0, 0, 33, 21), false},
        {"24 to 16 bits", 40, 40, 24, 27, 31, 16, TRectIG(0, 0, 27, 31), TRectIG(0, 0, 40, 40), false},
        {"32 to 24 bits", 40, 40, 32, 55, 19, 24, TRectIG(2, 0, 55, 19), TRectIG(0, 3, 39, 40), false},
        {"rows below the source are left", 20, 20, 32, 30, 30, 32, TRectIG(0, 0, 30, 30), TRectIG(0, 12, 20, 2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDibIG src, got, want;
        ASSERT_TRUE(src.Crea(c.sw, c.sh, c.sbits));
        ASSERT_TRUE(got.Crea(c.dw, c.dh, c.dbits));
        ASSERT_TRUE(want.Crea(c.dw, c.dh, c.dbits));
        // The planes must exist before FillBytes runs, because it fills a plane only when the
        // bitmap has one.
        if (c.alpha) {
            src.CreaAlphaBuffer();
            got.CreaAlphaBuffer();
            want.CreaAlphaBuffer();
        }
        FillBytes(src, 7);
        FillBytes(got, 99);
        // Both targets start with the same bytes, from seed 99. Pixels the stretch should leave
        // alone, and the row padding, therefore compare equal unless one of the two wrote there.
        FillBytes(want, 99);
        ASSERT_TRUE(got.StretchDIBits(c.D, c.S, src));
        PlainStretch(want, c.D, c.S, src);
        int64_t n = int64_t(got.LineSizeBytes()) * got.AHeight();
        ASSERT_EQ(want.LineSizeBytes(), got.LineSizeBytes());
        // The whole buffer is compared. In the last case rows start at 12 and advance by 1/3, so
        // target rows from 24 on map to row 20 or beyond of a 20-row source and must still hold
        // their filler bytes.
        EXPECT_EQ(0, std::memcmp(want.GetBits(), got.GetBits(), size_t(n)));
        if (c.alpha) {
            // The size uses dh as it stands in the case, so a case with a plane needs a positive
            // height.
            EXPECT_EQ(0, std::memcmp(want.GetAlphaBuffer(), got.GetAlphaBuffer(),
                                     size_t(TDibIG::ScanBytes(c.dw, 16) / 2 * c.dh)));
        }
    }
}

TEST(DibTransform, StretchBetweenDepthsConvertsColours) {
    TDibIG src, dst;
    ASSERT_TRUE(src.Crea(4, -4, 24, TDibIG::kOrdenBGR));
    // These values survive the reduction to 16 bits: 200 and 48 are multiples of 8 and 100 is a
    // multiple of 4, so an exact comparison is possible afterwards.
    src.SetAllPixels(TColorIG(200, 100, 48));
    ASSERT_TRUE(dst.Crea(2, -2, 16));
    ASSERT_TRUE(dst.StretchDIBits(TRectIG(0, 0, 2, 2), TRectIG(0, 0, 4, 4), src));
    EXPECT_EQ(dst.GetPixel(1, 1), TColorIG(200, 100, 48));
}

TEST(DibTransform, SubTdibNeverEnlarges) {
    TDibIG src;
    MakeIndexed(src, 200, 100);
    struct Case {
        TRectIG size;
        int w, h;
    } cases[] = {{TRectIG(0, 0, 300, 300), 100, 50}, {TRectIG(0, 0, 50, 25), 50, 25}};
    for (const Case& c : cases) {
        TDibIG t;
        ASSERT_TRUE(src.Genera_SubTdib_dir(c.size, TRectIG(20, 10, 120, 60), t, false, nullptr));
        EXPECT_EQ(t.Width(), c.w);
        EXPECT_EQ(t.AHeight(), c.h);
        // Whatever the reduction, the first pixel comes from the corner of the zone, (20, 10),
        // which holds 20 + 100 = 120.
        EXPECT_EQ(t.GetPixelIndex(0, 0), src.GetPixelIndex(20, 10));
    }
}

// Every pixel of the part comes from the picture's pixel it maps to, whatever the depth and row order,
// also where the zone hangs over the picture's edges (those pixels stay white) or is shrunk.
TEST(DibTransform, SubTdibCopiesEachPixelFromTheOneItMapsTo) {
    // Each zone is 40 x 30 and hangs over at least one edge of the 80 x 64 picture. Sizes of 40 x
    // 30 copy pixel for pixel, and those of 20 x 15 take every second one.
    struct Case {
        int bits;
        bool topDown;
        TRectIG size, zone;
    } cases[] = {{24, true, TRectIG(0, 0, 40, 30), TRectIG(-7, -5, 33, 25)},
                 {24, false, TRectIG(0, 0, 40, 30), TRectIG(45, 30, 85, 60)},
                 {32, true, TRectIG(0, 0, 20, 15), TRectIG(50, 40, 90, 70)},
                 {32, false, TRectIG(0, 0, 40, 30), TRectIG(-3, 40, 37, 70)},
                 {8, true, TRectIG(0, 0, 20, 15), TRectIG(62, 47, 102, 77)},
                 {8, false, TRectIG(0, 0, 40, 30), TRectIG(-9, -9, 31, 21)}};
    for (const Case& c : cases) {
        TDibIG src;
        if (c.bits == 8) {
            MakeIndexed(src, 80, 64, c.topDown);
        } else {
            ASSERT_TRUE(src.Crea(80, c.topDown ? -64 : 64, c.bits, TDibIG::kOrdenBGR));
            for (int y = 0; y < 64; y++)
                for (int x = 0; x < 80; x++)
                    src.SetPixel(x, y, TColorIG(uint8_t(x * 3), uint8_t(y * 4), uint8_t(x + y)), -1);
        }
        TDibIG t;
        ASSERT_TRUE(src.Genera_SubTdib_dir(c.size, c.zone, t, false, nullptr)) << c.bits;
        ASSERT_EQ(t.Width(), c.size.Width());
        ASSERT_EQ(t.AHeight(), c.size.Height());
        const double fx = double(c.zone.Width()) / t.Width(), fy = double(c.zone.Height()) / t.AHeight();
        int copied = 0, white = 0, wrong = 0;
        for (int i = 0; i < t.AHeight(); i++)
            for (int j = 0; j < t.Width(); j++) {
                // The factors are 1 or 2 here, so the sums are whole numbers. With fractions,
                // int() would round negative positions towards zero and count some outside pixels
                // as column or row 0.
                const int col = int(j * fx + c.zone.left), row = int(i * fy + c.zone.top);
                if (col >= 0 && col < 80 && row >= 0 && row < 64) {
                    copied++;
                    // Palette pictures are compared by index, so the check does not depend on
                    // which colours the palettes hold. Their pixels outside the picture are
                    // neither counted nor checked.
                    const bool same = c.bits == 8 ? t.GetPixelIndex(j, i) == src.GetPixelIndex(col, row)
                                                  : t.GetPixel(j, i) == src.GetPixel(col, row);
                    if (!same) wrong++;
                } else if (c.bits != 8) {
                    white++;
                    if (t.GetPixel(j, i) != TColorIG(255, 255, 255)) wrong++;
                }
            }
        EXPECT_EQ(wrong, 0) << c.bits << " bits, zone " << c.zone.left << "," << c.zone.top;
        // Without these counts the check could pass while comparing nothing, for example if a zone
        // were changed to lie wholly outside the picture.
        EXPECT_GT(copied, 0);
        if (c.bits != 8) {
            EXPECT_GT(white, 0);
        }
    }
}

TEST(DibTransform, ReduceImageSizeMax) {
    // The longer side is brought to the limit and the other keeps the proportion: 300 * 100 / 400
    // = 75. With halving, 400 x 300 gets there in two steps, through 200 x 150. Pictures already
    // within the limit are left as they are.
    struct Case {
        int w, h, limit;
        bool halving;
        int ow, oh;
    } cases[] = {{400, 300, 100, false, 100, 75},
                 {300, 400, 100, false, 75, 100},
                 {400, 300, 100, true, 100, 75},
                 {90, 90, 100, false, 90, 90},
                 {90, 90, 100, true, 90, 90}};
    for (const Case& c : cases) {
        TDibIG d;
        ASSERT_TRUE(d.Crea(c.w, c.h, 24));
        d.SetAllPixels(TColorIG(9, 8, 7));
        d.ReduceImageSizeMax(c.limit, c.halving);
        EXPECT_EQ(d.Width(), c.ow) << c.w << "x" << c.h;
        EXPECT_EQ(d.AHeight(), c.oh) << c.w << "x" << c.h;
        // The picture has a single colour, so a last pixel that differs from the first would mean
        // the reduction mixed in something from beyond the edge.
        EXPECT_EQ(d.GetPixel(c.ow - 1, c.oh - 1), d.GetPixel(0, 0));
    }
}

TEST(DibTransform, ResizeScalesTheMarkPoint) {
    TDibIG d;
    ASSERT_TRUE(d.Crea(200, -100, 16));
    // Setting an orientation creates the EXIF record, which the mark point needs to be stored in.
    d.SetOrientation(1);
    ASSERT_NE(d.GetExif(), nullptr);
    d.GetExif()->SetMarkPoint(TPointIG(-4, 60));
    DString error;
    ASSERT_TRUE(d.Resize(100, 50, error, true, false));
    TPointIG p;
    ASSERT_TRUE(d.LeeMarkPoint_Exif(p));
    // The point is scaled with the picture, here by one half. Its x is negative, outside the
    // image, and must be neither clipped nor lost: -4 becomes -2.
    EXPECT_EQ(p, TPointIG(-2, 30));
}

TEST(DibTransform, ReduceHalfSizeAverages) {
    TDibIG d;
    ASSERT_TRUE(d.Crea(2, -2, 24, TDibIG::kOrdenBGR));
    d.SetPixel(0, 0, TColorIG(0, 0, 0), -1);
    d.SetPixel(1, 0, TColorIG(100, 0, 0), -1);
    d.SetPixel(0, 1, TColorIG(100, 0, 0), -1);
    d.SetPixel(1, 1, TColorIG(103, 0, 0), -1);
    d.ReduceHalfSize();
    ASSERT_EQ(d.Width(), 1);
    // The four reds add up to 303, and 303 / 4 = 75.75 is cut to 75.
    EXPECT_EQ(d.GetPixel(0, 0).Red(), 75);
}

TEST(DibTransform, PremultiplyOnceAndCancel) {
    TDibIG d;
    ASSERT_TRUE(d.Crea(1, 1, 32));
    uint8_t* p = d.GetBits();
    p[0] = p[1] = p[2] = 100;
    p[3] = 128;
    d.Set_PreMultiplied();
    // The second call must do nothing because the bitmap remembers its state. 100 * 128 >> 8 gives
    // 50, and applying it again would give 25.
    d.Set_PreMultiplied();
    EXPECT_EQ(p[0], 50);
    d.Cancel_PreMultiplied();
    // Going back gives 50 * 255 / 128 = 99.6, cut to 99, so the round trip loses a unit. The
    // second cancel finds the flag already cleared and leaves the 99 alone.
    EXPECT_EQ(p[0], 99);
    d.Cancel_PreMultiplied();
    EXPECT_EQ(p[0], 99);
}

// Every pixel of 32-bit pictures of several shapes and both row orders: the alpha plane (inverted, in rows of
// the 16-bit layout), premultiplication and its cancelling, each against the per-pixel rule.
TEST(DibTransform, AlphaPlaneAndPremultiplicationReachEveryPixel) {
    struct Case {
        int w, h;
        bool topDown;
    } cases[] = {{1, 1, true}, {7, 3, true}, {7, 3, false}, {33, 5, false}, {64, 40, true}};
    for (const Case& c : cases) {
        TDibIG d;
        ASSERT_TRUE(d.Crea(c.w, c.topDown ? -c.h : c.h, 32));
        const int stride = d.LineSizeBytes();
        // Recomputes the starting byte from its position, since the bitmap itself is overwritten.
        // Alpha varies with x and y, so a row or column mixed up shows as a wrong value.
        auto original = [&](int x, int y, int k) {
            return uint8_t(k == 3 ? (x * 37 + y * 11) % 256 : x * 5 + y * 3 + k);
        };
        for (int y = 0; y < c.h; y++)
            for (int x = 0; x < c.w; x++)
                for (int k = 0; k < 4; k++)
                    d.GetBits()[y * stride + 4 * x + k] = original(x, y, k);
        // The plane is built from the alpha bytes, so the pixels have to be written first. It
        // stores the inverse, 255 - a, so 0 in the plane means opaque.
        d.CreaAlphaBuffer();
        ASSERT_NE(d.GetAlphaBuffer(), nullptr);
        // For width 7 a 16-bit row takes 14 bytes, padded to 16, so the plane advances 8 bytes per
        // row and not 7.
        const int planeStride = TDibIG::ScanBytes(c.w, 16) / 2;
        d.Set_PreMultiplied();
        int wrong = 0;
        for (int y = 0; y < c.h; y++)
            for (int x = 0; x < c.w; x++) {
                const int a = original(x, y, 3);
                if (d.GetAlphaBuffer()[y * planeStride + x] != 255 - a) wrong++;
                for (int k = 0; k < 3; k++) {
                    // Opaque pixels are left untouched, as the shift would darken them: pixel (6,
                    // 3) has alpha 255 and first byte 39, and 39 * 255 >> 8 would be 38.
                    const int v = original(x, y, k), premultiplied = a == 255 ? v : (v * a) >> 8;
                    if (d.GetBits()[y * stride + 4 * x + k] != premultiplied) wrong++;
                }
            }
        d.Cancel_PreMultiplied();
        for (int y = 0; y < c.h; y++)
            for (int x = 0; x < c.w; x++) {
                const int a = original(x, y, 3);
                for (int k = 0; k < 3; k++) {
                    const int v = original(x, y, k), premultiplied = a == 255 ? v : (v * a) >> 8;
                    // Alpha 0 would divide by zero, so such pixels keep their premultiplied value,
                    // which is 0. The float product is cut, not rounded, and the expected value
                    // has to be computed in the same way.
                    const int back = a == 0 ? premultiplied : std::min(255, int(float(premultiplied) * (255.0f / a)));
                    if (d.GetBits()[y * stride + 4 * x + k] != back) wrong++;
                }
            }
        EXPECT_EQ(wrong, 0) << c.w << " x " << c.h << (c.topDown ? " top-down" : " bottom-up");
    }
}

TEST(DibTransform, CancelPremultiplied16ClampsFields) {
    TDibIG d;
    ASSERT_TRUE(d.Crea(1, 1, 16));
    d.CreaAlphaBuffer();
    d.SetPixel(0, 0, uint32_t(0xFFFF));
    d.GetAlphaBuffer()[0] = 127; // alpha 128: every field would double past its maximum
    // The flag is set by hand because cancelling acts on bitmaps marked as premultiplied. Each 5-
    // or 6-bit field must stop at its own maximum; a carry would spill into the neighbouring
    // colour.
    d.premultiplied = true;
    d.Cancel_PreMultiplied();
    EXPECT_EQ(d.GetPixelIndex(0, 0), 0xFFFFu);
}

TEST(DibTransform, TransparentColorTolerance) {
    for (int k : {0, 10}) {
        TDibIG d;
        ASSERT_TRUE(d.Crea(3, -1, 24, TDibIG::kOrdenBGR));
        d.SetPixel(0, 0, TColorIG(100, 100, 100), -1);
        d.SetPixel(1, 0, TColorIG(110, 90, 110), -1);
        d.SetPixel(2, 0, TColorIG(111, 100, 100), -1);
        // The tolerance applies to each channel separately and includes its limit. With 10, (110,
        // 90, 110) is off by exactly 10 in all three and becomes transparent, while red 111 is off
        // by 11 and stays opaque.
        TDibIG::TParansTransparentColor params{TColorIG(100, 100, 100), uint8_t(k)};
        d.SetTransparentColor(params);
        // The 24-bit picture has nowhere to keep alpha, so it is converted to 32 bits. The alphas
        // of the three pixels are then bytes 3, 7 and 11.
        ASSERT_EQ(d.Bits_Per_Pixel(), 32);
        EXPECT_EQ(d.GetBits()[3], 0);
        EXPECT_EQ(d.GetBits()[7], k == 10 ? 0 : 255);
        EXPECT_EQ(d.GetBits()[11], 255);
    }
}

TEST(DibTransform, TransparentColorFollowsTheChannelOrder) {
    for (int orden : {TDibIG::kOrdenRGB, TDibIG::kOrdenBGR}) {
        TDibIG d;
        ASSERT_TRUE(d.Crea(2, -1, 24, orden));
        d.SetPixel(0, 0, TColorIG(10, 20, 30), -1);
        // The second pixel is the first with red and blue exchanged. A comparison that ignored the
        // channel order would make this one transparent instead.
        d.SetPixel(1, 0, TColorIG(30, 20, 10), -1);
        d.SetTransparentColor(TDibIG::TParansTransparentColor{TColorIG(10, 20, 30), 0});
        ASSERT_EQ(d.Bits_Per_Pixel(), 32);
        EXPECT_EQ(d.GetBits()[3], 0) << orden;
        EXPECT_EQ(d.GetBits()[7], 255) << orden;
    }
}

TEST(DibTransform, AlphasRightBottomRefusesWideIcons) {
    TDibIG wide;
    ASSERT_TRUE(wide.Crea(80, 10, 24));
    // An 80-pixel-wide picture is refused, and the refusal must come before the conversion to 32
    // bits, as the unchanged depth shows.
    EXPECT_FALSE(wide.Crea_Alphas_RightBottom(-1));
    EXPECT_EQ(wide.Bits_Per_Pixel(), 24);
    TDibIG icon;
    ASSERT_TRUE(icon.Crea(4, -4, 24, TDibIG::kOrdenBGR));
    icon.SetAllPixels(TColorIG(255, 0, 255));
    // The one pixel that differs from the background; the others, bottom right corner included,
    // keep the fill colour and turn transparent.
    icon.SetPixel(1, 1, TColorIG(1, 2, 3), -1);
    ASSERT_TRUE(icon.Crea_Alphas_RightBottom(-1));
    ASSERT_EQ(icon.Bits_Per_Pixel(), 32);
    EXPECT_EQ(icon.GetBits()[3], 0);
    // Skips one row and one pixel to reach the alpha of (1, 1), which must remain opaque.
    EXPECT_EQ(icon.GetBits()[icon.LineSizeBytes() + 4 + 3], 255);
}

TEST(DibTransform, EsMonocromo) {
    TDibIG d;
    ASSERT_TRUE(d.Crea(2, 1, 32, TDibIG::kOrdenBGR));
    d.SetAllPixels(TColorIG(200, 40, 40, 255)); // red 200, green 40, blue 40, alpha 255
    EXPECT_TRUE(d.EsMonocromo(TColorIG(200, 40, 40)));
    EXPECT_FALSE(d.EsMonocromo(TColorIG(40, 200, 40)));
    // With alpha 0 everywhere no visible pixel contradicts the colour asked for, so a colour that
    // failed before is now accepted.
    d.SetAllAlphas(0);
    EXPECT_TRUE(d.EsMonocromo(TColorIG(40, 200, 40)));
}

TEST(DibTransform, ConvertToPower2AndLineSize) {
    TDibIG d;
    ASSERT_TRUE(d.Crea(3, -5, 16));
    d.SetPixel(2, 4, 0x1234u);
    // Each side grows to the next power of two, 3 to 4 and 5 to 8. The height comes back positive
    // although it was negative, while pixels keep their column and their row in memory. The added
    // area is filled with 0x40 bytes.
    ASSERT_TRUE(d.ConvertToPower2());
    EXPECT_EQ(d.Width(), 4);
    EXPECT_EQ(d.Height(), 8);
    EXPECT_EQ(d.GetPixelIndex(2, 4), 0x1234u);
    EXPECT_EQ(d.GetPixelIndex(3, 7), 0x4040u);
    TDibIG e;
    ASSERT_TRUE(e.Crea(3, 2, 8));
    e.SetPixel(2, 1, 9u);
    // This call moves the pixels to the new stride. Pixel (2, 1) was at byte 4 + 2 = 6 and must
    // now be found at 3 + 2 = 5.
    e.SetLineSizeBytes(3);
    EXPECT_EQ(e.LineSizeBytes(), 3);
    EXPECT_EQ(e.GetPixelIndex(2, 1), 9u);
}

TEST(DibTransform, ExifOperationsWithoutRecord) {
    TDibIG d;
    EXPECT_EQ(d.GetOrientation(), -1);
    // Setting 0 on a bitmap without a record does not create one, whereas 6 further down does.
    d.SetOrientation(0);
    EXPECT_EQ(d.GetExif(), nullptr);
    DString error;
    EXPECT_FALSE(d.SetMarkPoint_Exif(TPointIG(1, 1), error));
    EXPECT_STREQ(error.c_str(), "Image has no EXIF section to save this data.");
    d.SetOrientation(6);
    EXPECT_EQ(d.GetOrientation(), 6);
    ASSERT_TRUE(d.Crea(30, 20, 16));
    // The record outlives the Crea above, and orientation 6 is a quarter turn, so the 30 x 20
    // picture is shown as 20 x 30.
    EXPECT_EQ(d.RectRot(), TRectIG(0, 0, 20, 30));
    // A lent record is not deleted with the bitmap.
    auto* lent = new TJpegExif;
    // False as second argument keeps ownership with the caller. The record is used and deleted
    // after Deletea, which would be invalid had the bitmap freed it.
    d.UseThisExif(lent, false);
    d.Deletea();
    lent->SetOrientation(2);
    EXPECT_EQ(lent->GetOrientation(), 2);
    delete lent;
}

TEST(DibTransform, PhotoOrientationAndMarkPointGoIntoTheFile) {
    namespace fs = std::filesystem;
    test_support::TempFolder folder;
    const fs::path dir = folder.Root();
    fs::path file = dir / "photo.jpg";
    // The calls below write into the photo, so they work on a copy in a temporary folder. The copy
    // may inherit a read-only mode from the original, hence the permissions set next.
    fs::copy_file(std::string(ORVAN_TEST_DATA) + "/bitmaps/IMG_2065.JPG", file, fs::copy_options::overwrite_existing);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    TStringNomFitx name(file.c_str());
    {
        TDibIG d;
        ASSERT_TRUE(d.Crea(40, -30, 24));
        // The calls that set and remove the mark point take no file name; nombre has to be set
        // beforehand for them to reach the file.
        d.nombre = name;
        ASSERT_TRUE(d.LeeOrientacion_Exif(name));
        EXPECT_EQ(d.GetOrientation(), 1);
        TTempsLocal date;
        ASSERT_TRUE(d.Get_Date_Exif(date));
        EXPECT_EQ(date.anyo, 2006);
        d.SetOrientation(8);
        EXPECT_EQ(d.RectRot(), TRectIG(0, 0, 30, 40));
        ASSERT_TRUE(d.GuardaOrientacion_Exif(name));
        DString error;
        ASSERT_TRUE(d.SetMarkPoint_Exif(TPointIG(12, 7), error)) << error.c_str();
    }
    // A new bitmap, created after the first one is gone, can only get these values from the file.
    // It needs no pixels to read the record.
    TDibIG e;
    ASSERT_TRUE(e.LeeOrientacion_Exif(name));
    EXPECT_EQ(e.GetOrientation(), 8);
    TPointIG p;
    ASSERT_TRUE(e.LeeMarkPoint_Exif(p));
    EXPECT_EQ(p, TPointIG(12, 7));
    e.nombre = name;
    EXPECT_TRUE(e.RemoveMarkPoint_Exif());
    // Reading the file once more shows that the mark point was removed on disk and not just from
    // the record in memory.
    TDibIG f;
    ASSERT_TRUE(f.LeeOrientacion_Exif(name));
    EXPECT_FALSE(f.LeeMarkPoint_Exif(p));
    // A missing file gives no record.
    TDibIG g;
    EXPECT_FALSE(g.LeeOrientacion_Exif(TStringNomFitx((dir / "none.jpg").c_str())));
    EXPECT_EQ(g.GetExif(), nullptr);
}

TEST(DibTransform, AlphaAndColourTools) {
    TDibIG d;
    ASSERT_TRUE(d.Crea(1, 1, 32, TDibIG::kOrdenBGR));
    // The pointer is taken once and used to the end, so each of these tools must work in place
    // without reallocating the pixels.
    uint8_t* p = d.GetBits();
    auto set = [&](uint8_t b0, uint8_t b1, uint8_t b2, uint8_t a) {
        p[0] = b0;
        p[1] = b1;
        p[2] = b2;
        p[3] = a;
    };
    set(100, 100, 100, 128);
    // The picture is laid over the background: 100 * 128 >> 8 = 50, plus the background weighted
    // by 255 - 128 = 127. Byte 0 is blue, so it gets 50 + 24 = 74, and red in byte 2 gets 50 + 99
    // = 149.
    d.SetBkColorAlpha(TColorIG(200, 100, 50));
    EXPECT_EQ(p[0], 50 + (127 * 50 >> 8));
    EXPECT_EQ(p[1], 50 + (127 * 100 >> 8));
    EXPECT_EQ(p[2], 50 + (127 * 200 >> 8));
    set(100, 100, 100, 128);
    d.SetBkColorAlpha(TColorIG(0u));
    EXPECT_EQ(p[2], 50);
    set(1, 2, 3, 40);
    d.Negative();
    EXPECT_EQ(p[0], 254);
    EXPECT_EQ(p[3], 40);
    d.AlphaNegative();
    EXPECT_EQ(p[3], 215);
    set(128, 0, 0, 77);
    // Byte 0 gives the mix between the two colours; the other two are 0 here and would yield black
    // if used. 128 * 255 >> 8 is 127, and alpha is not touched.
    d.SustituyeColoresBN(TColorIG(255, 255, 255), TColorIG(0, 0, 0));
    EXPECT_EQ(p[1], 127);
    EXPECT_EQ(p[3], 77);
    set(255, 0, 0, 9);
    // A full 255 must give the first colour exactly, not a unit less. In BGR order its blue, 30,
    // lands in byte 0 and its red, 10, in byte 2.
    d.SustituyeColoresBN(TColorIG(10, 20, 30), TColorIG(0, 0, 0));
    EXPECT_EQ(p[0], 30);
    EXPECT_EQ(p[2], 10);
}

TEST(DibTransform, RedChannelAsTransparency) {
    // Red moves out of the word into the plane. Red 25 counts as 25 * 8 = 200 and about 25 * 55 /
    // 255 = 5 of it remains; full red gives 255, not 248. The offset is added before limiting: 200
    // + 100 stops at 255 and leaves no red.
    struct Case {
        uint16_t word;
        int offset;
        uint8_t plane;
        uint16_t result;
    } cases[] = {
        {0xF800, 0, 255, 0x0000}, {0x001F, 0, 0, 0x001F}, {25 << 11, 0, 200, 5 << 11}, {25 << 11, 100, 255, 0}};
    for (const Case& c : cases) {
        TDibIG d;
        ASSERT_TRUE(d.Crea(1, 1, 16));
        d.SetPixel(0, 0, uint32_t(c.word));
        d.CreaAlphaCanalRojo(c.offset, nullptr);
        ASSERT_NE(d.GetAlphaBuffer(), nullptr);
        EXPECT_EQ(d.GetAlphaBuffer()[0], c.plane) << std::hex << c.word;
        EXPECT_EQ(d.GetPixelIndex(0, 0), c.result) << std::hex << c.word;
    }
}

TEST(DibTransform, DesplazaMovesNativeBytes) {
    TDibIG d;
    ASSERT_TRUE(d.Crea(4, -2, 8, 0, nullptr, true));
    for (int i = 0; i < 8; i++)
        d.GetBits()[i] = uint8_t(i + 1);
    // The bytes move as one block and not row by row, so the last pixel of row 0, a 4, passes into
    // the start of row 1.
    d.Desplaza(1, 0);
    EXPECT_EQ(d.GetBits()[1], 1);
    EXPECT_EQ(d.GetBits()[7], 7);
    // Moving up one row brings that 4 to the first byte, which is why it is 4 and not 5.
    d.Desplaza(0, -1);
    EXPECT_EQ(d.GetBits()[0], 4);
    d.Desplaza(0, 9); // more than the image: nothing
    EXPECT_EQ(d.GetBits()[0], 4);
}

TEST(DibTransform, AFilterSwapsItsPictureInOnlyWhereItApplies) {
    // Halves a 16-bit bitmap into a 32-bit one; other depths are not its business.
    struct TMitad : TFiltroDib {
        bool Aplica(const TDibIG& src, TDibIG& out, const TDibIG* const*, double, TPaintParams*, int,
                    const TMatrizTransformacion*) override {
            return out.Crea(src.Width() / 2, src.Height() / 2, 32, TDibIG::kOrdenBGR);
        }
        // Answering 0 means the filter doesn't apply to this depth, and the bitmap then stays as
        // it is. For 16 bits it announces the depth that Aplica will produce in out, which then
        // takes the place of the source.
        int BitsSalida(const TDibIG& d) override { return d.Bits_Per_Pixel() == 16 ? 32 : 0; }
    } filter;
    TDibIG a, b;
    ASSERT_TRUE(a.Crea(8, -4, 16));
    ASSERT_TRUE(b.Crea(8, -4, 24));
    a.Aplica_Filtro(&filter);
    b.Aplica_Filtro(&filter);
    EXPECT_EQ(a.Bits_Per_Pixel(), 32);
    EXPECT_EQ(a.Width(), 4);
    EXPECT_EQ(b.Bits_Per_Pixel(), 24);
}

TEST(DibTransform, FrameParts) {
    TDibIG image;
    ASSERT_TRUE(image.Crea(100, -50, 16));
    TDibIGMarco frame;
    // The image has to be assigned before the borders, because the parts are computed from its
    // size.
    frame.image = &image;
    // The rectangle serves as four margins, not as an area: left 20, top 8, right 8, bottom 15. On
    // 100 x 50 the centre ends at 100 - 8 = 92 and 50 - 15 = 35, and the negative height counts by
    // its absolute value.
    frame.SetBordes(TRectIG(20, 8, 8, 15));
    EXPECT_EQ(frame.partes[TDibIGMarco::kCentre], TRectIG(20, 8, 92, 35));
    EXPECT_EQ(frame.partes[TDibIGMarco::kTopRight], TRectIG(92, 0, 100, 8));
    EXPECT_EQ(frame.partes[TDibIGMarco::kBottomLeft], TRectIG(0, 35, 20, 50));
}

} // namespace
