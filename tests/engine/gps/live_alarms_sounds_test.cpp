// The fleet's field alarms (loading, firing, repeats, popups, commands, saving) and a mobile's sounds and
// training alarms (speed alert, goals, arrival, track legs). The sound queue is a private one that never
// starts its thread, so the test reads what was asked of it; the tick is the test's.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "gps/live/alarm_list.h"
#include "gps/live/fleet.h"
#include "live_fixtures.h"
#include "model/elements/attachments.h"
#include "model/elements/element_root.h"
#include "model/elements/field_alarms.h"
#include "model/fields/field_values.h"
#include "model/fields/sound_queue.h"
#include "test_support/data_set_double.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"
#include "waypoints/waypoint.h"

namespace {

using namespace live_test;

constexpr int kCampo = 21; // speed

class LiveAlarms : public ::testing::Test {
protected:
    // Ties the fleet to the test's own parts: its alarm list, and through that list the sound
    // queue and the three notice functions. After this a sound shows up as a request in the queue,
    // a popup as a count and a command as a text.
    void SetUp() override {
        Prepara();
        // The data set gives its fleet by a general type; the tests need the concrete one to reach
        // the list and the alarm calls.
        flota = dynamic_cast<TControlFlota*>(&datos.Flota());
        ASSERT_NE(flota, nullptr);
        flota->alarmas = &lista;
        pitidos.Termina();
        lista.pitidos = &pitidos;
        lista.avisos.activo = [] { return true; };
        lista.avisos.alerta = [this](const char*, const char*, const char*, bool) { ++popups; };
        // A command is kept as its number, a colon and the text passed with it, so one comparison
        // checks both.
        lista.avisos.comanda = [this](int c, const char* texto) {
            comandas.push_back(std::to_string(c) + ":" + texto);
        };
        test_support::Spit(sonido, "RIFF");
    }
    // The alarm of the speed field: above 10 (metric), sound and popup on, the repeat given.
    TAlarmaCampo* Alarma(int repeticion) {
        // Asking the fleet for a field's alarm also makes it when the list has none, so no earlier
        // loading of the alarms is needed.
        TAlarmaCampo* a = flota->AlarmaCampo(kCampo);
        EXPECT_NE(a, nullptr);
        a->superior_on = true;
        a->limite_superior = 10.0;
        a->sonido_on = true;
        a->fichero_sonido = TStringNomFitx(sonido.c_str());
        a->mensaje_on = true;
        a->repeticion = repeticion;
        return a;
    }
    // Checks a value with firing; answers whether a sound was asked for.
    bool Comprueba(double v, const char* texto = nullptr) {
        TValCampo valor;
        valor.SetDouble(v);
        valor.texto = texto ? texto : std::to_string(v).c_str();
        // The queue's count of requests grows over a test, so the answer is the difference made by
        // this one check and not the total.
        const int antes = pitidos.Peticiones();
        flota->CompruebaAlarma(kCampo, valor, true, true);
        return pitidos.Peticiones() > antes;
    }

    TickFijo tick;
    test_support::TempFolder carpeta;
    // Must stay below carpeta: members are initialised in the order they are declared, and this
    // path is made from the folder.
    std::string sonido = carpeta.Path("alarm.wav");
    Ajuste<TstringConfig, const char*> predefinidas{Config().Predefined_Alarms, "317,"};
    Ajuste<TstringConfig, const char*> activadas{Config().Activated_Alarms, ""};
    Ajuste<TboolConfig, bool> ant{Config().IsANTPlus, false};
    Ajuste<TintConfig, int> popup{Config().PopupWake_Alert, 10};
    Ajuste<TboolConfig, bool> mudo{Config().Volumen_Mute, false};
    TElementoRaiz raiz;
    TDatosSinVista datos{&raiz};
    TControlFlota* flota = nullptr;
    TListaAlarmas lista{nullptr};
    TThreadPitidos pitidos;
    int popups = 0;
    std::vector<std::string> comandas;
};

// Loading joins the two lists of field numbers. Field 376 is taken just while ANT+ is on, a
// repeated number counts once, and in the last row "x", "-5", "21abc", the empty entries and the
// number too large for an int are dropped, leaving 22.
TEST_F(LiveAlarms, TheListIsBuiltFromThePredefinedAndActivatedFields) {
    struct Caso {
        const char* predefinidas;
        const char* activadas;
        bool ant;
        std::set<int> campos;
    } casos[] = {
        {"317,", "", false, {317}},
        {"317", "21,", false, {317, 21}},
        {"317,", "376,", false, {317}},
        {"317,", "376,", true, {317, 376}},
        {"317,", "21,21,317,", false, {317, 21}},
        {"317,", "x,-5,21abc,,22,,,999999999999,", false, {317, 22}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.predefinidas) + "|" + c.activadas);
        Config().Predefined_Alarms = c.predefinidas;
        Config().Activated_Alarms = c.activadas;
        Config().IsANTPlus = c.ant;
        // The rows run on the same list, so loading must also remove what the previous row left:
        // 21 is in the fifth row and must be gone in the sixth.
        flota->CargaAlarmas();
        std::set<int> campos;
        for (int i = 0; i < lista.Count(); ++i)
            campos.insert(int(lista[i]->campo));
        EXPECT_EQ(campos, c.campos);
        // The set hides repeated fields, so the count is compared too; an alarm loaded twice would
        // show here.
        EXPECT_EQ(lista.Count(), int(c.campos.size()));
    }
}

// A fleet without a list of its own takes the engine's through the hook; while nothing fills the hook it finds
// and checks no alarm and the log says why, once.
TEST_F(LiveAlarms, WithoutAListOfItsOwnTheFleetTakesTheEnginesThroughTheHook) {
    const TListaAlarmasFlota antes = ListaAlarmasFlota();
    // Static because the hook is a plain function, which cannot capture a local. The value is
    // assigned apart, on the next line, since a static is initialised on the first run alone and
    // lista is a new object in each fixture.
    static TListaAlarmas* motor = nullptr;
    motor = &lista;
    flota->alarmas = nullptr;
    SetListaAlarmasFlota([] { return motor; });
    // The fleet has no list at this point, so the alarm can come only through the hook.
    TAlarmaCampo* alarma = Alarma(0);
    EXPECT_EQ(alarma, lista.Busca(TEnumCampo(kCampo))) << "the alarm is made in the engine's list";
    EXPECT_TRUE(Comprueba(20)) << "the engine's list fires";

    {
        test_support::CapturedProgramLog log(carpeta.Path("log.txt"));
        // With an empty hook, three different calls have to cope without a list: the two lookups
        // answer null, and the check of all alarms simply returns.
        SetListaAlarmasFlota(nullptr);
        EXPECT_EQ(flota->AlarmaCampo(kCampo), nullptr);
        EXPECT_EQ(flota->BuscaAlarma(kCampo), nullptr);
        flota->ComprobarAlarmas();
        const std::string texto = log.Text();
        const size_t primera = texto.find(kSinListaAlarmas);
        EXPECT_NE(primera, std::string::npos) << texto;
        // The second search starts one character past the first find, so any find means that the
        // message was logged again.
        EXPECT_EQ(texto.find(kSinListaAlarmas, primera + 1), std::string::npos) << "said more than once";
    }
    // The hook is program-wide and would go on handing out this fixture's list after its end, so
    // the former one is put back.
    SetListaAlarmasFlota(antes);
    flota->alarmas = &lista;
}

TEST_F(LiveAlarms, SavingWritesEveryAlarmOfTheListPredefinedOnesIncluded) {
    Config().Activated_Alarms = "21,";
    flota->CargaAlarmas();
    // Field 65 is in neither setting; asking for its alarm adds it to the list, and so it must be
    // saved as well.
    flota->AlarmaCampo(65);
    flota->GuardaAlarmas();
    // The predefined 317 is written too. That does no harm on the next load, where a number found
    // in both settings gives one alarm.
    EXPECT_STREQ(DString(Config().Activated_Alarms).c_str(), "317,21,65,");
}

// A repeat of 0 means once per crossing: 20 fires, a second 20 is silent, 5 is within the limit of
// 10 and arms the alarm again, and the next 20 fires. Popups follow the sounds, hence two.
TEST_F(LiveAlarms, WithoutRepeatAnAlarmFiresOnceUntilTheValueComesBackInRange) {
    Alarma(0);
    EXPECT_TRUE(Comprueba(20));
    ++Tick();
    EXPECT_FALSE(Comprueba(20));
    ++Tick();
    EXPECT_FALSE(Comprueba(5));
    ++Tick();
    EXPECT_TRUE(Comprueba(20));
    EXPECT_EQ(popups, 2);
}

// The repeat is in seconds and the tick in milliseconds. After 15000 ms the alarm is silent; after
// 30001 ms in all, just past the 30 s, it fires again.
TEST_F(LiveAlarms, WithARepeatAnAlarmFiresOncePerInterval) {
    Alarma(30);
    EXPECT_TRUE(Comprueba(20));
    Tick() += 15000;
    EXPECT_FALSE(Comprueba(20));
    Tick() += 15001;
    EXPECT_TRUE(Comprueba(20));
}

TEST_F(LiveAlarms, PopupsOffStillSoundAndNoDataIsNeverJudged) {
    Config().PopupWake_Alert = 0;
    Alarma(0);
    TValCampo sin;
    sin.SetDouble(99);
    // The number 99 is far above the limit, but the text "--" marks the value as no data, so it
    // must neither sound nor get a level.
    sin.texto = "--";
    flota->CompruebaAlarma(kCampo, sin, true, true);
    EXPECT_EQ(pitidos.Peticiones(), 0);
    EXPECT_EQ(sin.reservado, 0);
    EXPECT_TRUE(Comprueba(20));
    EXPECT_EQ(popups, 0);
    // Without firing the value only carries its level.
    TValCampo nivel;
    nivel.SetDouble(20);
    nivel.texto = "20";
    Tick() += 1000;
    // The last argument turns firing off: the alarm is still judged, and the value leaves with
    // level 1 for being above the limit.
    flota->CompruebaAlarma(kCampo, nivel, true, false);
    EXPECT_EQ(nivel.reservado, 1);
}

TEST_F(LiveAlarms, AGoalAlarmPassesItsCommandOnAndIsResetAfterFiring) {
    TAlarmaCampo* a = Alarma(0);
    a->comanda = 2442;
    EXPECT_TRUE(Comprueba(20));
    ASSERT_EQ(comandas.size(), 1u);
    EXPECT_EQ(comandas[0], "2442:21");
    // After firing, the upper limit is switched off, so a goal is announced once and not again on
    // the next value.
    EXPECT_FALSE(a->superior_on);
}

TEST_F(LiveAlarms, CheckingAllAlarmsReadsTheCurrentMobilesFields) {
    Config().Activated_Alarms = "21,";
    flota->CargaAlarmas();
    Alarma(0);
    TDatosMovilMovingMap* m = flota->MovilPropio();
    ASSERT_NE(m, nullptr);
    // Two fixes 300 m and 10 s apart: 30 m/s.
    m->Anyade(true, FixNorte(0.0, kT0), true);
    // The speed is also set by hand, to match the distance and the time between the fixes. 30 m/s
    // is 108 km/h, above the limit of 10 in either unit.
    TDatosGPSActual d = FixNorte(300.0, kT0 + 10.0);
    d.velocidad = 30.0f;
    m->Anyade(true, d, true);
    flota->SetIndiceMovilActual(0);
    ASSERT_EQ(flota->MovilActual(false), m);
    TValCampo v;
    // Makes sure first that the field has a value for this mobile; otherwise a silent alarm below
    // could not be told from a missing speed.
    ASSERT_TRUE(m->Retorna_Val_Campo_Global2(TEnumCampo(kCampo), v, TParamsRetValCampo(false, true, 0, 1, 0)));
    flota->ComprobarAlarmas();
    EXPECT_EQ(pitidos.Peticiones(), 1);
}

// ---- A mobile's sounds and training alarms ---------------------------------------------------------

class LiveSounds : public LiveAlarms {
protected:
    // The base goes first, as it prepares the queue and the list. This mobile is made by the test
    // and not by the fleet, so it has to be given both by hand.
    void SetUp() override {
        LiveAlarms::SetUp();
        movil.pitidos = &pitidos;
        movil.alarmas = &lista;
    }
    TDatosMovilMovingMap movil{&datos, nullptr};
    Ajuste<TintConfig, int> tipo{Config().SpeedAlertType, 3};
    Ajuste<TfloatConfig, float> maxima{Config().UserMaxSpeed, 50.0f};
};

// The mobile's speed is in m/s and the user's limit in km/h: 14.0 m/s is 50.4 km/h and sounds,
// while 13.888889 is 50 and does not. After the sound at 1000 ms, 31000 is exactly 30 s later and
// still silent; 31001 sounds.
TEST_F(LiveSounds, TheSpeedAlertSoundsAboveTheLimitAtMostEveryThirtySeconds) {
    struct Paso {
        float velocidad;
        uint32_t ms;
        bool suena;
    } pasos[] = {
        {13.888889f, 0, false}, // 50 km/h is not above 50 km/h
        {14.0f, 1000, true},
        {20.0f, 1000 + 30000, false},
        {20.0f, 1000 + 30001, true},
    };
    for (const Paso& p : pasos) {
        SCOPED_TRACE(p.ms);
        movil.velocidad = p.velocidad;
        const int antes = pitidos.Peticiones();
        movil.Aviso_Velocidad(p.ms);
        EXPECT_EQ(pitidos.Peticiones() > antes, p.suena);
    }
    ASSERT_FALSE(pitidos.Cola().empty());
    EXPECT_NE(std::string(pitidos.Cola()[0].fichero.c_str()).find("splimit.wav"), std::string::npos);
}

TEST_F(LiveSounds, WithoutAUserLimitTheStreetsLimitCountsAndOtherTypesStaySilent) {
    // A limit of 0 means that the user has set none. With no street found there is then nothing to
    // compare with, and 20 m/s stays silent.
    Config().UserMaxSpeed = 0.0f;
    movil.velocidad = 20.0f;
    movil.Aviso_Velocidad(1000);
    EXPECT_EQ(pitidos.Peticiones(), 0);
    movil.calle_encontrada = true;
    movil.limite_velocidad_calle = 13.9f;
    movil.Aviso_Velocidad(2000);
    EXPECT_EQ(pitidos.Peticiones(), 1);
    Config().SpeedAlertType = 1;
    // Far more than 30 s have passed since the last sound, so the silence is due to the alert type
    // and not to the interval.
    movil.Aviso_Velocidad(100000);
    EXPECT_EQ(pitidos.Peticiones(), 1);
}

TEST_F(LiveSounds, GoalsArrivalAndLegsSetUpTheirAlarms) {
    // Each kind of goal has its own field: 528 for distance, 529 for time and 530 for pace.
    // ModoEntrenamiento() answers with the field of the goal in force, or -1 when there is none.
    movil.Alarma_Distancia(5000.0f);
    TAlarmaCampo* d = lista.Busca(TEnumCampo(528));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(movil.alarma_entrenamiento, d);
    EXPECT_EQ(movil.ModoEntrenamiento(), 528);
    EXPECT_TRUE(d->superior_on);
    EXPECT_DOUBLE_EQ(d->limite_superior, 5000.0);
    EXPECT_FALSE(d->inferior_on);
    EXPECT_EQ(d->comanda, 2442);
    EXPECT_TRUE(d->sonido_on);
    // A new goal replaces the current one, which is reset.
    movil.Alarma_Tiempo(600.0f);
    EXPECT_EQ(movil.ModoEntrenamiento(), 529);
    // The old goal's alarm stays in the list, and d still points to it; what ends it is its limit
    // being switched off.
    EXPECT_FALSE(d->superior_on);
    movil.Alarma_Ritmo(7.0f);
    EXPECT_EQ(movil.ModoEntrenamiento(), 530);
    movil.Selecciona_Entrenamiento();
    EXPECT_EQ(movil.ModoEntrenamiento(), -1);

    // Arrival: 527 with the goal command for the own mobile, 531 without sound for a replay.
    Ajuste<TfloatConfig, float> fin{Config().End_Navigation_Dist, 30.0f};
    movil.Alarma_Llegada();
    TAlarmaCampo* l = lista.Busca(TEnumCampo(527));
    ASSERT_NE(l, nullptr);
    // Arrival is the lower limit, since the alarm must fire when the remaining distance falls
    // below the configured 30, whereas a goal fires when a value rises above its limit.
    EXPECT_TRUE(l->inferior_on);
    EXPECT_DOUBLE_EQ(l->limite_inferior, 30.0);
    EXPECT_EQ(l->comanda, 2442);
    // The same call on a replayed mobile uses another field, another command, no sound and a fixed
    // limit of 5 in place of the configured distance.
    movil.tipo = TDatosMovilMovingMap::kReplay;
    movil.Alarma_Llegada();
    TAlarmaCampo* s = lista.Busca(TEnumCampo(531));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->comanda, 2449);
    EXPECT_FALSE(s->sonido_on);
    EXPECT_DOUBLE_EQ(s->limite_inferior, 5.0);

    // Track legs by distance, then by time.
    Ajuste<TboolConfig, bool> cambio{Config().TrackLegChangeAlarm, true};
    Ajuste<TfloatConfig, float> metros{Config().TrackLegDistanceInterval, 1000.0f};
    Ajuste<TintConfig, int> segundos{Config().TrackLegTimeInterval, 3600};
    {
        Ajuste<TintConfig, int> modo{Config().TrackLegMode2, 2};
        // The leg settings are read at this call, so the mode has to be set before it. Mode 2 arms
        // field 249 with the distance interval, mode 3 arms field 250 with the time interval.
        movil.Reinicia_Alarmas_Entrenamiento();
        TAlarmaCampo* t = lista.Busca(TEnumCampo(249));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->comanda, 2550);
        EXPECT_TRUE(t->superior_on);
        EXPECT_DOUBLE_EQ(t->limite_superior, 1000.0);
        EXPECT_EQ(t->repeticion, 1);
        TAlarmaCampo* tramo = lista.Busca(TEnumCampo(248));
        ASSERT_NE(tramo, nullptr);
        EXPECT_EQ(tramo->comanda, 2550);
        EXPECT_TRUE(tramo->sonido_on);
        EXPECT_NE(std::string(tramo->fichero_sonido.c_str()).find("Alarm4.wav"), std::string::npos);
    }
    {
        Ajuste<TintConfig, int> modo{Config().TrackLegMode2, 3};
        movil.Reinicia_Alarmas_Entrenamiento();
        TAlarmaCampo* t = lista.Busca(TEnumCampo(250));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->comanda, 2550);
        EXPECT_DOUBLE_EQ(t->limite_superior, 3600.0);
        // Changing the mode must also switch off the alarm of the former one, or legs would go on
        // being cut by distance as well.
        EXPECT_FALSE(lista.Busca(TEnumCampo(249))->superior_on);
    }
    // The neutral training alarm survives the reset; a goal does not.
    EXPECT_EQ(movil.ModoEntrenamiento(), -1);
    movil.Alarma_Distancia(100.0f);
    movil.Reinicia_Alarmas_Entrenamiento();
    EXPECT_FALSE(movil.Hay_Entrenamiento());
}

// The notice distance decides the priority: 800 gives 1, 799 gives 2 and 250 gives 3, so the first
// step lies just below 800. The file's extension decides whether it sounds, in upper case too, as
// .OGG is played and .EXE is not.
TEST_F(LiveSounds, AWaypointIsAnnouncedWithThePriorityOfItsDistanceAndOnlyPlayableFilesSound) {
    struct Caso {
        const char* fichero;
        float aviso;
        int prioridad; // 0: nothing sounds
    } casos[] = {
        {"point.wav", 799.0f, 2}, {"point.wav", 800.0f, 1}, {"point.OGG", 250.0f, 3}, {"setup.EXE", 800.0f, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.fichero) + " " + std::to_string(c.aviso));
        const std::string ruta = carpeta.Path(c.fichero);
        test_support::Spit(ruta, "RIFF");
        TBaliza w;
        w.punto.De_Doubles(kLon0, kLat0);
        w.codigo_icono = 0; // no manoeuvre: the attachment is the sound
        // The container has to exist before a file can be attached, and the proximity notice goes
        // into that same container.
        ASSERT_TRUE(w.CreateContenedor(&w));
        TContenedor* cont = w.GetContenedor(0);
        ASSERT_NE(cont, nullptr);
        ASSERT_NE(cont->Anyade_Fichero(ruta.c_str(), "", 1), nullptr);
        TAvisoProximidad aviso;
        aviso.distancia = c.aviso;
        cont->avisos.Inserta(&aviso);
        movil.velocidad = 0.0f;
        const int antes = pitidos.Peticiones();
        // The distance passed here is the one stored in the notice.
        movil.Suena_Punto(w, false, c.aviso);
        if (c.prioridad == 0) {
            // The file does exist on disk, so it is refused for its kind and not for being absent.
            EXPECT_EQ(pitidos.Peticiones(), antes);
            continue;
        }
        ASSERT_GT(pitidos.Peticiones(), antes);
        const std::vector<TWavConTipo> cola = pitidos.Cola();
        ASSERT_FALSE(cola.empty());
        // The queue may still hold sounds from earlier rows, so the last entry is the one that
        // belongs to this waypoint.
        EXPECT_EQ(cola.back().extra, c.prioridad);
        EXPECT_NE(std::string(cola.back().fichero.c_str()).find(c.fichero), std::string::npos);
    }
}

} // namespace
