// The map view's follow of its followed element: the centring modes, the user's pan held until the
// recentre time, the limited turn toward the course, a lost followed element, a flight's arrival handing
// the follow back, the follow commands, and fixes of the current mobile moving the view along.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/program_log.h"
#include "base/time_values.h"
#include "engine/geodesy/datum_table.h"
#include "gps/live/fleet.h"
#include "gps/live/real_time_links.h"
#include "graphics/vector_math.h"
#include "model/dataset/device_data_set.h"
#include "model/dataset/gps_events.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "test_support/temp_folder.h"
#include "viewer/camera_flight.h"
#include "viewer/device_viewer.h"
#include "viewer_test_clock.h"
#include "viewer_test_view.h"

namespace {

// A followed element that shows what the test sets and records the positions the view showed.
class SeguidoFollowTest : public TElementoGPS {
public:
    explicit SeguidoFollowTest(TTipoObjetoGPS tipo = OBJ_SINGLETON) : TElementoGPS(tipo, nullptr) {}
    bool GetCoordsView(int, TPuntoCoord& centro, float& rumbo_out, bool& mantiene_out, float& velocidad_out,
                       EPreferedPosView&, int, float&) override {
        if (!muestra) return false;
        centro = posicion;
        rumbo_out = rumbo;
        mantiene_out = mantiene;
        velocidad_out = velocidad;
        return true;
    }
    void SetViewedPos(const TPuntoCoord& p) override {
        vista = p;
        ++vistas;
    }
    TPuntoCoord posicion = kMonaco;
    float rumbo = -10.0f;
    bool mantiene = false;
    float velocidad = -1.0f;
    bool muestra = true;
    TPuntoCoord vista;
    int vistas = 0;
};

struct AvisoFollowTest {
    int codigo;
    std::string texto;
};
std::vector<AvisoFollowTest> g_avisos_follow;
void RecibeAvisoFollow(void*, int codigo, const char* texto, int) {
    g_avisos_follow.push_back({codigo, texto});
}
double g_reloj_avisos_follow = 1e9;
double RelojAvisosFollow() {
    return g_reloj_avisos_follow;
}

const char* const kAjustesFollow[][2] = {
    {"TiempoReal", "CenterMode_MovingMap"}, {"TiempoReal", "TrackUp_MovingMap"}, {"TiempoReal", "Autozoom_MovingMap"},
    {"TiempoReal", "MapRotatingSpeed"},     {"TiempoReal", "ModeBearing"},       {"TiempoReal", "Time_To_Recenter"},
    {"Vistas", "Smooth_Camera_Pannings"},
};

class CameraFollow : public ::testing::Test {
protected:
    CameraFollow() : datos(&visor) {}
    void SetUp() override {
        g_tick = 1000;
        GetTickCountAdv_SetSource(Reloj);
        visor.SetDatos(&datos);
        viewer_test::VistaPlanaMonaco(visor.Contexto(), kMonaco);
        seguido = new SeguidoFollowTest;
        datos.Elementos().Inserta(seguido);
        // A plain follow: no automatic scale, no smooth moves, north up.
        TConfig& c = Config();
        c.Autozoom_MovingMap = 0;
        c.Smooth_Camera_Pannings = false;
        c.TrackUp_MovingMap = 0;
        c.ModeBearing = 0;
        c.MapRotatingSpeed = 0.5f;
    }
    void TearDown() override {
        GetTickCountAdv_SetSource(nullptr);
        for (const auto& a : kAjustesFollow)
            Config().SetValorDefault(a[0], a[1]);
    }
    // The point dx, dy metres from the view's centre (at 1 pixel per metre, north up: x east, y south).
    TPuntoCoord Desplazado(int dx, int dy) {
        TPuntoCoord p;
        EXPECT_TRUE(visor.Contexto().ScreenToGeo(TPointIG(400 + dx, 240 + dy), p));
        return p;
    }
    TPointIG Pantalla(const TPuntoCoord& p) {
        TPointIG s(-1, -1);
        EXPECT_TRUE(visor.Contexto().GeoToScreen(p, s));
        return s;
    }
    // Metres between two points on the ground (huge when a point is unset).
    static double Metros(const TPuntoCoord& a, const TPuntoCoord& b) {
        const double d = a.Distancia(b, 1);
        return d < 0.0 ? 1e9 : d;
    }

    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos;
    SeguidoFollowTest* seguido = nullptr; // owned by the data set
    test_support::TempFolder tmp;
};

TEST_F(CameraFollow, TheCentringModesKeepOrCentreThePosition) {
    struct Caso {
        int modo;
        int dx, dy;
        bool centra;
    };
    // Mode 1 leaves 15 % of each side: a point inside the central 70 % stays, one beyond is centred;
    // mode 2 always centres; mode 0 never does.
    for (const Caso& c : {Caso{1, 270, 0, false}, Caso{1, 0, 160, false}, Caso{1, 290, 0, true}, Caso{1, 0, -175, true},
                          Caso{2, 50, 0, true}, Caso{0, 390, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.modo << " " << c.dx << "," << c.dy);
        visor.Contexto().CenterOn(kMonaco, 1.0f);
        Config().CenterMode_MovingMap = c.modo;
        seguido->posicion = Desplazado(c.dx, c.dy);
        const TPointIG antes = Pantalla(seguido->posicion);
        visor.EnfocaElemento(seguido, false, -1);
        EXPECT_EQ(visor.Recenter_CamaraExaclava(), c.centra);
        const TPointIG ahora = Pantalla(seguido->posicion);
        if (c.centra) {
            EXPECT_NEAR(ahora.x, 400, 1);
            EXPECT_NEAR(ahora.y, 240, 1);
            EXPECT_LT(Metros(seguido->vista, seguido->posicion), 0.01) << "the element is told what is shown";
        } else {
            EXPECT_EQ(ahora.x, antes.x);
            EXPECT_EQ(ahora.y, antes.y);
        }
    }
}

TEST_F(CameraFollow, AfterAUserPanTheViewWaitsForTheRecentreTime) {
    IDC_RazudiRAZ& dc = visor.Contexto();
    Config().CenterMode_MovingMap = 2;
    seguido->posicion = Desplazado(100, 0);
    visor.EnfocaElemento(seguido, false, -1);
    TTempsUTC ahora;
    ahora.Set_Ahora();
    dc.userChanges = 1;
    dc.recentreTime = ahora + TDifTemps(60.0);
    EXPECT_FALSE(visor.Recenter_CamaraExaclava());
    EXPECT_EQ(Pantalla(seguido->posicion).x, 500) << "held where the user left it";
    dc.recentreTime = ahora + TDifTemps(-1.0);
    EXPECT_TRUE(visor.Recenter_CamaraExaclava());
    EXPECT_EQ(dc.userChanges, 0);
    EXPECT_NEAR(Pantalla(seguido->posicion).x, 400, 1);
    EXPECT_EQ(visor.ElementoFoco(), seguido);
}

TEST_F(CameraFollow, AZoomByTheUserKeepsTheScaleButNotTheCentre) {
    IDC_RazudiRAZ& dc = visor.Contexto();
    Config().CenterMode_MovingMap = 2;
    Config().Autozoom_MovingMap = 5; // a fixed automatic scale the held zoom must not apply
    seguido->posicion = Desplazado(100, 0);
    seguido->velocidad = 10.0f;
    visor.EnfocaElemento(seguido, false, -1);
    TTempsUTC ahora;
    ahora.Set_Ahora();
    dc.userChanges = 2;
    dc.recentreTime = ahora + TDifTemps(60.0);
    const float escala = dc.GetScale();
    EXPECT_TRUE(visor.Recenter_CamaraExaclava());
    EXPECT_FLOAT_EQ(dc.GetScale(), escala);
    EXPECT_NEAR(Pantalla(seguido->posicion).x, 400, 1);
}

TEST_F(CameraFollow, TheMapTurnsTowardMinusTheCourseByTheAllowedStep) {
    IDC_RazudiRAZ& dc = visor.Contexto();
    Config().CenterMode_MovingMap = 2;
    Config().TrackUp_MovingMap = 1;
    seguido->rumbo = 1.0f;
    visor.EnfocaElemento(seguido, false, -1);
    // Within 0.02 radian nothing turns.
    dc.SetHeading(-1.0f + 0.019f);
    const float casi = dc.heading;
    EXPECT_TRUE(visor.Recenter_CamaraExaclava());
    EXPECT_EQ(dc.heading, casi);
    // Half a radian off: 100 ms at 0.5 mrad/ms turn 0.05 radian toward -1 (ten times that up close).
    dc.SetHeading(-0.5f);
    g_tick += 100;
    EXPECT_TRUE(visor.Recenter_CamaraExaclava());
    const float paso = dc.cameraDistance < 10.0f ? 0.5f : 0.05f;
    EXPECT_NEAR(AngleDifference(dc.heading, -0.5f), -paso, 1e-4f);
    EXPECT_TRUE(visor.Modo_CPU100()) << "still turning";
    // The last bit is taken at once.
    dc.SetHeading(-1.0f + 0.03f);
    g_tick += 100;
    visor.Recenter_CamaraExaclava();
    EXPECT_NEAR(AngleDifference(dc.heading, -1.0f), 0.0f, 1e-5f);
    // Without track-up (or in mode 1) the map turns north up.
    Config().TrackUp_MovingMap = 0;
    dc.SetHeading(0.01f);
    g_tick += 100;
    visor.Recenter_CamaraExaclava();
    EXPECT_NEAR(AngleDifference(dc.heading, 0.01f), 0.0f, 1e-6f) << "0.01 from north: left alone";
    dc.SetHeading(0.03f);
    g_tick += 100;
    visor.Recenter_CamaraExaclava();
    EXPECT_NEAR(AngleDifference(dc.heading, 0.0f), 0.0f, 1e-6f);
}

// The follow places the followed position at the screen anchor the program gave: the normal one, or the one
// ahead of the mark while the view follows ahead (mode 2 with track-up).
TEST_F(CameraFollow, TheFollowPlacesThePositionAtTheAnchorItFollowsAt) {
    Config().CenterMode_MovingMap = 2;
    seguido->posicion = Desplazado(100, 50);
    visor.EnfocaElemento(seguido, false, -1);
    const TPointIG normal(300, 200), adelante(400, 400);
    visor.Pon_Anclas_Movil(normal, adelante);
    struct Caso {
        int track_up;
        TPointIG ancla;
    };
    for (const Caso& c : {Caso{0, normal}, Caso{1, adelante}, Caso{0, normal}}) {
        SCOPED_TRACE(c.track_up);
        Config().TrackUp_MovingMap = c.track_up;
        EXPECT_EQ(visor.Sigue_Adelantado(0), c.track_up != 0);
        EXPECT_TRUE(visor.Recenter_CamaraExaclava());
        const TPointIG p = Pantalla(seguido->posicion);
        EXPECT_NEAR(p.x, c.ancla.x, 1);
        EXPECT_NEAR(p.y, c.ancla.y, 1);
    }
}

TEST_F(CameraFollow, AFollowedElementThatIsGoneIsDroppedWithItsWarning) {
    g_avisos_follow.clear();
    g_reloj_avisos_follow += 100.0;
    Warning_Orvandal_SetClock(&RelojAvisosFollow);
    const TFuncWarningOrvandal previo = Warning_Orvandal_GetReceiver();
    Warning_Orvandal_SetReceiver(&RecibeAvisoFollow, nullptr);
    SeguidoFollowTest fuera; // in no list of the data set
    visor.EnfocaElemento(&fuera, false, -1);
    const TPuntoCoord centro = visor.Contexto().GetTargetGeo();
    EXPECT_FALSE(visor.Recenter_CamaraExaclava());
    Warning_Orvandal_SetReceiver(previo, nullptr);
    Warning_Orvandal_SetClock(nullptr);
    EXPECT_EQ(visor.ElementoFoco(), nullptr);
    ASSERT_EQ(g_avisos_follow.size(), 1u);
    EXPECT_EQ(g_avisos_follow[0].codigo, 26003);
    EXPECT_NE(g_avisos_follow[0].texto.find("Verifica_Camara_Exclava !Verifica_Objeto(ObjetoCamaraEx)"),
              std::string::npos);
    EXPECT_LT(Metros(visor.Contexto().GetTargetGeo(), centro), 0.01) << "the view stays";
    EXPECT_EQ(fuera.vistas, 0);
}

TEST_F(CameraFollow, AnElementWithNothingToShowLeavesTheView) {
    Config().CenterMode_MovingMap = 2;
    seguido->posicion = Desplazado(100, 0);
    seguido->muestra = false;
    visor.EnfocaElemento(seguido, false, -1);
    EXPECT_FALSE(visor.Recenter_CamaraExaclava());
    EXPECT_EQ(Pantalla(seguido->posicion).x, 500);
    EXPECT_EQ(visor.ElementoFoco(), seguido);
}

// Focusing with animation flies to the element; on arrival the follow goes back to what was followed
// before the flight, else to the element flown to.
TEST_F(CameraFollow, AFlightsArrivalHandsTheFollowBack) {
    Config().CenterMode_MovingMap = 2;
    seguido->posicion = Desplazado(300, 100);
    for (const bool con_anterior : {false, true}) {
        SCOPED_TRACE(con_anterior);
        auto* anterior = new SeguidoFollowTest;
        datos.Elementos().Inserta(anterior);
        visor.EnfocaElemento(con_anterior ? anterior : nullptr, false, -1);
        visor.EnfocaElemento(seguido, true, 600);
        ASSERT_EQ(visor.ElementoFoco(), visor.Transicion());
        EXPECT_EQ(visor.DestinoTransicion(), seguido);
        for (int i = 0; i < 100 && visor.Transicion()->Activo(); ++i) {
            g_tick += 20;
            bool repinta = false;
            visor.PasoVivo(repinta);
        }
        EXPECT_FALSE(visor.Transicion()->Activo());
        EXPECT_EQ(visor.ElementoFoco(), con_anterior ? static_cast<TElementoGPS*>(anterior) : seguido);
        EXPECT_EQ(visor.DestinoTransicion(), nullptr);
        EXPECT_LT(Metros(visor.Contexto().GetTargetGeo(), seguido->posicion), 1.0) << "arrived on it";
        visor.Contexto().CenterOn(kMonaco, 1.0f);
    }
}

// A flight to the followed element keeps the view's full-processor mode on until it arrives, also while the
// element cannot give its position for longer than the mode's off delay (a receiver silent between fixes): the
// flight flies on to where the element last was. It once stopped stepping there, let the mode go off and stood
// still until the next fix repainted the view.
TEST_F(CameraFollow, AFlightKeepsTheFullProcessorModeOnUntilItArrives) {
    Config().CenterMode_MovingMap = 2;
    seguido->posicion = Desplazado(300, 100);
    visor.EnfocaElemento(seguido, true, 3000);
    ASSERT_EQ(visor.ElementoFoco(), visor.Transicion());
    ASSERT_TRUE(visor.Modo_CPU100());
    const uint32_t inicio = g_tick;
    for (int i = 0; i < 200 && visor.Transicion()->Activo(); ++i) {
        const uint32_t t = g_tick - inicio;
        seguido->muestra = t < 500 || t > 2000;
        g_tick += 40;
        bool repinta = false;
        visor.PasoVivo(repinta);
        ASSERT_TRUE(visor.Modo_CPU100()) << "off while flying, " << t << " ms in";
    }
    EXPECT_FALSE(visor.Transicion()->Activo());
    EXPECT_EQ(visor.ElementoFoco(), seguido) << "the follow handed back";
    EXPECT_LT(Metros(visor.Contexto().GetTargetGeo(), seguido->posicion), 1.0) << "arrived on it";
    // At rest the mode goes off after its delay.
    for (int i = 0; i < 40 && visor.Modo_CPU100(); ++i) {
        g_tick += 100;
        bool repinta = false;
        visor.PasoVivo(repinta);
    }
    EXPECT_FALSE(visor.Modo_CPU100());
}

TEST_F(CameraFollow, TheRecentreCommandFliesBackOrWarnsWithoutAFollowedElement) {
    IDC_RazudiRAZ& dc = visor.Contexto();
    Config().CenterMode_MovingMap = 0;
    Config().Smooth_Camera_Pannings = true;
    g_avisos_follow.clear();
    g_reloj_avisos_follow += 100.0;
    Warning_Orvandal_SetClock(&RelojAvisosFollow);
    const TFuncWarningOrvandal previo = Warning_Orvandal_GetReceiver();
    Warning_Orvandal_SetReceiver(&RecibeAvisoFollow, nullptr);
    dc.userChanges = 3;
    visor.Ejecuta_Comanda(COMANDA_RECENTRAR_GPS, nullptr, "");
    Warning_Orvandal_SetReceiver(previo, nullptr);
    Warning_Orvandal_SetClock(nullptr);
    ASSERT_EQ(g_avisos_follow.size(), 1u);
    EXPECT_EQ(g_avisos_follow[0].codigo, 26002);
    EXPECT_EQ(int(Config().CenterMode_MovingMap), 2) << "centring switched on";
    EXPECT_EQ(dc.userChanges, 0);

    seguido->posicion = Desplazado(300, 0);
    visor.EnfocaElemento(seguido, false, -1);
    visor.Ejecuta_Comanda(COMANDA_RECENTRAR_GPS, nullptr, "");
    EXPECT_EQ(visor.ElementoFoco(), visor.Transicion()) << "a flight back to the followed element";
    EXPECT_EQ(visor.DestinoTransicion(), seguido);
}

// A receiver that stays silent: its reader reports no data.
class LectorMudo : public TLectorTiempoReal {
public:
    void Inicia(TEventoGPSb*) override {}
    void Para() override {}
    bool Espera(uint32_t) override { return true; }
    TDatosGPSActual Datos() const override {
        TDatosGPSActual d;
        d.estadoEnlace = TDatosGPSActual::kEnlaceSinDatos;
        return d;
    }
};

// With the receiver gone (its reader runs and reads nothing) the recentre command shows the current mobile's
// last known position, whatever the smooth-pannings setting, and warns of nothing.
TEST_F(CameraFollow, TheRecentreCommandWithoutALiveFixShowsTheLastKnownPosition) {
    auto* flota = dynamic_cast<TControlFlota*>(&datos.Flota());
    ASSERT_NE(flota, nullptr);
    const TPuntoCoord ultima = Desplazado(250, -150);
    viewer_test::FixSimulado(*flota, ultima, 1700000000.0);
    const TCreadorLectorTiempoReal antes = CreadorLectorTiempoReal();
    RegistraCreadorLectorTiempoReal(
        [](int, TControlFlota*) -> std::unique_ptr<TLectorTiempoReal> { return std::make_unique<LectorMudo>(); });
    flota->IniciaFuente(0, nullptr);
    RegistraCreadorLectorTiempoReal(antes);
    ASSERT_EQ(flota->EstadoGPS(), TControlFlota::kNoConectado);
    for (bool suave : {false, true}) {
        SCOPED_TRACE(suave);
        Config().Smooth_Camera_Pannings = suave;
        viewer_test::VistaPlanaMonaco(visor.Contexto(), kMonaco);
        ASSERT_GT(Metros(visor.Contexto().GetTargetGeo(), ultima), 100.0);
        g_avisos_follow.clear();
        g_reloj_avisos_follow += 100.0;
        Warning_Orvandal_SetClock(&RelojAvisosFollow);
        const TFuncWarningOrvandal previo = Warning_Orvandal_GetReceiver();
        Warning_Orvandal_SetReceiver(&RecibeAvisoFollow, nullptr);
        visor.Ejecuta_Comanda(COMANDA_RECENTRAR_GPS, nullptr, "");
        Warning_Orvandal_SetReceiver(previo, nullptr);
        Warning_Orvandal_SetClock(nullptr);
        EXPECT_TRUE(g_avisos_follow.empty()) << g_avisos_follow[0].codigo;
        EXPECT_LT(Metros(visor.Contexto().GetTargetGeo(), ultima), 2.0);
    }
    flota->ParaTiempoReal(-1, 0);
}

TEST_F(CameraFollow, TheFollowCommandsFollowMobilesAndCentreOnWaypoints) {
    Config().CenterMode_MovingMap = 2;
    // 154 on a mobile-like element follows it (without animation when the last paint was slow).
    visor.duracion_ultimo_pintado = 600;
    auto* movil = new SeguidoFollowTest(TTipoObjetoGPS(12));
    datos.Elementos().Inserta(movil);
    visor.Ejecuta_Comanda(COMANDA_SEGUIR_ELEMENTO, movil, "");
    EXPECT_EQ(visor.ElementoFoco(), movil);
    // 154 on the followed element itself: the fleet follow, which without a running fleet follows nothing.
    visor.Ejecuta_Comanda(COMANDA_SEGUIR_ELEMENTO, movil, "");
    EXPECT_EQ(visor.ElementoFoco(), nullptr);
}

// End to end: fixes of the current mobile through the live path, each followed by the paint, take the
// view's centre along with them.
TEST_F(CameraFollow, FixesOfTheCurrentMobileMoveTheViewWithThem) {
    auto* flota = dynamic_cast<TControlFlota*>(&datos.Flota());
    ASSERT_NE(flota, nullptr);
    Config().CenterMode_MovingMap = 2;
    IDC_RazudiRAZ& dc = visor.Contexto();
    const double t0 = 1700000000.0;
    for (int i = 0; i < 6; ++i) {
        // 40 m a second north-east of the harbour.
        const TPuntoCoord p = Punto(7.4246 + 0.0004 * i, 43.7347 + 0.0003 * i);
        viewer_test::FixSimulado(*flota, p, t0 + i);
        visor.MsgTiempoReal(int(kTiempoRealFix), 0);
        // A second of live steps and paints.
        for (int k = 0; k < 25; ++k) {
            g_tick += 40;
            bool repinta = false;
            visor.PasoVivo(repinta);
            visor.Pinta_Vista(false);
        }
        if (i == 0) continue;
        SCOPED_TRACE(i);
        EXPECT_LT(Metros(dc.GetTargetGeo(), p), 2.0);
        EXPECT_EQ(visor.ElementoFoco(), flota->MovilActual());
    }
}

} // namespace
