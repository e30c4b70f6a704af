// Drawing an 800 x 480 RGB565 map frame through the drawing context on the software path (1000 polylines
// of 20 points in the plain, double, dashed-double and rail styles at widths 1-8, and 500 labels of 8-16
// characters through TextOutA with its overlap test) against the same scene drawn with cairo's RGB565
// image surface (shapes aliased, as ours are) and cairo_show_text; before timing, the strokes of both frames
// are compared pixel by pixel (MismoMarco). Then text alone: 500 labels measured and drawn through the device's
// text layer, through FreeType directly (load, render, blend into the same buffer) and through cairo, on
// the same strings and face; and GetTextExtentFast against GetTextExtent.
//
// Needs cairo (libcairo2-dev), FreeType and fonts-dejavu-core.
#include <benchmark/benchmark.h>

#include <cairo/cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_pairs.h"
#include "graphics/idc.h"
#include "graphics/imagen.h"
#include "platform/device_context.h"
#include "platform/device_text.h"
#include "platform/font_faces.h"

namespace {

// Builds one fixed scene of polylines and labels and paints it through IDC and through cairo,
// timing each. MarcoNuestro and MarcoCairo hold their surface and context for a whole run; their
// Pinta repaints everything from the background up, and without labels when MismoMarco compares
// the strokes. The second half draws the same labels, without an overlap test, on a bare 16-bit
// section or a cairo image. Each pair of timings is registered at static initialisation together
// with the function that checks that both sides do comparable work.
constexpr int kAncho = 800;
constexpr int kAlto = 480;
constexpr int kLineas = 1000;
constexpr int kPuntos = 20;
constexpr int kEtiquetas = 500;
constexpr int kAlturaTexto = 14;
const char kCara[] = "DejaVu Sans";

// One polyline with its style, width and colour. MarcoNuestro hands estilo to SetPen as it is,
// while MarcoCairo switches on it to build the same look from several strokes.
struct Linea {
    std::vector<TPointIG> pts;
    int estilo;
    int ancho;
    TColorIG color;
};

// A label whose x, y is the top left corner of the text. FreeType and cairo draw from the
// baseline, so their code adds an ascent to y first.
struct Etiqueta {
    int x, y;
    std::string texto;
};

// The same random scene for every run and every drawing library.
const std::vector<Linea>& Lineas() {
    static const std::vector<Linea> lineas = [] {
        // The generator is drawn from in a fixed order: width, colour, start point, then steps. An
        // extra draw anywhere changes every later line of the scene.
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> x(0, kAncho - 1), y(0, kAlto - 1), paso(-30, 30), w(1, 8), c(0, 255);
        const int estilos[] = {0, 6, 8, 9};
        std::vector<Linea> v(kLineas);
        for (int i = 0; i < kLineas; ++i) {
            Linea& l = v[size_t(i)];
            l.estilo = estilos[i % 4];
            l.ancho = w(rng);
            l.color = TColorIG(uint8_t(c(rng)), uint8_t(c(rng)), uint8_t(c(rng)));
            TPointIG p(x(rng), y(rng));
            // The point is stored before the step is taken, so the random start is the first
            // vertex and the last step is dropped. Steps are not clamped: 19 steps of up to 30
            // pixels can carry a line well outside the frame, and both libraries have to clip.
            for (int k = 0; k < kPuntos; ++k) {
                l.pts.push_back(p);
                p = TPointIG(p.x + paso(rng), p.y + paso(rng));
            }
        }
        return v;
    }();
    return lineas;
}

const std::vector<Etiqueta>& Etiquetas() {
    static const std::vector<Etiqueta> etiquetas = [] {
        std::mt19937 rng(11);
        // The lowest label starts at y 460 and is 14 high, so its box ends at 474, inside the
        // frame. At x 740 a long label can still run past the right edge.
        std::uniform_int_distribution<int> x(0, kAncho - 60), y(0, kAlto - 20), n(8, 16), ch('a', 'z');
        std::vector<Etiqueta> v(kEtiquetas);
        for (Etiqueta& e : v) {
            e.x = x(rng);
            e.y = y(rng);
            const int largo = n(rng);
            for (int k = 0; k < largo; ++k)
                e.texto += char(ch(rng));
            // There are at least 8 characters, so the first one exists. It becomes a capital, as
            // in 'k' to 'K', and the text stays plain ASCII, which Textos16 relies on.
            e.texto[0] = char(e.texto[0] - 'a' + 'A');
        }
        return v;
    }();
    return etiquetas;
}

// ---- The frame through the drawing context -------------------------------------------------------------

// The drawing context over a 16-bit image, set up for the frame.
struct MarcoNuestro {
    TImagenIG img;
    IDC dc;
    bool ok = false;
    MarcoNuestro() {
        // If the image cannot be made, ok stays false and the context is never attached. Callers
        // must test ok before calling Pinta, and the destructor tests it too.
        if (!img.CreaCompatible(kAncho, -kAlto, 16)) return;
        dc.Set_hDC(img.RetornaHDC());
        dc.BeginPaintRasterizer(img.GetRasterizer());
        dc.SetFont(kCara, kAlturaTexto);
        dc.SetBkMode(1);
        dc.SetTextColor(TColorIG(0, 0, 0));
        ok = true;
    }
    ~MarcoNuestro() {
        // This body runs before the members are destroyed, so RestoreAll still finds img alive.
        // The members then go in reverse order, dc before img, which is why img is declared first.
        if (ok) dc.RestoreAll();
    }
    MarcoNuestro(const MarcoNuestro&) = delete;
    MarcoNuestro& operator=(const MarcoNuestro&) = delete;
    void Pinta(bool con_etiquetas = true) {
        // The background covers what the previous pass drew, so every iteration paints the same
        // frame. 0xF0 is 240, and 240 / 255 is about the 0.94 used on the cairo side.
        dc.Clear(TColorIG(0x00F0F0F0u));
        // Placed labels are forgotten for each frame, as the cairo side does by starting with an
        // empty list, so both decide on overlaps afresh.
        dc.ClearLabels();
        // The filling of the double lines. MarcoCairo has the same colour as fractions: 230 / 255
        // is about 0.90 and 120 / 255 about 0.47. The two must be changed together.
        dc.SetBrush(TColorIG(255, 230, 120));
        for (const Linea& l : Lineas()) {
            dc.SetPen(l.color, l.ancho, l.estilo);
            dc.Polyline(l.pts.data(), kPuntos, nullptr, l.ancho, false);
        }
        if (!con_etiquetas) return;
        for (const Etiqueta& e : Etiquetas())
            dc.TextOutA(e.x, e.y, e.texto.c_str());
    }
};

void BM_FrameThroughIDC(benchmark::State& state) {
    // Image, context and font are set up once, outside the loop, so the timing covers only Pinta.
    MarcoNuestro m;
    if (!m.ok) {
        state.SkipWithError("no image");
        return;
    }
    for (auto _ : state) {
        m.Pinta();
        benchmark::DoNotOptimize(m.img.GetBits());
    }
}
BENCHMARK(BM_FrameThroughIDC)->Unit(benchmark::kMillisecond);

// ---- The same frame with cairo -------------------------------------------------------------------------

void Trazo(cairo_t* cr, const Linea& l, double ancho, const double* rgb) {
    // Strokes the whole polyline as one path, so joins are drawn at the inner points. Cap, dash
    // and antialiasing come from the state of cr, which the caller sets. cairo_stroke empties the
    // path, so calls can be stacked to build a double line.
    cairo_set_source_rgb(cr, rgb[0], rgb[1], rgb[2]);
    cairo_set_line_width(cr, ancho);
    cairo_move_to(cr, l.pts[0].x, l.pts[0].y);
    for (int k = 1; k < kPuntos; ++k)
        cairo_line_to(cr, l.pts[size_t(k)].x, l.pts[size_t(k)].y);
    cairo_stroke(cr);
}

// Ticks across each segment every max(width, 20) pixels, as the rail style draws them.
void Traviesas(cairo_t* cr, const Linea& l, const double* rgb) {
    const double s = std::max(l.ancho, 20);
    cairo_set_source_rgb(cr, rgb[0], rgb[1], rgb[2]);
    // Integer division: widths 1 to 7 give ticks 1 pixel thick, and width 8 gives 2.
    cairo_set_line_width(cr, std::max(l.ancho / 4, 1));
    for (int k = 1; k < kPuntos; ++k) {
        const double dx = l.pts[size_t(k)].x - l.pts[size_t(k - 1)].x, dy = l.pts[size_t(k)].y - l.pts[size_t(k - 1)].y;
        const double largo = std::hypot(dx, dy);
        // The number of ticks is the number of whole spacings that fit. A segment of (30, 30) is
        // 42.4 long, and 42.4 / 20 gives 2 ticks, at its start and its middle. The end point is
        // left to the next segment.
        const int m = int(std::min(100.0, largo / s));
        // Segments shorter than one spacing get no tick. This also catches two equal points, whose
        // length of 0 would otherwise be a divisor just below.
        if (m < 1) continue;
        // A vector across the segment, as long as the line is wide. For a horizontal segment of
        // width 8 it is (0, -8), so the tick runs from 8 below to 8 above and is 16 long.
        const double px = dy / largo * l.ancho, py = -dx / largo * l.ancho;
        for (int j = 0; j < m; ++j) {
            const double qx = l.pts[size_t(k - 1)].x + dx * j / m, qy = l.pts[size_t(k - 1)].y + dy * j / m;
            cairo_move_to(cr, qx - px, qy - py);
            cairo_line_to(cr, qx + px, qy + py);
        }
    }
    cairo_stroke(cr);
}

// The same frame with cairo on an RGB565 image: shapes aliased as ours are, text as cairo draws it.
struct MarcoCairo {
    // Declared before cr because members are initialised in order and cairo_create needs the
    // surface.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB16_565, kAncho, kAlto);
    cairo_t* cr = cairo_create(s);
    MarcoCairo() {
        cairo_select_font_face(cr, kCara, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        // cairo takes the size of the em square, not the height of the text line, so the 14 pixels
        // are scaled to 11.2. The baseline offset in Pinta uses the same factor.
        cairo_set_font_size(cr, kAlturaTexto * 0.8);
        // The cap applies to everything stroked later: line ends, each dash and each tick.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    }
    ~MarcoCairo() {
        cairo_destroy(cr);
        cairo_surface_destroy(s);
    }
    MarcoCairo(const MarcoCairo&) = delete;
    MarcoCairo& operator=(const MarcoCairo&) = delete;
    void Pinta(bool con_etiquetas = true) {
        const double relleno[3] = {1.0, 0.9, 0.47};
        cairo_set_source_rgb(cr, 0.94, 0.94, 0.94);
        cairo_paint(cr);
        for (const Linea& l : Lineas()) {
            const double rgb[3] = {l.color.Red() / 255.0, l.color.Green() / 255.0, l.color.Blue() / 255.0};
            const double a = l.ancho;
            switch (l.estilo) {
            case 6:
                Trazo(cr, l, a, rgb);
                // The filling goes over the coloured stroke and leaves an edge on both sides.
                // Width 8 gives max(4, 5) = 5, so 1.5 a side; width 3 gives 1.5. Lines of width 1
                // or 2 have no room for it and stay solid.
                if (a > 2) Trazo(cr, l, std::max(a / 2, a - 3), relleno);
                break;
            case 8: {
                // Three layers, drawn from the bottom up. At width 8 they are a stroke of 8, a
                // filling of 4 and dashes of floor(16 / 3) = 5, which hide the filling wherever a
                // dash falls.
                Trazo(cr, l, a, rgb);
                if (a > 2) {
                    Trazo(cr, l, std::floor(a / 2), relleno);
                    const double guion = std::max(a, 20.0);
                    // One dash length means equal dashes and gaps, here 20 and 20, since no line
                    // in the scene is wider than 8.
                    cairo_set_dash(cr, &guion, 1, 0);
                    Trazo(cr, l, std::floor(a * 2 / 3), rgb);
                    // The dash is part of the context, so without this reset every later stroke of
                    // the frame would be dashed.
                    cairo_set_dash(cr, nullptr, 0, 0);
                }
                break;
            }
            case 9:
                // The middle rail is a third of the width but at least 1 pixel: 2 at width 8, and
                // 1 at widths 1 to 5.
                Trazo(cr, l, std::max(std::floor(a / 3), 1.0), rgb);
                Traviesas(cr, l, rgb);
                break;
            default:
                Trazo(cr, l, a, rgb);
            }
        }
        if (!con_etiquetas) {
            // At reads the pixel memory directly, so pending drawing has to reach it first.
            cairo_surface_flush(s);
            return;
        }
        // Labels with the same overlap test.
        std::vector<cairo_rectangle_int_t> puestas;
        cairo_set_source_rgb(cr, 0, 0, 0);
        for (const Etiqueta& e : Etiquetas()) {
            cairo_text_extents_t ext;
            cairo_text_extents(cr, e.texto.c_str(), &ext);
            // The box starts at the label's top left corner. Its width is the advance cut to whole
            // pixels and its height the nominal text height, not the ink of the glyphs.
            const cairo_rectangle_int_t r{e.x, e.y, int(ext.x_advance), kAlturaTexto};
            bool choca = false;
            // The comparisons are strict, so boxes that only touch do not collide: one from x 10
            // with width 50 and another starting at 60 are both kept.
            for (const cairo_rectangle_int_t& p : puestas)
                if (r.x < p.x + p.width && p.x < r.x + r.width && r.y < p.y + p.height && p.y < r.y + r.height) {
                    choca = true;
                    break;
                }
            // The earlier label wins. A rejected one is not stored, so it cannot block those that
            // come after it.
            if (choca) continue;
            puestas.push_back(r);
            // cairo places text by its baseline, so the pen goes 14 * 0.8 = 11.2 pixels below the
            // top of the label.
            cairo_move_to(cr, e.x, e.y + kAlturaTexto * 0.8);
            cairo_show_text(cr, e.texto.c_str());
        }
        cairo_surface_flush(s);
    }
    uint16_t At(int x, int y) const {
        // The stride is in bytes, so the row is found through a byte pointer and only then read as
        // 16-bit pixels. x and y are not checked.
        const uint8_t* p = cairo_image_surface_get_data(s) + size_t(y) * size_t(cairo_image_surface_get_stride(s));
        return reinterpret_cast<const uint16_t*>(p)[x];
    }
};

void BM_FrameWithCairo(benchmark::State& state) {
    MarcoCairo m;
    for (auto _ : state) {
        m.Pinta();
        benchmark::DoNotOptimize(cairo_image_surface_get_data(m.s));
    }
}
BENCHMARK(BM_FrameWithCairo)->Unit(benchmark::kMillisecond);

// Both frames once, strokes only: a pixel agrees when the other frame has its colour (within one step of the
// 565 rounding a channel) at the same place or one pixel away. The labels are left out of the check: each
// library measures its own glyphs, so the overlap test keeps other labels (the timed frames draw them on both
// sides). What stays apart is where each library puts dashes and crossties, about a tenth of the frame.
constexpr double kAcuerdoMarco = 0.90;

bool ColorCercano(uint16_t a, uint16_t b) {
    auto canal = [](uint16_t v, int desde, int bits) { return int((v >> desde) & ((1 << bits) - 1)); };
    // Green has 6 bits against 5 for red and blue, so one step of theirs equals two of green.
    // Channels (30, 60, 30) and (29, 58, 29) agree, while a green of 57 would not.
    return std::abs(canal(a, 11, 5) - canal(b, 11, 5)) <= 1 && std::abs(canal(a, 5, 6) - canal(b, 5, 6)) <= 2 &&
           std::abs(canal(a, 0, 5) - canal(b, 0, 5)) <= 1;
}

orvan_bench::Verdict MismoMarco() {
    MarcoNuestro nuestro;
    if (!nuestro.ok) return {false, "no image for our frame"};
    nuestro.Pinta(false);
    MarcoCairo suyo;
    suyo.Pinta(false);
    // Both frames are copied into plain 565 arrays of the same layout, so the comparison can look
    // at neighbours without going back to either library.
    std::vector<uint16_t> a(size_t(kAncho) * kAlto), b(a.size());
    for (int y = 0; y < kAlto; ++y)
        for (int x = 0; x < kAncho; ++x) {
            a[size_t(y) * kAncho + size_t(x)] = nuestro.dc.GetPixel(TPointIG(x, y)).Col16bits_565();
            b[size_t(y) * kAncho + size_t(x)] = suyo.At(x, y);
        }
    // The share of pixels of de whose colour is found in en, in the 3 x 3 block around the same
    // place. The search stops at the first match, and neighbours outside the frame are ruled out
    // before en is indexed.
    auto acuerdo = [](const std::vector<uint16_t>& de, const std::vector<uint16_t>& en) {
        int64_t iguales = 0;
        for (int y = 0; y < kAlto; ++y)
            for (int x = 0; x < kAncho; ++x) {
                const uint16_t c = de[size_t(y) * kAncho + size_t(x)];
                bool hay = false;
                for (int dy = -1; dy <= 1 && !hay; ++dy)
                    for (int dx = -1; dx <= 1 && !hay; ++dx) {
                        const int u = x + dx, v = y + dy;
                        hay = u >= 0 && v >= 0 && u < kAncho && v < kAlto &&
                              ColorCercano(c, en[size_t(v) * kAncho + size_t(u)]);
                    }
                iguales += hay;
            }
        return double(iguales) / double(int64_t(kAncho) * kAlto);
    };
    // Both directions are needed. If one frame lacked a thin line, its background pixels would
    // still find background nearby in the other, but the pixels in the middle of a wider line
    // would find no match the other way.
    const double x = acuerdo(a, b), y = acuerdo(b, a);
    char t[160];
    std::snprintf(t, sizeof t,
                  "pixels with their colour within one pixel in the other frame: %.1f %% of ours, %.1f %% of cairo's",
                  100 * x, 100 * y);
    // The shares are printed whether the check passes or not, so a drift towards the limit can be
    // seen.
    std::fprintf(stderr, "frame check: %s\n", t);
    return {x >= kAcuerdoMarco && y >= kAcuerdoMarco, t};
}

// The constant exists so that Pair is called during static initialisation. The two names are
// strings, so they must follow any renaming of the benchmark functions.
const bool kParMarco = orvan_bench::Pair("800x480 frame of 1000 lines and 500 labels", "BM_FrameThroughIDC",
                                         "BM_FrameWithCairo", "cairo image, aliased", MismoMarco);

// ---- Text alone ----------------------------------------------------------------------------------------

// A 16-bit section on its own memory device; freed at the end.
struct Seccion {
    orvan_platform::MemoryDC* dc;
    orvan_platform::DibSection* bmp;
    uint8_t* bits = nullptr;
    Seccion() {
        orvan_platform::BitmapInfo info;
        info.header.width = kAncho;
        // A negative height puts the top row first, which BM_TextFreeTypeDirect counts on when it
        // indexes bits by y. A row is 800 * 2 = 1600 bytes, already a multiple of four, so there
        // is no padding to skip.
        info.header.height = -kAlto;
        info.header.bitCount = 16;
        dc = orvan_platform::CreateCompatibleDC(nullptr);
        bmp = orvan_platform::CreateDIBSection(dc, info, &bits);
        orvan_platform::SelectObject(dc, bmp);
    }
    ~Seccion() {
        // Teardown mirrors the constructor: null is selected in place of the bitmap, then the
        // bitmap is deleted, then the device.
        orvan_platform::SelectObject(dc, nullptr);
        orvan_platform::DeleteObject(bmp);
        orvan_platform::DeleteDC(dc);
    }
};

std::vector<std::u16string> Textos16() {
    // Widening each char is enough because the labels hold only ASCII letters. Entry i belongs to
    // Etiquetas()[i], and callers take the position from there.
    std::vector<std::u16string> v;
    for (const Etiqueta& e : Etiquetas())
        v.emplace_back(e.texto.begin(), e.texto.end());
    return v;
}

void BM_TextDeviceLayer(benchmark::State& state) {
    Seccion s;
    orvan_platform::Font* f = orvan_platform::CreateFont({kCara, kAlturaTexto, 0, false, false});
    orvan_platform::SelectFont(s.dc, f);
    orvan_platform::SetBkMode(s.dc, orvan_platform::kBkTransparent);
    // Converted before the loop, so the timing holds no string building.
    const std::vector<std::u16string> textos = Textos16();
    for (auto _ : state) {
        // Each label is measured and then drawn, as in the FreeType and cairo versions. None of
        // the three clears its buffer between passes, so later passes draw over earlier text.
        for (size_t i = 0; i < textos.size(); ++i) {
            int32_t cx = 0, cy = 0;
            orvan_platform::GetTextExtentPoint(s.dc, textos[i].c_str(), -1, cx, cy);
            orvan_platform::ExtTextOut(s.dc, Etiquetas()[i].x, Etiquetas()[i].y, textos[i].c_str(), -1);
            benchmark::DoNotOptimize(cx);
        }
    }
    orvan_platform::SelectFont(s.dc, nullptr);
    orvan_platform::DeleteFont(f);
}
BENCHMARK(BM_TextDeviceLayer)->Unit(benchmark::kMicrosecond);

void BM_TextFreeTypeDirect(benchmark::State& state) {
    Seccion s;
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    const std::string file = orvan_platform::MatchFontFile(kCara, false, false);
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, file.c_str(), 0, &face) != 0) {
        state.SkipWithError("no face");
        return;
    }
    // A real-dimension request scales the face so that ascender to descender takes 14 pixels,
    // given in 64ths as 896.
    FT_Size_RequestRec req{};
    req.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
    req.height = kAlturaTexto * 64;
    FT_Request_Size(face, &req);
    // The ascent is rounded up to whole pixels: 705 / 64 becomes 12, while 704 / 64 is exactly 11.
    const int asc = int((face->size->metrics.ascender + 63) >> 6);
    auto* px = reinterpret_cast<uint16_t*>(s.bits);
    for (auto _ : state) {
        for (const Etiqueta& e : Etiquetas()) {
            int pen = e.x, ancho = 0;
            for (char c : e.texto) { // measured
                FT_Load_Char(face, FT_ULong(c), FT_LOAD_DEFAULT);
                // Each advance is rounded to the nearest pixel before it is added: 480 / 64 = 7.5
                // counts as 8, and 479 / 64 as 7. The drawing loop moves the pen by the same
                // rounding.
                ancho += int((face->glyph->advance.x + 32) >> 6);
            }
            benchmark::DoNotOptimize(ancho);
            for (char c : e.texto) { // drawn: black blended by coverage
                FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER);
                const FT_Bitmap& b = face->glyph->bitmap;
                // bitmap_top counts upwards from the baseline, so it is subtracted. With y 100, an
                // ascent of 12 and a top of 10, the glyph's first row lands on 102.
                const int gx = pen + face->glyph->bitmap_left, gy = e.y + asc - face->glyph->bitmap_top;
                for (unsigned y = 0; y < b.rows; ++y)
                    for (unsigned x = 0; x < b.width; ++x) {
                        const int X = gx + int(x), Y = gy + int(y);
                        // Clipped pixel by pixel, because labels near the right edge can reach
                        // past the buffer.
                        if (X < 0 || Y < 0 || X >= kAncho || Y >= kAlto) continue;
                        const unsigned a = b.buffer[y * unsigned(b.pitch) + x];
                        uint16_t& p = px[size_t(Y) * kAncho + size_t(X)];
                        // The ink is black, so blending only darkens what is there. At coverage
                        // 128 a red of 30 becomes 30 * 127 / 255 = 14; at 255 it becomes 0, and at
                        // 0 it stays as it was.
                        const unsigned r = (p >> 11) * (255 - a) / 255, g = ((p >> 5) & 63) * (255 - a) / 255,
                                       bl = (p & 31) * (255 - a) / 255;
                        p = uint16_t((r << 11) | (g << 5) | bl);
                    }
                pen += int((face->glyph->advance.x + 32) >> 6);
            }
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}
BENCHMARK(BM_TextFreeTypeDirect)->Unit(benchmark::kMicrosecond);

// Every label's width as the device layer measures it against the sum of FreeType's rounded advances for the
// same face at the same pixel height.
orvan_bench::Verdict MismosAnchos() {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    const std::string file = orvan_platform::MatchFontFile(kCara, false, false);
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, file.c_str(), 0, &face) != 0) return {false, "no face"};
    FT_Size_RequestRec req{};
    req.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
    req.height = kAlturaTexto * 64;
    FT_Request_Size(face, &req);
    Seccion s;
    orvan_platform::Font* f = orvan_platform::CreateFont({kCara, kAlturaTexto, 0, false, false});
    orvan_platform::SelectFont(s.dc, f);
    const std::vector<std::u16string> textos = Textos16();
    int iguales = 0;
    for (size_t i = 0; i < textos.size(); ++i) {
        int32_t cx = 0, cy = 0;
        orvan_platform::GetTextExtentPoint(s.dc, textos[i].c_str(), -1, cx, cy);
        int ancho = 0;
        for (char c : Etiquetas()[i].texto) {
            FT_Load_Char(face, FT_ULong(c), FT_LOAD_DEFAULT);
            ancho += int((face->glyph->advance.x + 32) >> 6);
        }
        // A label counts only if the widths are equal to the pixel. The FreeType sum has no
        // kerning, so kerning in the device layer would show up here.
        iguales += cx == ancho;
    }
    orvan_platform::SelectFont(s.dc, nullptr);
    orvan_platform::DeleteFont(f);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return orvan_bench::SameCounts(
        {{"labels as wide as FreeType's advances", int64_t(iguales), int64_t(textos.size())}});
}

// The check behind this pair covers widths only; the drawn pixels are not compared.
const bool kParTexto = orvan_bench::Pair("500 labels measured and drawn, DejaVu Sans 14 px", "BM_TextDeviceLayer",
                                         "BM_TextFreeTypeDirect", "FreeType directly", MismosAnchos);

void BM_TextCairo(benchmark::State& state) {
    // The surface keeps cairo's default antialiasing, and the size and baseline factor are those
    // of MarcoCairo.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB16_565, kAncho, kAlto);
    cairo_t* cr = cairo_create(s);
    cairo_select_font_face(cr, kCara, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kAlturaTexto * 0.8);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (auto _ : state) {
        for (const Etiqueta& e : Etiquetas()) {
            cairo_text_extents_t ext;
            cairo_text_extents(cr, e.texto.c_str(), &ext);
            benchmark::DoNotOptimize(ext.x_advance);
            cairo_move_to(cr, e.x, e.y + kAlturaTexto * 0.8);
            cairo_show_text(cr, e.texto.c_str());
        }
        cairo_surface_flush(s);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(s);
}
BENCHMARK(BM_TextCairo)->Unit(benchmark::kMicrosecond);

void BM_GetTextExtentFast(benchmark::State& state) {
    // No device or font is attached: the height goes in with each call. BM_GetTextExtent needs
    // both.
    IDC dc;
    for (auto _ : state)
        for (const Etiqueta& e : Etiquetas())
            benchmark::DoNotOptimize(dc.GetTextExtentFast(e.texto.c_str(), kAlturaTexto, 0, 1.0f));
}
BENCHMARK(BM_GetTextExtentFast)->Unit(benchmark::kMicrosecond);

void BM_GetTextExtent(benchmark::State& state) {
    TImagenIG img;
    // A small image is enough, since the text is only measured and nothing is drawn.
    img.CreaCompatible(16, 16, 16);
    IDC dc;
    dc.Set_hDC(img.RetornaHDC());
    dc.SetFont(kCara, kAlturaTexto);
    for (auto _ : state)
        for (const Etiqueta& e : Etiquetas())
            benchmark::DoNotOptimize(dc.GetTextExtent(e.texto.c_str()));
    dc.RestoreAll();
}
BENCHMARK(BM_GetTextExtent)->Unit(benchmark::kMicrosecond);

} // namespace
