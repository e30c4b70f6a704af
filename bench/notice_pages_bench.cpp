// The engine's notice pages at their pace, on the program's own skin at 800 x 480 painted into a 16-bit
// frame, pinned to two cores (taskset -c 0,1): the loading page's refresh from a monitor that a worker thread
// advances meanwhile, as a long operation does (budget 1 ms); and an alert popup from ShowAlertBox to its
// first frame over the page beneath (16 ms). No peer library implements these pages, so the run reports our
// time alone.
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/elements_registration.h"
#include "app/pages/dialogs/page_loading.h"
#include "app/pages/pages_registration.h"
#include "base/progress_monitor.h"
#include "graphics/idc.h"
#include "graphics/imagen.h"
#include "tests/test_support/windowless_engine.h"
#include "skin_page_scene.h"

namespace {

// The operation's length in monitor units; the worker starts again from 0 at the end.
constexpr int64_t kUnits = 1000000;

struct Scene : orvan_bench::SkinPageScene {
    TPDAUIEngineElementPage beneath{"pageBench"};

    Scene() {
        beneath.keep = 1;
        notOwned = &beneath;
        engine.ShowPage(&beneath, nullptr, false);
    }
    ~Scene() { DropAll(); }
};

void BM_LoadingPageRefreshAgainstARunningMonitor(benchmark::State& state) {
    Scene s;
    TMonitorProc monitor;
    monitor.Start(kUnits);
    std::atomic<bool> end{false};
    std::thread worker([&] {
        while (!end.load()) {
            if (!monitor.Incre(1) || monitor.done.load() >= kUnits) monitor.Start(kUnits);
            monitor.texto = (monitor.done.load() / 1000) % 2 ? "Reading tiles" : "Reading the index";
        }
    });
    auto* page = dynamic_cast<TPageLoading*>(CreaPagina(s.app, "TPageLoading",
                                                        {int64_t(0), int64_t(0), static_cast<const void*>(&monitor),
                                                         std::string("Opening the maps"), std::string("Maps")}));
    if (page) s.app.MuestraPagina(page, nullptr, nullptr, false, false);
    if (!page || s.engine.TopPage() != page) {
        end = true;
        worker.join();
        state.SkipWithError("no loading page was shown");
        return;
    }
    page->StopTimer();
    for (auto _ : state) {
        page->Refresh();
        benchmark::ClobberMemory();
    }
    end = true;
    worker.join();
    s.DropTop();
    state.SetLabel("no peer: no other library builds this page");
}
BENCHMARK(BM_LoadingPageRefreshAgainstARunningMonitor)->Unit(benchmark::kMicrosecond);

void BM_AlertPopupToItsFirstFrame(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        s.app.ShowAlertBox("Speed camera", "50 km/h", "in 300 m", 1);
        if (s.engine.TopPage() == &s.beneath) {
            state.SkipWithError("no alert was shown");
            return;
        }
        s.PaintTop();
        state.PauseTiming();
        s.DropTop();
        state.ResumeTiming();
    }
    state.SetLabel("no peer: no other library builds this page");
}
BENCHMARK(BM_AlertPopupToItsFirstFrame)->Unit(benchmark::kMillisecond);

} // namespace
