// A skin switch: the engine's resource cache reads all its bitmaps again (ReloadAll) from a generated skin
// of 200 PNG bitmaps of 48 x 48, without a theme and with a three-filter chain on every bitmap. The peer
// is libpng decoding the same 200 files; the check compares the unthemed bitmaps with libpng's pixels,
// both quantised to RGB565.
#include <benchmark/benchmark.h>
#include "png_peer.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/uiengine/core/engine.h"
#include "app/uiengine/skin/resource_cache.h"
#include "app/uiengine/skin/ui_xml.h"
#include "bench_pairs.h"
#include "graphics/dib.h"
#include "tests/test_support/windowless_engine.h"

namespace {

constexpr int kBitmaps = 200;
constexpr int kSide = 48;
// Three filters separated by semicolons. The string is pasted into a double-quoted XML attribute
// in LoadedSkin, so it must hold no double quote, ampersand or less-than sign.
constexpr char kFilters[] = "hsl(200,50,0);brightnesscontrast(10,20);opacity(80)";

// A repeatable gradient, wrapped to a byte: bitmap 1 at x = 2, y = 3 gives 52, 60 and 68 for k =
// 0, 1 and 2. As 29 is odd and there are fewer than 256 bitmaps, the corner pixel differs in each
// of them, so a mix-up of files shows in the check.
uint8_t Sample(int i, int x, int y, int k) {
    return uint8_t((x * (7 + k) + y * (3 + 2 * k) + i * 29) & 0xFF);
}

// Without the extension: the cache is asked for this bare name and works with
// skin.bitmapExtension, while the code that opens files itself adds ".png".
std::string BitmapName(int i) {
    return "b" + std::to_string(i);
}

// The skins folder with the skin "bench" of 200 RGB PNG files; removed at exit.
struct Skin {
    std::string skins;
    std::string folder;
    Skin() {
        skins = orvan_bench::TempFile("skins");
        folder = skins + "/bench";
        std::filesystem::create_directories(folder);
        // One row of 144 bytes, filled again for each y.
        std::vector<uint8_t> row(kSide * 3);
        for (int i = 0; i < kBitmaps; ++i) {
            FILE* f = std::fopen((folder + "/" + BitmapName(i) + ".png").c_str(), "wb");
            if (!f) continue;
            png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
            png_infop info = png_create_info_struct(png);
            png_init_io(png, f);
            png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                         PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, info);
            for (int y = 0; y < kSide; ++y) {
                for (int x = 0; x < kSide; ++x)
                    for (int k = 0; k < 3; ++k)
                        row[size_t(x * 3 + k)] = Sample(i, x, y, k);
                png_write_row(png, row.data());
            }
            png_write_end(png, nullptr);
            // Frees libpng's two structures but leaves the FILE open, hence the fclose after it.
            png_destroy_write_struct(&png, &info);
            std::fclose(f);
        }
    }
    ~Skin() {
        // The error_code overload keeps a failed removal from throwing out of a destructor at
        // exit.
        std::error_code ec;
        std::filesystem::remove_all(skins, ec);
    }
    // Built on the first call, so the files are written once and shared by the check and the
    // benchmarks.
    static const Skin& Get() {
        static const Skin skin;
        return skin;
    }
};

// An engine on the generated skin whose cache holds its 200 bitmaps; themed with the filter chain or not.
struct LoadedSkin {
    // Declared before the cache, which is given its address, so that it is destroyed after it.
    WindowlessEngine engine;
    std::unique_ptr<TPDAUIEngineResourceCache> cache;
    // Not deleted here. The check reads these pointers after ReloadAll, so it relies on the reload
    // keeping the same objects.
    std::vector<TDibIG*> bitmaps;

    explicit LoadedSkin(bool themed) {
        engine.skinsPath = Skin::Get().skins.c_str();
        engine.skin.name = "bench";
        engine.skin.defaultSkinName = "bench";
        engine.skin.bitmapExtension = "png";
        if (themed) {
            // Parse takes a writable buffer; declared before the parser, the text outlives it.
            std::string text =
                std::string("<themes><theme name=\"t\"><themerule type=\"image\" image=\"*\" filters=\"") + kFilters +
                "\"/></theme></themes>";
            TPDAUIEngineXml themes;
            themes.Parse(text.data());
            // Must match the theme name written in the XML above.
            DString name("t");
            engine.skin.themeRules.Load(&themes, name, "");
        }
        cache = std::make_unique<TPDAUIEngineResourceCache>(&engine);
        // These requests fill the cache; the rules are loaded before them, so the first read is
        // themed as well.
        for (int i = 0; i < kBitmaps; ++i)
            bitmaps.push_back(cache->GetBitmap(BitmapName(i).c_str()));
    }
};

// libpng's RGB565 pixels of one file.
std::vector<uint16_t> DecodeLibpng(const std::string& path) {
    const orvan_bench::PngRgb rgb = orvan_bench::ReadPngWithLibpng(path);
    std::vector<uint16_t> out(size_t(rgb.w) * size_t(rgb.h));
    const std::vector<uint8_t>& px = rgb.v;
    // Low bits are dropped, not rounded: 52, 60, 68 becomes 6, 15, 8, packed as 0x31E8. An image
    // of size zero gives an empty vector, which the check reports as unreadable.
    for (size_t p = 0; p < out.size(); ++p)
        out[p] = uint16_t(((px[3 * p] >> 3) << 11) | ((px[3 * p + 1] >> 2) << 5) | (px[3 * p + 2] >> 3));
    return out;
}

const bool kReload = orvan_bench::Pair(
    "ReloadAll of 200 PNG skin bitmaps 48x48", "BM_SkinReload_Ours", "BM_SkinReload_Libpng", "libpng", [] {
        LoadedSkin loaded(false);
        // Reloads before comparing, so that the pixels checked come from the operation being
        // timed.
        loaded.cache->ReloadAll();
        for (int i = 0; i < kBitmaps; ++i) {
            const TDibIG* b = loaded.bitmaps[size_t(i)];
            if (!b || b->Width() != kSide || b->AHeight() != kSide)
                return orvan_bench::Verdict{false, BitmapName(i) + " was not read"};
            std::vector<uint16_t> ours(kSide * kSide);
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x)
                    ours[size_t(y * kSide + x)] = b->GetPixel(x, y).Col16bits_565();
            const std::vector<uint16_t> peer = DecodeLibpng(Skin::Get().folder + "/" + BitmapName(i) + ".png");
            if (peer.size() != ours.size())
                return orvan_bench::Verdict{false, "libpng could not read " + BitmapName(i)};
            orvan_bench::Verdict v = orvan_bench::SamePixels565(ours.data(), peer.data(), kSide, kSide, 0, 0, 0);
            if (!v.same) return v;
        }
        return orvan_bench::Verdict{true, "200 bitmaps, every RGB565 pixel"};
    });

void BM_SkinReload_Ours(benchmark::State& state) {
    // Built outside the loop: writing the files and the first load are not timed.
    LoadedSkin loaded(false);
    for (auto _ : state)
        loaded.cache->ReloadAll();
}

// Same work plus the filter chain, so its difference from the unthemed row is the cost of the
// filters. It belongs to no pair, as libpng has no such step.
void BM_SkinReloadThemed_Ours(benchmark::State& state) {
    LoadedSkin loaded(true);
    for (auto _ : state)
        loaded.cache->ReloadAll();
}

void BM_SkinReload_Libpng(benchmark::State& state) {
    // Fetched before the loop so that generating the skin stays out of the timing.
    const std::string& folder = Skin::Get().folder;
    for (auto _ : state)
        for (int i = 0; i < kBitmaps; ++i)
            benchmark::DoNotOptimize(DecodeLibpng(folder + "/" + BitmapName(i) + ".png").data());
}

} // namespace

BENCHMARK(BM_SkinReload_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinReloadThemed_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinReload_Libpng)->Unit(benchmark::kMillisecond);
