// Golden frames of the planning pages at 480 x 272 and 800 x 480: the location source chooser, the route
// planning page with both ends chosen and the itinerary of three stops (one leg done, one calculating, one
// failed); drawn by the program's window engine over SDL's offscreen driver with the program's own skin, over
// the stand-in services of planning_fixture.h. ORVAN_REGEN_GOLDEN=1 rewrites tests/data/raster/planning_*.png.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/application/app_window.h"
#include "planning_fixture.h"
#ifndef ORVAN_PROGRAM
#define ORVAN_PROGRAM "OrvanDuvari"
#endif
#include "tests/app/application/program_fixture.h"
#include "tests/app/application/window_frames.h"

namespace {

using app_test::EnHijo;
using app_test::Instalacion;
using namespace plantest;

class PlanningFrames : public ::testing::TestWithParam<app_test::Tamanyo> {};

// Disabled until its golden PNGs are made and looked at (ORVAN_REGEN_GOLDEN=1): none exist yet.
TEST_P(PlanningFrames, DISABLED_MatchTheGoldenImages) {
    const app_test::Tamanyo& t = GetParam();
    Instalacion inst;
    EnHijo([&] {
        inst.Usa();
        RegisterElementMakers();
        RegisterDialogPages();
        searchtest::Monaco();
        SetServiciosBusqueda(&searchtest::Servicios());
        P().listas[1] = std::make_unique<TListaGeoCodes>();
        P().listas[1]->lista.Inserta(Parada("Port Hercule", "Monaco", "Quai Albert Ier", 0, 1200.0, 180));
        P().listas[1]->lista.Inserta(Parada("Casino", "Monaco", "Place du Casino", 2, 2500.0, -1));
        P().listas[1]->lista.Inserta(
            Parada("Jardin Exotique", "Monaco", "Boulevard du Jardin Exotique", 62, 4000.0, -2));
        P().rutables = true;
        TGeoCode desde;
        desde.tipo_geocode = 4;
        desde.calle = "Avenue des Papalins";
        desde.numero = 6;
        desde.ciudad = "Monaco";
        TGeoCode hasta;
        hasta.tipo_geocode = 3;
        hasta.lugar = "Café de Paris";
        hasta.calle = "Place du Casino";
        hasta.ciudad = "Monaco";
        P().simulados = {{desde, hasta}};
        SetServiciosPlanificacion(&ServiciosPlan());
        TSarvikApp app;
        ASSERT_NO_FATAL_FAILURE(app_test::AbreMotorVentana(app, inst, t.w, t.h));
        auto* root = new TPDAUIEngineElementPage("pageMain");
        root->keep = 1;
        app.rootPage = root;
        app.engine->ShowPage(root, nullptr, false);

        struct Caso {
            std::string nombre;
            const char* clase;
            TArgsPagina args;
        };
        const std::vector<Caso> casos = {
            {"choose_location", "TPageChooseLocation", {std::string(), int64_t(0), int64_t(0)}},
            {"route_planning", "TPageRouteSimulator", {}},
            {"itinerary", "TPageMenuItinerary", {int64_t(1)}},
        };
        for (const Caso& c : casos) {
            app.MuestraPagina(CreaPagina(app, c.clase, c.args), nullptr, nullptr, false, false);
            ASSERT_GT(app.engine->pages.Count(), 1) << c.nombre;
            ASSERT_NO_FATAL_FAILURE(app_test::CompruebaFrame(app, inst, "planning_" + c.nombre + "_" + t.nombre));
            app_test::CierraHastaRaiz(app);
        }
        app.engine->pages.Elimina_Ptr(root);
        app.rootPage = nullptr;
        delete root;
        SetServiciosPlanificacion(nullptr);
        SetServiciosBusqueda(nullptr);
        P().listas[1].reset();
    });
}

INSTANTIATE_TEST_SUITE_P(Screens, PlanningFrames,
                         ::testing::Values(app_test::Tamanyo{"480x272", 480, 272},
                                           app_test::Tamanyo{"800x480", 800, 480}),
                         app_test::NombreTamanyo);

} // namespace
