// Pointer dispatch latency of the UI engine: from SDL_PushEvent of a press and its release (on a worker
// thread) to the tapped element's command reaching its page on the UI thread, which waits in the
// engine's message loop over a page of 200 elements. The peer is a bare SDL round trip in the same run:
// the worker pushes the same two events while the main thread waits in SDL_WaitEvent for the release.
// Both run on the off-screen video driver; the worker waits 1 ms before each tap so that the UI thread is
// asleep when it comes, and taps a different element each time.
//
// Counters: median and 99th percentile in microseconds of each path, and the ratio of the medians.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "app/platform/ui_window.h"
#include "app/uiengine/core/engine_window.h"
#include "app/uiengine/elements/box.h"
#include "app/uiengine/elements/page.h"
#include "platform/window_surface.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSamples = 500;
constexpr auto kPause = std::chrono::milliseconds(1);
constexpr uint32_t kStopMessage = 0x7F02;
constexpr int kColumns = 20;
constexpr int kRows = 10;
constexpr int kCell = 12; // the engine's default screen is 240 x 320: 20 x 10 cells of 12 x 12

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void PushButton(uint32_t windowId, bool down, int x, int y) {
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = windowId;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// The bare SDL round trip: latencies in microseconds.
std::vector<double> BareSdl() {
    std::vector<double> out;
    std::atomic<int64_t> sentAt{0};
    std::atomic<bool> ready{false};
    std::thread worker([&] {
        for (int i = 0; i < kSamples; ++i) {
            while (!ready.exchange(false))
                std::this_thread::yield();
            std::this_thread::sleep_for(kPause);
            sentAt = Clock::now().time_since_epoch().count();
            PushButton(0, true, 5, 5);
            PushButton(0, false, 5, 5);
        }
    });
    ready = true;
    while (int(out.size()) < kSamples) {
        SDL_Event e;
        if (!SDL_WaitEvent(&e) || e.type != SDL_MOUSEBUTTONUP) continue;
        const int64_t now = Clock::now().time_since_epoch().count();
        out.push_back(double(now - sentAt) / 1000.0);
        ready = true;
    }
    worker.join();
    return out;
}

class TapPage : public TPDAUIEngineElementPage {
public:
    TapPage() : TPDAUIEngineElementPage("pageBench") {}
    void OnCommand(TPDAUIEngineCommand& command) override {
        if (command.name != "tap") return;
        const int64_t now = Clock::now().time_since_epoch().count();
        const int64_t sent = sentAt.exchange(0);
        if (sent != 0) {
            latencies.push_back(double(now - sent) / 1000.0);
            ready = true;
        }
    }
    void Paint(IDC&, int, int) override {}
    std::vector<double> latencies;
    std::atomic<int64_t> sentAt{0};
    std::atomic<bool> ready{false};
};

class BenchEngine : public TPDAUIEngineWinCE {
public:
    BenchEngine() : TPDAUIEngineWinCE(nullptr, "DURUZIVERURUDORI", "bench", 1, 0, 1.0f, 0, 0, -1, -1, 0, "", "") {}
    int64_t WindowProc(uint32_t message, uint64_t wParam, int64_t lParam) override {
        if (message == kStopMessage) {
            ClosePage(TopPage(), false);
            return 0;
        }
        return TPDAUIEngineWinCE::WindowProc(message, wParam, lParam);
    }
};

// The engine's dispatch: latencies in microseconds.
std::vector<double> EngineTaps() {
    BenchEngine engine;
    orvan_app_platform::StopUiTimer(engine.window, TPDAUIEngineWinCE::kTimerId);
    TapPage page;
    engine.ShowPage(&page, nullptr, false);
    page.layout = kLayoutAbsolute;
    for (int i = 0; i < kColumns * kRows; ++i) {
        auto* e = new TPDAUIEngineElementBox;
        page.AddChild(e);
        e->left = (i % kColumns) * kCell;
        e->top = (i / kColumns) * kCell;
        e->width = e->height = kCell - 1;
        e->onCommand = "tap";
    }
    page.left = page.top = 0;
    page.width = kColumns * kCell;
    page.height = kRows * kCell;
    page.relayoutRequested = 0;
    const uint32_t id = SDL_GetWindowID(orvan_platform::GetSdlWindow(orvan_app_platform::DrawingWindow(engine.window)));
    std::thread worker([&] {
        for (int i = 0; i < kSamples; ++i) {
            while (!page.ready.exchange(false))
                std::this_thread::yield();
            std::this_thread::sleep_for(kPause);
            const int cell = (i * 7) % (kColumns * kRows);
            const int x = (cell % kColumns) * kCell + kCell / 2;
            const int y = (cell / kColumns) * kCell + kCell / 2;
            page.sentAt = Clock::now().time_since_epoch().count();
            PushButton(id, true, x, y);
            PushButton(id, false, x, y);
        }
        while (!page.ready.exchange(false))
            std::this_thread::yield();
        orvan_app_platform::PostUiMessage(engine.window, kStopMessage, 0, 0);
    });
    page.ready = true;
    engine.MessageLoop(0);
    worker.join();
    return page.latencies;
}

void BM_PointerDispatchLatency(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER);
    std::vector<double> bare, engine;
    for (auto _ : state) {
        bare = BareSdl();
        engine = EngineTaps();
    }
    if (bare.empty() || engine.empty()) {
        state.SkipWithError("no samples");
        return;
    }
    const double bareMedian = Percentile(bare, 0.5);
    const double engineMedian = Percentile(engine, 0.5);
    state.counters["sdl_median_us"] = bareMedian;
    state.counters["sdl_p99_us"] = Percentile(bare, 0.99);
    state.counters["engine_median_us"] = engineMedian;
    state.counters["engine_p99_us"] = Percentile(engine, 0.99);
    state.counters["ratio_median"] = engineMedian / bareMedian;
    SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER);
}
BENCHMARK(BM_PointerDispatchLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
