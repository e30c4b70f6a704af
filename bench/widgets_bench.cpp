// The readable and pressable widgets at page scale: an 800 x 480 page of 150 labels, 100 buttons (image,
// label and description) and 50 check boxes, laid out again and painted whole into a 16-bit frame (the
// budget is one frame, 16 ms, on one core); and one auto-fit label given a new text, refitted and repainted
// (budget 2 ms), as a data-field cell is at every GPS fix; and a menu of 60 items (image and label, a check
// mark on a third, a submenu arrow on another third, one disabled in ten) beside a tool bar of 12, painted
// whole. Text is DejaVu Sans (fonts-dejavu-core), bitmaps come from tests/data/uiengine. No peer library
// implements these widgets, so the run reports our time alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/elements/auto_fit_label.h"
#include "app/elements/button.h"
#include "app/elements/check_box.h"
#include "app/elements/label.h"
#include "app/elements/menu.h"
#include "app/elements/toolbar.h"
#include "app/uiengine/element_base/box.h"
#include "app/uiengine/element_base/page.h"
#include "graphics/idc.h"
#include "graphics/imagen.h"
#include "tests/test_support/windowless_engine.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 480;
const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class BenchEngine : public WindowlessEngine {
public:
    BenchEngine() {
        skinsPath = ORVAN_SOURCE_DIR "/tests/data";
        skin.name = "uiengine";
        skin.defaultSkinName = "uiengine";
        skin.bitmapExtension = "bmp";
        skin.width = kWidth;
        skin.height = kHeight;
        skin.commonCheck = "nine20";
        fontManager.RegisterFontFile(kDejaVu, "/usr/share/fonts/truetype/dejavu", "arial");
    }
};

template <class T> T* Add(TPDAUIEngineElementBox* box, std::initializer_list<std::pair<const char*, const char*>> a) {
    auto* e = new T;
    for (const auto& p : a)
        e->SetAttribute(p.first, p.second);
    box->AddChild(e);
    return e;
}

struct Page {
    BenchEngine engine;
    TPDAUIEngineElementPage page{"pageBench"};
    TPDAUIEngineElementBox* root = nullptr;
    TPDAUIEngineElementAutoFitLabel* field = nullptr;
    TImagenIG frame;
    IDC dc;

    Page() {
        page.Load(&engine, nullptr, nullptr);
        root = Add<TPDAUIEngineElementBox>(&page, {{"layout", "Horizontal"}, {"paddingInner", "2"}});
        // Five columns: three of 50 labels, two of 50 buttons with 25 check boxes among them.
        for (int c = 0; c < 3; ++c) {
            auto* column = Add<TPDAUIEngineElementBox>(root, {{"layout", "Vertical"}, {"flex", "1"}});
            for (int i = 0; i < 50; ++i) {
                const std::string text = "Label " + std::to_string(c * 50 + i) + " of the page";
                Add<TPDAUIEngineElementLabel>(column, {{"label", text.c_str()},
                                                       {"fontSize", "8"},
                                                       {"image", i % 3 == 0 ? "nine20" : ""},
                                                       {"wordEllipsis", "true"}});
            }
        }
        for (int c = 0; c < 2; ++c) {
            auto* column = Add<TPDAUIEngineElementBox>(root, {{"layout", "Vertical"}, {"flex", "1"}});
            for (int i = 0; i < 50; ++i) {
                const std::string text = "Button " + std::to_string(c * 50 + i);
                Add<TPDAUIEngineElementButton>(column, {{"label", text.c_str()},
                                                        {"image", "nine20"},
                                                        {"imageScale", "0.4"},
                                                        {"mix", "true"},
                                                        {"description", "true"},
                                                        {"descriptionLabel", "second line"},
                                                        {"fontSize", "7"},
                                                        {"fontDescriptionSize", "6"},
                                                        {"border", "Solid 1 #404040"}});
                if (i % 2 == 0) {
                    Add<TPDAUIEngineElementCheckBox>(column, {{"label", "Option"}, {"fontSize", "7"}});
                }
            }
        }
        field = Add<TPDAUIEngineElementAutoFitLabel>(&page, {{"label", "123.4"}});
        frame.CreaCompatible(kWidth, -kHeight, 16);
        dc.Set_hDC(frame.RetornaHDC());
        dc.BeginPaintRasterizer(frame.GetRasterizer());
    }
};

void BM_RelayoutAndPaintWidgetPage(benchmark::State& state) {
    Page p;
    for (auto _ : state) {
        p.page.ClearSizeCache();
        p.root->SetBounds(0, 0, kWidth, kHeight);
        p.root->Paint(p.dc, 0, 0);
        benchmark::ClobberMemory();
    }
    state.counters["labels"] = 150;
    state.counters["buttons"] = 100;
    state.counters["checkboxes"] = 50;
}
BENCHMARK(BM_RelayoutAndPaintWidgetPage)->Unit(benchmark::kMillisecond);

void BM_RefitAutoFitLabel(benchmark::State& state) {
    Page p;
    p.field->SetBounds(0, 0, 160, 80);
    int n = 0;
    for (auto _ : state) {
        ++n;
        const std::string text = std::to_string(100 + n % 900) + "." + std::to_string(n % 10);
        p.field->SetAttribute("label", text.c_str());
        p.field->Paint(p.dc, 0, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RefitAutoFitLabel)->Unit(benchmark::kMicrosecond);

void BM_PaintMenuAndToolBarItems(benchmark::State& state) {
    Page p;
    auto* menus = Add<TPDAUIEngineElementBox>(&p.page, {{"layout", "Horizontal"}});
    auto* menu = Add<TPDAUIEngineElementBox>(menus, {{"layout", "Vertical"}, {"flex", "1"}});
    for (int i = 0; i < 60; ++i) {
        const std::string text = "Menu entry " + std::to_string(i);
        auto* item = Add<TPDAUIEngineElementMenuItem>(menu, {{"label", text.c_str()},
                                                             {"image", "nine20"},
                                                             {"imageScale", "0.5"},
                                                             {"fontSize", "7"},
                                                             {"checked", i % 3 == 0 ? "true" : "false"},
                                                             {"enabled", i % 10 == 9 ? "false" : "true"}});
        if (i % 3 == 1) Add<TPDAUIEngineElementMenuItem>(item, {{"label", "Sub entry"}});
    }
    auto* bar = Add<TPDAUIEngineElementToolBar>(menus, {{"layout", "Horizontal"}, {"flex", "1"}});
    for (int i = 0; i < 12; ++i)
        Add<TPDAUIEngineElementMenuItem>(bar, {{"label", i % 2 ? "Tool" : ""}, {"image", "nine20"}, {"fontSize", "7"}});
    for (auto _ : state) {
        p.page.ClearSizeCache();
        menus->SetBounds(0, 0, kWidth, kHeight);
        menus->Paint(p.dc, 0, 0);
        benchmark::ClobberMemory();
    }
    state.counters["items"] = 72;
}
BENCHMARK(BM_PaintMenuAndToolBarItems)->Unit(benchmark::kMillisecond);

} // namespace
