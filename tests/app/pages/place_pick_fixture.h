// The pages that pick a place (the map point chooser, the course and distance page, the recent
// destinations page) over the map pages' application with the element map services answered by the test,
// and the search and place-picking services answered here: the point picked on the map, the current
// position, the recent destinations and the selected element are the test's; the point along a course is
// the engine's own computation. What the pages asked for (navigation, home, courses) is recorded.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/application/page_makers.h"
#include "app/pages/pages_registration.h"
#include "app/pages/places/place_pick_services.h"
#include "app/pages/search/search_services.h"
#include "model/dataset/geocode_results.h"
#include "tests/app/navpages/element_map_fixture.h"
#include "vectormaps/geocode_list.h"

namespace placetest {

struct Registro {
    std::vector<std::string> acciones; // "navigate", "home"
    std::vector<TGeoCode> entregados;
    // The map's picked point (none unless hayPunto).
    bool hayPunto = false;
    TGeoCode punto;
    // The current position; unset: none.
    TPuntoCoord posicion;
    std::unique_ptr<TListaGeoCodes> historicos;
    TElementoGPS* seleccionado = nullptr;
    std::vector<double> cursos;
};

inline Registro& R() {
    static Registro r;
    return r;
}

inline const TServiciosBusqueda& Busqueda() {
    static const TServiciosBusqueda s = [] {
        TServiciosBusqueda t;
        t.navegaA = [](TSarvikApp&, const TGeoCode& g) {
            R().acciones.push_back("navigate");
            R().entregados.push_back(g);
        };
        t.fijaCasa = [](TSarvikApp&, const TGeoCode& g) {
            R().acciones.push_back("home");
            R().entregados.push_back(g);
        };
        t.geocodeDeTipo = [](TSarvikApp&, TGeoCode& g, int kind) {
            g.tipo_geocode = kind;
            if (kind != 0 || !R().posicion.Rellenado()) return false;
            g.coord = R().posicion;
            return true;
        };
        return t;
    }();
    return s;
}

inline const TServiciosElegirLugar& Lugar() {
    static const TServiciosElegirLugar s{
        [](TSarvikApp&, TGeoCode& g) {
            if (!R().hayPunto) return false;
            g = R().punto;
            return true;
        },
        [](TSarvikApp& app, const TPuntoCoord& a, TPuntoCoord& b, double curso, double distancia) {
            R().cursos.push_back(curso);
            app.engineInterface.GetPointByCourseAndDistance(a, b, curso, distancia);
        },
        [](TSarvikApp&) { return R().historicos.get(); }, [](TSarvikApp&) { return R().seleccionado; }};
    return s;
}

class PlacePick : public elemmap::ElementMap {
protected:
    void SetUp() override {
        ElementMap::SetUp();
        RegisterDialogPages();
        R() = Registro();
        R().posicion.De_Doubles(7.4275, 43.7399);
        SetServiciosBusqueda(&Busqueda());
        SetServiciosElegirLugar(&Lugar());
    }
    void TearDown() override {
        // Pages still open go before the tables they use.
        engine->ClosePagesAbove(0, nullptr);
        engine->CloseMarkedPages(false);
        SetServiciosBusqueda(nullptr);
        SetServiciosElegirLugar(nullptr);
        R() = Registro();
        ElementMap::TearDown();
    }
    // A page made by its registered maker and shown on top.
    template <class P> P* Open(const char* clase, TArgsPagina args) {
        auto* p = dynamic_cast<P*>(CreaPagina(App(), clase, std::move(args)));
        EXPECT_NE(p, nullptr) << clase;
        if (p) engine->ShowPage(p, nullptr, false);
        return p;
    }
    static int Send(TPDAUIEngineElementPage* p, const char* name, int result = 0) {
        TPDAUIEngineCommand c(nullptr, name);
        c.result = uint8_t(result);
        p->OnCommand(c);
        return c.handled;
    }
    bool OnStack(TPDAUIEngineElementPage* p) const { return engine->pages.Busca(p) >= 0; }
    void PaintPage(TPDAUIEngineElementPage* p) { p->Paint(canvas.device.dc, 0, 0); }
};

} // namespace placetest
