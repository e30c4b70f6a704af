// The map view the drawing tests put a geographic context in: the plane of a transverse Mercator on
// meridian 0, a geographic point at a screen position, s pixels per metre, y growing downward.
#pragma once

#include "engine/geodesy/datum_table.h"
#include "geodesy/idc_coord.h"
#include "geodesy/point.h"
#include "geodesy/projection.h"
#include "graphics/matrix.h"

namespace test_support {

// Loads the datum table, sets the context's projection and scale and pushes the view with the point at
// screen (ox, oy). False when the point cannot be projected or the context refuses the view.
inline bool VistaTM(IDCcoord& dc, const TPuntoCoord& punto, float s, float ox, float oy) {
    Carga_Tabla_Datums();
    TProyeccion tm;
    tm.Crea_TM(0.0);
    double xy[2];
    if (!tm.Proyecta_Punto(punto, xy)) return false;
    TMatriz3 m;
    m.m[0][0] = s, m.m[0][2] = float(ox - s * xy[0]);
    m.m[1][1] = -s, m.m[1][2] = float(oy + s * xy[1]);
    dc.SetProyeccion(tm.GetCodigo());
    dc.SetScale(s);
    return dc.PushTransform(m, false, false, 1.0f);
}

// The same with the point (0, 0) at screen (ox, oy).
inline bool VistaTM(IDCcoord& dc, float s, float ox, float oy) {
    TPuntoCoord origen;
    origen.De_Doubles(0, 0);
    return VistaTM(dc, origen, s, ox, oy);
}

} // namespace test_support
