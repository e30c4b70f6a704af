// The root page: it hosts the map page in its "pageMap" frame and the data tree page in "pageArbolDeDatos",
// switches one hosted page's variant per shape change (none while a page lies above it), and its start-up
// chain ends in the viewer's second start-up stage, right after the steps page when steps are set.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/application/page_makers.h"
#include "map_fixture.h"
#include "test_support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using maptest::App;
using maptest::MapPages;

class RootPage : public MapPages {};

TEST_F(RootPage, TheStartUpChainEndsInTheSecondStartUpStage) {
    Start();
    EXPECT_TRUE(root->startupChainDone);
    EXPECT_FALSE(root->stepsPageShown);
    EXPECT_EQ(App().startupStage2Runs, 1);
    EXPECT_EQ(App().pagesAtStage2, 1);
}

TEST_F(RootPage, WithStepsSetTheStepsPageIsPushedRightBeforeTheSecondStage) {
    Config().UIPageInitialSteps6 = "language,terms";
    Start();
    EXPECT_TRUE(root->stepsPageShown);
    EXPECT_FALSE(root->startupChainDone) << "the chain ends when the steps page closes";
    EXPECT_EQ(App().startupStage2Runs, 1);
    EXPECT_EQ(App().pagesAtStage2, 2);
    ASSERT_FALSE(RegistroPaginasProvisionales().empty());
    const TRegistroPagina& r = RegistroPaginasProvisionales().back();
    EXPECT_EQ(r.clase, "TPageInitialSteps");
    EXPECT_EQ(r.reply, "showPageInitialStepsEnd");
    Config().UIPageInitialSteps6 = "";
}

TEST_F(RootPage, ShapeChangesSwitchOneVariantPerEventAndNoneUnderAnotherPage) {
    Start();
    ASSERT_NE(Map(), nullptr);
    ASSERT_TRUE(Map()->forceLandscape);
    TPDAUIEngineElement* frame = Map()->parent;
    ASSERT_NE(frame, nullptr);
    // The frame becomes higher than wide while a page lies above the root page: nothing switches.
    frame->width = 300;
    frame->height = 400;
    auto* above = new TPDAUIEngineElementPage("pageAbove");
    engine->ShowPage(above, nullptr, false);
    EXPECT_EQ(Send("pageSizeChanged"), 1);
    EXPECT_EQ(root->variantSwitches, 0);
    CloseAbove();
    TPDAUIEngineElementPage* old = Map();
    Send("splitterMoved");
    EXPECT_EQ(root->variantSwitches, 1);
    ASSERT_NE(Map(), nullptr);
    EXPECT_EQ(Map(), old) << "the hosted page reloads in place";
    EXPECT_TRUE(Map()->forcePortrait);
    frame->width = 300;
    frame->height = 400;
    Send("pageSizeChanged");
    EXPECT_EQ(root->variantSwitches, 1) << "nothing more to switch";
}

TEST_F(RootPage, ADataTreeFrameGetsTheDataTreePage) {
    // A skin whose root page holds both frames; everything else comes from the default skin.
    test_support::TempFolder carpeta;
    const std::string skins = carpeta.MakeFolder("skins");
    fs::create_directory_symlink(std::string(ORVAN_DATA_DIR) + "/symbols/skins/default", skins + "/default");
    fs::create_directories(skins + "/frames");
    test_support::Spit(skins + "/frames/pageMain.xml", "<page id=\"pageMain\" layout=\"Horizontal\">\n"
                                                       "  <iframe id=\"pageArbolDeDatos\" minimumWidth=\"200\"/>\n"
                                                       "  <iframe id=\"pageMap\" flex=\"1\"/>\n"
                                                       "</page>\n");
    engine->skinsPath = skins.c_str();
    engine->skin.name = "frames";
    Start();
    EXPECT_EQ(root->frames.Count(), 2);
    bool tree = false;
    for (const TRegistroPagina& r : RegistroPaginasProvisionales())
        tree = tree || r.clase == "TPageArbolDeDatos";
    EXPECT_TRUE(tree);
    EXPECT_NE(Map(), nullptr);
}

TEST_F(RootPage, CommandsWithoutAMapPageReportNotHandled) {
    Start();
    root->mapPage = nullptr;
    EXPECT_EQ(Send("noSuchCommand"), 0);
    EXPECT_EQ(root->RequiresOpenGL(), 0);
}

} // namespace
