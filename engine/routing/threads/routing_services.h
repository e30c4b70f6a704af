// What the routing threads ask of the road networks. TServiciosRoutingRed answers it with one router (a
// test's, or any fixed one) and an altitude service; TServiciosRoutingMapas with the road search over the
// maps loaded in a map set, found at each call (the program's: the current viewer's). Made by the owner of
// the threads.
#pragma once

#include <functional>

#include "routing/threads/routing_threads.h"

class TAltServer;
class TCjtoCharts;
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
    bool Detalla_Tramos(TRuta& ruta, int limite, TMonitorProc* monitor) override;
    void Pon_En_Suelo(TRuta& ruta) override;

private:
    TRouterRedes* router_;  // not owned
    TAltServer* altitudes_; // not owned; may be null
};

// The road search over the maps in use of a map set: legs are snapped and searched as BuscaTramoVectorial
// over the set does (maps at the points opened from the index first), details are built under the set's
// routing lock. The set is asked of the function at each call, so that one object serves whatever set the
// program has loaded by then; without one every request fails with its message. Called from the routing
// threads; the function must be safe to call there.
class TServiciosRoutingMapas : public TServiciosRouting {
public:
    using TFuenteMapas = std::function<TCjtoCharts*()>;

    explicit TServiciosRoutingMapas(TFuenteMapas mapas) : mapas_(std::move(mapas)) {}

    bool BuscaTramoVectorial(TPeticionRuta& peticion) override;
    // Itineraries are the engine interface's; without its own itinerary code nothing is computed.
    bool Calcula_Itinerario(TElementoGPS* itinerario, const TPuntoCoord& inicio, float distancia,
                            TMonitorProc* monitor) override;
    bool Detalla_Tramos(TRuta& ruta, int limite, TMonitorProc* monitor) override;
    // The route keeps its altitudes: the maps' altitude service is not reached from here.
    void Pon_En_Suelo(TRuta& ruta) override;

private:
    TFuenteMapas mapas_;
};
