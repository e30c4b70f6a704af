// The demonstration replayer's signals (tools/demo/replay_nmea.py). Its standing start: a log whose first
// epochs stand at one place, as the navigation drive's car waits for its route, goes on with the first epoch
// that has moved as soon as the replayer gets SIGUSR2, instead of after the standing epochs' own time. Its
// hold (SIGUSR1, run.sh's screenshot): the receiver stands at the last epoch sent and keeps talking. Played
// once (--once), it ends after the log's last epoch.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "demo_fixture.h"
#include "test_support/temp_folder.h"

namespace {

using demo_test::Frase;
using demo_test::GradosNMEA;

// A GGA sentence of the place at the second of the day.
std::string Gga(double lon, double lat, int t) {
    char hora[32];
    std::snprintf(hora, sizeof hora, "%02d%02d%02d.00", t / 3600 % 24, t / 60 % 60, t % 60);
    return Frase(std::string("GPGGA,") + hora + "," + GradosNMEA(lat, 2, 'N', 'S') + "," +
                 GradosNMEA(lon, 3, 'E', 'W') + ",1,08,0.9,38.1,M,48.0,M,,");
}

// An RMC sentence of the place at the second of the day, moving at 23.32 knots.
std::string Rmc(double lon, double lat, int t) {
    char hora[32];
    std::snprintf(hora, sizeof hora, "%02d%02d%02d.00", t / 3600 % 24, t / 60 % 60, t % 60);
    return Frase(std::string("GPRMC,") + hora + ",A," + GradosNMEA(lat, 2, 'N', 'S') + "," +
                 GradosNMEA(lon, 3, 'E', 'W') + ",23.32,16.9,141123,,,A");
}

// The fields of each sentence of the kind ("RMC") in the text whose checksum is right; a sentence with a
// wrong one counts as an empty list.
std::vector<std::vector<std::string>> Frases(const std::string& texto, const std::string& tipo) {
    std::vector<std::vector<std::string>> r;
    for (size_t i = texto.find('$'); i != std::string::npos; i = texto.find('$', i + 1)) {
        const size_t fin = texto.find("\r\n", i);
        if (fin == std::string::npos) break;
        const std::string linea = texto.substr(i, fin - i);
        const size_t ast = linea.find('*');
        if (linea.size() < 3 + tipo.size() || linea.compare(3, tipo.size(), tipo) != 0) continue;
        unsigned suma = 0;
        for (size_t k = 1; k < ast && ast != std::string::npos; ++k)
            suma ^= static_cast<unsigned char>(linea[k]);
        if (ast == std::string::npos || std::strtoul(linea.c_str() + ast + 1, nullptr, 16) != suma) {
            r.emplace_back();
            continue;
        }
        std::vector<std::string> campos;
        for (size_t a = 1, b; a <= ast; a = b + 1) {
            b = linea.find(',', a);
            if (b == std::string::npos || b > ast) b = ast;
            campos.push_back(linea.substr(a, b - a));
        }
        r.push_back(campos);
    }
    return r;
}

// Seconds of the day of an hhmmss.ss field.
double Segundos(const std::string& t) {
    if (t.size() < 6) return -1.0;
    return std::atoi(t.substr(0, 2).c_str()) * 3600.0 + std::atoi(t.substr(2, 2).c_str()) * 60.0 +
           std::atof(t.substr(4).c_str());
}

// Reads what the replayer writes for at most ms, until listo says so.
template <typename F> bool LeeHastaQue(int fd, std::string& leido, F listo, int ms) {
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!listo()) {
        const auto queda =
            std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now());
        if (queda.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(queda.count())) != 1) continue;
        char b[4096];
        const ssize_t n = ::read(fd, b, sizeof b);
        if (n > 0) leido.append(b, size_t(n));
    }
    return true;
}

// Reads what the replayer writes for at most ms, until the text holds the part.
bool LeeHasta(int fd, std::string& leido, const std::string& parte, int ms) {
    return LeeHastaQue(
        fd, leido, [&] { return leido.find(parte) != std::string::npos; }, ms);
}

TEST(ReplayerStart, SigUsr2EndsTheStandingStartAtTheFirstEpochThatMoved) {
    test_support::TempFolder tmp;
    // 40 epochs standing on the harbour, then the car moves east.
    std::string log;
    const int t0 = 22 * 3600;
    for (int i = 0; i < 40; ++i)
        log += Gga(7.4265, 43.7378, t0 + i);
    for (int i = 0; i < 5; ++i)
        log += Gga(7.4270 + 0.0001 * i, 43.7378, t0 + 40 + i);
    const std::string nmea = tmp.Path("standing.nmea"), enlace = tmp.Path("receiver");
    test_support::Spit(nmea, log);
    demo_test::Replay replay;
    ASSERT_NO_FATAL_FAILURE(replay.Arranca(nmea, enlace, "1"));
    const int fd = ::open(enlace.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    std::string leido;
    // The standing start plays at its own pace: the first epoch, not the moving ones.
    EXPECT_TRUE(LeeHasta(fd, leido, "220000.00", 5000));
    EXPECT_EQ(leido.find("220040.00"), std::string::npos);
    // Told to go: the first epoch that moved comes at once, the standing ones left are passed over.
    ASSERT_TRUE(replay.Senal(SIGUSR2));
    EXPECT_TRUE(LeeHasta(fd, leido, "220040.00", 5000)) << leido;
    EXPECT_EQ(leido.find("220030.00"), std::string::npos) << "standing epochs were still played";
    // Then on at the log's pace.
    EXPECT_TRUE(LeeHasta(fd, leido, "220042.00", 5000));
    ::close(fd);
    EXPECT_EQ(replay.Termina(), 0);
}

TEST(ReplayerHold, AHeldReceiverKeepsSendingTheHeldPlaceStandingWithTimesThatGoOn) {
    test_support::TempFolder tmp;
    // Six epochs of a car driving east, looped by the replayer, at four times the log's pace.
    std::string log;
    const int t0 = 22 * 3600;
    for (int i = 0; i < 6; ++i) {
        log += Gga(7.4270 + 0.0003 * i, 43.7378, t0 + i);
        log += Rmc(7.4270 + 0.0003 * i, 43.7378, t0 + i);
        log += Frase("GPVTG,16.9,T,,M,23.32,N,43.19,K,A");
    }
    const std::string nmea = tmp.Path("drive.nmea"), enlace = tmp.Path("receiver");
    test_support::Spit(nmea, log);
    demo_test::Replay replay;
    ASSERT_NO_FATAL_FAILURE(replay.Arranca(nmea, enlace, "4"));
    const int fd = ::open(enlace.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    std::string leido;
    ASSERT_TRUE(LeeHasta(fd, leido, "220002.00", 10000));
    ASSERT_TRUE(replay.Senal(SIGUSR1));
    // A receiver gone silent reads as lost: the held one goes on at the log's pace. Once the epochs in flight
    // when the hold came are read, the sentences stand at one place, one second apart.
    const size_t desde = leido.size();
    constexpr size_t kRetenidas = 6;
    auto Parado = [&] {
        const auto rmc = Frases(leido.substr(desde), "RMC");
        if (rmc.size() < kRetenidas) return false;
        for (size_t k = rmc.size() - kRetenidas; k < rmc.size(); ++k)
            if (rmc[k].size() < 7 || rmc[k][3] + rmc[k][5] != rmc.back()[3] + rmc.back()[5]) return false;
        return true;
    };
    const bool parado = LeeHastaQue(fd, leido, Parado, 20000);
    ::close(fd);
    ASSERT_TRUE(parado) << "the held receiver did not stand and talk:\n" << leido.substr(desde);
    const std::string tras = leido.substr(desde, leido.rfind("\r\n") + 2 - desde);
    const auto rmc = Frases(tras, "RMC"), gga = Frases(tras, "GGA"), vtg = Frases(tras, "VTG");
    ASSERT_GE(gga.size(), kRetenidas);
    ASSERT_GE(vtg.size(), kRetenidas);
    for (size_t k = 0; k < kRetenidas; ++k) {
        const auto& r = rmc[rmc.size() - 1 - k];
        const auto& g = gga[gga.size() - 1 - k];
        const auto& v = vtg[vtg.size() - 1 - k];
        ASSERT_EQ(r.size(), 13u) << "a wrong checksum or a broken RMC sentence:\n" << tras;
        ASSERT_EQ(g.size(), 15u) << "a wrong checksum or a broken GGA sentence:\n" << tras;
        ASSERT_EQ(v.size(), 10u) << "a wrong checksum or a broken VTG sentence:\n" << tras;
        const auto& ultima = rmc.back();
        // The same place and date, still a valid fix, standing.
        EXPECT_EQ(r[2], "A");
        EXPECT_EQ(r[3] + r[4] + r[5] + r[6], ultima[3] + ultima[4] + ultima[5] + ultima[6]) << tras;
        EXPECT_EQ(g[2] + g[3] + g[4] + g[5], ultima[3] + ultima[4] + ultima[5] + ultima[6]) << tras;
        EXPECT_EQ(r[9], "141123");
        EXPECT_EQ(r[7], "0.00");
        EXPECT_EQ(v[5], "0.00");
        EXPECT_EQ(v[7], "0.00");
        // The epoch's two sentences tell one time, a second after the one before.
        EXPECT_EQ(g[1], r[1]);
        EXPECT_DOUBLE_EQ(Segundos(r[1]), Segundos(ultima[1]) - double(k)) << tras;
    }
    // The place is one of the log's: the last epoch written before the hold.
    const std::string lugar = rmc.back()[3] + "," + rmc.back()[4] + "," + rmc.back()[5] + "," + rmc.back()[6];
    EXPECT_NE(log.find(lugar), std::string::npos) << lugar;
    EXPECT_EQ(replay.Termina(), 0);
}

// Played once (--once, as the kill test of the live track log plays it): the log's epochs go out once each,
// in order, then the replayer ends by itself (status 0) and takes its link away.
TEST(ReplayerOnce, ALogPlayedOnceEndsAfterItsLastEpochAndTakesItsLinkAway) {
    test_support::TempFolder tmp;
    std::string log;
    const int t0 = 22 * 3600;
    for (int i = 0; i < 4; ++i)
        log += Rmc(7.4270 + 0.0003 * i, 43.7378, t0 + i);
    const std::string nmea = tmp.Path("once.nmea"), enlace = tmp.Path("receiver");
    test_support::Spit(nmea, log);
    demo_test::Replay replay;
    ASSERT_NO_FATAL_FAILURE(replay.Arranca(nmea, enlace, "8", true));
    const int fd = ::open(enlace.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    std::string leido;
    EXPECT_TRUE(LeeHasta(fd, leido, "220002.00", 10000)) << leido;
    EXPECT_EQ(replay.Fin(std::chrono::seconds(20)), 0) << "the replayer did not end after its log";
    // What was still on its way when it ended (the last epoch may go with the terminal's hang-up).
    LeeHastaQue(
        fd, leido, [] { return false; }, 200);
    ::close(fd);
    const auto rmc = Frases(leido, "RMC");
    ASSERT_GE(rmc.size(), 3u) << leido;
    ASSERT_LE(rmc.size(), 4u) << "epochs played again:\n" << leido;
    for (size_t i = 0; i < rmc.size(); ++i)
        EXPECT_EQ(rmc[i].at(1), "22000" + std::to_string(i) + ".00") << leido;
    EXPECT_FALSE(std::filesystem::is_symlink(enlace)) << "the link stayed";
}

} // namespace
