// The live position path of the viewer: the repaint after a fix paced by the last paint's duration and the
// window in front, fixes of port slots 1 and 2 left unprocessed, the processing of a fix once, the status
// text of a reader with its slot prefix, and the re-entry guard's log lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/time_values.h"
#include "engine/geodesy/datum_table.h"
#include "gps/live/fleet.h"
#include "model/dataset/device_data_set.h"
#include "model/dataset/gps_events.h"
#include "settings/config.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"
#include "viewer/device_viewer.h"
#include "viewer_test_view.h"

namespace {

uint32_t g_tick = 100000;
uint32_t Reloj() {
    return g_tick;
}

bool g_delante = true;
bool Delante(void*) {
    return g_delante;
}

int g_mensajes = 0;
std::string g_ultimo_mensaje;
int Mensaje(void*, const char* texto, const char*, uint32_t, int, TCallbackOrvan*) {
    ++g_mensajes;
    g_ultimo_mensaje = texto;
    return 1;
}

// Counts what the live path hands to the automatic maps, proximity and routing steps.
struct PasosContados : TVisor_Orvandal_Comun::TPasosPosicionViva {
    void Automapas_Posicion(const TPuntoCoord&, bool) override { ++automapas; }
    void Proximidad(const TPuntoCoord&, TElementoGPS*, bool) override { ++proximidad; }
    void Actu_Thread_Routing(TElementoGPS*) override { ++routing; }
    int automapas = 0, proximidad = 0, routing = 0;
};

class ViewerLive : public ::testing::Test {
protected:
    ViewerLive() : datos(&visor) {}
    void SetUp() override {
        Carga_Tabla_Datums();
        g_tick = 100000;
        g_delante = true;
        g_mensajes = 0;
        GetTickCountAdv_SetSource(Reloj);
        visor.SetDatos(&datos);
        visor.Callbacks().app_visible.Set(&Delante, nullptr);
        datos.SetCallbackMessageBox(&Mensaje, nullptr);
        TVisor_Orvandal_Comun::SetPasosPosicionViva(&pasos);
        flota = dynamic_cast<TControlFlota*>(&datos.Flota());
        ASSERT_NE(flota, nullptr);
    }
    void TearDown() override {
        TVisor_Orvandal_Comun::SetPasosPosicionViva(nullptr);
        GetTickCountAdv_SetSource(nullptr);
    }
    // A fix of the own receiver on port 0, made the current mobile.
    void Fix(double lon, double lat, double t) {
        TPuntoCoord p;
        p.De_Doubles(lon, lat);
        viewer_test::FixSimulado(*flota, p, t);
    }
    int Repintados(int tipo, intptr_t parametro) {
        const int antes = visor.PeticionesRepintado();
        visor.MsgTiempoReal(tipo, parametro);
        return visor.PeticionesRepintado() - antes;
    }

    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos;
    TControlFlota* flota = nullptr;
    PasosContados pasos;
    test_support::TempFolder tmp;
};

TEST_F(ViewerLive, AFixRepaintsOnlyOnceOneAndAHalfPaintsHavePassedWithTheWindowInFront) {
    struct Caso {
        uint32_t despues;
        bool delante;
        int repintados;
    };
    for (const Caso& c :
         {Caso{250, true, 0}, Caso{300, true, 0}, Caso{301, true, 1}, Caso{301, false, 0}, Caso{5000, false, 0}}) {
        visor.duracion_ultimo_pintado = 200;
        visor.tick_ultimo_pintado = g_tick;
        g_tick += c.despues;
        g_delante = c.delante;
        EXPECT_EQ(Repintados(int(kTiempoRealFix), 0), c.repintados) << c.despues << " " << c.delante;
    }
}

TEST_F(ViewerLive, OnlyPortZerosFixIsProcessedAndEachFixOnce) {
    Fix(7.42, 43.73, 1700000000.0);
    ASSERT_EQ(flota->IndiceMovilActual(), 0);
    visor.MsgTiempoReal(int(kTiempoRealFix), 1);
    visor.MsgTiempoReal(int(kTiempoRealFix), 2);
    EXPECT_EQ(pasos.automapas, 0);
    EXPECT_EQ(pasos.routing, 0);
    visor.MsgTiempoReal(int(kTiempoRealFix), 0);
    EXPECT_EQ(pasos.automapas, 1);
    EXPECT_EQ(pasos.proximidad, 1);
    EXPECT_EQ(pasos.routing, 1);
    // The same fix again: followed, not processed again.
    visor.MsgTiempoReal(int(kTiempoRealFix), 0);
    EXPECT_EQ(pasos.routing, 1);
    Fix(7.43, 43.73, 1700000010.0);
    visor.MsgTiempoReal(int(kTiempoRealFix), 0);
    EXPECT_EQ(pasos.routing, 2);
}

TEST_F(ViewerLive, StatusTextsCarryTheirSlot) {
    struct Caso {
        int puerto;
        const char* texto;
        const char* esperado;
    };
    for (const Caso& c : {Caso{0, "Port closed", "Port closed"}, Caso{2, "Port closed", "GPS #3 Port closed"},
                          Caso{9, "x", "GPS #10 x"}, Caso{12, "Port closed", "GPS #13 "}, Caso{1, "", ""}})
        EXPECT_EQ(std::string(TVisor_Orvandal_Comun::TextoEstadoGPS(c.puerto, c.texto).c_str()), c.esperado)
            << c.puerto;
}

TEST_F(ViewerLive, AStatusRecordIsShownOnceAndTakenOver) {
    auto* estado = new TMensajeEstadoGPS;
    estado->puerto = 2;
    estado->texto = "no data";
    visor.MsgTiempoReal(int(kTiempoRealEstado), reinterpret_cast<intptr_t>(estado));
    EXPECT_EQ(g_mensajes, 1);
    EXPECT_EQ(g_ultimo_mensaje, "GPS #3 no data");
    // An empty text shows nothing (the record is freed all the same).
    estado = new TMensajeEstadoGPS;
    visor.MsgTiempoReal(int(kTiempoRealEstado), reinterpret_cast<intptr_t>(estado));
    EXPECT_EQ(g_mensajes, 1);
}

int g_profundidad = 0;
TVisor_OrvandalDuvari* g_visor = nullptr;
void ReentraGrafico(void*) {
    // The program's graph refresh runs a message loop that hands the handler the next message.
    if (g_profundidad++ < 60) g_visor->MsgTiempoReal(int(kTiempoRealFix), 0);
}

TEST_F(ViewerLive, SixtyReentriesLogFortyNineLines) {
    test_support::CapturedProgramLog log(tmp.Path("log.txt"));
    Fix(7.42, 43.73, 1700000000.0);
    g_visor = &visor;
    g_profundidad = 0;
    visor.Callbacks().update_graph.Set(&ReentraGrafico, nullptr);
    visor.MsgTiempoReal(int(kTiempoRealFix), 0);
    visor.Callbacks().update_graph.Set(nullptr, nullptr);
    EXPECT_EQ(TVisor_Orvandal_Comun::ReentradasTiempoReal(), 60);
    const std::string texto = log.Text();
    size_t n = 0;
    for (size_t i = texto.find("Reentra en"); i != std::string::npos; i = texto.find("Reentra en", i + 1))
        ++n;
    EXPECT_EQ(n, 49u);
    // The next message outside the loop starts counting afresh.
    visor.MsgTiempoReal(int(kTiempoRealCambioEstado), 0);
    EXPECT_EQ(TVisor_Orvandal_Comun::ReentradasTiempoReal(), 0);
}

} // namespace
