// A full repaint of an 800 x 480 page of 200 elements (PaintPages into the 16-bit buffer): colour
// backgrounds with one- and two-pixel borders, nine-slice bitmaps and stretched bitmaps, in a 20 x 10
// grid over a white page. The peer is cairo's image back end drawing the same scene into an RGB565
// surface in the same run (rectangle fills, strokes inside the element, the bitmaps scaled with the
// nearest filter, the nine-slice as nine scaled patches of 16-pixel corners). Also a dialog frame: the
// same page dimmed under an 400 x 240 dialog. The skin bitmaps are tests/data/uiengine/nine64.bmp and
// nine20.bmp.
//
// Needs cairo (Debian libcairo2-dev).
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "app/uiengine/core/engine.h"
#include "app/uiengine/elements/box.h"
#include "app/uiengine/elements/page.h"
#include "bench_pairs.h"
#include "graphics/imagen.h"
#include "graphics/rasterizer16.h"
#include "tests/test_support/windowless_engine.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr int kColumns = 20;
constexpr int kRows = 10;
constexpr int kCellW = kWidth / kColumns;
constexpr int kCellH = kHeight / kRows;
constexpr int kInset = 2;
constexpr int kCorner = 16; // the nine-slice corners of nine64

class BenchEngine : public WindowlessEngine {
public:
    BenchEngine() {
        skin.skinFolder = ORVAN_SOURCE_DIR "/tests/data/uiengine/";
        skin.bitmapExtension = "bmp";
        skin.width = kWidth;
        skin.height = kHeight;
    }
};

// What element i shows: 0 and 3 colours with borders of 1 and 2 pixels, 1 the nine-slice, 2 the bitmap.
int KindOf(int i) {
    return i % 4;
}
TRectIG RectOf(int i) {
    const int x = (i % kColumns) * kCellW + kInset;
    const int y = (i / kColumns) * kCellH + kInset;
    return TRectIG(x, y, x + kCellW - 2 * kInset, y + kCellH - 2 * kInset);
}

// The engine, its page of 200 elements and an optional dialog, painting into a 16-bit image.
struct Scene {
    BenchEngine engine;
    TPDAUIEngineElementPage page{"pageBench"};
    TPDAUIEngineElementPage dialog{"pageBenchDialog"};
    TImagenIG image;

    explicit Scene(bool withDialog) {
        image.CreaCompatible(kWidth, -kHeight, 16);
        engine.dc.BeginPaint(image, nullptr);
        engine.ShowPage(&page, nullptr, false);
        page.SetAttribute("layout", "Absolute");
        page.SetAttribute("background", "#ffffff");
        for (int i = 0; i < kColumns * kRows; ++i) {
            auto* e = new TPDAUIEngineElementBox;
            page.AddChild(e);
            switch (KindOf(i)) {
            case 0:
                e->SetAttribute("background", "#3366cc");
                e->SetAttribute("border", "Solid 1 #000000");
                break;
            case 1:
                e->SetAttribute("background", "=nine64");
                break;
            case 2:
                e->SetAttribute("background", "nine20");
                break;
            default:
                e->SetAttribute("background", "#cc6633");
                e->SetAttribute("border", "Solid 2 #003300");
                break;
            }
        }
        if (withDialog) {
            engine.ShowPage(&dialog, nullptr, false);
            dialog.SetAttribute("background", "#eeeeee");
        }
        // The first paint lays the pages out; the grid is then placed by hand, as a layout would.
        engine.PaintPages();
        Place();
    }
    ~Scene() {
        engine.pages.Vacia(false);
        engine.dc.EndPaint();
    }
    void Place() {
        page.left = page.top = 0;
        page.width = kWidth;
        page.height = kHeight;
        for (int i = 0; i < page.GetChildCount(); ++i) {
            TPDAUIEngineElement* e = page.ChildAt(i);
            const TRectIG r = RectOf(i);
            e->left = r.left;
            e->top = r.top;
            e->width = r.right - r.left;
            e->height = r.bottom - r.top;
        }
        dialog.fullScreen = 0;
        dialog.left = 200;
        dialog.top = 120;
        dialog.width = 400;
        dialog.height = 240;
        page.relayoutRequested = dialog.relayoutRequested = 0;
    }
    std::vector<uint16_t> Pixels() const {
        std::vector<uint16_t> out(size_t(kWidth) * kHeight);
        TRasterizerZVK16* r = image.GetRasterizer();
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(out.data() + size_t(y) * kWidth, r->GetShPtr(0, y), size_t(kWidth) * 2);
        return out;
    }
};

// ---- cairo: the same scene

cairo_surface_t* LoadBitmap(const char* name) {
    // The skin's BMP through our reader, handed to cairo as RGB565.
    BenchEngine engine;
    TDibIG* dib = engine.resources.GetBitmap(name);
    if (!dib) return nullptr;
    const int w = dib->Width(), h = dib->Height();
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB16_565, w, h);
    cairo_surface_flush(s);
    uint8_t* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint16_t p = dib->GetPixel(x, y).Col16bits_565();
            std::memcpy(data + y * stride + x * 2, &p, 2);
        }
    cairo_surface_mark_dirty(s);
    return s;
}

struct CairoScene {
    std::vector<uint16_t> pixels = std::vector<uint16_t>(size_t(kWidth) * kHeight);
    cairo_surface_t* surface = nullptr;
    cairo_surface_t* nine = nullptr;
    cairo_surface_t* stretched = nullptr;
    bool withDialog;

    explicit CairoScene(bool dialog) : withDialog(dialog) {
        surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                      CAIRO_FORMAT_RGB16_565, kWidth, kHeight, kWidth * 2);
        nine = LoadBitmap("nine64");
        stretched = LoadBitmap("nine20");
    }
    ~CairoScene() {
        cairo_surface_destroy(surface);
        if (nine) cairo_surface_destroy(nine);
        if (stretched) cairo_surface_destroy(stretched);
    }
    static void Image(cairo_t* cr, cairo_surface_t* s, double sx, double sy, double sw, double sh, double dx, double dy,
                      double dw, double dh) {
        if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
        cairo_save(cr);
        cairo_rectangle(cr, dx, dy, dw, dh);
        cairo_clip(cr);
        cairo_translate(cr, dx, dy);
        cairo_scale(cr, dw / sw, dh / sh);
        cairo_set_source_surface(cr, s, -sx, -sy);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    static void Box(cairo_t* cr, const TRectIG& r, double red, double green, double blue, int border, double br,
                    double bg, double bb) {
        cairo_set_source_rgb(cr, red, green, blue);
        cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, br, bg, bb);
        cairo_set_line_width(cr, border);
        const double h = border / 2.0;
        cairo_rectangle(cr, r.left + h, r.top + h, r.right - r.left - border, r.bottom - r.top - border);
        cairo_stroke(cr);
    }
    void Draw() {
        cairo_t* cr = cairo_create(surface);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        for (int i = 0; i < kColumns * kRows; ++i) {
            const TRectIG r = RectOf(i);
            const double w = r.right - r.left, h = r.bottom - r.top;
            switch (KindOf(i)) {
            case 0:
                Box(cr, r, 0x33 / 255.0, 0x66 / 255.0, 0xcc / 255.0, 1, 0, 0, 0);
                break;
            case 1: {
                const double c = kCorner, m = 64 - 2 * kCorner;
                const double xs[3] = {double(r.left), r.left + c, r.right - c};
                const double ws[3] = {c, w - 2 * c, c};
                const double ys[3] = {double(r.top), r.top + c, r.bottom - c};
                const double hs[3] = {c, h - 2 * c, c};
                const double sxs[3] = {0, c, 64 - c}, sws[3] = {c, m, c};
                for (int a = 0; a < 3; ++a)
                    for (int b = 0; b < 3; ++b)
                        Image(cr, nine, sxs[b], sxs[a], sws[b], sws[a], xs[b], ys[a], ws[b], hs[a]);
                break;
            }
            case 2:
                Image(cr, stretched, 0, 0, 20, 20, r.left, r.top, w, h);
                break;
            default:
                Box(cr, r, 0xcc / 255.0, 0x66 / 255.0, 0x33 / 255.0, 2, 0, 0x33 / 255.0, 0);
                break;
            }
        }
        if (withDialog) {
            cairo_set_source_rgba(cr, 10 / 255.0, 10 / 255.0, 10 / 255.0, 128 / 255.0);
            cairo_paint(cr);
            cairo_set_source_rgb(cr, 0xee / 255.0, 0xee / 255.0, 0xee / 255.0);
            cairo_rectangle(cr, 200, 120, 400, 240);
            cairo_fill(cr);
        }
        cairo_destroy(cr);
        cairo_surface_flush(surface);
    }
};

orvan_bench::Verdict SameFrame(bool dialog) {
    Scene ours(dialog);
    ours.engine.PaintPages();
    CairoScene peer(dialog);
    if (!peer.nine || !peer.stretched) return {false, "the skin bitmaps could not be read"};
    peer.Draw();
    // Scaled bitmaps land a pixel apart at slice edges, and the two blend the dimming with other rounding.
    return orvan_bench::SamePixels565(ours.Pixels().data(), peer.pixels.data(), kWidth, kHeight, 12, 1,
                                      size_t(kWidth) * kHeight / 50);
}

void BM_PagePaint_Ours(benchmark::State& state, bool dialog) {
    Scene scene(dialog);
    for (auto _ : state) {
        scene.engine.PaintPages();
        benchmark::DoNotOptimize(scene.image.GetRasterizer()->GetShPtr(0, 0));
    }
}
void BM_PagePaint_Cairo(benchmark::State& state, bool dialog) {
    CairoScene scene(dialog);
    for (auto _ : state) {
        scene.Draw();
        benchmark::DoNotOptimize(scene.pixels.data());
    }
}
BENCHMARK_CAPTURE(BM_PagePaint_Ours, page, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PagePaint_Cairo, page, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PagePaint_Ours, dimmed_dialog, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PagePaint_Cairo, dimmed_dialog, true)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kPairs =
    orvan_bench::Pair("repaint of an 800 x 480 page of 200 elements", "BM_PagePaint_Ours/page",
                      "BM_PagePaint_Cairo/page", "cairo image", [] { return SameFrame(false); }) &&
    orvan_bench::Pair("the same page dimmed under a dialog", "BM_PagePaint_Ours/dimmed_dialog",
                      "BM_PagePaint_Cairo/dimmed_dialog", "cairo image", [] { return SameFrame(true); });

} // namespace
