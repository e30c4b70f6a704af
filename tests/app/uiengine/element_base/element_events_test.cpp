// Tests of the element's default events and commands: where a release raises its command, sounds, popups,
// forwarding with shifted coordinates, long presses, command intervals, posted commands, negative bounds
// and what Detach clears.
#include <gtest/gtest.h>

#include <string>

#include "app/uiengine/element_base/box_fixture.h"

namespace {

using boxtest::BoxTest;
using boxtest::SizedElement;

// An element at (10, 20), 50 x 30, inside a box at (5, 7) on the page.
class EventTest : public BoxTest {
protected:
    // The two offsets differ in each direction, so a test can tell which were added: a point in e
    // moves by (10, 20) into the box and by (15, 27) to the screen.
    void SetUp() override {
        BoxTest::SetUp();
        box = MakeBox({{"layout", "Absolute"}});
        box->left = 5, box->top = 7, box->width = 200, box->height = 200;
        e = AddSized(box, 50, 30);
        e->left = 10, e->top = 20, e->width = 50, e->height = 30;
    }
    TPDAUIEngineElementBox* box = nullptr;
    SizedElement* e = nullptr;
};

// A box that records the pointer events reaching it.
class PointerBox : public TPDAUIEngineElementBox {
public:
    // Answers 7, a value the element's own handler does not give in these tests, so a caller that
    // gets 7 knows the press came through to this box.
    int OnMouseDown(int x, int y, int button, int, int) override {
        downs.push_back({x, y, button});
        return 7;
    }
    struct Down {
        int x, y, button;
    };
    std::vector<Down> downs;
};

// The command is raised for x from 0 to 49 and y from 0 to 30 on an element 50 wide and 30 high:
// the right edge is outside, the bottom edge inside. A disabled element raises nothing.
TEST_F(EventTest, ReleaseRaisesTheCommandInsideIncludingTheBottomEdge) {
    struct Case {
        int x, y;
        bool enabled;
        bool raised;
    } cases[] = {
        {0, 0, true, true},    {49, 29, true, true},  {10, 30, true, true}, // y = height counts
        {50, 10, true, false},                                              // x = width does not
        {-1, 10, true, false}, {10, -1, true, false}, {10, 10, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // The page gathers commands across cases, so the list has to be emptied for the count
        // below to mean this case alone.
        page.received.clear();
        e->onCommand = "ok";
        e->enabled = c.enabled;
        bool handled = false;
        e->OnMouseDown(c.x, c.y, 0, 0, 0);
        // The press counts in all the cases, even outside the bounds or on a disabled element;
        // bounds and enabled decide at the release.
        EXPECT_EQ(e->pressed, 1);
        e->OnMouseUp(c.x, c.y, 0, handled);
        EXPECT_EQ(e->pressed, 0);
        ASSERT_EQ(page.received.size(), c.raised ? 1u : 0u);
        if (c.raised) {
            EXPECT_EQ(page.received[0].name, "ok");
            // A release at (10, 30) arrives as (20, 50): the element's own left and top are added,
            // the box's (5, 7) are not.
            EXPECT_EQ(page.received[0].x, c.x + 10); // in the parent's coordinates
            EXPECT_EQ(page.received[0].y, c.y + 20);
            EXPECT_EQ(page.received[0].sender, e);
        }
    }
}

// A command that begins with "scroll" stays silent, and the case of the letters counts:
// "scrollDown" is quiet while "Scroll" plays the sound.
TEST_F(EventTest, CommandsPlayTheirSoundUnlessTheyScroll) {
    struct Case {
        const char* command;
        bool sound;
    } cases[] = {{"ok", true}, {"scrollDown", false}, {"scroll", false}, {"Scroll", true}};
    e->onCommandSound = "click";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        engine.sounds.clear();
        e->onCommand = c.command;
        bool handled = false;
        // No press comes before this: a release inside the element is enough to raise the command.
        e->OnMouseUp(5, 5, 0, handled);
        EXPECT_EQ(engine.sounds.size(), c.sound ? 1u : 0u);
    }
}

TEST_F(EventTest, ReleaseWithAnOpenPopupGoesToTheParent) {
    auto* parent = new PointerBox;
    box->AddChild(parent);
    parent->left = 3, parent->top = 4;
    auto* child = new SizedElement(10, 10);
    parent->AddChild(child);
    // The child needs real bounds, because a release raises the command just when it falls inside
    // them.
    child->left = 2, child->top = 1, child->width = 10, child->height = 10;
    child->onCommand = "ok";
    // A popup on the page's list, whichever element it is, keeps the child from raising its
    // command. The second release has the same coordinates and differs just in the emptied list.
    page.popups.Inserta(box);
    bool handled = false;
    child->OnMouseUp(5, 5, 0, handled);
    EXPECT_TRUE(page.received.empty());
    page.popups.Vacia(false);
    child->OnMouseUp(5, 5, 0, handled);
    EXPECT_EQ(page.received.size(), 1u);
}

// The press is shifted by the child's left and top on its way up: (3, 4) in a child at (12, 30)
// reaches the parent as (15, 34).
TEST_F(EventTest, PressWithoutCommandReachesTheParentShifted) {
    auto* parent = new PointerBox;
    box->AddChild(parent);
    auto* child = new SizedElement(10, 10);
    parent->AddChild(child);
    child->left = 12, child->top = 30;
    EXPECT_EQ(child->OnMouseDown(3, 4, 0, 0, 0), 7);
    child->onCommand = "ok";
    EXPECT_EQ(child->OnMouseDown(3, 4, 1, 0, 0), 7); // another button is not a press of the command
    // With a command set, button 0 is the child's own press: it answers 0 and the parent sees
    // nothing, so the parent's count stays at 2.
    EXPECT_EQ(child->OnMouseDown(3, 4, 0, 0, 0), 0);
    ASSERT_EQ(parent->downs.size(), 2u);
    EXPECT_EQ(parent->downs[0].x, 15);
    EXPECT_EQ(parent->downs[0].y, 34);
    EXPECT_EQ(parent->downs[1].button, 1);
}

// Unlike a command raised by a release, the context command carries screen coordinates: (4, 6)
// plus the element's screen corner (15, 27) gives (19, 33).
TEST_F(EventTest, LongPressRaisesTheContextCommandAtTheScreenPosition) {
    e->onContextMenuCommand = "menu";
    bool handled = false;
    e->OnContextMenu(4, 6, handled);
    EXPECT_TRUE(handled);
    ASSERT_EQ(page.received.size(), 1u);
    EXPECT_EQ(page.received[0].name, "menu");
    const TRectIG r = e->GetScreenRect();
    EXPECT_EQ(r.left, 15);
    EXPECT_EQ(r.top, 27);
    EXPECT_EQ(page.received[0].x, 4 + 15);
    EXPECT_EQ(page.received[0].y, 6 + 27);
    // Without one the parent is asked, which has none either.
    e->onContextMenuCommand = "";
    handled = false;
    e->OnContextMenu(4, 6, handled);
    EXPECT_FALSE(handled);
}

// The interval counts from the timer's start or from the command before, whichever is later: c
// comes 420 after the start but carries 300, the time since b. Before StartTimer and after
// StopTimer it is 0.
TEST_F(EventTest, CommandsWhileTheTimerRunsCarryTheirInterval) {
    e->RaiseCommand("a", 0, 0, false, 0);
    e->StartTimer();
    EXPECT_EQ(page.timerElements.Count(), 1);
    engine.now += 120;
    e->RaiseCommand("b", 0, 0, false, 0);
    engine.now += 300;
    e->RaiseCommand("c", 0, 0, false, 0);
    e->StopTimer();
    e->RaiseCommand("d", 0, 0, false, 0);
    ASSERT_EQ(page.received.size(), 4u);
    EXPECT_EQ(page.received[0].interval, 0);
    EXPECT_EQ(page.received[1].interval, 120);
    EXPECT_EQ(page.received[2].interval, 300);
    EXPECT_EQ(page.received[3].interval, 0);
    EXPECT_EQ(page.timerElements.Count(), 0);
}

TEST_F(EventTest, PostCommandQueuesItUnderTheElementsNumber) {
    // A fixed number makes the posted name predictable. It has the form
    // PDAUIEngineElement:number:command, which ties the queued command to this element.
    e->uniqueNumber = 1042;
    e->PostCommand("refresh", 3, 4, box);
    ASSERT_EQ(engine.posted.size(), 1u);
    EXPECT_EQ(engine.posted[0].name, "PDAUIEngineElement:1042:refresh");
    EXPECT_EQ(engine.posted[0].sender, e);
    EXPECT_EQ(engine.posted[0].target, box);
    EXPECT_EQ(engine.posted[0].x, 3);
    EXPECT_EQ(engine.posted[0].y, 4);
    SizedElement loose(1, 1);
    loose.PostCommand("refresh", 0, 0, nullptr); // no engine: nothing
    EXPECT_EQ(engine.posted.size(), 1u);
}

// One negative side empties both: width -5 sets the height to 0 as well, though 40 alone would be
// valid. The position is kept.
TEST_F(EventTest, NegativeSizeGivesAnEmptyElement) {
    e->SetBounds(1, 2, -5, 40);
    EXPECT_EQ(e->left, 1);
    EXPECT_EQ(e->top, 2);
    EXPECT_EQ(e->width, 0);
    EXPECT_EQ(e->height, 0);
}

// An element without a parent has nowhere to pass the command, so the call has to end there with 1
// and not follow a null parent.
TEST_F(EventTest, RaiseWithoutParentStopsAndAnswersOne) {
    SizedElement loose(1, 1);
    EXPECT_EQ(loose.RaiseCommand("x", 0, 0, true, 0), 1);
}

// The page keeps plain pointers to its elements in these fields and lists. Any of them left after
// Detach would still lead the page to an element that is no longer part of it.
TEST_F(EventTest, DetachClearsThePagesReferencesAndTheTimer) {
    page.focused = page.hovered = page.mouseTarget = page.keyTarget = e;
    page.popups.Inserta(e);
    e->StartTimer();
    e->Detach();
    EXPECT_EQ(page.focused, nullptr);
    EXPECT_EQ(page.hovered, nullptr);
    EXPECT_EQ(page.mouseTarget, nullptr);
    EXPECT_EQ(page.keyTarget, nullptr);
    EXPECT_EQ(page.popups.Count(), 0);
    EXPECT_EQ(page.timerElements.Count(), 0);
    EXPECT_EQ(e->engine, nullptr);
}

// The press takes the focus though the element has no command. The siblings follow the order in
// the box, and both ends answer null.
TEST_F(EventTest, FocusablePressTakesTheFocusAndSiblingsAreFound) {
    e->isFocusable = 1;
    e->OnMouseDown(1, 1, 0, 0, 0);
    EXPECT_EQ(page.focused, e);
    SizedElement* next = AddSized(box, 5, 5);
    EXPECT_EQ(e->GetNextSibling(), next);
    EXPECT_EQ(next->GetPreviousSibling(), e);
    EXPECT_EQ(next->GetNextSibling(), nullptr);
    EXPECT_EQ(box->GetPreviousSibling(), nullptr); // its parent is no box
}

} // namespace
