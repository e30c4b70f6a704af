// What the demonstration tests share: the source tree's files (the demo profile and workspace, the replayer,
// routino's route between two junctions of Monaco) and the NMEA replayer (tools/demo/replay_nmea.py) run on
// a pseudo-terminal linked at a path of the test's home.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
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

// routino's answer in a file of tests/data (tests/data/routing/routino_demo_route.txt unless named): the two
// junctions and the shortest route's length, then the numbers each file adds on the line (rest).
struct RutaRoutino {
    double lon_a = 0, lat_a = 0, lon_b = 0, lat_b = 0, km = 0;
    std::vector<double> resto;
};

inline bool LeeRoutino(RutaRoutino& r, const std::string& fichero = "routing/routino_demo_route.txt") {
    std::ifstream f(std::string(ORVAN_TEST_DATA) + "/" + fichero);
    std::string linea;
    while (std::getline(f, linea)) {
        if (linea.empty() || linea[0] == '#') continue;
        std::istringstream in(linea);
        long long a = 0, b = 0;
        in >> a >> r.lon_a >> r.lat_a >> b >> r.lon_b >> r.lat_b >> r.km;
        if (!in) return false;
        for (double v = 0; in >> v;)
            r.resto.push_back(v);
        return true;
    }
    return false;
}

// An NMEA sentence with its "*hh" checksum and line end.
inline std::string Frase(const std::string& cuerpo) {
    unsigned suma = 0;
    for (char c : cuerpo)
        suma ^= static_cast<unsigned char>(c);
    char cola[8];
    std::snprintf(cola, sizeof cola, "*%02X\r\n", suma);
    return "$" + cuerpo + cola;
}

// Degrees as NMEA "(d)ddmm.mmmm" (or more decimals of the minutes) and the hemisphere.
inline std::string GradosNMEA(double grados, int digitos, char positivo, char negativo, int decimales = 4) {
    const char hemisferio = grados < 0 ? negativo : positivo;
    grados = std::fabs(grados);
    const int g = int(grados);
    char t[40];
    std::snprintf(t, sizeof t, "%0*d%0*.*f,%c", digitos, g, decimales + 3, decimales, (grados - g) * 60.0, hemisferio);
    return t;
}

// A receiver standing at the place: GGA and RMC once a second from 22:15:00, speed 0, for that many epochs.
inline std::string LogParado(double lon, double lat, int epocas) {
    const std::string lugar = GradosNMEA(lat, 2, 'N', 'S') + "," + GradosNMEA(lon, 3, 'E', 'W');
    std::string log;
    for (int i = 0; i < epocas; ++i) {
        const int t = 22 * 3600 + 15 * 60 + i;
        char hora[32];
        std::snprintf(hora, sizeof hora, "%02d%02d%02d.00", t / 3600 % 24, t / 60 % 60, t % 60);
        log += Frase(std::string("GPGGA,") + hora + "," + lugar + ",1,08,0.9,38.1,M,48.0,M,,");
        log += Frase(std::string("GPRMC,") + hora + ",A," + lugar + ",0.00,77.0,141123,,,A");
    }
    return log;
}

// The replayer playing an NMEA log on a pseudo-terminal linked at a path; ended (SIGTERM) by Termina or
// with the object.
class Replay {
public:
    Replay() = default;
    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;
    ~Replay() { Termina(); }
    // Starts it at the speed factor and waits for the link (a failed assertion when it does not come). Once:
    // the log is played once, not looped (--once). A salida file takes what it prints (its hold's line).
    void Arranca(const std::string& nmea, const std::string& enlace, const char* velocidad, bool una_vez = false,
                 const std::string& salida = "") {
        std::vector<std::string> args = {"python3", Fuente("tools/demo/replay_nmea.py"), nmea, enlace, "--speed",
                                         velocidad};
        if (una_vez) args.push_back("--once");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t acciones;
        posix_spawn_file_actions_init(&acciones);
        if (!salida.empty())
            posix_spawn_file_actions_addopen(&acciones, 1, salida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int r = posix_spawnp(&pid, "python3", &acciones, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&acciones);
        ASSERT_EQ(r, 0);
        ASSERT_TRUE(test_support::WaitUntil([&] { return std::filesystem::is_symlink(enlace); },
                                            std::chrono::seconds(30), std::chrono::milliseconds(20)))
            << "the replayer did not link its pseudo-terminal";
    }
    // Waits for it to end by itself (a log played once) within the bound; its exit status, -1 when it still
    // runs.
    int Fin(std::chrono::milliseconds bound) {
        if (pid <= 0) return -1;
        int estado = 0;
        if (!test_support::WaitUntil([&] { return waitpid(pid, &estado, WNOHANG) == pid; }, bound,
                                     std::chrono::milliseconds(20)))
            return -1;
        pid = 0;
        return WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
    }
    // Sends it a signal (SIGUSR1 holds the position, SIGUSR2 ends a standing start); false when not running.
    bool Senal(int senal) { return pid > 0 && kill(pid, senal) == 0; }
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
