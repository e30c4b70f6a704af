// What the engine interface's route planning and itinerary services ask of the road routing above the
// facade: the legs of an itinerary on a routing thread and the road route between two places. The GPS
// layer registers the maker of its planner (gps_hooks.cpp); until it does, itinerary legs keep their
// straight distances with no times and planned routes are straight lines.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geodesy/point.h"

class TRuta;

// One stop's leg as the calculation left it: distance (m) and time (s) summed from the start.
struct TTramoItinerario {
    static constexpr int32_t kSinCalcular = -1; // the leg to the stop is not calculated yet
    static constexpr int32_t kFallido = -2;     // the leg could not be calculated; later stops stay unset
    double distancia = 0.0;
    int32_t tiempo = kSinCalcular;
};

// Made once by the engine interface and owned by it; every call from the user-interface thread.
class TPlanificadorRutas {
public:
    virtual ~TPlanificadorRutas() = default;
    // Stops a running itinerary calculation and starts one over the stops from the start point on the
    // routing thread. Results are read with Tramos.
    virtual void IniciaItinerario(const TPuntoCoord& inicio, const std::vector<TPuntoCoord>& paradas) = 0;
    // Stops a running calculation (its results so far stay readable); returns when the thread let go.
    virtual void CancelaItinerario() = 0;
    // The legs of the stops of the last calculation, one per stop, in stop order.
    virtual std::vector<TTramoItinerario> Tramos() const = 0;
    // Lays the road route between the route's points into the route (its on-road legs); false when there
    // is no road route (the route stays straight).
    virtual bool RutaPorCarretera(TRuta& ruta) = 0;
};

using TCreadorPlanificadorRutas = std::unique_ptr<TPlanificadorRutas> (*)();
// Registers the maker (null removes it); the engine interface makes its planner at the first need.
void RegistraCreadorPlanificadorRutas(TCreadorPlanificadorRutas creador);
TCreadorPlanificadorRutas CreadorPlanificadorRutas();
