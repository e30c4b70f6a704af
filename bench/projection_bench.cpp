// One million UTM conversions of WGS 84 points, forward and inverse, through the engine's UTM
// projection against PROJ's series transverse Mercator ("+proj=utm +approx", proj_trans_generic)
// on the same points. Needs PROJ (Debian libproj-dev); the datum table comes from the program's
// data folder (ORVAN_DATA_DIR).
#include <benchmark/benchmark.h>
#include <proj.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/dstring.h"
#include "geodesy/datums.h"
#include "geodesy/transverse_mercator.h"

namespace {

constexpr int kPuntos = 1000000;
constexpr int kZona = 31;
constexpr double kGradARad = 0.017453292519943295;
constexpr const char* kDefinicionPROJ = "+proj=utm +zone=31 +ellps=WGS84 +approx";

// The points, in degrees and radians, and their UTM coordinates; made once.
struct Puntos {
    std::vector<double> lon, lat, lon_rad, lat_rad, este, norte;
    Puntos() {
        DString error;
        if (ListaDatums().Numero() == 0 && !ListaDatums().Lee(error)) {
            std::fprintf(stderr, "datum table: %s\n", error.c_str());
            std::exit(1);
        }
        uint32_t semilla = 12345;
        auto aleatorio = [&semilla] {
            semilla = semilla * 1103515245u + 12345u;
            return (semilla >> 8) / 16777216.0;
        };
        for (int i = 0; i < kPuntos; ++i) {
            lon.push_back(aleatorio() * 6.0);
            lat.push_back(aleatorio() * 164.0 - 80.0);
            lon_rad.push_back(lon.back() * kGradARad);
            lat_rad.push_back(lat.back() * kGradARad);
        }
        TProyeccionUTM utm(kZona, true);
        for (int i = 0; i < kPuntos; ++i) {
            TPuntoReal p;
            p.x = lon[i];
            p.y = lat[i];
            vector3D v;
            utm.Proyecta_Real(p, v, 0);
            este.push_back(v.x);
            norte.push_back(v.y);
        }
    }
};

const Puntos& Datos() {
    static Puntos puntos;
    return puntos;
}

// The engine with an explicit datum, or with -1: the configured datum, read from the settings for
// every point.
void Engine_UTM_Forward(benchmark::State& state, int datum) {
    const Puntos& d = Datos();
    TProyeccionUTM utm(kZona, true);
    std::vector<double> x(kPuntos), y(kPuntos);
    for (auto _ : state) {
        for (int i = 0; i < kPuntos; ++i) {
            TPuntoReal p;
            p.x = d.lon[i];
            p.y = d.lat[i];
            vector3D v;
            utm.Proyecta_Real(p, v, datum);
            x[i] = v.x;
            y[i] = v.y;
        }
        benchmark::DoNotOptimize(x.data());
        benchmark::DoNotOptimize(y.data());
    }
    state.SetItemsProcessed(state.iterations() * kPuntos);
}

void BM_Engine_UTM_Forward(benchmark::State& state) {
    Engine_UTM_Forward(state, 0);
}

void BM_Engine_UTM_Forward_ConfiguredDatum(benchmark::State& state) {
    Engine_UTM_Forward(state, -1);
}

void Engine_UTM_Inverse(benchmark::State& state, int datum) {
    const Puntos& d = Datos();
    TProyeccionUTM utm(kZona, true);
    std::vector<double> x(kPuntos), y(kPuntos);
    for (auto _ : state) {
        for (int i = 0; i < kPuntos; ++i) {
            TPuntoReal p;
            utm.Desproyecta_Real(vector3D(d.este[i], d.norte[i], 0.0), p, datum);
            x[i] = p.x;
            y[i] = p.y;
        }
        benchmark::DoNotOptimize(x.data());
        benchmark::DoNotOptimize(y.data());
    }
    state.SetItemsProcessed(state.iterations() * kPuntos);
}

void BM_Engine_UTM_Inverse(benchmark::State& state) {
    Engine_UTM_Inverse(state, 0);
}

void BM_Engine_UTM_Inverse_ConfiguredDatum(benchmark::State& state) {
    Engine_UTM_Inverse(state, -1);
}

// PROJ on copies of the inputs, converted in place by one call per million points.
void PROJ_UTM(benchmark::State& state, PJ_DIRECTION direccion) {
    const Puntos& d = Datos();
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* pj = proj_create(ctx, kDefinicionPROJ);
    if (!pj) {
        state.SkipWithError("proj_create failed");
        proj_context_destroy(ctx);
        return;
    }
    bool directa = direccion == PJ_FWD;
    std::vector<double> x, y;
    for (auto _ : state) {
        state.PauseTiming();
        x = directa ? d.lon_rad : d.este;
        y = directa ? d.lat_rad : d.norte;
        state.ResumeTiming();
        size_t n = proj_trans_generic(pj, direccion, x.data(), sizeof(double), kPuntos, y.data(), sizeof(double),
                                      kPuntos, nullptr, 0, 0, nullptr, 0, 0);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(x.data());
    }
    state.SetItemsProcessed(state.iterations() * kPuntos);
    proj_destroy(pj);
    proj_context_destroy(ctx);
}

void BM_PROJ_UTM_Forward(benchmark::State& state) {
    PROJ_UTM(state, PJ_FWD);
}

void BM_PROJ_UTM_Inverse(benchmark::State& state) {
    PROJ_UTM(state, PJ_INV);
}

} // namespace

BENCHMARK(BM_Engine_UTM_Forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_UTM_Forward_ConfiguredDatum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PROJ_UTM_Forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_UTM_Inverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_UTM_Inverse_ConfiguredDatum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PROJ_UTM_Inverse)->Unit(benchmark::kMillisecond);
