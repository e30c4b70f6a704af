// One scene drawn through the drawing context twice, on the software rasterizer and on OpenGL
// (llvmpipe, off-screen), and compared pixel by pixel; and the horizon clipping of 3D projections.
#include <gtest/gtest.h>

#include <cstdlib>

#include "graphics/dib.h"
#include "graphics/idc.h"
#include "graphics/idc_opengl.h"
#include "idc_test_support.h"
#include "opengl_test_support.h"

namespace {

// A context whose 3D flag the test switches on, as the map-view contexts do.
class IDCGL : public IDC {
public:
    using IDC::SwapOpenGL_To_Rasterizer;
    void Activa() { active3d = true; }
};

void Escena(IDC& dc, TDibIG& mask, TDibIG& bmp) {
    dc.Clear(TColorIG(255, 255, 255));
    dc.SetPen(TColorIG(0, 0, 0), 1);
    const TPointIG fina[2] = {{4, 4}, {90, 30}};
    dc.Polyline(fina, 2, nullptr, 1, false);
    dc.SetPen(TColorIG(200, 0, 0), 7);
    const TPointIG ancha[3] = {{10, 40}, {60, 40}, {100, 80}}; // a 45-degree mitre
    dc.Polyline(ancha, 3, nullptr, 7, false);
    dc.SetPen(TColorIG(0, 0, 160), 10);
    const TPointIG cuadro[5] = {{120, 10}, {180, 10}, {180, 60}, {120, 60}, {120, 10}};
    dc.Polyline(cuadro, 5, nullptr, 10, false);
    dc.SetPen(TColorIG(0, 0, 0), 1);
    dc.SetBrush(TColorIG(0, 150, 0));
    const TPointIG convexo[4] = {{10, 100}, {50, 90}, {60, 130}, {20, 140}};
    dc.AlphaBlend_Polygon_i(convexo, 4, 255);
    const TPointIG ele[6] = {{70, 100}, {110, 100}, {110, 110}, {80, 110}, {80, 140}, {70, 140}};
    dc.AlphaBlend_Polygon_i(ele, 6, 255);
    dc.SetBrush(TColorIG(0, 0, 255));
    dc.RectangleA(TRectIG(130, 90, 190, 140), 128);
    dc.SetHatchBrush(TColorIG(120, 0, 120), 2);
    dc.Rectangle(TRectIG(200, 10, 240, 50));
    TAdvStetchDIBitsData tinte;
    tinte.flags = TAdvStetchDIBitsData::kTinte;
    tinte.tint_color = TColorIG(200, 100, 0);
    dc.StretchDIBits_Adv(TRectIG(200, 70, 224, 94), mask.Rect(), mask, &tinte);
    dc.StretchDIBits(TRectIG(200, 110, 232, 142), bmp.Rect(), bmp, IDC::kRopCopia);
}

TEST(OpenGLScene, DrawingMatchesTheSoftwarePath) {
    const int W = 256, H = 160;
    TDibIG mask, bmp;
    ASSERT_TRUE(mask.Crea(12, -12, 8));
    mask.Crea_Paleta_Grises();
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            mask.SetPixel(x, y, uint32_t((x / 3 + y / 3) % 2 ? 255 : 0));
    mask.mask = true;
    ASSERT_TRUE(bmp.Crea(16, -16, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            bmp.SetPixel(x, y, TColorIG(x < 8 ? 255 : 0, y < 8 ? 255 : 0, 64), -1);

    idctest::Canvas canvas(W, H);
    {
        IDC dc;
        dc.BeginPaintRasterizer(&canvas.r);
        Escena(dc, mask, bmp);
    }

    gl_test::MantenDriver();
    IDCGL dc;
    dc.width = W;
    dc.height = H;
    dc.paint_mode = IDC::kPaintOpenGLDevice;
    DString err;
    if (!dc.BeginOpenGL("", err)) GTEST_SKIP() << "no OpenGL ES context: " << err.c_str();
    dc.Activa();
    Escena(dc, mask, bmp);
    TDibIG out;
    ASSERT_TRUE(dc.SavePaintDBuffer(out, false, 0));
    ASSERT_EQ(out.Width(), W);
    ASSERT_EQ(out.AHeight(), H);

    // Pixel centres and edge rules differ between GL and the software path, so edges may move by a
    // pixel; the hatch is anchored at the rectangle on GL and at the screen in software. Everything
    // else must agree within a few levels (5-6-5 rounding and 1/256 against 1/255 colour scaling).
    int iguales = 0, total = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (x >= 200 && x < 240 && y >= 10 && y < 50) continue; // hatch
            ++total;
            uint16_t a = canvas.at(x, y);
            uint16_t b = uint16_t(out.GetPixelIndex(x, y));
            int dr = std::abs(int(a >> 11) - int(b >> 11)), dg = std::abs(int((a >> 5) & 63) - int((b >> 5) & 63)),
                db = std::abs(int(a & 31) - int(b & 31));
            if (dr <= 2 && dg <= 4 && db <= 2) ++iguales;
        }
    EXPECT_GE(double(iguales) / total, 0.97) << iguales << " of " << total;
    if (getenv("ORVAN_DUMP_GL")) {
        out.SaveFile_BMP(TStringNomFitx("/tmp/gl_scene.bmp"), nullptr);
        TDibIG sw;
        sw.Crea(W, -H, 16);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                sw.SetPixel(x, y, uint32_t(canvas.at(x, y)));
        sw.SaveFile_BMP(TStringNomFitx("/tmp/sw_scene.bmp"), nullptr);
    }
    // The hatch is there: both colours inside its rectangle.
    int pintados = 0;
    for (int y = 12; y < 48; ++y)
        for (int x = 202; x < 238; ++x)
            if (out.GetPixelIndex(x, y) != 0xFFFF) ++pintados;
    EXPECT_GT(pintados, 36 * 36 / 10);
    EXPECT_LT(pintados, 36 * 36 * 9 / 10);
}

// A view that shrank to nothing: the context already made keeps its surface but gives no frame; a new
// context is refused as a minimized window. Neither copies pixels anywhere.
TEST(OpenGLScene, ZeroSizeFrameCopiesNothing) {
    gl_test::MantenDriver();
    IDCGL dc;
    dc.width = 32;
    dc.height = 24;
    ASSERT_TRUE(dc.BeginPaintDib(TRectIG(0, 0, 32, 24), nullptr, 16, 0, nullptr));
    dc.paint_mode = IDC::kPaintOpenGLDevice;
    DString err;
    if (!dc.BeginOpenGL("", err)) GTEST_SKIP() << "no OpenGL ES context: " << err.c_str();
    dc.Activa();
    dc.Clear(TColorIG(255, 0, 0));
    EXPECT_TRUE(dc.SwapOpenGL_To_Rasterizer());
    TDibIG frame;
    ASSERT_TRUE(dc.SavePaintDBuffer(frame, false, 0));
    EXPECT_EQ(frame.GetPixelIndex(31, 23), 0xF800u);

    // (A width of 0 means the size of the attached image, so the height is what shrinks here.)
    dc.height = 0;
    ASSERT_TRUE(dc.BeginOpenGL("", err)) << err.c_str();
    dc.Activa();
    dc.Clear(TColorIG(0, 0, 255));
    EXPECT_FALSE(dc.SwapOpenGL_To_Rasterizer());
    TDibIG vacio;
    EXPECT_FALSE(dc.SavePaintDBuffer(vacio, false, 0));

    IDCGL nuevo;
    nuevo.width = 32;
    nuevo.height = 0;
    ASSERT_TRUE(nuevo.BeginPaintDib(TRectIG(0, 0, 32, 24), nullptr, 16, 0, nullptr));
    nuevo.paint_mode = IDC::kPaintOpenGLDevice;
    EXPECT_FALSE(nuevo.BeginOpenGL("", err));
    EXPECT_STREQ(err.c_str(), "Error in IDCOpenGL::SetWindow, minimized window!");
    EXPECT_FALSE(nuevo.SwapOpenGL_To_Rasterizer());
}

// ---- Horizon clipping

TEST(IDCHorizon, ClipToHorizonFollowsTheLine) {
    TPointIG p(10, 50);
    IDC::ClipToHorizon(p, TPointIG(0, 0), 25);
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 25);
    TPointIG v(7, 50);
    IDC::ClipToHorizon(v, TPointIG(7, 0), 25);
    EXPECT_EQ(v.x, 7);
    EXPECT_EQ(v.y, 25);
    TPointIG h(10, 50);
    IDC::ClipToHorizon(h, TPointIG(0, 50), 25);
    EXPECT_EQ(h.y, 50); // a horizontal line never reaches the row
}

TEST(IDCHorizon, PolygonPointBetweenTwoVisibleOnesIsSplitOrAveraged) {
    // A triangle whose apex lies behind the viewer: visible base at y 0, apex clipped toward each.
    TPointIG pts[4] = {{0, 0}, {40, 80}, {80, 0}, {0, 0}};
    uint8_t vis[4] = {1, 0, 1, 0};
    int n = 3;
    IDC::ClipPolygonToHorizon(n, 40, true, pts, vis, true);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(pts[1].x, 20);
    EXPECT_EQ(pts[1].y, 40);
    EXPECT_EQ(pts[2].x, 60);
    EXPECT_EQ(pts[2].y, 40);
    EXPECT_EQ(pts[3].x, 80);

    TPointIG q[3] = {{0, 0}, {40, 80}, {80, 0}};
    uint8_t vq[3] = {1, 0, 1};
    n = 3;
    IDC::ClipPolygonToHorizon(n, 40, true, q, vq, false);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(q[1].x, 40); // midpoint of (20, 40) and (60, 40)
    EXPECT_EQ(q[1].y, 40);
}

TEST(IDCHorizon, OpenLineHidesPointsBelowTheRow) {
    TPointIG pts[3] = {{0, 0}, {10, 60}, {20, 0}};
    uint8_t vis[3] = {1, 1, 1};
    int n = 3;
    IDC::ClipPolygonToHorizon(n, 30, false, pts, vis, false);
    EXPECT_EQ(vis[1], 0);
    EXPECT_EQ(pts[1].y, 30);
    EXPECT_EQ(pts[1].x, 5); // toward its first neighbour
}

} // namespace
