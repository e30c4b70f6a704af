// The data pages at their pace: a card of 8 data fields (layout 11 of the default list) repaints every
// 200 ms, every repaint making each field fetch its value again; one repaint of the page at 800 x 480
// (budget 4 ms pinned to two cores, taskset -c 0,1), its counter core_share the part of one core that five
// such repaints a second take (budget 3 %); and one field's refresh (value, unit name and units label,
// budget 20 us). On the program's own skin, software drawing on SDL's off-screen driver; field values come
// from the benchmark (support/program_scene.h). No peer library draws these pages, so the run reports our
// time alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "app/navpages/data_field_item.h"
#include "app/pages/data/page_polivalent_data.h"
#include "program_scene.h"

namespace {

// The data bar, then one card of layout 11 with eight fields.
constexpr const char* kList = "{R137}_0:41,301,21,86;{H166}_11:86,19,340,341,346,323,65,124";
constexpr size_t kFields = 8;
constexpr double kRepaintsPerSecond = 1000.0 / TPagePolivalentData::kIntervalo;

using Clock = std::chrono::steady_clock;

// The page without a training card (no engine to ask).
class DataPage : public TPagePolivalentData {
public:
    using TPagePolivalentData::TPagePolivalentData;
    TstringConfig* TrainingSetting() override { return nullptr; }
};

// The page on top of the scene, else null with the benchmark's error.
DataPage* Open(orvan_bench::ProgramScene& s, benchmark::State& state) {
    Config().UIPagePolivalentDataIndex = 0;
    DataPage* page = s.Show(new DataPage(s.app));
    if (!page->boxSlider) {
        state.SkipWithError("the skin has no data page");
        return nullptr;
    }
    if (page->CurrentGadgets().size() != kFields) {
        state.SkipWithError("the card does not show its eight fields");
        return nullptr;
    }
    return page;
}

void BM_DataPageRepaintOf8Fields(benchmark::State& state) {
    orvan_bench::ProgramScene s(800, 480, kList);
    if (!Open(s, state)) return;
    s.Repaint();
    double totalNs = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ++s.app.tick;
        s.Repaint();
        totalNs += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    }
    const double perRepaintS = state.iterations() ? totalNs / double(state.iterations()) * 1e-9 : 0.0;
    state.counters["core_share"] = perRepaintS * kRepaintsPerSecond;
    state.SetLabel("no peer: no other program draws this page; core_share at five repaints a second");
}
BENCHMARK(BM_DataPageRepaintOf8Fields)->Unit(benchmark::kMillisecond);

void BM_DataFieldRefresh(benchmark::State& state) {
    orvan_bench::ProgramScene s(800, 480, kList);
    DataPage* page = Open(s, state);
    if (!page) return;
    const std::vector<TGadgetPolivalentDataItem*> gadgets = page->CurrentGadgets();
    int n = 0;
    for (auto _ : state) {
        ++s.app.tick;
        gadgets[size_t(n++) % kFields]->Refresh();
        benchmark::ClobberMemory();
    }
    state.SetLabel("no peer: no other program draws this page");
}
BENCHMARK(BM_DataFieldRefresh)->Unit(benchmark::kMicrosecond);

} // namespace
