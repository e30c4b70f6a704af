// One million inverse geodesics on WGS 84 between points under 1,000 km apart (the lines of tracks,
// routes and proximity tests): the engine's ellipsoid distance (method 3) and its azimuth against
// GeographicLib's Geodesic::Inverse on the same pairs. GeographicLib comes with the engine (Debian
// libgeographiclib-dev); the datum table from the program's data folder (ORVAN_DATA_DIR).
#include <GeographicLib/Geodesic.hpp>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/dstring.h"
#include "bench_pairs.h"
#include "geodesy/datums.h"
#include "geodesy/distances.h"

namespace {

constexpr int kPares = 1000000;
constexpr double kLimiteCorto = 1000000.0;

struct Pares {
    std::vector<TPuntoReal> a, b;
    Pares() {
        DString error;
        if (ListaDatums().Numero() == 0 && !ListaDatums().Lee(error)) {
            std::fprintf(stderr, "datum table: %s\n", error.c_str());
            std::exit(1);
        }
        uint32_t semilla = 54321;
        auto aleatorio = [&semilla] {
            semilla = semilla * 1103515245u + 12345u;
            return (semilla >> 8) / 16777216.0;
        };
        const GeographicLib::Geodesic& g = GeographicLib::Geodesic::WGS84();
        while (static_cast<int>(a.size()) < kPares) {
            TPuntoReal p, q;
            p.x = aleatorio() * 360.0 - 180.0;
            p.y = aleatorio() * 160.0 - 80.0;
            // Mostly tens to hundreds of kilometres, a few metres to 1,000 km.
            double alcance = aleatorio() < 0.5 ? 0.5 : 8.0;
            q.x = p.x + (aleatorio() - 0.5) * alcance;
            q.y = p.y + (aleatorio() - 0.5) * alcance;
            double s12;
            g.Inverse(p.y, p.x, q.y, q.x, s12);
            if (s12 >= kLimiteCorto) continue;
            a.push_back(p);
            b.push_back(q);
        }
    }
};

const Pares& Datos() {
    static Pares pares;
    return pares;
}

// ---- The result checks. The engine computes lines under 1,000 km with a first-order ellipsoid
// formula, documented within about 7e-5 of the distance, and GeographicLib solves them exactly: both
// sides agree when the distances differ by at most 1e-4 of the line and the azimuths by at most 1e-4
// radians (a tenth of a millimetre per metre of line, sideways) ----

constexpr double kFormula = 1e-4;

orvan_bench::Verdict SameDistances() {
    const Pares& d = Datos();
    const GeographicLib::Geodesic& g = GeographicLib::Geodesic::WGS84();
    std::vector<double> relative(kPares), zero(kPares, 0.0);
    for (int i = 0; i < kPares; ++i) {
        double s12 = 0.0;
        g.Inverse(d.a[i].y, d.a[i].x, d.b[i].y, d.b[i].x, s12);
        const double ours = Distancia_Grados(d.a[i], d.b[i], kDistanciaElipsoide);
        relative[i] = s12 > 0.0 ? (ours - s12) / s12 : ours;
    }
    return orvan_bench::SameValues("distance, relative to the line", relative.data(), zero.data(), kPares, kFormula,
                                   "");
}

// Ours counts radians clockwise from north in (0, 2 pi], GeographicLib degrees in (-180, 180].
orvan_bench::Verdict SameAzimuths() {
    const Pares& d = Datos();
    const GeographicLib::Geodesic& g = GeographicLib::Geodesic::WGS84();
    constexpr double kPi = 3.14159265358979323846;
    std::vector<double> diff(kPares), zero(kPares, 0.0);
    for (int i = 0; i < kPares; ++i) {
        double az = 0.0, s12 = 0.0, azi1 = 0.0, azi2 = 0.0;
        if (!Distancia_Elipsoide(d.a[i], d.b[i], az)) az = NAN;
        g.Inverse(d.a[i].y, d.a[i].x, d.b[i].y, d.b[i].x, s12, azi1, azi2);
        diff[i] = std::remainder(az - azi1 * kPi / 180.0, 2.0 * kPi);
    }
    return orvan_bench::SameValues("azimuth", diff.data(), zero.data(), kPares, kFormula, "rad");
}

const bool kPairs = orvan_bench::Pair("Ellipsoid distance, 1 million lines (ours: series; peer: exact solver)",
                                      "BM_Engine_Method3_Distance", "BM_GeographicLib_Inverse_Distance",
                                      "GeographicLib", SameDistances) &&
                    orvan_bench::Pair("Ellipsoid azimuth, 1 million lines (ours: series; peer: exact solver)",
                                      "BM_Engine_Ellipsoid_Azimuth", "BM_GeographicLib_Inverse_DistanceAndAzimuths",
                                      "GeographicLib", SameAzimuths);

void BM_Engine_Method3_Distance(benchmark::State& state) {
    const Pares& d = Datos();
    std::vector<double> s(kPares);
    for (auto _ : state) {
        for (int i = 0; i < kPares; ++i)
            s[i] = Distancia_Grados(d.a[i], d.b[i], kDistanciaElipsoide);
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * kPares);
}

void BM_GeographicLib_Inverse_Distance(benchmark::State& state) {
    const Pares& d = Datos();
    const GeographicLib::Geodesic& g = GeographicLib::Geodesic::WGS84();
    std::vector<double> s(kPares);
    for (auto _ : state) {
        for (int i = 0; i < kPares; ++i)
            g.Inverse(d.a[i].y, d.a[i].x, d.b[i].y, d.b[i].x, s[i]);
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * kPares);
}

// The azimuth from the first point (configured datum, WGS 84 unless set otherwise).
void BM_Engine_Ellipsoid_Azimuth(benchmark::State& state) {
    const Pares& d = Datos();
    std::vector<double> az(kPares);
    for (auto _ : state) {
        for (int i = 0; i < kPares; ++i)
            Distancia_Elipsoide(d.a[i], d.b[i], az[i]);
        benchmark::DoNotOptimize(az.data());
    }
    state.SetItemsProcessed(state.iterations() * kPares);
}

void BM_GeographicLib_Inverse_DistanceAndAzimuths(benchmark::State& state) {
    const Pares& d = Datos();
    const GeographicLib::Geodesic& g = GeographicLib::Geodesic::WGS84();
    std::vector<double> s(kPares), az(kPares);
    for (auto _ : state) {
        for (int i = 0; i < kPares; ++i) {
            double azi2;
            g.Inverse(d.a[i].y, d.a[i].x, d.b[i].y, d.b[i].x, s[i], az[i], azi2);
        }
        benchmark::DoNotOptimize(s.data());
        benchmark::DoNotOptimize(az.data());
    }
    state.SetItemsProcessed(state.iterations() * kPares);
}

} // namespace

BENCHMARK(BM_Engine_Method3_Distance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeographicLib_Inverse_Distance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine_Ellipsoid_Azimuth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeographicLib_Inverse_DistanceAndAzimuths)->Unit(benchmark::kMillisecond);
