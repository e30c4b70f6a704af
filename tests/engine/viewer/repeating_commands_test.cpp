// Held buttons repeating their command on the device viewer's live step, the centred-element test, the
// list page request, and the moving map's state with the GPS power-saving cycle.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "base/time_values.h"
#include "engine/geodesy/datum_table.h"
#include "geodesy/rect_coord.h"
#include "model/dataset/device_data_set.h"
#include "model/interfaces/data_set_neighbours.h"
#include "settings/config.h"
#include "viewer/device_viewer.h"
#include "viewer/map_view_context.h"
#include "viewer_test_clock.h"

namespace {

// A fleet whose GPS link runs while started and reports the state the test gives it.
class FlotaPrueba : public TControlFlotaBase {
public:
    using TControlFlotaBase::TControlFlotaBase;
    bool EsActivo() const override { return !activas.empty(); }
    int EstadoGPS() const override { return activas.empty() ? 0 : estado; }
    bool FuenteActiva(int tipo) const override { return activas.count(tipo) != 0; }
    void ParaFuente(int tipo) override {
        activas.erase(tipo);
        ++paradas;
    }
    bool ActivaFuente(int tipo, TEventoGPSb*, int, bool inicia) override {
        if (inicia) activas.insert(tipo);
        ++arranques;
        return inicia;
    }
    bool AnimacionActiva() const override { return replay; }
    std::set<int> activas;
    int estado = 5;
    int paradas = 0, arranques = 0;
    bool replay = false;
};
TElementoGPS* CreaFlota(TElementoGPS* padre, TDatos_Orvandal* datos) {
    return new FlotaPrueba(padre, datos);
}

// Records the commands it is given instead of running them.
class Visor : public TVisor_OrvandalDuvari {
public:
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
    bool Incre_Extremos(TRectCoord& rect) override {
        rect.Incrementa(punto);
        return true;
    }
    TPuntoCoord punto;
};

class MapOperations : public ::testing::Test {
protected:
    MapOperations() {
        RegistraCreadorVecino(TVecinoDatos::Flota, CreaFlota);
        datos = std::make_unique<TDatos_Orvandal_Duvari>(&visor);
        RegistraCreadorVecino(TVecinoDatos::Flota, flota_antes);
    }
    void SetUp() override {
        g_tick = 1000;
        GetTickCountAdv_SetSource(Reloj);
        visor.SetDatos(datos.get());
        Carga_Tabla_Datums();
        TProyeccion tm;
        tm.Crea_TM(7.4246);
        IDC_RazudiRAZ& dc = visor.Contexto();
        dc.width = 800;
        dc.height = 480;
        dc.SetProyeccion(tm);
        dc.CenterOn(kMonaco, 1.0f);
    }
    void TearDown() override {
        GetTickCountAdv_SetSource(nullptr);
        Config().SetValorDefault("Com", "Modo_Precision_GPS");
    }
    FlotaPrueba& Flota() { return static_cast<FlotaPrueba&>(datos->Flota()); }
    void Paso(uint32_t ms) {
        g_tick += ms;
        bool repinta = false;
        visor.PasoVivo(repinta);
    }

    TCreadorVecino flota_antes = CreadorVecino(TVecinoDatos::Flota);
    Visor visor;
    std::unique_ptr<TDatos_Orvandal_Duvari> datos;
};

// ---- Held buttons ----------------------------------------------------------------------------------------

TEST_F(MapOperations, AShortPressRunsTheCommandOnceWithMinusOne) {
    visor.StartComandaRepetitiva(101, 0);
    EXPECT_TRUE(visor.Modo_CPU100()) << "the press switches the full-processor mode on";
    g_tick += TVisor_Orvandal_Comun::kPulsacionCortaMs - 1;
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
    EXPECT_EQ(visor.corridas[0], std::make_pair(102, 40.0f));
    EXPECT_EQ(visor.corridas[1], std::make_pair(102, 160.0f));
    EXPECT_TRUE(visor.Modo_CPU100()) << "a repeating command keeps the full-processor mode";
    visor.StartComandaRepetitiva(-1, 0);
    Paso(30);
    EXPECT_EQ(visor.corridas.size(), 2u) << "a release after the short press time runs nothing";
}

TEST_F(MapOperations, AHeldButtonWithADataWordFiresTheContinuationInstead) {
    struct Disparo {
        int codigo;
        intptr_t comanda, ms;
    };
    static std::vector<Disparo> disparos;
    disparos.clear();
    visor.continuacion_repetida.callback = [](TFuncEventArgs* a) {
        disparos.push_back({a->code, a->event->value2, a->event->value3});
    };
    visor.StartComandaRepetitiva(103, 7);
    Paso(25);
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
    for (const auto& [dx, dy, fuera] : std::vector<std::tuple<int, int, bool>>{
             {0, 0, false}, {1, 0, false}, {0, 1, false}, {2, 0, true}, {0, -2, true}, {1, 1, false}, {40, 3, true}}) {
        TPuntoCoord p;
        ASSERT_TRUE(dc.ScreenToGeoD(centro.x + dx, centro.y + dy, p));
        ElementoEnPunto e(p);
        EXPECT_EQ(visor.isObjectCentered(&e), fuera) << dx << "," << dy;
    }
    EXPECT_FALSE(visor.isObjectCentered(nullptr));
    TElementoGPS sin_extension(OBJ_SINGLETON, nullptr);
    EXPECT_FALSE(visor.isObjectCentered(&sin_extension)) << "an element without a position";
}

TEST_F(MapOperations, ListPagesTakeTheKindTheModeStandsFor) {
    EXPECT_FALSE(visor.Muestra_Lista(nullptr, "t", 2, -1, nullptr)) << "without the program's list page";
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
    EXPECT_EQ(tipos, (std::vector<int>{136, 131, 5}));
}

// ---- The moving map and the power-saving cycle -------------------------------------------------------------

TEST_F(MapOperations, TheMovingMapSwitchesOnlyOutsideARunningReplay) {
    Flota().replay = true;
    datos->replay.pausado = true; // full-processor mode off: state 2
    ASSERT_EQ(visor.Estado_GPS(), 2);
    visor.Set_MovingMap(1, false);
    EXPECT_EQ(Flota().arranques, 0) << "refused in GPS state 2";
    Flota().replay = false;
    ASSERT_EQ(visor.Estado_GPS(), 3);
    visor.Set_MovingMap(0, false);
    EXPECT_EQ(Flota().arranques, 0) << "off without a source does nothing";
    visor.Set_MovingMap(1, false);
    EXPECT_TRUE(Flota().FuenteActiva(0)) << "on starts the GPS link";
    visor.Set_MovingMap(1, false);
    EXPECT_EQ(Flota().paradas, 0) << "on while it runs does nothing";
    visor.Set_MovingMap(-1, false);
    EXPECT_FALSE(Flota().FuenteActiva(0)) << "the toggle cancels it";
}

TEST_F(MapOperations, TheGPSCommandTogglesTheMovingMap) {
    TCommandOrvandaladv gps(201);
    EXPECT_TRUE(visor.Ejecuta_Comanda(gps));
    EXPECT_TRUE(Flota().FuenteActiva(0));
    EXPECT_TRUE(visor.Ejecuta_Comanda(gps));
    EXPECT_FALSE(Flota().FuenteActiva(0));
}

TEST_F(MapOperations, PowerSavingStopsTheGPSAfterTheFixAndStartsItAgainLater) {
    Config().SetValorStr("Com", "Modo_Precision_GPS", "10");
    visor.Set_MovingMap(1, false);
    ASSERT_TRUE(Flota().EsActivo());
    Flota().estado = 4; // no fix yet: nothing starts
    visor.Msg_Timer_Play();
    EXPECT_EQ(visor.ParadaAhorroGPS(), 0u);
    Flota().estado = 5;
    visor.Msg_Timer_Play();
    EXPECT_EQ(visor.ParadaAhorroGPS(), g_tick);
    g_tick += 30000 - 1;
    visor.Msg_Timer_Play();
    EXPECT_TRUE(Flota().EsActivo()) << "still on just before 30 s";
    g_tick += 1;
    visor.Msg_Timer_Play();
    EXPECT_FALSE(Flota().EsActivo()) << "off 30 s after the fix";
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
    const int arranques = Flota().arranques;
    for (int i = 0; i < 3; ++i) {
        g_tick += 400000;
        visor.Msg_Timer_Play();
    }
    Config().SetValorStr("Com", "Modo_Precision_GPS", "0");
    visor.Msg_Timer_Play();
    EXPECT_EQ(Flota().arranques, arranques);
}

} // namespace
