// 500 labels of 8-16 characters laid out and drawn at 800 x 480 in DejaVu Sans 14 px through the UI
// engine's font manager (TrueType renderer, glyph cache warm), against FreeType directly (the same face at
// the same pixel size: load, render, blend) and cairo's RGB565 image surface. The check compares every
// label's width with the sum of FreeType's advances (plus the renderer's pair adjustments). Also: one
// rich paragraph of 2000 characters laid out (aim: under 5 ms).
//
// Needs cairo (libcairo2-dev), FreeType and fonts-dejavu-core.
#include <benchmark/benchmark.h>

#include <cairo/cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <random>
#include <string>
#include <vector>

#include "app/uiengine/skin/skin_settings.h"
#include "app/uiengine/text/font_descriptor.h"
#include "app/uiengine/text/font_manager.h"
#include "app/uiengine/text/font_renderer_ttf.h"
#include "bench_pairs.h"
#include "graphics/idc.h"
#include "graphics/rasterizer16.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 480;
constexpr int kLabels = 500;
constexpr int kTextSize = 14;
const char kFaceFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Label {
    int x, y;
    std::string text;
};

// Built once from a fixed seed, so the engine, FreeType and cairo loops all get the same labels.
// The distributions include both ends: x runs from 0 to 740 and y from 0 to 460, so a label wider
// than the 60 pixels left over can run past the right edge and has to be clipped.
const std::vector<Label>& Labels() {
    static const std::vector<Label> labels = [] {
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> x(0, kWidth - 60), y(0, kHeight - 20), n(8, 16), ch('a', 'z');
        std::vector<Label> v(kLabels);
        for (Label& l : v) {
            l.x = x(rng);
            l.y = y(rng);
            const int length = n(rng);
            for (int k = 0; k < length; ++k)
                l.text += char(ch(rng));
            // Capitalises the first letter, so 'c' becomes 'C'. Lengths start at 8, so there is a
            // first letter to change.
            l.text[0] = char(l.text[0] - 'a' + 'A');
        }
        return v;
    }();
    return labels;
}

// The manager with DejaVu Sans registered, and the skin settings it reads.
struct Fonts {
    // The constructor hands out this member's address as the current settings, so the object must
    // outlive whatever draws with it. The static in SharedFonts keeps it until the program ends.
    TPDAUIEngineSkinSettings settings;
    TPDAUIEngineFontManager manager{nullptr};
    TPDAUIEngineFontDescriptor font;
    Fonts() {
        TPDAUIEngineSkinSettings::SetCurrent(&settings);
        manager.RegisterFontFile(kFaceFile, "/tmp", "");
        font.faceName = "DejaVuSans";
        font.size = kTextSize;
    }
};

// One instance serves the timed loop and the width check, so the face is registered once and
// glyphs cached by one pass are there for the next.
Fonts& SharedFonts() {
    static Fonts fonts;
    return fonts;
}

// FreeType's advances at the renderer's pixel size, with the renderer's pair adjustments.
int PeerWidth(FT_Face face, const std::string& text) {
    // A previous character of 0 stands for the start of the label, where there is no pair to
    // adjust.
    int pen = 0, previous = 0;
    for (char c : text) {
        // The adjustment takes the pen and returns it moved, so it has to come before this glyph's
        // own advance is added.
        pen = TPDAUIEngineFontRendererTTF::AdjustPairSpacing(previous, c, false, pen);
        FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER);
        // FreeType gives advances in 1/64 pixel. The shift keeps whole pixels, so 576 becomes 9,
        // and the sum is made of whole steps rather than rounded once at the end.
        pen += int(face->glyph->advance.x >> 6);
        previous = c;
    }
    return pen;
}

// Asks the renderer which pixel size it uses for a font size of 14. The peers are set to that
// answer instead of to 14 itself, so all sides work at the same glyph size.
int PixelSize() {
    TPDAUIEngineFontRendererTTF r(kFaceFile, "", "");
    TPDAUIEngineFontDescriptor f;
    f.size = kTextSize;
    return r.GetCachedSize(f)->pixelSize;
}

void BM_LabelsThroughFontManager(benchmark::State& state) {
    Fonts& fonts = SharedFonts();
    // White in RGB565. The rasterizer draws straight into this vector, which must keep its size
    // until EndPaint.
    std::vector<uint16_t> pixels(size_t(kWidth) * kHeight, 0xFFFF);
    TRasterizerZVK16s raster;
    raster.Init16(kWidth, kHeight, 565, pixels.data());
    IDC dc;
    dc.BeginPaintRasterizer(&raster);
    std::vector<DString> texts;
    // The conversion to the engine's string type is done here to keep it out of the timing.
    for (const Label& l : Labels())
        texts.emplace_back(l.text.c_str());
    for (auto _ : state) {
        for (size_t i = 0; i < texts.size(); ++i) {
            // The measured size makes the drawing rectangle, with two pixels to spare on the
            // right: a label at x 100 measuring 90 gets a right edge of 192.
            const TSizeIG s = fonts.manager.MeasureText(fonts.font, texts[i], 0, 0);
            TRectIG r(Labels()[i].x, Labels()[i].y, Labels()[i].x + s.cx + 2, Labels()[i].y + s.cy);
            fonts.manager.DrawText(dc, fonts.font, TColorIG(0, 0, 0), nullptr, texts[i], r, 0, -1);
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    dc.EndPaint();
}
BENCHMARK(BM_LabelsThroughFontManager)->Unit(benchmark::kMicrosecond);

void BM_LabelsFreeTypeDirect(benchmark::State& state) {
    std::vector<uint16_t> px(size_t(kWidth) * kHeight, 0xFFFF);
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, kFaceFile, 0, &face) != 0) {
        state.SkipWithError("no face");
        return;
    }
    // A width of 0 tells FreeType to use the height for both directions.
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(PixelSize()));
    // The label's y is its top edge, while glyphs are placed from the baseline, which lies this
    // many pixels lower.
    const int asc = int(face->size->metrics.ascender >> 6);
    for (auto _ : state) {
        for (const Label& l : Labels()) {
            // Measured first and drawn afterwards, the same two steps as the engine's loop.
            benchmark::DoNotOptimize(PeerWidth(face, l.text));
            int pen = l.x;
            for (char c : l.text) {
                FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER);
                const FT_Bitmap& b = face->glyph->bitmap;
                // bitmap_top counts upwards from the baseline to the first row. With y 100, an
                // ascender of 13 and a bitmap_top of 10, the glyph starts at row 103.
                const int gx = pen + face->glyph->bitmap_left, gy = l.y + asc - face->glyph->bitmap_top;
                for (unsigned y = 0; y < b.rows; ++y)
                    for (unsigned x = 0; x < b.width; ++x) {
                        const int X = gx + int(x), Y = gy + int(y);
                        if (X < 0 || Y < 0 || X >= kWidth || Y >= kHeight) continue;
                        // Rows lie pitch bytes apart, which may be more than the width. Each byte
                        // is the coverage from 0 to 255.
                        const unsigned a = b.buffer[y * unsigned(b.pitch) + x];
                        uint16_t& p = px[size_t(Y) * kWidth + size_t(X)];
                        // The text is black, so blending only scales down what is already there.
                        // On white with a coverage of 128, red goes from 31 to 15 and green from
                        // 63 to 31; full coverage gives 0.
                        const unsigned r = (p >> 11) * (255 - a) / 255, g = ((p >> 5) & 63) * (255 - a) / 255,
                                       bl = (p & 31) * (255 - a) / 255;
                        p = uint16_t((r << 11) | (g << 5) | bl);
                    }
                pen += int(face->glyph->advance.x >> 6);
            }
        }
        benchmark::DoNotOptimize(px.data());
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}
BENCHMARK(BM_LabelsFreeTypeDirect)->Unit(benchmark::kMicrosecond);

void BM_LabelsCairo(benchmark::State& state) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB16_565, kWidth, kHeight);
    cairo_t* cr = cairo_create(s);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, PixelSize());
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (auto _ : state) {
        for (const Label& l : Labels()) {
            cairo_text_extents_t ext;
            cairo_text_extents(cr, l.text.c_str(), &ext);
            benchmark::DoNotOptimize(ext.x_advance);
            // cairo places text by its baseline, here 11.2 pixels below the label's top.
            cairo_move_to(cr, l.x, l.y + kTextSize * 0.8);
            cairo_show_text(cr, l.text.c_str());
        }
        // Completes any pending drawing inside the timing.
        cairo_surface_flush(s);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}
BENCHMARK(BM_LabelsCairo)->Unit(benchmark::kMicrosecond);

// A rich paragraph of 2000 characters with style, size and colour codes, wrapped at 300 pixels.
void BM_RichParagraphLayout(benchmark::State& state) {
    // Static because the library may call this function several times while it settles the
    // iteration count; the renderer and its caches then carry over.
    static TPDAUIEngineFontRendererTTF renderer(kFaceFile, "", "");
    std::u16string text = u"\\rorarazudodir;";
    const char16_t* pieces[] = {u"Plain words here ", u"\\b;bold words\\-b; ",
                                u"\\fontsize:++;larger\\fontsize:reset; ", u"\\color:#FF0000;red\\color:reset; ",
                                u"\\i;slanted\\-i; "};
    // The five pieces repeat in turn until the text holds at least 2000 code units, format codes
    // included. The last piece is added whole, so the length can end a little above that.
    for (int i = 0; text.size() < 2000; ++i)
        text += pieces[i % 5];
    TPDAUIEngineFontDescriptor f;
    f.size = kTextSize;
    f.richText = true;
    for (auto _ : state) {
        // Each pass lays out its own copy, and the copying counts in the time.
        std::u16string work = text;
        TPDAUIEngineFontRendererTTF::TLines lines;
        benchmark::DoNotOptimize(renderer.Layout(f, work, kTextWordBreak, 300, &lines, -1));
    }
}
BENCHMARK(BM_RichParagraphLayout)->Unit(benchmark::kMicrosecond);

// Counts the labels whose engine width equals the peer's to the pixel; the verdict needs all 500.
orvan_bench::Verdict SameWidths() {
    Fonts& fonts = SharedFonts();
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, kFaceFile, 0, &face) != 0) return {false, "no face"};
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(PixelSize()));
    int64_t same = 0;
    for (const Label& l : Labels()) {
        TPDAUIEngineFontDescriptor f = fonts.font;
        // The labels hold only ASCII letters, so widening char by char gives valid UTF-16.
        std::u16string text(l.text.begin(), l.text.end());
        // The layout moves the first glyph left by its bearing; the peer starts at the pen.
        TPDAUIEngineFontRendererTTF r(kFaceFile, "", "");
        // The size record comes first because the glyph lookup needs it.
        auto* size = r.GetCachedSize(f);
        const int bearing = r.GetCachedChar(f, size, text[0])->left;
        // With advances adding up to 95 and a first bearing of 1, the engine must answer 94.
        if (fonts.manager.MeasureText(f, DString(l.text.c_str()), 0, 0).cx == PeerWidth(face, l.text) - bearing) ++same;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return orvan_bench::SameCounts({{"labels whose width agrees", same, kLabels}});
}

const bool kFreeTypePair = orvan_bench::Pair("500 labels at 800x480, DejaVu Sans 14 px", "BM_LabelsThroughFontManager",
                                             "BM_LabelsFreeTypeDirect", "FreeType", SameWidths);
// The verdict is again the one against FreeType's advances; cairo's own extents are not part of
// it.
const bool kCairoPair = orvan_bench::Pair("500 labels at 800x480, DejaVu Sans 14 px", "BM_LabelsThroughFontManager",
                                          "BM_LabelsCairo", "cairo", SameWidths);

} // namespace
