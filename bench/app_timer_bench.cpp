// The application's periodic work and its data-change notices at their pace. One pass of OnAppTimer (the
// map page runs it every 2000 ms and after every GPS tick: the day/night switch, the battery and free-space
// watches) with every check due, on the UI engine's clock (budget 0.5 ms median, one core). And a data
// change reported by a worker thread (OnDataModified off the UI thread) to the last of 10 pages on the UI
// thread, which waits in the window engine's message loop; the peer is a bare SDL round trip in the same
// run (support/sdl_latency.h), a worker pushing a user event while the main thread waits in SDL_WaitEvent.
// Both run on the off-screen video driver; the aim is within 1.2 times the peer's median. Each sample
// comes after a pause longer than the engine's tick guard (TPDAUIEngine::kTickGuardMs), as a data change
// finds the UI thread idle: a change within the guard of the last tick waits for the guard's end by design
// (changes are merged into one notice per tick), which would measure the guard and not the path.
//
// Counters of the latency: median and 99th percentile in microseconds of each path, and their ratio.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <vector>

#include "app/application/sarvik_app.h"
#include "base/threads.h"
#include "model/fields/field_values.h"
#include "sdl_latency.h"
#include "settings/config.h"
#include "tests/test_support/ui_window_engine.h"
#include "tests/test_support/windowless_engine.h"

namespace {

constexpr int kPages = 10;
constexpr int64_t kCheckEveryMs = 2000; // the map page's timer
constexpr int kFieldDayNight = 348;     // 1 day, 2 night
constexpr int kFieldBattery = 98;

// The engine's clock is the benchmark's.
class ClockEngine : public WindowlessEngine {
public:
    int64_t GetTime() override { return now; }
    int64_t now = 1000;
};

// The application with the engine's services answered here: the screen is on, it is day (no switch), the
// battery is at 60 % and the free space is read from the real file system.
class TimerApp : public TSarvikApp {
public:
    bool ScreenUpdate() override { return true; }
    bool ReadGlobalField(int field, TValCampo& value) override {
        value.valor = field == kFieldDayNight ? 1 : field == kFieldBattery ? 60 : 0;
        return true;
    }
};

void BM_OnAppTimerPass(benchmark::State& state) {
    TThreadZVK__SetThisAsMainThread();
    ClockEngine engine;
    TimerApp app;
    app.engine = &engine;
    engine.application = &app;
    engine.hookContext = &app;
    Config().Vision_Nocturna__Auto = true;
    Config().Vision_Nocturna = false;
    Config().BatteryType = 0;
    for (auto _ : state) {
        engine.now += kCheckEveryMs + 1; // every interval has passed
        benchmark::DoNotOptimize(app.OnAppTimer());
    }
    app.engine = nullptr;
    state.SetLabel("no peer: no other program does this work");
}
BENCHMARK(BM_OnAppTimerPass)->Unit(benchmark::kMicrosecond);

// ---- A data change from a worker to the last of 10 pages

constexpr char kDataChanged[] = "orvanEngine_datosModificados";
// The worker's pause before each sample: past the engine's tick guard.
constexpr std::chrono::microseconds kPause{(TPDAUIEngine::kTickGuardMs + 5) * 1000};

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
        [type](const SDL_Event& e) { return e.type == type; }, kPause);
}

// A page that hears the notice; the last one stamps its arrival.
class NoticePage : public TPDAUIEngineElementPage {
public:
    explicit NoticePage(orvan_bench::LatencyProbe* probe) : TPDAUIEngineElementPage("pageBench"), probe(probe) {}
    void OnCommand(TPDAUIEngineCommand& command) override {
        if (probe && command.name.Strcmp(kDataChanged) == 0) probe->Arrived();
    }
    orvan_bench::LatencyProbe* probe;
};

// The notice through the application and the engine: latencies in microseconds.
std::vector<double> DataChange() {
    TThreadZVK__SetThisAsMainThread();
    orvan_bench::StoppableEngine engine;
    orvan_bench::LatencyProbe probe(kPause);
    TSarvikApp app;
    app.engine = &engine;
    engine.application = &app;
    engine.hookContext = &app;
    engine.stringCommandHook = [](TPDAUIEngineApplication* c, const DString& n, const DString& arg, int v, uint8_t* r,
                                  intptr_t v2) {
        static_cast<TSarvikApp*>(c)->OnEngineStringCommand(n, arg, v, r, v2);
    };
    // The pages are ours: the stop message only takes the top one off the stack.
    std::vector<NoticePage*> pages;
    for (int i = 0; i < kPages; ++i) {
        pages.push_back(new NoticePage(i == kPages - 1 ? &probe : nullptr));
        engine.ShowPage(pages.back(), nullptr, false);
    }
    test_support::PumpWaitingMessages(engine);
    std::thread worker = orvan_bench::StartWorker(
        probe, [&app](int) { app.OnDataModified(nullptr, 0); }, [&engine] { engine.Stop(); });
    engine.MessageLoop(kPages - 1); // until the stop message closed the top page
    worker.join();
    for (NoticePage* page : pages) {
        engine.pages.Elimina_Ptr(page);
        delete page;
    }
    app.engine = nullptr;
    return probe.latencies;
}

void BM_DataChangeToTheLastOfTenPages(benchmark::State& state) {
    orvan_bench::StartSdlEvents();
    std::vector<double> bare, ours;
    for (auto _ : state) {
        bare = BareSdl();
        ours = DataChange();
    }
    orvan_bench::ReportLatencies(state, bare, ours);
    orvan_bench::StopSdlEvents();
}
BENCHMARK(BM_DataChangeToTheLastOfTenPages)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
