// TPlanificadorRutasMapas: the engine interface's route planner (facade/route_planning.h) over the maps
// the current viewer has loaded: itinerary legs on a routing thread of its own, and road routes between
// two points on the calling thread. Registered by gps_hooks.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "facade/route_planning.h"
#include "routing/threads/routing_services.h"

// Owned by the engine interface; its calls from the user-interface thread, the legs on its thread.
class TPlanificadorRutasMapas : public TPlanificadorRutas {
public:
    // mapas: the map set the routes are searched over, asked at each search (null: none, searches fail).
    explicit TPlanificadorRutasMapas(TServiciosRoutingMapas::TFuenteMapas mapas);
    ~TPlanificadorRutasMapas() override;

    void IniciaItinerario(const TPuntoCoord& inicio, const std::vector<TPuntoCoord>& paradas) override;
    void CancelaItinerario() override;
    std::vector<TTramoItinerario> Tramos() const override;
    bool RutaPorCarretera(TRuta& ruta) override;

    // Whether the thread is working on legs (tests wait on it).
    bool Ocupado() const;

private:
    // The routing services whose itinerary step searches the legs of the snapshot, one after the other.
    class TServicios : public TServiciosRoutingMapas {
    public:
        TServicios(TPlanificadorRutasMapas& duenyo, TFuenteMapas mapas)
            : TServiciosRoutingMapas(std::move(mapas)), duenyo_(duenyo) {}
        bool Calcula_Itinerario(TElementoGPS* itinerario, const TPuntoCoord& inicio, float distancia,
                                TMonitorProc* monitor) override;

    private:
        TPlanificadorRutasMapas& duenyo_;
    };

    TServicios servicios_;
    std::unique_ptr<TThreadRouting> hilo_;
    mutable std::mutex mutex_;
    // The calculation asked last: results of an older one are dropped.
    uint64_t generacion_ = 0;
    // The generation of the last itinerary asked for: the routing thread works for that one only, even
    // when it takes the request up after a newer request or a cancel.
    uint64_t generacion_pedida_ = 0;
    TPuntoCoord inicio_;
    std::vector<TPuntoCoord> paradas_;
    std::vector<TTramoItinerario> tramos_;
};

std::unique_ptr<TPlanificadorRutas> CreaPlanificadorRutasMapas();
