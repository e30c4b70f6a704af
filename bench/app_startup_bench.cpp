// The program's start: the built OrvanDuvari as a child process (SDL's off-screen driver, the build's
// data, a fresh home seeded from data/demo each run), timed from just before the exec to its first frame
// and to its root page's first frame, which the program reports on standard error with the wall-clock
// time ("First frame: ... ms <epoch ms>"). Then it is asked to end (SIGTERM). The same on a home that a
// first start has made (the everyday start), and with a 1,000,000-point GPX track (about 100 MB) named on
// the command line, which the program opens once its map page shows. And the shared libraries the loader maps before
// main (the program run with LD_TRACE_LOADED_OBJECTS, as ldd does). The program's aim is a first frame within 1 s
// pinned to two cores (taskset -c 0,1). There is no peer: no other program starts this one, so the table has no ratio.
// ORVAN_BENCH_PROGRAM names another build of the program to time instead (the one before a change, with
// LD_LIBRARY_PATH at its engine library), for a before and after in one run.
//
// Counters: median and 95th percentile in milliseconds of both times; the libraries loaded before main.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_pairs.h"

namespace {

constexpr int kProcesos = 10;
// Starts with the large file: each ends only once its reading has stopped, seconds later.
constexpr int kProcesosConFichero = 3;

// The program timed: the build's, or the one ORVAN_BENCH_PROGRAM names.
const char* Programa() {
    const char* otro = std::getenv("ORVAN_BENCH_PROGRAM");
    return otro && *otro ? otro : ORVAN_PROGRAM;
}

struct Tiempos {
    double primero_ms = -1, raiz_ms = -1;
};

long long AhoraMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The epoch time at the end of a "First frame:" line: its last number.
long long EpocaDe(const std::string& linea) {
    const size_t blanco = linea.find_last_of(' ');
    return blanco == std::string::npos ? -1 : std::atoll(linea.c_str() + blanco + 1);
}

// The program run once; fichero, when given, is named on its command line. On a fresh home seeded with the
// demonstration's settings (a first start), or on the home named, as earlier starts left it.
Tiempos UnProceso(const std::string& fichero = std::string(), const std::string& casa = std::string()) {
    namespace fs = std::filesystem;
    char plantilla[] = "/tmp/orvan_bench_app_XXXXXX";
    const char* tmp = ::mkdtemp(plantilla);
    if (!tmp) return {};
    const std::string home = casa.empty() ? std::string(tmp) + "/home" : casa, run = std::string(tmp) + "/run";
    fs::create_directories(home);
    fs::create_directories(run);
    fs::permissions(run, fs::perms::owner_all, fs::perm_options::replace);
    if (!fs::exists(home + "/gps.ini")) fs::copy_file(std::string(ORVAN_DATA_DIR) + "/demo/gps.ini", home + "/gps.ini");
    int tubo[2];
    if (::pipe(tubo) != 0) return {};
    const long long t0 = AhoraMs();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(tubo[0]);
        ::dup2(tubo[1], 2);
        ::setenv("ORVAN_HOME", home.c_str(), 1);
        ::setenv("ORVAN_DATA_DIR", ORVAN_DATA_DIR, 1);
        ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (fichero.empty())
            ::execl(Programa(), Programa(), static_cast<char*>(nullptr));
        else
            ::execl(Programa(), Programa(), fichero.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(tubo[1]);
    Tiempos t;
    FILE* salida = ::fdopen(tubo[0], "r");
    char linea[512];
    while (salida && std::fgets(linea, sizeof linea, salida)) {
        const std::string l(linea, std::strlen(linea) - (std::strlen(linea) && linea[std::strlen(linea) - 1] == '\n'));
        if (l.rfind("First frame:", 0) == 0) t.primero_ms = double(EpocaDe(l) - t0);
        if (l.rfind("Root page first frame:", 0) == 0) {
            t.raiz_ms = double(EpocaDe(l) - t0);
            ::kill(pid, SIGTERM);
        }
    }
    if (salida) std::fclose(salida);
    ::waitpid(pid, nullptr, 0);
    fs::remove_all(tmp);
    return t;
}

double Percentil(std::vector<double> v, double p) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

// The shared libraries the loader maps for the program before its main: what ldd lists (the vDSO and the
// loader itself included); -1 when the listing failed.
int LibreriasAntesDeMain() {
    int tubo[2];
    if (::pipe(tubo) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(tubo[0]);
        ::dup2(tubo[1], 1);
        ::setenv("LD_TRACE_LOADED_OBJECTS", "1", 1);
        ::execl(Programa(), Programa(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(tubo[1]);
    int lineas = 0;
    FILE* salida = ::fdopen(tubo[0], "r");
    char linea[1024];
    while (salida && std::fgets(linea, sizeof linea, salida))
        if (std::strchr(linea, '(') != nullptr) ++lineas; // each mapped object is listed with its address
    if (salida) std::fclose(salida);
    int estado = 0;
    ::waitpid(pid, &estado, 0);
    return WIFEXITED(estado) && WEXITSTATUS(estado) == 0 ? lineas : -1;
}

// A GPX track of 1,000,000 points, one a second on a slow walk, written once for the process (and removed at
// its end).
const std::string& TrackGrande() {
    static const std::string ruta = [] {
        const std::string r = orvan_bench::TempFile("start_track.gpx");
        std::ofstream f(r);
        f << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"orvan bench\" "
             "xmlns=\"http://www.topografix.com/GPX/1/1\">\n<trk><name>Start</name><trkseg>\n";
        char linea[160];
        for (int i = 0; i < 1000000; ++i) {
            std::snprintf(
                linea, sizeof linea,
                "<trkpt lat=\"%.7f\" lon=\"%.7f\"><ele>%.1f</ele><time>2026-06-%02dT%02d:%02d:%02dZ</time></trkpt>\n",
                43.70 + 1e-5 * (i % 2000), 7.40 + 1e-5 * (i / 2000), 50.0 + (i % 300) * 0.5, 1 + i / 86400,
                (i / 3600) % 24, (i / 60) % 60, i % 60);
            f << linea;
        }
        f << "</trkseg></trk>\n</gpx>\n";
        return r;
    }();
    return ruta;
}

void MideArranque(benchmark::State& state, const std::string& fichero, const std::string& casa = std::string()) {
    std::vector<double> primero, raiz;
    for (auto _ : state) {
        for (int i = 0; i < (fichero.empty() ? kProcesos : kProcesosConFichero); ++i) {
            const Tiempos t = UnProceso(fichero, casa);
            if (t.primero_ms < 0 || t.raiz_ms < 0) {
                state.SkipWithError("the program did not reach its root page on the build's data");
                return;
            }
            primero.push_back(t.primero_ms);
            raiz.push_back(t.raiz_ms);
        }
    }
    state.counters["first_frame_median_ms"] = Percentil(primero, 0.5);
    state.counters["first_frame_p95_ms"] = Percentil(primero, 0.95);
    state.counters["root_frame_median_ms"] = Percentil(raiz, 0.5);
    state.counters["root_frame_p95_ms"] = Percentil(raiz, 0.95);
    state.SetLabel("no peer: nothing else starts this program");
}

void BM_ProgramFirstFrames(benchmark::State& state) {
    MideArranque(state, std::string());
    state.counters["libraries_before_main"] = LibreriasAntesDeMain();
}
BENCHMARK(BM_ProgramFirstFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

// The everyday start: on a home that a first start has made (its profiles, folders and the language's fast
// copy), which the starts timed then keep using.
void BM_ProgramFirstFramesOnAUsedHome(benchmark::State& state) {
    const std::string casa = orvan_bench::TempFile("used_home");
    if (UnProceso(std::string(), casa).raiz_ms < 0) {
        state.SkipWithError("the program did not reach its root page on the build's data");
        return;
    }
    MideArranque(state, std::string(), casa);
    std::filesystem::remove_all(casa);
}
BENCHMARK(BM_ProgramFirstFramesOnAUsedHome)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ProgramFirstFramesWithAMillionPointGpx(benchmark::State& state) {
    MideArranque(state, TrackGrande());
}
BENCHMARK(BM_ProgramFirstFramesWithAMillionPointGpx)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
