// The list box and the on-screen keyboard at page scale: a list of 10,000 items (image, label, description,
// check box) filling an 800 x 480 page, scrolled a little further every frame as kinetic scrolling does and
// painted whole into a 16-bit frame (the budget is one frame, 16 ms, on two cores: run under
// taskset -c 0,1); and SetEnabledKeys on a full keyboard, as a search page narrows the next letters at every
// key (budget 1 ms). Text is DejaVu Sans (fonts-dejavu-core), bitmaps come from tests/data/uiengine. No peer
// library implements these widgets, so the run reports our time alone.
#include <benchmark/benchmark.h>

#include <string>

#include "app/elements/keyboard_box.h"
#include "app/elements/list_box.h"
#include "app/uiengine/element_base/page.h"
#include "graphics/idc.h"
#include "graphics/imagen.h"
#include "tests/test_support/windowless_engine.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr int kItems = 10000;
// Pixels the content moves per frame, about a fast flick.
constexpr float kFlickStep = 37.0f;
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
        fontManager.RegisterFontFile(kDejaVu, "/usr/share/fonts/truetype/dejavu", "arial");
    }
};

struct ListPage {
    BenchEngine engine;
    TPDAUIEngineElementPage page{"pageBench"};
    TPDAUIEngineElementListBox* list = new TPDAUIEngineElementListBox;
    TImagenIG frame;
    IDC dc;

    ListPage() {
        page.Load(&engine, nullptr, nullptr);
        for (const auto& [n, v] :
             std::initializer_list<std::pair<const char*, const char*>>{{"fontSize", "12"},
                                                                        {"fontItemDescriptionSize", "10"},
                                                                        {"showDescription", "true"},
                                                                        {"showCheckBox", "true"},
                                                                        {"scrollmode", "iscroll"},
                                                                        {"paddingItem", "2"}})
            list->SetAttribute(n, v);
        list->items.Reserve(kItems);
        for (int i = 0; i < kItems; ++i) {
            auto* item = new TPDAUIEngineElementListBox::TListBoxItem(i);
            item->label = ("Waypoint " + std::to_string(i)).c_str();
            item->description = "12.5 km north-east";
            item->checked = i % 3 == 0;
            list->items.Inserta(item);
        }
        page.AddChild(list);
        TDibIG* image = page.resources.GetBitmap("nine20");
        list->checkBoxBitmap = image;
        list->checkBitmap = page.resources.GetBitmap("strip60");
        for (int i = 0; i < kItems; ++i)
            list->items[i]->image = image;
        list->SetBounds(0, 0, kWidth, kHeight);
        frame.CreaCompatible(kWidth, -kHeight, 16);
        dc.Set_hDC(frame.RetornaHDC());
        dc.BeginPaintRasterizer(frame.GetRasterizer());
    }
};

void BM_PaintScrollingListOfTenThousandItems(benchmark::State& state) {
    ListPage p;
    const float end = float(p.list->scrollBar.contentHeight - p.list->scrollBar.viewHeight);
    float position = 0.0f;
    for (auto _ : state) {
        position += kFlickStep;
        if (position > end) position = 0.0f;
        p.list->scrollBar.position = position;
        p.list->Paint(p.dc, 0, 0);
        benchmark::ClobberMemory();
    }
    state.counters["items"] = kItems;
}
BENCHMARK(BM_PaintScrollingListOfTenThousandItems)->Unit(benchmark::kMillisecond);

void BM_SetEnabledKeysOnAFullKeyboard(benchmark::State& state) {
    BenchEngine engine;
    TPDAUIEngineElementPage page{"pageBench"};
    page.Load(&engine, nullptr, nullptr);
    engine.skin.keyboardLetterLayout = 0; // the alphabetical grid: every letter a direct key
    auto* keyboard = new TPDAUIEngineElementKeyboardBox;
    page.AddChild(keyboard);
    keyboard->SetBounds(0, kHeight / 2, kWidth, kHeight / 2);
    const char* narrowings[] = {"AEIOU", "BCDFG", "*", "MNOPQRSTUVWXYZ ", "A"};
    int n = 0;
    for (auto _ : state) {
        keyboard->SetEnabledKeys(narrowings[n++ % 5]);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SetEnabledKeysOnAFullKeyboard)->Unit(benchmark::kMicrosecond);

} // namespace
