// The small widgets at their pace: a repeater of 200 items cloned from a template row (an image box, a
// title, a description and a progress bar), as the chat and list pages fill theirs, filled, laid out and
// painted whole into an 800 x 480 16-bit frame (budget 16 ms pinned to two cores, taskset -c 0,1); and one
// step of a slider label whose text is too wide (it repaints every 40-50 ms while it slides; budget
// 0.2 ms). Text is DejaVu Sans (fonts-dejavu-core), on a windowless engine whose clock is the benchmark's.
// No peer library implements these widgets, so the run reports our time alone.
#include <benchmark/benchmark.h>

#include <string>

#include "app/elements/elements_registration.h"
#include "app/elements/image_box.h"
#include "app/elements/label.h"
#include "app/elements/progress_bar.h"
#include "app/elements/repeater.h"
#include "app/elements/slider_label.h"
#include "app/uiengine/core/element_factory.h"
#include "app/uiengine/element_base/page.h"
#include "graphics/idc.h"
#include "graphics/imagen.h"
#include "tests/test_support/windowless_engine.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr int kItems = 200;
constexpr int kSliderStepMs = 45; // the slider label's repaint pace
const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class ClockEngine : public WindowlessEngine {
public:
    int64_t GetTime() override { return now; }
    int64_t now = 1000;
};

struct Scene {
    ClockEngine engine;
    TPDAUIEngineElementPage page{"pageBench"};
    TImagenIG frame;
    IDC dc;

    Scene() {
        RegistraHooksUiEngine(); // clones are made through the element factory
        RegisterElementMakers();
        engine.fontManager.RegisterFontFile(kDejaVu, "/usr/share/fonts/truetype/dejavu", "arial");
        engine.OnResize(0, 0, kWidth, kHeight);
        page.Load(&engine, nullptr, nullptr);
        frame.CreaCompatible(kWidth, -kHeight, 16);
        dc.Set_hDC(frame.RetornaHDC());
        dc.BeginPaintRasterizer(frame.GetRasterizer());
    }
    template <class T>
    T* Add(TPDAUIEngineElementBox& parent, std::initializer_list<std::pair<const char*, const char*>> a) {
        auto* e = new T;
        for (const auto& [name, value] : a)
            e->SetAttribute(name, value);
        parent.AddChild(e);
        return e;
    }
};

void BM_RepeaterOf200ClonedItems(benchmark::State& state) {
    Scene s;
    auto* repeater = s.Add<TPDAUIEngineElementRepeater>(s.page, {{"layout", "Vertical"}});
    // The template row, a hidden element of the page as the pages keep theirs.
    auto& row = *s.Add<TPDAUIEngineElementRepeaterItem>(
        s.page, {{"layout", "Horizontal"}, {"minimumHeight", "48"}, {"padding", "4"}});
    row.visible = 0;
    s.Add<TPDAUIEngineElementImageBox>(row, {{"minimumWidth", "40"}, {"background", "#3A6EA5"}});
    auto& texts = *s.Add<TPDAUIEngineElementBox>(row, {{"layout", "Vertical"}, {"flex", "1"}});
    s.Add<TPDAUIEngineElementLabel>(texts, {{"id", "lblTitle"}, {"fontSize", "16"}});
    s.Add<TPDAUIEngineElementLabel>(texts, {{"id", "lblDescription"}, {"fontSize", "12"}});
    s.Add<TPDAUIEngineElementProgressBar>(row, {{"id", "pgbLevel"}, {"minimumWidth", "120"}, {"maximumValue", "100"}});
    int n = 0;
    for (auto _ : state) {
        repeater->RemoveAllChildren();
        for (int i = 0; i < kItems; ++i) {
            auto* item = static_cast<TPDAUIEngineElementBox*>(row.Clone());
            item->visible = 1;
            if (TPDAUIEngineElement* t = item->FindElementById("lblTitle", false))
                t->label = ("Message " + std::to_string(i + n)).c_str();
            if (TPDAUIEngineElement* d = item->FindElementById("lblDescription", false))
                d->label = "Sent from the road near Monaco, a short line of text";
            if (TPDAUIEngineElement* p = item->FindElementById("pgbLevel", false))
                p->SetAttribute("value", std::to_string((i * 7 + n) % 100).c_str());
            repeater->AddChild(item);
        }
        repeater->SetBounds(0, 0, kWidth, kHeight);
        repeater->Paint(s.dc, 0, 0);
        benchmark::ClobberMemory();
        ++n;
    }
    state.SetLabel("no peer: no other library implements this widget");
}
BENCHMARK(BM_RepeaterOf200ClonedItems)->Unit(benchmark::kMillisecond);

void BM_SliderLabelStep(benchmark::State& state) {
    Scene s;
    auto* label = s.Add<TPDAUIEngineElementSliderLabel>(
        s.page,
        {{"label", "Avenue de la Costa, Boulevard des Moulins, Monte-Carlo, Monaco"}, {"sliderVelocity", "2000"}});
    label->SetBounds(0, 0, 160, 24);
    for (auto _ : state) {
        s.engine.now += kSliderStepMs;
        label->Paint(s.dc, 0, 0);
        benchmark::ClobberMemory();
    }
    state.SetLabel("no peer: no other library implements this widget");
}
BENCHMARK(BM_SliderLabelStep)->Unit(benchmark::kMicrosecond);

} // namespace
