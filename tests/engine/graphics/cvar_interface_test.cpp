// Tests of the world-to-screen interface of the drawing contexts: the conversions in the three modes,
// the transform stacks, the fast fixed-point copies against the double path, the guarded divisions, and
// the context's drawing operations that convert through it (depth-following width, 3D move and line).
#include "graphics/cvar_interface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "idc_test_support.h"

namespace {

// A context whose scale grows with the screen row, as a tilted map view's does.
class ContextoPrueba : public IDCvar {
public:
    float escala = 1.0f;
    bool por_fila = false;
    float GetScale() override { return escala; }
    float GetScaleAt(int /*x*/, int y) override { return por_fila ? escala * float(y) / 10.0f : escala; }
};

TMatriz3 Matriz(double a, double b, double c, double d, double e, double f, double g = 0, double h = 0, double i = 1) {
    TMatriz3 m;
    m.m[0][0] = a, m.m[0][1] = b, m.m[0][2] = c;
    m.m[1][0] = d, m.m[1][1] = e, m.m[1][2] = f;
    m.m[2][0] = g, m.m[2][1] = h, m.m[2][2] = i;
    return m;
}

TMatriz3 Escala(const TMatriz3& m, double s) {
    TMatriz3 r;
    TMatriz3::MultiplyScalar(m, r, s);
    return r;
}

TEST(WorldToScreen, IdentityAfterConstructionRoundsToNearest) {
    ContextoPrueba c;
    TPointIG p;
    EXPECT_TRUE(c.cvar(vector2D(10.4, 20.6), p));
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 21);
    vector2D w;
    EXPECT_TRUE(c.cvar_inv(TPointIG(7, 9), w));
    EXPECT_DOUBLE_EQ(w.x, 7.0);
    EXPECT_DOUBLE_EQ(w.y, 9.0);
}

TEST(WorldToScreen, PerspectiveBehindViewerIsFalseButWritten) {
    ContextoPrueba c;
    c.mode = 1;
    // Third component of W x (x, y, 1) = 1 - y: negative for y = 3.
    c.W = Matriz(1, 0, 0, 0, 1, 0, 0, -1, 1);
    vector2D out(0, 0);
    EXPECT_FALSE(c.cvar(vector2D(4, 3), out));
    EXPECT_DOUBLE_EQ(out.x, 4.0 / -2.0);
    EXPECT_DOUBLE_EQ(out.y, 3.0 / -2.0);
    EXPECT_TRUE(c.cvar(vector2D(4, 0.5), out));
    EXPECT_DOUBLE_EQ(out.x, 8.0);
}

TEST(WorldToScreen, Mode2TruncatesWhereMode1Rounds) {
    ContextoPrueba c;
    const vector3D p(10.7, 20.7, 0.0);
    TPointIG q;
    c.mode = 1;
    EXPECT_TRUE(c.cvar(p, q));
    EXPECT_EQ(q.x, 11);
    EXPECT_EQ(q.y, 21);
    c.mode = 2;
    EXPECT_TRUE(c.cvar(p, q));
    EXPECT_EQ(q.x, 10);
    EXPECT_EQ(q.y, 20);
}

TEST(WorldToScreen, ZeroDivisorsAndHugeResultsAreFalseAndClamped) {
    ContextoPrueba c;
    TPointIG q(5, 5);
    // Mode 1 with a third row of zeros: nothing to divide by.
    c.mode = 1;
    c.W = Matriz(1, 0, 0, 0, 1, 0, 0, 0, 0);
    EXPECT_FALSE(c.cvar(vector2D(3, 4), q));
    vector2D v(1, 1);
    EXPECT_FALSE(c.cvar(vector2Df(3, 4), v));
    // Mode 2 with w = 0.
    c.mode = 2;
    c.A.m[3][3] = 0.0;
    EXPECT_FALSE(c.cvar(vector3D(1, 2, 3), q));
    const float tres[3] = {1, 2, 3};
    EXPECT_FALSE(c.cvar(tres, q));
    // Mode 0 with a result far beyond any pixel, and a NaN input.
    c.mode = 0;
    c.W = Matriz(1e300, 0, 0, 0, -1e300, 0);
    EXPECT_FALSE(c.cvar(vector2D(1, 1), q));
    EXPECT_EQ(q.x, TInterfaceGraficoCVAR::kLimitePixel);
    EXPECT_EQ(q.y, -TInterfaceGraficoCVAR::kLimitePixel);
    c.W.SetIdentity();
    EXPECT_FALSE(c.cvar(vector2D(std::numeric_limits<double>::quiet_NaN(), 1), q));
    EXPECT_EQ(q.x, 0);
    // The fast integer form in mode 1 on the float copy with a zero denominator.
    c.mode = 1;
    c.W = Matriz(1, 0, 0, 0, 1, 0, 0, 0, 0);
    c.UpdateFastTransforms(false);
    EXPECT_FALSE(c.cvar(TPointIG(100, 100), q, 4096));
}

TEST(WorldToScreen, PushAndPopRestoreMatricesWithTheirFlags) {
    ContextoPrueba c;
    TMatriz3 base = Matriz(2, 0, 5, 0, 2, 7, 0.001, 0, 1);
    base.projective = 1;
    ASSERT_TRUE(c.PushTransform(base, false, false, 1.0f));
    const TMatriz3 W0 = c.W, Wi0 = c.Wi;
    ASSERT_TRUE(c.PushTransform(Matriz(3, 0, 1, 0, 3, 1), true, true, 1.0f));
    EXPECT_DOUBLE_EQ(c.W.m[0][0], 6.001); // m x W: the new matrix acts on the screen side
    EXPECT_DOUBLE_EQ(c.W.m[0][2], 16.0);
    c.PopTransform();
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(c.W.m[r][k], W0.m[r][k]);
            EXPECT_EQ(c.Wi.m[r][k], Wi0.m[r][k]);
        }
    EXPECT_EQ(c.W.projective, 1);
    EXPECT_EQ(c.Wi.projective, Wi0.projective);
    // A singular matrix stays in force and answers false.
    EXPECT_FALSE(c.PushTransform(Matriz(0, 0, 0, 0, 0, 0), false, false, 1.0f));
    EXPECT_EQ(c.W.m[0][0], 0.0);
    c.PopTransform();
    c.PopTransform();
    EXPECT_EQ(c.W.m[0][0], 1.0);
}

TEST(WorldToScreen, PopTransform3DOnEmptyStacksChangesNothing) {
    ContextoPrueba c;
    c.A.m[0][3] = 12.0;
    c.PopTransform3D();
    EXPECT_EQ(c.A.m[0][3], 12.0);
    ASSERT_TRUE(c.PushTransform3D(Matriz(2, 0, 1, 0, 2, 1), false, false));
    EXPECT_EQ(c.A.m[0][0], 2.0);
    c.PopTransform3D();
    EXPECT_EQ(c.A.m[0][0], 1.0);
    EXPECT_EQ(c.A.m[0][3], 12.0);
    EXPECT_DOUBLE_EQ(c.Ai.m[0][3], -12.0);
}

TEST(WorldToScreen, FastCopiesTakeTheMostBitsThatFit) {
    ContextoPrueba c;
    // A cell row of the identity (4095 x 2^bits) stays within 2^30 up to 18 bits.
    c.UpdateFastTransforms(false);
    EXPECT_EQ(c.fast2D, 1);
    EXPECT_EQ(c.bits2D, 18);
    EXPECT_EQ(c.Wfix[0], 1 << 18);
    // A map scale of 1/16 takes all 22.
    c.W = Matriz(1.0 / 16, 0, 0, 0, 1.0 / 16, 0);
    c.UpdateFastTransforms(false);
    EXPECT_EQ(c.bits2D, 22);
    EXPECT_EQ(c.Wfix[0], 1 << 18);
    // Elements so large that no bit count fits: the float copy serves.
    c.W = Matriz(1e6, 0, 3, 0, 1e6, 4);
    c.UpdateFastTransforms(false);
    EXPECT_EQ(c.fast2D, 0);
    TPointIG q;
    EXPECT_TRUE(c.cvar(TPointIG(2, 3), q, 4096));
    EXPECT_EQ(q.x, 2000003);
    EXPECT_EQ(q.y, 3000004);
}

// The fixed-point and float forms of the cells against the double path, over the 12-bit grid.
TEST(WorldToScreen, FastIntegerFormAgreesWithDoublePathOverCellGrid) {
    struct Caso {
        const char* nombre;
        int modo;
        TMatriz3 W;
        bool un_bit_menos;
    };
    const Caso casos[] = {
        {"identity", 0, Matriz(1, 0, 0, 0, 1, 0), false},
        {"scaled and shifted", 0, Matriz(0.137, 0, 412.5, 0, -0.137, 933.25), false},
        {"rotated", 0, Matriz(0.6, -0.8, 3500, 0.8, 0.6, 50), true},
        {"large scale", 0, Matriz(9.5, 0, -3000, 0, 9.5, -2000), false},
        // A projective W may be scaled freely; the fixed path divides 2^30 by the third component, so
        // the map view scales W to keep that component near 1/4.
        {"perspective", 1, Escala(Matriz(0.2, 0, 10, 0, 0.25, 5, 0, 0.0001, 1), 0.25), false},
        {"perspective turned", 1, Escala(Matriz(0.1, 0.05, 300, -0.05, 0.1, 200, 0.00002, 0.00005, 1), 0.25), false},
    };
    for (const Caso& k : casos) {
        ContextoPrueba c;
        c.mode = k.modo;
        c.W = k.W;
        c.UpdateFastTransforms(k.un_bit_menos);
        int peor = 0;
        for (int y = 0; y <= 4095; y += 91)
            for (int x = 0; x <= 4095; x += 87) {
                TPointIG rapido, exacto;
                c.cvar(TPointIG(x, y), rapido, 4095);
                c.cvar(vector2D(x, y), exacto);
                peor = std::max({peor, std::abs(rapido.x - exacto.x), std::abs(rapido.y - exacto.y)});
            }
        // Screen coordinates are positive here, where rounding and the fixed path's flooring differ by
        // at most one pixel; the perspective division of the fixed path adds one more.
        EXPECT_LE(peor, k.modo == 0 ? 1 : 2) << k.nombre << " bits " << c.bits2D << " fast " << c.fast2D;
    }
}

// ---- The context's drawing operations through the interface --------------------------------------------

int PixelesEnFila(const idctest::Canvas& lienzo, int y) {
    int n = 0;
    for (int x = 0; x < lienzo.w; ++x)
        n += lienzo.at(x, y) != 0;
    return n;
}

TEST(WorldToScreen, DepthWidthFollowsTheScaleOfEachRow) {
    idctest::Canvas lienzo(64, 64);
    ContextoPrueba c;
    c.BeginPaintRasterizer(&lienzo.r);
    c.por_fila = true;
    c.SetPen(TColorIG(255, 255, 255), 1);
    const TPointIG pts[2] = {TPointIG(32, 4), TPointIG(32, 60)};
    // Width at a row = row / 10 x 2 metres, at least 1.
    c.PolylineDepthWidth(pts, 2, 2.0f, 1);
    EXPECT_LT(PixelesEnFila(lienzo, 8), PixelesEnFila(lienzo, 56));
    EXPECT_GE(PixelesEnFila(lienzo, 56), 9);
    // Fewer than two points draw nothing.
    idctest::Canvas vacio(16, 16);
    c.BeginPaintRasterizer(&vacio.r);
    c.PolylineDepthWidth(pts, 1, 2.0f, 1);
    for (int y = 0; y < 16; ++y)
        EXPECT_EQ(PixelesEnFila(vacio, y), 0);
    c.BeginPaintRasterizer(nullptr);
}

TEST(WorldToScreen, MoveAndLineTo3DConvertThroughTheTransform) {
    idctest::Canvas lienzo(40, 40);
    ContextoPrueba c;
    c.BeginPaintRasterizer(&lienzo.r);
    c.W = Matriz(2, 0, 0, 0, 2, 0);
    c.SetPen(TColorIG(255, 255, 255), 1);
    c.MoveTo3D(2.0, 5.0, 0.0);
    c.LineTo3D(15.0, 5.0, 0.0);
    EXPECT_NE(lienzo.at(4, 10), 0);
    EXPECT_NE(lienzo.at(28, 10), 0);
    EXPECT_EQ(lienzo.at(4, 5), 0);
    c.BeginPaintRasterizer(nullptr);
}

} // namespace
