// Golden frames of the map screen at 800 x 480 and 480 x 800, with the tool bars hidden and shown, drawn by
// the program's window engine over SDL's offscreen driver with the program's own skin and no viewer (so the
// map area shows its background). Page transitions are off, so the bars are in place at once.
// ORVAN_REGEN_GOLDEN=1 rewrites tests/data/raster/map_screen_*.png.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/application/app_window.h"
#include "app/application/sarvik_app.h"
#include "app/application/user_control_factory.h"
#include "app/elements/elements_registration.h"
#include "app/navpages/navpages_registration.h"
#include "app/navpages/page_main.h"
#include "app/navpages/page_map.h"
#include "facade/command_lists.h"
#include "settings/config.h"
#include "settings/typed_settings.h"
// This suite runs the program in its own process only, never the built program.
#ifndef ORVAN_PROGRAM
#define ORVAN_PROGRAM "OrvanDuvari"
#endif
#include "tests/app/application/program_fixture.h"
#include "tests/app/application/window_frames.h"

namespace {

using app_test::EnHijo;
using app_test::Instalacion;

struct CasoPantalla {
    const char* nombre;
    int w, h;
    bool barras;
};

class MapScreen : public ::testing::TestWithParam<CasoPantalla> {};

TEST_P(MapScreen, MatchesTheGoldenImage) {
    const CasoPantalla& c = GetParam();
    Instalacion inst;
    EnHijo([&] {
        inst.Usa();
        // Earlier tests of this process leave the page settings as they needed them: the screen is drawn
        // with the defaults of the page's settings and of the track log and speed-camera bar it shows.
        for (TvarConfig* v : Config().Vinculados())
            if (v->GetSeccion() && std::string(v->GetSeccion()) == "Windows") v->ResetValor();
        Config().GravarTrack_MovingMap.ResetValor();
        Config().UseSpeedGadget_p.ResetValor();
        // Nor are the user's command lists read (earlier tests fill them): the tool bar has no buttons.
        Borra_Listas_Comandas();
        Crea_Listas_Comandas();
        RegisterElementMakers();
        RegisterNavPages(); // the map screen's controls, as the program registers them
        TSarvikApp app;
        app.engine = new TSarvikEngineWindow(app, nullptr, "test", "test", 1, 1.0f, c.w, c.h, -1, -1, 2, "", "");
        app.engine->OnResize(0, 0, c.w, c.h);
        app.engine->skinsPath = (inst.programa + "/symbols/skins").c_str();
        app.engine->application = &app;
        app.engine->hookContext = &app;
        InstalaFactoriaUserControls(app, *app.engine);
        app.engine->skin.screenPageTransitionsEnabled = 0;
        Config().Campos_Status_MovingMap_OnOffRoad11 = "Default:21,86,300";
        Config().UIPageInitialSteps6 = ""; // no start-up steps page over the map
        auto* root = new TPageMain(app);
        root->keep = 1;
        app.rootPage = root;
        app.engine->ShowPage(root, nullptr, false);
        ASSERT_NE(root->mapPage, nullptr);
        if (c.barras) {
            TPDAUIEngineCommand mostrar(nullptr, "switchMapView");
            mostrar.argument = "forceToolMode";
            root->OnCommand(mostrar);
            ASSERT_TRUE(app.toolBarsShown);
        }
        app_test::Captura captura;
        ASSERT_NO_FATAL_FAILURE(app_test::CapturaPantalla(app, inst, captura));
        EXPECT_EQ(captura.w, c.w);
        EXPECT_EQ(captura.h, c.h);
        goldenimage::CompruebaDorada(std::string("map_screen_") + c.nombre, captura);
        app.engine->pages.Elimina_Ptr(root);
        app.rootPage = nullptr;
        app.mapPage = nullptr;
        delete root;
    });
}

// The viewer's full-processor mode (a camera flight, a turn, a replay: the view moves by itself) reaches the map
// page, which the root page hosts in a frame, and the window then paints frames while it lasts. The mode once
// went only to the engine's own pages: a flight moved only when something else repainted the map.
TEST(MapPageHosting, TheFullProcessorModeReachesTheHostedMapPage) {
    Instalacion inst;
    EnHijo([&] {
        inst.Usa();
        RegisterElementMakers();
        RegisterNavPages();
        TSarvikApp app;
        app.engine = new TSarvikEngineWindow(app, nullptr, "test", "test", 1, 1.0f, 800, 480, -1, -1, 2, "", "");
        app.engine->OnResize(0, 0, 800, 480);
        app.engine->skinsPath = (inst.programa + "/symbols/skins").c_str();
        app.engine->application = &app;
        app.engine->hookContext = &app;
        InstalaFactoriaUserControls(app, *app.engine);
        app.engine->skin.screenPageTransitionsEnabled = 0;
        Config().UIPageInitialSteps6 = "";
        auto* root = new TPageMain(app);
        root->keep = 1;
        app.rootPage = root;
        app.engine->ShowPage(root, nullptr, false);
        auto* mapa = dynamic_cast<TPageMap*>(root->mapPage);
        ASSERT_NE(mapa, nullptr);
        const bool antes = app.engine->IsAnimatingFrames();
        app.engine->SetCPU100Mode(true);
        EXPECT_EQ(mapa->fullCpu, 1);
        EXPECT_TRUE(app.engine->IsAnimatingFrames());
        app.engine->SetCPU100Mode(false);
        EXPECT_EQ(mapa->fullCpu, 0);
        EXPECT_EQ(app.engine->IsAnimatingFrames(), antes);
        app.engine->pages.Elimina_Ptr(root);
        app.rootPage = nullptr;
        app.mapPage = nullptr;
        delete root;
    });
}

INSTANTIATE_TEST_SUITE_P(Screens, MapScreen,
                         ::testing::Values(CasoPantalla{"800x480_hidden", 800, 480, false},
                                           CasoPantalla{"800x480_shown", 800, 480, true},
                                           CasoPantalla{"480x800_hidden", 480, 800, false},
                                           CasoPantalla{"480x800_shown", 480, 800, true}),
                         [](const auto& info) { return std::string(info.param.nombre); });

} // namespace
