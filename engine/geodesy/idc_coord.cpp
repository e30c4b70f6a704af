// The geographic drawing context (see idc_coord.h).
#include "geodesy/idc_coord.h"

#include "base/time_values.h"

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

void IDCcoord::SetPanning(bool on) {
    if (on && !panning_) inicio_panning_ = GetTickCountAdv();
    panning_ = on;
}

bool IDCcoord::IsPanning() {
    if (panning_ && GetTickCountAdv() - inicio_panning_ > kPanningMaximoMs) panning_ = false;
    return panning_;
}
