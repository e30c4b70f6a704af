// The engine interface's point by course and distance (see engine_interface.h): the course and distance
// page computes its point here. Method: the great circle on a sphere of radius 6371000 m
// (TPuntoCoord::Punto_Por_Rumbo_Distancia); exact on that sphere to double rounding, then held in the point's
// fixed-point words (about 1e-7 degree).
#include <cmath>

#include "facade/engine_interface.h"

void TOrvandalEngineInterface::GetPointByCourseAndDistance(const TPuntoCoord& inicio, TPuntoCoord& resultado,
                                                           double rumbo, double distancia) const {
    resultado = TPuntoCoord();
    if (!inicio.Rellenado() || !std::isfinite(rumbo) || !std::isfinite(distancia)) return;
    inicio.Punto_Por_Rumbo_Distancia(resultado, rumbo, distancia);
}
