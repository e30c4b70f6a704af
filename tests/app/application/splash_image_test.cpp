// The splash image: the file by the screen's shape, and the image box fitted to the page by the image's
// shape (a 240 x 320 image on a 480 x 272 page is 204 x 272 before scaling).
#include "app/application/splash_image.h"

#include <gtest/gtest.h>

#include "app/application/sarvik_app.h"

namespace {

struct CasoAjuste {
    float iw, ih;
    int w, h;
    float escala;
    int ancho, alto;
};

class SplashFit : public ::testing::TestWithParam<CasoAjuste> {};

TEST_P(SplashFit, TheBoxTakesTheImageShapeInsideThePage) {
    const CasoAjuste& c = GetParam();
    TAjusteImagen a;
    ASSERT_TRUE(AjustaImagenSplash(c.iw, c.ih, c.w, c.h, c.escala, a));
    EXPECT_EQ(a.ancho, c.ancho);
    EXPECT_EQ(a.alto, c.alto);
}

INSTANTIATE_TEST_SUITE_P(Shapes, SplashFit,
                         ::testing::Values(CasoAjuste{240, 320, 480, 272, 1.0f, 204, 272}, // page wider than image
                                           CasoAjuste{800, 480, 240, 320, 1.0f, 240, 144}, // page narrower
                                           CasoAjuste{480, 480, 300, 300, 1.0f, 300, 300}, // same shape
                                           CasoAjuste{240, 320, 480, 272, 1.5f, 306, 408}));

TEST(SplashFitEdges, AnEmptyImageOrPageFitsNothing) {
    TAjusteImagen a;
    EXPECT_FALSE(AjustaImagenSplash(0, 320, 480, 272, 1.0f, a));
    EXPECT_FALSE(AjustaImagenSplash(240, 320, 480, 0, 1.0f, a));
}

TEST(SplashFile, TheNameFollowsTheScreenShape) {
    EXPECT_STREQ(TSarvikApp::NombreImagenSplash(240, 320).c_str(), "pageSplashNormal.qbmp");
    EXPECT_STREQ(TSarvikApp::NombreImagenSplash(320, 320).c_str(), "pageSplashNormalSquare.qbmp");
    EXPECT_STREQ(TSarvikApp::NombreImagenSplash(480, 272).c_str(), "pageSplashNormalLandscape.qbmp");
}

TEST(ScreenRotation, EveryAngleButTheQuarterTurnsStoresZero) {
    const int casos[][2] = {{0, 0}, {90, 1}, {180, 2}, {270, 4}, {45, 0}, {-90, 0}, {360, 0}};
    for (const auto& c : casos)
        EXPECT_EQ(TSarvikApp::CodigoRotacion(c[0]), c[1]) << c[0];
}

} // namespace
