// The OpenGL context's call sequences, checked on a recording entry-point table: projection, texture
// tiles, fog, solids, pens, clears, wide-line strips, polygon triangulation and texture uploads.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/dib.h"
#include "graphics/idc_opengl.h"
#include "opengl_test_support.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"

using gl_test::G;

namespace {

class OpenGLCalls : public ::testing::Test {
protected:
    void SetUp() override {
        G().Limpia();
        IDCOpenGL::ResetTextureState();
    }
    IDCOpenGL ctx{&gl_test::TablaGrabadora()};
};

TEST_F(OpenGLCalls, PerspectiveSetsTheFrustum) {
    ctx.Perspective(60, 2, 1, 1000);
    ASSERT_EQ(G().llamadas.size(), 1u);
    EXPECT_EQ(G().llamadas[0], "glFrustumf(-1.1547,1.1547,-0.57735,0.57735,1,1000)");
}

// A minimized or empty client area is refused before EGL or GL is touched: a surface of no pixels
// has the driver write past a buffer of zero bytes.
TEST_F(OpenGLCalls, EmptyClientAreaIsRefusedBeforeAnyCall) {
    const TRectIG casos[] = {TRectIG(0, 0, 40, 0),  TRectIG(0, 0, 0, 40),  TRectIG(0, 0, 0, 0),
                             TRectIG(0, 0, -5, 10), TRectIG(0, 0, 10, -5), TRectIG(20, 0, 10, 40)};
    for (int kind : {IDCOpenGL::kSurfaceWindow, IDCOpenGL::kSurfaceBitmap, IDCOpenGL::kSurfacePbuffer})
        for (const TRectIG& r : casos) {
            G().Limpia();
            DString err;
            EXPECT_FALSE(ctx.SetDC(nullptr, nullptr, nullptr, r, 1024, err, kind, ""));
            EXPECT_STREQ(err.c_str(), "Error in IDCOpenGL::SetWindow, minimized window!");
            EXPECT_TRUE(G().llamadas.empty())
                << kind << ": " << r.left << "," << r.right << "x" << r.bottom << " " << G().llamadas.front();
        }
    G().Limpia();
    DString err;
    const int bits = 16;
    EXPECT_FALSE(ctx.SetWindow(nullptr, &bits, nullptr, TRectIG(0, 0, 40, 0), 1024, err, ""));
    EXPECT_STREQ(err.c_str(), "Error in IDCOpenGL::SetWindow, minimized window!");
    EXPECT_EQ(G().Cuenta("egl"), 0);
    EXPECT_EQ(G().Cuenta("gl"), 0);
}

TEST_F(OpenGLCalls, TextureTileSelectsOneQuadtreeCell) {
    ASSERT_TRUE(ctx.SetTextureTile(2, 0, 2, 1));
    // Texture matrix: scale 0.5, translate (0, 1), scale 0.5, translate (1, 0) maps 0..1 onto
    // x 0.25..0.5 and y 0.5..0.75.
    const std::vector<std::string> esperado = {"glMatrixMode",        "glLoadIdentity",      "glScalef(0.5,0.5,1)",
                                               "glTranslatef(0,1,0)", "glScalef(0.5,0.5,1)", "glTranslatef(1,0,0)",
                                               "glMatrixMode"};
    EXPECT_EQ(G().llamadas, esperado);
    auto mapea = [](double u) {
        // Applying the calls in order to a coordinate: M = S T S T, p' = M p.
        double x = u, y = u;
        x = 0.5 * (x + 1);
        y = 0.5 * (y + 0);
        x = 0.5 * (x + 0);
        y = 0.5 * (y + 1);
        return std::make_pair(x, y);
    };
    EXPECT_DOUBLE_EQ(mapea(0).first, 0.25);
    EXPECT_DOUBLE_EQ(mapea(1).first, 0.5);
    EXPECT_DOUBLE_EQ(mapea(0).second, 0.5);
    EXPECT_DOUBLE_EQ(mapea(1).second, 0.75);
    G().Limpia();
    EXPECT_FALSE(ctx.SetTextureTile(0, 0, 0, 0));
    EXPECT_FALSE(ctx.SetTextureTile(21, 0, 0, 0));
    EXPECT_TRUE(G().llamadas.empty());
}

TEST_F(OpenGLCalls, FogWithoutDepthChangesNothing) {
    TFogIG fog;
    fog.start = 5;
    fog.end = 5;
    ctx.SetFog(true, fog);
    EXPECT_TRUE(G().llamadas.empty());
    fog.end = 50;
    ctx.SetFog(true, fog);
    EXPECT_TRUE(G().Tiene("glFogf(" + std::to_string(GL_FOG_END) + ",50)"));
    EXPECT_EQ(G().llamadas.back(), "glEnable");
}

// The fog and the clear of one colour give the driver the same channels (bytes over 256, as every colour of
// this context), so that far ground fogged into the ground colour meets the cleared ground without a seam.
TEST_F(OpenGLCalls, TheFogClearsToTheColourAClearOfItGives) {
    for (const TColorIG c : {TColorIG(255, 255, 255), TColorIG(236, 232, 224), TColorIG(0, 128, 1)}) {
        G().Limpia();
        ctx.Clear(&c);
        const std::string borrado = G().llamadas.front();
        TFogIG fog;
        fog.color = c;
        fog.start = 10;
        fog.end = 50;
        G().Limpia();
        ctx.SetFog(true, fog);
        ASSERT_FALSE(G().llamadas.empty());
        EXPECT_EQ(G().llamadas.front(), borrado) << std::hex << c.col;
    }
}

TEST_F(OpenGLCalls, SphereQuadCountsByDivisions) {
    const struct { int d, quads; } casos[] = {{2, 8 * 4}, {3, 13 * 7}};
    for (auto c : casos) {
        G().Limpia();
        ctx.DrawSphere(vector3D(0, 0, 0), 1, TColorIG(255, 0, 0), c.d);
        EXPECT_EQ(G().Cuenta("glDrawArrays(" + std::to_string(GL_TRIANGLE_FAN) + ",4)"), c.quads) << c.d;
    }
}

TEST_F(OpenGLCalls, StandingIconScaleZeroDrawsNothing) {
    TDibIG icono;
    ASSERT_TRUE(icono.Crea(16, 16, 16));
    ctx.DrawIcon3D(vector3D(1, 2, 3), 0, 0, 1, 1.0, icono, 0);
    EXPECT_TRUE(G().llamadas.empty());
}

TEST_F(OpenGLCalls, TiltedIconStandsOnAPole) {
    TDibIG icono;
    ASSERT_TRUE(icono.Crea(16, 16, 16));
    ctx.DrawIcon3D(vector3D(0, 0, 0), 1, 0, 1, 1.0, icono, 0);
    ASSERT_GE(G().dibujos.size(), 2u);
    // The pole: a line from the foot to 10 units up.
    const auto& polo = G().dibujos[0];
    EXPECT_EQ(polo.modo, GLenum(GL_LINES));
    EXPECT_EQ(polo.v, (std::vector<double>{0, 0, 0, 0, 0, 10}));
    // The 12 x 12 icon centred 16 units up.
    const auto& quad = G().dibujos[1];
    EXPECT_EQ(quad.modo, GLenum(GL_TRIANGLE_FAN));
    EXPECT_EQ(quad.v, (std::vector<double>{-6, 0, 22, 6, 0, 22, 6, 0, 10, -6, 0, 10}));
}

TEST_F(OpenGLCalls, ConeStraightDownTurnsAboutX) {
    ctx.DrawCone(vector3D(0, 0, 0), vector3D(0, 0, -5), 1, 0, TColorIG(0, 0, 255), nullptr);
    EXPECT_TRUE(G().Tiene("glRotatef(180,1,0,0)"));
    // The light is back as it was.
    EXPECT_NEAR(ctx.light.direccion.y, -0.7071, 1e-4);
    EXPECT_NEAR(ctx.light.direccion.z, 0.7071, 1e-4);
    EXPECT_EQ(G().Cuenta("glDrawArrays"), 16);
}

TEST_F(OpenGLCalls, SoftPenStylesThinTheWidth) {
    const struct {
        int style, width, expected;
    } casos[] = {{1236, 12, 9}, {1236, 5, 2}, {1236, 3, 1}, {1237, 20, 5}, {1237, 9, 5}, {1237, 2, 1}, {0, 7, 7}};
    for (auto c : casos) {
        ctx.SetPen(TColorIG(0, 0, 0), c.width, c.style, nullptr, TColorIG(0xFFFFFFFFu));
        EXPECT_EQ(ctx.LineWidth(), c.expected) << c.style << " " << c.width;
    }
}

TEST_F(OpenGLCalls, ClearWithWhiteUses0996AndAlphaZero) {
    const TColorIG blanco(255, 255, 255);
    ctx.Clear(&blanco);
    EXPECT_EQ(G().llamadas[0], "glClearColor(0.99609,0.99609,0.99609,0)");
}

TEST_F(OpenGLCalls, PolygonFlagsRecordTheShape) {
    const TPointIG ele[6] = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};
    uint8_t flags = 0;
    ctx.PolygonTriangulated(ele, 6, nullptr, 0, &flags);
    EXPECT_EQ(flags & 3, 2);
    // Four triangles cover the L.
    EXPECT_EQ(G().Cuenta("glDrawArrays(" + std::to_string(GL_TRIANGLES) + ",3)"), 4);

    // The same L walked the other way, and with its winding given, is cut the same.
    const TPointIG eleInv[6] = {{0, 30}, {10, 30}, {10, 10}, {20, 10}, {20, 0}, {0, 0}};
    for (uint8_t winding : {uint8_t(0), uint8_t(4)}) {
        G().Limpia();
        flags = winding;
        ctx.PolygonTriangulated(eleInv, 6, nullptr, 0, &flags);
        EXPECT_EQ(flags & 3, 2);
        EXPECT_EQ(G().Cuenta("glDrawArrays(" + std::to_string(GL_TRIANGLES) + ",3)"), 4);
    }

    const TPointIG hex[6] = {{10, 0}, {20, 0}, {30, 10}, {20, 20}, {10, 20}, {0, 10}};
    flags = 0;
    ctx.PolygonTriangulated(hex, 6, nullptr, 0, &flags);
    EXPECT_EQ(flags & 3, 1);
    G().Limpia();
    ctx.PolygonTriangulated(hex, 6, nullptr, 0, &flags);
    EXPECT_EQ(G().Cuenta("glDrawArrays(" + std::to_string(GL_TRIANGLE_FAN) + ",6)"), 1);
}

TEST_F(OpenGLCalls, SelfCrossingOutlineEnds) {
    // A pentagram drawn in one stroke crosses itself; the walk must stop.
    const TPointIG estrella[5] = {{50, 0}, {80, 90}, {0, 35}, {100, 35}, {20, 90}};
    uint8_t flags = 0;
    ctx.PolygonTriangulated(estrella, 5, nullptr, 0, &flags);
    EXPECT_EQ(flags & 3, 2);
    const TPointIG ocho[6] = {{0, 0}, {10, 10}, {20, 0}, {20, 10}, {10, 0}, {0, 10}};
    ctx.PolygonTriangulated(ocho, 6, nullptr, 0, &flags);
    SUCCEED();
}

// The strip of the last glDrawArrays as points.
std::vector<std::pair<double, double>> Tira() {
    std::vector<std::pair<double, double>> r;
    const auto& v = G().dibujos.back().v;
    for (size_t i = 0; i + 1 < v.size(); i += 2)
        r.push_back({v[i], v[i + 1]});
    return r;
}

TEST_F(OpenGLCalls, WideTwoPointLineHasPointedEnds) {
    ctx.SetPen(TColorIG(0, 0, 0), 7, 0, nullptr, TColorIG(0xFFFFFFFFu));
    const TPointIG pts[2] = {{10, 20}, {50, 20}};
    ctx.Polyline(pts, 2, nullptr, false);
    ASSERT_EQ(G().dibujos.back().modo, GLenum(GL_TRIANGLE_STRIP));
    auto t = Tira();
    ASSERT_EQ(t.size(), 6u);
    // Caps: round(7 * 40 / 40) >> 1 = 3 pixels beyond each end on the line.
    EXPECT_EQ(t.front(), std::make_pair(7.0, 20.0));
    EXPECT_EQ(t.back(), std::make_pair(53.0, 20.0));
    // Half a width across at each point.
    EXPECT_NEAR(std::fabs(t[1].second - 20), 3.5, 1e-6);
    EXPECT_NEAR(std::fabs(t[2].second - 20), 3.5, 1e-6);
    EXPECT_DOUBLE_EQ(t[1].first, 10);
}

TEST_F(OpenGLCalls, ClosedSquareIsBevelledAndFortyFiveDegreesMitred) {
    ctx.SetPen(TColorIG(0, 0, 0), 10, 0, nullptr, TColorIG(0xFFFFFFFFu));
    const TPointIG cuadro[5] = {{10, 10}, {60, 10}, {60, 60}, {10, 60}, {10, 10}};
    ctx.Polyline(cuadro, 5, nullptr, false);
    // Closed: starts at the first point, no caps, five corners of three pairs each.
    auto t = Tira();
    EXPECT_EQ(t.size(), 1u + 5 * 6);
    EXPECT_EQ(t.front(), std::make_pair(10.0, 10.0));

    const TPointIG codo[3] = {{0, 0}, {40, 0}, {80, 40}};
    ctx.Polyline(codo, 3, nullptr, false);
    // The 45-degree turn is one mitred pair: 1 + 2 + 2 + 2 + 1 vertices.
    EXPECT_EQ(Tira().size(), 8u);
}

TEST_F(OpenGLCalls, WideLineDropsPointsCloserThanAQuarterWidth) {
    ctx.SetPen(TColorIG(0, 0, 0), 20, 0, nullptr, TColorIG(0xFFFFFFFFu));
    std::vector<TPointIG> pts;
    for (int i = 0; i <= 10; ++i)
        pts.push_back(TPointIG(i * 4, 0));
    ctx.Polyline(pts.data(), int(pts.size()), nullptr, false);
    // Points 4 apart, minimum 5: every second point goes; 6 points give 2 caps and 6 pairs.
    EXPECT_EQ(Tira().size(), 2u + 6 * 2);
}

TEST_F(OpenGLCalls, PolylineOfOnePointDrawsNothing) {
    const TPointIG p[1] = {{3, 3}};
    ctx.Polyline(p, 1, nullptr, false);
    EXPECT_TRUE(G().llamadas.empty());
}

TEST_F(OpenGLCalls, NonFiniteViewMatricesAreIgnored) {
    TMatriz4 m, p;
    m.m[0][0] = std::nan("");
    ctx.SetViewMatrices(m, p, false, false);
    EXPECT_TRUE(G().llamadas.empty());
}

// ---- Textures

TEST_F(OpenGLCalls, FirstNonPowerOfTwoRefusalForcesPowerOfTwoSides) {
    test_support::TempFolder dir;
    test_support::CapturedProgramLog log(dir.Path("log.txt"));
    TDibIG bmp;
    ASSERT_TRUE(bmp.Crea(100, -60, 16));
    G().errores = {0, 0, 0, GL_INVALID_VALUE}; // the three clearing reads, then the upload's answer
    ASSERT_TRUE(ctx.BindTexture(bmp, false, false));
    ASSERT_EQ(G().subidas.size(), 2u);
    EXPECT_EQ(G().subidas[0], std::make_pair(100, 60));
    EXPECT_EQ(G().subidas[1], std::make_pair(128, 64));
    EXPECT_TRUE(IDCOpenGL::ForcingPowerOfTwo());
    const std::string texto = log.Text();
    EXPECT_NE(texto.find("IDCOpenGL primera textura NOPOT2: 100 x 60"), std::string::npos);
    EXPECT_NE(texto.find("errT=1281 => Activando wFORCE_TEXTURES_2N2M"), std::string::npos);
    // The caller's bitmap keeps its size; a later one goes up resized at once.
    EXPECT_EQ(bmp.AHeight(), 60);
    TDibIG otro;
    ASSERT_TRUE(otro.Crea(100, -60, 16));
    ASSERT_TRUE(ctx.BindTexture(otro, false, false));
    EXPECT_EQ(G().subidas.back(), std::make_pair(128, 64));
}

TEST_F(OpenGLCalls, BitmapsOverTheLimitGetNoTexture) {
    TDibIG bmp;
    ASSERT_TRUE(bmp.Crea(4096, -10, 16));
    EXPECT_FALSE(ctx.BindTexture(bmp, false, false));
    EXPECT_FALSE(ctx.DrawBitmapOK(TRectIG(0, 0, 10, 10), TRectIG(0, 0, 4096, 10), bmp, nullptr, -1));
    EXPECT_TRUE(G().subidas.empty());
    EXPECT_EQ(G().Cuenta("glDrawElements"), 0);
}

TEST_F(OpenGLCalls, ElevenFailingUploadsLogTenLinesAndWarn) {
    test_support::TempFolder dir;
    test_support::CapturedProgramLog log(dir.Path("log.txt"));
    int avisos = 0;
    Warning_Orvandal_SetReceiver(
        [](void* u, int code, const char*, int) {
            if (code == IDCOpenGL::kWarningTextura) ++*static_cast<int*>(u);
        },
        &avisos);
    for (int i = 0; i < 11; ++i) {
        TDibIG bmp;
        ASSERT_TRUE(bmp.Crea(64, -64, 16));
        G().errores = {0, 0, 0, GL_OUT_OF_MEMORY};
        EXPECT_FALSE(ctx.BindTexture(bmp, false, false));
        EXPECT_EQ(bmp.textureName, 0u);
    }
    Warning_Orvandal_SetReceiver(nullptr, nullptr);
    const std::string texto = log.Text();
    size_t n = 0;
    for (size_t p = texto.find("glTexImage2D err=1285"); p != std::string::npos;
         p = texto.find("glTexImage2D err=1285", p + 1))
        ++n;
    // Ten failures are logged, each once as its line and once as its warning.
    EXPECT_EQ(n, 20u);
    EXPECT_EQ(avisos, 10);
    // Each failed name was given back.
    EXPECT_EQ(G().Cuenta("glDeleteTextures"), 11);
}

TEST_F(OpenGLCalls, TextureFreedOnAWorkerIsDeletedAtTheNextFrame) {
    auto bmp = std::make_unique<TDibIG>();
    ASSERT_TRUE(bmp->Crea(32, -32, 16));
    ASSERT_TRUE(ctx.BindTexture(*bmp, false, false));
    const uint32_t name = bmp->textureName;
    ASSERT_NE(name, 0u);
    std::thread t([&] { bmp.reset(); });
    t.join();
    EXPECT_EQ(IDCOpenGL::PendingTextureDeletes(), 1);
    EXPECT_EQ(G().Cuenta("glDeleteTextures"), 0);
    ctx.BeginFrame();
    EXPECT_TRUE(G().Tiene("glDeleteTextures(" + std::to_string(name) + ")"));
    EXPECT_EQ(IDCOpenGL::PendingTextureDeletes(), 0);
}

TEST_F(OpenGLCalls, RegionTextureUploadsItsSquareImage) {
    TDibIG bmp;
    ASSERT_TRUE(bmp.Crea(100, -60, 24));
    TTexturaIG rec;
    DString err;
    ASSERT_TRUE(ctx.CreateRegionTexture(bmp, nullptr, rec, 24, err)) << err.c_str();
    ASSERT_EQ(G().subidas.size(), 1u);
    // The region goes into a 128 x 128 image: that image's sides are uploaded.
    EXPECT_EQ(G().subidas[0], std::make_pair(128, 128));
    EXPECT_EQ(rec.kind, 2);
    const TRectIG fuera(200, 200, 300, 300);
    EXPECT_FALSE(ctx.CreateRegionTexture(bmp, &fuera, rec, 24, err));
    EXPECT_STREQ(err.c_str(), "TextureError: No rect intersection");
}

} // namespace
