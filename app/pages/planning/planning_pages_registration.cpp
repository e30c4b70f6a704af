// The makers of the location source chooser, the route planning page and the itinerary editor, run by
// RegisterDialogPages. Each reads the arguments its openers pass; a missing or mistyped one takes the page's
// initial value.
#include <cstdint>
#include <string>

#include "app/application/page_makers.h"
#include "app/pages/places/page_choose_location.h"
#include "app/pages/planning/page_menu_itinerary.h"
#include "app/pages/planning/page_route_simulator.h"
#include "app/pages/pages_registration.h"

namespace {

int64_t Entero(const TArgsPagina& a, size_t i, int64_t def = 0) {
    return i < a.size() && std::holds_alternative<int64_t>(a[i]) ? std::get<int64_t>(a[i]) : def;
}

// Arguments: title, mode (0 hand back, 1 answer the engine), the hide-live-sources flag.
TPDAUIEngineElementPage* CreaEligeUbicacion(TSarvikApp& app, const TArgsPagina& a) {
    const DString titulo = !a.empty() && std::holds_alternative<std::string>(a[0])
                               ? DString(std::get<std::string>(a[0]).c_str())
                               : DString();
    return new TPageChooseLocation(app, titulo, Entero(a, 1) == 1 ? 1 : 0, Entero(a, 2) != 0);
}

TPDAUIEngineElementPage* CreaPlanificaRuta(TSarvikApp& app, const TArgsPagina&) {
    return new TPageRouteSimulator(app);
}

// Argument: the list kind (0 my destinations, 1 the itinerary).
TPDAUIEngineElementPage* CreaItinerario(TSarvikApp& app, const TArgsPagina& a) {
    auto* p = new TPageMenuItinerary(app);
    p->listKind = Entero(a, 0) == 1 ? 1 : 0;
    return p;
}

} // namespace

void RegistraPaginasPlanificacion() {
    RegistraCreadorPagina("TPageChooseLocation", &CreaEligeUbicacion);
    RegistraCreadorPagina("TPageRouteSimulator", &CreaPlanificaRuta);
    RegistraCreadorPagina("TPageMenuItinerary", &CreaItinerario);
}
