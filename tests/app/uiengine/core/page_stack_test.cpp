// Tests of the page stack: modal results, close commands to the page below, single-instance pages, the
// closing walks and the refusals that keep a page on the stack.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/uiengine/element_base/box_fixture.h"
#include "app/uiengine/element_base/page.h"
#include "base/busy_indicator.h"

namespace {

// An engine whose message loop runs the test's step, then the ticks' removal of closing pages.
class StackEngine : public boxtest::ClockEngine {
public:
    // Answers 0 once the stack is back to the depth passed in, and 1 while it is deeper. The step
    // runs before the closing pages are removed, so a page it closes is already gone when the
    // depth is compared.
    int MessageLoop(int before) override {
        ++loops;
        if (duringLoop) duringLoop();
        CloseMarkedPages(true);
        return pages.Count() <= before ? 0 : 1;
    }
    // May stay empty: MessageLoop tests it first, because calling an empty std::function throws.
    std::function<void()> duringLoop;
    int loops = 0;
};

// A page of an application kind showing an object, recording its commands.
class KindPage : public boxtest::RecordingPage {
public:
    // The defaults allow any number of instances, so tests that are not about single instances can
    // stack several of these pages freely.
    KindPage(int32_t kind = 0, int32_t rule = kInstanceMany, const void* object = nullptr) : key{kind, rule, object} {}
    TPageInstanceKey GetInstanceKey() override { return key; }
    // The base class records the command first, so a test finds "reply" in received even when
    // clearHandled makes the page disown it.
    void OnCommand(TPDAUIEngineCommand& command) override {
        RecordingPage::OnCommand(command);
        if (command.name == "reply" && clearHandled) command.handled = 0;
    }
    TPageInstanceKey key;
    // When set, "reply" goes back to the engine with handled at 0, which sends it on to the
    // engine's string command hook.
    bool clearHandled = false;
};

// Lives at namespace level because the hook is a plain function that gets no pointer to the
// fixture. It outlasts each test, so SetUp empties it.
std::vector<std::string> hookCommands;
void RecordHook(TPDAUIEngineApplication*, const DString& name, const DString&, int, uint8_t*, intptr_t) {
    hookCommands.push_back(name.c_str());
}

class PageStackTest : public ::testing::Test {
protected:
    // The root page goes in first and is the bottom page of every test in this fixture, so it is
    // included in the stack counts: two pages shown by a test make a count of 3.
    void SetUp() override {
        hookCommands.clear();
        engine.ShowPage(&root, nullptr, false);
    }
    // The list is emptied without deleting its pages, because root is a member of the fixture and
    // many tests show pages that are local variables.
    void TearDown() override {
        engine.pages.Vacia(false);
        engine.stringCommandHook = nullptr;
    }
    // Searches everything the page has received since it was shown, so it tells neither how often
    // nor when a command came.
    bool Received(KindPage& page, const char* name) {
        for (const auto& r : page.received)
            if (r.name == name) return true;
        return false;
    }

    StackEngine engine;
    KindPage root;
};

TEST_F(PageStackTest, ShowModalAnswersTheCloseResult) {
    KindPage dialog;
    // Runs inside the nested message loop, while ShowModal is still waiting. The 2 given to Close
    // is the value ShowModal has to hand back to its caller.
    engine.duringLoop = [&] { dialog.Close(2); };
    EXPECT_EQ(engine.ShowModal(&dialog, false), 2);
    EXPECT_EQ(engine.TopPage(), &root);
    EXPECT_EQ(dialog.shownModally, 1) << "the caller still owns and deletes it";
}

TEST_F(PageStackTest, CloseCommandReachesThePageBelowAndUnhandledOnesTheHook) {
    engine.stringCommandHook = &RecordHook;
    // Created with new and without keep, because removing a closing page deletes it. The pointer
    // must not be used after CloseMarkedPages.
    auto* dialog = new KindPage;
    engine.ShowPage(dialog, nullptr, false);
    dialog->closeCommand.name = "reply";
    dialog->Close(3);
    engine.CloseMarkedPages(true);
    EXPECT_TRUE(Received(root, "reply"));
    // Root left the command marked as handled, and that is what keeps it away from the hook.
    EXPECT_TRUE(hookCommands.empty());

    // The second half repeats the close with a page that disowns the command. It checks only the
    // hook, since root.received still holds the first "reply" and would match whatever happened.
    root.clearHandled = true;
    auto* second = new KindPage;
    engine.ShowPage(second, nullptr, false);
    second->closeCommand.name = "reply";
    second->Close(0);
    engine.CloseMarkedPages(true);
    EXPECT_EQ(hookCommands, std::vector<std::string>{"reply"});
}

TEST_F(PageStackTest, PageWithoutCloseCommandNotifiesNobody) {
    auto* dialog = new KindPage;
    engine.ShowPage(dialog, nullptr, false);
    // Root already holds the "load" it got when it was shown, so the test compares against this
    // count and does not expect an empty list.
    const size_t before = root.received.size();
    dialog->Close(1);
    engine.CloseMarkedPages(true);
    EXPECT_EQ(root.received.size(), before);
}

TEST_F(PageStackTest, SingleInstanceRules) {
    // The values only have to differ, so that the pages of one block do not match those of another
    // block by kind.
    constexpr int32_t kAlert = 1, kDataTree = 2, kProperties = 3;
    // Only the addresses of these two are used, as the identity of the object a page shows. Their
    // values play no part.
    int objectA = 0, objectB = 0;

    auto* alert1 = new KindPage(kAlert, kInstanceCloseOld);
    auto* alert2 = new KindPage(kAlert, kInstanceCloseOld);
    // The last argument, true, turns the instance rules on. The end of this test shows the same
    // kind of clash with false.
    engine.ShowPage(alert1, nullptr, true);
    engine.ShowPage(alert2, nullptr, true);
    // Showing alert2 only marks alert1 as closing. Nothing has been removed yet, so root and the
    // two alerts still make three pages.
    EXPECT_EQ(alert1->closing, 1);
    EXPECT_EQ(alert2->closing, 0);
    EXPECT_EQ(engine.pages.Count(), 3) << "the old one leaves at the next tick";
    // Closing alert2 as well brings the stack back to root alone for the next block. Both alerts
    // were made with new and have no keep, so neither pointer may be used after the tick.
    alert2->Close(0);
    engine.CloseMarkedPages(true); // both alerts go; the top closes first, then the one it uncovers

    KindPage tree1(kDataTree, kInstanceKeepSameObject, &objectA);
    // The page is a local variable, so keep has to stop the engine from deleting it.
    tree1.keep = 1;
    engine.ShowPage(&tree1, nullptr, true);
    KindPage sameTree(kDataTree, kInstanceKeepSameObject, &objectA);
    // The answer is 1 although the page was refused, so the return value does not tell whether a
    // page was pushed. The check of the top page does.
    EXPECT_EQ(engine.ShowPage(&sameTree, nullptr, true), 1);
    EXPECT_EQ(engine.TopPage(), &tree1) << "not pushed";
    // Same kind and same rule, but another object: the rule compares both, so this tree is stacked
    // on top of the first.
    KindPage otherTree(kDataTree, kInstanceKeepSameObject, &objectB);
    otherTree.keep = 1;
    engine.ShowPage(&otherTree, nullptr, true);
    EXPECT_EQ(engine.TopPage(), &otherTree);

    KindPage props1(kProperties, kInstanceCloseSameObject, &objectA);
    KindPage props2(kProperties, kInstanceCloseSameObject, &objectB);
    KindPage props3(kProperties, kInstanceCloseSameObject, &objectA);
    engine.ShowPage(&props1, nullptr, true);
    engine.ShowPage(&props2, nullptr, true);
    EXPECT_EQ(props1.closing, 0) << "another object";
    // props3 shows objectA like props1, which lies two places below it with props2 in between. The
    // search therefore has to look past the page directly underneath, and it has to leave props2
    // alone because that one shows objectB.
    engine.ShowPage(&props3, nullptr, true);
    EXPECT_EQ(props1.closing, 1);
    EXPECT_EQ(props2.closing, 0);

    // Kind, rule and object are equal in these two pages, the same situation in which sameTree was
    // refused above. Only the false passed to ShowPage lets the second one in.
    KindPage withoutCloseSame(kAlert, kInstanceKeepSameObject, &objectA);
    KindPage again(kAlert, kInstanceKeepSameObject, &objectA);
    engine.ShowPage(&withoutCloseSame, nullptr, false);
    engine.ShowPage(&again, nullptr, false);
    EXPECT_EQ(engine.TopPage(), &again) << "closeSame clear: no rule applies";
}

TEST_F(PageStackTest, ClosePagesAboveSparesInitialStepsAndTheBottomPage) {
    KindPage steps;
    // This page is recognised by its pageName, while the page at which the walk stops is found by
    // its id.
    steps.pageName = "pageinitialsteps";
    KindPage map;
    map.id = "pageMap";
    KindPage a, b;
    // From the bottom the stack is root, map, steps, a, b. The steps page lies between the named
    // page and the two ordinary ones, so the walk does pass it and only its name spares it.
    for (KindPage* p : {&map, &steps, &a, &b}) {
        p->keep = 1;
        engine.ShowPage(p, nullptr, false);
    }
    // The time 0 sets no limit on the load time here: a and b are marked whenever they were
    // loaded. The named page itself is not marked, only those above it.
    engine.ClosePagesAbove(0, "pageMap");
    EXPECT_EQ(b.closing, 1);
    EXPECT_EQ(a.closing, 1);
    EXPECT_EQ(steps.closing, 0);
    EXPECT_EQ(map.closing, 0);
    engine.ClosePagesAbove(0, "");
    EXPECT_EQ(map.closing, 1);
    // The test gives root neither an id nor a page name, so its place at the bottom is all that
    // protects it.
    EXPECT_EQ(root.closing, 0) << "the bottom page stays";
}

TEST_F(PageStackTest, ClosePagesAboveOnlyClosesPagesLoadedBefore) {
    KindPage older, newer;
    older.keep = newer.keep = 1;
    engine.ShowPage(&older, nullptr, false);
    engine.ShowPage(&newer, nullptr, false);
    // Set by hand after both pages are shown, so the limit of 150 falls between them whatever the
    // clock said during loading.
    older.loadTime = 100;
    newer.loadTime = 200;
    // 100 is before 150 and 200 is not. The younger page is on top, so the walk must step over a
    // page it spares and go on to the older one below.
    engine.ClosePagesAbove(150, "");
    EXPECT_EQ(older.closing, 1);
    EXPECT_EQ(newer.closing, 0);
}

TEST_F(PageStackTest, CloseTopPageAndClosePageById) {
    engine.CloseTopPage();
    EXPECT_EQ(root.closing, 0) << "the root page alone stays";

    KindPage a, b;
    a.id = "pageInfo";
    b.id = "pageInfo";
    // Both pages share one id, and only b gets a tag, which lets the calls below tell a tag match
    // from an id match.
    b.tagValue = 7;
    a.keep = b.keep = 1;
    engine.ShowPage(&a, nullptr, false);
    engine.ShowPage(&b, nullptr, false);
    // A tag of 0 accepts any tag: b is chosen although its tag is 7. Only the topmost match is
    // closed, so a stays open under the same id.
    engine.ClosePageById("pageInfo", 0);
    EXPECT_EQ(b.closing, 1);
    EXPECT_EQ(a.closing, 0);
    // Taken back so that the next call has an open page it could close by mistake.
    b.closing = 0;
    // No page carries tag 3, so a matching id alone is not enough once a tag is given.
    engine.ClosePageById("pageInfo", 3);
    EXPECT_EQ(a.closing, 0);
    EXPECT_EQ(b.closing, 0);
    engine.CloseTopPage();
    EXPECT_EQ(b.closing, 1);
}

TEST_F(PageStackTest, ClosePageRefusesPagesNotOnTopOrHandlingInput) {
    KindPage a, b;
    a.keep = b.keep = 1;
    engine.ShowPage(&a, nullptr, false);
    engine.ShowPage(&b, nullptr, false);
    // Only the top page can be removed this way, and a has b above it.
    EXPECT_FALSE(engine.ClosePage(&a, false));
    // Stands for a page in the middle of an input event. Removing it then would take it away from
    // under its own handler, so the engine refuses until the flag is cleared.
    b.inInput = 1;
    EXPECT_FALSE(engine.ClosePage(&b, false));
    b.inInput = 0;
    // Unlike Close, which marks the page for a later tick, this takes it off the stack before
    // returning, so a is on top at once.
    EXPECT_TRUE(engine.ClosePage(&b, false));
    EXPECT_EQ(engine.TopPage(), &a);
}

TEST_F(PageStackTest, UncoveredPageIsRebuiltWhenOutOfDateAndLosesItsHover) {
    auto* child = new boxtest::SizedElement(10, 10);
    root.AddChild(child);
    // Points into the tree that the rebuild deletes. If hovered were not cleared, it would be left
    // pointing at a deleted element.
    root.hovered = child;
    KindPage dialog;
    dialog.keep = 1;
    engine.ShowPage(&dialog, nullptr, false);
    // Turning the screen while the dialog covers root puts root out of date. The rebuild happens
    // only when closing the dialog uncovers it.
    engine.skin.landscape = 1;
    const size_t loadsBefore = root.received.size();
    ASSERT_TRUE(engine.ClosePage(&dialog, false));
    EXPECT_EQ(root.hovered, nullptr);
    EXPECT_EQ(root.GetChildCount(), 0) << "rebuilt: its old tree is gone";
    ASSERT_GT(root.received.size(), loadsBefore);
    EXPECT_EQ(root.received.back().name, "load");
    EXPECT_FALSE(root.IsOutOfDate());
    engine.skin.landscape = 0;
}

// ---- Queued commands of destroyed pages and elements

std::vector<std::string> queuedHookCommands;
// Adds "+target" to the name when the command still carries a target, so one string comparison
// checks both which command arrived and whether its target was cleared.
void RecordQueued(TPDAUIEngineApplication*, const DString& name, const DString&, int, uint8_t*, intptr_t target) {
    queuedHookCommands.push_back(name.c_str() + std::string(target ? "+target" : ""));
}

TEST(EngineQueueLifetime, CommandsOfADestroyedSenderAreDroppedAndTargetsCleared) {
    elementtest::BareEngine engine;
    queuedHookCommands.clear();
    engine.stringCommandHook = &RecordQueued;
    boxtest::RecordingPage root;
    engine.ShowPage(&root, nullptr, false);
    auto* dialog = new boxtest::RecordingPage;
    // ClosePage leaves a kept page undeleted, so the test can delete it itself at the moment it
    // wants to examine.
    dialog->keep = 1;
    engine.ShowPage(dialog, nullptr, false);
    auto* element = new boxtest::SizedElement(5, 5);
    // Loaded with the dialog as page and parent but not added as its child, so the dialog does not
    // own it and the test deletes it separately.
    element->Load(&engine, dialog, dialog);
    engine.PostEngineCommand(TPDAUIEngineCommand(dialog, "fromDialog"));
    engine.PostEngineCommand(TPDAUIEngineCommand(element, "fromElement"));
    engine.PostEngineCommand(TPDAUIEngineCommand(nullptr, "aboutElement", element));
    engine.PostEngineCommand(TPDAUIEngineCommand(&root, "fromRoot"));
    delete element;
    ASSERT_TRUE(engine.ClosePage(dialog, false));
    delete dialog;
    // Four commands were queued. The two sent by the dialog and the element are dropped with their
    // senders, and "aboutElement", which only names the element as target, stays along with
    // "fromRoot".
    EXPECT_EQ(engine.QueuedCommandCount(), 2);
    engine.DispatchCommands(); // under ASan: no read of the deleted page or element
    EXPECT_EQ(queuedHookCommands, std::vector<std::string>{"aboutElement"});
    ASSERT_FALSE(root.received.empty());
    EXPECT_EQ(root.received.back().name, "fromRoot");
    engine.pages.Vacia(false);
}

// ---- Element timers

class TimedElement : public boxtest::SizedElement {
public:
    TimedElement() : SizedElement(5, 5) {}
    void OnTimer(uint32_t interval, uint32_t now) override {
        firings.push_back(now);
        EXPECT_EQ(interval, timerInterval);
        // Close only marks the page, so this element is still alive when the call returns. The
        // engine deletes both later in the same tick.
        if (closeOnFire) GetPage()->Close(0);
    }
    std::vector<uint32_t> firings;
    bool closeOnFire = false;
};

TEST(EngineElementTimers, TimerFiresOncePastEachIntervalAndTicksAreGuarded) {
    StackEngine engine;
    boxtest::RecordingPage root;
    engine.ShowPage(&root, nullptr, false);
    auto* timed = new TimedElement;
    root.AddChild(timed);
    timed->timerInterval = 1000;
    engine.now = 1000;
    timed->StartTimer();
    // Each interval is counted from the tick that fired: the first firing comes at 2020, so 3020
    // is exactly 1000 later and too early. Counted from 2000, it would have fired.
    for (int64_t t : {1500, 2000, 2020, 2500, 3020, 3025, 3040})
        engine.now = t, engine.OnTimer();
    // 2000 and 3020 are not past the interval; 3025 is within 10 ms of the last tick.
    EXPECT_EQ(timed->firings, (std::vector<uint32_t>{2020, 3040}));
    timed->StopTimer();
    // This is 5960 ms after the last firing, so a timer that was still running would certainly
    // fire here.
    engine.now = 9000;
    engine.OnTimer();
    EXPECT_EQ(timed->firings.size(), 2u);
    engine.pages.Vacia(false);
}

TEST(EngineElementTimers, StartingAListedTimerOrOneWithoutPageChangesNothing) {
    StackEngine engine;
    TimedElement loose;
    // Timers are listed in the page of the element, and this element is loaded without one, so
    // there is no list to put it in.
    loose.Load(&engine, nullptr, nullptr);
    engine.StartElementTimer(&loose, 0);
    EXPECT_EQ(loose.timerRunning, 0) << "no page, no timer";

    boxtest::RecordingPage root;
    engine.ShowPage(&root, nullptr, false);
    auto* timed = new TimedElement;
    root.AddChild(timed);
    engine.now = 1000;
    engine.StartElementTimer(timed, 0);
    engine.now = 1500;
    // A restart would move the start to 1500 and delay the firing. The page's list must not gain a
    // second entry for the same element either.
    engine.StartElementTimer(timed, 0);
    EXPECT_EQ(timed->lastTimerTick, 1000u) << "already running: its start is kept";
    EXPECT_EQ(root.timerElements.Count(), 1);
    engine.StopElementTimer(timed, 0);
    EXPECT_EQ(timed->timerRunning, 0);
    EXPECT_EQ(timed->timerStartTick, 0u);
    EXPECT_EQ(root.timerElements.Count(), 0);
    engine.pages.Vacia(false);
}

TEST(EngineElementTimers, TimerThatClosesItsPageHasThePageRemovedInTheSameTick) {
    StackEngine engine;
    boxtest::RecordingPage root;
    engine.ShowPage(&root, nullptr, false);
    auto* dialog = new boxtest::RecordingPage;
    engine.ShowPage(dialog, nullptr, false);
    auto* timed = new TimedElement;
    dialog->AddChild(timed);
    timed->timerInterval = 100;
    timed->closeOnFire = true;
    engine.now = 1000;
    timed->StartTimer();
    engine.now = 1200;
    // One call does both steps: 200 ms have passed against an interval of 100, so the timer fires
    // and marks the dialog, and then the marked page is removed. Only the engine can be examined
    // afterwards.
    engine.OnTimer(); // the dialog and its element are deleted here
    EXPECT_EQ(engine.TopPage(), &root);
    engine.pages.Vacia(false);
}

// ---- Transitions

// One repaint made while a transition ran: the engine time and what the two pages showed.
struct Frame {
    // Taken before the clock moves on, so it is the time for which the positions and alphas were
    // computed.
    int64_t time;
    int pageLeft, pageAlpha, belowLeft, belowAlpha;
    bool belowShown;
};

// An engine whose clock advances by one frame at every repaint that paints at once.
class TransitionEngine : public StackEngine {
public:
    // Nothing else moves the clock during a transition, so these steps are what bring it to its
    // end. Fewer than two pages are ignored because the code reads the page below the top one.
    void Repaint(int mode) override {
        if (mode != 1 || pages.Count() < 2) return;
        TPDAUIEngineElementPage* page = TopPage();
        TPDAUIEngineElementPage* below = pages[pages.Count() - 2];
        if (page->transitionSnapshot || below->transitionSnapshot) {
            frames.push_back({now, page->transitionDestination.left, page->transitionAlpha,
                              below->transitionDestination.left, below->transitionAlpha,
                              below->transitionSnapshot != nullptr});
            dimmingAvoided.push_back(page->avoidPreviousPageBackgroundEffect != 0);
        }
        now += kFrameMs;
    }
    static constexpr int64_t kFrameMs = 20;
    std::vector<Frame> frames;
    // Filled together with frames, but only CloseTop empties it, so it matches the frames one to
    // one only after a closing.
    std::vector<bool> dimmingAvoided;
};

class TransitionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A quarter of this width is 60, the distance used in the slide checks.
        engine.skin.width = 240;
        engine.skin.height = 320;
        engine.skin.screenPageTransitionsEnabled = 1;
        engine.ShowPage(&root, nullptr, false);
    }
    void TearDown() override { engine.pages.Vacia(false); }
    // Shows a kept page with that transition; the frames of its opening.
    std::vector<Frame> Open(boxtest::RecordingPage& page, const char* transition) {
        page.SetAttribute("transition", transition);
        page.keep = 1;
        engine.frames.clear();
        opened = engine.now;
        engine.ShowPage(&page, nullptr, false);
        return engine.frames;
    }
    // Closes the top page; the frames of its closing.
    std::vector<Frame> CloseTop() {
        engine.frames.clear();
        engine.dimmingAvoided.clear();
        closed = engine.now;
        EXPECT_TRUE(engine.ClosePage(engine.TopPage(), false));
        return engine.frames;
    }
    // The transition's last frame is its first at 175 ms or later, counting the 16 ms head start.
    void ExpectLasts175(const std::vector<Frame>& frames, int64_t start) {
        ASSERT_FALSE(frames.empty());
        // Frames come at 16, 36 and so on up to 156 and 176 ms, so the last must be the one at
        // 176. The second check rules out a frame too many: 176 - 20 = 156 is still below 175.
        EXPECT_GE(frames.back().time - start + 16, 175);
        EXPECT_LT(frames.back().time - start + 16 - TransitionEngine::kFrameMs, 175);
    }

    TransitionEngine engine;
    boxtest::RecordingPage root;
    int64_t opened = 0, closed = 0;
};

TEST_F(TransitionTest, SlideMovesTheNewPageInAndTheOldOneAQuarterOut) {
    boxtest::RecordingPage page;
    const std::vector<Frame> in = Open(page, "rtl");
    ExpectLasts175(in, opened);
    // First frame at t = 16: left = 60 - 16 * 60 / 175 = 55, alpha = 16 * 255 / 175 = 23.
    EXPECT_EQ(in.front().pageLeft, 55);
    EXPECT_EQ(in.front().pageAlpha, 23);
    // The page below stays 60 to the left of the new one, here at -5, and the two alphas add up to
    // 255: 23 and 232.
    EXPECT_EQ(in.front().belowLeft, 55 - 60);
    EXPECT_EQ(in.front().belowAlpha, 255 - 23);
    // The last frame is at 176 ms, past the end, so the values have to stop at their final ones
    // and not overshoot.
    EXPECT_EQ(in.back().pageLeft, 0);
    EXPECT_EQ(in.back().pageAlpha, 255);
    for (size_t i = 1; i < in.size(); ++i)
        EXPECT_LE(in[i].pageLeft, in[i - 1].pageLeft);
    EXPECT_EQ(page.transitionSnapshot, nullptr) << "the pictures are gone afterwards";
    EXPECT_EQ(root.transitionSnapshot, nullptr);

    const std::vector<Frame> out = CloseTop();
    ExpectLasts175(out, closed);
    EXPECT_EQ(out.back().pageLeft, 60) << "the leaving page ends a quarter to the right";
    EXPECT_EQ(out.back().pageAlpha, 0);
    EXPECT_EQ(out.back().belowLeft, 0) << "the uncovered page ends in place";
    EXPECT_EQ(engine.TopPage(), &root);
    // The page can still be read after it was closed because Open sets keep.
    EXPECT_EQ(page.closing, 1);
    EXPECT_EQ(root.transitionSnapshot, nullptr);
}

TEST_F(TransitionTest, FadeBlendsTheNewPageInAndOutUndimmed) {
    boxtest::RecordingPage page;
    const std::vector<Frame> in = Open(page, "fadein");
    ExpectLasts175(in, opened);
    EXPECT_EQ(in.front().pageAlpha, 23);
    EXPECT_EQ(in.back().pageAlpha, 255);
    EXPECT_FALSE(in.front().belowShown) << "the old screen is inside the new picture";
    EXPECT_EQ(page.transitionSnapshot, nullptr);

    const std::vector<Frame> out = CloseTop();
    ExpectLasts175(out, closed);
    ASSERT_FALSE(engine.dimmingAvoided.empty());
    // Closing runs the fade backwards, so at the same 16 ms the alpha is 232 instead of 23.
    EXPECT_EQ(out.front().pageAlpha, 255 - 23);
    EXPECT_EQ(out.back().pageAlpha, 0);
    for (bool avoided : engine.dimmingAvoided)
        EXPECT_TRUE(avoided) << "the page below is not dimmed while the top fades";
    EXPECT_EQ(page.avoidPreviousPageBackgroundEffect, 0) << "restored afterwards";
}

TEST_F(TransitionTest, NoPictureWithoutTransitionsOrWithoutAPageBelow) {
    struct Case {
        const char* name;
        bool enabled;
        const char* transition;
    };
    // Each case has a single reason to skip the transition: the first names a real one with the
    // setting off, the second has the setting on but asks for none.
    for (const Case& c : {Case{"transitions off", false, "rtl"}, Case{"transition none", true, "none"}}) {
        SCOPED_TRACE(c.name);
        engine.skin.screenPageTransitionsEnabled = c.enabled;
        boxtest::RecordingPage page;
        EXPECT_TRUE(Open(page, c.transition).empty());
        // The page lives for one round of the loop only, so it has to leave the stack here before
        // it is destroyed.
        EXPECT_TRUE(CloseTop().empty());
    }
    engine.skin.screenPageTransitionsEnabled = 1;
    // Takes root off the stack so that the next page shown becomes the bottom one.
    engine.pages.Vacia(false);
    boxtest::RecordingPage alone;
    EXPECT_TRUE(Open(alone, "rtl").empty()) << "the bottom page has nothing to slide over";
}

// ---- Showing

int waitCursorShows = 0, waitCursorHides = 0;
void CountWaitCursor(void*, bool on) {
    ++(on ? waitCursorShows : waitCursorHides);
}

TEST_F(PageStackTest, WaitCursorShowsWhileAPageLoadsUnlessAlreadyOn) {
    waitCursorShows = waitCursorHides = 0;
    TRelojTierra::SetCallbackRelojTierra(&CountWaitCursor, nullptr);
    KindPage page;
    page.keep = 1;
    engine.ShowPage(&page, nullptr, false);
    EXPECT_EQ(waitCursorShows, 1);
    EXPECT_EQ(waitCursorHides, 1);
    {
        // This guard accounts for the second show. Loading a page under it must add neither a show
        // nor a hide, and the second hide comes only when the guard ends with the block.
        TRelojTierra busy; // someone else's long step
        KindPage second;
        second.keep = 1;
        engine.ShowPage(&second, nullptr, false);
        EXPECT_EQ(waitCursorShows, 2);
        EXPECT_EQ(waitCursorHides, 1) << "left on for the guard that showed it";
        EXPECT_TRUE(TRelojTierra::isOn());
    }
    EXPECT_EQ(waitCursorHides, 2);
    // The callback is static and would go on counting in later tests.
    TRelojTierra::SetCallbackRelojTierra(nullptr, nullptr);
}

// A page whose load adds its elements, as the application's pages do.
class FocusPage : public KindPage {
public:
    bool Load(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* parent, const TPDAUIEngineXml* node,
              TFicheroZVK* stream) override {
        KindPage::Load(e, p, parent, node, stream);
        // The four children are hidden, not focusable, and then two that qualify, so the first one
        // able to take the focus is at index 2.
        for (const auto& [visible, focusable] : {std::pair{false, true}, {true, false}, {true, true}, {true, true}}) {
            auto* child = new boxtest::SizedElement(10, 10);
            AddChild(child);
            child->visible = visible;
            child->isFocusable = focusable;
        }
        return true;
    }
};

// A page that gives the focus to an element of its own while loading (the last of its children).
class OwnFocusPage : public FocusPage {
public:
    bool Load(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* parent, const TPDAUIEngineXml* node,
              TFicheroZVK* stream) override {
        FocusPage::Load(e, p, parent, node, stream);
        // Picks index 3 because the engine's own choice would be 2, which makes the two
        // distinguishable. The children exist only after FocusPage::Load has run.
        if (focusToFirstVisibleElementOnLoad) SetFocus(ChildAt(3), true);
        return true;
    }
};

TEST_F(PageStackTest, AFocusThePageGaveWhileLoadingIsKept) {
    OwnFocusPage page;
    page.keep = 1;
    page.SetAttribute("focusToFirstVisibleElementOnLoad", "true");
    engine.ShowPage(&page, nullptr, false);
    EXPECT_EQ(page.focused, page.ChildAt(3)) << "the focus the page chose was moved on";
}

TEST_F(PageStackTest, FirstFocusableShownElementTakesTheFocusWhenThePageAsks) {
    FocusPage asks;
    asks.keep = 1;
    asks.SetAttribute("focusToFirstVisibleElementOnLoad", "true");
    engine.ShowPage(&asks, nullptr, false);
    EXPECT_EQ(asks.focused, asks.ChildAt(2));
    // From index 2 the focus goes to 3 and then back to 2, passing over the hidden child 0 and the
    // unfocusable child 1.
    asks.FocusNext();
    EXPECT_EQ(asks.focused, asks.ChildAt(3));
    asks.FocusNext();
    EXPECT_EQ(asks.focused, asks.ChildAt(2)) << "the search wraps around";

    FocusPage quiet;
    quiet.keep = 1;
    engine.ShowPage(&quiet, nullptr, false);
    EXPECT_EQ(quiet.focused, nullptr);
}

} // namespace
