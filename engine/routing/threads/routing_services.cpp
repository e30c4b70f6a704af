// The routing threads' services over one router and over a map set (routing_services.h).
#include "routing/threads/routing_services.h"

#include "maps/map_set.h"
#include "routing/guidance/route_detail.h"
#include "routing/network/map_set_routing.h"
#include "routing/network/router.h"
#include "routing/search/path_search.h"
#include "routing/search/route_building.h"
#include "routing/search/route_request.h"
#include "tracks/route.h"

bool TServiciosRoutingRed::BuscaTramoVectorial(TPeticionRuta& peticion) {
    if (router_ == nullptr) {
        peticion.mensaje = textos_ruta::kErrorMapa;
        return false;
    }
    TBusquedaRuta busqueda(router_);
    return Routing_CalculaRuta(busqueda, peticion, kLimiteEnganche, nullptr, 0, false);
}

bool TServiciosRoutingRed::Calcula_Itinerario(TElementoGPS*, const TPuntoCoord&, float, TMonitorProc*) {
    return false;
}

void TServiciosRoutingRed::Detalla_Tramos(TRuta& ruta, int limite, TMonitorProc* monitor) {
    if (router_ == nullptr) return;
    TContextoRouting contexto(router_);
    Routing_CalculaRutaDetallada(contexto, ruta, limite, monitor);
    router_->Routing_RecogeRedes();
}

void TServiciosRoutingRed::Pon_En_Suelo(TRuta& ruta) {
    if (altitudes_ != nullptr) ruta.ApoyaSuelo(altitudes_, nullptr);
}

// ---- Over a map set

bool TServiciosRoutingMapas::BuscaTramoVectorial(TPeticionRuta& peticion) {
    TCjtoCharts* mapas = mapas_ ? mapas_() : nullptr;
    if (mapas == nullptr) {
        peticion.mensaje = textos_ruta::kSinRouter;
        return false;
    }
    return ::BuscaTramoVectorial(*mapas, peticion);
}

bool TServiciosRoutingMapas::Calcula_Itinerario(TElementoGPS*, const TPuntoCoord&, float, TMonitorProc*) {
    return false;
}

void TServiciosRoutingMapas::Detalla_Tramos(TRuta& ruta, int limite, TMonitorProc* monitor) {
    TCjtoCharts* mapas = mapas_ ? mapas_() : nullptr;
    TRouterMapas* rm = mapas != nullptr ? RouterDeMapas(*mapas) : nullptr;
    if (rm == nullptr) return;
    TCriticalSectionZVKEntra entra(&rm->Bloqueo());
    TContextoRouting contexto(&rm->router);
    Routing_CalculaRutaDetallada(contexto, ruta, limite, monitor);
    rm->router.Routing_RecogeRedes();
    rm->router.Routing_LiberaCeldas();
}

void TServiciosRoutingMapas::Pon_En_Suelo(TRuta&) {}
