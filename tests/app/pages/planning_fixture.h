// The location source chooser, route planning and itinerary pages over the search pages' stand-in engine, with
// a stand-in for the planning services: routable maps on demand, the simulated pairs, the two destination
// lists held here, saves and leg restarts counted, and the places that the pickers of other folders (placeholder
// pages here) hand back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/pages/page_choose_location.h"
#include "app/pages/page_menu_itinerary.h"
#include "app/pages/page_route_simulator.h"
#include "app/pages/planning_services.h"
#include "search_fixture.h"
#include "vectormaps/geocode_list.h"
#include "waypoints/waypoint.h"

namespace plantest {

struct Plan {
    bool mapaRouting = false;
    bool rutables = false;
    std::vector<std::pair<TGeoCode, TGeoCode>> simulados;
    std::unique_ptr<TListaGeoCodes> listas[2];
    int guardados = 0;
    std::string errorGuardar;          // the next saves fail with it
    std::string errorRefresco;         // the next leg starts fail with it
    std::vector<std::string> acciones; // "refresh", "cancel legs", "go"
    TGeoCode elegido;                  // the place every placeholder picker hands back
    std::unique_ptr<TElementoGPS> coleccion;
};

inline Plan& P() {
    static Plan p;
    return p;
}

inline const TServiciosPlanificacion& ServiciosPlan() {
    static const TServiciosPlanificacion s{[](TSarvikApp&) { return P().mapaRouting; },
                                           [](TSarvikApp&) { return P().rutables; },
                                           [](TSarvikApp&, const TGeoCode& a, const TGeoCode& b) {
                                               P().simulados.emplace_back(a, b);
                                               return true;
                                           },
                                           [](TSarvikApp&, TGeoCode& a, TGeoCode& b) {
                                               if (P().simulados.empty()) return false;
                                               a = P().simulados.back().first;
                                               b = P().simulados.back().second;
                                               return true;
                                           },
                                           [](TSarvikApp&, int kind) { return P().listas[kind == 1 ? 1 : 0].get(); },
                                           [](TSarvikApp&, int, DString& error) {
                                               ++P().guardados;
                                               error = P().errorGuardar.c_str();
                                               return P().errorGuardar.empty();
                                           },
                                           [](TSarvikApp&, int, DString& error, bool cancel) {
                                               P().acciones.push_back(cancel ? "cancel legs" : "refresh");
                                               if (!cancel) error = P().errorRefresco.c_str();
                                           },
                                           [](TSarvikApp&) {
                                               P().acciones.push_back("go");
                                               return true;
                                           },
                                           [](TSarvikApp&) -> TElementoGPS* { return new TBaliza(); },
                                           [](TSarvikApp&) { return P().coleccion.get(); }};
    return s;
}

inline const TGeoCode* LugarElegido(TPDAUIEngineElementPage*) {
    return &P().elegido;
}

// The placeholder pickers of the other folders hand back P().elegido.
inline constexpr const char* kSelectores[] = {"TPageMenuChooseWithMap", "TPageMenuGotoByCourseAndDistance",
                                              "TPageMenuMyDestinations", "TPageMenuHistoric"};

inline TGeoCode* Parada(const char* nombre, const char* ciudad, const char* calle, int numero, double distancia,
                        int tiempo) {
    auto* g = new TGeoCode();
    g->nombre = nombre;
    g->ciudad = ciudad;
    g->calle = calle;
    g->numero = numero;
    g->distancia = distancia;
    g->tiempo = tiempo;
    g->coord.De_Doubles(7.42, 43.73);
    return g;
}

class Planning : public searchtest::Search {
protected:
    void SetUp() override {
        Search::SetUp();
        P().simulados.clear();
        P().mapaRouting = P().rutables = false;
        P().listas[0] = std::make_unique<TListaGeoCodes>();
        P().listas[1] = std::make_unique<TListaGeoCodes>();
        P().guardados = 0;
        P().errorGuardar.clear();
        P().errorRefresco.clear();
        P().acciones.clear();
        P().elegido = TGeoCode();
        P().elegido.nombre = "Picked";
        P().elegido.tipo_geocode = 2;
        P().elegido.coord.De_Doubles(7.4160, 43.7310);
        SetServiciosPlanificacion(&ServiciosPlan());
        for (const char* c : kSelectores)
            RegistraLectorLugar(c, &LugarElegido);
        RegistroPaginasProvisionales().clear();
        Config().Show_Route_Overview = 0;
    }
    void TearDown() override {
        Search::TearDown();
        SetServiciosPlanificacion(nullptr);
        for (const char* c : kSelectores)
            RegistraLectorLugar(c, nullptr);
        P().listas[0].reset();
        P().listas[1].reset();
    }
    // The language text of an identifier, as the pages translate it.
    static std::string Tr(const char* id) {
        DString t(id);
        IdiomaGPS().Sustituye_Id_Idioma(t);
        return t.c_str();
    }
    TPDAUIEngineElementPage* Arriba() const { return engine->TopPage(); }
    // Answers the page on top as the user would ("ok" or "cancel"), then lets the engine take it away.
    void Responde(const char* answer) {
        Envia(Arriba(), answer);
        Cierra();
    }
};

} // namespace plantest
