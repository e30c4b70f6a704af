// Tests of the vertical scroll bar's model and of the scroll bar a VerticalScroll box owns: factory ids,
// attributes reaching the bar, the scrolled layout, painting and hit tests at a scroll position,
// searches, the position's range, drags, automatic scrolling, keys, the wheel, hold commands, flings and
// the settings record.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/elements/vscrollbar.h"
#include "app/uiengine/core/element_factory.h"
#include "app/uiengine/element_base/box_fixture.h"
#include "app/uiengine/skin/ui_xml.h"
#include "base/memory_file.h"
#include "test_support/rasterizer_test_canvas.h"

namespace {

using boxtest::BoxTest;
using boxtest::SizedElement;

// A bar that notes the attribute names it is given.
class RecordingBar : public TPDAUIEngineElementVScrollBar {
public:
    // The name is noted exactly as it arrives, before the base class sees it, so differing case
    // stays visible. The call still goes on to the real bar, which lets one test check both the
    // names and their effect.
    void SetAttribute(const char* name, const char* value) override {
        names.push_back(name);
        TPDAUIEngineElementVScrollBar::SetAttribute(name, value);
    }
    // Static because the box creates the bar itself, so a test has no instance to ask until the
    // attributes have gone by. Every RecordingBar shares the list, so a test clears it first.
    static std::vector<std::string> names;
};
std::vector<std::string> RecordingBar::names;

TPDAUIEngineElement* MakeRecordingBar() {
    return new RecordingBar;
}
TPDAUIEngineElement* MakePlainBar() {
    return new TPDAUIEngineElementVScrollBar;
}

// A child that notes where it is painted.
class PaintedElement : public SizedElement {
public:
    PaintedElement(int w, int h) : SizedElement(w, h) {}
    // Draws nothing and does not call the base class. The x and y kept are the offset the parent
    // passes, to which the element's own top is still to be added.
    void Paint(IDC&, int x, int y) override {
        ++paints;
        paintedAt = {x, y};
    }
    int paints = 0;
    std::pair<int, int> paintedAt{0, 0};
};

// Bars from MakeBar stand alone, without a VerticalScroll box, so the tests set their heights by
// hand. Content 150 less view 50 gives positions from 0 to 100.
class ScrollBarTest : public BoxTest {
protected:
    // A bar loaded on the page in the mode given, with content 150 and view 50.
    TPDAUIEngineElementVScrollBar& MakeBar(const char* mode) {
        // Assigning here destroys the bar of an earlier call, so a reference kept from that call
        // must not be used afterwards.
        bar = std::make_unique<TPDAUIEngineElementVScrollBar>();
        bar->SetAttribute("scrollmode", mode);
        bar->Load(&engine, &page, &page);
        bar->SetBounds(0, 0, 16, 100);
        bar->contentHeight = 150;
        bar->viewHeight = 50;
        return *bar;
    }
    std::unique_ptr<TPDAUIEngineElementVScrollBar> bar;
};

TEST_F(ScrollBarTest, FactoryNumbersBoxAndScrollBarInTurn) {
    std::unique_ptr<TPDAUIEngineElement> box(CreateElement(&engine, "box"));
    std::unique_ptr<TPDAUIEngineElement> sb(CreateElement(&engine, "vscrollbar"));
    ASSERT_NE(sb, nullptr);
    const int n = engine.elementCounter;
    EXPECT_EQ(box->id, ("box" + std::to_string(n - 1)).c_str());
    EXPECT_EQ(sb->id, ("vscrollbar" + std::to_string(n)).c_str());
    // Loading the box uses up a number of the same counter: with n at 5 the box is box4 and the
    // bar vscrollbar5, and the bar made after this call is vscrollbar7, since 6 has gone.
    box->Load(&engine, &page, &page);
    std::unique_ptr<TPDAUIEngineElement> next(CreateElement(&engine, "vscrollbar"));
    EXPECT_EQ(next->id, ("vscrollbar" + std::to_string(n + 2)).c_str());
}

TEST_F(ScrollBarTest, ScrollAttributesOfTheBoxReachItsBarInAnyCase) {
    ASSERT_TRUE(RegistraCreadorElementoUI("vscrollbar", &MakeRecordingBar));
    RecordingBar::names.clear();
    std::string text = R"(<box layout="VerticalScroll" ScrollMode="simple" scrollmode="iscroll" width="5" )"
                       R"(autoScrollPixelsPerSecond="90"/>)";
    TPDAUIEngineXml node;
    ASSERT_TRUE(node.Parse(text.data()));
    TPDAUIEngineElementBox box;
    box.Load(&engine, &page, &page, &node);
    // The plain creator goes back before the assertions below, since a failing ASSERT leaves the
    // test at once and would otherwise leave recording bars to the tests that follow.
    RegistraCreadorElementoUI("vscrollbar", &MakePlainBar);
    ASSERT_NE(box.scrollBar, nullptr);
    // autoScroll comes first although the XML does not hold it: the box gives it to the bar
    // itself. The rest follow in document order with their spelling kept, while layout and width
    // stay with the box.
    const std::vector<std::string> expected = {"autoScroll", "ScrollMode", "scrollmode", "autoScrollPixelsPerSecond"};
    EXPECT_EQ(RecordingBar::names, expected);
    auto* sb = static_cast<TPDAUIEngineElementVScrollBar*>(box.scrollBar);
    EXPECT_EQ(sb->effectiveMode, kScrollModeIScroll);
    EXPECT_EQ(sb->autoScroll, 1);
    EXPECT_EQ(sb->autoScrollPixelsPerSecond, 90);
    EXPECT_EQ(sb->parent, &box);
}

TEST_F(ScrollBarTest, BoxBuiltInCodeGetsATouchBar) {
    TPDAUIEngineElementBox* box = MakeBox({{"layout", "VerticalScroll"}});
    ASSERT_NE(box->scrollBar, nullptr);
    auto* sb = static_cast<TPDAUIEngineElementVScrollBar*>(box->scrollBar);
    EXPECT_EQ(sb->effectiveMode, kScrollModeIScroll);
    EXPECT_EQ(sb->trackVisible, 0);
    EXPECT_EQ(sb->autoScroll, 1);
    EXPECT_EQ(sb->smoothScroll, 1);
}

TEST_F(ScrollBarTest, VerticalScrollLayoutReportsContentAndView) {
    for (bool overlay : {false, true}) {
        SCOPED_TRACE(overlay);
        TPDAUIEngineElementBox* box = MakeBox({{"layout", "VerticalScroll"}});
        box->scrollBarOverlay = overlay;
        std::vector<SizedElement*> kids;
        for (int i = 0; i < 3; ++i)
            kids.push_back(AddSized(box, 10, 50));
        box->SetBounds(0, 0, 100, 100);
        TPDAUIEngineScrollBarBase* sb = box->scrollBar;
        ASSERT_NE(sb, nullptr);
        EXPECT_TRUE(sb->visible);
        EXPECT_EQ(sb->contentHeight, 150);
        EXPECT_EQ(sb->viewHeight, 100);
        EXPECT_EQ(sb->speedFactor, 51);
        EXPECT_EQ(sb->left, 100 - sb->minimumWidth);
        EXPECT_EQ(kids[2]->top, 100);
        EXPECT_EQ(kids[0]->width, overlay ? 100 : 100 - sb->GetWidth());
        // Content that fits hides the bar.
        box->SetBounds(0, 0, 100, 200);
        EXPECT_FALSE(sb->visible);
        EXPECT_EQ(kids[0]->width, 100);
    }
}

TEST_F(ScrollBarTest, ScrolledChildIsPaintedAndHitWhereItShows) {
    TPDAUIEngineElementBox* box = MakeBox({{"layout", "VerticalScroll"}});
    box->left = 0;
    auto* above = new PaintedElement(10, 300);
    auto* target = new PaintedElement(10, 50);
    box->AddChild(above);
    box->AddChild(target);
    // The children are 350 high together and the view is 150, so 200 is the largest position.
    box->SetBounds(0, 10, 100, 150);
    EXPECT_EQ(target->top, 300);
    box->scrollBar->position = 200.0f;
    rastertest::DispositivoDe<> device(120, 140, TColorIG(255, 255, 255));
    box->Paint(device.dc, 0, 0);
    EXPECT_EQ(target->paints, 1);
    EXPECT_EQ(target->paintedAt.second, 10 - 200); // its own top of 300 adds the 100 below the box's top
    // The hit test undoes the scroll: y 110 is 100 below the box's top, which with position 200 is
    // content 300, where target starts. At y 60 the content is 250, still within above.
    EXPECT_EQ(box->HitTest(20, 10 + 100), target);
    EXPECT_EQ(box->HitTest(20, 10 + 50), above);
    const TRectIG r = target->GetScreenRect();
    EXPECT_EQ(r.top, 10 + 100);
    // Out of view: not painted at all.
    box->scrollBar->position = 0.0f;
    box->Paint(device.dc, 0, 0);
    EXPECT_EQ(target->paints, 1);
}

TEST_F(ScrollBarTest, SearchesFindTheScrollBar) {
    TPDAUIEngineElementBox* root = MakeBox();
    auto* scroller = new TPDAUIEngineElementBox;
    scroller->SetAttribute("layout", "VerticalScroll");
    root->AddChild(scroller);
    TPDAUIEngineScrollBarBase* sb = scroller->scrollBar;
    ASSERT_NE(sb, nullptr);
    sb->id = "theBar";
    sb->name = "barName";
    EXPECT_EQ(root->FindElementById("theBar", false), sb);
    EXPECT_EQ(root->FindElementByName("barName"), sb);
    EXPECT_EQ(root->FindByNumber(sb->uniqueNumber), sb);
    EXPECT_EQ(root->FindByTag("vscrollbar"), sb);
    EXPECT_TRUE(engine.terminations.empty());
}

TEST_F(ScrollBarTest, PositionStaysInRangeWhateverTheInput) {
    TPDAUIEngineElementVScrollBar& sb = MakeBar("default");
    // A key moves the position by 10, 40 towards the end and 38 towards the start, cut at the
    // ends: 95 gives 100 rather than 105, and 5 gives 0 rather than -5.
    struct Case {
        float start;
        int key;
        float expected;
    } cases[] = {{95, 40, 100}, {100, 40, 100}, {5, 38, 0}, {0, 38, 0}, {50, 40, 60}, {50, 38, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        sb.position = c.start;
        bool handled = false, suppressed = false;
        sb.OnKeyDown(c.key, handled, suppressed);
        // The key counts as handled even when the position is already at the end, as in the case
        // 100 with key 40, so it does not pass to the parent there.
        EXPECT_TRUE(handled);
        EXPECT_TRUE(suppressed);
        EXPECT_FLOAT_EQ(sb.position, c.expected);
    }
    sb.position = 500.0f;
    // A position assigned directly may be out of range until the next step, which brings it back
    // to the nearer end.
    sb.StepScroll();
    EXPECT_FLOAT_EQ(sb.position, 100.0f);
    sb.position = -20.0f;
    sb.StepScroll();
    EXPECT_FLOAT_EQ(sb.position, 0.0f);
    // Other keys, and every key while disabled, go to the parent.
    bool handled = false, suppressed = false;
    sb.OnKeyDown(65, handled, suppressed);
    EXPECT_FALSE(handled);
    sb.enabled = 0;
    sb.OnKeyDown(40, handled, suppressed);
    EXPECT_FALSE(handled);
}

TEST_F(ScrollBarTest, WheelScrollsByModeAndSimpleModesIgnoreIt) {
    // Starting from 50, one notch moves default and images by 20 and the two iscroll modes by 30;
    // a positive amount goes towards the end.
    struct Case {
        const char* mode;
        int amount;
        float expected;
    } cases[] = {{"default", -1, 30}, {"default", 1, 70}, {"iscroll", 1, 80},     {"iscroll3", -1, 20},
                 {"images", 1, 70},   {"simple", 1, 50},  {"simpleupdown", 1, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TPDAUIEngineElementVScrollBar& sb = MakeBar(c.mode);
        sb.position = 50.0f;
        sb.OnMouseWheel(0, 0, c.amount);
        EXPECT_FLOAT_EQ(sb.position, c.expected);
    }
    TPDAUIEngineElementVScrollBar& fits = MakeBar("default");
    fits.contentHeight = 40;
    fits.OnMouseWheel(0, 0, 1);
    EXPECT_FLOAT_EQ(fits.position, 0.0f);
}

TEST_F(ScrollBarTest, TouchDragStartsPastFifteenPixels) {
    TPDAUIEngineElementVScrollBar& sb = MakeBar("iscroll");
    sb.position = 50.0f;
    sb.OnMouseDown(-40, 100, 0, 0, 0); // over the content, left of the bar
    EXPECT_EQ(sb.OnMouseMove(-40, 95, 0, 0, 0), 1);
    EXPECT_FALSE(sb.dragging);
    EXPECT_FLOAT_EQ(sb.position, 50.0f);
    // Sixteen pixels from the press at 100 start the drag. Positions count from this point, not
    // from the press: the next move to 74 adds 10 and gives 60, where counting from 100 would give
    // 76.
    sb.OnMouseMove(-40, 84, 0, 0, 0);
    EXPECT_TRUE(sb.dragging);
    sb.OnMouseMove(-40, 74, 0, 0, 0); // the finger goes up ten more: the content follows
    EXPECT_FLOAT_EQ(sb.position, 60.0f);
    sb.OnMouseMove(-40, 500, 0, 0, 0);
    EXPECT_FLOAT_EQ(sb.position, 0.0f);
}

TEST_F(ScrollBarTest, HeldArrowScrollsAtTheAutomaticSpeed) {
    TPDAUIEngineElementVScrollBar& sb = MakeBar("simpleupdown");
    sb.autoScroll = 1;
    sb.contentHeight = 300;
    sb.viewHeight = 100;
    sb.position = 100.0f;
    sb.OnMouseDown(5, 10, 0, 0, 0); // the upper half holds the up arrow
    EXPECT_TRUE(sb.upHeld);
    // The clock is in milliseconds: one second at 60 pixels per second takes the position from 100
    // to 40. The next five seconds would take off 300 more and stop at 0.
    engine.now += 1000;
    sb.StepScroll();
    EXPECT_FLOAT_EQ(sb.position, 40.0f);
    engine.now += 5000;
    sb.StepScroll();
    EXPECT_FLOAT_EQ(sb.position, 0.0f);
    bool handled = false;
    sb.OnMouseUp(-1, -1, 0, handled);
    EXPECT_FALSE(sb.upHeld);
    // Without automatic scrolling a press steps one line.
    sb.autoScroll = 0;
    sb.position = 100.0f;
    sb.OnMouseDown(5, 90, 0, 0, 0);
    EXPECT_FLOAT_EQ(sb.position, 110.0f);
}

TEST_F(ScrollBarTest, ScrollCommandsHoldAndRelease) {
    TPDAUIEngineElementVScrollBar& sb = MakeBar("iscroll");
    TPDAUIEngineCommand down(nullptr, "scrollDown");
    down.fromPress = 1;
    sb.OnCommand(down);
    EXPECT_TRUE(sb.downHeld);
    EXPECT_FALSE(sb.upHeld);
    EXPECT_TRUE(sb.scrolling);
    engine.now += 300;
    sb.StepScroll();
    EXPECT_FLOAT_EQ(sb.position, 20.0f); // two steps of 150 ms, one line each
    TPDAUIEngineCommand up(nullptr, "scrollUp");
    up.fromPress = 1;
    // Pressing one direction lets go of the other, so upHeld and downHeld are not both set.
    sb.OnCommand(up);
    EXPECT_TRUE(sb.upHeld);
    EXPECT_FALSE(sb.downHeld);
    up.fromPress = 0;
    sb.OnCommand(up);
    EXPECT_FALSE(sb.upHeld);
    EXPECT_FALSE(sb.scrolling);
    TPDAUIEngineCommand other(nullptr, "ok");
    sb.OnCommand(other);
    EXPECT_EQ(other.handled, 0);
}

TEST_F(ScrollBarTest, QuickFlickTurnsAPageAndSlowReleaseSnaps) {
    TPDAUIEngineElementVScrollBar& sb = MakeBar("iscroll");
    sb.contentHeight = 1000;
    sb.viewHeight = 200;
    sb.position = 100.0f;
    // The finger travels 100 pixels up in 100 ms, without a rest before the release, which makes
    // this a page fling.
    sb.OnMouseDown(-40, 200, 0, 0, 0);
    engine.now += 50;
    sb.OnMouseMove(-40, 150, 0, 0, 0);
    engine.now += 50;
    sb.OnMouseMove(-40, 100, 0, 0, 0);
    bool handled = false;
    sb.OnMouseUp(-40, 100, 0, handled);
    EXPECT_EQ(sb.flingKind, TPDAUIEngineElementVScrollBar::kFlingPage);
    // The target is the position at the press plus one view less 60, so 240. It does not start
    // from the position the drag has already reached.
    EXPECT_EQ(sb.flingTarget, 100 + 200 - 60);
    EXPECT_TRUE(sb.scrolling);
    // The loop ends by itself after 100 steps, two seconds of clock time, so a fling that never
    // settles fails the check below instead of hanging the test.
    for (int i = 0; i < 100 && sb.scrolling; ++i) {
        engine.now += 20;
        sb.StepScroll();
    }
    EXPECT_FALSE(sb.scrolling);
    EXPECT_GE(sb.position, 240.0f);

    sb.position = 300.0f;
    sb.OnMouseDown(-40, 200, 0, 0, 0);
    engine.now += 100;
    sb.OnMouseMove(-40, 180, 0, 0, 0);
    // Twenty pixels are enough to drag, but the finger then stays still for 400 ms before it
    // lifts, so the release snaps rather than turning a page.
    engine.now += 400; // rests before the release
    sb.OnMouseUp(-40, 180, 0, handled);
    EXPECT_EQ(sb.flingKind, TPDAUIEngineElementVScrollBar::kFlingSnap);
}

TEST_F(ScrollBarTest, SettingsRecordRoundTripsThroughAMemoryFile) {
    TPDAUIEngineElementVScrollBar out;
    // The names are spelt as the bar takes them, smothScroll included. scrollShowFloating is set
    // here but read back as showFloating.
    for (auto [name, value] : std::vector<std::pair<const char*, const char*>>{{"showTrackBar", "false"},
                                                                               {"scrollTimeout", "77"},
                                                                               {"smothScroll", "false"},
                                                                               {"autoScroll", "true"},
                                                                               {"scrollmode", "iscroll3"},
                                                                               {"forId", "listOfThings"},
                                                                               {"autoScrollPixelsPerSecond", "-45"},
                                                                               {"scrollAvoidMarginRescale", "true"},
                                                                               {"iscrollShadowMode", "white"},
                                                                               {"scrollShowFloating", "true"},
                                                                               {"scrollForeground", "#102030"},
                                                                               {"scrollBackground", "#405060"}})
        out.SetAttribute(name, value);
    TFicheroZVKdatos file(TFicheroZVK::kEscribe | TFicheroZVK::kBinario, 100);
    ASSERT_TRUE(out.SaveScrollSettings(file));
    int32_t length = 0;
    uint8_t* bytes = file.Vacia_Retornando_Ptr(length);
    std::vector<uint8_t> copy(bytes, bytes + length);

    TFicheroZVKdatos in(TFicheroZVK::kLee | TFicheroZVK::kBinario, copy.data(), int32_t(copy.size()));
    TPDAUIEngineElementVScrollBar back;
    ASSERT_TRUE(back.LoadScrollSettings(in));
    // Nothing may be left over: the loader reads exactly as much as the saver wrote.
    EXPECT_EQ(in.LenQueda(), 0);
    for (const char* name : {"showTrackBar", "autoScroll", "forId", "autoScrollPixelsPerSecond", "iscrollShadowMode",
                             "showFloating", "scrollAvoidMarginRescale", "scrollForeground", "scrollBackground"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(back.GetAttribute(name), out.GetAttribute(name));
    }
    EXPECT_EQ(back.timerInterval, 77u);
    EXPECT_EQ(back.smoothScroll, 0);
    EXPECT_EQ(back.mode, kScrollModeIScroll3);
    EXPECT_EQ(back.background[kStateNormal].kind, kBackgroundColour);

    // Every shorter record is refused and changes nothing.
    for (size_t cut = 0; cut < copy.size(); ++cut) {
        TFicheroZVKdatos shortFile(TFicheroZVK::kLee | TFicheroZVK::kBinario, copy.data(), int32_t(cut));
        TPDAUIEngineElementVScrollBar untouched;
        EXPECT_FALSE(untouched.LoadScrollSettings(shortFile)) << cut;
        // forId is empty in a new bar and listOfThings in the record, so it would show a loader
        // that stores values before it knows the record is complete.
        EXPECT_EQ(untouched.forId, "");
    }
}

} // namespace
