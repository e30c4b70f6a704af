// Golden frames of the map point chooser at 480 x 272 and 800 x 480, a point of Boulevard des Moulins
// picked (the map itself is the engine's and stays empty without one); drawn by the program's window engine
// over SDL's offscreen driver with the program's own skin. ORVAN_REGEN_GOLDEN=1 rewrites
// tests/data/raster/place_pick_*.png.
#include <gtest/gtest.h>

#include <string>

#include "app/application/app_window.h"
#include "app/application/page_makers.h"
#include "app/elements/elements_registration.h"
#include "app/pages/places/page_menu_choose_with_map.h"
#include "app/pages/pages_registration.h"
#include "app/pages/places/place_pick_services.h"
#include "model/dataset/geocode_results.h"
#ifndef ORVAN_PROGRAM
#define ORVAN_PROGRAM "OrvanDuvari"
#endif
#include "tests/app/application/program_fixture.h"
#include "tests/app/application/window_frames.h"

namespace {

using app_test::EnHijo;
using app_test::Instalacion;

class PlacePickFrames : public ::testing::TestWithParam<app_test::Tamanyo> {};

bool PuntoElegido(TSarvikApp&, TGeoCode& g) {
    g = TGeoCode();
    g.calle = "Boulevard des Moulins";
    g.numero = 12;
    g.coord.De_Doubles(7.4246, 43.7347);
    return true;
}

TEST_P(PlacePickFrames, MatchTheGoldenImages) {
    const app_test::Tamanyo& t = GetParam();
    Instalacion inst;
    EnHijo([&] {
        inst.Usa();
        RegisterElementMakers();
        RegisterDialogPages();
        TServiciosElegirLugar servicios;
        servicios.posicionElegida = &PuntoElegido;
        SetServiciosElegirLugar(&servicios);
        TSarvikApp app;
        ASSERT_NO_FATAL_FAILURE(app_test::AbreMotorVentana(app, inst, t.w, t.h));
        TPDAUIEngineElementPage* root = app_test::MuestraRaiz(app);
        TPDAUIEngineElementPage* p =
            CreaPagina(app, "TPageMenuChooseWithMap", {std::string("Go to a point on the map"), int64_t(2)});
        app.MuestraPagina(p, nullptr, nullptr, false, false);
        TPDAUIEngineCommand tap(nullptr, "coordSelected");
        p->OnCommand(tap);
        ASSERT_NO_FATAL_FAILURE(app_test::CompruebaFrame(app, inst, std::string("place_pick_chooser_") + t.nombre));
        app_test::CierraHastaRaiz(app);
        app_test::QuitaRaiz(app, root);
        SetServiciosElegirLugar(nullptr);
    });
}

INSTANTIATE_TEST_SUITE_P(Screens, PlacePickFrames,
                         ::testing::Values(app_test::Tamanyo{"480x272", 480, 272},
                                           app_test::Tamanyo{"800x480", 800, 480}),
                         app_test::NombreTamanyo);

} // namespace
