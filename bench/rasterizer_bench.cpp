// Fill rate and polygon throughput of the 16-bit rasterizer against pixman on an 800 x 480 RGB565
// frame: 2000 map-like filled polygons per frame (building footprints, blocks, parks, lakes and a
// few large areas running off screen), and whole-frame rectangle fills. The map frame (end of the
// file) draws 16 map tiles of 256 x 256 turned by 30 degrees, the 2000 polygons and a 10,000-point
// track 5 pixels wide with round joins, with the rasterizer, with pixman and with cairo's image
// backend on the same RGB565 buffer.
//
// pixman fills trapezoids, not polygons: the frame's polygons are cut into trapezoids at every
// vertex row (they are simple polygons, so edges never cross inside a band). The pixman figures are
// given with that tessellation done once outside the loop (raster work only) and done every frame
// (what a caller holding polygons pays). PIXMAN_a1 masks are aliased like PolygonY; PIXMAN_a8 masks
// are antialiased, compared with PolygonY's antialiased edges.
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

#include "graphics/rasterizer16.h"

namespace {

constexpr int kAncho = 800;
constexpr int kAlto = 480;
constexpr int kPoligonos = 2000;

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

struct EscenaPixman {
    std::vector<std::vector<pixman_trapezoid_t>> traps;
    std::vector<pixman_image_t*> colores;
    EscenaPixman() {
        for (const Poligono& p : Escena()) {
            traps.emplace_back();
            Teselado(p.pts, traps.back());
            colores.push_back(pixman_image_create_solid_fill(&p.color));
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

void Contadores(benchmark::State& state, int64_t poligonosPorFrame) {
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["polygons/s"] =
        benchmark::Counter(double(state.iterations() * poligonosPorFrame), benchmark::Counter::kIsRate);
}

// ---- Polygons ---------------------------------------------------------------------------------

void BM_Orvan_PolygonY(benchmark::State& state) {
    const bool aa = state.range(0) != 0;
    const auto& escena = Escena();
    Marco m;
    TRasterizerZVK16s r;
    r.Init16(kAncho, kAlto, 565, m.pix.data());
    for (auto _ : state) {
        for (const Poligono& p : escena)
            r.PolygonY(p.pts.data(), int32_t(p.pts.size()), p.color565, aa, 0);
        benchmark::DoNotOptimize(m.pix.data());
        benchmark::ClobberMemory();
    }
    Contadores(state, kPoligonos);
}
BENCHMARK(BM_Orvan_PolygonY)->ArgName("antialias")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Orvan_PolygonY_Translucent(benchmark::State& state) {
    const auto& escena = Escena();
    Marco m;
    TRasterizerZVK16s r;
    r.Init16(kAncho, kAlto, 565, m.pix.data());
    for (auto _ : state) {
        for (const Poligono& p : escena)
            r.PolygonY(p.pts.data(), int32_t(p.pts.size()), p.color565, false, 160);
        benchmark::DoNotOptimize(m.pix.data());
        benchmark::ClobberMemory();
    }
    Contadores(state, kPoligonos);
}
BENCHMARK(BM_Orvan_PolygonY_Translucent)->Unit(benchmark::kMillisecond);

// range(0): 0 = a1 mask (aliased), 1 = a8 mask (antialiased); range(1): tessellate every frame.
void BM_Pixman_Trapezoids(benchmark::State& state) {
    const pixman_format_code_t mascara = state.range(0) ? PIXMAN_a8 : PIXMAN_a1;
    const bool teselaCadaFrame = state.range(1) != 0;
    static const EscenaPixman pre;
    const auto& escena = Escena();
    Marco m;
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_r5g6b5, kAncho, kAlto, reinterpret_cast<uint32_t*>(m.pix.data()), kAncho * 2);
    std::vector<pixman_trapezoid_t> traps;
    for (auto _ : state) {
        for (size_t i = 0; i < escena.size(); ++i) {
            const std::vector<pixman_trapezoid_t>* t = &pre.traps[i];
            if (teselaCadaFrame) {
                traps.clear();
                Teselado(escena[i].pts, traps);
                t = &traps;
            }
            pixman_composite_trapezoids(PIXMAN_OP_OVER, pre.colores[i], dst, mascara, 0, 0, 0, 0, int(t->size()),
                                        t->data());
        }
        benchmark::DoNotOptimize(m.pix.data());
        benchmark::ClobberMemory();
    }
    pixman_image_unref(dst);
    Contadores(state, kPoligonos);
}
BENCHMARK(BM_Pixman_Trapezoids)
    ->ArgNames({"antialias", "tessellate"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

// ---- Fill rate --------------------------------------------------------------------------------

void BM_Orvan_FillFrame(benchmark::State& state) {
    Marco m;
    TRasterizerZVK16s r;
    r.Init16(kAncho, kAlto, 565, m.pix.data());
    uint16_t c = 0;
    for (auto _ : state) {
        r.Rectangle(TRectIG(0, 0, kAncho, kAlto), c++);
        benchmark::DoNotOptimize(m.pix.data());
        benchmark::ClobberMemory();
    }
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(state.iterations()) * kAncho * kAlto / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Orvan_FillFrame);

void BM_Pixman_FillFrame(benchmark::State& state) {
    Marco m;
    uint32_t c = 0;
    for (auto _ : state) {
        pixman_fill(reinterpret_cast<uint32_t*>(m.pix.data()), kAncho / 2, 16, 0, 0, kAncho, kAlto, c++ & 0xFFFF);
        benchmark::DoNotOptimize(m.pix.data());
        benchmark::ClobberMemory();
    }
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(state.iterations()) * kAncho * kAlto / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Pixman_FillFrame);

// ---- The map frame ---------------------------------------------------------------------------
//
// Tiles: 16 RGB565 tiles of 256 x 256 (a grid of streets over blocks), laid out 4 x 4 around the
// frame's centre and turned together by 30 degrees, nearest-pixel sampling. Track: 10,000 points of
// a smooth random walk kept inside the frame, 5 pixels wide, round joins. The rasterizer draws the
// track with PolylineAA (its round joins start at width 5); pixman strokes it as triangles (two per
// segment, a 12-sided fan per join); cairo strokes the path with round joins.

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

void ContadoresMapa(benchmark::State& state) {
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MapFrame_Orvan(benchmark::State& state) {
    const auto& escena = Escena();
    const auto& teselas = LasTeselas();
    const auto& traza = Traza();
    Marco m;
    TRasterizerZVK16s r;
    r.Init16(kAncho, kAlto, 565, m.pix.data());
    std::vector<TRasterizerZVK16> fuentes(kTeselas);
    for (int t = 0; t < kTeselas; ++t)
        fuentes[size_t(t)].Init16(kLadoTesela, kLadoTesela, 565, const_cast<uint16_t*>(teselas.pix[size_t(t)].data()));
    r.SetPenColor(TColorIG(200, 0, 200));
    r.SetLineWidth(kAnchoTraza);
    r.SetLineStyle(0);
    for (auto _ : state) {
        for (int t = 0; t < kTeselas; ++t)
            r.BltMatrix(r.GetClientRect(), TRectIG(0, 0, kLadoTesela, kLadoTesela), fuentes[size_t(t)], MatrizTesela(t),
                        nullptr, 255);
        for (const Poligono& p : escena)
            r.PolygonY(p.pts.data(), int32_t(p.pts.size()), p.color565, false, 0);
        r.PolylineAA(traza.data(), int32_t(traza.size()), false);
        benchmark::DoNotOptimize(m.pix.data());
        benchmark::ClobberMemory();
    }
    ContadoresMapa(state);
}
BENCHMARK(BM_MapFrame_Orvan)->Unit(benchmark::kMillisecond);

// The parts of the rasterizer's frame, to see where its time goes.
void BM_MapFrame_Orvan_Part(benchmark::State& state) {
    const int parte = int(state.range(0));
    const auto& escena = Escena();
    const auto& teselas = LasTeselas();
    const auto& traza = Traza();
    Marco m;
    TRasterizerZVK16s r;
    r.Init16(kAncho, kAlto, 565, m.pix.data());
    std::vector<TRasterizerZVK16> fuentes(kTeselas);
    for (int t = 0; t < kTeselas; ++t)
        fuentes[size_t(t)].Init16(kLadoTesela, kLadoTesela, 565, const_cast<uint16_t*>(teselas.pix[size_t(t)].data()));
    r.SetPenColor(TColorIG(200, 0, 200));
    r.SetLineWidth(kAnchoTraza);
    r.SetLineStyle(0);
    for (auto _ : state) {
        if (parte == 0)
            for (int t = 0; t < kTeselas; ++t)
                r.BltMatrix(r.GetClientRect(), TRectIG(0, 0, kLadoTesela, kLadoTesela), fuentes[size_t(t)],
                            MatrizTesela(t), nullptr, 255);
        if (parte == 1)
            for (const Poligono& p : escena)
                r.PolygonY(p.pts.data(), int32_t(p.pts.size()), p.color565, false, 0);
        if (parte == 2) r.PolylineAA(traza.data(), int32_t(traza.size()), false);
        if (parte == 3) r.Polyline(traza.data(), int32_t(traza.size()), false, nullptr);
        benchmark::DoNotOptimize(m.pix.data());
        benchmark::ClobberMemory();
    }
    ContadoresMapa(state);
}
BENCHMARK(BM_MapFrame_Orvan_Part)
    ->ArgName("tiles0_polygons1_trackAA2_track3")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond);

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

void BM_MapFrame_Pixman(benchmark::State& state) {
    const pixman_format_code_t mascara = state.range(0) ? PIXMAN_a8 : PIXMAN_a1;
    static const EscenaPixman pre;
    const auto& teselas = LasTeselas();
    Marco m;
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_r5g6b5, kAncho, kAlto, reinterpret_cast<uint32_t*>(m.pix.data()), kAncho * 2);
    std::vector<pixman_image_t*> fuentes;
    for (int t = 0; t < kTeselas; ++t) {
        pixman_image_t* img = pixman_image_create_bits(
            PIXMAN_r5g6b5, kLadoTesela, kLadoTesela,
            reinterpret_cast<uint32_t*>(const_cast<uint16_t*>(teselas.pix[size_t(t)].data())), kLadoTesela * 2);
        // pixman maps destination to source: the inverse of the tile's matrix.
        TMatriz3 inv;
        MatrizTesela(t).Inverse(inv);
        pixman_transform_t tr;
        pixman_transform_init_identity(&tr);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                tr.matrix[i][j] = pixman_double_to_fixed(inv.m[i][j]);
        pixman_image_set_transform(img, &tr);
        pixman_image_set_filter(img, PIXMAN_FILTER_NEAREST, nullptr, 0);
        fuentes.push_back(img);
    }
    std::vector<pixman_triangle_t> traza;
    TrianguloTraza(traza);
    const pixman_color_t magenta{uint16_t(200 * 257), 0, uint16_t(200 * 257), 0xFFFF};
    pixman_image_t* colorTraza = pixman_image_create_solid_fill(&magenta);
    for (auto _ : state) {
        for (pixman_image_t* img : fuentes)
            pixman_image_composite32(PIXMAN_OP_SRC, img, nullptr, dst, 0, 0, 0, 0, 0, 0, kAncho, kAlto);
        for (size_t i = 0; i < pre.traps.size(); ++i)
            pixman_composite_trapezoids(PIXMAN_OP_OVER, pre.colores[i], dst, mascara, 0, 0, 0, 0,
                                        int(pre.traps[i].size()), pre.traps[i].data());
        pixman_composite_triangles(PIXMAN_OP_OVER, colorTraza, dst, mascara, 0, 0, 0, 0, int(traza.size()),
                                   traza.data());
        benchmark::DoNotOptimize(m.pix.data());
        benchmark::ClobberMemory();
    }
    for (pixman_image_t* img : fuentes)
        pixman_image_unref(img);
    pixman_image_unref(colorTraza);
    pixman_image_unref(dst);
    ContadoresMapa(state);
}
BENCHMARK(BM_MapFrame_Pixman)->ArgName("antialias")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MapFrame_Cairo(benchmark::State& state) {
    const bool aa = state.range(0) != 0;
    const auto& escena = Escena();
    const auto& teselas = LasTeselas();
    const auto& traza = Traza();
    Marco m;
    cairo_surface_t* sup = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(m.pix.data()),
                                                               CAIRO_FORMAT_RGB16_565, kAncho, kAlto, kAncho * 2);
    cairo_t* cr = cairo_create(sup);
    cairo_set_antialias(cr, aa ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    std::vector<cairo_surface_t*> fuentes;
    for (int t = 0; t < kTeselas; ++t)
        fuentes.push_back(cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(const_cast<uint16_t*>(teselas.pix[size_t(t)].data())),
            CAIRO_FORMAT_RGB16_565, kLadoTesela, kLadoTesela, kLadoTesela * 2));
    for (auto _ : state) {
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
        for (const Poligono& p : escena) {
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
        benchmark::DoNotOptimize(m.pix.data());
        benchmark::ClobberMemory();
    }
    for (cairo_surface_t* f : fuentes)
        cairo_surface_destroy(f);
    cairo_destroy(cr);
    cairo_surface_destroy(sup);
    ContadoresMapa(state);
}
BENCHMARK(BM_MapFrame_Cairo)->ArgName("antialias")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
