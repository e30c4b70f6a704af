// The planning pages' engine services and the places picker pages hand back (see planning_services.h).
#include "app/pages/planning/planning_services.h"

#include <map>
#include <string>

#include "app/application/sarvik_app.h"
#include "app/pages/places/page_choose_location.h"
#include "app/pages/search/page_menu_address.h"
#include "app/pages/places/page_menu_choose_with_map.h"
#include "app/pages/places/page_menu_goto_by_course.h"
#include "app/pages/search/page_menu_historic.h"
#include "app/pages/search/page_menu_my_destinations.h"
#include "app/pages/search/page_menu_pois.h"
#include "app/pages/search/page_menu_pois_by_name.h"
#include "facade/engine_interface.h"
#include "model/dataset/data_set.h"

namespace {

// The element type code of a waypoint.
constexpr int kTipoBalizaPlanningServices = 2;

bool MapaRoutingMotor(TSarvikApp& app) {
    return app.engineInterface.Carga_Mapa_Vectorial_Routing(3, nullptr);
}

bool RutablesMotor(TSarvikApp& app) {
    return app.engineInterface.HayMapasRutablesOnRoad();
}

bool SimulaMotor(TSarvikApp& app, const TGeoCode& a, const TGeoCode& b) {
    return app.engineInterface.Simulate(a, b);
}

bool UltimaMotor(TSarvikApp& app, TGeoCode& a, TGeoCode& b) {
    return app.engineInterface.GetLastSimulateGeocodes(a, b);
}

TListaGeoCodes* DestinosMotor(TSarvikApp& app, int kind) {
    return app.engineInterface.GetMyDestinations(kind);
}

bool GuardaMotor(TSarvikApp& app, int kind, DString& error) {
    return app.engineInterface.SaveMyDestinations(kind, error);
}

void RefrescaMotor(TSarvikApp& app, int kind, DString& error, bool cancel) {
    app.engineInterface.RefreshItinerary(kind, error, cancel);
}

bool NavegaMotor(TSarvikApp& app) {
    return app.engineInterface.Moving_Map_Goto_Itinerary();
}

// Each call makes a fresh element and passes ownership to the caller, who must delete it or hand
// it on. The application argument is not needed here; it keeps the signature the table expects.
TElementoGPS* BalizaMotor(TSarvikApp&) {
    return TDatos_Orvandal::CreaElementoGPS(kTipoBalizaPlanningServices, nullptr);
}

// Points into the data set, so the caller must not delete the result. It is null as long as the
// engine has no data set.
TElementoGPS* ColeccionMotor(TSarvikApp& app) {
    TDatos_Orvandal* datos = app.engineInterface.Datos();
    return datos ? &datos->Balizas() : nullptr;
}

// Filled by position, so the order must follow the fields of TServiciosPlanificacion. Several
// entries share a signature (MapaRoutingMotor, RutablesMotor and NavegaMotor, for instance), and
// swapping two of those would still compile.
const TServiciosPlanificacion kServiciosMotorPlanningServices{
    &MapaRoutingMotor, &RutablesMotor, &SimulaMotor, &UltimaMotor, &DestinosMotor,
    &GuardaMotor,      &RefrescaMotor, &NavegaMotor, &BalizaMotor, &ColeccionMotor};
// Not null at any time: SetServiciosPlanificacion turns null into the default table, which is why
// ServiciosPlanificacion dereferences it unchecked.
const TServiciosPlanificacion* serviciosPlanningServices = &kServiciosMotorPlanningServices;

// A local static is built on first use, so a reader can be registered during the start-up of
// another unit without finding the map unbuilt.
std::map<std::string, TLectorLugar>& Lectores() {
    static std::map<std::string, TLectorLugar> lectores;
    return lectores;
}

} // namespace

// Only the pointer is kept, so a replacement table must outlive its use. Null brings the engine's
// table back.
void SetServiciosPlanificacion(const TServiciosPlanificacion* nuevos) {
    serviciosPlanningServices = nuevos ? nuevos : &kServiciosMotorPlanningServices;
}

const TServiciosPlanificacion& ServiciosPlanificacion() {
    return *serviciosPlanningServices;
}

void RegistraLectorLugar(const char* pageClass, TLectorLugar reader) {
    if (!pageClass) return;
    // A second registration for a class replaces the first, and a null reader removes it.
    if (reader)
        Lectores()[pageClass] = reader;
    else
        Lectores().erase(pageClass);
}

// The result points into the page itself, so it must be copied before the page is destroyed. The
// known classes are tried first; a reader registered under the name of one of them is not asked.
const TGeoCode* LugarDePagina(TPDAUIEngineElementPage* page) {
    if (!page) return nullptr;
    if (auto* p = dynamic_cast<TPageChooseLocation*>(page)) return &p->location;
    if (auto* p = dynamic_cast<TPageMenuAddress*>(page)) return &p->address;
    if (auto* p = dynamic_cast<TPageMenuPOISByName*>(page)) return &p->chosen;
    if (auto* p = dynamic_cast<TPageMenuPOIS*>(page)) return &p->chosen;
    // The map point chooser hands back a point in every mode but the bearing's, which gives no place.
    if (auto* p = dynamic_cast<TPageMenuChooseWithMap*>(page))
        return p->mode != TPageMenuChooseWithMap::kModoRumbo && p->point.coord.Rellenado() ? &p->point : nullptr;
    // This page, like the recent destinations, yields a place only once it has a position. The
    // address and POI pages above are answered without that check, so their place can come without
    // coordinates.
    if (auto* p = dynamic_cast<TPageMenuGotoByCourseAndDistance*>(page))
        return p->resultGeocode.coord.Rellenado() ? &p->resultGeocode : nullptr;
    if (auto* p = dynamic_cast<TPageMenuHistoric*>(page))
        return p->destination.coord.Rellenado() ? &p->destination : nullptr;
    if (dynamic_cast<TPageMenuMyDestinations*>(page)) return FavoritoElegido(page);
    auto it = Lectores().find(page->pageClass);
    return it != Lectores().end() && it->second ? it->second(page) : nullptr;
}
