// Key latency of the UI engine: from SDL_PushEvent of a key-down and its key-up (on a worker thread) to the
// command of a "press" key definition reaching the top page on the UI thread, which waits in the engine's
// message loop with 200 key definitions loaded (the one that fires is the last). The peer is a bare SDL
// round trip in the same run: the worker pushes the same two events while the main thread waits in
// SDL_WaitEvent for the key-down. Both run on the off-screen video driver (support/sdl_latency.h).
//
// Counters: median and 99th percentile in microseconds of each path, and the ratio of the medians.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <vector>

#include "app/uiengine/element_base/page.h"
#include "app/uiengine/input/keys_manager.h"
#include "sdl_latency.h"
#include "tests/test_support/sdl_events.h"
#include "tests/test_support/ui_window_engine.h"

namespace {

constexpr int kDefinitions = 200;
constexpr SDL_Keycode kKey = SDLK_a;
constexpr int kVirtualKey = 'A';
constexpr char kCommand[] = "keyCommand";

void PushKeyPress(uint32_t windowId) {
    test_support::PushKey(windowId, true, kKey);
    test_support::PushKey(windowId, false, kKey);
}

// The bare SDL round trip: latencies in microseconds.
std::vector<double> BareSdl() {
    return orvan_bench::BareSdlRoundTrip([](int) { PushKeyPress(0); },
                                         [](const SDL_Event& e) { return e.type == SDL_KEYDOWN; });
}

class KeyPage : public TPDAUIEngineElementPage {
public:
    KeyPage() : TPDAUIEngineElementPage("pageBench") {}
    void OnCommand(TPDAUIEngineCommand& command) override {
        if (command.name == kCommand) probe.Arrived();
    }
    void Paint(IDC&, int, int) override {}
    orvan_bench::LatencyProbe probe;
};

// Definitions of other keys and pages, of every kind, then the one that fires.
void LoadDefinitions(TPDAUIEngineKeysManager& keys) {
    for (int i = 0; i < kDefinitions - 1; ++i) {
        TPDAUIEngineKeysManager::TKeyDefinition d;
        d.key = 112 + i % 10;
        d.key2 = 113 + i % 10;
        d.when = i % 6;
        d.onlyInPages = i % 2 ? "*" : "pageMap,pageMenu,";
        d.command = "other";
        keys.definitions.Inserta(&d);
    }
    TPDAUIEngineKeysManager::TKeyDefinition press;
    press.key = kVirtualKey;
    press.when = TPDAUIEngineKeysManager::kWhenPress;
    press.onlyInPages = "pageMap,pageBench,";
    press.command = kCommand;
    keys.definitions.Inserta(&press);
}

// The engine's key path: latencies in microseconds.
std::vector<double> EngineKeys() {
    orvan_bench::StoppableEngine engine;
    KeyPage page;
    engine.ShowPage(&page, nullptr, false);
    engine.keysEnabled = 1;
    LoadDefinitions(engine.keysManager);
    test_support::PumpWaitingMessages(engine);
    const uint32_t id = test_support::WindowId(engine);
    std::thread worker = orvan_bench::StartWorker(
        page.probe, [id](int) { PushKeyPress(id); }, [&engine] { engine.Stop(); });
    engine.MessageLoop(0);
    worker.join();
    return page.probe.latencies;
}

void BM_KeyLatency(benchmark::State& state) {
    orvan_bench::StartSdlEvents();
    std::vector<double> bare, engine;
    for (auto _ : state) {
        bare = BareSdl();
        engine = EngineKeys();
    }
    orvan_bench::ReportLatencies(state, bare, engine);
    orvan_bench::StopSdlEvents();
}
BENCHMARK(BM_KeyLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
