// A track point at a position, altitude and time, for the track point tests.
#pragma once

#include "tracks/track_point.h"

namespace tracktest {

inline TPuntVol Punto(double lon, double lat, float alt, double t) {
    TPuntVol p;
    p.punto.De_Doubles(lon, lat);
    p.punto.altitude = alt;
    p.tiempo = t;
    return p;
}

} // namespace tracktest
