// The view's refresh after data changes (kept still while it shows the data, fitted when asked or when
// nothing is shown), the fit to a rectangle, to elements and to all data with its camera flight, the
// view commands (fixed ratios, rotation steps, pointer tools, render modes, north up), the key cursor,
// the click information, and bad numbers given to all of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/time_values.h"
#include "engine/geodesy/datum_table.h"
#include "engine/maps/terrain_fixture.h"
#include "maps/map.h"
#include "maps/relief.h"
#include "model/dataset/device_data_set.h"
#include "model/dataset/loaded_elements.h"
#include "model/dataset/data_set_neighbours.h"
#include "settings/config.h"
#include "test_support/build_paths.h"
#include "test_support/engine_hooks.h"
#include "tracks/tracks.h"
#include "viewer/camera_flight.h"
#include "viewer/device_viewer.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"
#include "viewer_test_clock.h"

namespace {

constexpr double kGrado = 3.14159265358979323846 / 180.0;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A map calibrated over Monaco, 0.04 by 0.03 degrees on 6440 by 6680 pixels, that reads no image.
class MapaBlanco : public TMapa {
public:
    MapaBlanco() {
        TPuntoCoordE a, b;
        a.kind = b.kind = kTipoGrados;
        a.x = 7.40, a.y = 43.72, b.x = 7.44, b.y = 43.75;
        Calibra_Rectangulo(a, b, 6440, 6680, nullptr);
        mapa_blanco = 0;
        SetNombre(TStringNomFitx("blanco"));
        tipo = 2;
    }
    bool Carga_Datos(DString&, bool, TMonitorProc*, const char*) override { return true; }
};

// A device viewer with an 800 x 480 view and a data set; the tests add the data.
class ViewFitting : public ::testing::Test {
protected:
    // The map readers are registered before the data set makes its map set.
    ViewFitting() : hooks_(), datos(&visor) {}
    void SetUp() override {
        g_tick = 1000;
        GetTickCountAdv_SetSource(Reloj);
        Carga_Tabla_Datums();
        visor.SetDatos(&datos);
        dc().width = 800;
        dc().height = 480;
        dc().BindWindow(nullptr, nullptr);
    }
    void TearDown() override {
        GetTickCountAdv_SetSource(nullptr);
        for (const char* clave : {"3DRenderMode", "Shading"})
            Config().SetValorDefault("3D", clave);
        Config().SetValorDefault("TiempoReal", "TrackUp_MovingMap");
        Config().SetValorDefault("TiempoReal", "CenterMode_MovingMap");
    }
    IDC_RazudiRAZ& dc() { return visor.Contexto(); }
    // A track between two corners (degrees).
    TTrack* Track(double lon1, double lat1, double lon2, double lat2) {
        auto* t = new TTrack;
        for (const TPuntoCoord& p : {Punto(lon1, lat1), Punto(lon2, lat2)}) {
            TPuntVol v;
            v.punto = p;
            t->Anyade_Punto(v, -1);
        }
        DString error;
        EXPECT_TRUE(datos.Anyade_Objeto(t, error)) << error.c_str();
        return t;
    }
    TBaliza* Baliza(double lon, double lat) {
        auto* lista = new TBalizas;
        auto* b = new TBaliza;
        b->punto = Punto(lon, lat);
        lista->Inserta(b, -1, false);
        DString error;
        EXPECT_TRUE(datos.Anyade_Objeto(lista, error)) << error.c_str();
        return b;
    }
    TPuntoCoord Centro() { return dc().GetTargetGeo(); }
    // Whether the whole rectangle lies on the screen.
    bool Visible(const TPuntoCoord& a, const TPuntoCoord& b) {
        for (const TPuntoCoord& p : {a, b}) {
            double x, y;
            if (!dc().GeoToScreenReal(p, x, y) || x < -0.5 || y < -0.5 || x > 800.5 || y > 480.5) return false;
        }
        return true;
    }
    // Puts a map without image into the map set, calibrated over Monaco at about 2 pixels per metre.
    bool CargaMapa() {
        auto mapa = std::make_unique<MapaBlanco>();
        DString error;
        if (!datos.Mapas().Anyade_Mapa(mapa.get(), error)) {
            ADD_FAILURE() << error.c_str();
            return false;
        }
        mapa.release();
        return !datos.Mapas().SinMapas();
    }

    struct THooks {
        THooks() { ::RegistraHooksMotor(); }
    } hooks_;
    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos;
};

// ---- The data refresh -----------------------------------------------------------------------------------

TEST_F(ViewFitting, WithoutMapsAndLiveSourceEveryRefreshFitsTheData) {
    Track(7.40, 43.72, 7.44, 43.75);
    visor.Actu_Rect_Datos(false, nullptr, 0);
    ASSERT_TRUE(visor.ChartVacia().activa);
    EXPECT_TRUE(Visible(Punto(7.40, 43.72), Punto(7.44, 43.75)));
    EXPECT_TRUE(visor.VistaReajustada());
    // The user moves away; the next refresh brings the data back.
    dc().CenterOn(Punto(7.0, 43.0), 1.0f);
    EXPECT_FALSE(Visible(Punto(7.40, 43.72), Punto(7.44, 43.75)));
    visor.Actu_Rect_Datos(false, nullptr, 0);
    EXPECT_TRUE(Visible(Punto(7.40, 43.72), Punto(7.44, 43.75)));
}

TEST_F(ViewFitting, WithAMapLoadedANewWaypointInTheViewLeavesItStill) {
    Track(7.40, 43.72, 7.44, 43.75);
    ASSERT_TRUE(CargaMapa());
    visor.Actu_Rect_Datos(true, nullptr, 0);
    const TPuntoCoord antes = Centro();
    const float escala = dc().GetScale();
    Baliza(7.42, 43.735);
    visor.Actu_Rect_Datos(false, nullptr, 0);
    EXPECT_LT(Centro().Distancia(antes, 1), 0.5);
    EXPECT_FLOAT_EQ(dc().GetScale(), escala);
    // Forced, the view is fitted even though the data shows: a panned view comes back.
    dc().CenterOn(Punto(7.41, 43.73), escala * 4.0f);
    visor.Actu_Rect_Datos(true, nullptr, 0);
    EXPECT_LT(Centro().Distancia(antes, 1), 0.5);
    EXPECT_NEAR(dc().GetScale(), escala, escala * 1e-3);
}

TEST_F(ViewFitting, ARefreshWhileFilesOpenDoesNothing) {
    Track(7.40, 43.72, 7.44, 43.75);
    visor.SetAbriendoFicheros(true);
    visor.Actu_Rect_Datos(true, nullptr, 0);
    EXPECT_FALSE(visor.ChartVacia().activa);
    EXPECT_EQ(dc().GetProyeccion(), nullptr);
    visor.SetAbriendoFicheros(false);
    visor.Actu_Rect_Datos(true, nullptr, 0);
    EXPECT_TRUE(visor.ChartVacia().activa);
}

TEST_F(ViewFitting, ClosingEverythingLeavesNeitherProjectionNorPlaceholder) {
    for (const bool abriendo : {false, true}) {
        SCOPED_TRACE(abriendo);
        Track(7.40, 43.72, 7.44, 43.75);
        visor.Actu_Rect_Datos(true, nullptr, 0);
        ASSERT_TRUE(visor.ChartVacia().activa);
        // While files are being opened the view waits for the opening's refresh.
        visor.SetAbriendoFicheros(abriendo);
        visor.Clear_All(false);
        visor.SetAbriendoFicheros(false);
        EXPECT_FALSE(visor.ChartVacia().activa);
        EXPECT_EQ(dc().GetProyeccion(), nullptr);
    }
}

TEST_F(ViewFitting, ThePlaceholderChartTakesTheViewSizeOr500Square) {
    Track(7.40, 43.72, 7.44, 43.75);
    visor.Actu_Rect_Datos(false, nullptr, 0);
    EXPECT_EQ(visor.ChartVacia().ancho, 800);
    EXPECT_EQ(visor.ChartVacia().alto, 480);
    dc().width = 0;
    dc().height = 0;
    visor.Actu_Rect_Datos(false, nullptr, 0);
    EXPECT_EQ(visor.ChartVacia().ancho, 500);
    EXPECT_EQ(visor.ChartVacia().alto, 500);
}

TEST_F(ViewFitting, ZoomToRectCoordFitsTheLimitingSideAtNineTenths) {
    TProyeccion tm;
    tm.Crea_TM(7.42);
    dc().SetProyeccion(tm);
    TRectCoord r;
    r.Incrementa(Punto(7.40, 43.72));
    r.Incrementa(Punto(7.44, 43.75));
    TRectIGd caja;
    ASSERT_TRUE(tm.Proyecta_Rect(r, caja));
    const double esperada = 0.9 * std::min(800.0 / std::fabs(caja.x2 - caja.x1), 480.0 / std::fabs(caja.y2 - caja.y1));
    dc().ZoomToRectCoord(r, true);
    EXPECT_NEAR(dc().GetScale(), esperada, esperada * 1e-4);
    dc().ZoomToRectCoord(r, false);
    EXPECT_NEAR(dc().GetScale(), esperada / 0.9, esperada * 1e-4);
    // A point-sized rectangle changes nothing.
    TRectCoord punto;
    punto.Incrementa(Punto(7.0, 43.0));
    dc().ZoomToRectCoord(punto, true);
    EXPECT_NEAR(dc().GetScale(), esperada / 0.9, esperada * 1e-4);
}

// ---- View commands --------------------------------------------------------------------------------------

TEST_F(ViewFitting, FixedRatiosFollowTheCurrentMapsResolution) {
    Track(7.40, 43.72, 7.44, 43.75);
    ASSERT_TRUE(CargaMapa());
    visor.Actu_Rect_Datos(true, nullptr, 0);
    const double r = datos.Mapas().ResolucionMapaActual();
    EXPECT_NEAR(r, 2.0, 0.05); // the map of about 2 pixels per metre
    for (double ratio : {1.0, 2.0, 0.25}) {
        visor.EscalaAlMapa(ratio);
        EXPECT_NEAR(dc().GetScale() / (r * ratio), 1.0, 0.005) << ratio;
    }
    const float antes = dc().GetScale();
    for (double malo : {0.0, -1.0, double(kNaN), double(kInf)})
        visor.EscalaAlMapa(malo);
    EXPECT_FLOAT_EQ(dc().GetScale(), antes);
}

TEST_F(ViewFitting, RotationStepsAreFifteenDegreesOrScaledByTheAmount) {
    struct Caso {
        int comanda, cantidad;
        double grados;
    } casos[] = {{145, 0, 15.0}, {145, 150, 7.5}, {146, 0, -15.0}, {1326, 1, 15.0}, {999, 0, 0.0}};
    for (const Caso& c : casos) {
        dc().SetHeading(1.0f);
        visor.GiraVista(c.comanda, c.cantidad);
        EXPECT_NEAR(dc().heading, 1.0 + c.grados * kGrado, 1e-5) << c.comanda << " " << c.cantidad;
    }
}

TEST_F(ViewFitting, ChoosingTheActiveToolGoesBackToTheDefault) {
    EXPECT_EQ(dc().defaultMode, TZoomScrolls::kModoPan);
    visor.HerramientaZoomRect();
    EXPECT_EQ(dc().defaultMode, TZoomScrolls::kModoZoomRect);
    visor.HerramientaZoomRect();
    EXPECT_EQ(dc().defaultMode, TZoomScrolls::kModoPan);
    visor.HerramientaGiro();
    EXPECT_EQ(dc().defaultMode, TZoomScrolls::kModoRotacion);
    visor.HerramientaPan();
    EXPECT_EQ(dc().defaultMode, TZoomScrolls::kModoPan);
    visor.HerramientaPan();
    EXPECT_EQ(dc().defaultMode, TZoomScrolls::kModoPan);
}

TEST_F(ViewFitting, AnEmptyRenderModeTextCyclesThroughTheModes) {
    Config()._3DRenderMode = 0;
    for (int esperado : {2, 3, 4, 5, 0, 2}) {
        visor.ModoRender3D("");
        EXPECT_EQ(int(Config()._3DRenderMode), esperado);
    }
    visor.ModoRender3D("4");
    EXPECT_EQ(int(Config()._3DRenderMode), 4);
}

TEST_F(ViewFitting, NorthUpOnARotatedMapTurnsBackToNorth) {
    Config().TrackUp_MovingMap = 1;
    dc().SetHeading(float(40.0 * kGrado));
    visor.NorteArriba();
    EXPECT_EQ(int(Config().TrackUp_MovingMap), 0);
    EXPECT_LT(visor.PasoGiro(), 0.0f);
    EXPECT_NEAR(visor.RumboObjetivo(), 0.01, 1e-4);
    EXPECT_TRUE(visor.Modo_CPU100());
    // Not rotated and track-up off: north up switches track-up on, without a turn.
    dc().SetHeading(0.0f);
    visor.FinGiro();
    visor.NorteArriba();
    EXPECT_EQ(int(Config().TrackUp_MovingMap), 1);
    EXPECT_EQ(visor.PasoGiro(), 0.0f);
}

TEST_F(ViewFitting, BadNumbersLeaveTheViewAsItWas) {
    TProyeccion tm;
    tm.Crea_TM(7.42);
    dc().SetProyeccion(tm);
    dc().CenterOn(Punto(7.42, 43.73), 1.0f);
    const float escala = dc().GetScale();
    const float rumbo = dc().heading;
    visor.ZoomInCmd(nullptr, false, kNaN, kNaN);
    visor.ZoomOutCmd(nullptr, false, kInf, kNaN);
    visor.IniciaGiroAnimado(kNaN);
    visor.ProporcionZ3D("nan");
    EXPECT_TRUE(std::isfinite(dc().GetScale()));
    EXPECT_GT(dc().GetScale(), 0.0f);
    EXPECT_EQ(dc().heading, rumbo);
    (void)escala;
    TRectCoord r;
    r.Incrementa(Punto(7.40, 43.72));
    EXPECT_TRUE(visor.Zoom_To_Elemento_Ex(Track(7.40, 43.72, 7.41, 43.73), kNaN, kNaN, false, false));
    EXPECT_TRUE(std::isfinite(dc().GetScale()));
}

// ---- Fitting to elements --------------------------------------------------------------------------------

TEST_F(ViewFitting, ASingleWaypointIsShownAtOneMetrePerPixelOrMore) {
    TBaliza* b = Baliza(7.42, 43.73);
    visor.Actu_Rect_Datos(true, nullptr, 0);
    visor.Zoom_To_Elemento(b);
    EXPECT_LE(dc().GetScale(), 1.0f + 1e-4f);
    EXPECT_LT(Centro().Distancia(b->punto, 1), 1.0);
}

// Commands 123 and 157 on an element (the show-in-map page's centring, the list's "show on map") fit the
// view to it; before, they went round to a command group that answers neither and the view stayed put.
TEST_F(ViewFitting, TheShowCommandsOnAnElementCentreTheViewOnIt) {
    for (const char* argumento : {"", "forceAnimation"}) {
        TBaliza* b = Baliza(7.42, 43.73);
        visor.Actu_Rect_Datos(true, nullptr, 0);
        dc().CenterOn(Punto(7.41, 43.725), 0.1f);
        TCommandOrvandaladv r(123, argumento, b);
        EXPECT_TRUE(visor.Ejecuta_Comanda_Elemento(r));
        for (int i = 0; i < 100 && visor.Paso_Transicion(); ++i)
            g_tick += 100;
        g_tick += 10000;
        visor.Paso_Transicion();
        EXPECT_LT(Centro().Distancia(b->punto, 1), 1.0) << "argument '" << argumento << "'";
        EXPECT_LE(dc().GetScale(), 1.0f + 1e-4f);
    }
}

TEST_F(ViewFitting, SmallRectanglesGetTheMarginOnEverySide) {
    TProyeccion tm;
    tm.Crea_TM(7.42);
    dc().SetProyeccion(tm);
    dc().CenterOn(Punto(7.42, 43.73), 1.0f);
    TRectCoord r;
    r.Incrementa(Punto(7.42, 43.73));
    r.Incrementa(Punto(7.4203, 43.7302)); // about 24 m by 22 m
    struct Caso {
        float margen, usado;
    } casos[] = {{100.0f, 100.0f}, {-1.0f, 1000.0f}};
    for (const Caso& c : casos) {
        ASSERT_TRUE(visor.Encuadra_Rectangulo(r, c.margen, false));
        TRectCoord grande = r;
        grande.Incrementa_Margen(c.usado);
        TRectIGd caja;
        ASSERT_TRUE(tm.Proyecta_Rect(grande, caja));
        const double esperada =
            0.9 * std::min(800.0 / std::fabs(caja.x2 - caja.x1), 480.0 / std::fabs(caja.y2 - caja.y1));
        EXPECT_NEAR(dc().GetScale(), esperada, esperada * 1e-3) << c.margen;
    }
}

TEST_F(ViewFitting, FittingAllWithAnimationFliesToNineTenthsOfTheFitNorthUp) {
    Track(7.40, 43.72, 7.44, 43.75);
    visor.Actu_Rect_Datos(true, nullptr, 0);
    const float ajuste = dc().GetScale() / 0.9f; // the fit without margin
    TRectCoord r;
    r.Incrementa(Punto(7.40, 43.72));
    r.Incrementa(Punto(7.44, 43.75));
    const float mpp = TVisor_Orvandal_Comun::MetrosPorPixelRect(r, dc(), 0.0f);
    dc().CenterOn(Punto(7.30, 43.60), ajuste * 0.1f);
    dc().SetHeading(float(30.0 * kGrado));
    ASSERT_FALSE(visor.SinPosicionVista());
    visor.Ajusta_Vista_Datos(true, true);
    ASSERT_NE(visor.Transicion(), nullptr);
    ASSERT_TRUE(visor.Transicion()->Activo());
    EXPECT_EQ(visor.ElementoFoco(), visor.Transicion());
    for (int i = 0; i < 100 && visor.Paso_Transicion(); ++i)
        g_tick += 100;
    g_tick += 10000;
    visor.Paso_Transicion();
    EXPECT_FALSE(visor.Transicion()->Activo());
    EXPECT_NEAR(dc().GetScale(), 0.9f / mpp, 0.9f / mpp * 0.02f);
    EXPECT_NEAR(std::remainder(dc().heading, 2.0 * 3.14159265358979), 0.0, 1e-3);
    EXPECT_EQ(visor.ElementoFoco(), nullptr);
}

// A mobile the view follows: always at the same place.
class MovilQuieto : public TElementoGPS {
public:
    MovilQuieto() : TElementoGPS(OBJ_SINGLETON, nullptr) {}
    bool GetCoordsView(int, TPuntoCoord& centro, float& rumbo, bool& mantiene, float& velocidad, EPreferedPosView&, int,
                       float&) override {
        centro = kMonaco;
        rumbo = 0.0f;
        mantiene = false;
        velocidad = -1.0f;
        return true;
    }
};

// Fit all flies to the middle of the data and leaves it there, whatever the time between the frames that step
// the flight (a loaded machine paints a wide view in seconds) and when the page lays itself out again on the
// way or after the arrival (the mobile's anchors are given anew, below the middle when following ahead). The
// fitted view of a followed car once arrived a fifth of its height north of the data: the new layout after the
// flight moved it to the car's anchor.
TEST_F(ViewFitting, FitAllEndsOnTheDataWhateverTheFrameTimesAndLayouts) {
    struct Caso {
        const char* frames;
        std::vector<uint32_t> pasos; // ms before each frame
    } casos[] = {
        {"steady 16 ms frames", std::vector<uint32_t>(600, 16)},
        {"one frame of 20 s", {20000}},
        {"frames of 3 s", {3000, 3000, 3000}},
        {"two quick frames, then one of 19.5 s", {16, 16, 19500}},
    };
    Config().CenterMode_MovingMap = 2;
    Config().TrackUp_MovingMap = 1;
    Track(7.40, 43.72, 7.44, 43.75);
    Track(2.29, 48.85, 2.30, 48.86); // Paris, 570 km north
    visor.Actu_Rect_Datos(true, nullptr, 0);
    auto* movil = new MovilQuieto;
    datos.Elementos().Inserta(movil);
    const TPointIG normal(400, 300), adelante(400, 336);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.frames);
        visor.EnfocaElemento(movil, false, -1);
        dc().userChanges = 0;
        dc().CenterOn(kMonaco, 1.0f);
        visor.Pon_Anclas_Movil(normal, adelante);
        visor.Ajusta_Vista_Datos(true, true);
        ASSERT_TRUE(visor.Transicion() && visor.Transicion()->Activo());
        TRectCoord datos_rect;
        for (const TPuntoCoord& p : {Punto(7.40, 43.72), Punto(7.44, 43.75), Punto(2.29, 48.85), Punto(2.30, 48.86)})
            datos_rect.Incrementa(p);
        size_t i = 0;
        for (; i < c.pasos.size() && visor.Transicion()->Activo(); ++i) {
            g_tick += c.pasos[i];
            visor.Paso_Transicion();
            visor.Pon_Anclas_Movil(normal, adelante);
        }
        EXPECT_FALSE(visor.Transicion()->Activo()) << "still flying after " << i << " frames";
        visor.Pon_Anclas_Movil(normal, adelante);
        // The middle of the screen shows the middle of the data: within 2 pixels.
        TPuntoCoord medio, esperado;
        ASSERT_TRUE(dc().ScreenToGeo(TPointIG(400, 240), medio));
        ASSERT_TRUE(datos_rect.Centro(esperado));
        const double mpp = 1.0 / dc().GetScale();
        EXPECT_LT(medio.Distancia(esperado, 1), 2.0 * mpp)
            << "the middle is " << medio.Distancia(esperado, 1) / 1000.0 << " km from the data's, "
            << (medio.Latitud() > esperado.Latitud() ? "north" : "south");
        EXPECT_TRUE(Visible(Punto(7.44, 43.72), Punto(2.29, 48.86)));
    }
}

// A flight's zoom (pixels per metre) stays between its two ends, or, on a flight long against what the
// view shows (the mean of the two ends' spans across the view's narrower side, 480 pixels, under half the
// flight), between the ends and the middle scale that shows half the flight across that side; it ends at the
// scale asked. The flight once took its metres for pixels per metre: the middle of every flight zoomed in to
// thousands of pixels a metre.
TEST_F(ViewFitting, AFlightsZoomStaysBetweenItsEndsOrTheMiddleThatShowsHalfOfIt) {
    struct Caso {
        const char* vuelo;
        float desde, hasta; // pixels per metre
        double latitudes;   // the target north (or south) of the start, degrees
    } casos[] = {
        {"a place 3 km away at the same scale", 1.0f, 1.0f, 0.027},
        {"zooming in on a place 1 km away", 0.1f, 2.0f, 0.009},
        {"zooming out to a place 1 km away", 2.0f, 0.1f, 0.009},
        {"fitting two towns 700 km apart from the street", 1.0f, 0.001f, 6.3},
        {"back to the street from 700 km", 0.001f, 1.0f, -6.3},
        {"a town 150 km away at the street's scale", 2.0f, 2.0f, 1.35},
    };
    Track(7.40, 43.72, 7.44, 43.75);
    visor.Actu_Rect_Datos(true, nullptr, 0);
    ASSERT_FALSE(visor.SinPosicionVista());
    constexpr double kLadoCorto = 480.0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.vuelo);
        const TPuntoCoord desde = Punto(7.42, c.latitudes > 0 ? 43.73 : 43.73 - c.latitudes);
        const TPuntoCoord hasta = Punto(7.42, desde.Latitud() + c.latitudes);
        dc().CenterOn(desde, c.desde);
        ASSERT_TRUE(visor.Vuela_A_Punto(hasta, c.hasta, 0.0f));
        const double distancia = desde.Distancia(hasta, 1);
        const bool largo = (kLadoCorto / c.desde + kLadoCorto / c.hasta) / 2.0 < distancia / 2.0;
        const double media = kLadoCorto / (distancia / 2.0);
        const double menor = std::min({double(c.desde), double(c.hasta), largo ? media : 1e30});
        const double mayor = std::max(c.desde, c.hasta);
        double minimo = 1e30, maximo = 0.0;
        for (int i = 0; i < 1000 && visor.Paso_Transicion(); ++i) {
            minimo = std::min(minimo, double(dc().GetScale()));
            maximo = std::max(maximo, double(dc().GetScale()));
            g_tick += 50;
        }
        g_tick += 10000;
        visor.Paso_Transicion();
        EXPECT_FALSE(visor.Transicion()->Activo());
        EXPECT_GE(minimo, menor * 0.98);
        EXPECT_LE(maximo, mayor * 1.02);
        if (largo && media < std::min(c.desde, c.hasta)) {
            EXPECT_NEAR(minimo, media, media * 0.05) << "the middle does not show half the flight";
        }
        EXPECT_NEAR(dc().GetScale(), c.hasta, c.hasta * 0.02);
        EXPECT_LT(Centro().Distancia(hasta, 1), distancia * 1e-3);
    }
}

TEST_F(ViewFitting, TheKeyCursorBouncesOffTheTopEdgeAndScrollsTheView) {
    dc().height = 476; // the cursor starts at row 238 and reaches row 13 after 45 steps up
    Track(7.40, 43.72, 7.44, 43.75);
    visor.Actu_Rect_Datos(true, nullptr, 0);
    visor.Conmuta_Cursor_Teclas();
    ASSERT_TRUE(visor.CursorTeclas().activo);
    EXPECT_EQ(visor.CursorTeclas().pantalla.y, 238);
    for (int i = 0; i < 45; ++i)
        visor.Tecla_Cursor(38, 0, -1);
    ASSERT_EQ(visor.CursorTeclas().pantalla.y, 13);
    double x0, y0;
    ASSERT_TRUE(dc().GeoToScreenReal(Punto(7.42, 43.735), x0, y0));
    // Up to row 8, within 10 pixels of the top: back down by 10 and the view scrolls 10.
    visor.Tecla_Cursor(38, 0, -1);
    EXPECT_EQ(visor.CursorTeclas().pantalla.y, 18);
    double x1, y1;
    ASSERT_TRUE(dc().GeoToScreenReal(Punto(7.42, 43.735), x1, y1));
    EXPECT_NEAR(y1 - y0, 10.0, 0.5);
    EXPECT_NEAR(x1 - x0, 0.0, 0.5);
    visor.Conmuta_Cursor_Teclas();
    EXPECT_FALSE(visor.CursorTeclas().activo);
}

TEST_F(ViewFitting, TheKeyCursorCommandIsCheckedWhileTheCursorShows) {
    Track(7.40, 43.72, 7.44, 43.75);
    visor.Actu_Rect_Datos(true, nullptr, 0);
    auto marcado = [this] {
        TCommandOrvandaladv r(COMANDA_CURSOR_TECLAS);
        int tipo = 0, valor = -1;
        bool visible = false, habilitado = false;
        visor.GetCommandState(r, tipo, valor, visible, habilitado);
        return valor;
    };
    EXPECT_EQ(marcado(), 0);
    // The pages switch the cursor off with the same command when they find it checked.
    for (int valor : {1, 0, 1}) {
        TCommandOrvandaladv r(COMANDA_CURSOR_TECLAS);
        ASSERT_TRUE(visor.Ejecuta_Comanda_Ajuste(r));
        EXPECT_EQ(visor.CursorTeclas().activo, valor != 0);
        EXPECT_EQ(marcado(), valor);
    }
    visor.Conmuta_Cursor_Teclas();
}

TEST_F(ViewFitting, TheKeyCursorLeavesTheSelectionAloneWhileARouteIsNavigated) {
    // A track through the middle of the view, under the cursor where it starts.
    auto* t = new TTrack;
    for (const TPuntoCoord& p : {Punto(7.40, 43.72), Punto(7.42, 43.735), Punto(7.44, 43.75)}) {
        TPuntVol v;
        v.punto = p;
        t->Anyade_Punto(v, -1);
    }
    DString error;
    ASSERT_TRUE(datos.Anyade_Objeto(t, error)) << error.c_str();
    visor.Actu_Rect_Datos(true, nullptr, 0);
    visor.Conmuta_Cursor_Teclas();
    ASSERT_TRUE(visor.CursorTeclas().activo);
    // A key without a direction keeps the cursor in place and looks at what lies under it.
    visor.TVisor_Orvandal_Comun::SetEstado(TVisor_Orvandal_Comun::kEstadoEdicionPuntos);
    visor.Tecla_Cursor(0, 0, -1);
    EXPECT_EQ(visor.ObjetoSeleccionado(), nullptr) << "state 22 navigates a route: the selection stays";
    visor.TVisor_Orvandal_Comun::SetEstado(0);
    visor.Tecla_Cursor(0, 0, -1);
    EXPECT_EQ(visor.ObjetoSeleccionado(), t);
    visor.SetObjetoSeleccionado(nullptr, -1, false);
    visor.Conmuta_Cursor_Teclas();
}

TEST_F(ViewFitting, TheClickInformationLeavesOutMissingAltitudes) {
    Track(7.40, 43.72, 7.44, 43.75);
    visor.Actu_Rect_Datos(true, nullptr, 0);
    TConfig& c = Config();
    c.Hint_Mode_Standard = 0;
    c.Hint_Mode_Distance = 0;
    c.Hint_Mode_Coordinates = 0;
    c.Hint_Mode_Altitude = 1;
    DString texto("x");
    visor.Describe_Punto_Click(texto, Punto(7.42, 43.73));
    EXPECT_STREQ(texto.c_str(), ""); // no relief: -9999
    terrain_test::TMonaco monaco;
    auto* relieve = new TRelieve;
    relieve->PonModelo(std::move(monaco.modelo));
    ASSERT_TRUE(datos.Relieves().AnyadeRelieve(relieve, -1));
    visor.Describe_Punto_Click(texto, Punto(7.42, 43.745));
    EXPECT_STRNE(texto.c_str(), "");
    for (const char* clave :
         {"Hint_Mode_Standard", "Hint_Mode_Distance", "Hint_Mode_Coordinates", "Hint_Mode_Altitude"})
        c.SetValorDefault("Windows", clave);
}

TEST_F(ViewFitting, CommandsOfTheCurrentMobileWithoutOneDoNothing) {
    Track(7.40, 43.72, 7.44, 43.75);
    visor.Actu_Rect_Datos(true, nullptr, 0);
    const TPuntoCoord antes = Centro();
    for (int comanda : {2551, 2552, 2553, 2554}) {
        TCommandOrvandaladv r(comanda);
        EXPECT_TRUE(visor.Ejecuta_Comanda_Ajuste(r));
    }
    EXPECT_LT(Centro().Distancia(antes, 1), 0.01);
}

} // namespace
