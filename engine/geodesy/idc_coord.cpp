// The geographic drawing context (see idc_coord.h).
#include "geodesy/idc_coord.h"

void IDCcoord::SetProyeccion(uint16_t codigo) {
    codigo_ = codigo;
}

bool IDCcoord::cvar(const TPuntoCoord& p, TPointIG& out) {
    if (codigo_ == 0) return false;
    const TProyeccionStock proyeccion(codigo_);
    if (proyeccion.Es_Vacia()) return false;
    double xy[2] = {-1.0, -1.0};
    if (!proyeccion.Proyecta_Punto(p, xy)) return false;
    return cvar(vector3D(xy[0], xy[1], double(p.altitude)), out);
}
