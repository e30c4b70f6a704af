// Tests of the skin compiler: what the pack of the test skin "pages" holds, every page of it loading from
// the pack to the same tree as from its description and painting the same golden frame at skin scales 1.0
// and 1.5, in both orientations, and what a failed compile leaves. The golden PNGs are
// tests/data/raster/skin_pages_*.png, drawn from the descriptions (ORVAN_REGEN_GOLDEN=1 rewrites them).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/uiengine/core/skin_compiler.h"
#include "app/uiengine/element_base/box_fixture.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/element_base/scroll_bar_base.h"
#include "app/uiengine/element_base/user_control.h"
#include "base/buffered_file.h"
#include "base/pack_file.h"
#include "base/progress_monitor.h"
#include "base/vectors.h"
#include "test_support/golden_image.h"
#include "test_support/rasterizer_test_canvas.h"
#include "test_support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::Slurp;
using test_support::Spit;
using test_support::TempFolder;

// Installed as the engine's createElementHook to make the skin's user controls. It keeps the tag
// as typeName, which ExpectSameTree compares, so a control stored under another tag would be
// noticed. The application argument is not needed.
TPDAUIEngineElement* MakeControl(TPDAUIEngineApplication*, const char* tag) {
    auto* control = new TPDAUIEngineElementUserControl;
    control->typeName = tag;
    return control;
}

// Attributes compared between the two trees: every one the element, box and page report.
constexpr const char* kAttributes[] = {"id",
                                       "left",
                                       "top",
                                       "width",
                                       "height",
                                       "padding",
                                       "paddingTop",
                                       "paddingLeft",
                                       "paddingRight",
                                       "paddingBottom",
                                       "paddingInner",
                                       "margin",
                                       "marginTop",
                                       "marginLeft",
                                       "marginRight",
                                       "marginBottom",
                                       "foreground",
                                       "foregroundPressed",
                                       "foregroundDisabled",
                                       "foregroundFocus",
                                       "foregroundHover",
                                       "visible",
                                       "enabled",
                                       "isFocusable",
                                       "isClickable",
                                       "minimumHeight",
                                       "minimumWidth",
                                       "maximumHeight",
                                       "maximumWidth",
                                       "flex",
                                       "colspan",
                                       "rowspan",
                                       "align",
                                       "pack",
                                       "label",
                                       "onCommand",
                                       "onCommandSound",
                                       "onContextMenuCommand",
                                       "timerInterval",
                                       "fontBold",
                                       "fontItalic",
                                       "fontUnderline",
                                       "fontUppercase",
                                       "fontLowercase",
                                       "fontSimplifyCharacters",
                                       "fontBordered",
                                       "fontShadowed",
                                       "fontRichText",
                                       "fontPaddingEllipsis",
                                       "fontOrientation",
                                       "fontName",
                                       "fontSize",
                                       "imageName",
                                       "className",
                                       "allowMouseDownAfterPopupClose",
                                       "avoidPaddingRescale",
                                       "avoidMarginRescale",
                                       "catchMouseEventsAlways",
                                       "elementScale",
                                       "propagateState",
                                       "hoverHasPreferenceOverFocused",
                                       "ensureVisibleOnFocus",
                                       "layoutRows",
                                       "layoutColumns",
                                       "layoutCardIndex",
                                       "layoutTableSkipCells",
                                       "layoutTableOnCellOverflowYResizeCell",
                                       "drawInInvertOrder",
                                       "avoidChangeFocus",
                                       "avoidPreviousPageBackgroundEffect",
                                       "focusToFirstVisibleElementOnLoad",
                                       "transition"};

// Walks both trees together, parent before children, comparing attributes first and then the
// fields read directly. The arguments are not interchangeable: a comes from the description and b
// from the pack, and the layout check below allows a difference in that direction only. The path
// grows by one id per level, so a failure deep in the tree names its element.
void ExpectSameTree(TPDAUIEngineElement& a, TPDAUIEngineElement& b, const std::string& path) {
    SCOPED_TRACE(path);
    EXPECT_STREQ(a.typeName.c_str(), b.typeName.c_str());
    for (const char* name : kAttributes)
        EXPECT_STREQ(a.GetAttribute(name).c_str(), b.GetAttribute(name).c_str()) << name;
    // Borders and backgrounds exist once per element state, so every state is compared. A
    // difference in, say, the pressed look alone would not show in the painted frames.
    for (int s = 0; s < kStateCount; ++s) {
        EXPECT_EQ(a.border[s].width, b.border[s].width) << s;
        EXPECT_EQ(a.border[s].style, b.border[s].style) << s;
        EXPECT_EQ(a.border[s].colour.col, b.border[s].colour.col) << s;
        EXPECT_EQ(a.background[s].kind, b.background[s].kind) << s;
        EXPECT_EQ(a.background[s].colour.col, b.background[s].colour.col) << s;
        // Each tree may hold its own bitmap object, so only the presence of one is compared here.
        // The pixels are covered by the frame comparison in the round trip test.
        EXPECT_EQ(a.background[s].bitmap != nullptr, b.background[s].bitmap != nullptr) << s;
    }
    EXPECT_STREQ(a.shortcut.text.c_str(), b.shortcut.text.c_str());
    auto* boxA = dynamic_cast<TPDAUIEngineElementBox*>(&a);
    auto* boxB = dynamic_cast<TPDAUIEngineElementBox*>(&b);
    // Both have to be boxes or neither. This is an ASSERT because the code below uses boxB after
    // testing boxA alone.
    ASSERT_EQ(boxA != nullptr, boxB != nullptr);
    // An element that is not a box has none of the fields below and no children, so the walk ends
    // here.
    if (!boxA) return;
    // A VerticalInverted box is stored with its children already reversed and read back as Vertical.
    EXPECT_EQ(boxA->layout == kLayoutVerticalInverted ? int32_t(kLayoutVertical) : boxA->layout, boxB->layout);
    EXPECT_EQ(boxA->boxScale, boxB->boxScale);
    EXPECT_EQ(boxA->overflowY, boxB->overflowY);
    EXPECT_EQ(boxA->underflowY, boxB->underflowY);
    // Checked for presence before the mode is read: with a bar on one side only, the next lines
    // would follow a null pointer.
    ASSERT_EQ(boxA->scrollBar != nullptr, boxB->scrollBar != nullptr);
    if (boxA->scrollBar) {
        EXPECT_EQ(boxA->scrollBar->mode, boxB->scrollBar->mode);
    }
    // The expanded flag belongs to user controls alone, so it is compared apart from the
    // attributes.
    auto* controlA = dynamic_cast<TPDAUIEngineElementUserControl*>(&a);
    auto* controlB = dynamic_cast<TPDAUIEngineElementUserControl*>(&b);
    ASSERT_EQ(controlA != nullptr, controlB != nullptr);
    if (controlA) {
        EXPECT_EQ(controlA->expanded, controlB->expanded);
    }
    // Equal counts are needed before the loop, which takes its limit from boxA and uses the same
    // index on boxB.
    ASSERT_EQ(boxA->GetChildCount(), boxB->GetChildCount());
    for (int i = 0; i < boxA->GetChildCount(); ++i)
        ExpectSameTree(*boxA->ChildAt(i), *boxB->ChildAt(i), path + "/" + boxA->ChildAt(i)->id.c_str());
}

// Each test gets its own copy of the "pages" skin in a temporary folder, and the packs are written
// beside that copy, so no test sees the output of another.
class SkinCompilerTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(std::string(ORVAN_TEST_DATA) + "/uiengine/skins/pages", skins.Path("pages"),
                 fs::copy_options::recursive);
        engine.skinsPath = skins.Root().c_str();
        // Neither of these names is a skin in the folder. A compile has to work from the name it
        // is given, and the first test checks that "elsewhere" is back afterwards.
        engine.skin.name = "elsewhere";
        engine.skin.defaultSkinName = "none";
        // Must be set before any compile or page load, since both the compiler and LoadPage may
        // meet the skin's own control tags.
        engine.createElementHook = &MakeControl;
    }
    // Runs after each test while the members, packReader among them, still exist.
    void TearDown() override { TArchivoMultipleRead::DeleteGlobals(); }
    // The pack lies next to the skin's folder and is named after it: "pages" gives "pages.qskin".
    std::string Pack() const { return skins.Path("pages.qskin"); }
    // Lists the names stored in the pack without their folders, sorted so that the result does not
    // depend on the order in which the compiler wrote them.
    std::vector<std::string> Members() {
        VectorS<TStringNomFitx> list(16, 16);
        EXPECT_TRUE(TFicheroZVK::GetMultipleFileList(TStringNomFitx(Pack().c_str()), list));
        std::vector<std::string> names;
        for (int i = 0; i < list.Count(); ++i) {
            const std::string path = list[i]->nom_total();
            // With no separator in the path find_last_of gives npos, and npos + 1 wraps to 0, so
            // the whole name is kept.
            names.push_back(path.substr(path.find_last_of("/\\") + 1));
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Declared first, so it is made before the engine and destroyed after it.
    TArchivoMultipleReadR packReader; // the program makes it at start
    boxtest::ClockEngine engine;
    TempFolder skins;
};

TEST_F(SkinCompilerTest, PackHoldsCompiledPagesControlsAndBitmapsAndTheRestAsItIs) {
    DString error;
    ASSERT_TRUE(CompileSkin(engine, "pages", error)) << error.c_str();
    // Page and control descriptions appear as .qpage and bitmaps as .qbmp, while the PNG files,
    // the text, the sheet and skin.xml keep their extension. A landscape description is a member
    // of its own, and pageSettings has none. The comparison is of the full list, so a source
    // description packed along with its compiled form would fail too.
    const std::vector<std::string> expected = {"ARROW.PNG",
                                               "LOGO.PNG",
                                               "NINE20.QBMP",
                                               "PAGEMAIN.QPAGE",
                                               "PAGEMAINLANDSCAPE.QPAGE",
                                               "PAGESETTINGS.QPAGE",
                                               "README.TXT",
                                               "SKIN.XML",
                                               "STAR.QBMP",
                                               "STYLES.CSS",
                                               "USERCONTROLBAR.QPAGE",
                                               "USERCONTROLBARLANDSCAPE.QPAGE"};
    std::vector<std::string> members = Members();
    // The case of the stored names is not part of the test. They were sorted before this step and
    // are not sorted again, so the expected list has to follow the order of the names as stored.
    // The unsigned char parameter matters because toupper is undefined for negative values.
    for (std::string& m : members)
        std::transform(m.begin(), m.end(), m.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    EXPECT_EQ(members, expected);
    EXPECT_STREQ(engine.skin.name.c_str(), "elsewhere") << "the engine is as the compile found it";
    // The count has to be back at 0 when the compile ends, here and after a failed one.
    EXPECT_EQ(engine.compilingSkins, 0);
    EXPECT_EQ(engine.skin.scale, 1.0f);

    // Files as they are keep their bytes; the control's own file ends with its expanded flag.
    TFicheroZVK text;
    // The text after "!/" names a member inside the pack, so this reads the packed copy and not
    // the file in the skin's folder.
    ASSERT_TRUE(text.Abre(TStringNomFitx((Pack() + "!/readme.txt").c_str()), TFicheroZVK::kLee | TFicheroZVK::kBinario,
                          &error));
    // The buffer takes its size from the member itself, so extra or missing bytes show up in the
    // comparison with the source file.
    std::string bytes(size_t(text.FileSize64()), '\0');
    ASSERT_TRUE(text.LeeBytes(bytes.data(), int32_t(bytes.size())));
    EXPECT_EQ(bytes, Slurp(skins.Path("pages/readme.txt")));
}

// One page at one scale and orientation, with the golden image its frame must match.
struct RoundTripCase {
    const char* page;
    bool landscape;
    float scale;
    const char* golden;
};

TEST_F(SkinCompilerTest, EveryPageLoadsFromThePackAsFromItsDescription) {
    DString error;
    // One compile serves all six cases. The same pack is then loaded at 1.0 and at 1.5, so sizes
    // already multiplied by a scale at compile time would fail one of the two.
    ASSERT_TRUE(CompileSkin(engine, "pages", error)) << error.c_str();
    const RoundTripCase cases[] = {
        {"pageMain", false, 1.0f, "skin_pages_main_scale1"},
        {"pageMain", true, 1.0f, "skin_pages_main_landscape_scale1"},
        {"pageMain", false, 1.5f, "skin_pages_main_scale15"},
        {"pageMain", true, 1.5f, "skin_pages_main_landscape_scale15"},
        {"pageSettings", false, 1.0f, "skin_pages_settings_scale1"},
        {"pageSettings", false, 1.5f, "skin_pages_settings_scale15"},
    };
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.golden);
        engine.skin.scale = c.scale;
        engine.skin.landscape = c.landscape;
        // The size grows with the scale: at 1.5 the page is 360 by 480, and landscape turns that
        // into 480 by 360. Both products are whole numbers, so the cast to int loses nothing.
        engine.skin.width = int(240 * c.scale);
        engine.skin.height = int(320 * c.scale);
        if (c.landscape) std::swap(engine.skin.width, engine.skin.height);
        // The skin name selects the source: "pages" is the folder with the descriptions,
        // "pages.qskin" the pack. It has to be set before each LoadPage.
        engine.skin.name = "pages";
        TPDAUIEngineElementPage fromXml(c.page);
        ASSERT_TRUE(fromXml.LoadPage(&engine, nullptr, c.page));
        // Together with the .qpage check below, this proves that the two pages came from different
        // sources. If both loads read the same file, every comparison after them would pass
        // without testing the pack.
        EXPECT_NE(std::string(fromXml.fileName.c_str()).find(".xml"), std::string::npos);
        engine.skin.name = "pages.qskin";
        TPDAUIEngineElementPage fromPack(c.page);
        ASSERT_TRUE(fromPack.LoadPage(&engine, nullptr, c.page));
        EXPECT_NE(std::string(fromPack.fileName.c_str()).find(".qpage"), std::string::npos);
        // Both frames start white, so pixels that neither page paints are equal and cannot count
        // as differences.
        rastertest::DispositivoDe<> xmlFrame(engine.skin.width, engine.skin.height, TColorIG(255, 255, 255));
        rastertest::DispositivoDe<> packFrame(engine.skin.width, engine.skin.height, TColorIG(255, 255, 255));
        // Compared as laid out: layout resolves the sizes given in units (fonts included) in both alike.
        fromXml.Relayout();
        fromPack.Relayout();
        // The trees are compared before the pixels, because a named attribute says more about a
        // failure than a count of different pixels.
        ExpectSameTree(fromXml, fromPack, c.page);
        // The pairs hold pointers, so the loop paints the real pages into the real frames, both
        // through exactly the same calls.
        for (auto [page, frame] : {std::pair{&fromXml, &xmlFrame}, std::pair{&fromPack, &packFrame}}) {
            frame->dc.BeginPaintRasterizer(frame->img.GetRasterizer());
            page->Paint(frame->dc, 0, 0);
        }
        // Only the frame from the description is held against the golden image; the pack's frame
        // is then compared with that one. Remaking the golden images therefore cannot hide a fault
        // of the compiler.
        goldenimage::CompruebaDorada(c.golden, xmlFrame);
        // Differences are summed and checked once. A check per pixel could print up to 360 * 480 =
        // 172800 failures for one frame.
        int different = 0;
        for (int y = 0; y < xmlFrame.h; ++y)
            for (int x = 0; x < xmlFrame.w; ++x)
                different += xmlFrame.at(x, y) != packFrame.at(x, y);
        EXPECT_EQ(different, 0);
    }
    engine.skin.scale = 1.0f;
    engine.skin.landscape = 0;
}

TEST_F(SkinCompilerTest, FailedCompileLeavesTheOldPackAndSaysWhy) {
    // Plain text that no compile would produce, so any write to this file is noticed when it is
    // read back at the end.
    Spit(Pack(), "the old pack");
    struct Case {
        const char* name;
        const char* skin;
        const char* reason;
    };
    // A skin with a valid skin.xml but two bad files: a page that ends before its tags are closed
    // and a bitmap without a proper header. The compile gets past finding the skin and fails on
    // its contents.
    Spit(skins.Path("broken/skin.xml"), "<skin/>");
    Spit(skins.Path("broken/pageCut.xml"), "<page><box id=\"a\">");
    Spit(skins.Path("broken/bad.bmp"), "BM not a bitmap");
    // These two fail before any skin file is read. The reasons differ on purpose: "../pages" has
    // to be refused for its name, not because its folder could not be read.
    const Case cases[] = {
        {"no such skin", "missing", "cannot read the folder"},
        {"a name leaving the skins folder", "../pages", "invalid skin name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new string for each case, so a reason left by the previous one cannot satisfy the
        // check.
        DString error;
        EXPECT_FALSE(CompileSkin(engine, c.skin, error));
        EXPECT_NE(std::string(error.c_str()).find(c.reason), std::string::npos) << error.c_str();
    }
    DString error;
    EXPECT_FALSE(CompileSkin(engine, "broken", error));
    // The message has to name the file at fault, so whoever made the skin knows where to look.
    EXPECT_NE(std::string(error.c_str()).find("bad.bmp"), std::string::npos) << error.c_str();
    // This skin had no pack before, so even an incomplete one left behind would be found here.
    EXPECT_FALSE(fs::exists(skins.Path("broken.qskin")));
    EXPECT_EQ(Slurp(Pack()), "the old pack");
    EXPECT_EQ(engine.compilingSkins, 0);
}

TEST_F(SkinCompilerTest, CancelledCompileWritesNothing) {
    TMonitorProc monitor;
    // Cancelled before the compile starts, so the result does not depend on timing: the compiler
    // finds the request already there at its first look.
    monitor.Cancelar();
    DString error;
    // Cancelling is reported like a failure, by false and a reason, so a caller who must tell the
    // two apart has only the text.
    EXPECT_FALSE(CompileSkin(engine, "pages", error, &monitor));
    EXPECT_NE(std::string(error.c_str()).find("cancelled"), std::string::npos);
    // SetUp copies the skin's folder but no pack, so a file at this path could only come from the
    // cancelled compile.
    EXPECT_FALSE(fs::exists(Pack()));
}

TEST_F(SkinCompilerTest, CompileSkinsCompilesEverySkinFolder) {
    // A second complete skin, so compiling only the first one found would not be enough.
    fs::copy(skins.Path("pages"), skins.Path("second"), fs::copy_options::recursive);
    // An empty folder without a skin.xml. It must be passed over: it gets no pack, and it must not
    // make the whole call fail either.
    fs::create_directories(skins.Path("notaskin"));
    DString error;
    ASSERT_TRUE(CompileSkins(engine, error)) << error.c_str();
    EXPECT_TRUE(fs::exists(skins.Path("pages.qskin")));
    EXPECT_TRUE(fs::exists(skins.Path("second.qskin")));
    EXPECT_FALSE(fs::exists(skins.Path("notaskin.qskin")));
}

} // namespace
