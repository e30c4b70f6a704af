// Fill rate and polygon throughput of the 16-bit rasterizer against pixman on an 800 x 480 RGB565
// frame: 2000 map-like filled polygons per frame (building footprints, blocks, parks, lakes and a
// few large areas running off screen), opaque and translucent, and whole-frame rectangle fills. The
// map frame (end of the file) draws 16 map tiles of 256 x 256 turned by 30 degrees, the 2000 polygons
// and a 10,000-point track 5 pixels wide with round joins, with the rasterizer, with pixman and with
// cairo's image backend on the same RGB565 buffer; aliased against aliased, antialiased against
// antialiased. Before timing, one frame of each side is compared pixel by pixel (end of the file).
//
// pixman fills trapezoids, not polygons: the frame's polygons are cut into trapezoids at every
// vertex row (they are simple polygons, so edges never cross inside a band). The pixman figures are
// given with that tessellation done once outside the loop (raster work only) and done every frame
// (what a caller holding polygons pays). PIXMAN_a1 masks are aliased like PolygonY; PIXMAN_a8 masks
// are antialiased, compared with PolygonY's antialiased edges. Each pixman tile is composited into
// the part of the frame its turned rectangle covers, leaving the rest alone as the rasterizer does.
//
// Built with the engine when ORVAN_BENCH is on; needs pixman-1 and cairo (Debian libpixman-1-dev,
// libcairo2-dev).
#include <benchmark/benchmark.h>

#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "bench_pairs.h"
#include "graphics/rasterizer16.h"

namespace {

constexpr int kAncho = 800;
constexpr int kAlto = 480;
constexpr int kPoligonos = 2000;
constexpr int kTranslucido = 160; // the translucent level of the translucent polygons (of 255)

// What one frame of ours and one of the peer may differ by (see the checks at the end): the largest
// channel difference of a pixel that still matches (of 255), and the share of the frame's pixels
// that may lack a match. The shares are about twice what the sides were found to differ by.
constexpr int kTolerancia = 8;              // aliased: one step of 565 red or blue
constexpr int kToleranciaTranslucido = 24;  // layers of translucent blending, each rounded its own way
constexpr int kToleranciaAA = 48;           // edge coverage, estimated differently
constexpr double kPartePoligonos = 0.001;   // 149 pixels found
constexpr double kPartePoligonosAA = 0.005; // 708
constexpr double kParteTranslucido = 0.001; // 209
constexpr double kParteMapa = 0.003;        // 517 against pixman, 340 against cairo
constexpr double kParteMapaAA = 0.015;      // 2676 against pixman, 2825 against cairo

struct Poligono {
    std::vector<TPointIG> pts;
    uint16_t color565;
    pixman_color_t color;
};

// 2000 star-shaped (hence simple) polygons of map-like sizes, fixed by the seed.
const std::vector<Poligono>& Escena() {
    static const std::vector<Poligono> escena = [] {
        std::mt19937 rng(20261213);
        auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
        std::vector<Poligono> v;
        v.reserve(kPoligonos);
        for (int i = 0; i < kPoligonos; ++i) {
            const int clase = int(uni(0, 100));
            int n;
            double radio;
            if (clase < 70) { // buildings
                n = 4 + int(uni(0, 5));
                radio = uni(3, 14);
            } else if (clase < 95) { // blocks, parks, lakes
                n = 10 + int(uni(0, 30));
                radio = uni(15, 70);
            } else { // large areas, partly off screen
                n = 40 + int(uni(0, 160));
                radio = uni(120, 400);
            }
            const double cx = uni(-50, kAncho + 50), cy = uni(-50, kAlto + 50);
            std::vector<double> angulos(static_cast<size_t>(n));
            for (double& a : angulos)
                a = uni(0, 2 * M_PI);
            std::sort(angulos.begin(), angulos.end());
            Poligono p;
            for (double a : angulos) {
                const double r = radio * uni(0.55, 1.0);
                p.pts.emplace_back(int32_t(std::lround(cx + r * std::cos(a))),
                                   int32_t(std::lround(cy + r * std::sin(a))));
            }
            const int R = int(uni(60, 250)), G = int(uni(60, 250)), B = int(uni(60, 250));
            p.color565 = TColorIG(R, G, B).Col16bits_565();
            p.color = pixman_color_t{uint16_t(R * 257), uint16_t(G * 257), uint16_t(B * 257), 0xFFFF};
            v.push_back(std::move(p));
        }
        return v;
    }();
    return escena;
}

// Trapezoids of one simple polygon: for each band between consecutive vertex rows, the edges
// crossing the band, sorted by x at mid band, taken in pairs.
void Teselado(const std::vector<TPointIG>& pts, std::vector<pixman_trapezoid_t>& out) {
    const size_t n = pts.size();
    std::vector<int32_t> ys;
    ys.reserve(n);
    for (const TPointIG& p : pts)
        ys.push_back(p.y);
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    struct Lado {
        double xm;
        pixman_line_fixed_t linea;
    };
    std::vector<Lado> lados;
    for (size_t b = 0; b + 1 < ys.size(); ++b) {
        const int32_t y0 = ys[b], y1 = ys[b + 1];
        const double ym = 0.5 * (y0 + y1);
        lados.clear();
        for (size_t i = 0; i < n; ++i) {
            const TPointIG& a = pts[i];
            const TPointIG& c = pts[(i + 1) % n];
            if (std::min(a.y, c.y) > y0 || std::max(a.y, c.y) < y1 || a.y == c.y) continue;
            const double xm = a.x + (ym - a.y) * double(c.x - a.x) / double(c.y - a.y);
            const TPointIG& top = a.y < c.y ? a : c;
            const TPointIG& bot = a.y < c.y ? c : a;
            lados.push_back(Lado{xm,
                                 {{pixman_int_to_fixed(top.x), pixman_int_to_fixed(top.y)},
                                  {pixman_int_to_fixed(bot.x), pixman_int_to_fixed(bot.y)}}});
        }
        std::sort(lados.begin(), lados.end(), [](const Lado& a, const Lado& b) { return a.xm < b.xm; });
        for (size_t k = 0; k + 1 < lados.size(); k += 2)
            out.push_back(pixman_trapezoid_t{pixman_int_to_fixed(y0), pixman_int_to_fixed(y1), lados[k].linea,
                                             lados[k + 1].linea});
    }
}

// The polygons' trapezoids and colours at a level of opacity (255 opaque); pixman's colours are
// premultiplied.
struct EscenaPixman {
    std::vector<std::vector<pixman_trapezoid_t>> traps;
    std::vector<pixman_image_t*> colores;
    explicit EscenaPixman(int alpha) {
        for (const Poligono& p : Escena()) {
            traps.emplace_back();
            Teselado(p.pts, traps.back());
            const pixman_color_t c{uint16_t(p.color.red * alpha / 255), uint16_t(p.color.green * alpha / 255),
                                   uint16_t(p.color.blue * alpha / 255), uint16_t(alpha * 257)};
            colores.push_back(pixman_image_create_solid_fill(&c));
        }
    }
    ~EscenaPixman() {
        for (pixman_image_t* c : colores)
            pixman_image_unref(c);
    }
};

struct Marco {
    std::vector<uint16_t> pix = std::vector<uint16_t>(size_t(kAncho) * kAlto, 0);
};

// ---- Painters ---------------------------------------------------------------------------------
//
// Each draws one frame into the frame it is given; the benchmarks repeat Frame() over the same
// frame, and the checks draw one frame each from black and compare the pixels.

void Contadores(benchmark::State& state) {
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Repeats the painter's frame.
template <class P, class... A> void Frames(benchmark::State& state, A... args) {
    Marco m;
    P painter(m, args...);
    for (auto _ : state) {
        painter.Frame();
        benchmark::DoNotOptimize(m.pix.data());
        benchmark::ClobberMemory();
    }
    Contadores(state);
}

// One frame from black.
template <class P, class... A> std::vector<uint16_t> OneFrame(A... args) {
    Marco m;
    {
        P painter(m, args...);
        painter.Frame();
    }
    return m.pix;
}

// alpha: 0 opaque, else the translucent level (1..254).
struct PolygonsOurs {
    PolygonsOurs(Marco& m, bool aa, int alpha) : aa(aa), alpha(alpha) { r.Init16(kAncho, kAlto, 565, m.pix.data()); }
    void Frame() {
        for (const Poligono& p : Escena())
            r.PolygonY(p.pts.data(), int32_t(p.pts.size()), p.color565, aa, alpha);
    }
    bool aa;
    int alpha;
    TRasterizerZVK16s r;
};

// The polygons as pixman trapezoids, tessellated once (or every frame), opaque or translucent.
struct PolygonsPixman {
    PolygonsPixman(Marco& m, bool aa, bool tessellate, int alpha)
        : mascara(aa ? PIXMAN_a8 : PIXMAN_a1), tessellate(tessellate), scene(alpha ? Translucent() : Opaque()) {
        dst = pixman_image_create_bits(PIXMAN_r5g6b5, kAncho, kAlto, reinterpret_cast<uint32_t*>(m.pix.data()),
                                       kAncho * 2);
    }
    ~PolygonsPixman() { pixman_image_unref(dst); }
    void Frame() {
        const auto& escena = Escena();
        for (size_t i = 0; i < escena.size(); ++i) {
            const std::vector<pixman_trapezoid_t>* t = &scene.traps[i];
            if (tessellate) {
                traps.clear();
                Teselado(escena[i].pts, traps);
                t = &traps;
            }
            pixman_composite_trapezoids(PIXMAN_OP_OVER, scene.colores[i], dst, mascara, 0, 0, 0, 0, int(t->size()),
                                        t->data());
        }
    }
    static const EscenaPixman& Opaque() {
        static const EscenaPixman e(255);
        return e;
    }
    static const EscenaPixman& Translucent() {
        static const EscenaPixman e(kTranslucido);
        return e;
    }
    pixman_format_code_t mascara;
    bool tessellate;
    const EscenaPixman& scene;
    pixman_image_t* dst;
    std::vector<pixman_trapezoid_t> traps;
};

constexpr uint16_t kRelleno = 0x4A69; // the colour of the fill checks

struct FillOurs {
    explicit FillOurs(Marco& m) { r.Init16(kAncho, kAlto, 565, m.pix.data()); }
    void Frame() { r.Rectangle(TRectIG(0, 0, kAncho, kAlto), color); }
    uint16_t color = kRelleno;
    TRasterizerZVK16s r;
};

struct FillPixman {
    explicit FillPixman(Marco& m) : pix(m.pix.data()) {}
    void Frame() { pixman_fill(reinterpret_cast<uint32_t*>(pix), kAncho / 2, 16, 0, 0, kAncho, kAlto, kRelleno); }
    uint16_t* pix;
};

constexpr int kLadoTesela = 256;
constexpr int kTeselas = 16;
constexpr int kPuntosTraza = 10000;
constexpr int kAnchoTraza = 5;
constexpr double kGiroTeselas = M_PI / 6;

struct Teselas {
    std::vector<std::vector<uint16_t>> pix;
    Teselas() {
        for (int t = 0; t < kTeselas; ++t) {
            std::vector<uint16_t> p(size_t(kLadoTesela) * kLadoTesela);
            for (int y = 0; y < kLadoTesela; ++y)
                for (int x = 0; x < kLadoTesela; ++x) {
                    TColorIG c(236 - t * 3, 226, 205 + t * 2);
                    if (x % 32 < 3 || y % 32 < 3) c = TColorIG(255, 255, 255);
                    p[size_t(y) * kLadoTesela + size_t(x)] = c.Col16bits_565();
                }
            pix.push_back(std::move(p));
        }
    }
};

const Teselas& LasTeselas() {
    static const Teselas t;
    return t;
}

// Tile t as a matrix from its pixels to the frame: 4 x 4 grid about the frame's centre, turned.
TMatriz3 MatrizTesela(int t) {
    const double ox = (t % 4 - 2) * kLadoTesela, oy = (t / 4 - 2) * kLadoTesela;
    TMatriz3 m = TMatriz3::Translation(vector2D(kAncho / 2.0, kAlto / 2.0));
    m *= TMatriz3::Rotation(kGiroTeselas);
    m *= TMatriz3::Translation(vector2D(ox, oy));
    return m;
}

const std::vector<TPointIG>& Traza() {
    static const std::vector<TPointIG> traza = [] {
        std::mt19937 rng(4242);
        std::normal_distribution<double> giro(0.0, 0.35);
        std::vector<TPointIG> v;
        double x = kAncho / 2.0, y = kAlto / 2.0, rumbo = 0.3;
        for (int i = 0; i < kPuntosTraza; ++i) {
            rumbo += giro(rng);
            x += 4.0 * std::cos(rumbo);
            y += 4.0 * std::sin(rumbo);
            if (x < 5 || x > kAncho - 5) {
                rumbo = M_PI - rumbo;
                x = std::clamp(x, 5.0, kAncho - 5.0);
            }
            if (y < 5 || y > kAlto - 5) {
                rumbo = -rumbo;
                y = std::clamp(y, 5.0, kAlto - 5.0);
            }
            v.emplace_back(int32_t(std::lround(x)), int32_t(std::lround(y)));
        }
        return v;
    }();
    return traza;
}

// The track as pixman triangles: a quad per segment, a fan per join.
void TrianguloTraza(std::vector<pixman_triangle_t>& out) {
    const auto& t = Traza();
    const double r = kAnchoTraza / 2.0;
    auto fx = [](double v) { return pixman_double_to_fixed(v); };
    auto tri = [&](double ax, double ay, double bx, double by, double cx, double cy) {
        out.push_back(pixman_triangle_t{{fx(ax), fx(ay)}, {fx(bx), fx(by)}, {fx(cx), fx(cy)}});
    };
    for (size_t i = 1; i < t.size(); ++i) {
        const double x0 = t[i - 1].x + 0.5, y0 = t[i - 1].y + 0.5, x1 = t[i].x + 0.5, y1 = t[i].y + 0.5;
        const double dx = x1 - x0, dy = y1 - y0, l = std::hypot(dx, dy);
        if (l == 0) continue;
        const double nx = -dy / l * r, ny = dx / l * r;
        tri(x0 + nx, y0 + ny, x0 - nx, y0 - ny, x1 + nx, y1 + ny);
        tri(x0 - nx, y0 - ny, x1 - nx, y1 - ny, x1 + nx, y1 + ny);
    }
    constexpr int kLados = 12;
    for (size_t i = 1; i + 1 < t.size(); ++i) {
        const double cx = t[i].x + 0.5, cy = t[i].y + 0.5;
        for (int k = 0; k < kLados; ++k) {
            const double a0 = 2 * M_PI * k / kLados, a1 = 2 * M_PI * (k + 1) / kLados;
            tri(cx, cy, cx + r * std::cos(a0), cy + r * std::sin(a0), cx + r * std::cos(a1), cy + r * std::sin(a1));
        }
    }
}

// ---- The map frame ---------------------------------------------------------------------------

// The rasterizer: tiles by BltMatrix, polygons by PolygonY, the track by Polyline (aliased) or
// PolylineAA (antialiased; its round joins start at width 5).
struct MapOurs {
    MapOurs(Marco& m, bool aa) : aa(aa), fuentes(kTeselas) {
        r.Init16(kAncho, kAlto, 565, m.pix.data());
        for (int t = 0; t < kTeselas; ++t)
            fuentes[size_t(t)].Init16(kLadoTesela, kLadoTesela, 565,
                                      const_cast<uint16_t*>(LasTeselas().pix[size_t(t)].data()));
        r.SetPenColor(TColorIG(200, 0, 200));
        r.SetLineWidth(kAnchoTraza);
        r.SetLineStyle(0);
    }
    void Frame() { Parts(true, true, true); }
    void Parts(bool tiles, bool polygons, bool track) {
        if (tiles)
            for (int t = 0; t < kTeselas; ++t)
                r.BltMatrix(r.GetClientRect(), TRectIG(0, 0, kLadoTesela, kLadoTesela), fuentes[size_t(t)],
                            MatrizTesela(t), nullptr, 255);
        if (polygons)
            for (const Poligono& p : Escena())
                r.PolygonY(p.pts.data(), int32_t(p.pts.size()), p.color565, aa, 0);
        if (track && aa) r.PolylineAA(Traza().data(), int32_t(Traza().size()), false);
        if (track && !aa) r.Polyline(Traza().data(), int32_t(Traza().size()), false, nullptr);
    }
    bool aa;
    TRasterizerZVK16s r;
    std::vector<TRasterizerZVK16> fuentes;
};

// pixman: each tile composited (OVER, nearest) into the frame's part its turned rectangle covers,
// the polygons as trapezoids tessellated once, the track as triangles; a1 masks aliased, a8
// antialiased.
struct MapPixman {
    MapPixman(Marco& m, bool aa) : mascara(aa ? PIXMAN_a8 : PIXMAN_a1), scene(PolygonsPixman::Opaque()) {
        dst = pixman_image_create_bits(PIXMAN_r5g6b5, kAncho, kAlto, reinterpret_cast<uint32_t*>(m.pix.data()),
                                       kAncho * 2);
        for (int t = 0; t < kTeselas; ++t) {
            pixman_image_t* img = pixman_image_create_bits(
                PIXMAN_r5g6b5, kLadoTesela, kLadoTesela,
                reinterpret_cast<uint32_t*>(const_cast<uint16_t*>(LasTeselas().pix[size_t(t)].data())),
                kLadoTesela * 2);
            // pixman maps destination to source: the inverse of the tile's matrix.
            const TMatriz3 mt = MatrizTesela(t);
            TMatriz3 inv;
            mt.Inverse(inv);
            pixman_transform_t tr;
            pixman_transform_init_identity(&tr);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    tr.matrix[i][j] = pixman_double_to_fixed(inv.m[i][j]);
            pixman_image_set_transform(img, &tr);
            pixman_image_set_filter(img, PIXMAN_FILTER_NEAREST, nullptr, 0);
            fuentes.push_back(img);
            // The frame's rectangle that holds the turned tile.
            double x0 = kAncho, y0 = kAlto, x1 = 0, y1 = 0;
            for (int c = 0; c < 4; ++c) {
                const double sx = (c & 1) * kLadoTesela, sy = (c >> 1) * kLadoTesela;
                const double dx = mt.m[0][0] * sx + mt.m[0][1] * sy + mt.m[0][2];
                const double dy = mt.m[1][0] * sx + mt.m[1][1] * sy + mt.m[1][2];
                x0 = std::min(x0, dx);
                y0 = std::min(y0, dy);
                x1 = std::max(x1, dx);
                y1 = std::max(y1, dy);
            }
            const int bx = std::max(0, int(std::floor(x0))), by = std::max(0, int(std::floor(y0)));
            const int ex = std::min(kAncho, int(std::ceil(x1)) + 1), ey = std::min(kAlto, int(std::ceil(y1)) + 1);
            cajas.push_back({bx, by, std::max(0, ex - bx), std::max(0, ey - by)});
        }
        TrianguloTraza(traza);
        const pixman_color_t magenta{uint16_t(200 * 257), 0, uint16_t(200 * 257), 0xFFFF};
        colorTraza = pixman_image_create_solid_fill(&magenta);
    }
    ~MapPixman() {
        for (pixman_image_t* img : fuentes)
            pixman_image_unref(img);
        pixman_image_unref(colorTraza);
        pixman_image_unref(dst);
    }
    void Frame() {
        for (size_t t = 0; t < fuentes.size(); ++t) {
            const Caja& c = cajas[t];
            if (c.w > 0 && c.h > 0)
                pixman_image_composite32(PIXMAN_OP_OVER, fuentes[t], nullptr, dst, c.x, c.y, 0, 0, c.x, c.y, c.w, c.h);
        }
        for (size_t i = 0; i < scene.traps.size(); ++i)
            pixman_composite_trapezoids(PIXMAN_OP_OVER, scene.colores[i], dst, mascara, 0, 0, 0, 0,
                                        int(scene.traps[i].size()), scene.traps[i].data());
        pixman_composite_triangles(PIXMAN_OP_OVER, colorTraza, dst, mascara, 0, 0, 0, 0, int(traza.size()),
                                   traza.data());
    }
    struct Caja {
        int x, y, w, h;
    };
    pixman_format_code_t mascara;
    const EscenaPixman& scene;
    pixman_image_t* dst;
    std::vector<pixman_image_t*> fuentes;
    std::vector<Caja> cajas;
    std::vector<pixman_triangle_t> traza;
    pixman_image_t* colorTraza;
};

// cairo's image backend on the same frame, with its antialiasing on or off for everything drawn.
struct MapCairo {
    MapCairo(Marco& m, bool aa) {
        sup = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(m.pix.data()),
                                                  CAIRO_FORMAT_RGB16_565, kAncho, kAlto, kAncho * 2);
        cr = cairo_create(sup);
        cairo_set_antialias(cr, aa ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        for (int t = 0; t < kTeselas; ++t)
            fuentes.push_back(cairo_image_surface_create_for_data(
                reinterpret_cast<unsigned char*>(const_cast<uint16_t*>(LasTeselas().pix[size_t(t)].data())),
                CAIRO_FORMAT_RGB16_565, kLadoTesela, kLadoTesela, kLadoTesela * 2));
    }
    ~MapCairo() {
        for (cairo_surface_t* f : fuentes)
            cairo_surface_destroy(f);
        cairo_destroy(cr);
        cairo_surface_destroy(sup);
    }
    void Frame() {
        const auto& traza = Traza();
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        for (int t = 0; t < kTeselas; ++t) {
            const TMatriz3 mt = MatrizTesela(t);
            cairo_save(cr);
            cairo_matrix_t cm;
            cairo_matrix_init(&cm, mt.m[0][0], mt.m[1][0], mt.m[0][1], mt.m[1][1], mt.m[0][2], mt.m[1][2]);
            cairo_transform(cr, &cm);
            cairo_set_source_surface(cr, fuentes[size_t(t)], 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_rectangle(cr, 0, 0, kLadoTesela, kLadoTesela);
            cairo_fill(cr);
            cairo_restore(cr);
        }
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        for (const Poligono& p : Escena()) {
            cairo_move_to(cr, p.pts[0].x + 0.5, p.pts[0].y + 0.5);
            for (size_t i = 1; i < p.pts.size(); ++i)
                cairo_line_to(cr, p.pts[i].x + 0.5, p.pts[i].y + 0.5);
            cairo_close_path(cr);
            cairo_set_source_rgb(cr, p.color.red / 65535.0, p.color.green / 65535.0, p.color.blue / 65535.0);
            cairo_fill(cr);
        }
        cairo_move_to(cr, traza[0].x + 0.5, traza[0].y + 0.5);
        for (size_t i = 1; i < traza.size(); ++i)
            cairo_line_to(cr, traza[i].x + 0.5, traza[i].y + 0.5);
        cairo_set_source_rgb(cr, 200 / 255.0, 0, 200 / 255.0);
        cairo_set_line_width(cr, kAnchoTraza);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        cairo_surface_flush(sup);
    }
    cairo_surface_t* sup;
    cairo_t* cr;
    std::vector<cairo_surface_t*> fuentes;
};

// ---- Benchmarks -------------------------------------------------------------------------------

void BM_Polygons_Ours(benchmark::State& state, bool aa, int alpha) {
    Frames<PolygonsOurs>(state, aa, alpha);
}
void BM_Polygons_Pixman(benchmark::State& state, bool aa, bool tessellate, int alpha) {
    Frames<PolygonsPixman>(state, aa, tessellate, alpha);
}
BENCHMARK_CAPTURE(BM_Polygons_Ours, aliased, false, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Polygons_Pixman, a1, false, false, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Polygons_Pixman, a1_tessellating, false, true, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Polygons_Ours, antialiased, true, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Polygons_Pixman, a8, true, false, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Polygons_Pixman, a8_tessellating, true, true, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Polygons_Ours, translucent, false, kTranslucido)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Polygons_Pixman, a1_translucent, false, false, kTranslucido)->Unit(benchmark::kMillisecond);

void BM_Fill_Ours(benchmark::State& state) {
    Frames<FillOurs>(state);
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(state.iterations()) * kAncho * kAlto / 1e6, benchmark::Counter::kIsRate);
}
void BM_Fill_Pixman(benchmark::State& state) {
    Frames<FillPixman>(state);
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(state.iterations()) * kAncho * kAlto / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Fill_Ours);
BENCHMARK(BM_Fill_Pixman);

void BM_MapFrame_Ours(benchmark::State& state, bool aa) {
    Frames<MapOurs>(state, aa);
}
void BM_MapFrame_Pixman(benchmark::State& state, bool aa) {
    Frames<MapPixman>(state, aa);
}
void BM_MapFrame_Cairo(benchmark::State& state, bool aa) {
    Frames<MapCairo>(state, aa);
}
BENCHMARK_CAPTURE(BM_MapFrame_Ours, aliased, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MapFrame_Pixman, a1, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MapFrame_Cairo, aliased, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MapFrame_Ours, antialiased, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MapFrame_Pixman, a8, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MapFrame_Cairo, antialiased, true)->Unit(benchmark::kMillisecond);

// The parts of the rasterizer's antialiased frame, to see where its time goes (no peer).
void BM_MapFrame_Ours_Part(benchmark::State& state) {
    const int parte = int(state.range(0));
    Marco m;
    MapOurs mapa(m, true);
    for (auto _ : state) {
        mapa.Parts(parte == 0, parte == 1, parte == 2);
        benchmark::DoNotOptimize(m.pix.data());
        benchmark::ClobberMemory();
    }
    Contadores(state);
}
BENCHMARK(BM_MapFrame_Ours_Part)->ArgName("tiles0_polygons1_track2")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// ---- Result checks ------------------------------------------------------------------------------
//
// One frame each from black, compared pixel by pixel. Two rasterizers never agree on every edge: a
// pixel matches when the other frame has a pixel within one row and column whose channels are close
// (the tolerances at the top of the file), and a frame agrees when few enough pixels lack a match. A
// missing tile or large polygon, or a cleared rectangle, leaves far more pixels without one.

constexpr size_t kPixeles = size_t(kAncho) * kAlto;

orvan_bench::Verdict Mismos(const std::vector<uint16_t>& ours, const std::vector<uint16_t>& peer, double share,
                            int tolerancia = kTolerancia) {
    return orvan_bench::SamePixels565(ours.data(), peer.data(), kAncho, kAlto, tolerancia, 1, size_t(share * kPixeles));
}

const bool kPairs =
    orvan_bench::Pair("2000 polygons, aliased", "BM_Polygons_Ours/aliased", "BM_Polygons_Pixman/a1", "pixman a1",
                      [] {
                          return Mismos(OneFrame<PolygonsOurs>(false, 0), OneFrame<PolygonsPixman>(false, false, 0),
                                        kPartePoligonos);
                      }) &&
    orvan_bench::Pair("2000 polygons, aliased, tessellated each frame", "BM_Polygons_Ours/aliased",
                      "BM_Polygons_Pixman/a1_tessellating", "pixman a1",
                      [] {
                          return Mismos(OneFrame<PolygonsOurs>(false, 0), OneFrame<PolygonsPixman>(false, true, 0),
                                        kPartePoligonos);
                      }) &&
    orvan_bench::Pair("2000 polygons, antialiased", "BM_Polygons_Ours/antialiased", "BM_Polygons_Pixman/a8",
                      "pixman a8",
                      [] {
                          return Mismos(OneFrame<PolygonsOurs>(true, 0), OneFrame<PolygonsPixman>(true, false, 0),
                                        kPartePoligonosAA, kToleranciaAA);
                      }) &&
    orvan_bench::Pair("2000 polygons, antialiased, tessellated each frame", "BM_Polygons_Ours/antialiased",
                      "BM_Polygons_Pixman/a8_tessellating", "pixman a8",
                      [] {
                          return Mismos(OneFrame<PolygonsOurs>(true, 0), OneFrame<PolygonsPixman>(true, true, 0),
                                        kPartePoligonosAA, kToleranciaAA);
                      }) &&
    orvan_bench::Pair("2000 translucent polygons", "BM_Polygons_Ours/translucent", "BM_Polygons_Pixman/a1_translucent",
                      "pixman a1",
                      [] {
                          return Mismos(OneFrame<PolygonsOurs>(false, kTranslucido),
                                        OneFrame<PolygonsPixman>(false, false, kTranslucido), kParteTranslucido,
                                        kToleranciaTranslucido);
                      }) &&
    orvan_bench::Pair("fill an 800 x 480 frame", "BM_Fill_Ours", "BM_Fill_Pixman", "pixman_fill",
                      [] { return Mismos(OneFrame<FillOurs>(), OneFrame<FillPixman>(), 0.0); }) &&
    orvan_bench::Pair("map frame, aliased", "BM_MapFrame_Ours/aliased", "BM_MapFrame_Pixman/a1", "pixman a1",
                      [] { return Mismos(OneFrame<MapOurs>(false), OneFrame<MapPixman>(false), kParteMapa); }) &&
    orvan_bench::Pair("map frame, aliased (cairo)", "BM_MapFrame_Ours/aliased", "BM_MapFrame_Cairo/aliased", "cairo",
                      [] { return Mismos(OneFrame<MapOurs>(false), OneFrame<MapCairo>(false), kParteMapa); }) &&
    orvan_bench::Pair(
        "map frame, antialiased", "BM_MapFrame_Ours/antialiased", "BM_MapFrame_Pixman/a8", "pixman a8",
        [] { return Mismos(OneFrame<MapOurs>(true), OneFrame<MapPixman>(true), kParteMapaAA, kToleranciaAA); }) &&
    orvan_bench::Pair(
        "map frame, antialiased (cairo)", "BM_MapFrame_Ours/antialiased", "BM_MapFrame_Cairo/antialiased", "cairo",
        [] { return Mismos(OneFrame<MapOurs>(true), OneFrame<MapCairo>(true), kParteMapaAA, kToleranciaAA); });

} // namespace
