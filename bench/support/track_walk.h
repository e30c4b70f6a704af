// What the track benchmarks share: the datum table the track code needs, and the synthetic walk their
// tracks follow.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/dstring.h"
#include "geodesy/datums.h"

namespace bench_walk {

constexpr double kMetrosGrado = 111319.5; // metres per degree of latitude, near enough for test data

// Loads the datum table once; a benchmark cannot run without it.
inline void Datums() {
    DString error;
    if (ListaDatums().Numero() == 0 && !ListaDatums().Lee(error)) {
        std::fprintf(stderr, "datum table: %s\n", error.c_str());
        std::exit(1);
    }
}

// The position s metres along a winding walk of some kilometres around 2 E, 41 N, with small wiggles, and
// an altitude that rises and falls 200 m.
inline void Lugar(double s, double& lon, double& lat, double& alt) {
    const double x = 8000.0 * std::sin(s / 90000.0) + 300.0 * std::sin(s / 2000.0);
    const double y = 6000.0 * std::cos(s / 70000.0) + 50.0 * std::sin(s / 170.0);
    lon = 2.0 + x / kMetrosGrado;
    lat = 41.0 + y / kMetrosGrado;
    alt = 500.0 + 200.0 * std::sin(s / 5000.0);
}

} // namespace bench_walk
