// The routing threads' services over one router and over a map set (routing_services.h).
#include "routing/threads/routing_services.h"

#include "maps/map_set.h"
#include "routing/guidance/route_detail.h"
#include "routing/network/map_set_routing.h"
#include "routing/network/router.h"
#include "routing/search/path_search.h"
#include "routing/search/route_building.h"
#include "routing/search/route_request.h"
#include "platform/thread_platform.h"
#include "tracks/route.h"

namespace {

// A detail step waits this long at most for the router: its short holders (a map query, a network refresh)
// let it go within that; a road search holds it for seconds, and the step is put off instead.
constexpr int kEsperaRouterMs = 100;
constexpr uint32_t kPasoEsperaRouterMs = 2;

// Enters the router's lock unless it stays held for kEsperaRouterMs.
bool EntraSinEsperarBusqueda(TCriticalSectionZVKEntra& entra) {
    for (int esperado = 0; !entra.TryEntra(); esperado += int(kPasoEsperaRouterMs)) {
        if (esperado >= kEsperaRouterMs) return false;
        orvan_platform::SleepMs(kPasoEsperaRouterMs);
    }
    return true;
}

} // namespace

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

bool TServiciosRoutingRed::Detalla_Tramos(TRuta& ruta, int limite, TMonitorProc* monitor) {
    if (router_ == nullptr) return true;
    TCriticalSectionZVKEntra entra(&router_->Bloqueo(), false);
    if (!EntraSinEsperarBusqueda(entra)) return false;
    TContextoRouting contexto(router_);
    Routing_CalculaRutaDetallada(contexto, ruta, limite, monitor);
    router_->Routing_RecogeRedes();
    return true;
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

bool TServiciosRoutingMapas::Detalla_Tramos(TRuta& ruta, int limite, TMonitorProc* monitor) {
    TCjtoCharts* mapas = mapas_ ? mapas_() : nullptr;
    TRouterMapas* rm = mapas != nullptr ? RouterDeMapas(*mapas) : nullptr;
    if (rm == nullptr) return true;
    // A road search holds the router for as long as it runs: waiting for it here would hold the route's
    // block (and, from the user-interface thread, the pages) as long.
    TCriticalSectionZVKEntra entra(&rm->Bloqueo(), false);
    if (!EntraSinEsperarBusqueda(entra)) return false;
    TContextoRouting contexto(&rm->router);
    Routing_CalculaRutaDetallada(contexto, ruta, limite, monitor);
    rm->router.Routing_RecogeRedes();
    rm->router.Routing_LiberaCeldas();
    return true;
}

void TServiciosRoutingMapas::Pon_En_Suelo(TRuta&) {}
