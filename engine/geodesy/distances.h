// Distances and bearings between geographic points: six distance methods, the bearing on the
// ellipsoid or a local plane, points along a course. Pure functions of their arguments and the
// configured datum; the members of TPuntoCoord and TPuntoUTM that measure are declared in point.h.
#pragma once

#include "geodesy/point.h"
#include "graphics/vector_math.h"

// Distance methods of TPuntoCoord::Distancia.
enum TMetodoDistancia : int {
    kDistanciaUTM = 0,
    kDistanciaCirculoMaximo = 1,
    kDistanciaCirculoMaximo2 = 2,
    kDistanciaElipsoide = 3,
    kDistanciaPlana = 4,
    kDistanciaRapida = 5,
};

// Metres between two points in degrees by a method (1-5; others give 0); -1.0 when a point has
// non-finite degrees or a latitude beyond +-90.
double Distancia_Grados(const TPuntoReal& a, const TPuntoReal& b, int metodo);
// Azimuth in radians clockwise from north, from a to b on the configured datum's ellipsoid: in
// (0, 2 pi] (due north is 2 pi), except for identical points, which give 0. False, with the azimuth
// -1.0, for non-finite degrees, latitudes beyond +-90 or an ellipsoid the formulas cannot take.
bool Distancia_Elipsoide(const TPuntoReal& a, const TPuntoReal& b, double& azimut);
// Bearing between projected points, pi/2 - atan2(dy, dx); 0 below a tenth of a unit apart.
float Rumbo_Plano(const vector3D& a, const vector3D& b);
// r = p moved by a distance along a course (radians from the y axis, clockwise).
void Desplaza_Plano(const vector3D& p, vector3D& r, double rumbo, double distancia);
