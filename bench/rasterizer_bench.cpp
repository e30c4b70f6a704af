// Fill rate and polygon throughput of the 16-bit rasterizer against pixman on an 800 x 480 RGB565
// frame: 2000 map-like filled polygons per frame (building footprints, blocks, parks, lakes and a
// few large areas running off screen), and whole-frame rectangle fills.
//
// pixman fills trapezoids, not polygons: the frame's polygons are cut into trapezoids at every
// vertex row (they are simple polygons, so edges never cross inside a band). The pixman figures are
// given with that tessellation done once outside the loop (raster work only) and done every frame
// (what a caller holding polygons pays). PIXMAN_a1 masks are aliased like PolygonY; PIXMAN_a8 masks
// are antialiased, compared with PolygonY's antialiased edges.
//
// Built with the engine when ORVAN_BENCH is on; needs pixman-1 (Debian libpixman-1-dev).
#include <benchmark/benchmark.h>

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

} // namespace
