// TPeticionRuta: one request for a road route, filled by the set of loaded maps (or a test) and read
// and answered by the path search (path_search.h) and the route building (route_building.h).
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "geodesy/point.h"
#include "routing/network/router.h"

class TMonitorProc;
class TRuta;

// A request's placement of one of its points: used as it is when valid.
struct TColocacionRed {
    int32_t nodo = -1; // node index; -1 none
    TPosicionRed pos;  // the edge position; edge id -1 none
    bool Valida() const { return nodo >= 0 || (pos.id_tramo >= 0 && pos.desde >= 0 && pos.hasta >= 0); }
};

struct TPeticionRuta {
    static constexpr float kDistanciaFueraCarretera = 40.0f; // metres
    static constexpr int32_t kTramosDetalle = 20;

    TPuntoCoord inicio, fin;         // as the user gave them
    TPuntoCoord inicio_red, fin_red; // the same in the networks' datum (copies of the above when unset)
    TColocacionRed col_inicio, col_fin;
    TPuntoCoord enganche_inicio, enganche_fin; // where the points were placed
    float rumbo = -1.0f;                       // radians clockwise from north; -1 none
    float distancia_fuera = kDistanciaFueraCarretera;
    int32_t tramos_detalle = kTramosDetalle;
    TRuta* ruta = nullptr;           // receives the result; not owned
    TMonitorProc* monitor = nullptr; // not owned
    int32_t segunda_pasada = -1;     // 0 forbids the second pass
    DString mensaje;
    int32_t pasadas = 0;
    int32_t codigo_fin = 0; // 0: 402
    bool inicio_fuera = false, construida = false, fin_fuera = false;
    bool en_carretera = true; // cleared for a direct route
    // Statistics, milliseconds and iterations.
    uint32_t ms_antes = 0, ms_busqueda = 0, ms_reconstruccion = 0, ms_puntos = 0, ms_hasta_detalle = 0, ms_detalle = 0;
    int32_t iteraciones = 0;
};
