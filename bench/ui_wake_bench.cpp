// Wake-up latency of the UI engine: from WakeTimer on a worker thread to OnTimer on the UI thread, which
// waits in the engine's message loop. The peer is a bare SDL round trip in the same run: a worker pushes a
// user event while the main thread waits in SDL_WaitEvent. Both run on the off-screen video driver; the
// worker waits 1 ms before each wake-up so that the UI thread is asleep when it comes.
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
#include "app/uiengine/elements/page.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSamples = 500;
constexpr auto kPause = std::chrono::milliseconds(1);
// A private message that ends the engine's loop.
constexpr uint32_t kStopMessage = 0x7F01;

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// The bare SDL round trip: latencies in microseconds.
std::vector<double> BareSdl() {
    const Uint32 type = SDL_RegisterEvents(1);
    std::vector<double> out;
    std::atomic<int64_t> sentAt{0};
    std::atomic<bool> ready{false};
    std::thread worker([&] {
        for (int i = 0; i < kSamples; ++i) {
            while (!ready.exchange(false))
                std::this_thread::yield();
            std::this_thread::sleep_for(kPause);
            SDL_Event e;
            SDL_zero(e);
            e.type = type;
            sentAt = Clock::now().time_since_epoch().count();
            SDL_PushEvent(&e);
        }
    });
    ready = true;
    while (int(out.size()) < kSamples) {
        SDL_Event e;
        if (!SDL_WaitEvent(&e) || e.type != type) continue;
        const int64_t now = Clock::now().time_since_epoch().count();
        out.push_back(double(now - sentAt) / 1000.0);
        ready = true;
    }
    worker.join();
    return out;
}

class TimedEngine : public TPDAUIEngineWinCE {
public:
    TimedEngine() : TPDAUIEngineWinCE(nullptr, "DURUZIVERURUDORI", "bench", 1, 0, 1.0f, 0, 0, -1, -1, 0, "", "") {}
    void OnTimer() override {
        const int64_t now = Clock::now().time_since_epoch().count();
        const int64_t sent = sentAt.exchange(0);
        if (sent != 0) {
            latencies.push_back(double(now - sent) / 1000.0);
            ready = true;
        }
        TPDAUIEngineWinCE::OnTimer();
    }
    int64_t WindowProc(uint32_t message, uint64_t wParam, int64_t lParam) override {
        if (message == kStopMessage) {
            ClosePage(TopPage(), false);
            return 0;
        }
        return TPDAUIEngineWinCE::WindowProc(message, wParam, lParam);
    }
    std::vector<double> latencies;
    std::atomic<int64_t> sentAt{0};
    std::atomic<bool> ready{false};
};

// The engine's wake-up: latencies in microseconds.
std::vector<double> EngineWake() {
    TimedEngine engine;
    orvan_app_platform::StopUiTimer(engine.window, TPDAUIEngineWinCE::kTimerId);
    TPDAUIEngineElementPage page("pageBench");
    engine.ShowPage(&page, nullptr, false);
    std::thread worker([&] {
        for (int i = 0; i < kSamples; ++i) {
            while (!engine.ready.exchange(false))
                std::this_thread::yield();
            std::this_thread::sleep_for(kPause);
            engine.sentAt = Clock::now().time_since_epoch().count();
            engine.WakeTimer();
        }
        while (!engine.ready.exchange(false))
            std::this_thread::yield();
        orvan_app_platform::PostUiMessage(engine.window, kStopMessage, 0, 0);
    });
    engine.ready = true;
    engine.MessageLoop(0);
    worker.join();
    return engine.latencies;
}

void BM_WakeTimerLatency(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER);
    std::vector<double> bare, engine;
    for (auto _ : state) {
        bare = BareSdl();
        engine = EngineWake();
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
BENCHMARK(BM_WakeTimerLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
