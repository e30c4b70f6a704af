// The map view context and its pointer state machine: zoom limits, user changes, rotation and tilt,
// the camera, smooth centring, repaint requests, the perspective geometry, gestures with a stepped
// clock, the sky band's settings and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "base/time_values.h"
#include "engine/geodesy/datum_table.h"
#include "geodesy/other_projections.h"
#include "geodesy/transverse_mercator.h"
#include "settings/config.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"
#include "viewer/map_view_context.h"
#include "viewer_test_clock.h"

namespace {

// An 800 x 480 device context on a transverse Mercator through Monaco, 1 pixel per metre, with a
// stepped clock; it counts its repaint requests.
class MapView : public ::testing::Test {
protected:
    void SetUp() override {
        g_tick = 1000;
        GetTickCountAdv_SetSource(Reloj);
        Carga_Tabla_Datums();
        TProyeccion tm;
        tm.Crea_TM(7.4246);
        dc.width = 800;
        dc.height = 480;
        dc.SetProyeccion(tm);
        dc.BindWindow(nullptr, nullptr);
        dc.invalidaVentana = [this](bool inmediato) { peticiones.push_back(inmediato); };
        dc.CenterOn(kMonaco, 1.0f);
    }
    void TearDown() override {
        GetTickCountAdv_SetSource(nullptr);
        Config().SetValorDefault("TiempoReal", "Time_To_Recenter");
        Config().SetValorDefault("Vistas", "Preferred_3Dmode");
        Config().SetValorDefault("3D", "Dibujo_Fondo_3D");
        Config().SetValorDefault("3D", "Tipo_Fondo_3D");
    }
    // The geographic point under a screen point.
    TPuntoCoord Bajo(int x, int y) {
        TPuntoCoord p;
        EXPECT_TRUE(dc.ScreenToGeoD(x, y, p)) << x << "," << y;
        return p;
    }
    static double Metros(const TPuntoCoord& a, const TPuntoCoord& b) { return a.Distancia(b, 1); }
    // A perspective view tilted by the pitch.
    void Perspectiva(float pitch) {
        ASSERT_TRUE(dc.SetCamera(1, kMonaco, kMonaco, 0.0f, pitch));
        dc.cameraDistance = 600.0f;
        dc.ScaleFromDistance();
        dc.UpdateCamera();
    }

    IDC_RazudiRAZ dc;
    std::vector<bool> peticiones;
};

TEST_F(MapView, CentreLandsInTheMiddleAtTheAskedScale) {
    double x, y;
    ASSERT_TRUE(dc.GeoToScreenReal(kMonaco, x, y));
    EXPECT_NEAR(x, 400.0, 1e-6);
    EXPECT_NEAR(y, 240.0, 1e-6);
    EXPECT_NEAR(dc.GetScale(), 1.0f, 1e-6);
    // 100 pixels east are 100 m (the projection's scale factor is 1 on its meridian; the distance is
    // measured on the sphere).
    EXPECT_NEAR(Metros(Bajo(400, 240), Bajo(500, 240)), 100.0, 0.5);
    // North is up.
    EXPECT_GT(Bajo(400, 100).Latitud(), kMonaco.Latitud());
}

// Monaco points projected by PROJ (Debian proj-bin 9.1.1), the degrees being those the points' fixed-point
// words hold (7.4246, 43.7347 is held as 7.424600142986, 43.734700083733):
//   echo "lon lat 0 0" | cct -d 4 +proj=utm +zone=32 +ellps=WGS84 +approx
//   echo "lon lat 0 0" | cct -d 4 +proj=merc +ellps=WGS84
// The plan view at 2 pixels per metre centred on the first point puts each at 2 x its offset.
TEST_F(MapView, PlanViewPositionsAgreeWithPROJ) {
    struct Caso {
        double lon, lat, utm_e, utm_n, merc_e, merc_n;
    } casos[] = {
        {7.4246, 43.7347, 373131.5348, 4843613.1948, 826502.7073, 5394928.4806},
        {7.4100, 43.7250, 371935.0891, 4842558.3236, 824877.4314, 5393439.4044},
        {7.4390, 43.7480, 374319.0215, 4845068.4140, 828105.7015, 5396970.6004},
    };
    for (int tipo = 0; tipo < 2; ++tipo) {
        TProyeccion pr;
        if (tipo == 0)
            pr.Asigna(std::make_unique<TProyeccionUTM>(32, true));
        else
            pr.Asigna(std::make_unique<TProyeccionMercatorElliptical>());
        dc.SetProyeccion(pr);
        dc.CenterOn(Punto(casos[0].lon, casos[0].lat), 2.0f);
        for (const Caso& c : casos) {
            const double e = tipo == 0 ? c.utm_e - casos[0].utm_e : c.merc_e - casos[0].merc_e;
            const double n = tipo == 0 ? c.utm_n - casos[0].utm_n : c.merc_n - casos[0].merc_n;
            double x, y;
            ASSERT_TRUE(dc.GeoToScreenReal(Punto(c.lon, c.lat), x, y));
            EXPECT_NEAR(x, 400.0 + 2.0 * e, 0.01) << tipo << " " << c.lon;
            EXPECT_NEAR(y, 240.0 - 2.0 * n, 0.01) << tipo << " " << c.lat;
        }
    }
}

TEST_F(MapView, ZoomStopsAtItsLimitsAndSaysSo) {
    for (int i = 0; i < 40 && dc.CanZoomIn(); ++i)
        dc.ZoomBy(2.0f, nullptr);
    EXPECT_FALSE(dc.CanZoomIn());
    // 480 pixels high, the camera's 10 m floor stops the zoom first.
    EXPECT_NEAR(dc.GetScale(), dc.ScaleForDistance(10.0f), 1e-4);
    dc.height = 1200;
    dc.ZoomBy(2.0f, nullptr);
    EXPECT_FLOAT_EQ(dc.GetScale(), 50.0f);
    EXPECT_FALSE(dc.CanZoomIn());
    dc.ZoomBy(0.5f, nullptr);
    EXPECT_TRUE(dc.CanZoomIn());
    for (int i = 0; i < 80 && dc.CanZoomOut(); ++i)
        dc.ZoomBy(0.25f, nullptr);
    EXPECT_FALSE(dc.CanZoomOut());
    EXPECT_FLOAT_EQ(dc.GetScale(), 2e-5f);
    // Bad factors change nothing.
    dc.ZoomBy(std::numeric_limits<float>::quiet_NaN(), nullptr);
    dc.ZoomBy(-3.0f, nullptr);
    dc.ZoomBy(0.0f, nullptr);
    EXPECT_FLOAT_EQ(dc.GetScale(), 2e-5f);
}

TEST_F(MapView, DragsOfUpToFivePixelsAreNoUserChange) {
    struct Caso {
        int dx;
        bool cambio;
    } casos[] = {{5, false}, {-5, false}, {6, true}, {-6, true}};
    for (const Caso& c : casos) {
        dc.userChanges = 0;
        dc.OnMouseDown(0, TPointIG(300, 200), 0);
        dc.OnMouseMove(0, TPointIG(300 + c.dx, 200), true, 0, false);
        EXPECT_EQ(dc.userChanges != 0, c.cambio) << c.dx;
        dc.OnMouseUp(0, TPointIG(300 + c.dx, 200), 10, false);
    }
    // The pan moved the map with the finger: the point under (300, 200) is now under (294, 200).
    dc.CenterOn(kMonaco, 1.0f);
    const TPuntoCoord antes = Bajo(300, 200);
    dc.OnMouseDown(0, TPointIG(300, 200), 0);
    dc.OnMouseMove(0, TPointIG(250, 260), true, 0, false);
    double x, y;
    ASSERT_TRUE(dc.GeoToScreenReal(antes, x, y));
    EXPECT_NEAR(x, 250.0, 0.05);
    EXPECT_NEAR(y, 260.0, 0.05);
}

TEST_F(MapView, AUserPanStoresThreeAndTheRecentreTimeDefaultsFarAhead) {
    TTempsUTC ahora;
    ahora.Set_Ahora();
    dc.MarkUserChange(1);
    EXPECT_EQ(dc.userChanges, 3);
    EXPECT_NEAR(dc.recentreTime.Segs1970() - ahora.Segs1970(), 100000.0, 2.0);
    Config().Time_To_Recenter = 30;
    dc.MarkUserChange(2);
    EXPECT_EQ(dc.userChanges, 3);
    EXPECT_NEAR(dc.recentreTime.Segs1970() - ahora.Segs1970(), 30.0, 2.0);
    dc.MarkUserChange(12);
    EXPECT_EQ(dc.userChanges, 15);
}

TEST_F(MapView, RotationDragsTurnOneRadianPer300PixelsAndKeepThePitchInRange) {
    dc.RotateBy(vector2D(300, 300), false);
    EXPECT_NEAR(dc.heading, 1.0f, 1e-6);
    EXPECT_EQ(dc.pitch, 0.0f); // the plan view ignores the vertical part
    EXPECT_EQ(dc.userChanges & 12, 12);
    dc.RotateBy(vector2D(-600, 0), false);
    EXPECT_NEAR(dc.heading, 2 * M_PI - 1.0, 1e-5);

    Perspectiva(0.5f);
    dc.RotateBy(vector2D(0, 3000), false);
    EXPECT_FLOAT_EQ(dc.pitch, 1.39f);
    dc.RotateBy(vector2D(0, -6000), false);
    EXPECT_FLOAT_EQ(dc.pitch, 0.0f);
    dc.RotateBy(vector2D(std::numeric_limits<double>::infinity(), 0), false);
    EXPECT_TRUE(std::isfinite(dc.heading));
}

TEST_F(MapView, ACameraCloserThanTenMetresIsPushedBack) {
    dc.clampZoom = false;
    dc.ZoomBy(1000.0f, nullptr);
    EXPECT_FLOAT_EQ(dc.cameraDistance, 10.0f);
    EXPECT_NEAR(dc.GetScale(), dc.ScaleForDistance(10.0f), 1e-4);
    EXPECT_LT(dc.GetScale(), 1000.0f);
}

TEST_F(MapView, SmoothCentringTakesThreeSecondsAndRestartsFromWhereItIs) {
    const TPointIG destino(600, 240);
    dc.CenterOnAnimated(kMonaco, destino, -1.0f, nullptr, 1);
    EXPECT_TRUE(dc.moveAnimating);
    g_tick += 1500;
    dc.CenterOnAnimated(kMonaco, destino, -1.0f, nullptr, 1);
    EXPECT_NEAR(dc.projectionCentre.x, 500, 1);
    // A new target restarts from the current position.
    const TPointIG otro(500, 400);
    dc.CenterOnAnimated(kMonaco, otro, -1.0f, nullptr, 1);
    EXPECT_NEAR(dc.movePosition.x, 500, 1);
    EXPECT_NEAR(dc.movePosition.y, 240, 1);
    g_tick += 3000;
    dc.CenterOnAnimated(kMonaco, otro, -1.0f, nullptr, 1);
    EXPECT_FALSE(dc.moveAnimating);
    EXPECT_EQ(dc.projectionCentre.x, 500);
    EXPECT_EQ(dc.projectionCentre.y, 400);
    double x, y;
    ASSERT_TRUE(dc.GeoToScreenReal(kMonaco, x, y));
    EXPECT_NEAR(x, 500.0, 0.01);
    EXPECT_NEAR(y, 400.0, 0.01);
}

// The timed steps between two centrings (the viewer's frames) may end a glide or a zoom before the next
// centring to the same place sets the view: the view then arrives there, instead of gliding again from where
// it was last set (which the steps would end unset again: a view that never comes to rest).
TEST_F(MapView, AGlideAndAZoomEndedBetweenTwoCentringsArriveAtTheNext) {
    const TPointIG destino(600, 240);
    const float escala = dc.GetScale() * 2.0f;
    dc.CenterOnAnimated(kMonaco, destino, escala, nullptr, 3);
    ASSERT_TRUE(dc.IsAnimating());
    g_tick += 4000;
    dc.AnimationStep();
    EXPECT_FALSE(dc.IsAnimating());
    dc.CenterOnAnimated(kMonaco, destino, escala, nullptr, 3);
    EXPECT_FALSE(dc.IsAnimating());
    EXPECT_EQ(dc.projectionCentre.x, 600);
    EXPECT_EQ(dc.projectionCentre.y, 240);
    EXPECT_FLOAT_EQ(dc.GetScale(), escala);
    // A view set in between (the user's pan) is glided from again.
    const TPointIG otro(300, 200);
    dc.CenterOnAnimated(kMonaco, otro, escala, nullptr, 3);
    g_tick += 4000;
    dc.AnimationStep();
    dc.CenterOn(kMonaco, escala);
    dc.CenterOnAnimated(kMonaco, otro, escala, nullptr, 3);
    EXPECT_TRUE(dc.IsAnimating());
}

TEST_F(MapView, RepaintRequestsHonourSuppressAndImmediate) {
    peticiones.clear();
    const TRepaintOptions suprime{1, 0, 1}, inmediato{1, 1, 0};
    dc.InvalidateView(suprime.Bytes());
    EXPECT_TRUE(peticiones.empty());
    g_tick = 5000;
    dc.InvalidateView(inmediato.Bytes());
    ASSERT_EQ(peticiones.size(), 1u);
    EXPECT_TRUE(peticiones[0]);
    EXPECT_EQ(dc.lastImmediateRepaintTick, 5000u);
    dc.InvalidateView(nullptr);
    ASSERT_EQ(peticiones.size(), 2u);
    EXPECT_FALSE(peticiones[1]);
    dc.pantallaApagada = [] { return true; };
    dc.InvalidateView(inmediato.Bytes());
    EXPECT_EQ(peticiones.size(), 2u);
}

TEST_F(MapView, LeavingThreeDLogsAndStoresThePreferredMode) {
    test_support::TempFolder tmp;
    test_support::CapturedProgramLog log(tmp.Path("log.txt"));
    Perspectiva(0.6f);
    dc.Exit3D(false);
    EXPECT_EQ(dc.mode, 1);
    EXPECT_EQ(int(Config().Preferred_3Dmode), 1);
    dc.Exit3D(true);
    EXPECT_EQ(dc.mode, 0);
    EXPECT_EQ(dc.pitch, 0.0f);
    EXPECT_EQ(int(Config().Preferred_3Dmode), 0);
    EXPECT_NE(log.Text().find("---> Salimos del modo 3D"), std::string::npos);
}

TEST_F(MapView, PerspectiveViewRoundTripsAndScalesShrinkTowardsTheHorizon) {
    Perspectiva(1.3f);
    EXPECT_GT(dc.skyBandHeight, 0);
    EXPECT_LT(dc.skyBandHeight, 240);
    for (int y : {dc.skyBandHeight + 5, 240, 470}) {
        const TPuntoCoord g = Bajo(300, y);
        double sx, sy;
        ASSERT_TRUE(dc.GeoToScreenReal(g, sx, sy));
        EXPECT_NEAR(sx, 300.0, 0.05) << y;
        EXPECT_NEAR(sy, double(y), 0.05) << y;
    }
    TPuntoCoord cielo;
    EXPECT_FALSE(dc.ScreenToGeoD(400, 0, cielo)); // above the horizon
    EXPECT_LT(dc.GetRowScale(dc.skyBandHeight + 10), dc.GetRowScale(400));
    EXPECT_GT(dc.GetRowScale(-100000), 0.0f);
    // The row scale agrees with a measured 100-pixel span at the bottom.
    EXPECT_NEAR(dc.GetRowScale(480), 100.0 / Metros(Bajo(400, 480), Bajo(500, 480)), 0.01);
}

TEST_F(MapView, PerspectiveRectanglesAreVisibleWhenACornerConverts) {
    Perspectiva(1.2f);
    // Behind the camera nothing converts; one corner in front makes the rectangle visible.
    const TRectCoord detras(Punto(7.42, 43.70), Punto(7.43, 43.71));
    EXPECT_FALSE(dc.IsRectVisible(detras));
    const TRectCoord mezcla(Punto(7.42, 43.70), kMonaco);
    EXPECT_TRUE(dc.IsRectVisible(mezcla));
}

TEST_F(MapView, VisibleGroundSearchStepsDownTenPixelsBelowTheSky) {
    Perspectiva(1.3f);
    dc.skyBandHeight = 0; // start the search at the top, in the sky
    ASSERT_TRUE(dc.UpdateVisibleGround());
    vector2D suelo;
    // The far edge is the first row, in steps of 10 from the top, whose two corners hit the ground.
    int fila = 0;
    while (!dc.ScreenToWorld(vector2D(0, fila), suelo) || !dc.ScreenToWorld(vector2D(800, fila), suelo))
        fila += 10;
    ASSERT_TRUE(dc.ScreenToWorld(vector2D(0, fila), suelo));
    // The far corners may have been pulled in to 20 camera heights.
    const vector2D lado = dc.groundQuad[0] - dc.groundQuad[3];
    EXPECT_LE(std::sqrt(lado.x * lado.x + lado.y * lado.y), 20.0 * std::max(100.0, dc.camera.z) * (1 + 1e-6));
    EXPECT_TRUE(dc.visibleArea.Rellenado());
}

TEST_F(MapView, PointScaleInThreeDFallsWithDistance) {
    ASSERT_TRUE(dc.SetCamera(2, kMonaco, kMonaco, 0.0f, 0.0f));
    dc.cameraDistance = 300.0f;
    dc.ScaleFromDistance();
    dc.UpdateCamera();
    const float cerca = dc.GetPointScale(dc.target.x, dc.target.y, 0.0, 240);
    const float lejos = dc.GetPointScale(dc.target.x, dc.target.y, -3000.0, 240);
    EXPECT_NEAR(cerca, dc.GetScale(), dc.GetScale() * 1e-3);
    EXPECT_LT(lejos, cerca);
    EXPECT_FLOAT_EQ(dc.GetPointScale(dc.camera.x, dc.camera.y, dc.camera.z + 10.0, 240), 1e-6f);
}

TEST_F(MapView, ZoomRectanglesBelowTwentyPixelsAreIgnored) {
    dc.defaultMode = TZoomScrolls::kModoZoomRect;
    dc.OnMouseDown(0, TPointIG(100, 100), 0);
    dc.OnMouseMove(0, TPointIG(119, 140), true, 0, false);
    dc.OnMouseUp(0, TPointIG(119, 140), 10, false);
    EXPECT_FLOAT_EQ(dc.GetScale(), 1.0f);

    const TPuntoCoord centro = Bajo(120, 110);
    dc.OnMouseDown(0, TPointIG(100, 100), 0);
    dc.OnMouseMove(0, TPointIG(140, 120), true, 0, false);
    dc.OnMouseUp(0, TPointIG(140, 120), 10, false);
    // 40 x 20 against 800 x 480: the width fills the view.
    EXPECT_NEAR(dc.GetScale(), 20.0f, 0.01f);
    double x, y;
    ASSERT_TRUE(dc.GeoToScreenReal(centro, x, y));
    EXPECT_NEAR(x, 400.0, 0.5);
    EXPECT_NEAR(y, 240.0, 0.5);
}

TEST_F(MapView, ZoomInKeepsThePointUnderTheFingerOrZoomsAboutTheCentre) {
    const TPointIG dedo(650, 100);
    const TPuntoCoord bajo = Bajo(dedo.x, dedo.y);
    dc.ZoomIn(&dedo);
    EXPECT_NEAR(dc.GetScale(), 1.25f, 1e-3);
    double x, y;
    ASSERT_TRUE(dc.GeoToScreenReal(bajo, x, y));
    EXPECT_NEAR(x, 650.0, 1.0);
    EXPECT_NEAR(y, 100.0, 1.0);

    const TPuntoCoord centro = Bajo(400, 240);
    dc.ZoomIn(nullptr);
    EXPECT_NEAR(dc.GetScale(), 1.25f * 1.25f, 2e-3);
    ASSERT_TRUE(dc.GeoToScreenReal(centro, x, y));
    EXPECT_NEAR(x, 400.0, 0.5);
    EXPECT_NEAR(y, 240.0, 0.5);
}

TEST_F(MapView, ASecondFingerPinchesAndReleasingEndsIt) {
    dc.OnMouseDown(0, TPointIG(300, 240), 0);
    dc.OnMouseDown(1, TPointIG(500, 240), 0);
    EXPECT_EQ(dc.pointerMode, TZoomScrolls::kModoDosDedos);
    EXPECT_TRUE(dc.IsPanning());
    dc.OnMouseMove(1, TPointIG(700, 240), true, 0, false);
    EXPECT_NEAR(dc.GetScale(), 2.0f, 1e-4); // the fingers moved twice as far apart
    EXPECT_EQ(dc.userChanges & 2, 2);
    // Two fingers on one spot do nothing.
    dc.finger2 = dc.finger1;
    dc.OnMouseMove(1, TPointIG(900, 240), true, 0, false);
    EXPECT_NEAR(dc.GetScale(), 2.0f, 1e-4);
    dc.OnMouseUp(1, TPointIG(900, 240), 10, false);
    EXPECT_EQ(dc.pointerMode, TZoomScrolls::kModoNinguno);
}

// An inertial pan sampled by the periodic step: the release speed starts a fling, capped and slowed.
TEST_F(MapView, AFastReleaseFlingsCappedAndDecelerating) {
    dc.OnMouseDown(0, TPointIG(400, 240), 0);
    for (int i = 1; i <= 5; ++i) {
        g_tick += 10;
        dc.OnMouseMove(0, TPointIG(400 + 10 * i, 240), true, 0, true); // 1 pixel per ms
        dc.FlingStep(g_tick, 0);
    }
    EXPECT_TRUE(dc.flinging);
    // Capped at 0.4, then slowed for the step's 10 ms.
    EXPECT_NEAR(dc.speed, 0.4f - 10 * 0.000248f, 1e-6);
    EXPECT_NEAR(dc.deceleration.x, -0.000248, 1e-9);
    EXPECT_FALSE(dc.OnMouseUp(0, TPointIG(450, 240), 10, true)); // the motion goes on
    const float antes = dc.speed;
    g_tick += 100;
    dc.FlingStep(g_tick, 0);
    EXPECT_NEAR(dc.speed, antes - 0.0248f, 1e-5);
    // 1000 ms without a step end the motion.
    g_tick += 1001;
    dc.FlingStep(g_tick, 0);
    EXPECT_FALSE(dc.flinging);
    EXPECT_EQ(dc.speed, 0.0f);
}

TEST_F(MapView, ASlowReleaseDoesNotFlingAndAReversalStopsAtOnce) {
    dc.OnMouseDown(0, TPointIG(400, 240), 0);
    for (int i = 1; i <= 3; ++i) {
        g_tick += 10;
        dc.OnMouseMove(0, TPointIG(400 + 10 * i, 240), true, 0, true);
        dc.FlingStep(g_tick, 0);
    }
    ASSERT_TRUE(dc.flinging);
    // Back against the motion.
    g_tick += 10;
    dc.OnMouseMove(0, TPointIG(420, 240), true, 0, true);
    dc.FlingStep(g_tick, 0);
    EXPECT_FALSE(dc.flinging);
    EXPECT_TRUE(dc.reversalStop);
    // Later moves scroll directly.
    EXPECT_TRUE(dc.OnMouseMove(0, TPointIG(410, 240), true, 0, true));

    // A release at 0.05 px/ms with no motion running starts none.
    dc.OnMouseDown(0, TPointIG(400, 240), 0);
    dc.speed = 0.05f;
    EXPECT_TRUE(dc.OnMouseUp(0, TPointIG(450, 240), 10, true));
    EXPECT_FALSE(dc.flinging);
}

TEST_F(MapView, PointerTimesGoingBackwardsAndBadPointsAreHarmless) {
    dc.OnMouseDown(0, TPointIG(400, 240), 0);
    g_tick += 20;
    dc.OnMouseMove(0, TPointIG(440, 240), true, 0, true);
    dc.FlingStep(g_tick, 0);
    g_tick -= 500;
    dc.FlingStep(g_tick, 0);
    dc.OnMouseMove(0, TPointIG(INT32_MAX, INT32_MIN), true, 0, false);
    dc.OnMouseUp(0, TPointIG(INT32_MAX, INT32_MIN), 10, false);
    dc.ZoomIn(nullptr);
    EXPECT_TRUE(std::isfinite(dc.GetScale()));
    // A 1-pixel and an empty window.
    dc.width = 1;
    dc.height = 1;
    dc.ZoomBy(1.5f, nullptr);
    dc.width = 0;
    dc.height = 0;
    EXPECT_FALSE(dc.RecomputeView());
    dc.ZoomBy(1.5f, nullptr);
    dc.ScrollPixels(10, 10);
    SUCCEED();
}

TEST_F(MapView, SkyImagesAreLookedUpInTheSkyFolderAndAMissingOneFallsBackToSolid) {
    const DString programa = Config().Path_EXE.d_str();
    Config().Path_EXE = "/opt/orvan/";
    EXPECT_EQ(std::string(TPintorFondo3D::RutaImagen("a.png").c_str()), "/opt/orvan/symbols/sky/a.png");
    EXPECT_EQ(std::string(TPintorFondo3D::RutaImagen("/x/b.png").c_str()), "/x/b.png");
    Config().Tipo_Fondo_3D = TPintorFondo3D::kImagen;
    Config().Dibujo_Fondo_3D = "no-such-sky.png";
    TPintorFondo3D pintor;
    EXPECT_EQ(pintor.ColorAbajo().col, TColorIG(Config().Color_Degradado_Abajo4).col);
    EXPECT_FALSE(pintor.ImagenCargada());
    Config().Tipo_Fondo_3D = TPintorFondo3D::kDegradado;
    EXPECT_EQ(pintor.ColorArriba().col, TColorIG(Config().Color_Degradado_Arriba4).col);
    Config().Path_EXE = programa.c_str();
}

} // namespace

// A map drawn in a rectangle that does not start at the window's corner (below a title bar) keeps its
// proportions: as many metres a pixel across as up.
TEST_F(MapView, AMapBelowATitleBarIsNotSquashed) {
    dc.fixedRectOn = true;
    dc.fixedRect = TRectIG(0, 48, 800, 480);
    dc.CenterOn(kMonaco, 1.0f);
    const TRectIG r = dc.GetDrawRect();
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    const double across = Metros(Bajo(cx - 50, cy), Bajo(cx + 50, cy));
    const double up = Metros(Bajo(cx, cy - 50), Bajo(cx, cy + 50));
    ASSERT_GT(across, 0.0);
    EXPECT_NEAR(up / across, 1.0, 0.005);
}

// A plan view centred anywhere from the closest zoom to the farthest shows its centre in the middle of the
// rectangle and its scale across it. The view's transforms were once refused as singular below some
// 0.0085 pixels a metre (a view some 100 km across): the view kept the transforms of the last view that
// passed, so that a fit of two towns 600 km apart drew, tapped and measured the town the view had left.
TEST_F(MapView, EveryScaleFromTheClosestToTheFarthestMovesTheViewOntoItsCentre) {
    const float escalas[] = {40.0f, 1.0f, 0.01f, 0.005f, 0.001f, 0.00066f, 0.00002f};
    const TPuntoCoord lejos = Punto(7.4246, 46.4); // 300 km north of Monaco, on the projection's meridian
    for (float s : escalas) {
        SCOPED_TRACE(s);
        dc.CenterOn(kMonaco, 1.0f);
        dc.CenterOn(lejos, s);
        EXPECT_FLOAT_EQ(dc.GetScale(), s);
        double x = 0.0, y = 0.0;
        ASSERT_TRUE(dc.GeoToScreenReal(lejos, x, y));
        EXPECT_NEAR(x, 400.0, 0.01);
        EXPECT_NEAR(y, 240.0, 0.01);
        EXPECT_LT(Metros(Bajo(400, 240), lejos), 0.01 / s);
        // 100 pixels down the meridian are 100 / s metres (the ellipsoid against the sphere's measure: 2 %).
        EXPECT_NEAR(Metros(Bajo(400, 240), Bajo(400, 340)) * s / 100.0, 1.0, 0.02);
    }
}
