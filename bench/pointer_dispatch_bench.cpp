// Pointer dispatch latency of the UI engine: from SDL_PushEvent of a press and its release (on a worker
// thread) to the tapped element's command reaching its page on the UI thread, which waits in the
// engine's message loop over a page of 200 elements. The peer is a bare SDL round trip in the same run:
// the worker pushes the same two events while the main thread waits in SDL_WaitEvent for the release.
// Both run on the off-screen video driver (support/sdl_latency.h); each tap is on a different element.
// The elements have a background: a box without one and without children is not hit by a press.
//
// Counters: median and 99th percentile in microseconds of each path, and the ratio of the medians.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <vector>

#include "app/uiengine/element_base/box.h"
#include "app/uiengine/element_base/page.h"
#include "sdl_latency.h"
#include "tests/test_support/sdl_events.h"
#include "tests/test_support/ui_window_engine.h"

namespace {

constexpr int kColumns = 20;
constexpr int kRows = 10;
constexpr int kCell = 12; // the engine's default screen is 240 x 320: 20 x 10 cells of 12 x 12

// Where sample i taps: the middle of a cell, a different one each time.
int TapX(int i) {
    return ((i * 7) % (kColumns * kRows)) % kColumns * kCell + kCell / 2;
}
int TapY(int i) {
    return ((i * 7) % (kColumns * kRows)) / kColumns * kCell + kCell / 2;
}

void PushTap(uint32_t windowId, int x, int y) {
    test_support::PushMouseButton(windowId, true, SDL_BUTTON_LEFT, x, y);
    test_support::PushMouseButton(windowId, false, SDL_BUTTON_LEFT, x, y);
}

// The bare SDL round trip: latencies in microseconds.
std::vector<double> BareSdl() {
    return orvan_bench::BareSdlRoundTrip([](int i) { PushTap(0, TapX(i), TapY(i)); },
                                         [](const SDL_Event& e) { return e.type == SDL_MOUSEBUTTONUP; });
}

class TapPage : public TPDAUIEngineElementPage {
public:
    TapPage() : TPDAUIEngineElementPage("pageBench") {}
    void OnCommand(TPDAUIEngineCommand& command) override {
        if (command.name == "tap") probe.Arrived();
    }
    void Paint(IDC&, int, int) override {}
    orvan_bench::LatencyProbe probe;
};

// The engine's dispatch: latencies in microseconds.
std::vector<double> EngineTaps() {
    orvan_bench::StoppableEngine engine;
    TapPage page;
    engine.ShowPage(&page, nullptr, false);
    page.layout = kLayoutAbsolute;
    for (int i = 0; i < kColumns * kRows; ++i) {
        auto* e = new TPDAUIEngineElementBox;
        page.AddChild(e);
        e->SetAttribute("background", "#3366cc");
        e->left = (i % kColumns) * kCell;
        e->top = (i / kColumns) * kCell;
        e->width = e->height = kCell - 1;
        e->onCommand = "tap";
    }
    page.left = page.top = 0;
    page.width = kColumns * kCell;
    page.height = kRows * kCell;
    page.relayoutRequested = 0;
    test_support::PumpWaitingMessages(engine);
    const uint32_t id = test_support::WindowId(engine);
    std::thread worker = orvan_bench::StartWorker(
        page.probe, [id](int i) { PushTap(id, TapX(i), TapY(i)); }, [&engine] { engine.Stop(); });
    engine.MessageLoop(0);
    worker.join();
    return page.probe.latencies;
}

void BM_PointerDispatchLatency(benchmark::State& state) {
    orvan_bench::StartSdlEvents();
    std::vector<double> bare, engine;
    for (auto _ : state) {
        bare = BareSdl();
        engine = EngineTaps();
    }
    orvan_bench::ReportLatencies(state, bare, engine);
    orvan_bench::StopSdlEvents();
}
BENCHMARK(BM_PointerDispatchLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
