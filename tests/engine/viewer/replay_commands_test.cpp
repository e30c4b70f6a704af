// The track replay of the device viewer: a timed track replayed through the live view step moves the
// replay mobile along its points at the replay time and the view with it; pause holds it (also once the
// full-processor mode has ended), a step moves one point, the fast modes and their state codes, stop ends
// it; the element commands, the synchronisation with the own mobile's navigation, and the commands doing
// nothing without what they need.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/time_values.h"
#include "gps/live/fleet.h"
#include "model/dataset/device_data_set.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "model/interfaces/track_position.h"
#include "settings/config.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"
#include "tracks/tracks.h"
#include "viewer/device_viewer.h"
#include "waypoints/waypoint_list.h"
#include "viewer_test_clock.h"
#include "viewer_test_view.h"

namespace {

// Five points 10 s apart, about 100 m apart eastwards from the harbour.
constexpr int kPuntosReplayTest = 5;
constexpr double kInicioReplayTest = 1700000000.0;
constexpr double kPasoReplayTest = 10.0;
constexpr double kGradosReplayTest = 0.00125;

TPuntoCoord PuntoReplayTest(double i) {
    return Punto(7.4246 + kGradosReplayTest * i, 43.7347);
}

std::vector<std::string> g_cajas_replay;
int CajaReplayTest(void*, const char* texto, const char*, uint32_t, int, TCallbackOrvan*) {
    g_cajas_replay.push_back(texto != nullptr ? texto : "");
    return 1;
}
std::vector<int> g_paginas_cerradas_replay;
void CierraPaginaReplayTest(void*, int pagina, const char*, TElementoGPS*) {
    g_paginas_cerradas_replay.push_back(pagina);
}

class TrackReplay : public ::testing::Test {
protected:
    TrackReplay() : datos(&visor) {}
    void SetUp() override {
        g_tick = 1000;
        GetTickCountAdv_SetSource(Reloj);
        visor.SetDatos(&datos);
        viewer_test::VistaPlanaMonaco(visor.Contexto(), kMonaco);
        datos.SetCallbackMessageBox(&CajaReplayTest, nullptr);
        visor.Callbacks().close_page.Set(&CierraPaginaReplayTest, nullptr);
        g_cajas_replay.clear();
        g_paginas_cerradas_replay.clear();
        TConfig& c = Config();
        c.Velocidad = 1.0f;
        c.CenterMode_MovingMap = 2;
        c.Autozoom_MovingMap = 0;
        c.TrackUp_MovingMap = 0;
        c.Smooth_Camera_Pannings = false;
        flota = dynamic_cast<TControlFlota*>(&datos.Flota());
        ASSERT_NE(flota, nullptr);
    }
    void TearDown() override {
        GetTickCountAdv_SetSource(nullptr);
        for (const char* clave :
             {"CenterMode_MovingMap", "Autozoom_MovingMap", "TrackUp_MovingMap", "Animate_Extrapolating"})
            Config().SetValorDefault("TiempoReal", clave);
        Config().SetValorDefault("Vistas", "Smooth_Camera_Pannings");
        Config().SetValorDefault("Play", "Velocidad");
    }
    // A track of the data set; timed unless told otherwise.
    TTrack* Track(bool con_tiempos = true, const char* nombre = "/data/harbour.trk") {
        auto* t = new TTrack;
        t->SetNombre(TStringNomFitx(nombre));
        for (int i = 0; i < kPuntosReplayTest; ++i) {
            TPuntVol v;
            v.punto = PuntoReplayTest(i);
            v.tiempo = con_tiempos ? kInicioReplayTest + kPasoReplayTest * i : 0.0;
            t->Anyade_Punto(v, -1, true);
        }
        t->RecalculateTodo();
        DString error;
        EXPECT_TRUE(datos.Anyade_Objeto(t, error)) << error.c_str();
        return t;
    }
    bool Ejecuta(int comanda, TElementoGPS* elemento = nullptr) { return visor.Ejecuta_Comanda(comanda, elemento, ""); }
    // ms of live view steps and paints, 100 ms apart.
    void Pasa(int ms) {
        for (int t = 0; t < ms; t += 100) {
            g_tick += 100;
            bool repinta = false;
            visor.PasoVivo(repinta);
            visor.Pinta_Vista(false);
        }
    }
    // Where the replay mobile of the track was last placed; unset without one.
    TPuntoCoord PosicionMovil(TElementoGPS* track) {
        TPuntoCoord p;
        float rumbo = 0.0f;
        int fuente = -1;
        TElementoGPS* movil = flota->MovilReplay(track, false);
        if (movil != nullptr) flota->FixMovil(movil, p, rumbo, fuente);
        return p;
    }
    static double Metros(const TPuntoCoord& a, const TPuntoCoord& b) {
        const double d = a.Distancia(b, 1);
        return d < 0.0 ? 1e9 : d;
    }

    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos;
    TControlFlota* flota = nullptr;
    test_support::TempFolder tmp;
};

// Start (706), the replay steps along the points at the replay time, the view following; stop (708).
TEST_F(TrackReplay, ATimedTrackReplaysAlongItsPointsAndTheViewFollows) {
    TTrack* track = Track();
    EXPECT_TRUE(Ejecuta(COMANDA_REPRODUCIR));
    EXPECT_EQ(datos.GetAnimationTrack(), track);
    EXPECT_DOUBLE_EQ(datos.replay.tiempo, kInicioReplayTest);
    EXPECT_TRUE(flota->AnimacionActiva());
    EXPECT_TRUE(visor.Modo_CPU100());
    EXPECT_EQ(visor.Estado_GPS(), 1);
    TElementoGPS* movil = flota->MovilReplay(track, false);
    ASSERT_NE(movil, nullptr);
    EXPECT_EQ(flota->MovilActual(), movil);
    EXPECT_EQ(visor.ElementoFoco(), movil);

    for (double segundos : {5.0, 15.0, 27.0}) {
        SCOPED_TRACE(segundos);
        Pasa(int((segundos - (datos.replay.tiempo - kInicioReplayTest)) * 1000.0));
        EXPECT_NEAR(datos.replay.tiempo, kInicioReplayTest + segundos, 0.01);
        const TPuntoCoord esperado = PuntoReplayTest(segundos / kPasoReplayTest);
        EXPECT_LT(Metros(PosicionMovil(track), esperado), 2.0);
        EXPECT_LT(Metros(visor.Contexto().GetTargetGeo(), esperado), 12.0) << "the view follows the replay";
    }

    EXPECT_TRUE(Ejecuta(COMANDA_PARAR_REPRODUCCION));
    EXPECT_FALSE(flota->AnimacionActiva());
    EXPECT_EQ(datos.GetAnimationTrack(), nullptr);
    EXPECT_EQ(datos.replay.tiempo, 0.0);
    EXPECT_EQ(visor.Estado_GPS(), 3);
    EXPECT_NE(visor.ElementoFoco(), movil);
    Pasa(1000);
    EXPECT_EQ(datos.replay.tiempo, 0.0) << "a stopped replay no longer advances";
}

// Navigating along a track with the virtual partner on replays the track from its start beside the own
// mobile, which stays the current one; the value 2 asks for that once. With automatic routing, for an
// untimed track, or with the partner off, nothing is replayed.
TEST_F(TrackReplay, NavigatingATimedTrackWithTheVirtualPartnerReplaysItBesideTheOwnMobile) {
    struct Caso {
        int companyero;
        bool auto_routing, con_tiempos;
        bool replay;
        int companyero_despues;
    };
    const Caso casos[] = {{2, false, true, true, 0},
                          {1, false, true, true, 1},
                          {0, false, true, false, 0},
                          {2, true, true, false, 2},
                          {2, false, false, false, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.companyero << " " << c.auto_routing << " " << c.con_tiempos);
        Config().Virtual_Partner_Mode = c.companyero;
        Config().AutoRouting = c.auto_routing;
        TTrack* track = Track(c.con_tiempos);
        ASSERT_TRUE(visor.Moving_Map_Goto_Ruta(track, 0, false));
        EXPECT_EQ(int(Config().Virtual_Partner_Mode), c.companyero_despues);
        if (c.replay) {
            EXPECT_EQ(datos.GetAnimationTrack(), track);
            EXPECT_DOUBLE_EQ(datos.replay.tiempo, kInicioReplayTest);
            EXPECT_TRUE(flota->AnimacionActiva());
            ASSERT_NE(flota->MovilReplay(track, false), nullptr);
            EXPECT_EQ(flota->MovilActual(), flota->MovilEnIndice(0)) << "the own mobile stays the current one";
            EXPECT_EQ(static_cast<TElementoGPS*>(flota->Movil(0)->objetivo), static_cast<TElementoGPS*>(track));
        } else {
            EXPECT_EQ(datos.GetAnimationTrack(), nullptr);
            EXPECT_FALSE(flota->AnimacionActiva());
        }
        visor.Para_Reproduccion();
        visor.Elimina_Objeto(track, nullptr, false);
    }
    Config().SetValorDefault("Play", "Virtual_Partner_Mode");
    Config().SetValorDefault("TiempoReal", "AutoRouting");
}

// Pause (707) holds the replay where it is, also after the full-processor mode ran out; 707 again plays on.
TEST_F(TrackReplay, PauseHoldsTheReplayUntilResumed) {
    TTrack* track = Track();
    ASSERT_TRUE(Ejecuta(COMANDA_REPRODUCIR));
    Pasa(12000);
    // While a tilt animation runs (state 0) the pause is refused.
    visor.velocidad_inclinacion = 1.0f;
    EXPECT_EQ(visor.Estado_GPS(), 0);
    EXPECT_TRUE(Ejecuta(COMANDA_REPRODUCIR_PAUSA));
    EXPECT_FALSE(datos.replay.pausado);
    visor.velocidad_inclinacion = 0.0f;
    EXPECT_TRUE(Ejecuta(COMANDA_REPRODUCIR_PAUSA));
    EXPECT_TRUE(datos.replay.pausado);
    const double tiempo = datos.replay.tiempo;
    const TPuntoCoord donde = PosicionMovil(track);
    Pasa(3000);
    EXPECT_FALSE(visor.Modo_CPU100()) << "a paused replay lets the full-processor mode go";
    EXPECT_TRUE(flota->AnimacionActiva()) << "and is not stopped with it";
    EXPECT_EQ(visor.Estado_GPS(), 2);
    EXPECT_DOUBLE_EQ(datos.replay.tiempo, tiempo);
    EXPECT_LT(Metros(PosicionMovil(track), donde), 0.01);

    EXPECT_TRUE(Ejecuta(COMANDA_REPRODUCIR_PAUSA));
    EXPECT_FALSE(datos.replay.pausado);
    EXPECT_TRUE(visor.Modo_CPU100());
    Pasa(2000);
    EXPECT_NEAR(datos.replay.tiempo, tiempo + 2.0, 0.01);
}

// 716 / 717 move the replay time to the next / previous point and show the mobile there.
TEST_F(TrackReplay, StepsMoveOnePointForwardOrBack) {
    TTrack* track = Track();
    ASSERT_TRUE(Ejecuta(COMANDA_REPRODUCIR));
    // At the first point there is none before it.
    EXPECT_TRUE(Ejecuta(COMANDA_REPRODUCIR_RETROCEDE));
    EXPECT_DOUBLE_EQ(datos.replay.tiempo, kInicioReplayTest);
    Pasa(15000);
    ASSERT_TRUE(Ejecuta(COMANDA_REPRODUCIR_PAUSA));
    struct Caso {
        int comanda;
        int punto;
    };
    for (const Caso& c :
         {Caso{COMANDA_REPRODUCIR_AVANZA, 2}, Caso{COMANDA_REPRODUCIR_AVANZA, 3}, Caso{COMANDA_REPRODUCIR_RETROCEDE, 2},
          Caso{COMANDA_REPRODUCIR_RETROCEDE, 1}, Caso{COMANDA_REPRODUCIR_AVANZA, 2}}) {
        SCOPED_TRACE(c.punto);
        EXPECT_TRUE(Ejecuta(c.comanda));
        EXPECT_DOUBLE_EQ(datos.replay.tiempo, kInicioReplayTest + kPasoReplayTest * c.punto);
        EXPECT_LT(Metros(PosicionMovil(track), PuntoReplayTest(c.punto)), 1.0);
    }
    // Past the last point nothing moves.
    EXPECT_TRUE(Ejecuta(COMANDA_REPRODUCIR_AVANZA));
    EXPECT_TRUE(Ejecuta(COMANDA_REPRODUCIR_AVANZA));
    EXPECT_TRUE(Ejecuta(COMANDA_REPRODUCIR_AVANZA));
    EXPECT_DOUBLE_EQ(datos.replay.tiempo, kInicioReplayTest + kPasoReplayTest * (kPuntosReplayTest - 1));
}

// 714 / 715 start a replay when none plays, then toggle their fast mode (clearing the other and the
// pause); the state codes show them, and the fast modes replay 20 times faster either way.
TEST_F(TrackReplay, FastModesStartTheReplayAndToggle) {
    Track();
    EXPECT_TRUE(Ejecuta(COMANDA_REPRODUCIR_A));
    EXPECT_TRUE(flota->AnimacionActiva());
    EXPECT_TRUE(datos.replay.avanza);
    EXPECT_EQ(visor.Estado_GPS(), 4);
    Pasa(1000);
    EXPECT_NEAR(datos.replay.tiempo, kInicioReplayTest + 20.0, 0.05);
    EXPECT_TRUE(Ejecuta(COMANDA_REPRODUCIR_B));
    EXPECT_FALSE(datos.replay.avanza);
    EXPECT_TRUE(datos.replay.rebobina);
    EXPECT_EQ(visor.Estado_GPS(), 5);
    Pasa(500);
    EXPECT_NEAR(datos.replay.tiempo, kInicioReplayTest + 10.0, 0.05);
    EXPECT_TRUE(Ejecuta(COMANDA_REPRODUCIR_B));
    EXPECT_EQ(visor.Estado_GPS(), 1);
    EXPECT_TRUE(Ejecuta(COMANDA_REPRODUCIR_A));
    EXPECT_TRUE(Ejecuta(COMANDA_REPRODUCIR_PAUSA));
    EXPECT_FALSE(datos.replay.avanza);
    EXPECT_EQ(visor.Estado_GPS(), 2);
}

// 758 replays the element's track from its start and closes the pages; 761 from the selected point; a
// track without times is told so ({R233}) and nothing starts.
TEST_F(TrackReplay, TheElementCommandsReplayFromTheStartOrTheSelectedPoint) {
    TTrack* sin_tiempos = Track(false);
    EXPECT_TRUE(Ejecuta(COMANDA_REPRODUCIR_TRACK, sin_tiempos));
    EXPECT_EQ(g_cajas_replay.size(), 1u);
    EXPECT_FALSE(flota->AnimacionActiva());
    visor.SetObjetoSeleccionado(sin_tiempos, 1);
    EXPECT_TRUE(Ejecuta(COMANDA_REPRODUCIR_TRACK_DESDE_PUNTO, sin_tiempos));
    EXPECT_EQ(g_cajas_replay.size(), 2u);
    EXPECT_FALSE(flota->AnimacionActiva());

    TTrack* track = Track();
    visor.SetObjetoSeleccionado(nullptr, -1);
    EXPECT_TRUE(Ejecuta(COMANDA_REPRODUCIR_TRACK_DESDE_PUNTO, track));
    EXPECT_FALSE(flota->AnimacionActiva()) << "no point selected";
    visor.SetObjetoSeleccionado(track, 3);
    EXPECT_TRUE(Ejecuta(COMANDA_REPRODUCIR_TRACK_DESDE_PUNTO, track));
    EXPECT_EQ(datos.GetAnimationTrack(), track);
    EXPECT_DOUBLE_EQ(datos.replay.tiempo, kInicioReplayTest + 3 * kPasoReplayTest);
    EXPECT_TRUE(flota->AnimacionActiva());

    EXPECT_TRUE(Ejecuta(COMANDA_PARAR_REPRODUCCION));
    EXPECT_TRUE(Ejecuta(COMANDA_REPRODUCIR_TRACK, track));
    EXPECT_DOUBLE_EQ(datos.replay.tiempo, kInicioReplayTest);
    EXPECT_TRUE(flota->AnimacionActiva());
    EXPECT_EQ(g_paginas_cerradas_replay, std::vector<int>{-1});
    EXPECT_EQ(g_cajas_replay.size(), 2u);
}

// Replaying another track while one plays: the replay clock keeps its pace (one clock, advanced once a
// step however many replay mobiles the fleet holds) and follows the new track.
TEST_F(TrackReplay, ReplayingASecondTrackKeepsTheClocksPace) {
    Track();
    TTrack* otro = Track(true, "/data/harbour2.trk");
    ASSERT_TRUE(Ejecuta(COMANDA_REPRODUCIR));
    Pasa(2000);
    EXPECT_TRUE(Ejecuta(COMANDA_REPRODUCIR_TRACK, otro));
    EXPECT_EQ(datos.GetAnimationTrack(), otro);
    EXPECT_DOUBLE_EQ(datos.replay.tiempo, kInicioReplayTest);
    Pasa(3000);
    EXPECT_NEAR(datos.replay.tiempo, kInicioReplayTest + 3.0, 0.01);
    EXPECT_EQ(visor.ElementoFoco(), flota->MovilReplay(otro, false));
}

// 2481: the replay that simulates the own mobile's navigation jumps to the track point at the own
// mobile's distance along it.
TEST_F(TrackReplay, SynchronisingTakesTheOwnMobilesDistanceAlongTheTrack) {
    TTrack* track = Track();
    viewer_test::FixSimulado(*flota, kMonaco, kInicioReplayTest);
    flota->IniciaNavegacion(track, 0);
    ASSERT_EQ(flota->Movil(0)->objetivo, track);
    ASSERT_TRUE(Ejecuta(COMANDA_REPRODUCIR));
    ASSERT_NE(flota->MovilSimulacion(), nullptr);
    // 250 m along: the first point not before it is the fourth (300 m).
    flota->Movil(0)->distancia_recorrida = 250.0f;
    EXPECT_TRUE(Ejecuta(COMANDA_SIMULACION_A_MOVIL));
    EXPECT_DOUBLE_EQ(datos.replay.tiempo, kInicioReplayTest + 3 * kPasoReplayTest);
    EXPECT_FLOAT_EQ(flota->MovilSimulacion()->distancia_recorrida, 250.0f);
    // Beyond the end: the last point.
    flota->Movil(0)->distancia_recorrida = 5000.0f;
    EXPECT_TRUE(Ejecuta(COMANDA_SIMULACION_A_MOVIL));
    EXPECT_DOUBLE_EQ(datos.replay.tiempo, kInicioReplayTest + (kPuntosReplayTest - 1) * kPasoReplayTest);
}

// Every replay number is handled (none reaches the "not available" fallback), and without a track, a
// replay or mobiles each does nothing.
TEST_F(TrackReplay, EveryReplayCommandIsHandledAndDoesNothingWithoutData) {
    test_support::CapturedProgramLog log(tmp.Path("program.log"));
    for (int comanda :
         {COMANDA_REPRODUCIR, COMANDA_REPRODUCIR_PAUSA, COMANDA_PARAR_REPRODUCCION, COMANDA_REPRODUCIR_A,
          COMANDA_REPRODUCIR_B, COMANDA_REPRODUCIR_AVANZA, COMANDA_REPRODUCIR_RETROCEDE, COMANDA_SIMULACION_A_MOVIL}) {
        SCOPED_TRACE(comanda);
        EXPECT_TRUE(Ejecuta(comanda));
        EXPECT_FALSE(flota->AnimacionActiva());
        EXPECT_EQ(datos.GetAnimationTrack(), nullptr);
    }
    TBalizas* lista = new TBalizas;
    DString error;
    ASSERT_TRUE(datos.Anyade_Objeto(lista, error)) << error.c_str();
    for (int comanda : {COMANDA_REPRODUCIR_TRACK, COMANDA_REPRODUCIR_TRACK_DESDE_PUNTO}) {
        SCOPED_TRACE(comanda);
        EXPECT_TRUE(Ejecuta(comanda, lista));
        EXPECT_FALSE(flota->AnimacionActiva());
    }
    EXPECT_TRUE(g_cajas_replay.empty());
    Pasa(500);
    EXPECT_EQ(log.Text().find("not available yet"), std::string::npos) << log.Text();
}

} // namespace
