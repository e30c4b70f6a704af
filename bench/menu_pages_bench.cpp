// The menu pages at their pace, on the program's own skin at 800 x 480 painted into a 16-bit frame, pinned
// to two cores (taskset -c 0,1): the main menu of 60 entries from its opening to its first frame, each entry's
// state asked of the viewer twice and its icon looked up (budget one frame, 16 ms); and a track's context
// menu of 14 rows to its first frame (10 ms). The lists are answered by stand-in menu services; without an
// engine behind the application every state query gives the default state. No peer library implements
// these pages, so the run reports our time alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/elements_registration.h"
#include "app/pages/menus/menu_services.h"
#include "app/pages/menus/page_context_menu.h"
#include "app/pages/menus/page_main_menu.h"
#include "app/pages/pages_registration.h"
#include "model/commands/commands.h"
#include "graphics/idc.h"
#include "graphics/imagen.h"
#include "tests/test_support/windowless_engine.h"
#include "skin_page_scene.h"

namespace {

constexpr int kMainEntries = 60;
// A track's context menu as the viewer builds it: its command numbers and labels.
constexpr struct {
    int command;
    const char* label;
} kTrackMenu[] = {{301, "Properties"}, {302, "Show in map"}, {303, "Go to start"}, {304, "Go to end"},
                  {305, "Navigate"},   {306, "Reverse"},     {307, "Split here"},  {308, "Join"},
                  {309, "Profile"},    {310, "Statistics"},  {311, "Colour"},      {312, "Save as"},
                  {313, "Close"},      {314, "Delete point"}};

TVectorComandas* g_principal = nullptr;

const TServiciosMenus& Servicios() {
    static const TServiciosMenus s{[](TSarvikApp&) { return g_principal; },
                                   [](TSarvikApp&) { return false; },
                                   [](TSarvikApp&) -> TElementoGPS* { return nullptr; },
                                   [](TSarvikApp&) {},
                                   [](TSarvikApp&, TVectorComandas& l, uint32_t, TElementoGPS*) {
                                       for (const auto& e : kTrackMenu)
                                           l.Anyade_Comanda(e.command, false, e.label);
                                   },
                                   [](TSarvikApp&, TVectorComandas&, int) {},
                                   [](TSarvikApp&, TVectorComandas&, TElementoGPS*, uint32_t) {}};
    return s;
}

struct Scene : orvan_bench::SkinPageScene {
    TVectorComandas principal;

    Scene() {
        SetServiciosMenus(&Servicios());
        for (int i = 0; i < kMainEntries; ++i)
            principal.Anyade_Comanda(7000 + i, false, ("Entry " + std::to_string(i)).c_str());
        g_principal = &principal;
    }
    ~Scene() {
        DropAll();
        g_principal = nullptr;
        SetServiciosMenus(nullptr);
    }
    // Shows the page, lays it out and paints it: the page's first frame.
    TPDAUIEngineElementPage* Show(const char* clase, TArgsPagina args) {
        app.MuestraPagina(CreaPagina(app, clase, std::move(args)), nullptr, nullptr, false, false);
        if (!engine.TopPage()) return nullptr;
        PaintTop();
        return engine.TopPage();
    }
};

void BM_MainMenuOfSixtyEntriesToItsFirstFrame(benchmark::State& state) {
    Scene s;
    int pages = 0;
    for (auto _ : state) {
        auto* menu = dynamic_cast<TPageMenu*>(s.Show("TPageMenu", {int64_t(-1)}));
        if (!menu) {
            state.SkipWithError("no main menu was shown");
            return;
        }
        pages = menu->pageCount;
        state.PauseTiming();
        s.DropTop();
        state.ResumeTiming();
    }
    state.counters["pages"] = pages;
    state.SetLabel("no peer: no other library builds this page");
}
BENCHMARK(BM_MainMenuOfSixtyEntriesToItsFirstFrame)->Unit(benchmark::kMillisecond);

void BM_TrackContextMenuToItsFirstFrame(benchmark::State& state) {
    Scene s;
    for (auto _ : state) {
        if (!dynamic_cast<TPageContextMenu*>(s.Show("TPageContextMenu", {int64_t(1), int64_t(-1), int64_t(0)}))) {
            state.SkipWithError("no context menu was shown");
            return;
        }
        state.PauseTiming();
        s.DropTop();
        state.ResumeTiming();
    }
    state.SetLabel("no peer: no other library builds this page");
}
BENCHMARK(BM_TrackContextMenuToItsFirstFrame)->Unit(benchmark::kMillisecond);

} // namespace
