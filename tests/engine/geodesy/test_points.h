// Points for the geodesy tests, from longitude and latitude in degrees (and a height in metres).
#pragma once

#include "geodesy/point.h"

namespace geodesy_test {

inline TPuntoCoord Punto(double lon, double lat, float alt = 0.0f) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    p.altitude = alt;
    return p;
}

inline TPuntoReal Grados(double lon, double lat, float alt = 0.0f) {
    TPuntoReal g;
    g.x = lon;
    g.y = lat;
    g.altitude = alt;
    return g;
}

} // namespace geodesy_test
