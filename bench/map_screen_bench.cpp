// The map screen at its pace: a live position ("WM_POSTIEMPOREAL", which the GPS thread posts at every fix)
// makes the map page refresh what it shows (RefreshPage: the data bar of 8 fields, the status controls,
// budget 2 ms) and the window repaint the whole screen (budget 16 ms), at 800 x 480 with the program's own
// skin, software drawing on SDL's off-screen driver, pinned to two cores (taskset -c 0,1). The viewer is a
// stand-in painting an empty map, as the viewer does with no map loaded (support/program_scene.h); its share
// of the repaint is the counter viewer_share. No peer library draws this screen, so the run reports our time
// alone.
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/navpages/data_field_item.h"
#include "app/navpages/page_map.h"
#include "program_scene.h"

namespace {

// The data bar's eight fields (the first card of the default list, widened to eight).
constexpr const char* kDataBar = "{R137}_0:41,301,21,86,19,340,341,346";

using Clock = std::chrono::steady_clock;

constexpr int kDataBarFields = 8;

// The data-field gadgets the map page's lower strip holds.
int DataBarGadgets(orvan_bench::ProgramScene& s) {
    auto* map = static_cast<TPageMap*>(s.root->mapPage);
    auto* strip = dynamic_cast<TPDAUIEngineElementBox*>(map->boxPolivalentDataTemplate);
    if (!strip) return 0;
    VectorP<TPDAUIEngineElement> all(16, 16, false);
    strip->CollectDescendants(all, false);
    int n = 0;
    for (int i = 0; i < all.Count(); ++i)
        n += dynamic_cast<TGadgetPolivalentDataItem*>(all[i]) != nullptr;
    return n;
}

// The scene's map page with its data bar of eight fields, else the benchmark's error.
bool Ready(orvan_bench::ProgramScene& s, benchmark::State& state) {
    if (!s.root->mapPage) {
        state.SkipWithError("the skin has no map page");
        return false;
    }
    if (DataBarGadgets(s) != kDataBarFields) {
        state.SkipWithError("the data bar does not show its eight fields");
        return false;
    }
    return true;
}

// What the window procedure does with the GPS thread's message.
void PostTiempoReal(orvan_bench::ProgramScene& s) {
    ++s.app.tick;
    TPDAUIEngineCommand command(nullptr, "WM_POSTIEMPOREAL");
    s.root->OnCommand(command);
}

void BM_MapScreenRefreshPage(benchmark::State& state) {
    orvan_bench::ProgramScene s(800, 480, kDataBar);
    if (!Ready(s, state)) return;
    for (auto _ : state) {
        PostTiempoReal(s);
        benchmark::ClobberMemory();
    }
    state.SetLabel("no peer: no other program draws this screen");
}
BENCHMARK(BM_MapScreenRefreshPage)->Unit(benchmark::kMicrosecond);

void BM_MapScreenFullRepaint(benchmark::State& state) {
    orvan_bench::ProgramScene s(800, 480, kDataBar);
    if (!Ready(s, state)) return;
    s.Repaint(); // the first paint of a run draws no map
    s.app.viewerNs = 0;
    double totalNs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        PostTiempoReal(s);
        s.Repaint();
        totalNs += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    }
    state.counters["viewer_share"] = totalNs > 0 ? s.app.viewerNs / totalNs : 0.0;
    state.SetLabel("no peer: no other program draws this screen; viewer_share is the empty map's part");
}
BENCHMARK(BM_MapScreenFullRepaint)->Unit(benchmark::kMillisecond);

} // namespace
