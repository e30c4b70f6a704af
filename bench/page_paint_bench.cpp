// A full repaint of an 800 x 480 page of 200 elements (PaintPages into the 16-bit buffer): colour
// backgrounds with one- and two-pixel borders, nine-slice bitmaps and stretched bitmaps, in a 20 x 10
// grid over a white page. The peer is cairo's image back end drawing the same scene into an RGB565
// surface in the same run (rectangle fills, strokes inside the element, the bitmaps scaled with the
// nearest filter, the nine-slice as the engine's nine scaled patches of 16-pixel corners). Also a dialog
// frame (the same page dimmed under an 400 x 240 dialog) and the middle frame of a slide transition to a
// plain page (the page painted, then the two screen pictures over it), each against cairo drawing the
// same; and whole slide transitions in real time, with the frames per second they reach. The skin
// bitmaps are tests/data/uiengine/nine64.bmp and nine20.bmp.
//
// Before timing, both frames are compared pixel by pixel: the page and the slide frame must be identical;
// the dimmed frame may differ by one step of an RGB565 channel (8 of 255) where the two round the blend
// differently.
//
// Needs cairo (Debian libcairo2-dev).
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cstdint>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/box.h"
#include "app/uiengine/element_base/page.h"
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
constexpr int kCorner = 16;   // the nine-slice corners of nine64
constexpr int kNineSide = 64; // nine64 is 64 x 64
// One step of a 5-bit channel of RGB565, in 8-bit levels: how far two blends of the same pixels may differ.
constexpr int kBlendTolerance = 8;
// The slide frame: the transition's middle, 88 ms in. The new page has come half of its quarter screen
// from the right and the old page has moved as far to the left. The transition also gives the pictures
// an opacity, but the 16-bit painting copies a bitmap without a transform opaque whatever its opacity:
// on this path the pictures only move.
constexpr int kSlideShift = 100;
constexpr int kSlideAlpha = 128;

// What a frame shows: the page alone, the page dimmed under a dialog, or the middle of a slide transition
// from the page to a plain full-screen one.
enum class Frame { kPage, kDialog, kSlide };

// A windowless engine on the skin of tests/data/uiengine; a repaint that must happen at once (what a
// transition asks for each frame) paints the pages when frames are counted.
class BenchEngine : public WindowlessEngine {
public:
    BenchEngine() {
        // The skin's folder is the skins folder and the skin's name (tests/data/uiengine).
        skinsPath = ORVAN_SOURCE_DIR "/tests/data";
        skin.name = "uiengine";
        skin.defaultSkinName = "uiengine";
        skin.bitmapExtension = "bmp";
        skin.width = kWidth;
        skin.height = kHeight;
    }
    void Repaint(int mode) override {
        if (mode != 1 || !countFrames) return;
        PaintPages();
        ++frames;
    }
    bool countFrames = false;
    int64_t frames = 0;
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

// The engine, its page of 200 elements and the page over it (a dialog, or the page a slide brings in),
// painting into a 16-bit image. For the slide, the two pictures the transition moves are taken from the
// screen as the engine takes them (24 bits).
struct Scene {
    BenchEngine engine;
    TPDAUIEngineElementPage page{"pageBench"};
    TPDAUIEngineElementPage dialog{"pageBenchDialog"};
    TImagenIG image;
    TDibIG oldScreen, newScreen;

    explicit Scene(Frame frame) {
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
        // The first paint lays the page out; the grid is then placed by hand, as a layout would.
        engine.PaintPages();
        Place();
        if (frame == Frame::kSlide) {
            engine.PaintPages();
            engine.dc.SavePaintDBuffer(oldScreen, true, 0);
        }
        if (frame != Frame::kPage) {
            engine.ShowPage(&dialog, nullptr, false);
            dialog.SetAttribute("background", "#eeeeee");
            engine.PaintPages();
            if (frame == Frame::kDialog) PlaceDialog();
        }
        if (frame == Frame::kSlide) {
            engine.dc.SavePaintDBuffer(newScreen, true, 0);
            const TRectIG full(0, 0, kWidth, kHeight);
            engine.skin.screenPageTransitionsEnabled = 1;
            page.transitionSnapshot = &oldScreen;
            page.transitionAlpha = 255 - kSlideAlpha;
            page.transitionSource = full;
            page.transitionDestination = TRectIG(-kSlideShift, 0, kWidth - kSlideShift, kHeight);
            dialog.transitionSnapshot = &newScreen;
            dialog.transitionAlpha = kSlideAlpha;
            dialog.transitionSource = full;
            dialog.transitionDestination = TRectIG(kSlideShift, 0, kWidth + kSlideShift, kHeight);
        }
    }
    ~Scene() {
        page.transitionSnapshot = dialog.transitionSnapshot = nullptr;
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
        page.relayoutRequested = 0;
    }
    void PlaceDialog() {
        dialog.fullScreen = 0;
        dialog.left = 200;
        dialog.top = 120;
        dialog.width = 400;
        dialog.height = 240;
        dialog.relayoutRequested = 0;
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
    // A positive height is a bottom-up bitmap: its first row in memory is the picture's last.
    const int w = dib->Width(), h = dib->AHeight();
    const bool bottomUp = dib->Height() > 0;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB16_565, w, h);
    cairo_surface_flush(s);
    uint8_t* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint16_t p = dib->GetPixel(x, bottomUp ? h - 1 - y : y).Col16bits_565();
            std::memcpy(data + y * stride + x * 2, &p, 2);
        }
    cairo_surface_mark_dirty(s);
    return s;
}

// A screen picture (24 bits, top-down as the engine takes it) as a cairo RGB24 surface.
cairo_surface_t* PictureSurface(const TDibIG& picture) {
    const int w = picture.Width(), h = picture.AHeight();
    const bool bottomUp = picture.Height() > 0;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_surface_flush(s);
    uint8_t* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const TColorIG c = picture.GetPixel(x, bottomUp ? h - 1 - y : y);
            const uint32_t p = (uint32_t(c.Red()) << 16) | (uint32_t(c.Green()) << 8) | uint32_t(c.Blue());
            std::memcpy(data + y * stride + x * 4, &p, 4);
        }
    cairo_surface_mark_dirty(s);
    return s;
}

struct CairoScene {
    std::vector<uint16_t> pixels = std::vector<uint16_t>(size_t(kWidth) * kHeight);
    cairo_surface_t* surface = nullptr;
    cairo_surface_t* nine = nullptr;
    cairo_surface_t* stretched = nullptr;
    cairo_surface_t* oldScreen = nullptr;
    cairo_surface_t* newScreen = nullptr;
    Frame frame;

    // The slide's two pictures are those the engine's scene took.
    CairoScene(Frame f, const Scene* pictures) : frame(f) {
        surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                      CAIRO_FORMAT_RGB16_565, kWidth, kHeight, kWidth * 2);
        nine = LoadBitmap("nine64");
        stretched = LoadBitmap("nine20");
        if (frame == Frame::kSlide && pictures) {
            oldScreen = PictureSurface(pictures->oldScreen);
            newScreen = PictureSurface(pictures->newScreen);
        }
    }
    ~CairoScene() {
        for (cairo_surface_t* s : {surface, nine, stretched, oldScreen, newScreen})
            if (s) cairo_surface_destroy(s);
    }
    bool Ready() const { return nine && stretched && (frame != Frame::kSlide || (oldScreen && newScreen)); }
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
                // The engine's nine slices: the bottom-left corner starts a row higher than the others
                // and the left edge ends a row early to meet it.
                const int c = kCorner, s = kNineSide, l = r.left, t = r.top, rr = r.right, b = r.bottom;
                const TRectIG parts[9][2] = {
                    {{l + c, t, rr - c, t + c}, {c, 0, s - c, c}},
                    {{l + c, b - c, rr - c, b}, {c, s - c, s - c, s}},
                    {{l, t + c, l + c, b - c - 1}, {0, c, c, s - c}},
                    {{rr - c, t + c, rr, b - c}, {s - c, c, s, s - c}},
                    {{l, t, l + c, t + c}, {0, 0, c, c}},
                    {{rr - c, t, rr, t + c}, {s - c, 0, s, c}},
                    {{l, b - c - 1, l + c, b}, {0, s - c, c, s}},
                    {{rr - c, b - c, rr, b}, {s - c, s - c, s, s}},
                    {{l + c, t + c, rr - c, b - c}, {c, c, s - c, s - c}},
                };
                for (const auto& [d, src] : parts)
                    Image(cr, nine, src.left, src.top, src.right - src.left, src.bottom - src.top, d.left, d.top,
                          d.right - d.left, d.bottom - d.top);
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
        if (frame == Frame::kSlide) {
            // Opaque, as the engine's 16-bit painting copies them (see kSlideAlpha).
            cairo_set_source_surface(cr, oldScreen, -kSlideShift, 0);
            cairo_paint(cr);
            cairo_set_source_surface(cr, newScreen, kSlideShift, 0);
            cairo_paint(cr);
        }
        if (frame == Frame::kDialog) {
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

orvan_bench::Verdict SameFrame(Frame frame) {
    Scene ours(frame);
    ours.engine.PaintPages();
    CairoScene peer(frame, &ours);
    if (!peer.Ready()) return {false, "the skin bitmaps or the screen pictures could not be read"};
    peer.Draw();
    // Both draw the same rectangles from the same pixels: the page and the slide must come out identical.
    // The dimming is blended by each with its own rounding, which may differ by one step of a 565 channel.
    const int tolerance = frame == Frame::kDialog ? kBlendTolerance : 0;
    return orvan_bench::SamePixels565(ours.Pixels().data(), peer.pixels.data(), kWidth, kHeight, tolerance, 0, 0);
}

void BM_PagePaint_Ours(benchmark::State& state, Frame frame) {
    Scene scene(frame);
    for (auto _ : state) {
        scene.engine.PaintPages();
        benchmark::DoNotOptimize(scene.image.GetRasterizer()->GetShPtr(0, 0));
    }
}
void BM_PagePaint_Cairo(benchmark::State& state, Frame frame) {
    const Scene pictures(frame);
    CairoScene scene(frame, &pictures);
    if (!scene.Ready()) {
        state.SkipWithError("the skin bitmaps or the screen pictures could not be read");
        return;
    }
    for (auto _ : state) {
        scene.Draw();
        benchmark::DoNotOptimize(scene.pixels.data());
    }
}
BENCHMARK_CAPTURE(BM_PagePaint_Ours, page, Frame::kPage)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PagePaint_Cairo, page, Frame::kPage)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PagePaint_Ours, dimmed_dialog, Frame::kDialog)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PagePaint_Cairo, dimmed_dialog, Frame::kDialog)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PagePaint_Ours, slide_frame, Frame::kSlide)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PagePaint_Cairo, slide_frame, Frame::kSlide)->Unit(benchmark::kMillisecond);

// Whole slide transitions in real time: the plain page slides in over the page of 200 elements and out
// again, each transition repainting as fast as painting allows for its 175 ms (less the head start).
// Counter fps: frames painted per second of transition, the seconds counting the two pictures taken
// before each one. The copy of each frame to a window is not part of it (the engine has no window here).
void BM_SlideTransition(benchmark::State& state) {
    Scene scene(Frame::kPage);
    scene.engine.skin.screenPageTransitionsEnabled = 1;
    scene.dialog.SetAttribute("background", "#eeeeee");
    scene.dialog.SetAttribute("transition", "rtl");
    scene.dialog.keep = 1;
    scene.engine.countFrames = true;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        scene.engine.ShowPage(&scene.dialog, nullptr, false);
        scene.engine.ClosePage(&scene.dialog, false);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["frames_per_transition"] = double(scene.engine.frames) / double(2 * state.iterations());
    state.counters["fps"] = seconds > 0 ? double(scene.engine.frames) / seconds : 0.0;
}
BENCHMARK(BM_SlideTransition)->Unit(benchmark::kMillisecond)->Iterations(10);

[[maybe_unused]] const bool kPairs =
    orvan_bench::Pair("repaint of an 800 x 480 page of 200 elements", "BM_PagePaint_Ours/page",
                      "BM_PagePaint_Cairo/page", "cairo image", [] { return SameFrame(Frame::kPage); }) &&
    orvan_bench::Pair("the same page dimmed under a dialog", "BM_PagePaint_Ours/dimmed_dialog",
                      "BM_PagePaint_Cairo/dimmed_dialog", "cairo image", [] { return SameFrame(Frame::kDialog); }) &&
    orvan_bench::Pair("the middle frame of a slide transition", "BM_PagePaint_Ours/slide_frame",
                      "BM_PagePaint_Cairo/slide_frame", "cairo image", [] { return SameFrame(Frame::kSlide); });

} // namespace
