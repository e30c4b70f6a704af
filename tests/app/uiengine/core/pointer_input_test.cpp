// Tests of pointer input: presses, moves and releases reach the open popups first and then the element
// under the pointer; a tap on nothing cancels; drags scroll lists without tapping their items; long
// presses, double taps, the wheel, the second button and the screen lock. Most tests call the engine
// directly with a clock the test sets; the last ones inject SDL events through the real message loop.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/uiengine/element_base/box_fixture.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/element_base/scroll_bar_base.h"
#include "tests/app/uiengine/core/engine_fixture.h"

namespace {

// An engine with a clock that counts its repaints and input notices.
class PointerEngine : public boxtest::ClockEngine {
public:
    // Counts without painting, so a test can check how many repaints an event asked for.
    void Repaint(int) override { ++repaints; }
    void OnInputHandled() override { ++inputHandled; }
    int repaints = 0;
    int inputHandled = 0;
};

// An element that records the events reaching it (and then behaves as the base element).
class TapElement : public TPDAUIEngineElement {
public:
    TapElement() { typeName = "tap"; }
    // The text holds the button and then the position relative to the element, and tests compare
    // it whole. The base call must stay, since the base element is what turns a press and release
    // into the element's commands.
    int OnMouseDown(int x, int y, int button, int d, int e) override {
        events.push_back("down " + std::to_string(button) + " " + std::to_string(x) + "," + std::to_string(y));
        return TPDAUIEngineElement::OnMouseDown(x, y, button, d, e);
    }
    void OnMouseUp(int x, int y, int button, bool& handled) override {
        events.push_back("up " + std::to_string(button));
        TPDAUIEngineElement::OnMouseUp(x, y, button, handled);
    }
    void OnMouseEnter(int, int, int) override { events.push_back("enter"); }
    void OnMouseLeave(int, int, int) override { events.push_back("leave"); }
    // Answers 1 without calling the base class, so the turn counts as handled here.
    int OnMouseWheel(int x, int y, int amount) override {
        events.push_back("wheel " + std::to_string(amount) + " at " + std::to_string(x) + "," + std::to_string(y));
        if (sink) sink->push_back(events.back());
        return 1;
    }
    int OnDoubleClick(int, int, int time) override {
        events.push_back("double " + std::to_string(time));
        return 1;
    }
    // Also gets the wheel turns (for an element the test's page deletes before it looks).
    std::vector<std::string>* sink = nullptr;
    // Searching backwards from position 0 can only match at the start, so "up" finds "up 0" and
    // "up 15" but not a text with "up" further in.
    bool Saw(const std::string& prefix) const {
        for (const auto& e : events)
            if (e.rfind(prefix, 0) == 0) return true;
        return false;
    }
    std::vector<std::string> events;
};

// Whether a record of events holds one beginning with prefix.
bool Holds(const std::vector<std::string>& events, const std::string& prefix) {
    // Does the same as TapElement::Saw on a separate record, for use when the element itself is
    // already gone.
    for (const auto& e : events)
        if (e.rfind(prefix, 0) == 0) return true;
    return false;
}

// A scroll bar that records what reaches it; a move marks it dragging, as the real bar does past its
// threshold.
class RecordingScrollBar : public TPDAUIEngineScrollBarBase {
public:
    RecordingScrollBar() { typeName = "vscrollbar"; }
    // Answers 0 and leaves dragging alone: a press by itself must not turn a tap into a drag.
    int OnMouseDown(int x, int y, int, int, int) override {
        events.push_back("down " + std::to_string(x) + "," + std::to_string(y));
        return 0;
    }
    // Sets dragging on the first move, whatever its length, so the list tests do not depend on how
    // far the real bar lets the pointer travel first.
    int OnMouseMove(int x, int y, int, int, int) override {
        events.push_back("move " + std::to_string(x) + "," + std::to_string(y));
        dragging = 1;
        return 1;
    }
    void OnMouseUp(int, int, int, bool&) override {
        events.push_back("up");
        dragging = 0;
    }
    bool LoadScrollSettings(TFicheroZVK&) override { return true; }
    bool SaveScrollSettings(TFicheroZVK&) const override { return true; }
    std::vector<std::string> events;
};

// A page that records commands, wheel turns and double taps given to the page itself.
class PointerPage : public boxtest::RecordingPage {
public:
    int OnMouseWheel(int x, int y, int amount) override {
        events.push_back("wheel " + std::to_string(amount) + " at " + std::to_string(x) + "," + std::to_string(y));
        return 1;
    }
    int OnDoubleClick(int, int, int time) override {
        events.push_back("double " + std::to_string(time));
        return 1;
    }
    // Looks at every command since the page was shown, so use it for names that can come only once
    // in a test or when the number does not matter.
    bool Received(const std::string& name) const {
        for (const auto& r : received)
            if (r.name == name) return true;
        return false;
    }
    // The commands other than "load" (every page gets it when shown).
    std::vector<boxtest::Received> Commands() const {
        std::vector<boxtest::Received> out;
        for (const auto& r : received)
            if (r.name != "load") out.push_back(r);
        return out;
    }
    std::vector<std::string> events;
};

class PointerInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.ShowPage(&page, nullptr, false);
        // With the absolute layout, the left and top that AddElement sets are the real positions,
        // so tests can work out hits by hand.
        page.layout = kLayoutAbsolute;
        page.left = page.top = 0;
        page.width = 240;
        page.height = 320;
        engine.skin.doubleTapTime = 300;
        // Reset last, so that the tests count only the repaints and notices of their own events
        // and not those of showing the page.
        engine.repaints = engine.inputHandled = 0;
    }
    void TearDown() override {
        // Popups are local variables of the tests and the page is a member, so both lists are
        // emptied without deleting anything.
        page.popups.Vacia(false);
        engine.pages.Vacia(false);
    }
    // A child of the page at (x, y) of size w x h raising "tap" on release and "menu" on long press.
    TapElement* AddElement(TPDAUIEngineElementBox& box, int x, int y, int w, int h) {
        // The box takes over the element, so tests do not delete it. Passing a list or a row
        // instead of the page makes the position relative to that box.
        auto* e = new TapElement;
        box.AddChild(e);
        e->left = x;
        e->top = y;
        e->width = w;
        e->height = h;
        // The two commands have different names so that a test can tell from the page's record
        // whether a release counted as a tap or as a long press.
        e->onCommand = "tap";
        e->onContextMenuCommand = "menu";
        return e;
    }
    void Tap(int x, int y, int64_t heldMs = 50) {
        // Press and release share one position and the clock moves between them, so the default is
        // a still press of 50 ms, well short of a long press.
        engine.OnMouseDown(x, y, 0, 0, 0);
        engine.now += heldMs;
        engine.OnMouseUp(x, y, 0);
    }
    // Moves the clock far enough that the next press is no double tap.
    void Pause() { engine.now += 1000; }

    PointerEngine engine;
    PointerPage page;
};

// ---- Taps, the empty area and focus

TEST_F(PointerInputTest, ATapRaisesTheElementCommandAndATapOnNothingCancels) {
    TapElement* e = AddElement(page, 10, 10, 50, 30);
    // The element starts at (10, 10), so the press at (20, 25) reaches it as 10,15.
    Tap(20, 25);
    ASSERT_EQ(page.Commands().size(), 1u);
    EXPECT_EQ(page.Commands()[0].name, "tap");
    EXPECT_EQ(e->events[0], "down 0 10,15") << "coordinates relative to the element";
    EXPECT_EQ(page.mouseTarget, nullptr) << "the release clears the target";
    EXPECT_EQ(engine.pointerDown, 0);

    // Without the wait, the second press could be measured against the first for a double tap.
    Pause();
    // Lies outside the element, which covers 10 to 60 across and 10 to 40 down.
    Tap(200, 200);
    ASSERT_EQ(page.Commands().size(), 2u);
    EXPECT_EQ(page.Commands()[1].name, "cancel");
    EXPECT_EQ(page.Commands()[1].x, 1);
    EXPECT_EQ(page.Commands()[1].sender, nullptr);
}

TEST_F(PointerInputTest, AFocusableElementTakesTheFocusOnItsPress) {
    TapElement* e = AddElement(page, 10, 10, 50, 30);
    e->isFocusable = 1;
    // The checks come before the release, because focus and target are set by the press and the
    // release clears the target.
    engine.OnMouseDown(20, 20, 0, 0, 0);
    EXPECT_EQ(page.focused, e);
    EXPECT_EQ(page.mouseTarget, e);
    EXPECT_EQ(page.inInput, 0) << "the page can be closed again once the event is handled";
    EXPECT_EQ(engine.inputHandled, 1);
    EXPECT_EQ(engine.repaints, 1);
    engine.OnMouseUp(20, 20, 0);
}

TEST_F(PointerInputTest, EventsWithoutAPageOnlyMoveThePointer) {
    // The page object lives on but is off the stack. Each call must cope with finding no page and
    // answer 0, while still storing the last position.
    engine.pages.Vacia(false);
    EXPECT_EQ(engine.OnMouseDown(5, 6, 0, 0, 0), 0);
    EXPECT_EQ(engine.OnMouseMove(7, 8, 0, 0, 0), 0);
    EXPECT_EQ(engine.OnMouseWheel(7, 8, 120), 0);
    EXPECT_EQ(engine.OnDoubleClick(7, 8, 10.0), 0);
    EXPECT_EQ(engine.OnMouseUp(9, 10, 0), 0);
    EXPECT_EQ(engine.pointerX, 9);
    EXPECT_EQ(engine.pointerY, 10);
    EXPECT_EQ(engine.pointerDown, 0);
    EXPECT_TRUE(page.Commands().empty());
}

// ---- Popups

TEST_F(PointerInputTest, APressOnAnOpenPopupGoesToThePopupOnly) {
    TapElement* under = AddElement(page, 10, 10, 100, 100);
    TapElement popup;
    // Loaded by hand and put straight into the list, without OpenPopup, so only the routing of
    // events is tested and the focus is not involved.
    popup.Load(&engine, &page, &page);
    popup.left = 20;
    popup.top = 20;
    popup.width = 40;
    popup.height = 40;
    popup.onCommand = "popupTap";
    page.popups.Inserta(&popup);
    // The point lies in both: the popup covers 20 to 60 and the element 10 to 110. The popup comes
    // first and receives the position relative to itself, 10,10.
    engine.OnMouseDown(30, 30, 0, 0, 0);
    EXPECT_EQ(popup.events, std::vector<std::string>{"down 0 10,10"});
    EXPECT_TRUE(under->events.empty());
    EXPECT_EQ(engine.repaints, 0) << "no repaint and no input notice for a popup's press";
    EXPECT_EQ(engine.inputHandled, 0);
    engine.OnMouseUp(30, 30, 0);
    // A tap inside the popup does not close it.
    EXPECT_EQ(page.popups.Count(), 1);
    // The popup is a local variable that ends with this function, before TearDown runs, so it has
    // to leave the list here.
    page.popups.Vacia(false);
}

struct OutsideCase {
    // The setting of the element under the tap; the next field tells whether its press and its
    // command should then arrive.
    bool allow;
    bool delivered;
};

class PopupOutsideTest : public PointerInputTest, public ::testing::WithParamInterface<OutsideCase> {};

TEST_P(PopupOutsideTest, ATapOutsideClosesThePopupsAndReachesTheElementOnlyWhenItAllows) {
    TapElement* under = AddElement(page, 100, 100, 50, 50);
    under->allowMouseDownAfterPopupClose = GetParam().allow;
    TapElement popup;
    popup.Load(&engine, &page, &page);
    popup.left = popup.top = 0;
    popup.width = popup.height = 40;
    page.popups.Inserta(&popup);
    // The point misses the popup, which ends at 40, and hits the element, which covers 100 to 150.
    // The popup closes in both cases; the setting decides only whether the element gets the event
    // too.
    Tap(120, 120);
    EXPECT_EQ(page.popups.Count(), 0);
    EXPECT_EQ(engine.popupsClosedByPress, 1);
    EXPECT_EQ(under->Saw("down"), GetParam().delivered);
    // When the press is withheld, the release must not raise the command either.
    EXPECT_EQ(page.Received("tap"), GetParam().delivered);
    EXPECT_TRUE(popup.events.empty());
}

INSTANTIATE_TEST_SUITE_P(Allow, PopupOutsideTest,
                         ::testing::Values(OutsideCase{true, true}, OutsideCase{false, false}));

// A popup element whose page hears its hide command when it is closed.
class HidingPopup : public TapElement {
public:
    explicit HidingPopup(const char* hide) : hide(hide) {}
    DString GetHideCommand() override { return hide; }
    DString hide;
};

TEST_F(PointerInputTest, ATapOutsideClosesEachPopupThroughClosePopup) {
    TapElement* field = AddElement(page, 100, 100, 50, 50);
    field->isFocusable = 1;
    // Gives the focus a starting place, so the end of the test can check that it finds its way
    // back.
    page.SetFocus(field, false);
    HidingPopup first("firstHidden"), second("secondHidden");
    for (HidingPopup* p : {&first, &second}) {
        p->Load(&engine, &page, &page);
        p->left = p->top = 0;
        p->width = p->height = 40;
        // Being focusable lets OpenPopup move the focus into the popup. The focus goes from the
        // field to the first popup and then to the second.
        p->isFocusable = 1;
        page.OpenPopup(p);
    }
    ASSERT_EQ(page.focused, &second);
    // Misses both popups and the field, so once the popups are closed the tap lands on nothing.
    Tap(200, 300);
    EXPECT_EQ(page.popups.Count(), 0);
    std::vector<std::string> names;
    for (const auto& c : page.Commands())
        names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"secondHidden", "firstHidden", "cancel"}))
        << "the last opened closes first, then the tap on nothing cancels";
    EXPECT_EQ(page.focused, field) << "the focus went back through both popups";
}

// ---- Drags

struct ThresholdCase {
    // At scale 1 a distance of 15 is still no movement and 16 is. At scale 2 the limits double to
    // 30 and 31.
    float scale;
    int distance;
    bool moved;
};

class DragThresholdTest : public PointerInputTest, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(DragThresholdTest, ThePointerHasMovedOnceItLeavesTheScaledSquare) {
    engine.skin.scale = GetParam().scale;
    engine.OnMouseDown(100, 100, 0, 0, 0);
    // Moves along one axis only, to the right here and upwards further down. Either axis alone is
    // enough to count as moved.
    engine.OnMouseMove(100 + GetParam().distance, 100, 0, 0, 0);
    EXPECT_EQ(engine.pointerMoved, GetParam().moved);
    engine.OnMouseUp(100, 100, 0);
    Pause();
    engine.OnMouseDown(100, 100, 0, 0, 0);
    EXPECT_EQ(engine.pointerMoved, 0) << "every press starts unmoved";
    engine.OnMouseMove(100, 100 - GetParam().distance, 0, 0, 0);
    EXPECT_EQ(engine.pointerMoved, GetParam().moved);
    engine.OnMouseUp(100, 100, 0);
}

INSTANTIATE_TEST_SUITE_P(Scales, DragThresholdTest,
                         ::testing::Values(ThresholdCase{1.0f, 15, false}, ThresholdCase{1.0f, 16, true},
                                           ThresholdCase{2.0f, 30, false}, ThresholdCase{2.0f, 31, true}));

// A VerticalScroll list box at (0, 50) 200 x 200 with a scroll bar along its right side and one item.
class ScrollListTest : public PointerInputTest {
protected:
    void SetUp() override {
        // Must run first: it shows the page that the list is added to.
        PointerInputTest::SetUp();
        list = new TPDAUIEngineElementBox;
        page.AddChild(list);
        list->layout = kLayoutVerticalScroll;
        list->left = 0;
        list->top = 50;
        list->width = 200;
        list->height = 200;
        bar = new RecordingScrollBar;
        // The bar is not a child of the list, so its parent, engine and page are set by hand and
        // the list reaches it through scrollBar.
        bar->parent = list;
        bar->engine = &engine;
        bar->page = &page;
        bar->left = 190;
        bar->top = 0;
        bar->width = 10;
        bar->height = 200;
        // Five times the visible height, so there is something to scroll.
        bar->contentHeight = 1000;
        bar->viewHeight = 200;
        list->scrollBar = bar;
        // In screen coordinates the item covers 70 to 110 down, since the list starts at 50. A
        // press at y = 80 hits it.
        item = AddElement(*list, 0, 20, 180, 40);
    }
    TPDAUIEngineElementBox* list = nullptr;
    RecordingScrollBar* bar = nullptr;
    TapElement* item = nullptr;
};

TEST_F(ScrollListTest, ADragInAKineticListScrollsItAndTheItemRaisesNothing) {
    bar->mode = kScrollModeIScroll;
    engine.OnMouseDown(50, 80, 0, 0, 0);
    EXPECT_EQ(engine.scrollDragOrigin, 50);
    // The position is relative to the list: 80 - 50 = 30. The bar gets the press although the
    // pointer is at x = 50 and the bar itself begins at 190.
    EXPECT_EQ(bar->events, std::vector<std::string>{"down 50,30"}) << "the press goes to the bar too";
    // Goes 60 down, past the item's lower edge at 110, which makes it a drag and leaves the
    // release outside the item.
    engine.OnMouseMove(50, 140, 0, 0, 0);
    engine.now += 100;
    engine.OnMouseUp(50, 140, 0);
    EXPECT_EQ(bar->events, (std::vector<std::string>{"down 50,30", "move 50,90", "up"}));
    EXPECT_TRUE(item->Saw("up")) << "the item sees its release, outside itself";
    EXPECT_FALSE(page.Received("tap"));
    EXPECT_EQ(engine.pointerY, -99999);
}

// A finger put down on a row's own box, between the row's button and its edge, drags the list as well: the row
// takes no press, and the list did not scroll at all.
TEST_F(ScrollListTest, ADragFromARowsEdgeBetweenItsButtonAndItsBorderScrollsTheList) {
    bar->mode = kScrollModeIScroll3;
    auto* row = new TPDAUIEngineElementBox;
    list->AddChild(row);
    // The row covers 70 to 120 in the list, below the item that ends at 60, so the two do not
    // overlap.
    row->left = 0;
    row->top = 70;
    row->width = 180;
    row->height = 50;
    // Its frame's fill, as a row has, makes the row itself hit beside its button.
    row->background[kStateNormal].kind = kBackgroundColour;
    // Starts 4 below the row's top, which leaves a thin strip where only the row itself can be
    // hit.
    AddElement(*row, 0, 4, 180, 42);
    // The list's top, the row's top and one more: 121 on the screen lies in that strip, and
    // relative to the list it is 71.
    engine.OnMouseDown(50, 50 + 70 + 1, 0, 0, 0);
    // Stops the test if the button was hit instead, because a drag from an element with a command
    // is already covered by the test before.
    ASSERT_EQ(page.mouseTarget, row) << "the press lands on the row's edge";
    EXPECT_EQ(bar->events, std::vector<std::string>{"down 50,71"});
    engine.OnMouseMove(50, 180, 0, 0, 0);
    engine.now += 100;
    engine.OnMouseUp(50, 180, 0);
    EXPECT_EQ(bar->events, (std::vector<std::string>{"down 50,71", "move 50,130", "up"}));
    EXPECT_FALSE(page.Received("tap"));
}

TEST_F(ScrollListTest, InOtherModesThePressIsNotForwardedButTheMovesAndTheReleaseAre) {
    bar->mode = kScrollModeDefault;
    engine.OnMouseDown(50, 80, 0, 0, 0);
    EXPECT_TRUE(bar->events.empty());
    engine.OnMouseMove(50, 140, 0, 0, 0);
    engine.OnMouseUp(50, 140, 0);
    // These are the move and the release. The bar learns of the drag only through them in this
    // mode.
    EXPECT_EQ(bar->events.size(), 2u);
    EXPECT_FALSE(page.Received("tap"));
}

TEST_F(ScrollListTest, ATapInAListWithoutDragIsAnOrdinaryTap) {
    bar->mode = kScrollModeIScroll;
    // The bar hears of the press in this mode, but without a move it never marks itself as
    // dragging, so the item still raises its command.
    Tap(50, 80);
    EXPECT_TRUE(page.Received("tap"));
}

// ---- Long press

struct LongPressCase {
    // With the long press time at 600, a press of 350 ms is still a tap and one of 450 ms opens
    // the menu, so the release already accepts less than the full time. It also needs the
    // animation to have been shown: 450 ms without it is a tap.
    int64_t heldMs;
    bool armed; // the tick showed the animation
    bool moved;
    const char* command;
};

class LongPressTest : public PointerInputTest, public ::testing::WithParamInterface<LongPressCase> {};

TEST_P(LongPressTest, APressHeldStillPastTheLongPressTimeRaisesTheContextMenuCommand) {
    const LongPressCase& c = GetParam();
    engine.longPressTime = 600;
    AddElement(page, 10, 10, 100, 100);
    engine.OnMouseDown(50, 50, 0, 0, 0);
    if (c.moved) engine.OnMouseMove(90, 50, 0, 0, 0);
    engine.now += c.heldMs;
    // No tick runs in this test, so the flag is set by hand.
    engine.longPressShown = c.armed; // what the tick sets while the press is held
    engine.OnMouseUp(50, 50, 0);
    // Exactly one command: a long press replaces the tap and does not come in addition to it.
    ASSERT_EQ(page.Commands().size(), 1u);
    EXPECT_EQ(page.Commands()[0].name, c.command);
    EXPECT_EQ(engine.longPressShown, 0);
}

INSTANTIATE_TEST_SUITE_P(Durations, LongPressTest,
                         ::testing::Values(LongPressCase{450, true, false, "menu"},
                                           LongPressCase{350, true, false, "tap"},
                                           LongPressCase{450, false, false, "tap"}));

TEST_F(PointerInputTest, AMovedLongPressIsNoContextMenu) {
    engine.longPressTime = 600;
    AddElement(page, 10, 10, 100, 100);
    engine.OnMouseDown(50, 50, 0, 0, 0);
    // Moves 40 across, more than the 15 allowed at scale 1.
    engine.OnMouseMove(90, 50, 0, 0, 0);
    engine.now += 450;
    engine.longPressShown = 1;
    // The pointer is back where it started, so only the earlier movement can rule out the menu.
    engine.OnMouseUp(50, 50, 0);
    EXPECT_FALSE(page.Received("menu"));
    EXPECT_EQ(engine.longPressPending, 1) << "left for the next release that qualifies";
}

TEST_F(PointerInputTest, AHandledLongPressEndsTheReleaseThere) {
    engine.longPressTime = 600;
    TapElement* e = AddElement(page, 10, 10, 100, 100);
    engine.OnMouseDown(50, 50, 0, 0, 0);
    engine.now += 450;
    engine.longPressShown = 1;
    // Taken after the press, which gives a notice of its own. The release that opens the menu must
    // add none.
    const int noticesBefore = engine.inputHandled;
    engine.OnMouseUp(50, 50, 0);
    EXPECT_FALSE(e->Saw("up")) << "the element does not also get the release";
    EXPECT_EQ(engine.inputHandled, noticesBefore);
}

// ---- Double tap

struct DoubleTapCase {
    // The second press must come less than 50 times the scale away: 49 counts and 50 does not,
    // while at scale 2 even 99 counts. The gap must be shorter than the set time, so exactly 300
    // is too long, and a time of -1 gives no double tap at all.
    float scale;
    int doubleTapTime;
    int64_t gapMs;
    int distance;
    bool doubled;
};

class DoubleTapTest : public PointerInputTest, public ::testing::WithParamInterface<DoubleTapCase> {};

TEST_P(DoubleTapTest, TwoQuickNearTapsGiveADoubleTapAfterTheSecondPress) {
    const DoubleTapCase& c = GetParam();
    engine.skin.scale = c.scale;
    engine.skin.doubleTapTime = c.doubleTapTime;
    // Fills the whole page, so both presses hit the same element at every distance in the table.
    TapElement* e = AddElement(page, 0, 0, 240, 320);
    e->isFocusable = 1;
    engine.OnMouseDown(100, 100, 0, 0, 0);
    engine.OnMouseUp(100, 100, 0);
    engine.now += c.gapMs;
    engine.OnMouseDown(100 + c.distance, 100, 0, 0, 0);
    EXPECT_EQ(e->Saw("double"), c.doubled);
    if (c.doubled) {
        // The event carries the time between the two presses, and being last in the record shows
        // that it follows the second press.
        EXPECT_EQ(e->events.back(), "double " + std::to_string(c.gapMs));
    }
    int presses = 0;
    for (const auto& ev : e->events)
        presses += ev.rfind("down", 0) == 0;
    EXPECT_EQ(presses, 2) << "the second press is delivered as a press too";
    engine.OnMouseUp(100 + c.distance, 100, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, DoubleTapTest,
                         ::testing::Values(DoubleTapCase{1.0f, 300, 200, 49, true},
                                           DoubleTapCase{1.0f, 300, 200, 50, false},
                                           DoubleTapCase{1.0f, 300, 300, 0, false},
                                           DoubleTapCase{2.0f, 300, 200, 99, true},
                                           DoubleTapCase{1.0f, -1, 10, 0, false}));

// ---- Wheel

TEST_F(PointerInputTest, TheWheelArrivesNegatedAtTheFocusedElementElseAtThePage) {
    TapElement* e = AddElement(page, 10, 20, 50, 50);
    // The pointer is over the element, but nothing has the focus and the page gets the turn. The
    // wheel follows the focus, not the pointer.
    engine.OnMouseWheel(30, 40, 120);
    EXPECT_EQ(page.events, std::vector<std::string>{"wheel -120 at 30,40"});
    page.focused = e;
    // The same turn now goes to the element at (10, 20), so 30,40 arrives as 20,20.
    engine.OnMouseWheel(30, 40, 120);
    EXPECT_EQ(e->events, std::vector<std::string>{"wheel -120 at 20,20"});
    TapElement popup;
    popup.Load(&engine, &page, &page);
    page.popups.Inserta(&popup);
    // The open popup takes precedence over the focused element. The sign is turned here too, from
    // -240 to 240.
    engine.OnMouseWheel(30, 40, -240);
    EXPECT_EQ(popup.events, std::vector<std::string>{"wheel 240 at 30,40"}) << "popups in screen coordinates";
    EXPECT_EQ(page.mouseTarget, &popup);
    // The popup ends with this function, so neither the list nor mouseTarget may keep pointing at
    // it.
    page.popups.Vacia(false);
    page.mouseTarget = nullptr;
    page.focused = nullptr;
}

// ---- Screen lock and the other buttons

std::vector<std::string> hookCalls;
void BlockedTap(TPDAUIEngineApplication*) {
    hookCalls.push_back("blocked");
}

TEST_F(PointerInputTest, WhileInputIsBlockedOnlyTheReleaseCallsTheHook) {
    hookCalls.clear();
    engine.blockedTapHook = &BlockedTap;
    engine.inputBlocked = 1;
    TapElement* e = AddElement(page, 0, 0, 100, 100);
    engine.OnMouseDown(50, 50, 0, 0, 0);
    engine.OnMouseMove(60, 50, 0, 0, 0);
    engine.OnMouseUp(60, 50, 0);
    // Three events went in and the hook was called once. The press and the move are swallowed
    // silently, and neither the element nor the page hears of any of them.
    EXPECT_EQ(hookCalls, std::vector<std::string>{"blocked"});
    EXPECT_TRUE(e->events.empty());
    EXPECT_TRUE(page.Commands().empty());
    engine.blockedTapHook = nullptr;
    engine.inputBlocked = 0;
}

struct SecondButtonCase {
    // With the button enabled, a release on the element gives the element's menu command and one
    // beside it gives the page's. With the button disabled, neither comes.
    bool enabled;
    bool onElement;
    bool menu;
};

class SecondButtonTest : public PointerInputTest, public ::testing::WithParamInterface<SecondButtonCase> {};

TEST_P(SecondButtonTest, ASecondButtonReleaseOpensTheContextMenuWhenEnabled) {
    const SecondButtonCase& c = GetParam();
    engine.secondButtonEnabled = c.enabled;
    page.onContextMenuCommand = "pageMenu";
    TapElement* e = AddElement(page, 0, 0, 100, 100);
    // The element ends at 100, so 150 falls on the empty part of the page.
    const int x = c.onElement ? 50 : 150;
    engine.OnMouseDown(x, 50, 1, 0, 0);
    engine.OnMouseUp(x, 50, 1);
    EXPECT_EQ(page.Received("menu"), c.menu && c.onElement);
    EXPECT_EQ(page.Received("pageMenu"), c.menu && !c.onElement);
    EXPECT_FALSE(page.Received("tap"));
    if (c.enabled) {
        EXPECT_EQ(page.mouseTarget, nullptr);
    } else {
        EXPECT_FALSE(e->Saw("up"));
        // The release is dropped while the button is disabled, so it does not clear the target
        // that the press set, and the test clears it.
        page.mouseTarget = nullptr;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SecondButtonTest,
                         ::testing::Values(SecondButtonCase{true, true, true}, SecondButtonCase{true, false, true},
                                           SecondButtonCase{false, true, false}));

TEST_F(PointerInputTest, TheThirdButtonReachesTheElementOrThePageWithoutContextMenu) {
    TapElement* e = AddElement(page, 0, 0, 100, 100);
    // Switching the second button off must not affect this one: its press and release still
    // arrive, and neither the tap nor the menu command follows.
    engine.secondButtonEnabled = 0;
    engine.OnMouseDown(50, 50, 15, 0, 0);
    engine.OnMouseUp(50, 50, 15);
    EXPECT_EQ(e->events, (std::vector<std::string>{"down 15 50,50", "up 15"}));
    EXPECT_TRUE(page.Commands().empty());
    engine.OnMouseDown(150, 50, 15, 0, 0);
    // Where no element is hit, the page itself becomes the target, and its release clears it
    // again.
    EXPECT_EQ(page.mouseTarget, &page);
    engine.OnMouseUp(150, 50, 15);
    EXPECT_EQ(page.mouseTarget, nullptr);
}

// ---- Hover

TEST_F(PointerInputTest, AMouseWithoutButtonsTracksTheHoveredElement) {
    TapElement* a = AddElement(page, 0, 0, 100, 100);
    TapElement* b = AddElement(page, 100, 0, 100, 100);
    // Button 0 means a finger or a held button, and -1 a mouse with nothing pressed. Only the
    // latter turns hover tracking on, although both moves go to the same point.
    engine.OnMouseMove(50, 50, 0, 0, 0);
    EXPECT_EQ(page.hovered, nullptr) << "a finger does not hover";
    engine.OnMouseMove(50, 50, -1, 0, 0);
    EXPECT_EQ(engine.hoverTracking, 1);
    EXPECT_EQ(page.hovered, a);
    EXPECT_TRUE(a->Saw("enter"));
    // Crosses from the first element into the second, which starts at 100, so the first must be
    // told that it was left and the second that it was entered.
    engine.OnMouseMove(150, 50, -1, 0, 0);
    EXPECT_EQ(page.hovered, b);
    EXPECT_TRUE(a->Saw("leave"));
    EXPECT_TRUE(b->Saw("enter"));
    page.hovered = nullptr;
}

// ---- Through the window's message loop

using uiengine_test::PushMouseButton;
using uiengine_test::RecordingEngine;
using uiengine_test::RecordingPage;
using uiengine_test::RunLoop;
using uiengine_test::Settle;
using uiengine_test::WindowId;

TEST(PointerInputLoop, SdlTapsReachTheElementAndTheWheelArrivesNegated) {
    RecordingPage page;
    RecordingEngine engine;
    Settle(engine, true);
    engine.ShowPage(&page, nullptr, false);
    page.layout = kLayoutAbsolute;
    page.left = page.top = 0;
    page.width = engine.skin.width;
    page.height = engine.skin.height;
    auto* e = new TapElement;
    page.AddChild(e);
    e->left = 10;
    e->top = 10;
    e->width = 60;
    e->height = 40;
    e->onCommand = "tap";
    std::vector<std::string> wheelTurns;
    // The element is gone once the loop has ended, so its wheel events are also collected in a
    // vector owned by the test.
    e->sink = &wheelTurns;
    const uint32_t id = WindowId(engine);
    // These events only wait in SDL's queue until RunLoop takes them out in order. The first pair
    // hits the element, and the second falls outside it and gives the cancel.
    PushMouseButton(id, true, SDL_BUTTON_LEFT, 20, 20);
    PushMouseButton(id, false, SDL_BUTTON_LEFT, 20, 20);
    PushMouseButton(id, true, SDL_BUTTON_LEFT, 200, 200);
    PushMouseButton(id, false, SDL_BUTTON_LEFT, 200, 200);
    SDL_Event wheel;
    // Sets the remaining fields to zero, including the direction, which makes it a normal and not
    // a flipped wheel.
    SDL_zero(wheel);
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = id;
    wheel.wheel.y = 1;
    wheel.wheel.mouseX = 30;
    wheel.wheel.mouseY = 30;
    ASSERT_EQ(SDL_PushEvent(&wheel), 1);
    // The wheel goes to the focused element, so the focus is given before the loop handles the
    // queue.
    page.focused = e;
    RunLoop(engine, page);
    EXPECT_FALSE(engine.deadlineHit);
    std::vector<std::string> names;
    for (const auto& c : page.Commands())
        names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"tap", "cancel"}));
    // One notch becomes 120 and arrives negated. The position 30,30 less the element's corner at
    // 10,10 gives 20,20.
    EXPECT_TRUE(Holds(wheelTurns, "wheel -120 at 20,20"));
}

} // namespace
