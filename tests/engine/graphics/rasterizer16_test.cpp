// Tests of the colour word and of the 16-bit rasterizer's buffer, clip, blending, pixels and spans.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "graphics/color.h"
#include "graphics/rasterizer16.h"
#include "test_support/rasterizer_test_canvas.h"

namespace {

using rastertest::Lienzo;

// Exposes protected state a test needs to set.
struct RasterConEstilo : TRasterizerZVK16s {
    // Writes the style field directly because Calcula_pLineDir2 takes no style argument.
    // WriterSelection sets it this way before asking for each writer.
    void SetEstilo(int s) { lineStyle_ = s; }
    // Calling this gives the rasterizer its profile, so a test of the state without a profile must
    // use its writer before the first call.
    TPerfilPluma& Perfil() { return perfilPluma_.Crea(); }
    // The flag is a side effect of choosing a writer, so read it only after a call to
    // Calcula_pLineDir.
    bool Solido() const { return spanSolid_; }
};

} // namespace

// ---- Colour word --------------------------------------------------------------------------------

TEST(ColorIG, ChannelsAndConstruction) {
    // Red sits in the lowest byte, then green, then blue, with alpha on top. The hexadecimal words
    // in this test therefore read alpha, blue, green, red from left to right.
    EXPECT_EQ(TColorIG(255, 0, 0).col, 0x000000FFu);
    EXPECT_EQ(TColorIG(0, 0, 255).col, 0x00FF0000u);
    // 257 keeps 1, -1 becomes 0xFF and 2 stays. No channel borrows from or carries into its
    // neighbour.
    EXPECT_EQ(TColorIG(256 + 1, -1, 2).col, 0x0002FF01u); // each channel modulo 256
    TColorIG c(10, 20, 30, 0x1C8);                        // alpha keeps its low byte only
    EXPECT_EQ(c.Red(), 10);
    EXPECT_EQ(c.Green(), 20);
    EXPECT_EQ(c.Blue(), 30);
    EXPECT_EQ(c.Alpha(), 0xC8);
    c.SetAlpha(7);
    // Only the top byte changes: 07 is alpha, 1E is blue 30, 14 is green 20 and 0A is red 10.
    EXPECT_EQ(c.col, 0x071E140Au);
    EXPECT_EQ(TColorIG(), TColorIG(0u));
    EXPECT_NE(TColorIG(1, 2, 3), TColorIG(1, 2, 3, 1)); // alpha included in equality
}

// The null colour is an ordinary value, white with alpha 0, so a caller cannot tell a plain white
// from "no colour". Alpha 1 is enough to make white a real colour.
TEST(ColorIG, NullIsWhite) {
    TColorIG n;
    n.SetNULL();
    EXPECT_TRUE(n.EsNULL());
    EXPECT_TRUE(TColorIG(255, 255, 255).EsNULL());
    EXPECT_FALSE(TColorIG(255, 255, 255, 1).EsNULL());
}

TEST(ColorIG, PacksAndUnpacks16Bits) {
    const TColorIG blanco(255, 255, 255);
    EXPECT_EQ(blanco.Col16bits_565(), 0xFFFF);
    EXPECT_EQ(blanco.Col16bits(), 0xFFFF);
    // 555 gives five bits to each channel and leaves the top bit clear, hence 0x7FFF. The next
    // check shows that a format of 0 packs as 565.
    EXPECT_EQ(blanco.Col16bits(555), 0x7FFF);
    EXPECT_EQ(blanco.Col16bits(0), 0xFFFF);
    // Low bits are cut off, not rounded: 0x87 gives 16, 0x65 gives 25 and 0x43 gives 8, which
    // together make 0x8328.
    EXPECT_EQ(TColorIG(0x87, 0x65, 0x43).Col16bits_565(), ((0x87 >> 3) << 11) | ((0x65 >> 2) << 5) | (0x43 >> 3));

    TColorIG c;
    // Unpacking shifts the fields up and leaves the low bits at zero, so full red is 31 * 8 = 248
    // and full green 63 * 4 = 252, not 255.
    c.Lee16bits_565(0xFFFF);
    EXPECT_EQ(c.Red(), 248);
    EXPECT_EQ(c.Green(), 252);
    EXPECT_EQ(c.Blue(), 248);
    EXPECT_EQ(c.Alpha(), 0);
    c.Lee16bits_555(0x7FFF);
    EXPECT_EQ(c.col, 0x00F8F8F8u);
    // Every RGB565 pixel survives the round trip through a colour.
    for (uint32_t p = 0; p <= 0xFFFF; ++p) {
        // The counter is 32 bits wide so that the loop can end; a 16-bit one would wrap from
        // 0xFFFF to 0. Lee16bits without a format must read 565 for the trip to match.
        c.Lee16bits(uint16_t(p));
        ASSERT_EQ(c.Col16bits_565(), p);
    }
}

TEST(ColorIG, SwapsRedAndBlue) {
    TColorIG c(1, 2, 3, 4);
    EXPECT_EQ(c.Col24inv(), 0x010203u);
    // The swap also clears alpha: the word goes from 0x04030201 to 0x00010203, with the 4 gone.
    c.Invierte_Rojo_Azul();
    EXPECT_EQ(c.col, 0x00010203u);
}

// ---- Buffer, origin and clip --------------------------------------------------------------------

TEST(Rasterizer16, OddWidthRoundsStrideUpToEven) {
    Lienzo l(101, 7);
    // Pointer differences count pixels, not bytes. The extra pixel of padding belongs to the
    // stride alone: the clip and client rectangles stay 101 wide.
    EXPECT_EQ(l.r.GetShPtr(0, 1) - l.r.GetShPtr(0, 0), 102);
    EXPECT_EQ(l.r.GetClipRect(), TRectIG(0, 0, 101, 7));
    EXPECT_EQ(l.r.GetClientRect(), TRectIG(0, 0, 101, 7));
    EXPECT_EQ(TRasterizerZVK16::GET_BPP(), 16);
    Lienzo par(100, 3);
    EXPECT_EQ(par.r.GetShPtr(0, 1) - par.r.GetShPtr(0, 0), 100);
}

TEST(Rasterizer16, OriginMovesPointersAndExtentButNotClip) {
    Lienzo l(50, 40);
    l.r.SelectClipRect(TRectIG(5, 5, 30, 18));
    l.r.SetOrigin(10, 20);
    EXPECT_EQ(l.r.GetShPtr(0, 0), l.pix() + 10 + 20 * 50);
    EXPECT_EQ(l.r.GetBits(), l.pix() + 10 + 20 * 50);
    // This variant takes the row already multiplied by the stride, so 2 * 50 means row 2. With the
    // origin added it points at column 13 of row 22.
    EXPECT_EQ(l.r.GetShPtrPreYM(3, 2 * 50), l.pix() + 10 + 3 + 22 * 50);
    // The extent is what remains right of and below the origin: 50 - 10 and 40 - 20. The clip of
    // 30 by 18 still fits in it, so it is kept as it was.
    EXPECT_EQ(l.r.Width(), 40);
    EXPECT_EQ(l.r.Height(), 20);
    EXPECT_EQ(l.r.GetClipRect(), TRectIG(5, 5, 30, 18));
    l.r.SetPixel(TPointIG(5, 5), 0x1234); // origin-relative
    EXPECT_EQ(l.at(15, 25), 0x1234);
    l.r.SetOrigin(0, 0);
    EXPECT_EQ(l.r.Width(), 50);
    EXPECT_EQ(l.r.GetBits(), l.pix());
}

TEST(Rasterizer16, MovedOriginNeverDrawsOutsideTheBuffer) {
    // The clip stays origin-relative; after moving the origin it is still limited to the buffer.
    struct Caso {
        // The origins cover a point inside the buffer, a negative one, one near the far corner,
        // one past the corner and one far to the left.
        int ox, oy;
    } casos[] = {{10, 20}, {-7, -3}, {45, 35}, {60, 50}, {-60, 10}};
    for (const Caso& c : casos) {
        Lienzo l(50, 40);
        l.r.SetBrushColor(TColorIG(255, 255, 255));
        // The first rectangle is drawn with no clip selected since the move, so SetOrigin itself
        // has to limit the clip. The later shapes repeat the check after Fin_SelectClipRect and
        // after an oversized SelectClipRect, the two other ways the clip is set.
        l.r.SetOrigin(c.ox, c.oy);
        l.r.Rectangle(TRectIG(-100, -100, 200, 200));
        l.r.Fin_SelectClipRect();
        l.r.Rectangle(TRectIG(-100, -100, 200, 200));
        l.r.SelectClipRect(TRectIG(-100, -100, 200, 200));
        const TPointIG pts[] = {{-60, -60}, {150, -60}, {150, 150}, {-60, 150}};
        l.r.PolygonY(pts, 4, 0xFFFF, false, 0);
        l.r.CircleSolid(TPointIG(0, 0), 80);
        EXPECT_TRUE(l.GuardasIntactas()) << c.ox << "," << c.oy;
        // Pixels left of or above the origin are never reached.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 50; ++x)
                if (x < c.ox || y < c.oy) {
                    // For origin (60, 50) this condition holds for the whole 50 by 40 buffer, so
                    // nothing at all may be drawn there.
                    ASSERT_EQ(l.at(x, y), 0) << c.ox << "," << c.oy << " at " << x << "," << y;
                }
    }
    Lienzo l(50, 40);
    l.r.SelectClipRect(TRectIG(0, 0, 30, 15));
    l.r.SetOrigin(10, 20);
    EXPECT_EQ(l.r.GetClipRect(), TRectIG(0, 0, 30, 15)); // still on the buffer: unchanged
    l.r.SetOrigin(0, 0);
    EXPECT_EQ(l.r.GetClipRect(), TRectIG(0, 0, 30, 15));
    l.r.SetOrigin(10, 20);
    // A request of 100 by 100 is cut to the 40 by 20 pixels left beyond the origin. The earlier 30
    // by 15 clip ended at buffer position (40, 35) and needed no cut.
    l.r.SelectClipRect(TRectIG(0, 0, 100, 100));
    EXPECT_EQ(l.r.GetClipRect(), TRectIG(0, 0, 40, 20));
}

TEST(Rasterizer16, ClipRectIsLimitedToTheBuffer) {
    Lienzo l(20, 10);
    l.r.SelectClipRect(TRectIG(-5, 2, 100, 8));
    EXPECT_EQ(l.r.GetClipRect(), TRectIG(0, 2, 20, 8));
    l.r.Fin_SelectClipRect();
    EXPECT_EQ(l.r.GetClipRect(), TRectIG(0, 0, 20, 10));
}

TEST(Rasterizer16, WorkBufferGrowsAndIsReused) {
    TRasterizerZVK16 r;
    int32_t* a = r.SetBufferAuxInt(100);
    ASSERT_NE(a, nullptr);
    // Touches the last of the 110 ints, so a block allocated too short shows up under a memory
    // checker.
    a[109] = 7; // n + 10 ints
    EXPECT_EQ(r.SetBufferAuxInt(50), a);
    // 110 still fits because of the ten spare ints, so the block must not move. A request for 111
    // exceeds it, and index 120 is then the last valid one.
    EXPECT_EQ(r.SetBufferAuxInt(110), a);
    int32_t* b = r.SetBufferAuxInt(111);
    b[120] = 1;
    // A copy shares nothing it could free twice.
    TRasterizerZVK16 copia(r);
    EXPECT_NE(copia.SetBufferAuxInt(10), r.SetBufferAuxInt(10));
}

TEST(Rasterizer16, CopyDrawsIntoTheSameBuffer) {
    Lienzo l(8, 8);
    l.r.SetBrushColor(TColorIG(255, 0, 0));
    // The copy takes the brush along with the buffer pointer: it paints red without a brush colour
    // of its own having been set.
    TRasterizerZVK16s copia(l.r);
    copia.Rectangle(TRectIG(0, 0, 2, 2));
    EXPECT_EQ(l.at(1, 1), 0xF800);
    TRasterizerZVK16s otra;
    otra = copia;
    otra.SetPixel(TPointIG(3, 3), 0x001F);
    EXPECT_EQ(l.at(3, 3), 0x001F);
}

TEST(Rasterizer16, BaseRectangleDrawsNothing) {
    std::vector<uint16_t> buf(16, 0);
    TRasterizerZVK16 r;
    r.Init16(4, 4, 565, buf.data());
    // Neither Clear nor Rectangle writes a pixel when called on the base class; filling takes the
    // derived TRasterizerZVK16s.
    r.Clear(TColorIG(255, 255, 255));
    r.Rectangle(TRectIG(0, 0, 4, 4), 0xFFFF);
    EXPECT_EQ(buf, std::vector<uint16_t>(16, 0));
}

// ---- Blending -----------------------------------------------------------------------------------

TEST(Rasterizer16, AlphaLevels) {
    // Level 0 means opaque, so bytes 0 and 255 both map to it and a colour built without alpha
    // paints solid. Bytes 126 to 130 collapse to 128, the exact-average level, while 125 and 131
    // are the nearest that stay as given.
    struct Caso {
        int byte, nivel;
    } casos[] = {{0, 0},     {1, 1},     {64, 64},   {125, 125}, {126, 128}, {127, 128},
                 {128, 128}, {129, 128}, {130, 128}, {131, 131}, {254, 254}, {255, 0}};
    for (const Caso& c : casos)
        EXPECT_EQ(TRasterizerZVK16::NivelAlpha(c.byte), c.nivel) << c.byte;
}

TEST(Rasterizer16, PremultipliedBlendOfBlackAt64OverWhite) {
    TColor16PMAsh s;
    TRasterizerZVK16::MultiplicaColorAlpha(0x0000, 64, s);
    EXPECT_EQ(s.alpha, 64);
    EXPECT_EQ(s.inverse, 191);
    EXPECT_EQ(s.half, 0);
    // Per field this is (255 * 0 + white * 191 + 1) >> 8, masked to the field: 31 becomes 23 in
    // red and blue, and 63 becomes 47 in green, giving 0xBDF7.
    EXPECT_EQ(TRasterizerZVK16::AlphaFuncPreM3(0xFFFF, s), 0xBDF7);
}

TEST(Rasterizer16, PremultipliedColourHoldsMaskedChannels) {
    TColor16PMAsh s;
    TRasterizerZVK16::MultiplicaColorAlpha(0xFFFF, 10, s);
    // Each product keeps its field in place, so red reaches 0x9B000 and needs more than 16 bits.
    EXPECT_EQ(s.r, 0xF800u * 10);
    EXPECT_EQ(s.g, 0x07E0u * 10);
    EXPECT_EQ(s.b, 0x001Fu * 10);
    // At the half level the colour is stored unmultiplied and the flag tells the blend to average
    // instead. A user of r, g and b must therefore look at the flag first.
    TRasterizerZVK16::MultiplicaColorAlpha(0xFFFF, 127, s);
    EXPECT_EQ(s.half, 1);
    EXPECT_EQ(s.r, 0xF800u);
    EXPECT_EQ(s.inverse, 128);
}

TEST(Rasterizer16, HalfLevelsAverageExactly) {
    // (d + s) >> 1 per field, for a spread of pixel pairs.
    const uint16_t px[] = {0x0000, 0xFFFF, 0xF800, 0x07E0, 0x001F, 0x1234, 0xBEEF, 0x8410};
    for (int a : {127, 128}) {
        for (uint16_t d : px) {
            for (uint16_t c : px) {
                TColor16PMAsh s;
                TRasterizerZVK16::MultiplicaColorAlpha(c, a, s);
                // The masks after the shift are needed because a halved field spills its lowest
                // bit into the next one. Red 0xF800 over black shifts to 0x7C00, whose 0x0400 bit
                // belongs to green, and masks to 0x7800.
                const uint16_t esperado =
                    uint16_t(((((d & 0xF800) + (c & 0xF800)) >> 1) & 0xF800) |
                             ((((d & 0x07E0) + (c & 0x07E0)) >> 1) & 0x07E0) | (((d & 0x1F) + (c & 0x1F)) >> 1));
                EXPECT_EQ(TRasterizerZVK16::AlphaFuncPreM3(d, s), esperado) << a << " " << d << " " << c;
            }
        }
    }
}

TEST(Rasterizer16, BlendStaysWithinTheFields) {
    // No level may carry one field into the next: compare with a per-field reference.
    for (int a = 0; a <= 255; ++a) {
        TColor16PMAsh s;
        TRasterizerZVK16::MultiplicaColorAlpha(0xFFFF, a, s);
        const uint16_t r = TRasterizerZVK16::AlphaFuncPreM3(0xFFFF, s);
        // Averaging white with white gives white exactly, so the weighted reference below does not
        // apply to these levels.
        if (s.half) {
            EXPECT_EQ(r, 0xFFFF);
            continue;
        }
        // The two weights add up to 255 but the shift divides by 256, so white over white loses
        // one step per field: 31 becomes 30, 63 becomes 62, and the pixel is 0xF7DE.
        const uint32_t inv = 255u - uint32_t(a);
        const uint32_t rr = ((0xF800u * inv + 0xF800u * uint32_t(a) + 1) >> 8) & 0xF800u;
        const uint32_t gg = ((0x07E0u * inv + 0x07E0u * uint32_t(a) + 1) >> 8) & 0x07E0u;
        const uint32_t bb = (0x1Fu * inv + 0x1Fu * uint32_t(a) + 1) >> 8;
        EXPECT_EQ(r, rr | gg | bb) << a;
    }
}

// ---- Pen and brush colours ------------------------------------------------------------------------

TEST(Rasterizer16, PenColourKeepsItsLevel) {
    Lienzo l(4, 1, 0xFFFF);
    // The pen has alpha 0 and still paints solid black, since alpha 0 maps to the opaque level.
    // SetPixel without a colour argument draws with the pen.
    l.r.SetPenColor(TColorIG(0, 0, 0));
    l.r.SetPixel(TPointIG(0, 0));
    EXPECT_EQ(l.at(0, 0), 0x0000);
    // Setting the same colour again changes nothing, a new one takes effect.
    l.r.SetPenColor(TColorIG(255, 0, 0, 255)); // 255 is opaque
    l.r.SetPixel(TPointIG(1, 0));
    EXPECT_EQ(l.at(1, 0), 0xF800);
    l.r.SetNextPenColorProgesive(TColorIG(0, 255, 0));
    l.r.SetPixel(TPointIG(2, 0));
    EXPECT_EQ(l.at(2, 0), 0x07E0);
}

// ---- Pixels -------------------------------------------------------------------------------------

TEST(Rasterizer16, PixelsAreClippedHalfOpen) {
    Lienzo l(10, 10);
    l.r.SelectClipRect(TRectIG(2, 2, 8, 8));
    // The first four points lie just outside each side of the clip, with 8 already excluded. The
    // last one has a valid row, so only a check on x can stop it.
    const TPointIG fuera[] = {{1, 5}, {8, 5}, {5, 1}, {5, 8}, {-1, -1}, {10, 0}, {0, 10}, {1000000, 3}};
    for (const TPointIG& p : fuera) {
        l.r.SetPixel(p, 0xFFFF);
        l.r.SetPixelAlpha(p, 0xFFFF, 100);
        l.r.SetPixelAlpha_s(p);
    }
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(l.at(x, y), 0) << x << "," << y;
    EXPECT_TRUE(l.GuardasIntactas());
    l.r.SetPixel(TPointIG(2, 2), 0xF800);
    l.r.SetPixel(TPointIG(7, 7), 0xF800);
    EXPECT_EQ(l.at(2, 2), 0xF800);
    EXPECT_EQ(l.at(7, 7), 0xF800);
}

TEST(Rasterizer16, GetPixelReadsBackWithZeroLowBits) {
    Lienzo l(4, 4);
    l.r.SetPixel(TPointIG(1, 1), 0xF800);
    const TColorIG c = l.r.GetPixel(TPointIG(1, 1));
    EXPECT_EQ(c.Red(), 248);
    EXPECT_EQ(c.Green(), 0);
    EXPECT_EQ(c.Blue(), 0);
    EXPECT_EQ(c.Alpha(), 0);
    l.r.SelectClipRect(TRectIG(2, 2, 4, 4));
    // A refused read returns the zero word, the same value a black pixel gives, so the caller
    // cannot tell the two apart.
    EXPECT_EQ(l.r.GetPixel(TPointIG(1, 1)).col, 0u); // outside the clip
}

TEST(Rasterizer16, SetPixelAlphaUsesTheLevelUnchanged) {
    // The list includes bytes that NivelAlpha would change: here 0 and 255 are not turned into the
    // opaque level, and 126 is not moved to 128.
    for (int a : {0, 1, 64, 126, 128, 200, 255}) {
        Lienzo l(1, 1, 0x8410);
        l.r.SetPixelAlpha(TPointIG(0, 0), 0xFFFF, uint8_t(a));
        TColor16PMAsh s;
        TRasterizerZVK16::MultiplicaColorAlpha(0xFFFF, a, s);
        EXPECT_EQ(l.at(0, 0), TRasterizerZVK16::AlphaFuncPreM3(0x8410, s)) << a;
    }
}

// A row of alpha pixels is the same as blending them one by one (alpha 0 leaves the pixel), whatever part
// of the row the clip rectangle cuts off.
TEST(Rasterizer16, AlphaRowBlendsAsSinglePixels) {
    constexpr int kAncho = 37, kAlto = 9;
    // A fixed seed makes every run of the same build draw the same cases, so the case number in a
    // failure message is enough to find it again.
    std::mt19937 azar(20261217);
    auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(azar); };
    for (int caso = 0; caso < 2000; ++caso) {
        Lienzo fila(kAncho, kAlto), uno(kAncho, kAlto);
        for (int y = 0; y < kAlto; ++y)
            for (int x = 0; x < kAncho; ++x) {
                const uint16_t v = uint16_t(entre(0, 0xFFFF));
                fila.set(x, y, v);
                uno.set(x, y, v);
            }
        // The ranges let the clip stick out of the canvas on each side but never make it empty:
        // left is at most 12 and right at least 20, top at most 4 and bottom at least 5.
        const TRectIG clip(entre(-2, 12), entre(-2, 4), entre(20, kAncho + 3), entre(5, kAlto + 2));
        fila.r.SelectClipRect(clip);
        uno.r.SelectClipRect(clip);
        const uint16_t color = uint16_t(entre(0, 0xFFFF));
        // Rows may start left of the canvas, run past its right edge or lie above or below it. A
        // length of 0 is possible too and must leave the pixels alone.
        const int x = entre(-15, kAncho + 2), y = entre(-2, kAlto + 1), n = entre(0, 30);
        std::vector<uint8_t> alfas(static_cast<size_t>(n));
        // About a quarter of the values are 0 and three sixteenths are 255, so the two end values
        // turn up in most longer rows instead of once in a few hundred pixels.
        for (uint8_t& a : alfas)
            a = uint8_t(entre(0, 3) == 0 ? 0 : entre(0, 3) == 0 ? 255 : entre(1, 254));
        fila.r.FilaAlpha(x, y, color, alfas.data(), n);
        // Zeros are skipped here because SetPixelAlpha blends even at level 0, which is not
        // neutral: white over white comes out as 0xF7DE. FilaAlpha must leave such pixels
        // untouched.
        for (int k = 0; k < n; ++k)
            if (alfas[size_t(k)]) uno.r.SetPixelAlpha(TPointIG(x + k, y), color, alfas[size_t(k)]);
        ASSERT_EQ(fila.mem, uno.mem) << "case " << caso << ": row at " << x << "," << y << " of " << n;
    }
}

TEST(Rasterizer16, ClearFillsTheClipRectangleOnly) {
    Lienzo l(6, 5);
    l.r.SelectClipRect(TRectIG(1, 1, 5, 4));
    l.r.Clear(TColorIG(0, 0, 255));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(l.at(x, y), (x >= 1 && x < 5 && y >= 1 && y < 4) ? 0x001F : 0) << x << "," << y;
}

TEST(Rasterizer16, ClearIgnoresHollowAndHatchedBrushes) {
    // Zero bits are the ones painted, so a Clear that followed this pattern would leave rows 0 and
    // 2 unpainted.
    const uint8_t rayas[8] = {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0};
    for (const uint8_t* patron : {TRasterizerZVK16::kPatronHueco, static_cast<const uint8_t*>(rayas)}) {
        Lienzo l(5, 4);
        l.r.SetBrushPattern(patron);
        l.r.Clear16(0x07E0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                ASSERT_EQ(l.at(x, y), 0x07E0);
        EXPECT_EQ(l.r.GetBrushPattern(), patron); // the brush itself stays
    }
}

// ---- Span validation and writers --------------------------------------------------------------

TEST(Rasterizer16, ValidaXYHorizOrdersDropsAndClamps) {
    // The bounds come back ordered and both inclusive. Without the inclusive flag the second end
    // is left out before ordering, so direction matters: 2 to 5 gives 2..4, but 5 to 2 gives 3..5.
    // Equal ends are then empty, and -5 to 0 covers only -5..-1 and is dropped.
    struct Caso {
        int x1, x2, y;
        bool inclusive, ok;
        int a, b;
    } casos[] = {
        {5, 2, 3, false, true, 3, 5},     {2, 5, 3, false, true, 2, 4},    {2, 2, 3, false, false, 0, 0},
        {2, 2, 3, true, true, 2, 2},      {5, 2, 3, true, true, 2, 5},     {-10, 4, 3, false, true, 0, 3},
        {15, 25, 3, false, true, 15, 19}, {20, 30, 3, false, false, 0, 0}, {3, 8, -1, false, false, 0, 0},
        {3, 8, 10, false, false, 0, 0},   {3, 8, 9, false, true, 3, 7},    {-5, 0, 3, false, false, 0, 0},
    };
    Lienzo l(20, 10);
    for (const Caso& c : casos) {
        // The call rewrites its bounds in place, so it works on copies. After a refusal their
        // values are not defined by this test, which checks them only when ok.
        int32_t a = c.x1, b = c.x2;
        EXPECT_EQ(l.r.ValidaXYHoriz(a, b, c.y, c.inclusive), c.ok) << c.x1 << "," << c.x2 << "," << c.y;
        if (c.ok) {
            EXPECT_EQ(a, c.a) << c.x1 << "," << c.x2;
            EXPECT_EQ(b, c.b) << c.x1 << "," << c.x2;
        }
    }
}

TEST(Rasterizer16, ValidaXYVertOrdersDropsAndClamps) {
    // Same rules with the roles exchanged: the fixed x must lie in 0..19, and the rows are ordered
    // and cut to 0..9.
    struct Caso {
        int x, y1, y2;
        bool inclusive, ok;
        int a, b;
    } casos[] = {
        {3, 5, 2, false, true, 3, 5},    {3, 2, 5, false, true, 2, 4},   {3, -4, 20, false, true, 0, 9},
        {-1, 2, 5, false, false, 0, 0},  {20, 2, 5, false, false, 0, 0}, {3, 11, 15, false, false, 0, 0},
        {3, -9, -2, false, false, 0, 0}, {3, 2, 5, true, true, 2, 5},
    };
    Lienzo l(20, 10);
    for (const Caso& c : casos) {
        int32_t a = c.y1, b = c.y2;
        EXPECT_EQ(l.r.ValidaXYVert(c.x, a, b, c.inclusive), c.ok) << c.x << "," << c.y1 << "," << c.y2;
        if (c.ok) {
            EXPECT_EQ(a, c.a);
            EXPECT_EQ(b, c.b);
        }
    }
}

TEST(Rasterizer16, SpansAreClippedToTheClipRectangle) {
    struct Caso {
        const char* nombre;
        bool alpha, vertical;
    } casos[] = {{"plain", false, false},
                 {"alpha", true, false},
                 {"plain vertical", false, true},
                 {"alpha vertical", true, true}};
    for (const Caso& c : casos) {
        Lienzo l(16, 12);
        l.r.SelectClipRect(TRectIG(3, 2, 12, 9));
        // Passed by reference, because choosing the writer may adjust the level.
        int level = c.alpha ? 128 : 0;
        TH_LineDirFunc w = l.r.Calcula_pLineDir2(!c.vertical, 0xFFFF, level, true, 0);
        for (int k = -3; k < 20; ++k) {
            // The three numbers change meaning with the direction: a vertical writer takes x, y1,
            // y2 and a horizontal one x1, x2, y.
            if (c.vertical)
                w(&l.r, k, -1000, 1000);
            else
                w(&l.r, -1000, 1000, k);
        }
        // White at half level over black: 31 >> 1 = 15 and 63 >> 1 = 31, which is 0x7BEF. Each
        // line is drawn once; a second pass would blend again and be lighter.
        const uint16_t esperado = c.alpha ? 0x7BEF : 0xFFFF;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(l.at(x, y), (x >= 3 && x < 12 && y >= 2 && y < 9) ? esperado : 0)
                    << c.nombre << " " << x << "," << y;
        EXPECT_TRUE(l.GuardasIntactas()) << c.nombre;
    }
}

TEST(Rasterizer16, SolidSpanWritesEveryPixelAtAnyAlignment) {
    // The solid fill writes single pixels at odd addresses and several per store in between.
    for (int x1 = 0; x1 < 8; ++x1) {
        // Short lengths cover spans with no room for a wide store, and length 0 must write
        // nothing. The longest span ends at 30, so an overrun lands on pixels that are still
        // checked.
        for (int len = 0; len < 24; ++len) {
            Lienzo l(40, 1);
            int level = 0;
            TH_LineDirFunc w = l.r.Calcula_pLineDir2(true, 0x1234, level, true, 0);
            w(&l.r, x1, x1 + len, 0);
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(l.at(x, 0), (x >= x1 && x < x1 + len) ? 0x1234 : 0) << x1 << " " << len << " " << x;
        }
    }
}

TEST(Rasterizer16, BrushPatternSpanPaintsZeroBits) {
    Lienzo l(16, 2);
    const uint8_t patron[8] = {0x0F, 0xF0, 0, 0, 0, 0, 0, 0};
    l.r.SetBrushPattern(patron);
    // With the brush origin at (0, 0), bit 0 of the first pattern byte falls on pixel (0, 0). The
    // pattern repeats every eight pixels, so the 16-pixel row shows it twice.
    l.r.SetBrushOrg(TPointIG(0, 0));
    int level = 0;
    TH_LineDirFunc w = l.r.Calcula_pLineDir2(true, 0xFFFF, level, true, 0);
    w(&l.r, 0, 16, 0);
    w(&l.r, 0, 16, 1);
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(l.at(x, 0), (x & 7) >= 4 ? 0xFFFF : 0) << x; // bit 0 is the leftmost pixel
        EXPECT_EQ(l.at(x, 1), (x & 7) < 4 ? 0xFFFF : 0) << x;
    }
}

TEST(Rasterizer16, WriterSelection) {
    RasterConEstilo r;
    std::vector<uint16_t> buf(16, 0);
    r.Init16(4, 4, 565, buf.data());
    const uint8_t patron[8] = {};
    // The hollow brush wins over any alpha level in the table. Raster styles 1240 and 1242 bring
    // the profile writers for strokes only; 1239 lies just below them and gets the plain writer.
    struct Caso {
        bool horizontal, fill;
        int level;
        const uint8_t* patron;
        int estiloRaster;
        TH_LineDirFunc esperado;
    } casos[] = {
        {true, true, 0, nullptr, 0, TRasterizerZVK16::TH_HorizLineDir},
        {false, true, 0, nullptr, 0, TRasterizerZVK16::TH_VertLineDir},
        {true, true, 100, nullptr, 0, TRasterizerZVK16::TH_HorizLineDirAlphaPM},
        {false, true, 100, nullptr, 0, TRasterizerZVK16::TH_VertLineDirAlphaPM},
        {true, true, 255, nullptr, 0, TRasterizerZVK16::TH_HorizLineDir},
        {true, true, 0, TRasterizerZVK16::kPatronHueco, 0, TRasterizerZVK16::TH_LineDirNULL},
        {true, true, 100, TRasterizerZVK16::kPatronHueco, 0, TRasterizerZVK16::TH_LineDirNULL},
        {true, true, 0, patron, 0, TRasterizerZVK16::TH_HorizLineDir},
        {true, false, 0, nullptr, 1240, TRasterizerZVK16::TH_HorizLineDirPenAdv},
        {false, false, 0, nullptr, 1242, TRasterizerZVK16::TH_VertLineDirPenAdv},
        {true, true, 0, nullptr, 1241, TRasterizerZVK16::TH_HorizLineDir}, // fills keep the brush
        {true, false, 0, nullptr, 1239, TRasterizerZVK16::TH_HorizLineDir},
    };
    for (const Caso& c : casos) {
        // One rasterizer serves all cases, so brush and style are set each time, null included, or
        // the previous case would leak into this one.
        r.SetBrushPattern(c.patron);
        r.SetEstilo(c.estiloRaster);
        int level = c.level;
        EXPECT_EQ(r.Calcula_pLineDir2(c.horizontal, 0xFFFF, level, c.fill, 0), c.esperado)
            << c.horizontal << c.fill << " " << c.level << " " << c.estiloRaster;
    }
}

TEST(Rasterizer16, LineStylesSetTheSolidFlag) {
    RasterConEstilo r;
    std::vector<uint16_t> buf(16, 0);
    r.Init16(4, 4, 565, buf.data());
    struct Caso {
        int estilo;
        bool solido;
    } casos[] = {{0, true},  {1, false}, {2, false}, {3, false}, {4, false}, {5, false},
                 {6, false}, {7, true},  {8, false}, {9, true},  {12, true}, {1235, true}};
    for (const Caso& c : casos) {
        // The returned writer is not needed, only the flag. The same object goes from solid to
        // broken and back, so each call has to set the flag both ways.
        r.Calcula_pLineDir(true, 0, 0, nullptr, false, c.estilo);
        EXPECT_EQ(r.Solido(), c.solido) << c.estilo;
    }
}

TEST(Rasterizer16, LevelsNearHalfAreTakenAsHalf) {
    for (int a = 126; a <= 130; ++a) {
        int level = a;
        RasterConEstilo r;
        std::vector<uint16_t> buf(4, 0xFFFF);
        r.Init16(4, 1, 565, buf.data());
        TH_LineDirFunc w = r.Calcula_pLineDir2(true, 0x0000, level, true, 0);
        EXPECT_EQ(level, 128);
        // The level must really be moved: at 130, the weighted formula would leave green at 30
        // instead of 31 and give 0x7BCF.
        w(&r, 0, 4, 0);
        EXPECT_EQ(buf[0], 0x7BEF) << a; // the exact average of white and black
    }
}

TEST(Rasterizer16, ProfilePenBlendsAcrossTheRun) {
    RasterConEstilo r;
    std::vector<uint16_t> buf(8, 0x0000);
    r.Init16(8, 1, 565, buf.data());
    r.SetEstilo(1240);
    // Without a profile the profile writer draws nothing.
    TH_LineDirFunc w = r.Calcula_pLineDir(true, 0xFFFF, 0, nullptr, false, 1240);
    w(&r, 0, 8, 0);
    EXPECT_EQ(buf, std::vector<uint16_t>(8, 0));
    // Two entries over eight pixels: the first half takes entry 0, the second entry 1.
    TPerfilPluma& p = r.Perfil();
    p.n = 2;
    // Entries hold colours already premultiplied, here at the half level, so over black they show
    // as 0x7BEF and 0x000F.
    TRasterizerZVK16::MultiplicaColorAlpha(0xFFFF, 128, p.colores[0]);
    TRasterizerZVK16::MultiplicaColorAlpha(0x001F, 128, p.colores[1]);
    // The writer chosen before the profile existed is used again, so it has to look the profile up
    // while drawing, not when it is selected.
    w(&r, 0, 8, 0);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(buf[size_t(x)], x < 4 ? 0x7BEF : 0x000F) << x;
}

TEST(Rasterizer16, DashedSpanFollowsTheDashTest) {
    // The initial dash state is the solid style: every step is on.
    Lienzo l(12, 1);
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(l.r.IsPixelOnFunc());
    // Style 1 is not a solid one, yet choosing its writer does not load a dash pattern. The span
    // still follows the initial state and paints all twelve pixels.
    TH_LineDirFunc w = l.r.Calcula_pLineDir(true, 0xFFFF, 0, nullptr, false, 1);
    w(&l.r, 0, 12, 0);
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(l.at(x, 0), 0xFFFF);
}
