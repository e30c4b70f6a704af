// Real receivers' logs through a pseudo-terminal, the NMEA protocol and the fleet as the real-time reader
// calls it: the recorded live track keeps the fixes the recording mode keeps, its saved file reads back with
// the same points, and the trail of recent fixes holds the last eight.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <cctype>

#include "base/known_folders.h"
#include "gps/live/fleet.h"
#include "gps/protocols/terminal_protocol.h"
#include "gps/protocols/protocol.h"
#include "gps/protocols/serial_link.h"
#include "live_fixtures.h"
#include "model/elements/element_root.h"
#include "test_support/build_paths.h"
#include "test_support/data_set_double.h"
#include "test_support/pseudo_terminal.h"
#include "test_support/temp_folder.h"

namespace {

using namespace live_test;

// The log's sentences without its comment lines.
std::string Frases(const std::string& fichero) {
    std::ifstream in(std::string(ORVAN_TEST_DATA) + "/receivers/" + fichero);
    std::string linea, texto;
    while (std::getline(in, linea)) {
        if (linea.empty() || linea[0] != '$') continue;
        if (linea.back() == '\r') linea.pop_back();
        texto += linea + "\r\n";
    }
    return texto;
}

class LiveEndToEnd : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { Prepara(); }
    void TearDown() override { orvan_platform::ResetSimulatedClock(); }
};

TEST_P(LiveEndToEnd, ARecordedLogKeepsTheFixesOfTheRecordingMode) {
    test_support::TempFolder carpeta;
    Ajuste<TstringConfig, const char*> ultima(Config().LastGPSPosition, "");
    Ajuste<TstringConfig, const char*> tracks(Config().Recorded_Tracks4, carpeta.Path("tracks").c_str());
    Ajuste<TintConfig, int> graba(Config().GravarTrack_MovingMap, 1);
    Ajuste<TboolConfig, bool> sin_backup(Config().GravarTrack_MovingMap_BAK, false);
    Ajuste<TintConfig, int> modo(Config().Modo_Intervalo_Grabacion, 0);
    Ajuste<TintConfig, int> intervalo(Config().Intervalo_Grabacion, 3);
    TElementoRaiz raiz;
    TDatosSinVista datos(&raiz);
    TControlFlota* flota = dynamic_cast<TControlFlota*>(&datos.Flota());
    ASSERT_NE(flota, nullptr);

    test_support::PseudoTerminal pty(carpeta.Root());
    ASSERT_TRUE(pty.Ok());
    TPuertoCom enlace;
    ASSERT_TRUE(enlace.TRscombase::Abre(0, 4800, true));
    TProtocoloNMEA nmea;
    pty.Envia(Frases(GetParam()));

    // As the reader does: every record to the fleet, every fix to its mobile.
    std::vector<TPuntVol> recibidos;
    TListaDatosGPS lista;
    TErrorPr error;
    for (int vuelta = 0; vuelta < 400; ++vuelta) {
        if (nmea.Pregunta_Datos_Actual(lista, &enlace, 0, error, nullptr) <= 0) break;
        const TDatosGPSActual d = *lista.Actual();
        flota->SetDatosGPS(d);
        if (!d.fixValido) continue;
        bool cambiado = false;
        flota->RecibePosicion(0, d, cambiado);
        TPuntVol p;
        d.A_PuntVol(p);
        if (recibidos.empty() || p.tiempo != recibidos.back().tiempo) recibidos.push_back(p);
    }
    ASSERT_GE(recibidos.size(), 8u) << GetParam();
    TDatosMovilMovingMap* movil = flota->MovilPropio();
    ASSERT_NE(movil, nullptr);

    // The trail holds the last eight fixes.
    for (int i = 0; i < TDatosMovilMovingMap::kPuntosRecientes; ++i) {
        const TPuntVol& esperado = recibidos[recibidos.size() - TDatosMovilMovingMap::kPuntosRecientes + size_t(i)];
        EXPECT_DOUBLE_EQ(movil->recientes.Punto(i)->tiempo, esperado.tiempo) << i;
        EXPECT_EQ(movil->recientes.Punto(i)->punto, esperado.punto) << i;
    }

    // Recorded points: fixes received, the first two, then each at least 3 s after the one before.
    TTrack* track = movil->track_grabacion;
    ASSERT_NE(track, nullptr);
    ASSERT_GE(track->NumPuntos(), 3);
    std::vector<double> grabados;
    for (int i = 0; i + 1 < track->NumPuntos(); ++i) {
        const TPuntVol& p = *track->Punto(i);
        grabados.push_back(p.tiempo);
        bool es_fix = false;
        for (const TPuntVol& r : recibidos)
            es_fix = es_fix || (r.tiempo == p.tiempo && r.punto == p.punto);
        EXPECT_TRUE(es_fix) << i;
        if (i >= 2) {
            EXPECT_GE(p.tiempo - track->Punto(i - 1)->tiempo, 3.0) << i;
        }
    }
    // Every gap the rule allowed was taken: no received fix 3 s after a recorded one was skipped.
    for (size_t i = 1; i + 1 < grabados.size(); ++i)
        for (const TPuntVol& r : recibidos)
            if (r.tiempo > grabados[i] && r.tiempo < grabados[i + 1]) {
                EXPECT_LT(r.tiempo - grabados[i], 3.0);
            }

    // Its file, saved at the first recorded point, reads back with the points of then; saving now (the
    // track's own appending save) gives all the recorded ones.
    DString texto_error;
    TTrack copia;
    copia.Copia_Puntos(*track, 0, track->NumPuntos() - 2, false);
    copia.SetNombre(TStringNomFitx(carpeta.Path("copy.trk").c_str()));
    ASSERT_TRUE(copia.GravateI(texto_error, nullptr)) << texto_error.c_str();
    TTrack leido;
    ASSERT_TRUE(leido.LeeEx(copia.Nombre(), texto_error, nullptr, false, "")) << texto_error.c_str();
    ASSERT_EQ(leido.NumPuntos(), int(grabados.size()));
    for (int i = 0; i < leido.NumPuntos(); ++i)
        EXPECT_DOUBLE_EQ(leido.Punto(i)->tiempo, grabados[size_t(i)]) << i;
    TTrack guardado;
    ASSERT_TRUE(guardado.LeeEx(track->Nombre(), texto_error, nullptr, false, "")) << texto_error.c_str();
    ASSERT_GE(guardado.NumPuntos(), 2);
    for (int i = 0; i < guardado.NumPuntos(); ++i)
        EXPECT_DOUBLE_EQ(guardado.Punto(i)->tiempo, grabados[size_t(i)]) << i;
}

// Logs whose fixes run forward in time (one with a second session dated earlier would be inserted in time
// order, which these checks do not follow).
INSTANTIATE_TEST_SUITE_P(Receivers, LiveEndToEnd, ::testing::Values("bu353-glonass.log", "GPSmap-76S.log"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             std::string n = i.param;
                             for (char& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

} // namespace

// The default folders of the live track log and its backup ("." in the settings) lie in the data root,
// whatever folder the program was started from: nothing lands where the user stands.
TEST(LiveTrackFolders, TheLogAndItsBackupLieInTheDataRootWhateverTheWorkingFolder) {
    live_test::Prepara();
    test_support::TempFolder carpeta;
    const std::filesystem::path antes = std::filesystem::current_path();
    live_test::AlSalir vuelve([&] { std::filesystem::current_path(antes); });
    std::filesystem::create_directories(carpeta.Path("started-here"));
    std::filesystem::current_path(carpeta.Path("started-here"));

    live_test::Ajuste<TstringConfig, const char*> ultima(Config().LastGPSPosition, "");
    live_test::Ajuste<TstringConfig, const char*> tracks(Config().Recorded_Tracks4, ".");
    live_test::Ajuste<TstringConfig, const char*> backups(Config().dir_vuelos_movingmap_backup, ".");
    live_test::Ajuste<TintConfig, int> graba(Config().GravarTrack_MovingMap, 1);
    live_test::Ajuste<TboolConfig, bool> con_backup(Config().GravarTrack_MovingMap_BAK, true);
    TElementoRaiz raiz;
    TDatosSinVista datos(&raiz);
    TControlFlota* flota = dynamic_cast<TControlFlota*>(&datos.Flota());
    ASSERT_NE(flota, nullptr);
    for (int i = 0; i < 5; ++i) {
        bool cambiado = false;
        flota->RecibePosicion(0, live_test::FixNorte(10.0 * i, live_test::kT0 + 5.0 * i), cambiado);
    }
    TDatosMovilMovingMap* movil = flota->MovilPropio();
    ASSERT_NE(movil, nullptr);
    ASSERT_NE(movil->track_grabacion, nullptr);
    ASSERT_NE(movil->track_backup, nullptr);
    DString texto_error;
    ASSERT_TRUE(movil->track_grabacion->GravateI(texto_error, nullptr)) << texto_error.c_str();
    ASSERT_TRUE(movil->track_backup->GravateI(texto_error, nullptr)) << texto_error.c_str();

    const std::string raiz_datos = TCarpetasConocidas::Ret_Path_AppData().c_str();
    ASSERT_FALSE(raiz_datos.empty());
    const std::string log = movil->track_grabacion->Nombre().nom_total();
    const std::string backup = movil->track_backup->Nombre().nom_total();
    EXPECT_EQ(log.rfind(raiz_datos, 0), 0u) << log;
    EXPECT_EQ(backup.rfind(raiz_datos, 0), 0u) << backup;
    EXPECT_NE(log, backup);
    EXPECT_TRUE(std::filesystem::exists(log)) << log;
    EXPECT_TRUE(std::filesystem::exists(backup)) << backup;
    EXPECT_TRUE(std::filesystem::is_empty(carpeta.Path("started-here")));
    flota->ParaTiempoReal(-1);
}
