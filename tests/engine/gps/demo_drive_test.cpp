// The demonstration's live position as the program starts it: the demo profile (data/demo's "gps.ini": the
// moving map on at start, slot 0 reading NMEA from the device link "gps-receiver" of the home) and the
// replayer (tools/demo/replay_nmea.py) playing the drive's log (data/demo/monaco_drive.nmea) on a
// pseudo-terminal linked there. The viewer's second start-up stage starts the reader of slot 0, the own
// mobile takes the log's fixes one after the other, and the reader's stop logs the fixes and the distance.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/known_folders.h"
#include "gps/live/fleet.h"
#include "gps/protocols/protocol_list.h"
#include "demo_fixture.h"
#include "live_fixtures.h"
#include "model/dataset/device_data_set.h"
#include "settings/com_ports.h"
#include "settings/config.h"
#include "test_support/build_paths.h"
#include "test_support/program_log_capture.h"
#include "test_support/receiver_link.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"
#include "viewer/device_viewer.h"

namespace {

using demo_test::Fuente;
using demo_test::Seccion;
using live_test::Ajuste;

// Fixes to take before the drive counts as followed, and the replay's time factor (the log is 1 Hz).
constexpr int kFixes = 10;
constexpr const char* kVelocidadReplay = "4";
// The log writes minutes with four decimals: a position read back lies within this many degrees.
constexpr double kToleranciaGrados = 1e-6;

TPuntoCoord Punto(const std::pair<double, double>& lon_lat) {
    TPuntoCoord p;
    p.De_Doubles(lon_lat.first, lon_lat.second);
    return p;
}

// NMEA "ddmm.mmmm" with its hemisphere, in degrees.
double Grados(const std::string& valor, const std::string& hemisferio, int digitos_grados) {
    const double g = std::stod(valor.substr(0, size_t(digitos_grados)));
    const double m = std::stod(valor.substr(size_t(digitos_grados)));
    const double d = g + m / 60.0;
    return hemisferio == "S" || hemisferio == "W" ? -d : d;
}

// The GGA positions of the log, in order: (lon, lat).
std::vector<std::pair<double, double>> PosicionesDelLog(const std::string& fichero) {
    std::ifstream in(fichero);
    std::vector<std::pair<double, double>> r;
    std::string linea;
    while (std::getline(in, linea)) {
        if (linea.rfind("$GPGGA,", 0) != 0) continue;
        std::vector<std::string> campos;
        std::stringstream s(linea);
        for (std::string c; std::getline(s, c, ',');)
            campos.push_back(c);
        if (campos.size() < 6) continue;
        r.emplace_back(Grados(campos[4], campos[5], 3), Grados(campos[2], campos[3], 2));
    }
    return r;
}

class DemoDrive : public ::testing::Test {
protected:
    DemoDrive() : datos(&visor) {}
    void SetUp() override {
        live_test::Prepara();
        ASSERT_TRUE(test_support::CargaIdiomaGPS());
        if (ListaProtocolos().Count() == 0) CreaListaProtocolos(ListaProtocolos());
        TCarpetasConocidas::Set_this_Path_de_AppData(tmp.Root().c_str());
        perfil = Seccion(Fuente("data/demo/gps.ini"), "Com");
        log = PosicionesDelLog(Fuente("data/demo/monaco_drive.nmea"));
        ASSERT_GE(log.size(), size_t(kFixes) * 2);
        visor.SetDatos(&datos);
    }
    void TearDown() override {
        datos.Flota().ParaTiempoReal(-1, 0);
        visor.Libera_Thread_Arranque();
        Termina();
        TCarpetasConocidas::Set_this_Path_de_AppData("");
        Config().LoadComPorts();
    }
    // The replayer on the drive's log, linked at the home's "gps-receiver"; waits for the link.
    void ArrancaReplay() {
        enlace = tmp.Path("gps-receiver");
        replay.Arranca(Fuente("data/demo/monaco_drive.nmea"), enlace, kVelocidadReplay);
    }
    // Ends the replayer in order; its exit status.
    int Termina() { return replay.Termina(); }

    test_support::TempFolder tmp;
    test_support::CapturedProgramLog registro{tmp.Path("log.txt")};
    std::map<std::string, std::string> perfil;
    std::vector<std::pair<double, double>> log;
    std::string enlace;
    demo_test::Replay replay;
    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos;
};

TEST_F(DemoDrive, TheProfileStartsSlotZeroOnTheReplayerAndTheOwnMobileTakesTheLogsFixes) {
    // The profile's port settings, as the program reads them from its gps.ini.
    ASSERT_EQ(perfil["ActivateMovingMap_at_Start"], "1");
    Ajuste<TboolConfig, bool> al_inicio(Config().ActivateMovingMap_at_Start, true);
    Ajuste<TstringConfig, const char*> tabla(Config().Dispositivos_Puertos, perfil["Dispositivos_Puertos"].c_str());
    TstringConfig registro0(true, "Com", "config0", &Config(), "");
    Ajuste<TstringConfig, const char*> slot0(registro0, perfil["config0"].c_str());
    Config().LoadComPorts();
    TConfigPuerto* slot = Config().GetComPort(0);
    ASSERT_NE(slot, nullptr) << "the profile has a slot 0 record";
    EXPECT_STREQ(slot->nombre_protocolo.c_str(), "NMEA");
    EXPECT_EQ(TTablaPuertosSerie::Dispositivo(slot->puerto), tmp.Path("gps-receiver"))
        << "the port table's relative entry lies in the home";

    ArrancaReplay();
    visor.Carga_AutoOpen2();
    auto* flota = dynamic_cast<TControlFlota*>(&datos.Flota());
    ASSERT_NE(flota, nullptr);
    ASSERT_TRUE(flota->FuenteActiva(0)) << "the moving map at start starts the reader of slot 0";

    // From the first fix on, each new position of the current mobile is one of the log's, and they come in
    // the log's order.
    std::vector<size_t> tomadas;
    const bool llegaron = test_support::WaitUntil(
        [&] {
            if (!flota->HayMovilConPosicion()) return false;
            TPuntoCoord p;
            flota->PosicionMovilActual(p);
            double lon = 0, lat = 0;
            p.A_Doubles(lon, lat);
            for (size_t i = 0; i < log.size(); ++i) {
                if (std::abs(log[i].first - lon) > kToleranciaGrados ||
                    std::abs(log[i].second - lat) > kToleranciaGrados)
                    continue;
                if (tomadas.empty() || tomadas.back() != i) tomadas.push_back(i);
                return tomadas.size() >= size_t(kFixes);
            }
            // Until its first fix the own mobile stands at the last known position of the settings.
            if (tomadas.empty()) return false;
            ADD_FAILURE() << "a position not in the log: " << lon << " " << lat;
            return true;
        },
        std::chrono::seconds(60), std::chrono::milliseconds(5));
    ASSERT_TRUE(llegaron) << tomadas.size() << " of " << kFixes << " fixes taken";
    ASSERT_EQ(tomadas.size(), size_t(kFixes));
    int vueltas = 0;
    for (size_t k = 1; k < tomadas.size(); ++k)
        vueltas += tomadas[k] < tomadas[k - 1];
    EXPECT_LE(vueltas, 1) << "the fixes go forward along the log (the replay loops once at most)";

    flota->ParaTiempoReal(-1, 0);
    EXPECT_EQ(Termina(), 0) << "the replayer ends in order on SIGTERM";

    // The stop's log line: at least the fixes seen here, each step as long as the log's steps (12 m at the
    // drive's 43 km/h) within 10 %.
    const std::string texto = registro.Text();
    const size_t linea = texto.rfind("MovingMap thread: ");
    ASSERT_NE(linea, std::string::npos) << texto;
    long long fixes = 0;
    double metros = 0;
    ASSERT_EQ(std::sscanf(texto.c_str() + linea, "MovingMap thread: %lld fixes taken, %lf m moved", &fixes, &metros),
              2);
    EXPECT_GE(fixes, kFixes);
    double recorrido = 0;
    for (size_t i = 1; i < log.size(); ++i)
        recorrido += Punto(log[i - 1]).Distancia(Punto(log[i]), 1);
    const double paso = recorrido / double(log.size() - 1);
    std::printf("%lld fixes taken, %.0f m moved (the log's step %.1f m)\n", fixes, metros, paso);
    EXPECT_NEAR(metros / double(fixes - 1), paso, 0.1 * paso) << fixes << " fixes, " << metros << " m";
    EXPECT_FALSE(std::filesystem::is_symlink(enlace)) << "and removes its link";
}

} // namespace
