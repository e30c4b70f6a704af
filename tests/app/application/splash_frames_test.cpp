// Golden frames of the splash page at 240 x 320 and 480 x 272 and of the about page at 480 x 272: the
// splash picture of the screen's shape, fitted to the page, over the skin's background. The image box is
// made as a plain box here (the element library's image box draws the same background); the labels'
// widgets are not part of these frames. ORVAN_REGEN_GOLDEN=1 rewrites tests/data/raster/app_*.png.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/application/app_window.h"
#include "app/application/page_help_about.h"
#include "app/application/page_splash.h"
#include "app/application/sarvik_app.h"
#include "app/uiengine/core/element_factory.h"
#include "app/uiengine/element_base/box.h"
#include "program_fixture.h"
#include "window_frames.h"

namespace {

namespace fs = std::filesystem;
using app_test::EnHijo;
using app_test::Instalacion;

TPDAUIEngineElement* MakeImageBox() {
    return new TPDAUIEngineElementBox;
}

struct CasoFotograma {
    const char* nombre;
    bool about;
    int w, h;
    float ancho_imagen; // the picture's width as loaded
    int caja_ancho;     // the image box's width once fitted
};

class Frames : public ::testing::TestWithParam<CasoFotograma> {};

TEST_P(Frames, MatchTheGoldenImage) {
    const CasoFotograma& c = GetParam();
    Instalacion inst;
    EnHijo([&] {
        inst.Usa();
        RegistraCreadorElementoUI("imagebox", &MakeImageBox);
        TSarvikApp app;
        app.engine = new TSarvikEngineWindow(app, nullptr, "test", "test", 1, 1.0f, c.w, c.h, -1, -1, 2, "", "");
        app.engine->OnResize(0, 0, c.w, c.h);
        app.engine->skinsPath = (inst.programa + "/symbols/skins").c_str();
        app.engine->application = &app;
        TPDAUIEngineElementPage* page = nullptr;
        if (c.about) {
            page = new TPageHelpAbout(app);
        } else {
            page = new TPageSplash(app);
        }
        page->keep = 1;
        app.engine->ShowPage(page, nullptr, false);
        const float ancho =
            c.about ? static_cast<TPageHelpAbout*>(page)->imageWidth : static_cast<TPageSplash*>(page)->imageWidth;
        EXPECT_EQ(ancho, c.ancho_imagen);
        TPDAUIEngineElement* caja =
            c.about ? static_cast<TPageHelpAbout*>(page)->boxImage : static_cast<TPageSplash*>(page)->boxImage;
        ASSERT_NE(caja, nullptr);
        EXPECT_EQ(caja->width, c.caja_ancho);
        EXPECT_EQ(caja->height, c.h);
        ASSERT_NO_FATAL_FAILURE(app_test::CompruebaFrame(app, inst, std::string("app_") + c.nombre));
        app.engine->pages.Elimina_Ptr(page);
        delete page;
    });
}

INSTANTIATE_TEST_SUITE_P(Pages, Frames,
                         ::testing::Values(CasoFotograma{"splash_240x320", false, 240, 320, 480, 240},
                                           CasoFotograma{"splash_480x272", false, 480, 272, 800, 453},
                                           CasoFotograma{"about_480x272", true, 480, 272, 800, 453}),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(SplashImage, ALyingPictureIsLeftOutAndThePageStillShows) {
    Instalacion inst;
    inst.SkinsPropias();
    const std::string internal = inst.programa + "/symbols/internal";
    fs::remove(internal);
    fs::create_directories(internal);
    // A header that promises a picture far larger than the bytes that follow.
    inst.Fichero(internal + "/pageSplashNormalLandscape.qbmp", std::string("QBMP\x01\x00\xff\xff\xff\x7f", 10));
    fs::create_directory_symlink(std::string(ORVAN_DATA_DIR) + "/symbols/skins/default",
                                 inst.programa + "/symbols/skins/default");
    EnHijo([&] {
        inst.Usa();
        RegistraCreadorElementoUI("imagebox", &MakeImageBox);
        TSarvikApp app;
        app.engineInterface.Inicializa0();
        app.engine = new TSarvikEngineWindow(app, nullptr, "test", "test", 1, 1.0f, 480, 272, -1, -1, 2, "", "");
        app.engine->OnResize(0, 0, 480, 272);
        app.engine->skinsPath = (inst.programa + "/symbols/skins").c_str();
        auto* page = new TPageSplash(app);
        page->keep = 1;
        app.engine->ShowPage(page, nullptr, false);
        EXPECT_EQ(page->imageWidth, 0.0f);
        ASSERT_NE(page->boxImage, nullptr);
        EXPECT_EQ(page->boxImage->background[kStateNormal].bitmap, nullptr);
        EXPECT_NE(inst.Log().find("Splash image not shown: "), std::string::npos) << inst.Log();
        app.engine->pages.Elimina_Ptr(page);
        delete page;
    });
}

} // namespace
