// Switching the theme of a running program: ApplyTheme on a generated skin of 200 PNG bitmaps of 48 x 48
// whose two themes run a three-filter chain over every bitmap, followed by the rebuild of the top page
// (800 x 480, 100 image boxes showing skin bitmaps and 100 labels) that the switch asks for before its next
// paint. Each run alternates the two themes, so every bitmap is read and filtered again. The aim is under
// 300 ms on two cores (taskset -c 0,1). No peer library implements skins and themes, so the run reports
// our time alone.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/elements/elements_registration.h"
#include "app/uiengine/core/engine_application.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/skin/resource_cache.h"
#include "bench_pairs.h"
#include "graphics/dib.h"
#include "tests/test_support/windowless_engine.h"

namespace {

constexpr int kBitmaps = 200;
constexpr int kSide = 48;
constexpr int kImageBoxes = 100;
constexpr int kLabels = 100;

std::string BitmapName(int i) {
    return "b" + std::to_string(i);
}

void WritePng(const std::string& path, int seed) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(kSide * 3);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x)
            for (int k = 0; k < 3; ++k)
                row[size_t(x * 3 + k)] = uint8_t((x * (7 + k) + y * (3 + 2 * k) + seed * 29) & 0xFF);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// The skins folder with the skin "bench": its description with two themes, the bitmaps and the page
// "pageBench"; removed at exit.
struct Skin {
    std::string skins;
    Skin() {
        skins = orvan_bench::TempFile("skins");
        const std::string folder = skins + "/bench";
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/skin.xml")
            << "<skin version=\"440\"><themes>"
               "<theme name=\"dusk\"><themerule type=\"image\" image=\"*\" "
               "filters=\"hsl(200,50,0);brightnesscontrast(10,20);opacity(80)\"/></theme>"
               "<theme name=\"dawn\"><themerule type=\"image\" image=\"*\" "
               "filters=\"hsl(30,20,10);brightnesscontrast(-10,5);opacity(90)\"/></theme>"
               "</themes></skin>";
        for (int i = 0; i < kBitmaps; ++i)
            WritePng(folder + "/" + BitmapName(i) + ".png", i);
        std::string page = "<page id=\"pageBench\" layout=\"Flow\">";
        for (int i = 0; i < kImageBoxes; ++i)
            page += "<imagebox id=\"i" + std::to_string(i) + "\" image=\"" + BitmapName(i) +
                    "\" width=\"48\" height=\"48\"/>";
        for (int i = 0; i < kLabels; ++i)
            page += "<label id=\"l" + std::to_string(i) + "\" label=\"Label " + std::to_string(i) +
                    "\" width=\"60\" fontSize=\"12\"/>";
        std::ofstream(folder + "/pageBench.xml") << page << "</page>";
    }
    ~Skin() {
        std::error_code ec;
        std::filesystem::remove_all(skins, ec);
    }
    static const Skin& Get() {
        static const Skin skin;
        return skin;
    }
};

// The page reads its description by name whenever it loads without one, as the program's pages do.
class BenchPage : public TPDAUIEngineElementPage {
public:
    BenchPage() : TPDAUIEngineElementPage("pageBench") {}
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override {
        if (node || stream) return TPDAUIEngineElementPage::Load(engine, page, parent, node, stream);
        return LoadPage(engine, parent, "pageBench");
    }
};

class BenchApplication : public TPDAUIEngineApplication {
public:
    TPDAUIEngineElementPage* GetMainPage() override { return nullptr; }
};

void BM_ApplyThemeAndRebuildTopPage(benchmark::State& state) {
    RegisterElementMakers();
    WindowlessEngine engine;
    engine.skinsPath = Skin::Get().skins.c_str();
    engine.skin.defaultSkinName = "bench";
    engine.skin.bitmapExtension = "png";
    engine.skin.width = 800;
    engine.skin.height = 480;
    DString error;
    if (!engine.LoadSkin("bench", "dusk", "dusk", "", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < kBitmaps; ++i)
        engine.resources.GetBitmap(BitmapName(i).c_str());
    BenchPage page;
    if (!page.Load(&engine, &page, nullptr) || page.GetChildCount() != kImageBoxes + kLabels) {
        state.SkipWithError("the page did not load its 200 elements");
        return;
    }
    page.SetBounds(0, 0, 800, 480);
    engine.pages.Inserta(&page);
    BenchApplication app;
    app.engine = &engine;
    // Checked first: the themes reach the cached bitmaps and the rebuilt page holds all its elements.
    TDibIG* first = engine.resources.GetBitmap(BitmapName(0).c_str());
    app.themeOverride = "dawn";
    app.ApplyTheme();
    const uint32_t dawnPixel = first ? first->GetPixel(5, 5).Col16bits_565() : 0;
    app.themeOverride = "dusk";
    app.ApplyTheme();
    page.Reload();
    if (!first || first->GetPixel(5, 5).Col16bits_565() == dawnPixel || page.GetChildCount() != kImageBoxes + kLabels) {
        state.SkipWithError("the theme switch did not refilter the bitmaps or rebuild the page");
        return;
    }
    bool dawn = false;
    for (auto _ : state) {
        dawn = !dawn;
        app.themeOverride = dawn ? "dawn" : "dusk";
        if (!app.ApplyTheme()) {
            state.SkipWithError("the theme did not apply");
            break;
        }
        page.Reload();
        page.SetBounds(0, 0, 800, 480);
    }
    engine.pages.Vacia(false);
}

} // namespace

BENCHMARK(BM_ApplyThemeAndRebuildTopPage)->Unit(benchmark::kMillisecond);
