// Golden frames of the planning pages at 480 x 272 and 800 x 480: the location source chooser, the route
// planning page with both ends chosen and the itinerary of
// three stops (one leg done, one calculating, one failed); drawn by the program's window engine over SDL's
// offscreen driver with the program's own skin, over the stand-in services of planning_fixture.h.
// ORVAN_REGEN_GOLDEN=1 rewrites tests/data/raster/planning_*.png.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/application/app_window.h"
#include "planning_fixture.h"
#ifndef ORVAN_PROGRAM
// Set ahead of the two includes below so that they see a value; a definition given by the build
// wins over this fallback.
#define ORVAN_PROGRAM "OrvanDuvari"
#endif
#include "tests/app/application/program_fixture.h"
#include "tests/app/application/window_frames.h"

namespace {

using app_test::EnHijo;
using app_test::Instalacion;
using namespace plantest;

// The parameter is the window size, so the whole test body, with its own installation, engine and
// pages, runs once for each size listed at the end of the file.
class PlanningFrames : public ::testing::TestWithParam<app_test::Tamanyo> {};

TEST_P(PlanningFrames, MatchTheGoldenImages) {
    const app_test::Tamanyo& t = GetParam();
    Instalacion inst;
    EnHijo([&] {
        inst.Usa();
        RegisterElementMakers();
        RegisterDialogPages();
        // Replaces the whole search index, so nothing left in it by other tests can reach the
        // frames.
        searchtest::Monaco();
        SetServiciosBusqueda(&searchtest::Servicios());
        P().listas[0] = std::make_unique<TListaGeoCodes>();
        TGeoCode* casa = Parada("", "Monaco", "Rue Grimaldi", 12, 0.0, 0);
        P().listas[0]->Anyade_Home(casa);
        P().listas[0]->lista.Inserta(Parada("Work", "Monaco", "Avenue des Papalins", 6, 0.0, 0));
        P().listas[0]->lista.Inserta(Parada("École", "Monaco", "Rue de l'Église", 0, 0.0, 0));
        P().listas[1] = std::make_unique<TListaGeoCodes>();
        // The last argument, the stop's tiempo, is what sets the three legs apart: 180 for the one
        // that is done, -1 for the one calculating and -2 for the one that failed.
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
        // ServiciosPlan hands the last simulated pair back to the pages and answers false when
        // there is none, so one seeded pair is enough to have both ends chosen.
        P().simulados = {{desde, hasta}};
        SetServiciosPlanificacion(&ServiciosPlan());
        SetServiciosFavoritos(&FavoritosPlan());
        TSarvikApp app;
        ASSERT_NO_FATAL_FAILURE(app_test::AbreMotorVentana(app, inst, t.w, t.h));
        TPDAUIEngineElementPage* root = app_test::MuestraRaiz(app);

        // The page is created only when its case runs. By then the parameters of abre are gone,
        // hence the copies of clase and args; app outlives the cases and is held by reference.
        auto abre = [&](const char* clase, TArgsPagina args) {
            return [&app, clase, args] {
                app.MuestraPagina(CreaPagina(app, clase, args), nullptr, nullptr, false, false);
            };
        };
        // The first string names the case. The itinerary is opened with 1, the kind for which
        // ServiciosPlan answers listas[1], the three stops.
        const std::vector<app_test::CasoFrame> casos = {
            {"choose_location", abre("TPageChooseLocation", {std::string(), int64_t(0), int64_t(0)})},
            {"route_planning", abre("TPageRouteSimulator", {})},
            {"itinerary", abre("TPageMenuItinerary", {int64_t(1)})},
        };
        ASSERT_NO_FATAL_FAILURE(app_test::CompruebaCasos(app, inst, casos, "planning_", t));
        // The root is taken away while services and lists still exist. The lists go last because
        // the services hand them out as raw pointers.
        app_test::QuitaRaiz(app, root);
        SetServiciosFavoritos(nullptr);
        SetServiciosPlanificacion(nullptr);
        SetServiciosBusqueda(nullptr);
        P().listas[0].reset();
        P().listas[1].reset();
    });
}

INSTANTIATE_TEST_SUITE_P(Screens, PlanningFrames,
                         ::testing::Values(app_test::Tamanyo{"480x272", 480, 272},
                                           app_test::Tamanyo{"800x480", 800, 480}),
                         app_test::NombreTamanyo);

} // namespace
