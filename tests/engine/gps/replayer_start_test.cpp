// The demonstration replayer's standing start (tools/demo/replay_nmea.py): a log whose first epochs stand at
// one place, as the navigation drive's car waits for its route, goes on with the first epoch that has moved
// as soon as the replayer gets SIGUSR2, instead of after the standing epochs' own time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>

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

// Reads what the replayer writes for at most ms, until the text holds the part.
bool LeeHasta(int fd, std::string& leido, const std::string& parte, int ms) {
    const auto fin = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (leido.find(parte) == std::string::npos) {
        const auto queda = std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now());
        if (queda.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(queda.count())) != 1) continue;
        char b[4096];
        const ssize_t n = ::read(fd, b, sizeof b);
        if (n > 0) leido.append(b, size_t(n));
    }
    return true;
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

} // namespace
