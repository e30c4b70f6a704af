// The geographic drawing context: its projection and the ones it keeps, conversions with their
// failures, the per-row and per-point scales, rectangle visibility and the moving map's scale.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/geodesy/datum_table.h"
#include "geodesy/idc_coord.h"
#include "settings/config.h"
#include "test_support/tm_view.h"

namespace {

TPuntoCoord Punto(double lon, double lat) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    return p;
}

TProyeccion TM(double lon0) {
    Carga_Tabla_Datums();
    TProyeccion tm;
    tm.Crea_TM(lon0);
    return tm;
}

// An 800 x 480 plan view of a transverse Mercator on meridian 0 with (0, 0) at the centre.
struct Plano {
    IDCcoord dc;
    explicit Plano(float s = 2.0f) {
        dc.width = 800;
        dc.height = 480;
        EXPECT_TRUE(test_support::VistaTM(dc, s, 400, 240));
    }
};

TEST(IDCcoord, AnEqualProjectionKeepsTheObjectAndTheEleventhReplacementDropsTheOldest) {
    IDCcoord dc;
    dc.SetProyeccion(TM(0.0));
    TProyeccion* primera = dc.GetProyeccion();
    ASSERT_NE(primera, nullptr);
    dc.SetProyeccion(TM(0.0));
    EXPECT_EQ(dc.GetProyeccion(), primera);
    EXPECT_EQ(dc.ProyeccionesAnteriores(), 0);

    for (int i = 1; i <= 11; ++i)
        dc.SetProyeccion(TM(double(i)));
    EXPECT_EQ(dc.ProyeccionesAnteriores(), IDCcoord::kMaxProyeccionesAnteriores);
    // Kept: the projections of meridians 1 .. 10; meridian 0's was deleted.
    ASSERT_NE(dc.ProyeccionAnterior(0), nullptr);
    EXPECT_TRUE(dc.ProyeccionAnterior(0)->Igual(TM(1.0)));
    EXPECT_TRUE(dc.GetProyeccion()->Igual(TM(11.0)));

    TProyeccion tm = TM(11.0);
    EXPECT_EQ(dc.GetProyeccionId(), tm.GetCodigo());
    dc.BorraProyeccion();
    EXPECT_EQ(dc.GetProyeccion(), nullptr);
    EXPECT_EQ(dc.GetProyeccionId(), 0);
}

TEST(IDCcoord, WithoutAProjectionNothingConvertsAndSentinelsAreLeft) {
    IDCcoord dc;
    double x = 0, y = 0;
    EXPECT_FALSE(dc.GeoToScreenReal(Punto(1, 1), x, y));
    EXPECT_EQ(x, IDCcoord::kPantallaFallida);
    EXPECT_EQ(y, IDCcoord::kPantallaFallida);
    vector3D h;
    EXPECT_FALSE(dc.GeoToScreenD(Punto(1, 1), h));
    EXPECT_EQ(h.z, 1.0);
    TPuntoCoord g = Punto(3, 3);
    EXPECT_FALSE(dc.ScreenToGeoD(10, 10, g));
    EXPECT_FALSE(g.Rellenado());
    EXPECT_FALSE(dc.GetTargetGeo().Rellenado());
    EXPECT_FALSE(dc.UpdateVisibleGround());
}

TEST(IDCcoord, PlanViewRoundTripsAPointThroughTheScreen) {
    Plano v;
    const TPuntoCoord p = Punto(0.001, 0.002);
    double x, y;
    ASSERT_TRUE(v.dc.GeoToScreenReal(p, x, y));
    TPuntoCoord q;
    ASSERT_TRUE(v.dc.ScreenToGeoD(x, y, q));
    // The view's matrix is held in single precision: a few centimetres.
    EXPECT_NEAR(q.Longitud(), 0.001, 5e-7);
    EXPECT_NEAR(q.Latitud(), 0.002, 5e-7);
    // About 111 m per 0.001 degree at 2 pixels per metre: right of and above the centre.
    EXPECT_NEAR(x - 400, 2 * 111.3, 1.0);
    EXPECT_NEAR(240 - y, 2 * 221.1, 1.5);
}

// Far points at a high zoom land beyond what a pixel position holds: clamped and answered false.
TEST(IDCcoord, ScreenPositionsBeyondTheirRangeAreClampedAndFail) {
    Plano v(1000.0f);
    TPointIG p;
    EXPECT_FALSE(v.dc.GeoToScreen(Punto(80.0, 60.0), p));
    EXPECT_LE(std::abs(p.x), TInterfaceGraficoCVAR::kLimitePixel);
    EXPECT_LE(std::abs(p.y), TInterfaceGraficoCVAR::kLimitePixel);
    EXPECT_TRUE(v.dc.GeoToScreen(Punto(0.0001, 0.0001), p));

    TPuntoCoord sin_fijar;
    EXPECT_FALSE(v.dc.GeoToScreen(sin_fijar, p));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TPuntoCoord g;
    EXPECT_FALSE(v.dc.ScreenToGeoD(nan, 3, g));
    EXPECT_FALSE(v.dc.ScreenToGeoD(1e300, 1e300, g));
}

TEST(IDCcoord, PlanViewRowScaleIsTheScaleAtEveryRow) {
    Plano v(2.0f);
    v.dc.UpdateRowScale();
    EXPECT_EQ(v.dc.GetRowScaleShift(), 24);
    for (int fila : {0, 100, 240, 479, 2000, -50}) {
        EXPECT_NEAR(v.dc.GetRowScale(fila), 2.0f, 2.0f * 2e-3f) << fila;
        EXPECT_NEAR(double(v.dc.GetRowScaleFx(fila)) / std::ldexp(1.0, 24), 2.0, 2.0 * 2e-3) << fila;
    }
    EXPECT_EQ(v.dc.GetScaleAt(Punto(0.01, 0.01)), 2.0f);
    EXPECT_EQ(v.dc.GetMetresPer256Px(10), 128);
}

TEST(IDCcoord, PointScaleStaysBetweenItsLimits) {
    IDCcoord dc;
    dc.mode = 2;
    dc.focal = -400.0f;
    // The identity view matrix: depth is z, negative in front of the camera.
    struct Caso {
        double z;
        float escala;
    } casos[] = {{-1000.0, 0.4f},
                 {-100.0, 3.0f},
                 {-1.0, 3.0f},
                 {100.0, 1e-6f},
                 {0.0, 1e-6f},
                 {1e-9, 1e-6f},
                 {std::numeric_limits<double>::quiet_NaN(), 1e-6f},
                 {-std::numeric_limits<double>::infinity(), 1e-6f}};
    for (const Caso& c : casos)
        EXPECT_FLOAT_EQ(dc.GetPointScale(0, 0, c.z, 0), c.escala) << c.z;
    int shift = 0;
    EXPECT_NEAR(dc.GetMetresPerPixelFx(0, 0, -1000.0, 0, shift), 640, 1);
    EXPECT_EQ(shift, 8);
}

TEST(IDCcoord, PlanViewRectangleIsInvisibleOnlyWhenAllCornersLieBeyondOneEdge) {
    Plano v(2.0f);
    // Degrees per pixel near (0, 0) at 2 pixels per metre, along the equator and along the meridian.
    const double px = 1.0 / (2.0 * 111319.5), py = 1.0 / (2.0 * 110574.3);
    struct Caso {
        double x1, y1, x2, y2; // pixels from the centre, y up
        bool visible;
    } casos[] = {{-10, -10, 10, 10, true},     {401, -10, 500, 10, false}, {399, -10, 500, 10, true},
                 {-500, -10, -401, 10, false}, {-10, 245, 10, 300, false}, {-10, -300, 10, -245, false},
                 {-500, -300, 500, 300, true}};
    for (const Caso& c : casos) {
        TRectCoord r(Punto(c.x1 * px, c.y1 * py), Punto(c.x2 * px, c.y2 * py));
        EXPECT_EQ(v.dc.IsRectVisible(r), c.visible) << c.x1 << "," << c.y1;
    }
    EXPECT_FALSE(v.dc.IsRectVisible(TRectCoord()));
}

class IDCcoordAutoZoom : public ::testing::Test {
protected:
    void TearDown() override {
        Config().SetValorDefault("TiempoReal", "Autozoom_MovingMap");
        Config().SetValorDefault("Windows", "UIWindowsWidth");
        Config().SetValorDefault("Windows", "UIWindowsHeight");
    }
};

TEST_F(IDCcoordAutoZoom, ScaleFollowsSpeedModeAndFlightDistance) {
    IDCcoord dc;
    dc.screen_scale = 1.5f;
    bool vuelo = true;
    EXPECT_FLOAT_EQ(dc.AutoZoomScale(0.0f, vuelo, -1, -1, -1, 7.0f), 1.5f / 1.0f);
    EXPECT_FALSE(vuelo);
    EXPECT_NEAR(dc.AutoZoomScale(27.78f, vuelo, -1, -1, -1, 7.0f), 1.5f / 2.777777f, 1e-4);
    EXPECT_FLOAT_EQ(dc.AutoZoomScale(-0.6f, vuelo, -1, -1, -1, 7.0f), -1.0f);
    dc.mode = 1; // the 3D family: 0.5 at rest
    EXPECT_FLOAT_EQ(dc.AutoZoomScale(0.0f, vuelo, -1, -1, -1, 7.0f), 1.5f / 0.5f);
    dc.mode = 0;

    Config().Autozoom_MovingMap = 5;
    EXPECT_FLOAT_EQ(dc.AutoZoomScale(10.0f, vuelo, -1, -1, -1, 7.0f), 1.0f / 2.0f);
    Config().Autozoom_MovingMap = 6;
    EXPECT_FLOAT_EQ(dc.AutoZoomScale(10.0f, vuelo, -1, -1, -1, 7.0f), 7.0f);
    Config().Autozoom_MovingMap = 0;
    EXPECT_FLOAT_EQ(dc.AutoZoomScale(10.0f, vuelo, -1, -1, -1, 7.0f), -1.0f);

    // Flight mode 2 takes the second distance: 5000 m over (480 - 24) / 2 = 228 pixels.
    Config().Autozoom_MovingMap = 2;
    Config().UIWindowsWidth = 800;
    Config().UIWindowsHeight = 480;
    EXPECT_NEAR(dc.AutoZoomScale(10.0f, vuelo, 1.0f, 5000.0f, 1.0f, 7.0f), 1.5f / (5000.0f / 228.0f), 1e-5);
    EXPECT_TRUE(vuelo);
    // Close to the target the speed decides: at least the user's 2 m per pixel does not apply.
    EXPECT_NEAR(dc.AutoZoomScale(0.0f, vuelo, 1.0f, 50.0f, 1.0f, 7.0f), 1.5f, 1e-6);
    EXPECT_FALSE(vuelo);
    // A window smaller than its margin leaves the user's scale.
    Config().UIWindowsHeight = 24;
    EXPECT_NEAR(dc.AutoZoomScale(10.0f, vuelo, 1.0f, 5000.0f, 1.0f, 7.0f), 1.5f / 2.0f, 1e-6);
}

TEST(IDCcoord, DistanceAndScaleAreInverseAndBadValuesGiveZero) {
    Plano v(2.0f);
    const float d = v.dc.DistanceForScale(2.0f);
    EXPECT_NEAR(d, 240.0 / 2.0 / std::tan(M_PI / 6), 1e-3);
    EXPECT_NEAR(v.dc.ScaleForDistance(d), 2.0f, 1e-5);
    EXPECT_EQ(v.dc.ScaleForDistance(0.0f), 0.0f);
    EXPECT_EQ(v.dc.DistanceForScale(0.0f), 0.0f);
    EXPECT_EQ(v.dc.DistanceForScale(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

} // namespace
