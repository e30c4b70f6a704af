// Turning a found path into a route (route points, off-road start and end points, legs and timings),
// the direct two-point route, and the follow-the-road route that extends a route along the road ahead.
// Called by the path search (path_search.h) and by the set of loaded maps, under the router's lock
// (follow-the-road only tries it).
#pragma once

#include <cstdint>

#include "routing/network/router.h"
#include "routing/search/route_request.h"

class TAlternativasRuta;
class TRuta;

// Codes a route point carries (its manoeuvre code).
namespace codigos_ruta {
constexpr int16_t kNinguno = 0;
constexpr int16_t kPunto = 1; // plain path point, manoeuvre still to be computed
constexpr int16_t kInicio = 401;
constexpr int16_t kFin = 402;
constexpr int16_t kEntraRed = 801; // first road point of an off-road start
constexpr int16_t kSaleRed = 802;  // last road point of an off-road end
} // namespace codigos_ruta

// The routing context of one build.
struct TContextoRouting {
    explicit TContextoRouting(TRouterRedes* router);
    TRouterRedes* router;
    int32_t opciones; // "Rutas"/"Params_Shortest_Route"
};

// Replaces the route's points by a start and an end point.
void Routing_RutaDirecta(TContextoRouting& c, const TPuntoCoord& inicio, const TPuntoCoord& fin, TRuta& ruta);
// The route points of the path in the request's leg list; false when the monitor stopped it.
bool Routing_PuntosDeCamino(TContextoRouting& c, TPeticionRuta& p);
// Mode 2: one plain point per leg; else the route points of the path. Stores the timings.
bool Routing_TerminaRuta(TContextoRouting& c, TPeticionRuta& p, int modo);
// The leg leaving point a becomes the straight line from point a to point b.
void Routing_TramoRecto(TRuta& ruta, int a, int b);
// One alternative per drivable link (every non-external link with todos) of a node.
void Routing_Alternativas(TRouterRedes& router, int32_t nodo, TAlternativasRuta& lista, bool todos);
// The alternative to follow: within 90 degrees of the bearing (radians; negative: any), the same road
// name preferred; the first when none lies ahead; -1 for an empty list.
int Routing_EligeCarretera(TContextoRouting& c, TAlternativasRuta& lista, float rumbo, const DString& nombre);
// Extends the route along the road ahead from its first leg's node for at least puntos points (and
// "TiempoReal"/"OnRoadVirtualRouteDist_p" metres); false when the router is busy, the route has no leg
// or the monitor stopped it.
bool Routing_SigueCarretera(TContextoRouting& c, TRuta& ruta, int& puntos, float rumbo, TMonitorProc* monitor);
// The on-road route of a route that leads only ahead of its start (the virtual route of automatic routing):
// the roads that follow from its first leg's node along the bearing, puntos points at least, as
// Routing_SigueCarretera lays them. False when the router is busy or no road was laid.
bool Routing_CalculaRutaDirecta(TContextoRouting& c, TRuta& ruta, int puntos, float rumbo, TMonitorProc* monitor);
