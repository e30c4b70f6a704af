// What the demonstration tests share: the source tree's files (the demo profile and workspace, the replayer,
// routino's route between two junctions of Monaco) and the NMEA replayer (tools/demo/replay_nmea.py) run on
// a pseudo-terminal linked at a path of the test's home.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "geodesy/point.h"
#include "test_support/build_paths.h"
#include "test_support/wait_until.h"

extern char** environ;

namespace demo_test {

// A file of the source tree.
inline std::string Fuente(const std::string& relativo) {
    return std::string(test_support::SourceFolder()) + "/" + relativo;
}

// The whole file ("" when it does not open).
inline std::string Lee(const std::string& f) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline TPuntoCoord Punto(double lon, double lat) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    return p;
}

// The keys of one section of an ini file.
inline std::map<std::string, std::string> Seccion(const std::string& fichero, const std::string& seccion) {
    std::ifstream in(fichero);
    std::map<std::string, std::string> claves;
    std::string linea;
    bool dentro = false;
    while (std::getline(in, linea)) {
        if (!linea.empty() && linea.back() == '\r') linea.pop_back();
        if (!linea.empty() && linea[0] == '[') {
            dentro = linea == "[" + seccion + "]";
            continue;
        }
        const size_t igual = linea.find('=');
        if (dentro && igual != std::string::npos) claves[linea.substr(0, igual)] = linea.substr(igual + 1);
    }
    return claves;
}

// routino's answer (tests/data/routing/routino_demo_route.txt): the two junctions and the shortest route's
// length.
struct RutaRoutino {
    double lon_a = 0, lat_a = 0, lon_b = 0, lat_b = 0, km = 0;
};

inline bool LeeRoutino(RutaRoutino& r) {
    std::ifstream f(std::string(ORVAN_TEST_DATA) + "/routing/routino_demo_route.txt");
    std::string linea;
    while (std::getline(f, linea)) {
        if (linea.empty() || linea[0] == '#') continue;
        std::istringstream in(linea);
        long long a = 0, b = 0;
        in >> a >> r.lon_a >> r.lat_a >> b >> r.lon_b >> r.lat_b >> r.km;
        return bool(in);
    }
    return false;
}

// The replayer playing an NMEA log on a pseudo-terminal linked at a path; ended (SIGTERM) by Termina or
// with the object.
class Replay {
public:
    Replay() = default;
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;
    ~Replay() { Termina(); }
    // Starts it at the speed factor and waits for the link (a failed assertion when it does not come).
    void Arranca(const std::string& nmea, const std::string& enlace, const char* velocidad) {
        std::vector<std::string> args = {"python3", Fuente("tools/demo/replay_nmea.py"), nmea, enlace, "--speed",
                                         velocidad};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawnp(&pid, "python3", nullptr, nullptr, argv.data(), environ), 0);
        ASSERT_TRUE(test_support::WaitUntil([&] { return std::filesystem::is_symlink(enlace); },
                                            std::chrono::seconds(30), std::chrono::milliseconds(20)))
            << "the replayer did not link its pseudo-terminal";
    }
    // Ends it in order; its exit status (-1 when it was not running).
    int Termina() {
        if (pid <= 0) return -1;
        kill(pid, SIGTERM);
        int estado = 0;
        waitpid(pid, &estado, 0);
        pid = 0;
        return WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
    }

private:
    pid_t pid = 0;
};

} // namespace demo_test
