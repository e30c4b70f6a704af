// The live track log through the whole program, killed without warning: the built program on the
// demonstration home records its track log from the start (GravarTrack_MovingMap_at_Start2, a point a
// second) while the demonstration's replayer (tools/demo/replay_nmea.py --once: the log is played once, not
// looped) plays a drive south of the Beagle Channel at its own pace (a loaded machine's delay in taking a
// fix counts as lost). Twenty-four seconds after the log's second save the program gets SIGKILL, the
// replayer is held at once and tells the last epoch it had sent: the track file left behind ends in whole
// lines and lacks at most the last ten seconds of fixes and the point being recorded (a log saved once a
// minute would lack twenty-four).
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "e2e_program.h"
#include "tests/app/application/program_fixture.h"
#include "tests/engine/gps/demo_fixture.h"
#include "test_support/regex.h"

namespace {

namespace fs = std::filesystem;

// The drive: an epoch a second from 10:00:00 on 5 June 2024, due south at about 11 m/s.
constexpr int kEpocasKill = 1800;
constexpr int kHoraInicioKill = 10 * 3600;
constexpr double kLonKill = -68.30, kLatKill = -54.90;
// Saves of the recording track to see before the kill (one every ten seconds of fixes), and the time from
// the last of them to the kill.
constexpr int kGuardadosAntesKill = 2;
constexpr int kMsHastaKill = 24000;
// What a kill may cost: ten seconds between saves, the recording interval and the point being recorded.
constexpr int kSegundosPerdidosMax = 10 + 1 + 1;

std::string LogNmeaKill() {
    std::string log;
    for (int i = 0; i < kEpocasKill; ++i) {
        const int t = kHoraInicioKill + i;
        char hora[32];
        std::snprintf(hora, sizeof hora, "%02d%02d%02d.00", t / 3600 % 24, t / 60 % 60, t % 60);
        const std::string lugar = demo_test::GradosNMEA(kLatKill - i * 0.0001, 2, 'N', 'S') + "," +
                                  demo_test::GradosNMEA(kLonKill, 3, 'E', 'W');
        log += demo_test::Frase(std::string("GPGGA,") + hora + "," + lugar + ",1,08,0.9,12.0,M,14.0,M,,");
        log += demo_test::Frase(std::string("GPRMC,") + hora + ",A," + lugar + ",21.60,180.0,050624,,,A");
    }
    return log;
}

// How many times the log tells of a save of the recording track ("Starts recording MovingMap track n=", not
// the backup's).
int GuardadosKill(const std::string& log) {
    int n = 0;
    for (size_t p = log.find("Starts recording MovingMap track n="); p != std::string::npos;
         p = log.find("Starts recording MovingMap track n=", p + 1))
        ++n;
    return n;
}

// The recording track's file under the home (named by the fixes' date; the backup in a "trash" folder is not
// it); "" when there is none.
std::string FicheroRegistroKill(const std::string& casa) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(casa, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string nombre = it->path().filename().string();
        if (it->is_regular_file() && it->path().string().find("/trash/") == std::string::npos &&
            test_support::RegexMatches(nombre, test_support::Regex(R"(\d{4}-\d{2}-\d{2}-\d{2}.*\.[Tt][Rr][Kk])")))
            return it->path().string();
    }
    return "";
}

// "HH:MM:SS" as seconds of the day; -1 when the text holds none.
int SegundosDelDiaKill(const std::string& texto) {
    test_support::RegexMatch m;
    if (!test_support::RegexFinds(texto, m, test_support::Regex(R"((\d{2}):(\d{2}):(\d{2}))"))) return -1;
    return std::stoi(m[1]) * 3600 + std::stoi(m[2]) * 60 + std::stoi(m[3]);
}

TEST(E2eTrackLogKill, AKilledProgramLosesAtMostTheLastTenSecondsOfItsTrackLog) {
    e2e::CasaDemo casa;
    casa.Ajuste("TiempoReal", "GravarTrack_MovingMap_at_Start2", "1");
    // The recording's interval is a setting of the user profile: a point a second, by time.
    test_support::Spit(casa.inst.datos + "/gps01.ini",
                       "[TiempoReal]\r\nIntervalo_Grabacion=1\r\nModo_Intervalo_Grabacion=0\r\n");
    const std::string nmea = casa.inst.carpeta.Path("beagle.nmea");
    test_support::Spit(nmea, LogNmeaKill());
    const std::string salida = casa.inst.carpeta.Path("replay.out");
    demo_test::Replay receptor;
    ASSERT_NO_FATAL_FAILURE(receptor.Arranca(nmea, casa.Receptor(), "1", true, salida));

    app_test::Programa programa(casa.inst, {});
    ASSERT_TRUE(app_test::Espera([&] { return GuardadosKill(casa.Log()) >= kGuardadosAntesKill; }, e2e::kArranqueMs))
        << "the track log was not saved " << kGuardadosAntesKill << " times:\n"
        << casa.Log();
    // The kill comes at a time of the drive the saves do not choose.
    std::this_thread::sleep_for(std::chrono::milliseconds(kMsHastaKill));
    programa.Senyal(SIGKILL);
    ASSERT_EQ(programa.Fin(e2e::kEsperaMs), 128 + SIGKILL);
    // The last epoch the program could have read: the replayer's hold says which one it had sent.
    ASSERT_TRUE(receptor.Senal(SIGUSR1));
    std::string dicho;
    ASSERT_TRUE(app_test::Espera(
        [&] {
            dicho = test_support::Slurp(salida);
            return dicho.find("held after the epoch of") != std::string::npos && dicho.back() == '\n';
        },
        e2e::kEsperaMs))
        << dicho;
    const int enviado = SegundosDelDiaKill(dicho.substr(dicho.find("held after the epoch of")));
    receptor.Termina();

    const std::string fichero = FicheroRegistroKill(casa.inst.datos);
    ASSERT_FALSE(fichero.empty()) << "no track log file under " << casa.inst.datos;
    const std::string texto = test_support::Slurp(fichero);
    ASSERT_GE(texto.size(), 2u);
    EXPECT_EQ(texto.substr(texto.size() - 2), "\r\n") << "the file ends inside a line";
    int puntos = 0, ultimo = -1;
    for (size_t p = 0; p < texto.size();) {
        size_t fin = texto.find("\r\n", p);
        if (fin == std::string::npos) fin = texto.size();
        const std::string linea = texto.substr(p, fin - p);
        if (linea.rfind("T ", 0) == 0) {
            ++puntos;
            ultimo = SegundosDelDiaKill(linea);
        }
        p = fin + 2;
    }
    ASSERT_GT(puntos, 20) << fichero;
    ASSERT_GE(ultimo, kHoraInicioKill) << fichero;
    const int perdidos = enviado - ultimo;
    std::printf("track log killed: %d points kept, the last at %d s of the day, the last fix sent at %d s: %d s lost\n",
                puntos, ultimo, enviado, perdidos);
    EXPECT_GE(perdidos, 0);
    EXPECT_LE(perdidos, kSegundosPerdidosMax) << puntos << " points kept";
}

} // namespace
