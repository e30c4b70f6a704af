// The viewer's trip-counter, live-track, training and sound commands on a device viewer whose fleet has a
// current mobile recording a live track.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/geodesy/datum_table.h"
#include "geodesy/units.h"
#include "gps/live/fleet.h"
#include "model/dataset/device_data_set.h"
#include "model/elements/field_alarms.h"
#include "model/fields/sound_queue.h"
#include "settings/config.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"
#include "tracks/track_collections.h"
#include "tracks/tracks.h"
#include "viewer/device_viewer.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"
#include "viewer_test_view.h"

namespace {

// The viewer under test together with its own data set. Commands meant for the program end here as
// numbers in al_programa, so a test can compare exactly what was sent without a program running.
class VisorEntreno : public TVisor_OrvandalDuvari {
public:
    // datos gets the viewer's address while it is being built, and SetDatos can run only in the
    // body, once datos exists. al_programa is declared first, so it is ready by then and is
    // destroyed after datos.
    VisorEntreno() : datos(this) { SetDatos(&datos); }
    // Answers true without calling the base, so the sender sees the command as handled. Only the
    // number is kept; the argument and the element are dropped.
    bool Comanda_A_Programa(TCommandOrvandaladv& c) override {
        al_programa.push_back(c.comanda);
        return true;
    }
    std::vector<int> al_programa;
    TDatos_Orvandal_Duvari datos;
};

// The last question put to the user. The texts and the mode are replaced by each question, while
// veces carries on counting, so a second question cannot pass unnoticed.
struct PreguntaEntreno {
    std::string titulo, texto, unidad;
    int modo = -1;
    int veces = 0;
};
PreguntaEntreno g_pregunta_entreno;
// Takes the question but gives no answer: the test answers later by calling Fin_Pide_Texto itself.
// Null texts are stored as empty ones.
int PideTextoEntreno(void*, const char* titulo, const char* texto, const char*, const char* unidad, int modo, bool,
                     TFuncEvent*) {
    // The new value is built whole before it is assigned, so the old veces can still be read on
    // the right-hand side: 0 after SetUp's reset becomes 1 with the first question.
    g_pregunta_entreno = {titulo ? titulo : "", texto ? texto : "", unidad ? unidad : "", modo,
                          g_pregunta_entreno.veces + 1};
    return 1;
}

std::vector<std::string> g_cajas_entreno;
int CajaEntreno(void*, const char* texto, const char*, uint32_t, int, TCallbackOrvan*) {
    g_cajas_entreno.emplace_back(texto ? texto : "");
    return 1;
}

std::vector<std::string> g_alertas_entreno;
// Joins the three texts and the number with bars, a null text counting as empty, so the number
// follows the third bar whatever is given. Texts "Lap", null and "x" with 2 become "Lap||x|2".
int AlertaEntreno(void*, const char* a, const char* b, const char* c, int d) {
    g_alertas_entreno.push_back(std::string(a ? a : "") + "|" + (b ? b : "") + "|" + (c ? c : "") + "|" +
                                std::to_string(d));
    return 1;
}

class Entrenamiento : public ::testing::Test {
protected:
    // Builds the state the tests start from. The totals are saved first, the folder and the
    // recording mode are set before any fix, and the pointers are taken after the fixes. A failed
    // ASSERT here keeps the test's body from running, so the bodies use flota and movil without
    // checking them.
    void SetUp() override {
        Carga_Tabla_Datums();
        g_pregunta_entreno = {};
        g_cajas_entreno.clear();
        for (size_t i = 0; i < 4; ++i)
            totales[i] = *Totales()[i];
        // Recording goes into the temporary folder. Both settings must be in place before the
        // first fix, because the live track checked below comes from recording those fixes.
        Config().Recorded_Tracks4 = carpeta.Path("tracks").c_str();
        Config().GravarTrack_MovingMap = 1;
        visor.datos.SetCallbackMessageBox(&CajaEntreno, nullptr);
        flota = dynamic_cast<TControlFlota*>(&visor.datos.Flota());
        ASSERT_NE(flota, nullptr);
        // Fixes 10 s and about 100 m apart: each one is recorded.
        for (int i = 0; i < 4; ++i)
            Fix(i);
        movil = flota->Movil(0);
        ASSERT_NE(movil, nullptr);
        // The mobile and the fleet both borrow the fixture's alarm list; neither pointer hands
        // over ownership.
        movil->alarmas = &alarmas;
        flota->alarmas = &alarmas;
        ASSERT_NE(movil->track_grabacion, nullptr);
        ASSERT_GE(movil->track_grabacion->NumPuntos(), 3);
    }
    // The configuration is shared by the whole process, so whatever the tests change is put back
    // here. The four totals return to their saved values, while the other settings go to their
    // defaults, not to what they held before.
    void TearDown() override {
        for (size_t i = 0; i < 4; ++i)
            *Totales()[i] = totales[i];
        Config().SetValorDefault("TiempoReal", "GravarTrack_MovingMap");
        Config().SetValorDefault("Directorios", "Recorded_Tracks4");
        Config().SetValorDefault("Vistas", "Volumen_Mute");
        Config().SetValorDefault("Vistas", "Volumen");
        Config().SetValorDefault("Tracks", "TrackLegMode2");
        Config().SetValorDefault("Tracks", "TrackLegTimeInterval");
        Config().SetValorDefault("Tracks", "TrackLegChangeAlarm");
        Config().SetValorDefault("Play", "Virtual_Partner_Mode");
    }
    // The stored totals that resetting their counters writes.
    static std::vector<TfloatConfig*> Totales() {
        // Pointers into the live configuration, in a fixed order that pairs each entry with the
        // same index of totales. Adding an entry means enlarging that array and the two loops that
        // run to 4.
        return {&Config().Total_Odometer, &Config().Total_Odometro_B, &Config().Counter_CO2,
                &Config().Total_Odometer_Profile};
    }
    // A fix of the current mobile at step i (with an altitude: a fix without one is never recorded).
    void Fix(int i) {
        // The step gives both the place and the time: 0.0012 degrees of longitude is about 97 m at
        // this latitude, and each step is 10 s later. Step 4 is therefore at 7.4248, 40 s after
        // step 0. Tests pass growing steps so that time does not run backwards.
        TPuntoCoord p;
        p.De_Doubles(7.42 + 0.0012 * i, 43.73);
        p.altitude = 50.0f;
        viewer_test::FixSimulado(*flota, p, 1700000000.0 + 10.0 * i);
    }
    // The qualified call skips virtual dispatch and runs the common viewer's own handler, whatever
    // derived classes override. The command object is lost on return, so a test that needs what
    // the command answers in it has to build its own.
    bool Ejecuta(int comanda, const char* argumento = "") {
        TCommandOrvandaladv r(comanda, argumento);
        return visor.TVisor_Orvandal_Comun::Ejecuta_Comanda(r);
    }
    // Every trip counter of the current mobile holds 100 + its index; the maxima hold 1, 2 and 3.
    void LlenaContadores() {
        // No counter starts at zero and no two are equal, so a reset shows as 0 and a mix-up shows
        // which counter was hit: counter 16 holds 116.
        for (int n = 0; n < TContadorViaje::kNumContadores; ++n) {
            movil->contadores[n].valor = float(100 + n);
            movil->contadores[n].acumulado = float(100 + n);
        }
        movil->altitud_maxima = 1.0f;
        movil->velocidad_maxima = 2.0f;
        movil->tercer_maximo = 3.0f;
        // This flag is reached through the class, not through one mobile, so a value left by an
        // earlier command would carry over into the next case.
        TDatosMovilMovingMap::Contador5Reiniciado() = false;
    }

    float totales[4] = {};
    // Declared before visor and therefore destroyed after it: the fleet and the mobile inside the
    // viewer's data set hold pointers to this list. The folder outlives the viewer for the same
    // reason of order.
    TListaAlarmas alarmas{nullptr};
    test_support::TempFolder carpeta;
    VisorEntreno visor;
    TControlFlota* flota = nullptr;
    TDatosMovilMovingMap* movil = nullptr;
};

} // namespace

// The counters are refilled before each command, so every case stands alone. For 2515 counter 2
// must read 0 while counter 3 still reads 103. Commands 2474 and 2475 both clear counter 10, and
// no case here clears 13, 14 or 15.
TEST_F(Entrenamiento, EachResetCommandClearsItsOwnCounterOnly) {
    const struct {
        int comanda, contador;
    } casos[] = {{238, 0},  {239, 1},  {2515, 2},  {2545, 3},  {2456, 4},  {2467, 5},  {2471, 6}, {2546, 7},
                 {2547, 8}, {2548, 9}, {2474, 10}, {2475, 10}, {2525, 11}, {2526, 12}, {251, 16}};
    for (const auto& c : casos) {
        LlenaContadores();
        EXPECT_TRUE(Ejecuta(c.comanda)) << c.comanda;
        for (int n = 0; n < TContadorViaje::kNumContadores; ++n)
            EXPECT_EQ(movil->contadores[n].valor, n == c.contador ? 0.0f : float(100 + n))
                << "command " << c.comanda << ", counter " << n;
        EXPECT_EQ(movil->altitud_maxima, 1.0f);
    }
}

// The maxima start at 1, 2 and 3, and each row gives all three values expected afterwards, so a
// command that clears a neighbour fails as well. Counter 0 stands for the trip counters, which
// must keep their values.
TEST_F(Entrenamiento, EachMaximumCommandClearsItsOwnMaximumOnly) {
    const struct {
        int comanda;
        float altitud, velocidad, tercero;
    } casos[] = {{245, 0.0f, 2.0f, 3.0f}, {246, 1.0f, 0.0f, 3.0f}, {2549, 1.0f, 2.0f, 0.0f}};
    for (const auto& c : casos) {
        LlenaContadores();
        EXPECT_TRUE(Ejecuta(c.comanda));
        EXPECT_EQ(movil->altitud_maxima, c.altitud) << c.comanda;
        EXPECT_EQ(movil->velocidad_maxima, c.velocidad) << c.comanda;
        EXPECT_EQ(movil->tercer_maximo, c.tercero) << c.comanda;
        EXPECT_EQ(movil->contadores[0].valor, 100.0f) << c.comanda;
    }
}

TEST_F(Entrenamiento, ResetAllClearsTheTripCountersAndMaximaButNotTheTotals) {
    LlenaContadores();
    EXPECT_TRUE(Ejecuta(2466));
    for (int n = 0; n < TContadorViaje::kNumContadores; ++n) {
        // The counters that outlive a full reset: they keep 101, 102, 105, 108 and 116, while the
        // other counters drop to 0.
        const bool queda = n == 1 || n == 2 || n == 5 || n == 8 || n == 16;
        EXPECT_EQ(movil->contadores[n].valor, queda ? float(100 + n) : 0.0f) << "counter " << n;
    }
    EXPECT_EQ(movil->altitud_maxima, 0.0f);
    EXPECT_EQ(movil->velocidad_maxima, 0.0f);
    EXPECT_EQ(movil->tercer_maximo, 0.0f);
}

TEST_F(Entrenamiento, SplittingTheLiveTrackContinuesInANewTrackFromTheLastPoint) {
    LlenaContadores();
    TTrack* viejo = movil->track_grabacion;
    const int puntos = viejo->NumPuntos();
    // Copied by value before the split, so the comparison below does not depend on what the
    // command does to the old track.
    const TPuntoCoord ultimo = viejo->Punto(puntos - 1)->punto;
    // Built here and not through Ejecuta, because the new track comes back in r.elemento.
    TCommandOrvandaladv r(203, "");
    ASSERT_TRUE(visor.TVisor_Orvandal_Comun::Ejecuta_Comanda(r));
    TTrack* nuevo = movil->track_grabacion;
    ASSERT_NE(nuevo, viejo);
    EXPECT_EQ(static_cast<TElementoGPS*>(nuevo), r.elemento) << "the command answers the new track";
    ASSERT_EQ(nuevo->NumPuntos(), 1);
    // The new track opens with a copy of the old one's last point, so no gap is left between the
    // two lines.
    EXPECT_EQ(nuevo->Punto(0)->punto.Distancia_Aprox(ultimo), 0);
    EXPECT_EQ(viejo->NumPuntos(), puntos) << "the old track keeps what it recorded";
    EXPECT_TRUE(visor.datos.ContainsElement(viejo));
    EXPECT_TRUE(visor.datos.ContainsElement(nuevo));
    EXPECT_NE(std::string(nuevo->Nombre().c_str()), std::string(viejo->Nombre().c_str()));
    // A split clears only counters 13 to 15; the trip's other counters run on across both tracks.
    for (int n = 0; n < TContadorViaje::kNumContadores; ++n)
        EXPECT_EQ(movil->contadores[n].valor, n >= 13 && n <= 15 ? 0.0f : float(100 + n)) << "counter " << n;
    // The next fixes go into the new track.
    Fix(4);
    Fix(5);
    EXPECT_GT(nuevo->NumPuntos(), 1);
    EXPECT_EQ(viejo->NumPuntos(), puntos);
}

// Both passes use the same live track. The second one therefore starts from the segment the first
// one began, and antes is that segment's colour, not the colour the track had at the start.
TEST_F(Entrenamiento, ANewSegmentTakesANewColourOrKeepsTheOldOne) {
    for (const bool mismo : {false, true}) {
        TTrack* t = movil->track_grabacion;
        const int tramos = t->Num_Tramos();
        // Colour of the segment that holds the last point, read at the segment's first point. When
        // that point carries no segment data, the track's own colour stands in.
        const int32_t antes = t->Punto(t->Inicio_Tramo(t->NumPuntos() - 1))->tramo
                                  ? t->Punto(t->Inicio_Tramo(t->NumPuntos() - 1))->tramo->color
                                  : int32_t(t->color.col);
        EXPECT_TRUE(Ejecuta(mismo ? 210 : 209));
        // Steps 6 to 8 and then 10 to 12 follow the four fixes of SetUp, so time keeps rising over
        // both passes.
        Fix(mismo ? 10 : 6);
        Fix(mismo ? 11 : 7);
        Fix(mismo ? 12 : 8);
        // The segments are rebuilt from the points before they are counted, and the start is
        // looked up again because the last point now lies in the new segment.
        t->Rehace_Tramos(false);
        ASSERT_GT(t->Num_Tramos(), tramos) << mismo;
        const TPuntVol* inicio = t->Punto(t->Inicio_Tramo(t->NumPuntos() - 1));
        ASSERT_NE(inicio->tramo, nullptr);
        if (mismo)
            EXPECT_EQ(inicio->tramo->color, antes);
        else
            EXPECT_NE(inicio->tramo->color, antes);
    }
}

TEST_F(Entrenamiento, ATrainingByDistanceAsksItsGoalAndTheAnswerSetsIt) {
    // The training's start would record at once (the navigation start's steps).
    Config().TriplogStartWhenNavigate2 = false;
    visor.Callbacks().input_text = {&PideTextoEntreno, nullptr};
    const TEnumUnidades antes = Unidades().Unidad_Por_Defecto(MAG_DISTANCIA);
    // The goal is typed in the default distance unit, so the unit is fixed to kilometres to make
    // the typed 5 mean 5000 m on any configuration.
    Unidades().Cambia_Default_Unit(MAG_DISTANCIA, UNI_KM);
    EXPECT_TRUE(Ejecuta(2490));
    EXPECT_EQ(visor.PeticionPendiente(), 70);
    EXPECT_EQ(g_pregunta_entreno.veces, 1);
    EXPECT_EQ(g_pregunta_entreno.modo, 67);
    EXPECT_EQ(g_pregunta_entreno.unidad, Unidades().Nombre_Unidad_Mag(MAG_DISTANCIA));
    // Plays the user's answer. Until this call the viewer only remembers request 70; the answer
    // clears it and sets the alarm.
    visor.Fin_Pide_Texto(1, "5");
    // Put back only after the answer has been converted, and ahead of the ASSERT below, so a
    // failure there does not leave the unit changed for later tests.
    Unidades().Cambia_Default_Unit(MAG_DISTANCIA, antes);
    EXPECT_EQ(visor.PeticionPendiente(), 0);
    ASSERT_NE(movil->alarma_entrenamiento, nullptr);
    EXPECT_EQ(movil->alarma_entrenamiento->comanda, 2442);
    EXPECT_TRUE(movil->alarma_entrenamiento->superior_on);
    EXPECT_DOUBLE_EQ(movil->alarma_entrenamiento->limite_superior, 5000.0);
    EXPECT_TRUE(flota->Entrenando());
    EXPECT_EQ(int(Config().GravarTrack_MovingMap), -1) << "the track log waits paused";
    Config().SetValorDefault("TiempoReal", "TriplogStartWhenNavigate2");
}

// A goal that is no number must leave no trace: the alarm pointer is the same as before the
// answer, no training runs, and the request is closed so that the next question starts afresh.
TEST_F(Entrenamiento, AWrongGoalIsRefusedAndChangesNothing) {
    visor.Callbacks().input_text = {&PideTextoEntreno, nullptr};
    EXPECT_TRUE(Ejecuta(2491));
    EXPECT_EQ(visor.PeticionPendiente(), 71);
    TAlarmaCampo* antes = movil->alarma_entrenamiento;
    visor.Fin_Pide_Texto(1, "many");
    EXPECT_EQ(movil->alarma_entrenamiento, antes);
    EXPECT_FALSE(flota->Entrenando());
    EXPECT_EQ(visor.PeticionPendiente(), 0);
}

// Each alarm moves the race on only from state 1: 2442 leads to 2 and 2449 to 4, while from 0 or 3
// the state stays. The message box and the command to the program come in all four cases, even
// when the state does not change.
TEST_F(Entrenamiento, GoalAndPartnerAlarmsSetTheRaceStateAndTellTheProgram) {
    const struct {
        int comanda, antes, despues, al_programa;
    } casos[] = {{2442, 1, 2, 615}, {2442, 0, 0, 615}, {2449, 1, 4, 707}, {2449, 3, 3, 707}};
    for (const auto& c : casos) {
        visor.estado_carrera = c.antes;
        visor.al_programa.clear();
        g_cajas_entreno.clear();
        EXPECT_TRUE(Ejecuta(c.comanda));
        EXPECT_EQ(visor.estado_carrera, c.despues) << c.comanda << " from " << c.antes;
        EXPECT_EQ(visor.al_programa, std::vector<int>{c.al_programa});
        EXPECT_EQ(g_cajas_entreno.size(), 1u) << "one message";
    }
}

// The argument is the number of the field that changed. Only 248 clears counters 14 and 15 here;
// with 100 counter 14 keeps its 114.
TEST_F(Entrenamiento, ALapChangeReArmsTheLapCounterByTime) {
    Config().TrackLegChangeAlarm = false;
    Config().TrackLegMode2 = 3;
    Config().TrackLegTimeInterval = 600;
    LlenaContadores();
    EXPECT_TRUE(Ejecuta(2550, "248"));
    EXPECT_EQ(movil->contadores[14].valor, 0.0f);
    EXPECT_EQ(movil->contadores[15].valor, 0.0f);
    EXPECT_EQ(movil->contadores[0].valor, 100.0f);
    LlenaContadores();
    EXPECT_TRUE(Ejecuta(2550, "100"));
    EXPECT_EQ(movil->contadores[14].valor, 114.0f) << "other fields do nothing";
}

TEST_F(Entrenamiento, ALapChangeWithItsAlarmShowsTheLapAndLogsIt) {
    test_support::CapturedProgramLog log(carpeta.Path("log.txt"));
    g_alertas_entreno.clear();
    visor.datos.SetCallBackAlertPopup(&AlertaEntreno, nullptr);
    Config().TrackLegChangeAlarm = true;
    Config().TrackLegMode2 = 2;
    LlenaContadores();
    EXPECT_TRUE(Ejecuta(2550, "248"));
    ASSERT_EQ(g_alertas_entreno.size(), 1u);
    // The popup's number is the last part of the joined text, so ending in "|2" means it was
    // exactly 2; 12 would end in "|12". The text always holds three bars and a digit, so cutting
    // two characters off its end stays in range.
    EXPECT_EQ(g_alertas_entreno[0].substr(g_alertas_entreno[0].size() - 2), "|2") << g_alertas_entreno[0];
    EXPECT_NE(g_alertas_entreno[0].front(), '|') << "the lap's name comes first";
    EXPECT_NE(log.Text().find("=> Autolap ("), std::string::npos);
    EXPECT_EQ(movil->contadores[14].valor, 0.0f);
}

TEST_F(Entrenamiento, StoppingTheRecordedTrackStopsTheLogResetsTheTripAndClosesTheLiveTrack) {
    LlenaContadores();
    TTrack* track = movil->track_grabacion;
    EXPECT_TRUE(Ejecuta(2529));
    EXPECT_EQ(int(Config().GravarTrack_MovingMap), 0);
    for (int n : {0, 3, 4, 6, 7, 9, 10, 11, 12, 13, 14, 15})
        EXPECT_EQ(movil->contadores[n].valor, 0.0f) << "counter " << n;
    EXPECT_EQ(movil->contadores[1].valor, 101.0f) << "the total odometer stays";
    // The track has left the data set by now, so the old pointer serves only as an address to look
    // for.
    EXPECT_FALSE(visor.datos.ContainsElement(track));
    EXPECT_EQ(movil->track_grabacion, nullptr);
}

TEST_F(Entrenamiento, DeletingTheLastSegmentDropsItsPointsAndAMarkGoesAtTheMobile) {
    const int antes = movil->track_grabacion->NumPuntos();
    EXPECT_TRUE(Ejecuta(204));
    EXPECT_LT(movil->track_grabacion->NumPuntos(), antes);

    EXPECT_TRUE(Ejecuta(215, "Camp"));
    auto* lista = dynamic_cast<TBalizas*>(visor.datos.GetBalizasActual());
    ASSERT_NE(lista, nullptr);
    ASSERT_GE(lista->Count(), 1);
    TBaliza* b = lista->At(lista->Count() - 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::string(b->GetSubString(TBaliza::kNombre).c_str()), "Camp");
    TPuntoCoord p;
    // The mobile's place at step 3, the last fix of SetUp: 7.42 + 0.0036 = 7.4236. Deleting the
    // segment's points does not move the mobile, so the mark still goes there.
    p.De_Doubles(7.42 + 0.0012 * 3, 43.73);
    EXPECT_LE(b->punto.Distancia_Aprox(p), 1);
}

TEST_F(Entrenamiento, MuteTogglesTheSettingAndTheSoundThreadDropsRequests) {
    TerminaPitidos(); // a fresh sound thread: earlier tests of the process may have left requests queued
    Config().Volumen_Mute = false;
    EXPECT_TRUE(Ejecuta(2420));
    EXPECT_TRUE(bool(Config().Volumen_Mute));
    // Counted after muting, so that the two test sounds below can be shown to add no request at
    // all, not merely to have left the queue by the time it is checked.
    const int peticiones = Pitidos().Peticiones();
    EXPECT_TRUE(Ejecuta(2433));
    EXPECT_TRUE(Ejecuta(2430));
    EXPECT_EQ(Pitidos().Peticiones(), peticiones);
    EXPECT_TRUE(Pitidos().Cola().empty());
    EXPECT_TRUE(Ejecuta(2436));
    EXPECT_TRUE(bool(Config().Volumen_Mute)) << "re-applied, not toggled";
    EXPECT_TRUE(Ejecuta(2420));
    EXPECT_FALSE(bool(Config().Volumen_Mute));
    TerminaPitidos();
}

TEST_F(Entrenamiento, VolumeStepsAreClampedAndTestSoundsHaveTheirFiles) {
    Config().Volumen_Mute = true;
    const struct {
        int comanda, antes, despues;
    } volumenes[] = {{2434, 50, 60}, {2434, 95, 100}, {2435, 5, 0}, {2435, 40, 30}};
    // Steps of 10 held within 0 to 100: 95 up gives 100, not 105, and 5 down gives 0, not -5.
    for (const auto& v : volumenes) {
        Config().Volumen = v.antes;
        EXPECT_TRUE(Ejecuta(v.comanda));
        EXPECT_EQ(int(Config().Volumen), v.despues) << v.comanda << " from " << v.antes;
    }
    const struct {
        int comanda;
        const char* fin;
        int tipo;
    } sonidos[] = {{2430, "symbols/sounds/soundClick.wav", 0},
                   {2431, "symbols/sounds/current/300.wav", 2},
                   {2432, "symbols/sounds/soundMaxVelocityReached.wav", 3},
                   {2433, "symbols/sounds/soundClick.wav", 1}};
    for (const auto& s : sonidos) {
        TStringNomFitx f;
        int tipo = -1;
        ASSERT_TRUE(TVisor_Orvandal_Comun::Fichero_Sonido_Prueba(s.comanda, f, tipo));
        const std::string t = f.c_str();
        // Only the end of the path is compared, since the folder in front depends on the
        // installation. A path shorter than the expected ending makes substr throw, which fails
        // the test too.
        EXPECT_EQ(t.substr(t.size() - std::string(s.fin).size()), s.fin) << s.comanda;
        EXPECT_EQ(tipo, s.tipo) << s.comanda;
    }
    TStringNomFitx f;
    int tipo = 0;
    EXPECT_FALSE(TVisor_Orvandal_Comun::Fichero_Sonido_Prueba(2434, f, tipo));
    TerminaPitidos();
}

TEST_F(Entrenamiento, WithoutAMobileTheCommandsDoNothingAndNeverReachTheFallback) {
    test_support::CapturedProgramLog log(carpeta.Path("log.txt"));
    VisorEntreno vacio;
    vacio.datos.SetCallbackMessageBox(&CajaEntreno, nullptr);
    Config().Volumen_Mute = true;
    const int numeros[] = {238,  239,  251,  2456, 2467, 2471, 2474, 2475, 2515, 2525, 2526, 2545, 2546, 2547, 2548,
                           245,  246,  2549, 2466, 2537, 203,  208,  214,  249,  204,  209,  210,  215,  2489, 2490,
                           2491, 2492, 2513, 2442, 2449, 2529, 2550, 2420, 2436, 2430, 2431, 2432, 2433, 2434, 2435};
    for (int n : numeros) {
        TCommandOrvandaladv r(n, "");
        // Called on the viewer itself and not through the common class, so the whole chain down to
        // the fallback takes part. The results are ignored: what counts is that the log never says
        // a command is not available.
        vacio.Ejecuta_Comanda(r);
        // 2420 toggles the mute, so it is switched on again before the sound commands that come
        // later in the list.
        if (n == 2420) Config().Volumen_Mute = true;
    }
    const std::string t = log.Text();
    EXPECT_EQ(t.find("not available yet"), std::string::npos) << t;
    TerminaPitidos();
}
