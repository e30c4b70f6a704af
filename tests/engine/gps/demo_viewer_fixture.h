// The viewer and data set of the demonstration tests: the demo's start workspace in a home of the test's own,
// the demo profile's "Com" section (slot 0 reading the replayer's pseudo-terminal), the GPS texts and protocol
// list loaded, no track log; at the end the routing thread's last search waited for, the readers and the
// replayer stopped and the device clock put back.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>

#include "base/known_folders.h"
#include "demo_fixture.h"
#include "gps/live/fleet.h"
#include "gps/live/live_routing.h"
#include "gps/protocols/protocol_list.h"
#include "live_fixtures.h"
#include "model/dataset/device_data_set.h"
#include "model/dataset/gps_events.h"
#include "platform/system_clock.h"
#include "settings/com_ports.h"
#include "settings/config.h"
#include "test_support/receiver_link.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"
#include "viewer/device_viewer.h"

namespace demo_test {

class DemoViewerTest : public ::testing::Test {
protected:
    DemoViewerTest() : datos(&visor) {}
    void SetUp() override {
        live_test::Prepara();
        ASSERT_TRUE(test_support::CargaIdiomaGPS());
        if (ListaProtocolos().Count() == 0) CreaListaProtocolos(ListaProtocolos());
        ASSERT_TRUE(LeeRoutino(suya));
        TCarpetasConocidas::Set_this_Path_de_AppData(tmp.Root().c_str());
        test_support::Spit(tmp.Path("start.cjt"), Lee(Fuente("data/demo/start.cjt")));
        perfil = Seccion(Fuente("data/demo/gps.ini"), "Com");
        visor.SetDatos(&datos);
    }
    void TearDown() override {
        // No road search of this test outlives its maps.
        if (auto* vivo = dynamic_cast<TRoutingVivo*>(TVisor_Orvandal_Comun::PasosPosicionViva());
            vivo != nullptr && vivo->HiloRouting() != nullptr) {
            TThreadRouting* hilo = vivo->HiloRouting();
            EXPECT_TRUE(test_support::WaitUntil([&] { return !hilo->Ocupado(); }, std::chrono::seconds(60),
                                                std::chrono::milliseconds(20)));
            hilo->Cancel();
        }
        datos.Flota().ParaTiempoReal(-1, 0);
        visor.Libera_Thread_Arranque();
        replay.Termina();
        TCarpetasConocidas::Set_this_Path_de_AppData("");
        Config().LoadComPorts();
        // The replayed receiver's times may have set the clock.
        orvan_platform::ResetSimulatedClock();
    }
    // The reader's real-time message of a new fix, as the program's window hands it to the viewer.
    void Mensaje() { visor.MsgTiempoReal(int(kTiempoRealFix), 0); }

    test_support::TempFolder tmp;
    live_test::Ajuste<TboolConfig, bool> cargar{Config().Cargar_Ultimos_Objetos, true};
    live_test::Ajuste<TboolConfig, bool> centrar{Config().Centrar_Mapas, false};
    // No track log: the test's fixes leave no files behind.
    live_test::Ajuste<TintConfig, int> sin_grabar{Config().GravarTrack_MovingMap, 0};
    live_test::Ajuste<TboolConfig, bool> sin_backup{Config().GravarTrack_MovingMap_BAK, false};
    RutaRoutino suya;
    std::map<std::string, std::string> perfil;
    Replay replay;
    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos;
};

} // namespace demo_test
