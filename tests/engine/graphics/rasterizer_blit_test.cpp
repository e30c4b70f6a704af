// Tests of the rasterizer blits: exact copies, scaling, transparency, colourised masks, global
// alpha and multiplication, 3 x 3 transforms, perspective rows and the bilinear filter conditions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "test_support/rasterizer_test_canvas.h"

using rastertest::Lienzo;

namespace {

constexpr uint16_t kBlanco = 0xFFFF;
constexpr uint16_t kRojo = 0xF800;
constexpr uint16_t kVerde = 0x07E0;

// A source of w x h pixels, each a distinct colour.
struct Fuente {
    // The stride is w rounded up to an even number, so a width of 3 gives rows of 4 pixels. The
    // raster is set up on pix.data(), and tests repaint pix afterwards and expect blits to see the
    // new colours, so pix must not be resized once the constructor has run.
    int w, h, stride;
    std::vector<uint16_t> pix;
    TRasterizerZVK16 r;
    Fuente(int w_, int h_) : w(w_), h(h_), stride(w_ + (w_ & 1)), pix(size_t(stride) * size_t(h_)) {
        // Colours stay distinct up to 32 x 64, because x fills the low 5 bits and y the middle 6;
        // beyond that they repeat. Pixel (2, 1) gets 14 + 13 = 27 in red, 1 in green and 2 in
        // blue: 0xD822.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pix[size_t(y) * size_t(stride) + size_t(x)] =
                    uint16_t(((x * 7 + y * 13) & 0x1F) << 11 | (y & 63) << 5 | (x & 31));
        r.Init16(w, h, 565, pix.data());
    }
    uint16_t at(int x, int y) const { return pix[size_t(y) * size_t(stride) + size_t(x)]; }
};

} // namespace

TEST(RasterBlit, EqualSizesCopyPixelForPixel) {
    Fuente f(10, 10);
    Lienzo l(32, 32);
    // Rectangles are half-open: column 15 and row 17 are the first ones past the copy and must
    // stay 0.
    ASSERT_TRUE(l.r.Blt(TRectIG(5, 7, 15, 17), TRectIG(0, 0, 10, 10), f.r, nullptr));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool dentro = x >= 5 && x < 15 && y >= 7 && y < 17;
            ASSERT_EQ(l.at(x, y), dentro ? f.at(x - 5, y - 7) : 0) << x << "," << y;
        }
}

TEST(RasterBlit, EmptyOrMissingRectanglesDrawNothing) {
    Fuente f(10, 10);
    Lienzo l(16, 16);
    // Left and right are both 2, so the destination has no width; the next call empties the source
    // instead. A scale factor needs both widths, so each case must be turned away with false.
    EXPECT_FALSE(l.r.Blt(TRectIG(2, 2, 2, 12), TRectIG(0, 0, 10, 10), f.r, nullptr));
    EXPECT_FALSE(l.r.Blt(TRectIG(2, 2, 12, 12), TRectIG(0, 0, 0, 10), f.r, nullptr));
    // Init16 was not called on this raster, so it has no pixels to read.
    TRasterizerZVK16 vacia;
    EXPECT_FALSE(l.r.Blt(TRectIG(2, 2, 12, 12), TRectIG(0, 0, 10, 10), vacia, nullptr));
    EXPECT_EQ(l.Pintados(), 0);
}

TEST(RasterBlit, ScalingRepeatsSourcePixels) {
    Fuente f(4, 4);
    Lienzo l(16, 16);
    // Each source pixel becomes a block 3 wide and 2 high with no blending: destination (7, 5)
    // must show source (2, 2).
    ASSERT_TRUE(l.r.Blt(TRectIG(0, 0, 12, 8), TRectIG(0, 0, 4, 4), f.r, nullptr));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(l.at(x, y), f.at(x / 3, y / 2)) << x << "," << y;
    // A reversed destination mirrors the picture.
    Lienzo m(16, 16);
    // Left 8 is greater than right 0, so columns 0 to 7 are painted from right to left, two per
    // source pixel. Column x shows source column (7 - x) / 2: column 7 gives 0 and column 1 gives
    // 3.
    ASSERT_TRUE(m.r.Blt(TRectIG(8, 0, 0, 4), TRectIG(0, 0, 4, 4), f.r, nullptr));
    EXPECT_EQ(m.at(7, 0), f.at(0, 0));
    EXPECT_EQ(m.at(1, 3), f.at(3, 3));
}

TEST(RasterBlit, SourceWindowGrowsOnlyInsideTheRaster) {
    Fuente f(8, 8);
    // One pixel inside the raster on every side: the row above and the column left of it are read.
    Lienzo l(16, 16);
    TMatriz3int m(16);
    m.m[0][2] = 0;
    // BltMatrix2 takes both rectangles by reference and writes the grown source window back into
    // s. With this identity mapping destination (x, y) reads source (x, y), so 1..6 growing to
    // 0..7 makes (0, 0) and (6, 6) appear, while (7, 7) is still outside the half-open window.
    TRectIG d(0, 0, 8, 8), s(1, 1, 6, 6);
    ASSERT_TRUE(l.r.BltMatrix2(d, s, f.r, m, nullptr, 255));
    EXPECT_EQ(s, TRectIG(0, 0, 7, 7));
    EXPECT_EQ(l.at(0, 0), f.at(0, 0));
    EXPECT_EQ(l.at(6, 6), f.at(6, 6));
    EXPECT_EQ(l.at(7, 7), 0);
    // Touching the raster edge: nothing beyond it.
    TRectIG d2(0, 0, 8, 8), s2(0, 0, 8, 8);
    ASSERT_TRUE(l.r.BltMatrix2(d2, s2, f.r, m, nullptr, 255));
    EXPECT_EQ(s2, TRectIG(0, 0, 8, 8));
}

TEST(RasterBlit, TransparencyDataBlendsPremultipliedPixels) {
    Fuente f(4, 1);
    std::fill(f.pix.begin(), f.pix.end(), uint16_t(0x4208)); // a premultiplied half red-ish grey
    // One byte per pixel holding inverse opacity: 255 keeps the destination and 0 replaces it. In
    // between, the source is added as it is, being already multiplied by its own opacity.
    const uint8_t datos[4] = {255, 0, 128, 255};
    Lienzo l(4, 1, kBlanco);
    ASSERT_TRUE(l.r.Blt(TRectIG(0, 0, 4, 1), TRectIG(0, 0, 4, 1), f.r, datos));
    EXPECT_EQ(l.at(0, 0), kBlanco) << "transparent";
    EXPECT_EQ(l.at(1, 0), 0x4208) << "opaque";
    EXPECT_EQ(l.at(2, 0), TRasterizerZVK16::AlphaFuncPreMInv(kBlanco, 0x4208, 128));
    EXPECT_EQ(l.at(3, 0), kBlanco);
}

TEST(RasterBlit, ColourisedMaskDrawsTheTextColourScaled) {
    Fuente f(3, 1);
    std::fill(f.pix.begin(), f.pix.end(), uint16_t(0x1234)); // never read
    f.r.SetTextColor(TColorIG(255, 0, 0), true);
    // The raster is 3 wide but its stride is 4, so the last byte belongs to the padding column.
    // The bytes are inverse opacity here too: 0 draws the full text colour and 255 leaves the
    // green.
    const uint8_t datos[4] = {0, 255, 128, 0};
    Lienzo l(3, 1, kVerde);
    // A colourised source always takes the general loop.
    ASSERT_TRUE(l.r.Blt(TRectIG(0, 0, 3, 1), TRectIG(0, 0, 3, 1), f.r, datos));
    EXPECT_EQ(l.at(0, 0), kRojo);
    EXPECT_EQ(l.at(1, 0), kVerde);
    // Inverse opacity 128 means opacity 255 - 128 = 127. The text colour has to be scaled by that
    // before the premultiplied blend, which does not scale its source.
    const uint16_t c = TRasterizerZVK16::MultiplicaColor16(kRojo, 127);
    EXPECT_EQ(l.at(2, 0), TRasterizerZVK16::AlphaFuncPreMInv(kVerde, c, 128));
}

TEST(RasterBlit, GlobalAlphaBlendsAndMultiplies) {
    Fuente blanco(2, 2), negro(2, 2);
    std::fill(blanco.pix.begin(), blanco.pix.end(), kBlanco);
    std::fill(negro.pix.begin(), negro.pix.end(), uint16_t(0));
    const TMatriz3 id;
    {
        Lienzo l(2, 2, 0x7BEF);
        // Alpha 257 lies outside the 0 to 255 blending range and selects multiplication of source
        // and destination instead.
        ASSERT_TRUE(l.r.BltMatrix(TRectIG(0, 0, 2, 2), TRectIG(0, 0, 2, 2), blanco.r, id, nullptr, 257));
        EXPECT_EQ(l.at(0, 0), TRasterizerZVK16::MultiplicaColores16(kBlanco, 0x7BEF));
        EXPECT_NEAR(l.at(0, 0) >> 11, 0x7BEF >> 11, 1) << "white keeps the destination almost unchanged";
    }
    {
        Lienzo l(2, 2, 0x7BEF);
        ASSERT_TRUE(l.r.BltMatrix(TRectIG(0, 0, 2, 2), TRectIG(0, 0, 2, 2), negro.r, id, nullptr, 257));
        EXPECT_EQ(l.at(1, 1), 0) << "black gives black";
    }
    {
        Lienzo l(2, 2, 0);
        ASSERT_TRUE(l.r.BltMatrix(TRectIG(0, 0, 2, 2), TRectIG(0, 0, 2, 2), blanco.r, id, nullptr, 100));
        EXPECT_EQ(l.at(0, 0), TRasterizerZVK16::AlphaFunc16(kBlanco, 0, 100));
        // Over black only the source share remains: 31 * 100 = 3100, shifted right by 8, is 12.
        EXPECT_EQ(l.at(0, 0) >> 11, (31 * 100) >> 8);
    }
}

// Both ends of the alpha range must be exact. A plain multiply and shift would lose a step, as (31
// * 255) >> 8 is 30, and repeated blits at full opacity would then darken the picture. In the two
// alpha blends 255 selects the first argument and 0 the second.
TEST(RasterBlit, BlendFunctions) {
    EXPECT_EQ(TRasterizerZVK16::AlphaFuncPreMInv(0x1234, 0xABCD, 255), 0x1234);
    EXPECT_EQ(TRasterizerZVK16::AlphaFuncPreMInv(0x1234, 0xABCD, 0), 0xABCD);
    EXPECT_EQ(TRasterizerZVK16::MultiplicaColor16(0xABCD, 255), 0xABCD);
    EXPECT_EQ(TRasterizerZVK16::MultiplicaColor16(0xABCD, 0), 0);
    EXPECT_EQ(TRasterizerZVK16::AlphaFunc16(0xABCD, 0x1234, 255), 0xABCD);
    EXPECT_EQ(TRasterizerZVK16::AlphaFunc16(0xABCD, 0x1234, 0), 0x1234);
    EXPECT_EQ(TRasterizerZVK16::MultiplicaColores16(0, 0xFFFF), 0);
    EXPECT_EQ(TRasterizerZVK16::MultiplicaColores16(0xFFFF, 0xFFFF), 0xFFFF);
}

TEST(RasterBlit, PerspectiveWithDepthAlongXDrawsNothingButSucceeds) {
    Fuente f(8, 8);
    Lienzo l(16, 16);
    TMatriz3int m(16);
    // A non-zero m[2][0] makes the depth change from pixel to pixel along a row. The call still
    // answers true, so true does not prove that anything was painted.
    m.m[2][0] = 10;
    TRectIG d(0, 0, 16, 16), s(0, 0, 8, 8);
    EXPECT_TRUE(l.r.BltMatrix2(d, s, f.r, m, nullptr, 255));
    EXPECT_EQ(l.Pintados(), 0);
}

TEST(RasterBlit, PerspectiveRowsShrinkWithDepth) {
    Fuente f(16, 16);
    Lienzo l(64, 64);
    // w = 1 + y / 32: rows further down sample the source with larger steps.
    TMatriz3int m(16);
    // The matrix is 16.16 fixed point, so 65536 / 32 = 2048 stands for 1/32. Row 3 has w = 1 +
    // 3/32 = 1.094, and 3 / 1.094 = 2.74 truncates to source pixel 2.
    m.m[2][1] = 65536 / 32;
    TRectIG d(0, 0, 64, 64), s(0, 0, 16, 16);
    ASSERT_TRUE(l.r.BltMatrix2(d, s, f.r, m, nullptr, 255));
    EXPECT_EQ(l.at(15, 0), f.at(15, 0)) << "row 0 has w = 1";
    EXPECT_EQ(l.at(3, 3), f.at(2, 2)) << "w = 1.09";
    // Row 20 has w = 1.625: column 20 samples source (12, 12); row 32 (w = 2) reaches source row 16,
    // past the source, and stays empty.
    EXPECT_EQ(l.at(20, 20), f.at(12, 12));
    EXPECT_EQ(l.at(20, 32), 0);
}

TEST(RasterBlit, MatrixRotationAndSingularMatrix) {
    Fuente f(8, 8);
    Lienzo l(32, 32);
    // 90 degrees about the origin, then moved right: source (x, y) goes to (20 - y, x + 4).
    TMatriz3 m;
    // The matrix maps source to destination; the bottom row keeps its default. Source (3, 2) goes
    // to (20 - 2, 3 + 4) = (18, 7).
    m.m[0][0] = 0;
    m.m[0][1] = -1;
    m.m[0][2] = 20;
    m.m[1][0] = 1;
    m.m[1][1] = 0;
    m.m[1][2] = 4;
    ASSERT_TRUE(l.r.BltMatrix(TRectIG(0, 0, 32, 32), TRectIG(0, 0, 8, 8), f.r, m, nullptr, 255));
    int iguales = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            iguales += l.at(20 - y, x + 4) == f.at(x, y) || l.at(19 - y, x + 4) == f.at(x, y);
    EXPECT_GE(iguales, 60);
    TMatriz3 singular;
    // With two diagonal entries at zero the determinant is 0, so there is no inverse to lead from
    // destination pixels back to the source.
    singular.m[0][0] = singular.m[1][1] = 0;
    Lienzo s(8, 8);
    EXPECT_FALSE(s.r.BltMatrix(TRectIG(0, 0, 8, 8), TRectIG(0, 0, 8, 8), f.r, singular, nullptr, 255));
    EXPECT_EQ(s.Pintados(), 0);
    EXPECT_TRUE(s.GuardasIntactas());
}

TEST(RasterBlit, BilinearFilterOnlyWhenAllConditionsHold) {
    // A 64 x 64 tile of a checkerboard of 1-pixel squares, magnified 2 times.
    auto pinta = [](int lado, bool halftone, bool conDatos) {
        Fuente f(lado, lado);
        for (int y = 0; y < lado; ++y)
            for (int x = 0; x < lado; ++x)
                f.pix[size_t(y) * size_t(f.stride) + size_t(x)] = ((x + y) & 1) ? kBlanco : 0;
        // All zeros means fully opaque, so the data changes no colour: its mere presence must
        // switch the filter off.
        std::vector<uint8_t> datos(f.pix.size(), 0);
        Lienzo l(128, 128);
        l.r.SetHalftoneMode(halftone);
        // For side 64 the whole source is used; for 512 the window is still 64 x 64. The
        // magnification is therefore 2 in every case, and the raster's size is the only difference
        // in the last check.
        l.r.Blt(TRectIG(0, 0, 128, 128), TRectIG(0, 0, lado / 2 > 64 ? 64 : lado, lado / 2 > 64 ? 64 : lado), f.r,
                conDatos ? datos.data() : nullptr);
        // Filtered pixels fall between black and white.
        int grises = 0;
        for (int y = 8; y < 120; ++y)
            for (int x = 8; x < 120; ++x)
                grises += l.at(x, y) != 0 && l.at(x, y) != kBlanco;
        return grises;
    };
    EXPECT_GT(pinta(64, true, false), 1000) << "filtered";
    EXPECT_EQ(pinta(64, false, false), 0) << "halftone off";
    EXPECT_EQ(pinta(64, true, true), 0) << "with transparency data";
    EXPECT_EQ(pinta(512, true, false), 0) << "source larger than 256";
}

TEST(RasterBlit, BilinearSampleOfTheLastColumnAndRow) {
    Fuente f(4, 4);
    std::fill(f.pix.begin(), f.pix.end(), uint16_t(0));
    f.pix[3] = kBlanco; // (3, 0)
    // Coordinates carry 8 fraction bits. Column 3 is the last, so it has no right neighbour to mix
    // in and must come back pure white. Halfway between black column 2 and white column 3, red is
    // (31 * 128) >> 8 = 15.
    EXPECT_EQ(TRasterizerZVK16::GetPixelBilineal16(f.r, 3 << 8, 0, 2), kBlanco & 0xFFFF);
    EXPECT_EQ(TRasterizerZVK16::GetPixelBilineal16(f.r, (2 << 8) + 128, 0, 2) >> 11, 15);
    EXPECT_EQ(TRasterizerZVK16::GetPixelBilineal16(f.r, 0, 3 << 8, 2), 0);
}

TEST(RasterBlit, ClippedDestinationStaysInsideTheBuffer) {
    Fuente f(16, 16);
    Lienzo l(20, 20);
    l.r.SelectClipRect(TRectIG(2, 2, 18, 18));
    TMatriz3 m = TMatriz3::Rotation(0.5);
    m.m[0][2] = 5;
    m.m[1][2] = -3;
    ASSERT_TRUE(l.r.BltMatrix(TRectIG(0, 0, 20, 20), TRectIG(0, 0, 16, 16), f.r, m, nullptr, 255));
    // This stretch covers the whole canvas and far beyond, so only the clip rectangle can keep the
    // two-pixel border at 0.
    ASSERT_TRUE(l.r.Blt(TRectIG(-50, -40, 300, 200), TRectIG(0, 0, 16, 16), f.r, nullptr));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (x < 2 || x >= 18 || y < 2 || y >= 18) {
                ASSERT_EQ(l.at(x, y), 0) << x << "," << y;
            }
    EXPECT_TRUE(l.GuardasIntactas());
}

TEST(RasterBlit, MappingsTheFixedPointMatrixCannotHoldAreRefused) {
    Fuente f(16, 16);
    Lienzo l(32, 32);
    // A 1:1 copy placed 40000 pixels to the left: its translation does not fit 16.16 in 32 bits.
    EXPECT_FALSE(l.r.Blt(TRectIG(-40000, 0, -40000 + 40016, 16), TRectIG(0, 0, 40016, 16), f.r, nullptr));
    TMatriz3 lejos = TMatriz3::Translation(vector2D(-50000, 0));
    EXPECT_FALSE(l.r.BltMatrix(TRectIG(0, 0, 32, 32), TRectIG(0, 0, 16, 16), f.r, lejos, nullptr, 255));
    EXPECT_EQ(l.Pintados(), 0);
    // Rows close to the horizon (tiny depth) sample nothing and overflow nothing.
    TMatriz3int m(16);
    // The depth is y - 20 in units of 1/65536, so rows 0 to 31 run from -20 to 11 and row 20 has
    // depth exactly 0. Combined with extreme scales and offsets, this exercises both the division
    // and the intermediate products.
    m.m[2][1] = 1;
    m.m[2][2] = -20;
    m.m[0][0] = m.m[1][1] = 0x7FFFFFFF;
    m.m[0][2] = m.m[1][2] = INT32_MIN;
    TRectIG d(0, 0, 32, 32), s(0, 0, 16, 16);
    EXPECT_TRUE(l.r.BltMatrix2(d, s, f.r, m, nullptr, 255));
    EXPECT_TRUE(l.GuardasIntactas());
}
