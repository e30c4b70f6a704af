// The location source chooser, route planning and itinerary pages over the search pages' stand-in engine, with
// a stand-in for the planning services: routable maps on demand, the simulated pairs, the two destination
// lists held here, saves and leg restarts counted. The pickers are the real pages: the map point chooser's picked
// point, the recent destinations and the favourites are answered here, so that each picker hands back the test's
// place (RespondeLugar).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/elements/text_box.h"
#include "app/pages/places/page_choose_location.h"
#include "app/pages/places/page_menu_choose_with_map.h"
#include "app/pages/places/page_menu_goto_by_course.h"
#include "app/pages/search/page_menu_historic.h"
#include "app/pages/search/page_menu_my_destinations.h"
#include "app/pages/planning/page_menu_itinerary.h"
#include "app/pages/planning/page_route_simulator.h"
#include "app/pages/places/place_pick_services.h"
#include "app/pages/planning/planning_services.h"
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
    std::string errorGuardar;                   // the next saves fail with it
    std::string errorRefresco;                  // the next leg starts fail with it
    std::vector<std::string> acciones;          // "refresh", "cancel legs", "go"
    TGeoCode elegido;                           // the place every picker hands back
    std::unique_ptr<TListaGeoCodes> historicos; // one entry, a copy of elegido when a picker answers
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

// The map's picked point is the test's place; the recent destinations are the one-entry list; nothing is
// selected; the point along a course is the engine's own computation.
inline const TServiciosElegirLugar& ElegirPlan() {
    static const TServiciosElegirLugar s{
        [](TSarvikApp&, TGeoCode& g) {
            g = P().elegido;
            return true;
        },
        [](TSarvikApp& app, const TPuntoCoord& a, TPuntoCoord& b, double curso, double distancia) {
            app.engineInterface.GetPointByCourseAndDistance(a, b, curso, distancia);
        },
        [](TSarvikApp&) { return P().historicos.get(); }, [](TSarvikApp&) -> TElementoGPS* { return nullptr; }};
    return s;
}

// The favourites are the test's list of kind 0; their saves are counted with the others.
inline const TServiciosFavoritos& FavoritosPlan() {
    static const TServiciosFavoritos s{[](TSarvikApp&) { return P().listas[0].get(); },
                                       [](TSarvikApp&, DString& error) {
                                           ++P().guardados;
                                           error = P().errorGuardar.c_str();
                                           return P().errorGuardar.empty();
                                       }};
    return s;
}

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
        P().historicos = std::make_unique<TListaGeoCodes>();
        P().historicos->lista.Inserta(new TGeoCode(P().elegido));
        SetServiciosPlanificacion(&ServiciosPlan());
        SetServiciosElegirLugar(&ElegirPlan());
        SetServiciosFavoritos(&FavoritosPlan());
        RegistroPaginasProvisionales().clear();
        Config().Show_Route_Overview = 0;
    }
    void TearDown() override {
        Search::TearDown();
        SetServiciosPlanificacion(nullptr);
        SetServiciosElegirLugar(nullptr);
        SetServiciosFavoritos(nullptr);
        P().listas[0].reset();
        P().listas[1].reset();
        P().historicos.reset();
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
    // The picker on top takes the test's place (P().elegido) as the user would take it there, and closes:
    // the map point chooser its picked point, the course page 90 degrees and 100 m from the position, the
    // recent destinations and the favourites their only row, holding that place.
    void RespondeLugar() {
        TPDAUIEngineElementPage* arriba = Arriba();
        if (auto* m = dynamic_cast<TPageMenuChooseWithMap*>(arriba)) {
            Envia(m, "coordSelected");
        } else if (auto* c = dynamic_cast<TPageMenuGotoByCourseAndDistance*>(arriba)) {
            for (auto [caja, texto] : {std::pair{c->txtBearing, "90"}, std::pair{c->txtDistance, "100"}}) {
                auto* t = dynamic_cast<TPDAUIEngineElementTextBox*>(caja);
                ASSERT_NE(t, nullptr);
                t->value = texto;
            }
        } else if (auto* h = dynamic_cast<TPageMenuHistoric*>(arriba)) {
            *P().historicos->lista[0] = P().elegido;
            ASSERT_NE(h->lstItems, nullptr);
            h->lstItems->selectedIndex = 0;
        } else if (auto* f = dynamic_cast<TPageMenuMyDestinations*>(arriba)) {
            P().listas[0]->lista.Vacia();
            P().listas[0]->lista.Inserta(new TGeoCode(P().elegido));
            f->Refresca();
        } else {
            ADD_FAILURE() << "not a picker: " << (arriba ? arriba->pageClass.c_str() : "none");
        }
        Envia(arriba, "ok");
        Cierra();
    }
};

} // namespace plantest
