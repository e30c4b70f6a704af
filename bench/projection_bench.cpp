// One million UTM conversions of WGS 84 points, forward and inverse, through the engine's UTM
// projection against PROJ's series transverse Mercator ("+proj=utm +approx", proj_trans_generic)
// on the same points; and copies of a projection object (what every holder and map does when it takes a
// projection) against proj_clone. Needs PROJ (Debian libproj-dev); the datum table comes from the program's
// data folder (ORVAN_DATA_DIR).
#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/dstring.h"
#include "bench_pairs.h"
#include "geodesy/albers_azimuthal.h"
#include "geodesy/datums.h"
#include "geodesy/transverse_mercator.h"

namespace {

// Times UTM conversion and projection copying in the engine against PROJ, and checks that both
// give the same coordinates. One point set, built on the first call to Datos() and constant from
// then on, feeds the conversion loops and the checks. Its planar coordinates come from the
// engine's own forward conversion, and the inverse runs of both libraries start from them. The
// engine takes degrees, one point per call, and PROJ takes radians in whole arrays, so the set
// holds both units. Each Pair call ties two benchmarks, by name, to the function that compares
// their results.
constexpr int kPuntos = 1000000;
// Zone 31 spans 0 to 6 degrees east, the range the longitudes are drawn from. The PROJ definition
// repeats the number as text, so zone, definition and longitude range change together.
constexpr int kZona = 31;
constexpr double kGradARad = 0.017453292519943295;
// Without +south, PROJ gives points south of the equator negative northings. The points reach 80
// degrees south and the check compares northings as they come, so the engine's projection has to
// number them the same way.
constexpr const char* kDefinicionPROJ = "+proj=utm +zone=31 +ellps=WGS84 +approx";

// The points, in degrees and radians, and their UTM coordinates; made once.
struct Puntos {
    // Index i is the same point in all six vectors; este and norte are in metres.
    std::vector<double> lon, lat, lon_rad, lat_rad, este, norte;
    Puntos() {
        DString error;
        // Read only if the table is still empty, and before the first projection is built below. A
        // failed read ends the whole run.
        if (ListaDatums().Numero() == 0 && !ListaDatums().Lee(error)) {
            std::fprintf(stderr, "datum table: %s\n", error.c_str());
            std::exit(1);
        }
        uint32_t semilla = 12345;
        auto aleatorio = [&semilla] {
            semilla = semilla * 1103515245u + 12345u;
            // Dropping the low 8 bits, the least random ones of such a generator, leaves 24 bits;
            // dividing by 2^24 gives a value from 0 up to but not including 1. The seed wraps
            // modulo 2^32: from 12345 it becomes 3554416254, which gives 13884438 / 16777216,
            // about 0.8276, and a first longitude of about 4.966 degrees.
            return (semilla >> 8) / 16777216.0;
        };
        for (int i = 0; i < kPuntos; ++i) {
            lon.push_back(aleatorio() * 6.0);
            // From 80 degrees south to 84 north, the latitudes UTM covers. Longitude and latitude
            // draw in turn from one generator, so swapping the two lines would change every point.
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

// The first call pays for building the million points, so callers take the reference before their
// timed loop.
const Puntos& Datos() {
    static Puntos puntos;
    return puntos;
}

// ---- The result check of the UTM rows: the engine and PROJ agree within a millimetre ----

// The engine's conversions of every point (datum as in the benchmarks) beside PROJ's, as metres:
// eastings and northings, or for the inverse the latitude and longitude differences on the ground.
orvan_bench::Verdict SameUTM(bool forward, int datum) {
    const Puntos& d = Datos();
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* pj = proj_create(ctx, kDefinicionPROJ);
    if (!pj) {
        proj_context_destroy(ctx);
        return {false, "proj_create failed"};
    }
    // Copies, because proj_trans_generic writes its results over its input. Afterwards x holds
    // eastings, or longitudes in radians for the inverse, and y the northings or latitudes.
    std::vector<double> x = forward ? d.lon_rad : d.este, y = forward ? d.lat_rad : d.norte;
    proj_trans_generic(pj, forward ? PJ_FWD : PJ_INV, x.data(), sizeof(double), kPuntos, y.data(), sizeof(double),
                       kPuntos, nullptr, 0, 0, nullptr, 0, 0);
    proj_destroy(pj);
    proj_context_destroy(ctx);
    // Turns angles into metres, so that one tolerance serves both directions: a millimetre on this
    // radius is about 1.6e-10 radians, or 9e-9 degrees.
    constexpr double kRadioTierra = 6378137.0;
    TProyeccionUTM utm(kZona, true);
    std::vector<double> ours, peer;
    for (int i = 0; i < kPuntos; ++i) {
        if (forward) {
            TPuntoReal p;
            p.x = d.lon[i];
            p.y = d.lat[i];
            vector3D v;
            utm.Proyecta_Real(p, v, datum);
            ours.insert(ours.end(), {v.x, v.y});
            peer.insert(peer.end(), {x[i], y[i]});
        } else {
            TPuntoReal p;
            utm.Desproyecta_Real(vector3D(d.este[i], d.norte[i], 0.0), p, datum);
            const double lat = y[i], lon = x[i];
            // Both sides scale longitude by the cosine of PROJ's latitude, so a difference in
            // latitude does not show up again in the longitude term. At 60 degrees the factor is
            // 0.5, as a degree of longitude is half as long there as on the equator.
            ours.insert(ours.end(), {p.y * kGradARad * kRadioTierra, p.x * kGradARad * kRadioTierra * std::cos(lat)});
            peer.insert(peer.end(), {lat * kRadioTierra, lon * kRadioTierra * std::cos(lat)});
        }
    }
    return orvan_bench::SameValues(forward ? "easting and northing" : "latitude and longitude on the ground",
                                   ours.data(), peer.data(), ours.size(), 1e-3, "m");
}

// The && runs the four calls in order from one initialiser; one that returned false would stop
// those after it. The configured-datum rows are compared with the same WGS 84 results from PROJ,
// so they can agree only if that datum converts as WGS 84 does, within the tolerance.
const bool kPairsUTM = orvan_bench::Pair("UTM forward, 1 million points", "BM_Engine_UTM_Forward",
                                         "BM_PROJ_UTM_Forward", "PROJ", [] { return SameUTM(true, 0); }) &&
                       orvan_bench::Pair("UTM forward, configured datum", "BM_Engine_UTM_Forward_ConfiguredDatum",
                                         "BM_PROJ_UTM_Forward", "PROJ", [] { return SameUTM(true, -1); }) &&
                       orvan_bench::Pair("UTM inverse, 1 million points", "BM_Engine_UTM_Inverse",
                                         "BM_PROJ_UTM_Inverse", "PROJ", [] { return SameUTM(false, 0); }) &&
                       orvan_bench::Pair("UTM inverse, configured datum", "BM_Engine_UTM_Inverse_ConfiguredDatum",
                                         "BM_PROJ_UTM_Inverse", "PROJ", [] { return SameUTM(false, -1); });

// The engine with an explicit datum, or with -1: the configured datum, read from the settings for
// every point.
void Engine_UTM_Forward(benchmark::State& state, int datum) {
    const Puntos& d = Datos();
    TProyeccionUTM utm(kZona, true);
    // Sized before the loop, so that no allocation is timed; the DoNotOptimize calls below keep
    // the stored results from being discarded as unused.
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
            // The metres were made with datum 0, whichever datum is used to convert them back
            // here.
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
        // Each pass overwrites x and y with its results, so they are refilled with the clock
        // stopped. Without the refill, the second forward pass would take metres for radians.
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

// The row names passed to Pair below spell this count out as text.
constexpr int kCopias = 100000;

// Copies of one projection with its output adjustment, each freed again.
void Engine_Copies(benchmark::State& state, const TProyeccionVirtual& p) {
    for (auto _ : state) {
        for (int i = 0; i < kCopias; ++i) {
            auto c = p.Clona_Con_Ajuste();
            benchmark::DoNotOptimize(c.get());
        }
    }
    state.SetItemsProcessed(state.iterations() * kCopias);
}

void BM_Engine_UTM_Copy(benchmark::State& state) {
    // The temporary lives until the call returns, so the reference stays valid through the whole
    // loop, and building the original is not timed.
    Engine_Copies(state, TProyeccionUTM(kZona, true));
}

void BM_Engine_Albers_Copy(benchmark::State& state) {
    Engine_Copies(state, TProyeccionAlbers());
}

void BM_PROJ_UTM_Copy(benchmark::State& state) {
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* pj = proj_create(ctx, kDefinicionPROJ);
    if (!pj) {
        state.SkipWithError("proj_create failed");
        proj_context_destroy(ctx);
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < kCopias; ++i) {
            // Clone and destroy are both timed, as the engine's loop also frees each copy before
            // making the next.
            PJ* c = proj_clone(ctx, pj);
            benchmark::DoNotOptimize(c);
            proj_destroy(c);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCopias);
    proj_destroy(pj);
    proj_context_destroy(ctx);
}

// A copy converts as its original: the first thousand points through the engine's copy beside PROJ's clone.
orvan_bench::Verdict SameCopies() {
    const Puntos& d = Datos();
    constexpr int kMuestra = 1000;
    PJ_CONTEXT* ctx = proj_context_create();
    PJ* pj = proj_create(ctx, kDefinicionPROJ);
    PJ* clon = pj ? proj_clone(ctx, pj) : nullptr;
    // Catches a failure of either proj_create or proj_clone; pj is non-null only in the second
    // case.
    if (!clon) {
        if (pj) proj_destroy(pj);
        proj_context_destroy(ctx);
        return {false, "proj_clone failed"};
    }
    std::vector<double> x(d.lon_rad.begin(), d.lon_rad.begin() + kMuestra);
    std::vector<double> y(d.lat_rad.begin(), d.lat_rad.begin() + kMuestra);
    proj_trans_generic(clon, PJ_FWD, x.data(), sizeof(double), kMuestra, y.data(), sizeof(double), kMuestra, nullptr, 0,
                       0, nullptr, 0, 0);
    proj_destroy(clon);
    proj_destroy(pj);
    proj_context_destroy(ctx);
    // The original is a temporary, gone after this statement, so the conversions below run through
    // the copy alone.
    auto copia = TProyeccionUTM(kZona, true).Clona_Con_Ajuste();
    std::vector<double> ours, peer;
    for (int i = 0; i < kMuestra; ++i) {
        TPuntoReal p;
        p.x = d.lon[i];
        p.y = d.lat[i];
        vector3D v;
        copia->Proyecta_Real(p, v, 0);
        ours.insert(ours.end(), {v.x, v.y});
        peer.insert(peer.end(), {x[i], y[i]});
    }
    return orvan_bench::SameValues("easting and northing through the copies", ours.data(), peer.data(), ours.size(),
                                   1e-3, "m");
}

const bool kPairsCopies = orvan_bench::Pair("UTM projection copied 100000 times", "BM_Engine_UTM_Copy",
                                            "BM_PROJ_UTM_Copy", "PROJ", SameCopies) &&
                          orvan_bench::Pair("Albers projection copied 100000 times", "BM_Engine_Albers_Copy",
                                            "BM_PROJ_UTM_Copy", "PROJ", SameCopies);

} // namespace

// Setting the unit leaves each benchmark named after its function, as the strings given to Pair
// spell it. Renaming a function means changing those strings too.
BENCHMARK(BM_Engine_UTM_Copy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_Albers_Copy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PROJ_UTM_Copy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_UTM_Forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_UTM_Forward_ConfiguredDatum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PROJ_UTM_Forward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_UTM_Inverse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_UTM_Inverse_ConfiguredDatum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PROJ_UTM_Inverse)->Unit(benchmark::kMillisecond);
