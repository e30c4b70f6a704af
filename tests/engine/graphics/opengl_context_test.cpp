// The OpenGL context on a real off-screen buffer (Mesa llvmpipe): EGL set-up and its failures, context
// generations, and pixels read back after drawing. Skipped where no context can be made.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/dib.h"
#include "graphics/idc.h"
#include "graphics/matrix.h"
#include "graphics/idc_opengl.h"
#include "opengl_test_support.h"

namespace {

TColorIG Pixel(const TDibIG& d, int x, int y) {
    TColorIG c = d.GetPixel(x, y);
    c.SetAlpha(0);
    return c;
}

// Channel distance: the surface may be 5-6-5, so a few levels per channel are rounding.
bool Cerca(TColorIG a, TColorIG b, int tol = 8) {
    return std::abs(a.Red() - b.Red()) <= tol && std::abs(a.Green() - b.Green()) <= tol &&
           std::abs(a.Blue() - b.Blue()) <= tol;
}

class OpenGLContext : public ::testing::Test {
protected:
    void SetUp() override { IDCOpenGL::ResetTextureState(); }
};

TEST_F(OpenGLContext, EachContextGetsANewGeneration) {
    IDCOpenGL a;
    ORVAN_CONTEXTO_GL(a, 32, 32);
    IDCOpenGL b;
    ORVAN_CONTEXTO_GL(b, 32, 32);
    EXPECT_GT(b.GetContextGeneration(), a.GetContextGeneration());
    EXPECT_GE(b.GetColorDepth(), 16);
}

TEST_F(OpenGLContext, ZeroHeightIsAMinimizedWindow) {
    setenv("EGL_PLATFORM", "surfaceless", 0);
    IDCOpenGL ctx;
    DString err;
    bool ok = ctx.SetDC(nullptr, nullptr, nullptr, TRectIG(0, 0, 40, 0), 1024, err, IDCOpenGL::kSurfacePbuffer, "");
    if (!ok && std::string(err.c_str()).find("minimized") == std::string::npos)
        GTEST_SKIP() << "no OpenGL ES context: " << err.c_str();
    EXPECT_FALSE(ok);
    EXPECT_STREQ(err.c_str(), "Error in IDCOpenGL::SetWindow, minimized window!");
}

TEST_F(OpenGLContext, OnePixelBufferDrawsAndReadsBack) {
    IDCOpenGL ctx;
    ORVAN_CONTEXTO_GL(ctx, 1, 1);
    const TColorIG verde(0, 255, 0);
    ctx.Clear(&verde);
    ctx.Flush();
    TDibIG out;
    ASSERT_TRUE(ctx.ReadPixels(out));
    ASSERT_EQ(out.Width(), 1);
    ASSERT_EQ(out.AHeight(), 1);
    EXPECT_TRUE(Cerca(Pixel(out, 0, 0), verde));
}

// A context asked again for a minimized size keeps the surface it has and what was drawn on it.
TEST_F(OpenGLContext, MinimizedSizeLeavesTheContextInPlace) {
    IDCOpenGL ctx;
    ORVAN_CONTEXTO_GL(ctx, 24, 16);
    const TColorIG rojo(255, 0, 0);
    ctx.Clear(&rojo);
    ctx.Flush();
    const int generacion = ctx.GetContextGeneration();
    for (const TRectIG& r : {TRectIG(0, 0, 24, 0), TRectIG(0, 0, 0, 16), TRectIG(0, 0, 24, -3)}) {
        DString err;
        EXPECT_FALSE(ctx.SetDC(nullptr, nullptr, nullptr, r, 1024, err, IDCOpenGL::kSurfacePbuffer, ""));
        EXPECT_STREQ(err.c_str(), "Error in IDCOpenGL::SetWindow, minimized window!");
    }
    EXPECT_EQ(ctx.GetContextGeneration(), generacion);
    ctx.BeginFrame();
    TDibIG out;
    ASSERT_TRUE(ctx.ReadPixels(out));
    ASSERT_EQ(out.Width(), 24);
    ASSERT_EQ(out.AHeight(), 16);
    EXPECT_TRUE(Cerca(Pixel(out, 23, 15), rojo));
}

TEST_F(OpenGLContext, HugeBufferFailsCleanly) {
    IDCOpenGL probe;
    ORVAN_CONTEXTO_GL(probe, 8, 8);
    IDCOpenGL ctx;
    DString err;
    EXPECT_FALSE(ctx.SetDC(nullptr, nullptr, nullptr, TRectIG(0, 0, 1 << 20, 1 << 20), 1024, err,
                           IDCOpenGL::kSurfacePbuffer, ""));
    EXPECT_EQ(std::string(err.c_str()).rfind("CreateSurface failed err=", 0), 0u) << err.c_str();
}

TEST_F(OpenGLContext, WindowWithoutNativeWindowFails) {
    IDCOpenGL probe;
    ORVAN_CONTEXTO_GL(probe, 8, 8);
    IDCOpenGL ctx;
    DString err;
    const int bits = 16;
    EXPECT_FALSE(ctx.SetWindow(nullptr, &bits, nullptr, TRectIG(0, 0, 40, 40), 1024, err, ""));
    EXPECT_FALSE(err.IsEmpty());
}

TEST_F(OpenGLContext, TextureOfAnOlderGenerationIsMadeAgain) {
    IDCOpenGL a;
    ORVAN_CONTEXTO_GL(a, 16, 16);
    TDibIG bmp;
    ASSERT_TRUE(bmp.Crea(8, -8, 16));
    ASSERT_TRUE(a.BindTexture(bmp, false, false));
    EXPECT_EQ(bmp.textureGeneration, a.GetContextGeneration());
    a.DestroyEGL();
    IDCOpenGL b;
    ORVAN_CONTEXTO_GL(b, 16, 16);
    ASSERT_TRUE(b.BindTexture(bmp, false, false));
    EXPECT_EQ(bmp.textureGeneration, b.GetContextGeneration());
}

TEST_F(OpenGLContext, DrawnPixelsReadBackTopDown) {
    IDCOpenGL ctx;
    ORVAN_CONTEXTO_GL(ctx, 64, 48);
    const TColorIG blanco(255, 255, 255), rojo(255, 0, 0, 255), azul(0, 0, 255, 128);
    ctx.Clear(&blanco);
    ctx.Rectangle(TRectIG(0, 0, 10, 5), &rojo);
    // A clip keeps x 40..50 of a wider rectangle.
    ctx.SetClipRect(40, 50, 48, 0);
    ctx.Rectangle(TRectIG(30, 20, 60, 30), &rojo);
    ctx.ClearClipRect();
    // Half-transparent blue over white.
    ctx.Rectangle(TRectIG(0, 40, 10, 48), &azul);
    ctx.Flush();
    TDibIG out;
    ASSERT_TRUE(ctx.ReadPixels(out));
    ASSERT_EQ(out.Width(), 64);
    ASSERT_EQ(out.AHeight(), 48);
    EXPECT_TRUE(Cerca(Pixel(out, 0, 0), TColorIG(255, 0, 0))) << std::hex << Pixel(out, 0, 0).col;
    EXPECT_TRUE(Cerca(Pixel(out, 9, 4), TColorIG(255, 0, 0)));
    EXPECT_TRUE(Cerca(Pixel(out, 10, 0), blanco));
    EXPECT_TRUE(Cerca(Pixel(out, 0, 5), blanco));
    EXPECT_TRUE(Cerca(Pixel(out, 35, 25), blanco));
    EXPECT_TRUE(Cerca(Pixel(out, 45, 25), TColorIG(255, 0, 0)));
    EXPECT_TRUE(Cerca(Pixel(out, 55, 25), blanco));
    EXPECT_TRUE(Cerca(Pixel(out, 5, 44), TColorIG(127, 127, 255), 10)) << std::hex << Pixel(out, 5, 44).col;
}

// A polygon reaching far beyond the 16-bit range its vertices are drawn in (a ground area of the 3D view under
// the camera) fills what it covers on the screen and nothing above it: cut, not wrapped round.
TEST_F(OpenGLContext, APolygonFarBeyondTheScreenIsCutNotWrapped) {
    IDCOpenGL ctx;
    ORVAN_CONTEXTO_GL(ctx, 64, 48);
    const TColorIG blanco(255, 255, 255), rojo(255, 0, 0);
    struct Muestra {
        int x, y;
        bool dentro;
    };
    struct Caso {
        std::vector<TPointIG> p;
        std::vector<Muestra> muestras;
    } casos[] = {
        // Far below (y 40000 wrapped to -25536 filled the rows above the polygon).
        {{{0, 10}, {64, 10}, {64, 40000}, {0, 40000}}, {{32, 5, false}, {32, 30, true}, {32, 47, true}}},
        // An L whose leg runs far below: concave, ear-clipped.
        {{{0, 10}, {64, 10}, {64, 90000}, {48, 90000}, {48, 20}, {0, 20}},
         {{32, 5, false}, {32, 15, true}, {32, 30, false}, {56, 30, true}, {56, 47, true}}},
        // A triangle whose base lies far out on both sides and below.
        {{{32, 10}, {70000, 90000}, {-70000, 90000}}, {{32, 5, false}, {32, 30, true}, {10, 47, true}, {1, 47, false}}},
    };
    for (const Caso& c : casos) {
        ctx.Clear(&blanco);
        ctx.SetColor(&rojo);
        ctx.PolygonTriangulated(c.p.data(), int(c.p.size()), nullptr, 0, nullptr);
        ctx.Flush();
        TDibIG out;
        ASSERT_TRUE(ctx.ReadPixels(out));
        for (const Muestra& m : c.muestras)
            EXPECT_TRUE(Cerca(Pixel(out, m.x, m.y), m.dentro ? rojo : blanco))
                << c.p.size() << " points, pixel " << m.x << "," << m.y;
    }
}

TEST_F(OpenGLContext, WideLineCoversHalfAWidthEachSide) {
    IDCOpenGL ctx;
    ORVAN_CONTEXTO_GL(ctx, 64, 32);
    const TColorIG blanco(255, 255, 255);
    ctx.Clear(&blanco);
    ctx.SetPen(TColorIG(0, 0, 0, 255), 8, 0, nullptr, TColorIG(0xFFFFFFFFu));
    const TPointIG pts[2] = {{10, 16}, {50, 16}};
    ctx.Polyline(pts, 2, nullptr, false);
    ctx.Flush();
    TDibIG out;
    ASSERT_TRUE(ctx.ReadPixels(out));
    for (int y = 13; y <= 18; ++y)
        EXPECT_TRUE(Cerca(Pixel(out, 30, y), TColorIG(0, 0, 0))) << y;
    EXPECT_TRUE(Cerca(Pixel(out, 30, 9), blanco));
    EXPECT_TRUE(Cerca(Pixel(out, 30, 22), blanco));
    // The pointed cap reaches about half a width beyond the end on the axis.
    EXPECT_TRUE(Cerca(Pixel(out, 52, 16), TColorIG(0, 0, 0)));
    EXPECT_TRUE(Cerca(Pixel(out, 57, 16), blanco));
}

TEST_F(OpenGLContext, BitmapAndTintedMaskDraw) {
    IDCOpenGL ctx;
    ORVAN_CONTEXTO_GL(ctx, 64, 64);
    const TColorIG blanco(255, 255, 255);
    ctx.Clear(&blanco);
    // A 100 x 60 bitmap (sides not powers of two): green left half, blue right half.
    TDibIG bmp;
    ASSERT_TRUE(bmp.Crea(10, -6, 24));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            bmp.SetPixel(x, y, x < 5 ? TColorIG(0, 255, 0) : TColorIG(0, 0, 255), 255);
    ASSERT_TRUE(ctx.DrawBitmapOK(TRectIG(0, 0, 20, 12), TRectIG(0, 0, 10, 6), bmp, nullptr, -1));
    // An alpha mask: 0 paints the tint, 255 keeps the destination.
    TDibIG mask;
    ASSERT_TRUE(mask.Crea(8, -8, 8));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            mask.SetPixel(x, y, uint32_t(x < 4 ? 0 : 255));
    mask.mask = true;
    const TColorIG rojo(255, 0, 0);
    ASSERT_TRUE(ctx.DrawBitmapOK(TRectIG(32, 32, 48, 48), TRectIG(0, 0, 8, 8), mask, &rojo, -1));
    ctx.Flush();
    TDibIG out;
    ASSERT_TRUE(ctx.ReadPixels(out));
    EXPECT_TRUE(Cerca(Pixel(out, 3, 5), TColorIG(0, 255, 0))) << std::hex << Pixel(out, 3, 5).col;
    EXPECT_TRUE(Cerca(Pixel(out, 16, 5), TColorIG(0, 0, 255))) << std::hex << Pixel(out, 16, 5).col;
    EXPECT_TRUE(Cerca(Pixel(out, 25, 5), blanco));
    EXPECT_TRUE(Cerca(Pixel(out, 34, 40), rojo)) << std::hex << Pixel(out, 34, 40).col;
    EXPECT_TRUE(Cerca(Pixel(out, 45, 40), blanco)) << std::hex << Pixel(out, 45, 40).col;
}

} // namespace

namespace {

TEST_F(OpenGLContext, TransformedBitmapLandsWhereItsMatrixSays) {
    IDCOpenGL ctx;
    ORVAN_CONTEXTO_GL(ctx, 64, 64);
    const TColorIG blanco(255, 255, 255);
    ctx.Clear(&blanco);
    TDibIG bmp;
    ASSERT_TRUE(bmp.Crea(8, -8, 24));
    bmp.SetAllPixels(TColorIG(0, 0, 0));
    TMatriz3 m = TMatriz3::Translation(vector2D(40, 20));
    TAdvStetchDIBitsData d;
    d.matrix = &m;
    ctx.DrawBitmapTransformed(TRectIG(0, 0, 8, 8), TRectIG(0, 0, 8, 8), bmp, d, nullptr);
    ctx.Flush();
    TDibIG out;
    ASSERT_TRUE(ctx.ReadPixels(out));
    EXPECT_TRUE(Cerca(Pixel(out, 43, 23), TColorIG(0, 0, 0))) << std::hex << Pixel(out, 43, 23).col;
    EXPECT_TRUE(Cerca(Pixel(out, 3, 3), blanco));
}

} // namespace
