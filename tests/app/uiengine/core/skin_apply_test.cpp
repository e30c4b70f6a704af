// Tests of what uses a loaded skin: the application's theme switch (ApplyTheme), the reload when the
// screen scale changes, and pages read from XML restyled by the skin's style sheets before their elements
// are made, down to the painted frame (golden PNG in tests/data/raster, ORVAN_REGEN_GOLDEN=1 remakes it).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/uiengine/core/engine_application.h"
#include "app/uiengine/core/engine_fixture.h"
#include "app/uiengine/element_base/page.h"
#include "base/pack_file.h"
#include "test_support/program_log_capture.h"
#include "test_support/rasterizer_test_canvas.h"
#include "test_support/temp_folder.h"
#include "test_support/windowless_engine.h"

namespace {

using test_support::Spit;
using test_support::TempFolder;

// The shared fixture tree is only read. Tests that write sheets or pages copy the skins they need
// into a temporary folder first.
std::string FixtureSkins() {
    return std::string(ORVAN_TEST_DATA) + "/uiengine/skins";
}

// Stands in for the message box, so a test can count the errors shown and read their text without
// a window.
class ErrorRecordingEngine : public WindowlessEngine {
public:
    bool ShowErrorMessage(const char* text, const char* caption) override {
        // A null caption or text is stored as an empty part, since building a std::string from a
        // null pointer is undefined. Caption "Sarvik" with text "Invalid Skin" is kept as "Sarvik:
        // Invalid Skin".
        errors.push_back(std::string(caption ? caption : "") + ": " + (text ? text : ""));
        return true;
    }
    std::vector<std::string> errors;
};

// It reports no main page, so the only page these tests can see affected is the one they put into
// engine.pages.
class ThemeApplication : public TPDAUIEngineApplication {
public:
    TPDAUIEngineElementPage* GetMainPage() override { return nullptr; }
};

// A page that counts its rebuilds instead of reading a description.
class CountingPage : public TPDAUIEngineElementPage {
public:
    CountingPage() : TPDAUIEngineElementPage("pageCounting") {}
    void Reload() override { ++reloads; }
    // Counts rebuilds carried out. The rebuildRequested member it inherits tells of rebuilds asked
    // for, and the tests need to tell the two apart.
    int reloads = 0;
};

TEST(SkinApply, ApplyThemeReloadsTheSkinWithTheOverrideAndRebuildsTheTopPage) {
    ErrorRecordingEngine engine;
    engine.skinsPath = FixtureSkins().c_str();
    DString error;
    ASSERT_TRUE(engine.LoadSkin("test", "night", "night", "", error)) << error.c_str();
    ThemeApplication app;
    app.engine = &engine;
    CountingPage top;
    engine.pages.Inserta(&top);
    // A marker that no theme sets: if the switch added to the existing list instead of making it
    // anew, "stale" would still be excluded afterwards.
    engine.skin.themeRules.Exclude("stale");

    EXPECT_TRUE(app.ApplyTheme());
    EXPECT_STREQ(engine.skin.theme.c_str(), "night") << "no override: the current themes";
    EXPECT_EQ(engine.skin.themeRules.ExcludedCount(), 4) << "the list is made anew before the load";
    EXPECT_TRUE(engine.skin.themeRules.IsExcluded("commonofffocused"));
    EXPECT_FALSE(engine.skin.themeRules.IsExcluded("stale"));
    EXPECT_EQ(top.rebuildRequested, 1);
    EXPECT_EQ(top.reloads, 0) << "rebuilt before its next paint, not inside the switch";

    // One override replaces both themes, so theme and theme2 must each leave "night" for "day".
    app.themeOverride = "day";
    top.rebuildRequested = 0;
    EXPECT_TRUE(app.ApplyTheme());
    EXPECT_STREQ(engine.skin.theme.c_str(), "day");
    EXPECT_STREQ(engine.skin.theme2.c_str(), "day");
    // The theme in use is now "day", so finding "night" afterwards proves a fallback to the skin's
    // first theme and not a value left from before. An unknown theme is no failure: the call still
    // returns true.
    app.themeOverride = "nosuch";
    EXPECT_TRUE(app.ApplyTheme());
    EXPECT_STREQ(engine.skin.theme.c_str(), "night") << "no such theme and no gray: the first";
    // None of the three switches so far may show a box, which also makes the count of one below
    // belong to the failed load alone.
    EXPECT_TRUE(engine.errors.empty());

    // A skin that no longer loads: the box shows why and the program log keeps it.
    TempFolder empty;
    // Capture starts before the failing switch, and the object is declared after the folder that
    // holds its file, so it is destroyed before that folder is.
    test_support::CapturedProgramLog log(empty.Path("log.txt"));
    engine.skinsPath = empty.Root().c_str();
    top.rebuildRequested = 0;
    EXPECT_FALSE(app.ApplyTheme());
    ASSERT_EQ(engine.errors.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test. The path after
    // the quote changes with the temporary folder and is left out.
    EXPECT_EQ(engine.errors[0].rfind("Sarvik: Invalid Skin, unable to open '", 0), 0u) << engine.errors[0];
    EXPECT_NE(log.Text().find("Invalid Skin, unable to open"), std::string::npos);
    EXPECT_STREQ(engine.skin.name.c_str(), "test") << "the record keeps the skin in use";
    // The list holds the address of a local page that is destroyed before the engine, so it has to
    // be emptied while both still exist.
    engine.pages.Vacia(false);
}

TEST(SkinApply, ScaleChangeReloadsTheSkinAndRebuildsTheTopPage) {
    uiengine_test::RecordingEngine engine(3);
    engine.skinsPath = FixtureSkins().c_str();
    DString error;
    // Two different themes, so a reload that swapped them or used one for both would show in the
    // checks below.
    ASSERT_TRUE(engine.LoadSkin("test", "day", "night", "", error)) << error.c_str();
    CountingPage top;
    engine.pages.Inserta(&top);
    // Taken after the first load, which may reset the fonts itself. Only the difference made by
    // the scale change counts.
    const int resets = engine.fontResets;

    // Unlike the theme switch, which only leaves a request, this rebuilds the top page within the
    // call: reloads is already 1 when it returns.
    engine.SetScreenScale(2.0f);
    EXPECT_EQ(engine.skin.scale, 2.0f);
    EXPECT_EQ(engine.fontResets, resets + 1) << "the skin was loaded again";
    EXPECT_STREQ(engine.skin.name.c_str(), "test");
    EXPECT_STREQ(engine.skin.theme.c_str(), "day");
    EXPECT_STREQ(engine.skin.theme2.c_str(), "night");
    EXPECT_EQ(top.reloads, 1);

    engine.SetScreenScale(2.0f);
    EXPECT_EQ(top.reloads, 1) << "the same scale changes nothing";

    TempFolder empty;
    engine.skinsPath = empty.Root().c_str();
    // The scale has to differ from the current 2.0, or the call would change nothing whatever the
    // folder holds and the check would prove nothing.
    engine.SetScreenScale(3.0f);
    EXPECT_EQ(top.reloads, 1) << "no skin, no rebuild";
    engine.pages.Vacia(false);
}

// Pages read from the fixture skins: the sheets of base, default and test style them.
class StyledPageTest : public ::testing::Test {
protected:
    // Copies "default" and "base" whole but just two files of "test", so the page a test loads is
    // the one it writes itself and the shared fixtures stay untouched.
    void SetUp() override {
        skins.MakeFolder("test");
        for (const char* skin : {"default", "base"})
            std::filesystem::copy(FixtureSkins() + "/" + skin, skins.Path(skin),
                                  std::filesystem::copy_options::recursive);
        // copy_file does not create missing folders, which is why "test" is made first.
        for (const char* file : {"skin.xml", "styles.css"})
            std::filesystem::copy_file(FixtureSkins() + "/test/" + file, skins.Path(std::string("test/") + file));
        engine.skinsPath = skins.Root().c_str();
        engine.skin.width = kWidth;
        engine.skin.height = kHeight;
    }
    // Both files are written before LoadSkin, so the skin is loaded with the new sheet. A failed
    // ASSERT in here returns from this helper only; the test that called it goes on.
    void Load(const char* sheet, const char* page) {
        Spit(skins.Path("test/styles.css"), sheet);
        Spit(skins.Path("test/pageStyled.xml"), page);
        DString error;
        ASSERT_TRUE(engine.LoadSkin("test", "", "", "", error)) << error.c_str();
    }

    static constexpr int kWidth = 120;
    static constexpr int kHeight = 80;
    // Declared before the engine, so the folder outlives it.
    TempFolder skins;
    WindowlessEngine engine;
};

TEST_F(StyledPageTest, DescriptionsAreRestyledBeforeTheirElementsAreMade) {
    // Covers three kinds of selector: by element type (page), by id (box#b) and by class
    // (box.wide). Only "a" also sets the attribute in the page, so it needs !important for the
    // sheet's 77 to replace its 10.
    Load("page { transition:fadein; }\nbox#b { visible:false; }\nbox.wide { width:77 !important; }",
         "<page><box id=\"a\" class=\"wide\" width=\"10\"/><box id=\"b\"/></page >");
    TPDAUIEngineElementPage page("pageStyled");
    ASSERT_TRUE(page.LoadPage(&engine, nullptr, "pageStyled"));
    EXPECT_EQ(page.transition, kTransitionFade);
    TPDAUIEngineElement* a = page.FindElementById("a", false);
    TPDAUIEngineElement* b = page.FindElementById("b", false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(a->GetAttribute("width").c_str(), "77.0") << "the important declaration wins over the page's";
    EXPECT_EQ(b->visible, 0);
}

TEST_F(StyledPageTest, GoldenFrameOfAPageStyledByTheThreeSheets) {
    // Top to bottom: "a" green (the default skin's class rule over base's red), "b" red (base), "c" blue
    // (the skin's important rule over the page's yellow), then the page's black (a variable of the skin).
    Spit(skins.Path("base/styles.css"), "box { background:#FF0000; }");
    Spit(skins.Path("default/styles.css"), "box.band { background:#00FF00; minimumHeight:20; }");
    // The minimum heights add up to 20 + 30 + 20 = 70 of the 80 rows, since "c" also has the class
    // band, so the page's own background has room to show.
    Load("$page: #000000;\npage { background:$page; }\nbox#c { background:#0000FF !important; }",
         "<page><box id=\"a\" class=\"band\"/><box id=\"b\" minimumHeight=\"30\"/>"
         "<box id=\"c\" class=\"band\" background=\"#FFFF00\"/></page>");
    TPDAUIEngineElementPage page("pageStyled");
    ASSERT_TRUE(page.LoadPage(&engine, nullptr, "pageStyled"));
    rastertest::Lienzo canvas{kWidth, kHeight};
    engine.dc.width = kWidth;
    engine.dc.height = kHeight;
    engine.dc.BeginPaintRasterizer(&canvas.r);
    // Layout comes before painting, and after the device has been given its size.
    page.Relayout();
    page.Paint(engine.dc, 0, 0);
    engine.dc.EndPaint();
    rastertest::CompruebaDorada("uiengine_styled_page", canvas);
}

} // namespace
