// Wake-up latency of the UI engine: from WakeTimer on a worker thread to OnTimer on the UI thread, which
// waits in the engine's message loop. The peer is a bare SDL round trip in the same run: a worker pushes a
// user event while the main thread waits in SDL_WaitEvent. Both run on the off-screen video driver
// (support/sdl_latency.h).
//
// Counters: median and 99th percentile in microseconds of each path, and the ratio of the medians.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <vector>

#include "app/uiengine/element_base/page.h"
#include "sdl_latency.h"
#include "tests/test_support/ui_window_engine.h"

namespace {

// The bare SDL round trip: latencies in microseconds.
std::vector<double> BareSdl() {
    const Uint32 type = SDL_RegisterEvents(1);
    return orvan_bench::BareSdlRoundTrip(
        [type](int) {
            SDL_Event e;
            SDL_zero(e);
            e.type = type;
            SDL_PushEvent(&e);
        },
        [type](const SDL_Event& e) { return e.type == type; });
}

class TimedEngine : public orvan_bench::StoppableEngine {
public:
    void OnTimer() override {
        probe.Arrived();
        StoppableEngine::OnTimer();
    }
    orvan_bench::LatencyProbe probe;
};

// The engine's wake-up: latencies in microseconds.
std::vector<double> EngineWake() {
    TimedEngine engine;
    TPDAUIEngineElementPage page("pageBench");
    engine.ShowPage(&page, nullptr, false);
    test_support::PumpWaitingMessages(engine);
    std::thread worker = orvan_bench::StartWorker(
        engine.probe, [&engine](int) { engine.WakeTimer(); }, [&engine] { engine.Stop(); });
    engine.MessageLoop(0);
    worker.join();
    return engine.probe.latencies;
}

void BM_WakeTimerLatency(benchmark::State& state) {
    orvan_bench::StartSdlEvents();
    std::vector<double> bare, engine;
    for (auto _ : state) {
        bare = BareSdl();
        engine = EngineWake();
    }
    orvan_bench::ReportLatencies(state, bare, engine);
    orvan_bench::StopSdlEvents();
}
BENCHMARK(BM_WakeTimerLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
