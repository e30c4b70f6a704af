// What the map-view tests share: a stepped clock the test moves by hand (handed to the engine with
// GetTickCountAdv_SetSource), points given in degrees and Monaco's harbour. Each test file has its own copy.
#pragma once

#include <cstdint>

#include "geodesy/point.h"

namespace {

uint32_t g_tick = 1000;
inline uint32_t Reloj() {
    return g_tick;
}

inline TPuntoCoord Punto(double lon, double lat) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    return p;
}

// Monaco's harbour.
const TPuntoCoord kMonaco = Punto(7.4246, 43.7347);

} // namespace
