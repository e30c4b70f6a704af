// The detailed on-road route: a stretch of a computed route gets its road geometry, road names,
// manoeuvres, turn arrows and spoken announcements, leg by leg. Called by the route finishing (the first
// legs), the detail thread (ten legs at a time) and the viewer's routing update (the legs ahead of the
// vehicle); it only tries the router's lock.
#pragma once

#include "routing/search/route_building.h"

class TMonitorProc;
class TRuta;

// Details the legs up to limite (-1: ten more than are detailed) and always the last leg; limite comes
// back as the last detailed leg (a stretch never ends inside a roundabout or a connector chain). Nothing
// happens while the router is busy; a monitor's stop returns where it stands without counting.
void Routing_CalculaRutaDetallada(TContextoRouting& c, TRuta& ruta, int& limite, TMonitorProc* monitor);
// The turn arrows and roundabout directions of points primero..ultimo ("TiempoReal"/"DrawOnRoadRouteArrows"),
// then their announcements; ultimo goes down by one per removed point.
void Routing_AvisosRuta(TContextoRouting& c, TRuta& ruta, int primero, int& ultimo);
