// The map screen's information controls at their pace: the profile chart control painting the profile of a
// 100,000-point track at 800 x 200, and one chart step while zoomIn is held (a zoom step and the repaint,
// every 100 ms), each with a budget of 16 ms pinned to two cores (taskset -c 0,1); and the two road
// information bars brought up to date with a new street and next-street text, as at most one map paint a
// second does (budget 0.5 ms). In the map page of the program's own skin (support/program_scene.h); the
// controls' engine answers come from a stand-in. No peer library draws these controls, so the run reports
// our time alone.
#include <benchmark/benchmark.h>

#include <string>

#include "app/navpages/info_bars.h"
#include "app/navpages/map_controls_services.h"
#include "app/navpages/page_map.h"
#include "app/navpages/profile_chart.h"
#include "base/dstring.h"
#include "geodesy/datums.h"
#include "graphics/imagen.h"
#include "model/fields/field_values.h"
#include "program_scene.h"
#include "tracks/track_point.h"
#include "tracks/tracks.h"

namespace {

constexpr int kChartWidth = 800;
constexpr int kChartHeight = 200;
constexpr int kTrackPoints = 100000;
constexpr float kZoomStep = 10.0f; // the held button's step
constexpr int kFieldStreet = 46;
constexpr int kFieldNext = 318;
constexpr int kTexts = 8;

// The controls' engine answers: the current street and the next street as plain text.
class Services : public TServiciosControlesMapa {
public:
    bool Campo(TSarvikApp&, int field, TValCampo& value, bool) override {
        if (field == kFieldStreet) {
            value.texto = street.c_str();
            return true;
        }
        if (field == kFieldNext) {
            value.texto = next.c_str();
            return true;
        }
        return false;
    }
    std::string street = "Boulevard Albert 1er", next = ":Avenue de la Costa";
};

// A climb and descent of 100,000 points, 5 m and 1 s apart.
void MakeTrack(TTrack& track) {
    for (int i = 0; i < kTrackPoints; ++i) {
        TPuntVol p;
        p.punto.De_Doubles(7.42 + 5.0 * i / 80000.0, 43.73);
        p.punto.altitude = 20.0f + float(i % 2000 < 1000 ? i % 1000 : 1000 - i % 1000) * 0.8f;
        p.tiempo = 1.6e9 + i;
        track.Anyade_Punto(p, -1, true);
    }
    track.Recalculate(true, true, true, nullptr);
}

struct ChartScene {
    orvan_bench::ProgramScene scene{800, 480};
    TTrack track;
    TUserControlGraficas_2011B* chart = nullptr;
    TImagenIG frame;
    IDC dc;

    // Empty when ready, else what is missing.
    std::string Prepare() {
        if (ListaDatums().Numero() == 0) {
            DString error;
            if (!ListaDatums().Lee(error, ORVAN_DATA_DIR)) return "the datums are missing";
        }
        Config().Graficas = "6,";
        MakeTrack(track);
        auto* map = static_cast<TPageMap*>(scene.root->mapPage);
        auto* box =
            map ? dynamic_cast<TPDAUIEngineElementBox*>(map->FindElementById("boxGadgetVisor2D", false)) : nullptr;
        if (!box) return "the skin has no map page";
        chart = new TUserControlGraficas_2011B(scene.app, &track, 1, 0, nullptr);
        chart->Load(scene.app.engine, map, box);
        box->AddChild(chart);
        chart->SetBounds(0, 0, kChartWidth, kChartHeight);
        frame.CreaCompatible(kChartWidth, -kChartHeight, 16);
        dc.Set_hDC(frame.RetornaHDC());
        dc.BeginPaintRasterizer(frame.GetRasterizer());
        // The first paint reads the track into the chart; the paints timed show it.
        Paint();
        return "";
    }
    void Paint() { chart->Paint(dc, -chart->left, -chart->top); }
};

void BM_ProfileChartPaintOf100000Points(benchmark::State& state) {
    ChartScene s;
    if (const std::string error = s.Prepare(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        s.Paint();
        benchmark::ClobberMemory();
    }
    state.SetLabel("no peer: no other library draws this control");
}
BENCHMARK(BM_ProfileChartPaintOf100000Points)->Unit(benchmark::kMillisecond);

void BM_ProfileChartHeldZoomStep(benchmark::State& state) {
    ChartScene s;
    if (const std::string error = s.Prepare(); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    // In and out in turn, so that the zoom stays within the track whatever the number of iterations.
    int n = 0;
    for (auto _ : state) {
        s.chart->ZoomStep(n++ % 2 ? kZoomStep : -kZoomStep);
        s.Paint();
        benchmark::ClobberMemory();
    }
    state.SetLabel("no peer: no other library draws this control");
}
BENCHMARK(BM_ProfileChartHeldZoomStep)->Unit(benchmark::kMillisecond);

// The stand-in services installed for a scope.
struct InstalledServices {
    Services services;
    InstalledServices() { SetServiciosControlesMapa(&services); }
    ~InstalledServices() { SetServiciosControlesMapa(nullptr); }
};

void BM_InformationBarsRefresh(benchmark::State& state) {
    InstalledServices installed;
    Services& services = installed.services;
    Config().AutoRouting = true; // the current bar names the street
    {
        orvan_bench::ProgramScene s(800, 480);
        auto* map = static_cast<TPageMap*>(s.root->mapPage);
        auto* current = map ? dynamic_cast<TUserControlMapInfoCurrent*>(map->usercontrolMapInfoCurrent) : nullptr;
        auto* next = map ? dynamic_cast<TUserControlMapInfoNext*>(map->usercontrolMapInfoNext) : nullptr;
        if (!current || !next) {
            state.SkipWithError("the skin's map page has no information bars");
        } else {
            std::string streets[kTexts], nexts[kTexts];
            for (int i = 0; i < kTexts; ++i) {
                streets[i] = "Boulevard Albert " + std::to_string(i + 1);
                nexts[i] = ":Avenue de la Costa " + std::to_string(i + 1);
            }
            // Before timing: the bars show what the engine gave.
            current->Refresh();
            next->Refresh(nullptr);
            if (!current->lblValue || services.street != current->lblValue->label.c_str()) {
                state.SkipWithError("the current bar does not show the street");
                return;
            }
            int n = 0;
            for (auto _ : state) {
                services.street = streets[n % kTexts];
                services.next = nexts[n++ % kTexts];
                current->Refresh();
                next->Refresh(nullptr);
                benchmark::ClobberMemory();
            }
            state.SetLabel("no peer: no other library draws these controls");
        }
    }
}
BENCHMARK(BM_InformationBarsRefresh)->Unit(benchmark::kMicrosecond);

} // namespace
