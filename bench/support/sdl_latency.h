// What the UI engine's latency benchmarks share (ui_wake_bench, pointer_dispatch_bench): a worker thread
// sends one sample at a time to the UI thread, which waits either in SDL_WaitEvent (the bare SDL peer) or
// in the engine's message loop; each sample's latency is from the worker's stamp to its arrival. The
// worker pauses 1 ms before each sample so that the UI thread is asleep when it comes. A sample that does
// not arrive within a bound ends the run instead of leaving both threads waiting for each other. Header
// only: the benchmarks that use it link SDL2 and the program's objects.
#pragma once

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "app/platform/ui_window.h"
#include "app/uiengine/core/engine_window.h"

namespace orvan_bench {

using LatencyClock = std::chrono::steady_clock;

constexpr int kLatencySamples = 500;
// The worker's pause before each sample.
constexpr auto kLatencyPause = std::chrono::milliseconds(1);
// How long a sample may take to arrive before the run is given up.
constexpr auto kLatencyBound = std::chrono::seconds(2);

// SDL's event system on the off-screen video driver. SDL's own signal handlers are left out, so that an
// interrupt or a time limit (timeout) ends a benchmark that waits in SDL.
inline void StartSdlEvents() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER);
}

inline void StopSdlEvents() {
    SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER);
}

// One side's samples: the worker takes its turn and stamps, the UI thread records the arrival.
class LatencyProbe {
public:
    // pause: the worker's pause before each sample (longer where the UI must have been idle for a while).
    explicit LatencyProbe(std::chrono::microseconds pause = kLatencyPause) : pause(pause) {}
    // Worker: waits until the previous sample arrived (false when it did not within the bound), then pauses
    // and stamps the next one.
    bool NextTurn() {
        const auto deadline = LatencyClock::now() + kLatencyBound;
        while (!ready.exchange(false)) {
            if (LatencyClock::now() > deadline) return false;
            std::this_thread::yield();
        }
        std::this_thread::sleep_for(pause);
        sentAt = LatencyClock::now().time_since_epoch().count();
        return true;
    }
    // UI thread: the stamped sample arrived; anything else arriving is not counted.
    void Arrived() {
        const int64_t now = LatencyClock::now().time_since_epoch().count();
        const int64_t sent = sentAt.exchange(0);
        if (sent == 0) return;
        latencies.push_back(double(now - sent) / 1000.0);
        ready = true;
    }
    bool Complete() const { return int(latencies.size()) >= kLatencySamples; }

    std::vector<double> latencies; // microseconds, UI thread only
    std::atomic<bool> gaveUp{false};

private:
    std::chrono::microseconds pause;
    std::atomic<int64_t> sentAt{0};
    std::atomic<bool> ready{true};
};

// The worker: kLatencySamples samples, send(i) sending sample i after its stamp; then, or once a sample
// never arrived, finish(). Join the thread after the UI thread's wait ended.
inline std::thread StartWorker(LatencyProbe& probe, std::function<void(int)> send, std::function<void()> finish) {
    return std::thread([&probe, send = std::move(send), finish = std::move(finish)] {
        for (int i = 0; i < kLatencySamples; ++i) {
            if (!probe.NextTurn()) {
                probe.gaveUp = true;
                break;
            }
            send(i);
        }
        // The last sample's arrival, so that finish() comes after it.
        if (!probe.gaveUp) {
            const auto deadline = LatencyClock::now() + kLatencyBound;
            while (!probe.Complete() && LatencyClock::now() < deadline)
                std::this_thread::yield();
        }
        finish();
    });
}

// The bare SDL round trip: the worker pushes each sample's events with push(i) while this thread waits in
// SDL_WaitEvent for the event that ends a sample (isLast). Latencies in microseconds.
inline std::vector<double> BareSdlRoundTrip(const std::function<void(int)>& push,
                                            const std::function<bool(const SDL_Event&)>& isLast,
                                            std::chrono::microseconds pause = kLatencyPause) {
    LatencyProbe probe(pause);
    std::atomic<bool> finished{false};
    std::thread worker = StartWorker(probe, push, [&] { finished = true; });
    constexpr int kWaitSliceMs = 100; // how often the wait looks whether the worker gave up
    while (!probe.Complete() && !finished) {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, kWaitSliceMs) && isLast(e)) probe.Arrived();
    }
    worker.join();
    return probe.latencies;
}

// The window engine for these benchmarks, with a private message that ends its loop: the message closes
// the top page.
class StoppableEngine : public TPDAUIEngineWinCE {
public:
    static constexpr uint32_t kStopMessage = 0x7F01;

    StoppableEngine() : TPDAUIEngineWinCE(nullptr, "DURUZIVERURUDORI", "bench", 1, 0, 1.0f, 0, 0, -1, -1, 0, "", "") {
        // Only what a benchmark sends wakes the loop.
        orvan_app_platform::StopUiTimer(window, kTimerId);
    }
    int64_t WindowProc(uint32_t message, uint64_t wParam, int64_t lParam) override {
        if (message == kStopMessage) {
            if (TopPage()) ClosePage(TopPage(), false);
            return 0;
        }
        return TPDAUIEngineWinCE::WindowProc(message, wParam, lParam);
    }
    // Ends the loop from any thread.
    void Stop() { orvan_app_platform::PostUiMessage(window, kStopMessage, 0, 0); }
};

// The value below which the fraction p of the values lie.
inline double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// The counters of a latency benchmark: median and 99th percentile of both sides (microseconds) and the
// ratio of the medians, labelled with the driver's polling floor; an error when a side lost samples.
inline void ReportLatencies(benchmark::State& state, const std::vector<double>& bare,
                            const std::vector<double>& engine) {
    if (int(bare.size()) < kLatencySamples || int(engine.size()) < kLatencySamples) {
        state.SkipWithError(int(bare.size()) < kLatencySamples ? "a bare SDL sample never arrived"
                                                               : "a sample never reached the engine's handler");
        return;
    }
    const double bareMedian = Percentile(bare, 0.5);
    const double engineMedian = Percentile(engine, 0.5);
    state.counters["sdl_median_us"] = bareMedian;
    state.counters["sdl_p99_us"] = Percentile(bare, 0.99);
    state.counters["engine_median_us"] = engineMedian;
    state.counters["engine_p99_us"] = Percentile(engine, 0.99);
    state.counters["ratio_median"] = engineMedian / bareMedian;
    // SDL's off-screen driver has no blocking wait: SDL_WaitEvent polls its queue every millisecond, so both
    // sides' figures sit on that floor and the ratio says more than either figure alone.
    state.SetLabel("off-screen SDL driver: waits poll, about 1 ms floor on both sides");
}

} // namespace orvan_bench
