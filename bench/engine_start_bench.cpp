// The engine's start and end: from the interface's constructor to the end of Inicializa2, and its
// destructor, each in a fresh process (the end deletes singletons that are never made again) on the
// shipped data of the build. The start-up budget of the program is 1 s; the engine's part should stay
// under 300 ms. There is no peer: no other library starts this engine, so the table has no ratio.
//
// Counters: median and 95th percentile in milliseconds of the start and of the end.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "facade/engine_interface.h"
#include "platform/ui_message_queue.h"

namespace {

constexpr int kProcesos = 20;

struct Tiempos {
    double arranque_ms = -1, fin_ms = -1;
};

// One start and end in a child process; the child writes its two times into the pipe.
Tiempos UnProceso(const std::string& home) {
    int tubo[2];
    if (::pipe(tubo) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(tubo[0]);
        ::setenv("ORVAN_HOME", home.c_str(), 1);
        using reloj = std::chrono::steady_clock;
        const auto t0 = reloj::now();
        auto* motor = new TOrvandalEngineInterface;
        motor->Inicializa0();
        motor->Inicializa2_hWnd(&orvan_platform::ColaVentanaPrincipal(), nullptr, nullptr);
        DString error;
        const bool ok = motor->Inicializa(error) && motor->Inicializa2(error);
        const auto t1 = reloj::now();
        motor->Close();
        delete motor;
        const auto t2 = reloj::now();
        Tiempos t;
        if (ok) {
            t.arranque_ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
            t.fin_ms = std::chrono::duration<double, std::milli>(t2 - t1).count();
        }
        [[maybe_unused]] ssize_t w = ::write(tubo[1], &t, sizeof t);
        ::_exit(0);
    }
    ::close(tubo[1]);
    Tiempos t;
    if (::read(tubo[0], &t, sizeof t) != sizeof t) t = {};
    ::close(tubo[0]);
    ::waitpid(pid, nullptr, 0);
    return t;
}

double Percentil(std::vector<double> v, double p) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

void BM_EngineStartAndEnd(benchmark::State& state) {
    char plantilla[] = "/tmp/orvan_bench_home_XXXXXX";
    const char* home = ::mkdtemp(plantilla);
    std::vector<double> arranque, fin;
    for (auto _ : state) {
        for (int i = 0; i < kProcesos; ++i) {
            const Tiempos t = UnProceso(home ? home : "/tmp");
            if (t.arranque_ms < 0) {
                state.SkipWithError("the engine did not start on the build's data");
                if (home) std::filesystem::remove_all(home);
                return;
            }
            arranque.push_back(t.arranque_ms);
            fin.push_back(t.fin_ms);
        }
    }
    if (home) std::filesystem::remove_all(home);
    state.counters["start_median_ms"] = Percentil(arranque, 0.5);
    state.counters["start_p95_ms"] = Percentil(arranque, 0.95);
    state.counters["end_median_ms"] = Percentil(fin, 0.5);
    state.counters["end_p95_ms"] = Percentil(fin, 0.95);
    state.SetLabel("no peer: nothing else starts this engine");
}
BENCHMARK(BM_EngineStartAndEnd)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
