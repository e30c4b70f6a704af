// One million pixels of a map calibrated on a UTM grid (the Monaco relief of tests/data/maps) taken to
// degrees and back through the map object, against PROJ ("+proj=utm +zone=32", proj_trans_generic) with
// the same affine transforms applied by hand on the same pixels. Needs PROJ (Debian libproj-dev); the
// datum table comes from the program's data folder (ORVAN_DATA_DIR).
#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_pairs.h"
#include "geodesy/datums.h"
#include "maps/map.h"

namespace {

// Motor and Par index their four output vectors up to this count with no bounds check, so a caller
// must size each vector to at least kPuntos first.
constexpr int kPuntos = 1000000;
// Pi / 180. PROJ gives and takes radians for this definition, while the map object answers in
// degrees; Par divides by this to compare like with like.
constexpr double kGradARad = 0.017453292519943295;
// Zone 32 without +south means the northern hemisphere, matching the "32,...,N" grid points of the
// calibration below.
constexpr const char* kDefinicionPROJ = "+proj=utm +zone=32 +ellps=WGS84";
// The UTM calibration of tests/data/maps/monaco_utm.map (a 96 x 60 picture).
constexpr const char* kMapa =
    "OziExplorer Map Data File Version 2.2\r\nMonaco relief\r\nmonaco.png\r\n1 ,Map Code,\r\n"
    "WGS 84,WGS 84,   0.0000,   0.0000,WGS 84\r\nReserved 1\r\nReserved 2\r\nMagnetic Variation,,,E\r\n"
    "Map Projection,(UTM) Universal Transverse Mercator,PolyCal,No,AutoCalOnly,No,BSBUseWPX,No\r\n"
    "Point01,xy,    0,    0,in, deg,,,N,,,E, grid,32,369562.1159,4846539.3182,N\r\n"
    "Point02,xy,   96,    0,in, deg,,,N,,,E, grid,32,376001.9080,4846416.4288,N\r\n"
    "Point03,xy,   96,   60,in, deg,,,N,,,E, grid,32,375898.6673,4840863.2052,N\r\n"
    "Point04,xy,    0,   60,in, deg,,,N,,,E, grid,32,369453.5105,4840986.0848,N\r\n"
    "Projection Setup,,,,,,,,,,\r\nIWH,Map Image Width/Height,96,60\r\n";

// The map and the pixels both engines share. The datum table is loaded before the map is read, and
// a failure of either ends the process, since there would be nothing to measure.
struct Datos {
    TMapa mapa;
    std::vector<double> px, py;
    Datos() {
        DString error;
        if (ListaDatums().Numero() == 0 && !ListaDatums().Lee(error)) {
            std::fprintf(stderr, "datum table: %s\n", error.c_str());
            std::exit(1);
        }
        const std::string ruta = orvan_bench::TempFile("monaco_utm.map");
        if (FILE* f = std::fopen(ruta.c_str(), "wb")) {
            std::fputs(kMapa, f);
            std::fclose(f);
        }
        if (!mapa.Lee_OziMap(TStringNomFitx(ruta.c_str()), error)) {
            std::fprintf(stderr, "map: %s\n", error.c_str());
            std::exit(1);
        }
        // The fixed seed gives the same pixels in each run. The unsigned product wraps modulo
        // 2^32; dropping the low 8 bits leaves 24, and dividing by 2^24 gives a fraction in [0,
        // 1). The first step yields 3554416254, then 13884438, about 0.8276, so the first px is
        // about 79.45 of 96.
        uint32_t semilla = 12345;
        for (int i = 0; i < kPuntos; ++i) {
            semilla = semilla * 1103515245u + 12345u;
            px.push_back((semilla >> 8) / 16777216.0 * 96.0);
            semilla = semilla * 1103515245u + 12345u;
            py.push_back((semilla >> 8) / 16777216.0 * 60.0);
        }
    }
};

// Built on the first call, so the benchmarks call it once before their loops to keep the map
// reading out of the timing.
Datos& D() {
    static Datos d;
    return d;
}

// The engine: pixel to degrees and back, through the map.
void Motor(std::vector<double>& lon, std::vector<double>& lat, std::vector<double>& x, std::vector<double>& y) {
    Datos& d = D();
    for (int i = 0; i < kPuntos; ++i) {
        TPuntoCoordE c;
        // The map's own datum goes into both calls, so the degrees are read back in the datum they
        // were given in.
        d.mapa.Pixel_A_Coord(d.px[size_t(i)], d.py[size_t(i)], c, d.mapa.datum);
        lon[size_t(i)] = c.x;
        lat[size_t(i)] = c.y;
        double p[2] = {0, 0};
        d.mapa.Coord_A_Pixel(c, p, d.mapa.datum);
        x[size_t(i)] = p[0];
        y[size_t(i)] = p[1];
    }
}

// PROJ with the map's matrices applied by hand.
void Par(PJ* pj, std::vector<double>& lon, std::vector<double>& lat, std::vector<double>& x, std::vector<double>& y) {
    Datos& d = D();
    const TMatriz3& inv = d.mapa.matriz_inversa;
    const TMatriz3& m = d.mapa.matriz;
    for (size_t i = 0; i < size_t(kPuntos); ++i) {
        // Pixel rows grow downwards but the matrices take y growing upwards, so row 60 enters as
        // -60; the sign is turned back when y is written at the end.
        const double u = d.px[i], v = -d.py[i];
        lon[i] = inv.m[0][0] * u + inv.m[0][1] * v + inv.m[0][2];
        lat[i] = inv.m[1][0] * u + inv.m[1][1] * v + inv.m[1][2];
    }
    // Works in place on the whole batch: eastings and northings go in, longitudes and latitudes in
    // radians come out.
    proj_trans_generic(pj, PJ_INV, lon.data(), sizeof(double), kPuntos, lat.data(), sizeof(double), kPuntos, nullptr, 0,
                       0, nullptr, 0, 0);
    // Copied while still in radians, which the forward call needs; it overwrites its input, and
    // lon and lat must survive as results.
    x = lon;
    y = lat;
    proj_trans_generic(pj, PJ_FWD, x.data(), sizeof(double), kPuntos, y.data(), sizeof(double), kPuntos, nullptr, 0, 0,
                       nullptr, 0, 0);
    for (size_t i = 0; i < size_t(kPuntos); ++i) {
        // Both values are taken first because x[i] is overwritten before the y formula uses the
        // easting.
        const double e = x[i], n = y[i];
        x[i] = m.m[0][0] * e + m.m[0][1] * n + m.m[0][2];
        y[i] = -(m.m[1][0] * e + m.m[1][1] * n + m.m[1][2]);
        lon[i] /= kGradARad;
        lat[i] /= kGradARad;
    }
}

orvan_bench::Verdict Mismo() {
    std::vector<double> a(kPuntos), b(kPuntos), c(kPuntos), e(kPuntos);
    Motor(a, b, c, e);
    std::vector<double> pa(kPuntos), pb(kPuntos), pc(kPuntos), pe(kPuntos);
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* pj = proj_create(ctx, kDefinicionPROJ);
    if (!pj) {
        proj_context_destroy(ctx);
        return {false, "proj_create failed"};
    }
    Par(pj, pa, pb, pc, pe);
    proj_destroy(pj);
    proj_context_destroy(ctx);
    std::vector<double> ours, peer;
    for (size_t i = 0; i < size_t(kPuntos); ++i) {
        // Interleaved as longitude, latitude: pixel i sits at 2i and 2i + 1, two million values a
        // side.
        ours.insert(ours.end(), {a[i], b[i]});
        peer.insert(peer.end(), {pa[i], pb[i]});
    }
    return orvan_bench::SameValues("longitude and latitude", ours.data(), peer.data(), ours.size(), 1e-9, "deg");
}

// Initialised before main runs. The two strings repeat the benchmark function names, so a rename
// must change both places.
const bool kPar = orvan_bench::Pair("Map pixels to degrees and back, 1 million (UTM map)", "BM_Engine_MapPixels",
                                    "BM_PROJ_MapPixels", "PROJ", Mismo);

void BM_Engine_MapPixels(benchmark::State& state) {
    std::vector<double> a(kPuntos), b(kPuntos), c(kPuntos), e(kPuntos);
    D();
    for (auto _ : state) {
        Motor(a, b, c, e);
        benchmark::DoNotOptimize(c.data());
    }
    // One item is a pixel taken there and back, so 100 ms an iteration means 100 ns an item.
    state.SetItemsProcessed(state.iterations() * kPuntos);
}

void BM_PROJ_MapPixels(benchmark::State& state) {
    std::vector<double> a(kPuntos), b(kPuntos), c(kPuntos), e(kPuntos);
    D();
    // The context and projection are created once outside the loop, so only the transforms are
    // timed.
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* pj = proj_create(ctx, kDefinicionPROJ);
    for (auto _ : state) {
        Par(pj, a, b, c, e);
        benchmark::DoNotOptimize(c.data());
    }
    state.SetItemsProcessed(state.iterations() * kPuntos);
    proj_destroy(pj);
    proj_context_destroy(ctx);
}

} // namespace

BENCHMARK(BM_Engine_MapPixels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PROJ_MapPixels)->Unit(benchmark::kMillisecond);
