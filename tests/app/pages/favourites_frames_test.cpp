// Golden frames of the favourites manager at 480 x 272 and 800 x 480 over four favourites (the home, a
// school, a bakery and an office known by its place), the first row selected so that the bar shows delete,
// rename and go, each row with its symbol (the home's or the favourite's); drawn by the program's window engine over
// SDL's offscreen driver with the program's own skin. ORVAN_REGEN_GOLDEN=1 rewrites tests/data/raster/favourites_*.png.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/application/app_window.h"
#include "app/application/page_makers.h"
#include "app/elements/elements_registration.h"
#include "app/elements/list_box.h"
#include "app/pages/search/page_menu_my_destinations.h"
#include "app/pages/search/page_menu_my_destinations_manager.h"
#include "app/pages/pages_registration.h"
#include "base/base_hooks.h"
#include "favourites_fixture.h"
#include "vectormaps/geocode_list.h"
#ifndef ORVAN_PROGRAM
#define ORVAN_PROGRAM "OrvanDuvari"
#endif
#include "tests/app/application/program_fixture.h"
#include "tests/app/application/window_frames.h"

namespace {

using app_test::EnHijo;
using app_test::Instalacion;
using favouritestest::Favorito;

class FavouritesFrames : public ::testing::TestWithParam<app_test::Tamanyo> {};

// The list the pages show; the frames save nothing.
TListaGeoCodes* lista = nullptr;

TEST_P(FavouritesFrames, MatchTheGoldenImages) {
    const app_test::Tamanyo& t = GetParam();
    Instalacion inst;
    EnHijo([&] {
        inst.Usa();
        RegisterElementMakers();
        RegisterDialogPages();
        // The engine's start registers the zip reader the rows' symbol pack needs; this test starts no engine.
        RegistraHooksBase();
        auto favoritos = std::make_unique<TListaGeoCodes>();
        lista = favoritos.get();
        lista->lista.Inserta(Favorito("École Saint-Charles", "Monaco", "Avenue Saint-Charles", 12, 7.4241, 43.7398));
        lista->lista.Inserta(Favorito("Bakery", "Beausoleil", "Boulevard de la République", 0, 7.4230, 43.7430));
        lista->lista.Inserta(Favorito("Office", "", "", -1, 7.4270, 43.7395, "Café de Paris"));
        lista->Anyade_Home(Favorito("Home", "Monaco", "Rue Grimaldi", 7, 7.4200, 43.7330));
        const TServiciosFavoritos servicios{[](TSarvikApp&) { return lista; },
                                            [](TSarvikApp&, DString&) { return true; }};
        SetServiciosFavoritos(&servicios);
        TSarvikApp app;
        ASSERT_NO_FATAL_FAILURE(app_test::AbreMotorVentana(app, inst, t.w, t.h));
        TPDAUIEngineElementPage* root = app_test::MuestraRaiz(app);
        const std::vector<app_test::CasoFrame> casos = {
            {"manager",
             [&] {
                 TPDAUIEngineElementPage* p = CreaPagina(app, "TPageMenuMyDestinationsManager", {int64_t(0)});
                 app.MuestraPagina(p, nullptr, nullptr, false, false);
                 auto* gestor = dynamic_cast<TPageMenuMyDestinationsManager*>(p);
                 ASSERT_NE(gestor, nullptr);
                 ASSERT_NE(gestor->lstItems, nullptr);
                 EXPECT_EQ(gestor->lstItems->items.Count(), 4);
                 EXPECT_EQ(gestor->lstItems->selectedIndex, 0);
                 // The rows' symbols come from symbols/geocodes.zip of the program's folder, not the user's.
                 for (int i = 0; i < gestor->lstItems->items.Count(); ++i)
                     EXPECT_NE(gestor->lstItems->items[i]->image, nullptr) << i;
             }},
        };
        ASSERT_NO_FATAL_FAILURE(app_test::CompruebaCasos(app, inst, casos, "favourites_", t));
        app_test::QuitaRaiz(app, root);
        SetServiciosFavoritos(nullptr);
        lista = nullptr;
    });
}

INSTANTIATE_TEST_SUITE_P(Screens, FavouritesFrames,
                         ::testing::Values(app_test::Tamanyo{"480x272", 480, 272},
                                           app_test::Tamanyo{"800x480", 800, 480}),
                         app_test::NombreTamanyo);

} // namespace
