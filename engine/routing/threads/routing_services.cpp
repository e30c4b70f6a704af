// The routing threads' services over one router (routing_services.h).
#include "routing/threads/routing_services.h"

#include "routing/guidance/route_detail.h"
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
