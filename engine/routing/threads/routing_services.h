// TServiciosRoutingRed: what the routing threads ask of the road networks, answered by one router (the
// set of loaded maps' router, or a test's) and an altitude service. Made by the owner of the threads.
#pragma once

#include "routing/threads/routing_threads.h"

class TAltServer;
class TRouterRedes;

// Not owning the router or the altitude service; used from the routing threads, one at a time per call.
class TServiciosRoutingRed : public TServiciosRouting {
public:
    // How far a point may lie from the roads to be placed on them: squared degrees (about 100 m).
    static constexpr double kLimiteEnganche = 1e-6;

    TServiciosRoutingRed(TRouterRedes* router, TAltServer* altitudes) : router_(router), altitudes_(altitudes) {}

    bool BuscaTramoVectorial(TPeticionRuta& peticion) override;
    // Itineraries are the engine interface's; without its own itinerary code nothing is computed.
    bool Calcula_Itinerario(TElementoGPS* itinerario, const TPuntoCoord& inicio, float distancia,
                            TMonitorProc* monitor) override;
    void Detalla_Tramos(TRuta& ruta, int limite, TMonitorProc* monitor) override;
    void Pon_En_Suelo(TRuta& ruta) override;

private:
    TRouterRedes* router_;  // not owned
    TAltServer* altitudes_; // not owned; may be null
};
