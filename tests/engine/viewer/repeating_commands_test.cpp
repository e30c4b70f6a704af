// Held buttons repeating their command on the device viewer's live step, the centred-element test, the
// list page request, the moving map's state with the GPS power-saving cycle, the GPS path's error and
// warning boxes, and the screen policy.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "base/program_language.h"
#include "base/time_values.h"
#include "engine/geodesy/datum_table.h"
#include "geodesy/rect_coord.h"
#include "model/dataset/device_data_set.h"
#include "model/dataset/folder_managers.h"
#include "model/dataset/gps_events.h"
#include "model/dataset/data_set_neighbours.h"
#include "platform/system_services.h"
#include "settings/config.h"
#include "viewer/device_viewer.h"
#include "viewer/map_view_context.h"
#include "viewer_test_clock.h"
#include "viewer_test_view.h"

namespace {

// A fleet whose GPS link runs while started and reports the state the test gives it.
class FlotaPrueba : public TControlFlotaBase {
public:
    using TControlFlotaBase::TControlFlotaBase;
    // The link counts as running while at least one source type is in the set, so starting and
    // stopping sources is all a test needs to do to change this answer.
    bool EsActivo() const override { return !activas.empty(); }
    // Without a running source the state is 0 whatever estado holds. A test can therefore set
    // estado at any time, and it shows as soon as a source is started.
    int EstadoGPS() const override { return activas.empty() ? 0 : estado; }
    bool FuenteActiva(int tipo) const override { return activas.count(tipo) != 0; }
    // Counts the call even when that source was not running, so paradas tells how often the viewer
    // asked for a stop, not how many sources really went off.
    void ParaFuente(int tipo) override {
        activas.erase(tipo);
        ++paradas;
    }
    // Also counts calls with inicia false, which leave the set as it was and return false. A
    // requested start succeeds here, so a failing GPS port is not simulated.
    bool ActivaFuente(int tipo, TEventoGPSb*, int, bool inicia) override {
        if (inicia) activas.insert(tipo);
        ++arranques;
        return inicia;
    }
    bool AnimacionActiva() const override { return replay; }
    TElementoGPS* MovilActual() const override { return actual; }
    // Accepts either the mobile itself or its track. An element that is in no pair gives nullptr,
    // which is how a track belonging to no mobile is told apart.
    TElementoGPS* MovilDeElemento(const TElementoGPS* e) const override {
        for (const auto& [movil, track] : tracks)
            if (e == movil || e == track) return movil;
        return nullptr;
    }
    // Unlike MovilDeElemento this matches the mobile alone; passing a track gives nullptr.
    TElementoGPS* TrackDeMovil(const TElementoGPS* movil) const override {
        for (const auto& [m, track] : tracks)
            if (m == movil) return track;
        return nullptr;
    }
    // Plain pointers to elements that the test owns. A test that fills this with its own locals
    // must empty it before they go out of scope, since the fleet lives in the fixture.
    std::vector<std::pair<TElementoGPS*, TElementoGPS*>> tracks; // mobile, its track
    TElementoGPS* actual = nullptr;
    int IndiceMovilActual() const override { return indice_actual; }
    // Answers for index 0 alone and leaves desde untouched when it returns false. The result is an
    // absolute time in seconds since 1970 taken from the wall clock: with parado_hace 181 it is
    // now minus 181. Moving g_tick on does not lengthen the stop.
    bool ParadoDesde(int indice, double& desde) const override {
        if (indice != 0 || parado_hace < 0.0) return false;
        TTempsUTC ahora;
        ahora.Set_Ahora();
        desde = ahora.Segs1970() - parado_hace;
        return true;
    }
    int indice_actual = -1;
    double parado_hace = -1.0; // seconds the own mobile has stood still; negative: moving
    std::set<int> activas;
    int estado = 5;
    int paradas = 0, arranques = 0;
    bool replay = false;
};
// Has the form RegistraCreadorVecino expects, so the data set builds this fleet in place of the
// registered one.
TElementoGPS* CreaFlota(TElementoGPS* padre, TDatos_Orvandal* datos) {
    return new FlotaPrueba(padre, datos);
}

// Records the commands it is given instead of running them.
class Visor : public TVisor_OrvandalDuvari {
public:
    // Keeps the command number with its numeric value and reports it as handled. For held buttons
    // that value is -1 after a short press and the elapsed milliseconds on a repeat.
    bool Ejecuta_Comanda_Elemento(TCommandOrvandaladv& c) override {
        corridas.emplace_back(c.comanda, c.valor_numero);
        return true;
    }
    std::vector<std::pair<int, float>> corridas;
};

// An element at one point.
class ElementoEnPunto : public TElementoGPS {
public:
    explicit ElementoEnPunto(const TPuntoCoord& p) : TElementoGPS(OBJ_SINGLETON, nullptr), punto(p) {}
    // Grows the rectangle by a single point, so the element's extent has no size and its centre is
    // exactly punto.
    bool Incre_Extremos(TRectCoord& rect) override {
        rect.Incrementa(punto);
        return true;
    }
    TPuntoCoord punto;
};

// Gives each test a viewer joined to a data set with the fake fleet, on a clock that moves when
// the test says so. The clock source, the creator registry and the settings are shared by the
// whole program, so what a test changes there has to be put back.
class MapOperations : public ::testing::Test {
protected:
    // The fake creator is registered just while the data set is built, then the earlier one
    // returns, so that other tests in the same program get their usual fleet.
    MapOperations() {
        RegistraCreadorVecino(TVecinoDatos::Flota, CreaFlota);
        datos = std::make_unique<TDatos_Orvandal_Duvari>(&visor);
        RegistraCreadorVecino(TVecinoDatos::Flota, flota_antes);
    }
    // The clock starts at 1000 rather than 0 because ParadaAhorroGPS uses 0 for "no cycle
    // running"; a fix noted at tick 0 could not be told from that.
    void SetUp() override {
        g_tick = 1000;
        GetTickCountAdv_SetSource(Reloj);
        visor.SetDatos(datos.get());
        viewer_test::VistaPlanaMonaco(visor.Contexto(), kMonaco);
    }
    void TearDown() override {
        GetTickCountAdv_SetSource(nullptr);
        Config().SetValorDefault("Com", "Modo_Precision_GPS");
    }
    // The cast holds because the constructor had CreaFlota registered when datos was built.
    FlotaPrueba& Flota() { return static_cast<FlotaPrueba&>(datos->Flota()); }
    // Moves the clock first and then runs one live step, so the step sees the full ms as elapsed.
    // The repaint request is ignored.
    void Paso(uint32_t ms) {
        g_tick += ms;
        bool repinta = false;
        visor.PasoVivo(repinta);
    }

    // Member initialisers run before the constructor body, so this saves the earlier creator
    // before it is replaced. Moving the saving into the body after the registration would save the
    // fake one.
    TCreadorVecino flota_antes = CreadorVecino(TVecinoDatos::Flota);
    Visor visor;
    std::unique_ptr<TDatos_Orvandal_Duvari> datos;
};

// ---- Held buttons ----------------------------------------------------------------------------------------

TEST_F(MapOperations, AShortPressRunsTheCommandOnceWithMinusOne) {
    visor.StartComandaRepetitiva(101, 0);
    EXPECT_TRUE(visor.Modo_CPU100()) << "the press switches the full-processor mode on";
    // One millisecond under the limit, the longest press that still counts as short. No live step
    // ran meanwhile, so the release itself has to run the command.
    g_tick += TVisor_Orvandal_Comun::kPulsacionCortaMs - 1;
    // Command -1 stands for the release of the button.
    visor.StartComandaRepetitiva(-1, 0);
    ASSERT_EQ(visor.corridas.size(), 1u);
    EXPECT_EQ(visor.corridas[0].first, 101);
    EXPECT_EQ(visor.corridas[0].second, -1.0f);
    EXPECT_EQ(visor.ComandaRepetida(), -1);
    Paso(50);
    EXPECT_EQ(visor.corridas.size(), 1u) << "nothing repeats after the release";
}

TEST_F(MapOperations, AHeldButtonRepeatsEveryStepWithTheElapsedTimeAndNotAtTheRelease) {
    visor.StartComandaRepetitiva(102, 0);
    Paso(40);
    Paso(160);
    Paso(1); // one millisecond: too soon to run
    ASSERT_EQ(visor.corridas.size(), 2u);
    // The value counts from the previous run, not from the press: pressed at 1000, run at 1040
    // with 40, then at 1200 with 160 and not 200.
    EXPECT_EQ(visor.corridas[0], std::make_pair(102, 40.0f));
    EXPECT_EQ(visor.corridas[1], std::make_pair(102, 160.0f));
    EXPECT_TRUE(visor.Modo_CPU100()) << "a repeating command keeps the full-processor mode";
    // The release comes 201 ms after the press, past the short press time, and the repeats have
    // already done the work.
    visor.StartComandaRepetitiva(-1, 0);
    Paso(30);
    EXPECT_EQ(visor.corridas.size(), 2u) << "a release after the short press time runs nothing";
}

TEST_F(MapOperations, AHeldButtonWithADataWordFiresTheContinuationInstead) {
    struct Disparo {
        int codigo;
        intptr_t comanda, ms;
    };
    // Static so that the lambda below can reach it without a capture and stay convertible to a
    // plain function pointer. It outlives the test, hence the clear before use.
    static std::vector<Disparo> disparos;
    disparos.clear();
    visor.continuacion_repetida.callback = [](TFuncEventArgs* a) {
        disparos.push_back({a->code, a->event->value2, a->event->value3});
    };
    // The second argument is the data word. Any test passing 0 gets the command run directly; here
    // 7 sends each repeat to the continuation, with 7 as its code, the command in value2 and the
    // elapsed time in value3.
    visor.StartComandaRepetitiva(103, 7);
    Paso(25);
    // Takes the release to 225 ms after the press without a live step, so a shot fired by the
    // release itself would show up as a second entry.
    g_tick += 200;
    visor.StartComandaRepetitiva(-1, 0);
    EXPECT_TRUE(visor.corridas.empty()) << "the command itself never ran";
    ASSERT_EQ(disparos.size(), 1u);
    EXPECT_EQ(disparos[0].codigo, 7);
    EXPECT_EQ(disparos[0].comanda, 103);
    EXPECT_EQ(disparos[0].ms, 25);
}

// ---- The centred test and the list page -------------------------------------------------------------------

TEST_F(MapOperations, AnElementIsOffCentreFromTwoPixelsAway) {
    IDC_RazudiRAZ& dc = visor.Contexto();
    TPointIG centro;
    ASSERT_TRUE(dc.GeoToScreen(dc.GetTargetGeo(), centro));
    // Despite its name, isObjectCentered returns true when the element is off centre. One pixel on
    // either axis, or on both as in {1, 1}, still counts as centred; two pixels on one axis do
    // not.
    for (const auto& [dx, dy, fuera] : std::vector<std::tuple<int, int, bool>>{
             {0, 0, false}, {1, 0, false}, {0, 1, false}, {2, 0, true}, {0, -2, true}, {1, 1, false}, {40, 3, true}}) {
        TPuntoCoord p;
        // Turns the pixel offset back into a position, so the limit is checked in screen pixels
        // whatever the scale of the view.
        ASSERT_TRUE(dc.ScreenToGeoD(centro.x + dx, centro.y + dy, p));
        ElementoEnPunto e(p);
        EXPECT_EQ(visor.isObjectCentered(&e), fuera) << dx << "," << dy;
    }
    // With nothing to measure the answer is false, the same as for a centred element, so a caller
    // cannot tell the two cases apart.
    EXPECT_FALSE(visor.isObjectCentered(nullptr));
    TElementoGPS sin_extension(OBJ_SINGLETON, nullptr);
    EXPECT_FALSE(visor.isObjectCentered(&sin_extension)) << "an element without a position";
}

TEST_F(MapOperations, ListPagesTakeTheKindTheModeStandsFor) {
    EXPECT_FALSE(visor.Muestra_Lista(nullptr, "t", 2, -1, nullptr)) << "without the program's list page";
    // Static for the same reason as the shots above: the list callback is a lambda without
    // captures.
    static std::vector<int> tipos;
    tipos.clear();
    visor.Callbacks().listas.Set(
        [](void*, TElementoGPS*, int tipo, const TTipoObjetoGPS* aceptados, EFlagsContextMenuElemGPS flags, const char*,
           TFuncEvent*) {
            EXPECT_EQ(aceptados, nullptr);
            EXPECT_EQ(int(flags), 2);
            tipos.push_back(tipo);
            return 1;
        },
        nullptr);
    EXPECT_TRUE(visor.Muestra_Lista(nullptr, "t", 2, -1, nullptr));
    EXPECT_TRUE(visor.Muestra_Lista(nullptr, "t", 0, -1, nullptr));
    EXPECT_TRUE(visor.Muestra_Lista(nullptr, "t", 2, 5, nullptr));
    // A kind of -1 leaves the choice to the mode: mode 2 gives 136 and mode 0 gives 131. An
    // explicit kind, 5 here, wins over the mode.
    EXPECT_EQ(tipos, (std::vector<int>{136, 131, 5}));
}

TEST_F(MapOperations, ARouteToNavigateIsChosenFromTheRouteCollection) {
    static std::vector<std::tuple<TElementoGPS*, int, int>> pedidas;
    pedidas.clear();
    // Without the program's list page nothing is pending.
    TCommandOrvandaladv r(228);
    // The command returns true even though no page could open: the result says that it was
    // recognised, not that a list was shown.
    EXPECT_TRUE(visor.Ejecuta_Comanda_Operaciones(r));
    EXPECT_EQ(visor.PeticionPendiente(), 0);
    visor.Callbacks().listas.Set(
        [](void*, TElementoGPS* e, int tipo, const TTipoObjetoGPS* aceptados, EFlagsContextMenuElemGPS flags,
           const char* titulo, TFuncEvent* continuacion) {
            EXPECT_EQ(aceptados, nullptr);
            EXPECT_EQ(titulo, nullptr);
            EXPECT_EQ(continuacion, nullptr);
            pedidas.emplace_back(e, tipo, int(flags));
            return 1;
        },
        nullptr);
    EXPECT_TRUE(visor.Ejecuta_Comanda_Operaciones(r));
    visor.GoToPlaceRoute(true);
    TElementoGPS* rutas = &datos->Rutas();
    // Both ways ask for an element of the route collection with flags 8 and differ in the kind:
    // 4226 from command 228, 4242 from GoToPlaceRoute(true).
    EXPECT_EQ(pedidas, (std::vector<std::tuple<TElementoGPS*, int, int>>{{rutas, 4226, 8}, {rutas, 4242, 8}}));
    EXPECT_EQ(visor.PeticionPendiente(), 5);
}

// With "Select_Pintar_Track_MovingMap" 1 and a current mobile, of the mobiles' tracks only the current
// mobile's is drawn; other tracks, and every track otherwise, follow their visible flag.
TEST_F(MapOperations, OnlyTheCurrentMobilesTrackIsDrawnWhenSoChosen) {
    TElementoGPS movil_a(OBJ_SINGLETON, nullptr), movil_b(OBJ_SINGLETON, nullptr);
    TElementoGPS track_a(OBJ_TRACK, nullptr), track_b(OBJ_TRACK, nullptr), otro(OBJ_TRACK, nullptr),
        oculto(OBJ_TRACK, nullptr);
    for (TElementoGPS* t : {&track_a, &track_b, &otro})
        t->PonFlag(TElementoGPS::kFlagVisible, true);
    oculto.PonFlag(TElementoGPS::kFlagVisible, false);
    // movil_a and movil_b own a track each; otro and oculto are in no pair, so they stand for
    // tracks that no mobile has.
    Flota().tracks = {{&movil_a, &track_a}, {&movil_b, &track_b}};
    struct Caso {
        int modo;
        TElementoGPS* actual;
        bool a, b, otro, oculto;
    } casos[] = {
        {1, &movil_a, true, false, true, false},
        {1, &movil_b, false, true, true, false},
        {1, nullptr, true, true, true, false},
        {0, &movil_a, true, true, true, false},
    };
    // The row with mode 1 and no current mobile matches the mode 0 row: without a current mobile
    // there is nothing to choose, and the visible flags decide again.
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.modo);
        Config().Select_Pintar_Track_MovingMap = k.modo;
        Flota().actual = k.actual;
        EXPECT_EQ(visor.Pinta_Track_Visible(&track_a), k.a);
        EXPECT_EQ(visor.Pinta_Track_Visible(&track_b), k.b);
        EXPECT_EQ(visor.Pinta_Track_Visible(&otro), k.otro);
        EXPECT_EQ(visor.Pinta_Track_Visible(&oculto), k.oculto);
    }
    // A hidden track of the current mobile is still drawn: the choice overrides its flag.
    Config().Select_Pintar_Track_MovingMap = 1;
    Flota().actual = &movil_a;
    track_a.PonFlag(TElementoGPS::kFlagVisible, false);
    EXPECT_TRUE(visor.Pinta_Track_Visible(&track_a));
    // The elements are locals of this test while the fleet belongs to the fixture, so its pointers
    // to them are dropped before they are destroyed.
    Flota().actual = nullptr;
    Flota().tracks.clear();
    Config().SetValorDefault("TiempoReal", "Select_Pintar_Track_MovingMap");
}

// ---- The moving map and the power-saving cycle -------------------------------------------------------------

TEST_F(MapOperations, TheMovingMapSwitchesOnlyOutsideARunningReplay) {
    Flota().replay = true;
    datos->replay.pausado = true; // full-processor mode off: state 2
    ASSERT_EQ(visor.Estado_GPS(), 2);
    // The first argument is 1 for on, 0 for off and -1 for a toggle.
    visor.Set_MovingMap(1, false);
    EXPECT_EQ(Flota().arranques, 0) << "refused in GPS state 2";
    Flota().replay = false;
    ASSERT_EQ(visor.Estado_GPS(), 3);
    visor.Set_MovingMap(0, false);
    EXPECT_EQ(Flota().arranques, 0) << "off without a source does nothing";
    visor.Set_MovingMap(1, false);
    EXPECT_TRUE(Flota().FuenteActiva(0)) << "on starts the GPS link";
    visor.Set_MovingMap(1, false);
    // Checked on paradas because a restart of the link would stop the source first and leave
    // FuenteActiva true all the same.
    EXPECT_EQ(Flota().paradas, 0) << "on while it runs does nothing";
    visor.Set_MovingMap(-1, false);
    EXPECT_FALSE(Flota().FuenteActiva(0)) << "the toggle cancels it";
}

TEST_F(MapOperations, TheGPSCommandTogglesTheMovingMap) {
    // Command 201 acts as the toggle: the same command starts the link and then cancels it.
    TCommandOrvandaladv gps(201);
    EXPECT_TRUE(visor.Ejecuta_Comanda(gps));
    EXPECT_TRUE(Flota().FuenteActiva(0));
    EXPECT_TRUE(visor.Ejecuta_Comanda(gps));
    EXPECT_FALSE(Flota().FuenteActiva(0));
}

TEST_F(MapOperations, PowerSavingStopsTheGPSAfterTheFixAndStartsItAgainLater) {
    // The value "10" turns the saving cycle on, and "0" turns it off in the next test. The cycle
    // advances just when Msg_Timer_Play is called, so each move of the clock is followed by a
    // call.
    Config().SetValorStr("Com", "Modo_Precision_GPS", "10");
    visor.Set_MovingMap(1, false);
    ASSERT_TRUE(Flota().EsActivo());
    Flota().estado = 4; // no fix yet: nothing starts
    visor.Msg_Timer_Play();
    EXPECT_EQ(visor.ParadaAhorroGPS(), 0u);
    Flota().estado = 5;
    visor.Msg_Timer_Play();
    // The tick of the fix is kept as the start of the 30 s wait: fix at 1000, stop at 31000.
    EXPECT_EQ(visor.ParadaAhorroGPS(), g_tick);
    g_tick += 30000 - 1;
    visor.Msg_Timer_Play();
    EXPECT_TRUE(Flota().EsActivo()) << "still on just before 30 s";
    g_tick += 1;
    visor.Msg_Timer_Play();
    EXPECT_FALSE(Flota().EsActivo()) << "off 30 s after the fix";
    // The pause counts from the stop and not from the fix: stopped at 31000, started again at
    // 331000.
    g_tick += 300000 - 1;
    visor.Msg_Timer_Play();
    EXPECT_FALSE(Flota().EsActivo());
    g_tick += 1;
    visor.Msg_Timer_Play();
    EXPECT_TRUE(Flota().FuenteActiva(0)) << "on again 300 s later";
    EXPECT_EQ(visor.ParadaAhorroGPS(), 0u) << "the cycle begins again at the next fix";
}

TEST_F(MapOperations, LeavingPowerSavingRestartsOnlyWhatTheCycleStopped) {
    Config().SetValorStr("Com", "Modo_Precision_GPS", "10");
    visor.Set_MovingMap(1, false);
    // This call notes the fix; the one after the 30 s performs the stop.
    visor.Msg_Timer_Play();
    g_tick += 30000;
    visor.Msg_Timer_Play();
    ASSERT_FALSE(Flota().EsActivo());
    Config().SetValorStr("Com", "Modo_Precision_GPS", "0");
    visor.Msg_Timer_Play();
    EXPECT_TRUE(Flota().FuenteActiva(0)) << "the cycle's stop is undone when saving is switched off";

    // Switched off by the user after a fix: the cycle leaves it off.
    Config().SetValorStr("Com", "Modo_Precision_GPS", "10");
    visor.Msg_Timer_Play();
    visor.Set_MovingMap(0, false);
    // Taken after the user's switch-off, so that any start from here on can come from the cycle
    // alone.
    const int arranques = Flota().arranques;
    for (int i = 0; i < 3; ++i) {
        // Longer than the 30 s and the 300 s waits together, so a cycle still running would have
        // had time to start the GPS again.
        g_tick += 400000;
        visor.Msg_Timer_Play();
    }
    Config().SetValorStr("Com", "Modo_Precision_GPS", "0");
    visor.Msg_Timer_Play();
    EXPECT_EQ(Flota().arranques, arranques);
}

// ---- The GPS path's boxes -------------------------------------------------------------------------------

// Records the boxes; the box can run a step of its own while it is open (a nested message of the GPS path).
struct Cajas {
    // The text is copied because the pointer given to the callback need not stay valid after the
    // call.
    struct Caja {
        std::string texto;
        uint32_t estilo;
    };
    std::vector<Caja> vistas;
    int respuesta = 7; // no
    std::function<void()> mientras;
    // Static so that it can serve as a plain callback; the object comes back through the first
    // argument, as given to SetCallbackMessageBox.
    static int Muestra(void* c, const char* texto, const char*, uint32_t estilo, int, TCallbackOrvan*) {
        auto& cajas = *static_cast<Cajas*>(c);
        cajas.vistas.push_back({texto, estilo});
        if (cajas.mientras) {
            // The step is taken out of the field before it runs, so a box opened from inside it
            // does not start the step again.
            auto paso = std::move(cajas.mientras);
            paso();
        }
        return cajas.respuesta;
    }
};

TEST_F(MapOperations, AGPSErrorCancelsTheMovingMapAndShowsOneBoxAtATime) {
    Cajas cajas;
    datos->SetCallbackMessageBox(Cajas::Muestra, &cajas);
    visor.Set_MovingMap(1, false);
    ASSERT_TRUE(Flota().FuenteActiva(0));
    // Runs while the first box is open. The GPS is started again first, so that the second error
    // has a running source to stop although its own text is not shown.
    cajas.mientras = [&] {
        visor.Set_MovingMap(1, false);
        visor.Muestra_Error_GPS("second");
        EXPECT_FALSE(Flota().FuenteActiva(0)) << "a second error still stops the GPS";
    };
    visor.Muestra_Error_GPS("port closed");
    EXPECT_FALSE(Flota().FuenteActiva(0));
    ASSERT_EQ(cajas.vistas.size(), 1u) << "the error while one is shown is dropped";
    EXPECT_EQ(cajas.vistas[0].texto, "port closed");
    EXPECT_EQ(cajas.vistas[0].estilo, 16u);
    // The flag stays true after the box is closed and the next error still shows, so it is not
    // what holds back a nested box.
    EXPECT_TRUE(visor.error_gps_mostrado);
    visor.Muestra_Error_GPS("again");
    EXPECT_EQ(cajas.vistas.size(), 2u) << "once the box is closed the next error shows";
    // One stop for each of the two errors that met a running source; the third found it already
    // off.
    EXPECT_EQ(Flota().paradas, 2) << "without a running source nothing more is stopped";
}

TEST_F(MapOperations, AGPSWarningAsksWhetherToConnectAgain) {
    // The question's text comes from the language file, which a test run alone has not loaded yet.
    DString error;
    ASSERT_TRUE(IdiomaGPS().Init2(0, error)) << error.c_str();
    Cajas cajas;
    datos->SetCallbackMessageBox(Cajas::Muestra, &cajas);
    // 7 is the answer no and 6 is yes. After the no round the GPS is off, and the start below puts
    // both rounds on the same footing.
    for (const int respuesta : {7, 6}) {
        SCOPED_TRACE(respuesta);
        cajas.vistas.clear();
        cajas.respuesta = respuesta;
        visor.Set_MovingMap(1, false);
        ASSERT_TRUE(Flota().FuenteActiva(0));
        cajas.mientras = [&] { visor.Muestra_Aviso_GPS(""); };
        visor.Muestra_Aviso_GPS("");
        ASSERT_EQ(cajas.vistas.size(), 1u) << "the question is asked once at a time";
        EXPECT_EQ(cajas.vistas[0].estilo, 20u);
        EXPECT_FALSE(cajas.vistas[0].texto.empty());
        EXPECT_EQ(Flota().FuenteActiva(0), respuesta == 6) << "yes connects the GPS again";
    }
}

// A fix of the own mobile after a long stop on battery power asks whether to reconnect the GPS.
bool g_enchufado_parada = false;
// The readers are plain functions without a context argument, so the plugged state reaches this
// one through a global. The battery figures are fixed, leaving the plug as the one thing that
// varies.
bool PotenciaParada(orvan_platform::PowerStatus& s) {
    s.acLineStatus = g_enchufado_parada ? 1 : 0;
    s.batteryFlag = 1;
    s.batteryLifePercent = 80;
    return true;
}

TEST_F(MapOperations, ALongStopOnBatteryRaisesTheGPSWarningAfterAFix) {
    DString error;
    ASSERT_TRUE(IdiomaGPS().Init2(0, error)) << error.c_str();
    orvan_platform::SetPowerStatusReaders(PotenciaParada, PotenciaParada);
    // A failed ASSERT leaves the test at once, so the program-wide readers and the setting are
    // restored by a destructor instead of at the end of the body.
    struct Restaura {
        ~Restaura() {
            orvan_platform::SetPowerStatusReaders(nullptr, nullptr);
            Config().SetValorDefault("TiempoReal", "DisconectGPSwhenStop");
        }
    } restaura;
    // The first row meets all the conditions and the others break one each: stopped too briefly,
    // setting off, plugged in, moving, or not the own mobile (index 1 or -1). 181 and 179 lie on
    // either side of the limit with some slack, because ParadoDesde reads the real clock.
    struct Caso {
        bool ajuste;
        int indice;
        double parado; // s; negative moving
        bool enchufado;
        bool pregunta;
    } casos[] = {
        {true, 0, 181.0, false, true},   {true, 0, 179.0, false, false}, {false, 0, 181.0, false, false},
        {true, 0, 181.0, true, false},   {true, 0, -1.0, false, false},  {true, 1, 181.0, false, false},
        {true, -1, 181.0, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(::testing::Message() << c.ajuste << " " << c.indice << " " << c.parado << " " << c.enchufado);
        Cajas cajas;
        datos->SetCallbackMessageBox(Cajas::Muestra, &cajas);
        Config().DisconectGPSwhenStop = c.ajuste;
        g_enchufado_parada = c.enchufado;
        visor.Set_MovingMap(1, false);
        ASSERT_TRUE(Flota().FuenteActiva(0));
        Flota().indice_actual = c.indice;
        Flota().parado_hace = c.parado;
        visor.MsgTiempoReal(int(kTiempoRealFix), 0);
        EXPECT_EQ(cajas.vistas.size(), c.pregunta ? 1u : 0u);
        // Cajas answers no by default, so after the question the link stays off; without a
        // question it is left running.
        EXPECT_EQ(Flota().FuenteActiva(0), !c.pregunta) << "the warning stops the moving map";
        // Switches the link off for the rows that asked nothing, so that the next row starts it
        // afresh.
        visor.Set_MovingMap(0, false);
    }
}

// ---- The screen policy ---------------------------------------------------------------------------------

class GuardaPrueba : public TGuardaPantalla {
public:
    void KeepOn(bool on) override { llamadas += on ? "on " : "off "; }
    void Update(int pantalla_s, bool enchufado, int luz_s) override {
        llamadas += "update " + std::to_string(pantalla_s) + " " + std::to_string(int(enchufado)) + " " +
                    std::to_string(luz_s) + " ";
    }
    bool DisplayOn(bool) override {
        llamadas += "state";
        return true;
    }
    // One string holds the calls, their arguments and their order, so a single comparison checks
    // all three.
    std::string llamadas;
};

class ScreenPolicy : public MapOperations {
protected:
    // The override hides the fixture's own TearDown, which must be called here or the test clock
    // would stay installed.
    void TearDown() override {
        for (const char* clave : {"ScreenSaveBatsTimer", "KeepLightOn", "LightOnIfPlugged", "BacklightSaveBatsTimer"})
            Config().SetValorDefault("Windows", clave);
        MapOperations::TearDown();
    }
};

TEST_F(ScreenPolicy, TheSettingsChooseBetweenKeepingTheDisplayOnAndItsTimeouts) {
    struct Caso {
        const char* temporizador;
        const char* luz_fija;
        const char* esperado;
    };
    // Timer "0" or a fixed light keeps the display on, the light even against a timer of 45. With
    // 45 and no fixed light the timeouts are passed on. With "-1" the hold is released and neither
    // Update nor DisplayOn is called.
    const Caso casos[] = {
        {"0", "0", "on state"},
        {"45", "1", "on state"},
        {"45", "0", "off update 45 0 30 state"},
        {"-1", "0", "off "},
    };
    Config().SetValorStr("Windows", "LightOnIfPlugged", "0");
    Config().SetValorStr("Windows", "BacklightSaveBatsTimer", "30");
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.temporizador) + " " + c.luz_fija);
        GuardaPrueba guarda;
        visor.SetGuardaPantalla(&guarda);
        Config().SetValorStr("Windows", "ScreenSaveBatsTimer", c.temporizador);
        Config().SetValorStr("Windows", "KeepLightOn", c.luz_fija);
        // A full period per row; otherwise the once-a-second limit would refuse the call and leave
        // the trace empty.
        g_tick += TVisor_OrvandalDuvari::kPeriodoPoliticaPantallaMs;
        EXPECT_TRUE(visor.PoliticaPantalla());
        EXPECT_EQ(guarda.llamadas, c.esperado);
        // The guard is a local of this row, so the viewer lets go of it before it is destroyed.
        visor.SetGuardaPantalla(nullptr);
    }
}

TEST_F(ScreenPolicy, RunsAtMostOnceASecond) {
    GuardaPrueba guarda;
    visor.SetGuardaPantalla(&guarda);
    // The first call runs without any wait; the limit applies from then on.
    EXPECT_TRUE(visor.PoliticaPantalla());
    const std::string primera = guarda.llamadas;
    g_tick += TVisor_OrvandalDuvari::kPeriodoPoliticaPantallaMs - 1;
    EXPECT_FALSE(visor.PoliticaPantalla());
    EXPECT_EQ(guarda.llamadas, primera);
    g_tick += 1;
    EXPECT_TRUE(visor.PoliticaPantalla());
    EXPECT_EQ(guarda.llamadas, primera + primera);
    visor.SetGuardaPantalla(nullptr);
}

// ---- Map-view operations ---------------------------------------------------------------------------------

class FollowAhead : public MapOperations {
protected:
    void TearDown() override {
        Config().SetValorDefault("TiempoReal", "CenterMode_MovingMap");
        Config().SetValorDefault("TiempoReal", "TrackUp_MovingMap");
        visor.SetElementoFoco(nullptr);
        // The qualified name calls the common base's version directly, so the state is set without
        // going through anything the derived viewer does in its own SetEstado.
        visor.TVisor_Orvandal_Comun::SetEstado(0);
        MapOperations::TearDown();
    }
};

TEST_F(FollowAhead, OnlyTheCentredAheadModeWithAFocusAndTrackUpFollowsAhead) {
    ElementoEnPunto foco(kMonaco);
    struct Caso {
        const char* centrado;
        const char* rumbo_arriba;
        bool con_foco;
        int estado;
        int modo;
        bool esperado;
    };
    // Following ahead needs centre mode 2, track up, a focus and mode 1 together; each false row
    // breaks one condition. The state counts too: 0 and 24 allow it, 22 does not.
    const Caso casos[] = {
        {"2", "1", true, 0, 1, true},   {"2", "1", true, 24, 1, true}, {"1", "1", true, 0, 1, false},
        {"2", "1", false, 0, 1, false}, {"2", "0", true, 0, 1, false}, {"2", "1", true, 22, 1, false},
        {"2", "1", true, 0, 2, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.centrado) + c.rumbo_arriba + " focus " + std::to_string(c.con_foco) + " state " +
                     std::to_string(c.estado) + " mode " + std::to_string(c.modo));
        Config().SetValorStr("TiempoReal", "CenterMode_MovingMap", c.centrado);
        Config().SetValorStr("TiempoReal", "TrackUp_MovingMap", c.rumbo_arriba);
        visor.SetElementoFoco(c.con_foco ? &foco : nullptr);
        visor.TVisor_Orvandal_Comun::SetEstado(c.estado);
        EXPECT_EQ(visor.Sigue_Adelantado(c.modo), c.esperado);
    }
}

TEST_F(FollowAhead, ModeZeroTakesTheLastModeGiven) {
    ElementoEnPunto foco(kMonaco);
    Config().SetValorStr("TiempoReal", "CenterMode_MovingMap", "2");
    Config().SetValorStr("TiempoReal", "TrackUp_MovingMap", "1");
    visor.SetElementoFoco(&foco);
    EXPECT_FALSE(visor.Sigue_Adelantado(2));
    // The mode is remembered even when the answer was false; otherwise 0 would have no mode 2 to
    // repeat.
    EXPECT_FALSE(visor.Sigue_Adelantado(0)) << "2 remembered";
    EXPECT_TRUE(visor.Sigue_Adelantado(1));
    EXPECT_TRUE(visor.Sigue_Adelantado(0)) << "1 remembered";
}

TEST_F(MapOperations, TheOptionQuestionGoesToTheProgramsPageWhenThereIsOne) {
    VectorS<DString> opciones;
    // Starts as true so that the false checked below must have been written by the call. The
    // return value is 0 with and without a page, so respondida is what tells the two apart.
    bool respondida = true;
    EXPECT_EQ(visor.Pregunta_Opcion(&opciones, 1, "t", "x", respondida, false, nullptr), 0);
    EXPECT_FALSE(respondida) << "no page registered";

    struct Pregunta {
        std::string titulo;
        int elegida = -1;
    } vista;
    visor.Callbacks().ask_radio = {
        [](void* app, const char* titulo, const char*, VectorS<DString>*, int elegida, bool, TFuncEvent*) {
            auto& p = *static_cast<Pregunta*>(app);
            p.titulo = titulo;
            p.elegida = elegida;
            return 0;
        },
        &vista};
    EXPECT_EQ(visor.Pregunta_Opcion(&opciones, 1, "Units", "x", respondida, false, nullptr), 0);
    EXPECT_TRUE(respondida);
    EXPECT_EQ(vista.titulo, "Units");
    EXPECT_EQ(vista.elegida, 1);
    // The registered context points at vista, a local, so the page is taken away before the test
    // ends.
    visor.Callbacks().ask_radio = {};
}

TEST_F(MapOperations, EmptyingTheTilesOfAnElementInNoMapDoesNothing) {
    // Built without a parent, so there is no map above it whose tiles could be emptied.
    ElementoEnPunto suelto(kMonaco);
    EXPECT_FALSE(visor.Vacia_Tiles_Mapa(&suelto));
    EXPECT_FALSE(visor.Vacia_Tiles_Mapa(nullptr));
    TCommandOrvandaladv r(2816, "", &suelto);
    EXPECT_TRUE(visor.Ejecuta_Comanda_Operaciones(r)) << "the command is this part's";
}

TEST_F(MapOperations, ChangedTilesMoveTheListingGenerationOn) {
    // The counter is shared by the whole program and other tests may have moved it, so the check
    // is on the difference and not on a fixed value.
    const int antes = GeneracionListados();
    visor.Refresca_Tiles();
    EXPECT_EQ(GeneracionListados(), antes + 1);
}

} // namespace
