// Tests of the page: where it lies on the screen under its maximum sizes and margins, how a popup takes the
// height of its content, when it is out of date, its attributes, closing, and what a detached focus leaves.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/uiengine/element_base/box_fixture.h"
#include "app/uiengine/element_base/page.h"
#include "graphics/idc.h"
#include "test_support/temp_folder.h"

namespace {

using boxtest::ClockEngine;
using boxtest::SizedElement;
using test_support::Spit;
using test_support::TempFolder;
using Attributes = std::vector<std::pair<const char*, const char*>>;

// These tests drive a page directly and read its public fields back. The fixture supplies a 240 by
// 320 screen through a ClockEngine; a test loads a page against it, sets attributes or children,
// then calls Relayout, Close, Paint or another step itself, so nothing depends on a running
// message loop. PageLoadTest extends the fixture with a temporary skin folder, so that LoadPage
// can build pages from XML the test has just written. Pages that live on the stack but are put in
// the engine's page list have to leave it through Vacia(false) before the test ends.
class PageTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.skin.width = 240;
        engine.skin.height = 320;
    }
    ClockEngine engine;
};

// One placement: the attributes are applied in order after Load and before Relayout, and the
// remaining fields are the rectangle and full-screen state expected from them.
struct PlaceCase {
    const char* name;
    Attributes attributes;
    int left, top, width, height;
    bool fullScreen;
};

TEST_F(PageTest, RelayoutPlacesThePageUnderItsMaximumSizesAndMargins) {
    // A page narrowed by a maximum is centred first: (240 - 200) / 2 = 20 and (320 - 100) / 2 =
    // 110. Margins then cut into that box instead of moving it whole, so maximum width 200 with
    // margin left 4 gives left 20 + 4 = 24 and width 200 - 4 = 196. Any attribute that takes space
    // from the screen also ends the full-screen state.
    const std::vector<PlaceCase> cases = {
        {"whole screen", {}, 0, 0, 240, 320, true},
        {"maximum width", {{"maximumWidth", "200"}}, 20, 0, 200, 320, false},
        {"margin top", {{"marginTop", "30"}}, 0, 30, 240, 290, false},
        {"maximum height", {{"maximumHeight", "100"}}, 0, 110, 240, 100, false},
        {"left and right margins", {{"marginLeft", "10"}, {"marginRight", "5"}}, 10, 0, 225, 320, false},
        {"maximum width and margin left", {{"maximumWidth", "200"}, {"marginLeft", "4"}}, 24, 0, 196, 320, false},
        {"margin bottom", {{"marginBottom", "20"}}, 0, 0, 240, 300, false},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        TPDAUIEngineElementPage page("pagePlaced");
        page.Load(&engine, nullptr, nullptr);
        for (const auto& a : c.attributes)
            page.SetAttribute(a.first, a.second);
        page.Relayout();
        EXPECT_EQ(page.left, c.left);
        EXPECT_EQ(page.top, c.top);
        EXPECT_EQ(page.width, c.width);
        EXPECT_EQ(page.height, c.height);
        EXPECT_EQ(page.fullScreen != 0, c.fullScreen);
        // Once the layout has run no request may stay pending.
        EXPECT_EQ(page.relayoutRequested, 0);
    }
}

// RequestRelayout only raises a flag, so the width keeps its initial 0. The test calls Relayout
// itself in place of the paint, and only then does the maximum width show.
TEST_F(PageTest, RequestRelayoutDefersTheLayoutToThePaint) {
    TPDAUIEngineElementPage page("pageDeferred");
    page.Load(&engine, nullptr, nullptr);
    page.SetAttribute("maximumWidth", "200");
    page.RequestRelayout();
    EXPECT_EQ(page.relayoutRequested, 1);
    EXPECT_EQ(page.width, 0);
    page.Relayout();
    EXPECT_EQ(page.width, 200);
}

// A loaded page has width 0 until its first layout, so a width still 0 after Relayout shows that
// the call left the closing page untouched.
TEST_F(PageTest, ClosingPageIsNotLaidOut) {
    TPDAUIEngineElementPage page("pageClosing");
    page.Load(&engine, nullptr, nullptr);
    page.Close(1);
    page.Relayout();
    EXPECT_EQ(page.width, 0);
}

// The limit is 85% of 320, which is 272. Content of 400 is cut to it and reported as not fitting,
// content of 100 sets the height itself, and content of exactly 272 still fits.
TEST_F(PageTest, PopupTakesTheHeightOfItsContentUpTo85PercentOfTheScreen) {
    struct Case {
        const char* className;
        int contentHeight;
        bool fits;
        int height;
    };
    const Case cases[] = {
        {"popup", 400, false, 272},
        {"popup", 100, true, 100},
        {"popupMaximized", 272, true, 272},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.className) + " " + std::to_string(c.contentHeight));
        TPDAUIEngineElementPage page("pagePopup");
        page.Load(&engine, nullptr, nullptr);
        page.SetAttribute("class", c.className);
        page.SetAttribute("marginTop", "30");
        // The page takes over the child, so the test never deletes it.
        page.AddChild(new SizedElement(100, c.contentHeight));
        page.Relayout();
        // The order matters: the first Relayout gives the content its size, FitPopupHeight derives
        // the popup height from that, and the second Relayout places the page with the new height.
        EXPECT_EQ(page.FitPopupHeight(), c.fits);
        page.Relayout();
        EXPECT_EQ(page.height, c.height);
        // A popup is centred on the middle of the screen and the margin top of 30 does not shift
        // it: height 272 gives top 160 - 136 = 24, height 100 gives top 110.
        EXPECT_EQ(page.top, 160 - c.height / 2);
        EXPECT_EQ(page.fullScreen, 0);
    }
}

// Without a popup class the content does not influence the height: a child 4000 high leaves the
// page at the 320 of the screen and still counts as fitting.
TEST_F(PageTest, OrdinaryPageAlwaysFits) {
    TPDAUIEngineElementPage page("pageOrdinary");
    page.Load(&engine, nullptr, nullptr);
    page.AddChild(new SizedElement(100, 4000));
    page.Relayout();
    EXPECT_TRUE(page.FitPopupHeight());
    page.Relayout();
    EXPECT_EQ(page.height, 320);
}

// The page is judged against the settings it was loaded with, so each change is made after Load. A
// scale of 1.25 is tolerated while 1.75 is not; a new skin, theme or orientation dates the page
// outright.
TEST_F(PageTest, OutOfDateFollowsSkinThemeOrientationAndLargeScaleChanges) {
    struct Case {
        const char* name;
        void (*change)(TPDAUIEngineSkinSettings&);
        bool outOfDate;
    };
    const Case cases[] = {
        {"nothing", [](TPDAUIEngineSkinSettings&) {}, false},
        {"scale 1.25", [](TPDAUIEngineSkinSettings& s) { s.scale = 1.25f; }, false},
        {"scale 1.75", [](TPDAUIEngineSkinSettings& s) { s.scale = 1.75f; }, true},
        {"skin", [](TPDAUIEngineSkinSettings& s) { s.name = "night"; }, true},
        {"theme", [](TPDAUIEngineSkinSettings& s) { s.theme = "blue"; }, true},
        {"landscape", [](TPDAUIEngineSkinSettings& s) { s.landscape = 1; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has an engine of its own, since the change is written into the skin settings
        // and would otherwise carry over to the next case.
        ClockEngine local;
        TPDAUIEngineElementPage page("pageDated");
        page.Load(&local, nullptr, nullptr);
        c.change(local.skin);
        EXPECT_EQ(page.IsOutOfDate(), c.outOfDate);
        // The settings still differ here, so the answer turning false comes from the closing state
        // alone.
        page.Close(0);
        EXPECT_FALSE(page.IsOutOfDate()) << "a closing page is never out of date";
    }
}

TEST_F(PageTest, LanguageChangeOnlyDatesTheTopPage) {
    TPDAUIEngineElementPage bottom("pageBottom");
    TPDAUIEngineElementPage top("pageTop");
    bottom.Load(&engine, nullptr, nullptr);
    top.Load(&engine, nullptr, nullptr);
    engine.pages.Inserta(&bottom);
    // The page inserted last is the top one.
    engine.pages.Inserta(&top);
    engine.skin.idLang = 7;
    EXPECT_TRUE(top.IsOutOfDate());
    EXPECT_FALSE(bottom.IsOutOfDate());
    EXPECT_TRUE(top.IsTopPage());
    EXPECT_FALSE(bottom.IsTopPage());
    // Both pages are on the stack and die before the engine of the fixture, so the list is emptied
    // without deleting them.
    engine.pages.Vacia(false);
}

TEST_F(PageTest, AttributesRoundTrip) {
    struct Case {
        const char* name;
        const char* value;
        const char* readBack;
    };
    // Only the word "true" switches these flags on, so "yes" and "1" leave them off. What is read
    // back need not be what was written: focusToFirstVisibleElementOnLoad answers "1" or "0", and
    // an unknown transition becomes "none".
    const Case cases[] = {
        {"avoidChangeFocus", "true", "true"},
        {"avoidChangeFocus", "yes", "false"},
        {"avoidPreviousPageBackgroundEffect", "true", "true"},
        {"focusToFirstVisibleElementOnLoad", "true", "1"},
        {"focusToFirstVisibleElementOnLoad", "1", "0"},
        {"transition", "rtl", "rtl"},
        {"transition", "fadein", "fadein"},
        {"transition", "sideways", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        TPDAUIEngineElementPage page("pageAttributes");
        page.SetAttribute(c.name, c.value);
        EXPECT_STREQ(page.GetAttribute(c.name).c_str(), c.readBack);
    }
}

// The constructor argument is kept twice, lower-cased in pageName and as written in id. The flex
// and full-screen defaults are in place before any Load or layout, and GetPage on a page ends at
// the page itself.
TEST_F(PageTest, ConstructionNamesThePageInLowerCase) {
    TPDAUIEngineElementPage page("pageMain");
    EXPECT_STREQ(page.pageName.c_str(), "pagemain");
    EXPECT_STREQ(page.id.c_str(), "pageMain");
    EXPECT_STREQ(page.typeName.c_str(), "page");
    EXPECT_EQ(page.flex, 1);
    EXPECT_EQ(page.fullScreen, 1);
    EXPECT_EQ(page.GetPage(), &page);
}

TEST_F(PageTest, CloseKeepsTheResultAndHidesThePage) {
    TPDAUIEngineElementPage page("pageClosed");
    page.Load(&engine, nullptr, nullptr);
    page.Close(2);
    EXPECT_EQ(page.result, 2);
    EXPECT_EQ(page.closing, 1);
    EXPECT_EQ(page.visible, 0);
}

// Close only marks the page; CloseMarkedPages takes it off the list later. Until then the dialog
// remains the top page, so code that runs after Close within the same tick can still reach it.
TEST_F(PageTest, CloseRemovesThePageAtTheNextTick) {
    TPDAUIEngineElementPage root("pageRoot");
    auto* dialog = new TPDAUIEngineElementPage("pageDialog");
    engine.ShowPage(&root, nullptr, false);
    engine.ShowPage(dialog, nullptr, false);
    dialog->Close(2);
    EXPECT_EQ(engine.TopPage(), dialog) << "still there until the tick";
    engine.CloseMarkedPages(false);
    EXPECT_EQ(engine.TopPage(), &root);
    engine.pages.Vacia(false);
}

// The page holds the focus as a plain pointer, so removing the child has to clear it or it would
// be left pointing at an element outside the tree.
TEST_F(PageTest, DetachOfTheFocusedElementLeavesNoFocus) {
    TPDAUIEngineElementPage page("pageFocus");
    page.Load(&engine, nullptr, nullptr);
    auto* child = new SizedElement(10, 10);
    page.AddChild(child);
    page.SetFocus(child, false);
    ASSERT_EQ(page.focused, child);
    page.RemoveChild(child);
    EXPECT_EQ(page.focused, nullptr);
}

// Unload has to drop the focus along with the children. The child pointer must not be used after
// it.
TEST_F(PageTest, UnloadDropsTheTreeAndTheFocus) {
    TPDAUIEngineElementPage page("pageUnload");
    page.Load(&engine, nullptr, nullptr);
    auto* child = new SizedElement(10, 10);
    child->name = "kept";
    page.AddChild(child);
    page.SetFocus(child, false);
    page.Unload();
    EXPECT_EQ(page.focused, nullptr);
    EXPECT_EQ(page.GetChildCount(), 0);
}

TEST_F(PageTest, FocusAndPointerTargetsAreKeptByNameAcrossARebuild) {
    TPDAUIEngineElementPage page("pageState");
    page.Load(&engine, nullptr, nullptr);
    auto* a = new SizedElement(10, 10);
    a->name = "a";
    auto* b = new SizedElement(10, 10);
    b->name = "b";
    page.AddChild(a);
    page.AddChild(b);
    // The pointers are set directly instead of through SetFocus, so that only saving and restoring
    // is under test.
    page.focused = a;
    page.mouseTarget = b;
    page.SaveFocus();
    DString target, hover;
    page.SaveElementState(target, hover);
    // Clearing the pointers stands in for a rebuild. The elements themselves stay, so the restored
    // pointers can be compared with a and b, and only the saved names can lead back to them.
    page.focused = page.mouseTarget = nullptr;
    page.RestoreFocus();
    page.RestoreElementState(target, hover);
    EXPECT_EQ(page.focused, a);
    EXPECT_EQ(page.mouseTarget, b);
    // Nothing was hovered when the state was saved, so the restore must not invent a hovered
    // element.
    EXPECT_EQ(page.hovered, nullptr);
    // RestoreFocus uses up the saved name, so a later restore cannot bring back an old focus.
    EXPECT_TRUE(page.savedFocusName.IsEmpty());
}

// With no child to take the release, the page raises its own onCommand, and the command comes back
// to the same page as both sender and receiver.
TEST_F(PageTest, ReleaseOnThePageRaisesItsCommandToItself) {
    boxtest::RecordingPage page;
    page.Load(&engine, nullptr, nullptr);
    page.SetAttribute("onCommand", "tapped");
    bool handled = false;
    page.OnMouseUp(5, 5, 0, handled);
    EXPECT_TRUE(handled);
    ASSERT_EQ(page.received.size(), 1u);
    EXPECT_EQ(page.received[0].name, "tapped");
    EXPECT_EQ(page.received[0].sender, &page);
}

// Pages read from a page folder of the test's own.
class PageLoadTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        UseSkinFolder(engine);
    }
    // The engine reads the skin "skin" of the test's folder, which lends nothing from other skins.
    void UseSkinFolder(TPDAUIEngine& e) {
        e.skinsPath = folder.Root().c_str();
        e.skin.name = kSkin;
        e.skin.defaultSkinName = kSkin;
    }
    std::string SkinPath(const char* name) { return folder.Path(std::string(kSkin) + "/" + name); }
    void Write(const char* name, const char* text) { Spit(SkinPath(name), text); }

    static constexpr char kSkin[] = "skin";

    TempFolder folder;
};

// The unknown tag is left out without failing the load: the page has the two children a and b,
// while c is found below b, as the search by id goes down the tree. The id in the file does not
// change pageName.
TEST_F(PageLoadTest, DescriptionBuildsTheTreeAndSkipsUnknownTags) {
    Write("pageMain.xml",
          "<page id=\"main\"><box id=\"a\"/><whatever id=\"x\"/><box id=\"b\"><box id=\"c\"/></box></page>");
    TPDAUIEngineElementPage page("pageMain");
    EXPECT_TRUE(page.LoadPage(&engine, nullptr, "pageMain"));
    EXPECT_STREQ(page.fileName.c_str(), "pageMain.xml");
    EXPECT_STREQ(page.pageName.c_str(), "pagemain");
    EXPECT_EQ(page.GetChildCount(), 2);
    EXPECT_NE(page.FindElementById("c", false), nullptr);
    EXPECT_EQ(page.FindElementById("x", false), nullptr);
    EXPECT_EQ(page.closing, 0);
}

TEST_F(PageLoadTest, EveryElementHoldsTheStockFontOfItsSizeAfterLoading) {
    Write("pageMain.xml", "<page><box id=\"a\" fontSize=\"21\" fontBold=\"true\"><box id=\"b\" fontSize=\"33\"/>"
                          "</box></page>");
    TPDAUIEngineElementPage page("pageMain");
    ASSERT_TRUE(page.LoadPage(&engine, nullptr, "pageMain"));
    for (const char* id : {"a", "b"}) {
        TPDAUIEngineElement* e = page.FindElementById(id, false);
        ASSERT_NE(e, nullptr) << id;
        const TPDAUIEngineFontDescriptor& f = e->font;
        // Asking for a stock font with the same face, size and weight must give the id the element
        // already holds, which shows the font was resolved during loading and is shared, not
        // created anew.
        EXPECT_EQ(f.stockFontId, IDC::CreateStockFont(f.faceName.c_str(), f.size, 0, f.bold, 1.0f)) << id;
        EXPECT_EQ(f.stockFont, IDC::GetStockFont(f.stockFontId)) << id;
    }
    EXPECT_NE(page.FindElementById("a", false)->font.stockFontId, page.FindElementById("b", false)->font.stockFontId);
}

// The orientation of the skin picks the file name, adding "Landscape" before the extension, and
// the force flags of the page override it both ways. They are set before LoadPage because the file
// is chosen there.
TEST_F(PageLoadTest, LandscapeDescriptionIsPreferredUnlessPortraitIsForced) {
    Write("pageMain.xml", "<page><box id=\"portrait\"/></page>");
    Write("pageMainLandscape.xml", "<page><box id=\"landscape\"/></page>");
    engine.skin.landscape = 1;
    TPDAUIEngineElementPage wide("pageMain");
    ASSERT_TRUE(wide.LoadPage(&engine, nullptr, "pageMain"));
    EXPECT_NE(wide.FindElementById("landscape", false), nullptr);
    EXPECT_STREQ(wide.fileName.c_str(), "pageMainLandscape.xml");

    TPDAUIEngineElementPage narrow("pageMain");
    narrow.forcePortrait = 1;
    ASSERT_TRUE(narrow.LoadPage(&engine, nullptr, "pageMain"));
    EXPECT_NE(narrow.FindElementById("portrait", false), nullptr);

    engine.skin.landscape = 0;
    TPDAUIEngineElementPage forced("pageMain");
    forced.forceLandscape = 1;
    ASSERT_TRUE(forced.LoadPage(&engine, nullptr, "pageMain"));
    EXPECT_NE(forced.FindElementById("landscape", false), nullptr);
}

// The factory for the engine's hook: it ignores the requested type and returns a plain box, whose
// ownership passes to the caller.
TPDAUIEngineElement* MakeUserControl(TPDAUIEngineApplication*, const char*) {
    return new TPDAUIEngineElementBox;
}

// The type attribute names the file to read. The attributes of the page are kept unless the file
// gives the same one: id "bar" gives way to "fromFile", while label, absent from the file, stays
// "kept".
TEST_F(PageLoadTest, UserControlTakesTheAttributesAndChildrenOfItsFile) {
    Write("pageMain.xml", "<page><usercontrol type=\"usercontrolBottomBar\" id=\"bar\" label=\"kept\"/></page>");
    Write("usercontrolBottomBar.xml",
          "<usercontrol id=\"fromFile\" onCommand=\"barTapped\"><box id=\"inner\"/></usercontrol>");
    engine.createElementHook = &MakeUserControl;
    TPDAUIEngineElementPage page("pageMain");
    ASSERT_TRUE(page.LoadPage(&engine, nullptr, "pageMain"));
    engine.createElementHook = nullptr;
    ASSERT_EQ(page.GetChildCount(), 1);
    TPDAUIEngineElement* control = page.ChildAt(0);
    EXPECT_STREQ(control->id.c_str(), "fromFile") << "the file's id wins";
    EXPECT_STREQ(control->onCommand.c_str(), "barTapped");
    EXPECT_STREQ(control->label.c_str(), "kept");
    EXPECT_NE(page.FindElementById("inner", false), nullptr);
}

TEST_F(PageLoadTest, UnreadableDescriptionFailsOnlyThatPage) {
    struct Case {
        const char* name;
        const char* text; // null: no file
    };
    const Case cases[] = {
        {"missing", nullptr},
        {"empty", ""},
        {"truncated in a tag", "<page><box id=\"a\"><box"},
        {"truncated after a tag", "<page><box id=\"a\"/>"},
        {"closed by another name", "<page><box id=\"a\"/></box>"},
        {"not XML", "just some words"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh engine starts each case with no terminations, so the check below concerns this
        // page alone.
        ClockEngine local;
        UseSkinFolder(local);
        if (c.text) {
            Write("pageBroken.xml", c.text);
        } else {
            std::remove(SkinPath("pageBroken.xml").c_str());
        }
        TPDAUIEngineElementPage root("pageRoot");
        // The root lies below the failing page, because a failure of the root itself ends the
        // application instead of closing one page.
        local.pages.Inserta(&root);
        TPDAUIEngineElementPage page("pageBroken");
        local.pages.Inserta(&page);
        EXPECT_FALSE(page.LoadPage(&local, nullptr, "pageBroken"));
        EXPECT_EQ(page.closing, 1);
        // Elements read before the fault, such as box a of the truncated texts, must not remain.
        EXPECT_EQ(page.GetChildCount(), 0);
        EXPECT_TRUE(local.terminations.empty()) << "a page over the root fails alone";
        local.pages.Vacia(false);
    }
}

TEST_F(PageLoadTest, CompleteDescriptionsWithTrailingSpaceLoad) {
    for (const char* text : {"<page/>\n", "<page><box id=\"a\"/></page>\r\n", "<page>\t<box id=\"a\"/></page>"}) {
        SCOPED_TRACE(text);
        Write("pageFine.xml", text);
        TPDAUIEngineElementPage page("pageFine");
        EXPECT_TRUE(page.LoadPage(&engine, nullptr, "pageFine"));
        EXPECT_EQ(page.closing, 0);
    }
}

// With no page beneath it the failing page is the root, so the engine is asked to terminate
// exactly once, with a message naming the file. Only the start of the message is checked, as the
// reason follows it.
TEST_F(PageLoadTest, RootPageThatFailsQuitsInOrder) {
    TPDAUIEngineElementPage root("pageMissing");
    engine.pages.Inserta(&root);
    EXPECT_FALSE(root.LoadPage(&engine, nullptr, "pageMissing"));
    ASSERT_EQ(engine.terminations.size(), 1u);
    EXPECT_NE(engine.terminations[0].find("Error loading pageMissing.xml: "), std::string::npos);
    engine.pages.Vacia(false);
}

TEST_F(PageLoadTest, ImagesComeFromThePageCacheWhichUnloadEmpties) {
    // The bitmap is copied into the skin folder because the engine of this test reads images from
    // there; the attribute names it without its extension.
    Spit(SkinPath("nine20.bmp"), test_support::SlurpBytes(std::string(ORVAN_TEST_DATA) + "/uiengine/nine20.bmp"));
    Write("pageImages.xml", "<page><box id=\"a\" image=\"nine20\"/></page>");
    TPDAUIEngineElementPage page("pageImages");
    ASSERT_TRUE(page.LoadPage(&engine, nullptr, "pageImages"));
    TPDAUIEngineElement* a = page.FindElementById("a", false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->imageBitmap, nullptr);
    EXPECT_EQ(page.resources.GetBitmap("nine20"), a->imageBitmap) << "the page's own cache holds it";
    EXPECT_EQ(engine.resources.MemoryUsed(), 0) << "the engine's cache is left alone";
    const int64_t withBitmap = page.MemoryUsed();
    // The count of a page covers the object itself and its image cache, so emptying the cache has
    // to lower it.
    EXPECT_GE(withBitmap, int64_t(sizeof page) + page.resources.MemoryUsed());
    page.Unload();
    EXPECT_EQ(page.resources.MemoryUsed(), 0);
    EXPECT_LT(page.MemoryUsed(), withBitmap);
}

// A child whose timer runs while its page is destroyed: it leaves the page's timer list while the list
// still exists.
TEST_F(PageTest, DestroyedPageStopsTheTimersOfItsChildren) {
    auto page = std::make_unique<TPDAUIEngineElementPage>("pageTimers");
    page->Load(&engine, nullptr, nullptr);
    auto* child = new SizedElement(10, 10);
    page->AddChild(child);
    // The child is loaded with the page so that StartTimer can enter it in the timer list of that
    // page.
    child->Load(&engine, page.get(), page.get());
    child->timerInterval = 100;
    child->StartTimer();
    ASSERT_EQ(page->timerElements.Count(), 1);
    // There is nothing left to compare after this: the test passes if the child can leave the list
    // during the destruction without touching freed memory.
    page.reset();
}

// An element that records the values its animated attribute receives.
class AnimatedElement : public SizedElement {
public:
    AnimatedElement() : SizedElement(10, 10) {}
    // "offset" is recorded and goes no further; other attributes reach the base class as usual.
    void SetAttribute(const char* name, const char* value) override {
        if (std::string(name) == "offset") {
            values.push_back(std::atoi(value));
            return;
        }
        SizedElement::SetAttribute(name, value);
    }
    std::vector<int> values;
};

// The clock is moved by hand and Paint advances the animations. Halfway through 1000 the value is
// 50, at the end it is 100, and only then is "slid" posted and the animation removed.
TEST_F(PageTest, AnimationsStepOnPaintPostTheirEndCommandAndKeepThePageAnimating) {
    TPDAUIEngineElementPage page("pageAnimated");
    page.Load(&engine, nullptr, nullptr);
    auto* moving = new AnimatedElement;
    page.AddChild(moving);
    moving->Load(&engine, &page, &page);
    moving->id = "moving";
    EXPECT_FALSE(page.IsAnimating());
    auto* slide = new TPDAUIEnginePageAnimationsManager::TAnimation;
    slide->elementId = "moving";
    slide->attribute = "offset";
    slide->endValue = 100;
    slide->duration = 1000;
    slide->endCommand = "slid";
    page.animations.Add(slide);
    // This animation names an element that is not in the page, so the first Paint drops it and its
    // end command is never posted.
    auto* orphan = new TPDAUIEnginePageAnimationsManager::TAnimation;
    orphan->elementId = "gone";
    orphan->attribute = "offset";
    orphan->duration = 1000;
    orphan->endCommand = "never";
    page.animations.Add(orphan);
    EXPECT_TRUE(page.IsAnimating());

    IDCdir dc;
    engine.now += 500;
    page.Paint(dc, 0, 0);
    EXPECT_EQ(moving->values, std::vector<int>({50}));
    EXPECT_EQ(page.animations.Count(), 1) << "an animation without its element ends unannounced";
    EXPECT_TRUE(engine.posted.empty());
    engine.now += 500;
    page.Paint(dc, 0, 0);
    EXPECT_EQ(moving->values, std::vector<int>({50, 100}));
    ASSERT_EQ(engine.posted.size(), 1u);
    EXPECT_EQ(engine.posted[0].name, "slid");
    EXPECT_EQ(engine.posted[0].sender, &page);
    EXPECT_FALSE(page.IsAnimating());
}

TEST(PageAnimationCurves, CubicAndElasticEaseOut) {
    using M = TPDAUIEnginePageAnimationsManager;
    // The arguments are time, start, change and duration. Halfway, (0.5 - 1)^3 + 1 = 0.875, and
    // 87.5 is cut to 87.
    EXPECT_EQ(M::EaseOutCubic(500, 0, 100, 1000), 87);
    // Both ends have to be exact, without a trace of the oscillation: the start value 10, then 10
    // + 200 = 210.
    EXPECT_EQ(M::EaseOutElastic(0, 10, 200, 1000), 10);
    EXPECT_EQ(M::EaseOutElastic(1000, 10, 200, 1000), 210);
    // Change 200: amplitude 200, s = p / 4 with p = 300: 200 / 32 * sin((500 - 75) * 2pi / 300) + 200.
    EXPECT_EQ(M::EaseOutElastic(500, 0, 200, 1000), 203);
}

} // namespace
