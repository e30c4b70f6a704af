// The program's start: the built OrvanDuvari as a child process (SDL's off-screen driver, the build's
// data, a fresh home seeded from data/demo each run), timed from just before the exec to its first frame
// and to its root page's first frame, which the program reports on standard error with the wall-clock
// time ("First frame: ... ms <epoch ms>"). Then it is asked to end (SIGTERM). The program's aim is a first
// frame within 1 s pinned to two cores (taskset -c 0,1). There is no peer: no other program starts this
// one, so the table has no ratio.
//
// Counters: median and 95th percentile in milliseconds of both times.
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
#include <string>
#include <vector>

namespace {

constexpr int kProcesos = 10;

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

Tiempos UnProceso() {
    namespace fs = std::filesystem;
    char plantilla[] = "/tmp/orvan_bench_app_XXXXXX";
    const char* tmp = ::mkdtemp(plantilla);
    if (!tmp) return {};
    const std::string home = std::string(tmp) + "/home", run = std::string(tmp) + "/run";
    fs::create_directories(home);
    fs::create_directories(run);
    fs::permissions(run, fs::perms::owner_all, fs::perm_options::replace);
    fs::copy_file(std::string(ORVAN_DATA_DIR) + "/demo/gps.ini", home + "/gps.ini");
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
        ::execl(ORVAN_PROGRAM, ORVAN_PROGRAM, static_cast<char*>(nullptr));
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

void BM_ProgramFirstFrames(benchmark::State& state) {
    std::vector<double> primero, raiz;
    for (auto _ : state) {
        for (int i = 0; i < kProcesos; ++i) {
            const Tiempos t = UnProceso();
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
BENCHMARK(BM_ProgramFirstFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
