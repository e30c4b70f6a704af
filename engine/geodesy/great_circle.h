// Many great-circle distances from one point: the point's trigonometry taken once (distances.cpp).
#pragma once

#include "geodesy/point.h"

// A point made ready for many great-circle distances to or from it: its degrees with the longitude in
// radians and the sine and cosine of its latitude, each taken once.
struct TPuntoCirculo {
    TPuntoReal grados;
    double lon_rad = 0.0, cos_lat = 1.0, sin_lat = 0.0;

    TPuntoCirculo() = default;
    explicit TPuntoCirculo(const TPuntoReal& p);
};

// The great circle's metres between two such points: to the last bit what Distancia_Grados gives for
// their degrees with kDistanciaCirculoMaximo (-1.0 when either has no distance).
double Distancia_Circulo_Maximo(const TPuntoCirculo& a, const TPuntoCirculo& b);
