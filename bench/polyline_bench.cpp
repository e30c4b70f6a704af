// Point location and drawing of a 100,000-point track. Location: 1,000 searches of a point near the
// track (vertices and legs, with the progress along the line) by TPolilineaCoords::Localiza_Punto in
// the plane of a transverse Mercator, against GEOS (GEOSDistance for the nearest leg and GEOSProject for
// the progress; and with the line prepared, GEOSPreparedDistanceWithin) on the same planar line and
// points. Drawing: the track on an 800 x 480 software context, on the first paint (planar cache computed)
// and on later paints (cache reused). The datum table comes from the program's data folder
// (ORVAN_DATA_DIR).
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/dstring.h"
#include "bench_pairs.h"
#include "geodesy/datums.h"
#include "geodesy/idc_coord.h"
#include "geodesy/projection.h"
#include "graphics/rasterizer16.h"
#include "model/elements/polyline.h"

namespace {

constexpr int kPuntos = 100000;
constexpr int kBusquedas = 1000; // each search walks the whole line on both sides
constexpr double kMetrosGrado = 111319.49;

// A winding track without loops: eastward at about 10 m per point, swinging north and south.
struct Datos {
    TPolilineaCoords linea;
    uint16_t codigo = 0;
    std::vector<TPuntoCoord> consultas;
    std::vector<double> qx, qy; // the searched points in the plane
    Datos() {
        DString error;
        if (ListaDatums().Numero() == 0 && !ListaDatums().Lee(error)) {
            std::fprintf(stderr, "datum table: %s\n", error.c_str());
            std::exit(1);
        }
        TProyeccion tm;
        tm.Crea_TM(2.0);
        codigo = tm.GetCodigo();
        for (int i = 0; i < kPuntos; ++i) {
            const double x = i * 10.0;
            const double y = 3000.0 * std::sin(x / 5000.0);
            TPuntoCoord p;
            p.De_Doubles(2.0 + x / kMetrosGrado, 41.0 + y / kMetrosGrado);
            linea.puntos.push_back(p);
        }
        linea.PonFlag(TElementoGPS::kFlagVisible, true);
        linea.Calcula_Rect();
        linea.Proyecta(codigo, false);
        uint32_t semilla = 2718;
        auto aleatorio = [&semilla] {
            semilla = semilla * 1103515245u + 12345u;
            return (semilla >> 8) / 16777216.0;
        };
        for (int k = 0; k < kBusquedas; ++k) {
            const int i = 1 + int(aleatorio() * (kPuntos - 3));
            const double f = aleatorio();
            double ax, ay, bx, by;
            linea.puntos[size_t(i)].A_Doubles(ax, ay);
            linea.puntos[size_t(i + 1)].A_Doubles(bx, by);
            // Up to 15 m to the side of a leg.
            TPuntoCoord q;
            q.De_Doubles(ax + f * (bx - ax), ay + f * (by - ay) + (aleatorio() - 0.5) * 30.0 / kMetrosGrado);
            consultas.push_back(q);
            double xy[2];
            tm.Proyecta_Punto(q, xy);
            qx.push_back(xy[0]);
            qy.push_back(xy[1]);
        }
    }
};

Datos& D() {
    static Datos d;
    return d;
}

void Ours(std::vector<double>& progreso) {
    Datos& d = D();
    for (int k = 0; k < kBusquedas; ++k) {
        TBusquedaPosicion b;
        b.proyeccion = d.codigo;
        b.flags = 0x1 | 0x2 | 0x8;
        b.radio = 50.0f;
        progreso[size_t(k)] = d.linea.Localiza_Punto(d.consultas[size_t(k)], b) ? b.progreso : -1.0;
    }
}

struct Geos {
    GEOSContextHandle_t h = GEOS_init_r();
    GEOSGeometry* linea = nullptr;
    std::vector<GEOSGeometry*> puntos;
    Geos() {
        Datos& d = D();
        GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, kPuntos, 2);
        for (int i = 0; i < kPuntos; ++i)
            GEOSCoordSeq_setXY_r(h, s, unsigned(i), d.linea.planos[size_t(i)].x, d.linea.planos[size_t(i)].y);
        linea = GEOSGeom_createLineString_r(h, s);
        for (int k = 0; k < kBusquedas; ++k)
            puntos.push_back(GEOSGeom_createPointFromXY_r(h, d.qx[size_t(k)], d.qy[size_t(k)]));
    }
    ~Geos() {
        if (preparada) GEOSPreparedGeom_destroy_r(h, preparada);
        for (GEOSGeometry* p : puntos)
            GEOSGeom_destroy_r(h, p);
        GEOSGeom_destroy_r(h, linea);
        GEOS_finish_r(h);
    }
    void Busca(std::vector<double>& progreso) {
        for (int k = 0; k < kBusquedas; ++k) {
            double dist = 0.0;
            GEOSDistance_r(h, linea, puntos[size_t(k)], &dist);
            progreso[size_t(k)] = dist <= 50.0 ? GEOSProject_r(h, linea, puntos[size_t(k)]) : -1.0;
        }
    }
    // The same with the line prepared once (its legs indexed) for the distance test; GEOS has no prepared
    // projection, so the progress is still measured along the whole line.
    void BuscaPreparada(std::vector<double>& progreso) {
        if (!preparada) preparada = GEOSPrepare_r(h, linea);
        for (int k = 0; k < kBusquedas; ++k) {
            const bool cerca = GEOSPreparedDistanceWithin_r(h, preparada, puntos[size_t(k)], 50.0) == 1;
            progreso[size_t(k)] = cerca ? GEOSProject_r(h, linea, puntos[size_t(k)]) : -1.0;
        }
    }
    const GEOSPreparedGeometry* preparada = nullptr;
};

Geos& G() {
    static Geos g;
    return g;
}

// Both give the progress to within 1 %: ours is measured on the ground, GEOS in the plane of the
// transverse Mercator, whose scale grows away from its central meridian; the track runs 1,000 km east of
// it, where the plane's scale is about 1.2 % above the ground's, and the progress carries that scale averaged
// from the start (0.4 % at the farthest searches seen).
orvan_bench::Verdict SameProgress(bool preparada) {
    std::vector<double> a(kBusquedas), b(kBusquedas);
    Ours(a);
    if (preparada)
        G().BuscaPreparada(b);
    else
        G().Busca(b);
    for (int k = 0; k < kBusquedas; ++k)
        if (b[size_t(k)] > 0.0) a[size_t(k)] /= b[size_t(k)], b[size_t(k)] = 1.0;
    return orvan_bench::SameValues("progress, relative", a.data(), b.data(), kBusquedas, 1e-2, "");
}

const bool kPair =
    orvan_bench::Pair("Locate 1,000 points on a 100,000-point track", "BM_Localiza_Punto", "BM_GEOS_DistanceProject",
                      "GEOS", [] { return SameProgress(false); }) &&
    orvan_bench::Pair("Locate 1,000 points on a 100,000-point track (GEOS: prepared line)", "BM_Localiza_Punto",
                      "BM_GEOS_PreparedProject", "GEOS prepared", [] { return SameProgress(true); });

void BM_Localiza_Punto(benchmark::State& state) {
    std::vector<double> p(kBusquedas);
    for (auto _ : state) {
        Ours(p);
        benchmark::DoNotOptimize(p.data());
    }
    state.SetItemsProcessed(state.iterations() * kBusquedas);
}

void BM_GEOS_DistanceProject(benchmark::State& state) {
    std::vector<double> p(kBusquedas);
    Geos& g = G();
    for (auto _ : state) {
        g.Busca(p);
        benchmark::DoNotOptimize(p.data());
    }
    state.SetItemsProcessed(state.iterations() * kBusquedas);
}

void BM_GEOS_PreparedProject(benchmark::State& state) {
    std::vector<double> p(kBusquedas);
    Geos& g = G();
    g.BuscaPreparada(p); // prepared before timing, as a program would keep it
    for (auto _ : state) {
        g.BuscaPreparada(p);
        benchmark::DoNotOptimize(p.data());
    }
    state.SetItemsProcessed(state.iterations() * kBusquedas);
}

// The whole track fitted into 800 x 480 pixels.
void Pinta(benchmark::State& state, bool primera) {
    Datos& d = D();
    std::vector<uint16_t> pixeles(800 * 480);
    TRasterizerZVK16s r;
    r.Init16(800, 480, 565, pixeles.data());
    IDCcoord dc;
    dc.SetProyeccion(d.codigo);
    const vector2D a(d.linea.planos.front()), b(d.linea.planos.back());
    const double s = 780.0 / (b.x - a.x);
    TMatriz3 m;
    m.m[0][0] = s, m.m[0][2] = 10.0 - s * a.x;
    m.m[1][1] = -s, m.m[1][2] = 240.0 + s * a.y;
    dc.SetScale(float(s));
    dc.PushTransform(m, false, false, 1.0f);
    dc.BeginPaintRasterizer(&r);
    for (auto _ : state) {
        if (primera) d.linea.proyeccion_plana = 0;
        benchmark::DoNotOptimize(d.linea.Pinta(dc, 0, nullptr, true));
    }
    dc.BeginPaintRasterizer(nullptr);
}

void BM_Paint_FirstPaint(benchmark::State& state) {
    Pinta(state, true);
}
void BM_Paint_LaterPaint(benchmark::State& state) {
    Pinta(state, false);
}

} // namespace

BENCHMARK(BM_Localiza_Punto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GEOS_DistanceProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GEOS_PreparedProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paint_FirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paint_LaterPaint)->Unit(benchmark::kMillisecond);
