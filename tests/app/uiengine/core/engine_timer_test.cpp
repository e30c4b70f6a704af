// Tests of the engine's tick, its command queue under threads, its arming of long presses and its reaction
// to a new window size.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/uiengine/element_base/box_fixture.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/element_base/scroll_bar_base.h"

namespace {

// The hook is a plain function with no access to the fixture, so the names go to this global.
// SetUp clears it, which keeps one test's names out of the next. There is no lock: only the thread
// that dispatches commands may write here.
std::vector<std::string> hookNames;
void RecordHook(TPDAUIEngineApplication*, const DString& name, const DString&, int, uint8_t*, intptr_t) {
    hookNames.push_back(name.c_str());
}

// The engine's own queue (not the fixture's recording one), its clock set by the test, its repaints counted.
class QueueEngine : public elementtest::BareEngine {
public:
    // Time moves only when a test assigns now, so the tick guard and the press lengths can be
    // checked to the exact millisecond without sleeping.
    int64_t GetTime() override { return now; }
    void Repaint(int) override { ++repaints; }
    // The request is only noted, never scheduled; a test that wants the later wake calls OnTimer
    // itself.
    void WakeTimerLater(int delayMs) override { laterWakes.push_back(delayMs); }
    int64_t now = 1000;
    int repaints = 0;
    std::vector<int> laterWakes;
};

// An element that counts the calls of its timer.
class CountingTimerElement : public TPDAUIEngineElement {
public:
    void OnTimer(uint32_t, uint32_t) override { ++fired; }
    int fired = 0;
};

// A page whose commands run the test's step.
class HandlerPage : public boxtest::RecordingPage {
public:
    void OnCommand(TPDAUIEngineCommand& command) override {
        // Recording comes first, so received already holds the command while the test's step runs,
        // even if that step calls back into the engine.
        RecordingPage::OnCommand(command);
        // Most tests set no step, and calling an empty std::function throws.
        if (onCommand) onCommand(command);
    }
    std::function<void(TPDAUIEngineCommand&)> onCommand;
};

class EngineTickTest : public ::testing::Test {
protected:
    void SetUp() override {
        hookNames.clear();
        engine.stringCommandHook = &RecordHook;
        // A portrait size, set before the page is shown. The resize tests count on it as their
        // starting point.
        engine.skin.width = 240;
        engine.skin.height = 320;
        engine.ShowPage(&root, nullptr, false);
    }
    // The page belongs to the fixture and is destroyed before the engine, since members go in
    // reverse order. Emptying the list without deleting keeps the engine from holding a dead page.
    void TearDown() override { engine.pages.Vacia(false); }

    QueueEngine engine;
    HandlerPage root;
};

TEST_F(EngineTickTest, TickWithinTenMillisecondsOfTheLastDoesNothing) {
    engine.now = 2000;
    // This tick sets the reference for the guard: 2005 is 5 ms after it and leaves the command
    // queued, 2010 is exactly 10 ms after it and already counts.
    engine.OnTimer();
    engine.PostEngineCommand(TPDAUIEngineCommand(nullptr, "waiting"));
    engine.now = 2005;
    engine.OnTimer();
    EXPECT_TRUE(hookNames.empty());
    EXPECT_EQ(engine.QueuedCommandCount(), 1);
    engine.now = 2010;
    engine.OnTimer();
    EXPECT_EQ(hookNames, std::vector<std::string>{"waiting"});
}

// A wake inside the guard after a tick is not dropped when an element timer will be due when the guard ends: the
// tick comes then, not a whole period later (the start-up's steps ask for the next tick with interval 1).
TEST_F(EngineTickTest, AWakeInsideTheGuardComesBackAtItsEndForATimerDueByThen) {
    struct Caso {
        uint32_t interval; // 0: no timer started
        bool wakeAtEnd;
    };
    int64_t tick = 2000;
    // The timer starts at tick + 1 and the guard ends at tick + 10, so 9 ms have run by then.
    // Intervals 1 and 5 are exceeded and fire; interval 9 is only equalled, so it is not due yet
    // and asks for no wake.
    for (const Caso& k : {Caso{1, true}, Caso{5, true}, Caso{9, false}, Caso{500, false}, Caso{0, false}}) {
        SCOPED_TRACE(k.interval);
        engine.laterWakes.clear();
        auto* step = new CountingTimerElement; // the root's until it is removed, which deletes it
        root.AddChild(step);
        engine.now = tick;
        engine.OnTimer();
        engine.now = tick + 1;
        step->timerInterval = k.interval;
        if (k.interval != 0) step->StartTimer();
        engine.now = tick + 4;
        engine.OnTimer();
        EXPECT_EQ(step->fired, 0) << "inside the guard no timer fires";
        // The wake came 4 ms into the 10 ms guard, so the delay asked for is the remaining 6 ms.
        EXPECT_EQ(engine.laterWakes, k.wakeAtEnd ? std::vector<int>{6} : std::vector<int>{});
        engine.now = tick + 10;
        engine.OnTimer();
        EXPECT_EQ(step->fired, k.wakeAtEnd ? 1 : 0);
        // Stopped before removal, because RemoveChild deletes the element.
        step->StopTimer();
        root.RemoveChild(step);
        tick += 1000;
    }
}

TEST_F(EngineTickTest, EightThreadsLoseNoCommandAndKeepTheirOrder) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 10000;
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop variable changes while the
        // thread runs; the rest is shared by reference.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                DString name;
                name << t << ":" << i;
                engine.PostEngineCommand(TPDAUIEngineCommand(nullptr, name.c_str()));
            }
            // Raised only after the thread's last post. Once the draining loop reads 8 here,
            // nothing more can be queued, so a count of 0 read afterwards really means the end.
            ++finished;
        });
    }
    // The UI thread drains the queue while the threads post, as the ticks do.
    while (finished.load() < kThreads || engine.QueuedCommandCount() > 0)
        engine.DispatchCommands();
    // Joined before the first ASSERT: a failed one returns from the test, and destroying a thread
    // that is still joinable ends the program.
    for (auto& thread : threads)
        thread.join();
    ASSERT_EQ(hookNames.size(), size_t(kThreads * kPerThread));
    // The next index expected from each thread. Threads may interleave freely, so "3:0" before
    // "1:0" is fine, but "3:1" before "3:0" fails because next[3] is still 0.
    std::vector<int> next(kThreads, 0);
    for (const std::string& name : hookNames) {
        const size_t colon = name.find(':');
        const int t = std::stoi(name.substr(0, colon));
        const int i = std::stoi(name.substr(colon + 1));
        ASSERT_EQ(i, next[t]) << "thread " << t;
        ++next[t];
    }
}

// ---- Long press

class LongPressTest : public EngineTickTest {
protected:
    void SetUp() override {
        EngineTickTest::SetUp();
        list = new TPDAUIEngineElementBox;
        root.AddChild(list);
        list->Load(&engine, &root, &root);
        item = new boxtest::SizedElement(20, 20);
        list->AddChild(item);
        item->Load(&engine, &root, list);
    }
    // A press at (5, 5) on the item, held until the tick at pressAt + heldMs.
    void HoldAndTick(int64_t heldMs, bool moved = false) {
        // The press state is written straight into the engine, with no pointer event or hit test,
        // so the tick alone decides the outcome.
        engine.pointerDown = 1;
        engine.pointerMoved = moved;
        engine.pressButton = 0;
        engine.pointerX = engine.pointerY = 5;
        // Taken before the clock advances, so the tick sees a press of exactly heldMs.
        engine.pressTime = engine.now;
        root.mouseTarget = item;
        engine.now += heldMs;
        engine.OnTimer();
    }

    TPDAUIEngineElementBox* list = nullptr;
    boxtest::SizedElement* item = nullptr;
};

TEST_F(LongPressTest, HeldPressArmsTheNearestContextMenuCommandUnlessItIsEmpty) {
    struct Case {
        const char* itemCommand;
        const char* listCommand;
        int64_t heldMs;
        bool moved;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"menu", "", 300, false, true},
        {"", "menu", 300, false, true},       // an ancestor without command on the target decides
        {"empty", "menu", 300, false, false}, // the nearest command is "empty": no animation
        {"", "", 300, false, false},
        {"menu", "", 250, false, false}, // not more than 250 ms yet
        {"menu", "", 300, true, false},  // the pointer moved
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.itemCommand) + "/" + c.listCommand + " " + std::to_string(c.heldMs));
        // The pointer stays down from case to case, so an animation shown by one would still be
        // showing in the next.
        engine.longPressShown = 0;
        item->onContextMenuCommand = c.itemCommand;
        list->onContextMenuCommand = c.listCommand;
        HoldAndTick(c.heldMs, c.moved);
        EXPECT_EQ(engine.longPressShown != 0, c.shown);
        engine.now += 100; // past the tick guard for the next case
    }
}

TEST_F(LongPressTest, ReleaseEndsTheAnimationWithARepaint) {
    item->onContextMenuCommand = "menu";
    HoldAndTick(300);
    ASSERT_EQ(engine.longPressShown, 1);
    const int64_t started = engine.longPressStart;
    engine.now += 100;
    engine.OnTimer();
    EXPECT_EQ(engine.longPressStart, started) << "the animation keeps its start while it shows";
    engine.pointerDown = 0;
    // Read just before the release tick, so repaints made while the animation ran do not count.
    const int repaints = engine.repaints;
    engine.now += 100;
    engine.OnTimer();
    EXPECT_EQ(engine.longPressShown, 0);
    EXPECT_GT(engine.repaints, repaints);
}

// A scroll bar that only carries the motion flags.
class FlagBar : public TPDAUIEngineScrollBarBase {
public:
    bool LoadScrollSettings(TFicheroZVK&) override { return true; }
    bool SaveScrollSettings(TFicheroZVK&) const override { return true; }
};

TEST_F(LongPressTest, DraggedScrollingBoxIsPassedOver) {
    auto* bar = new FlagBar;
    list->scrollBar = bar;
    list->onContextMenuCommand = "listMenu";
    root.onContextMenuCommand = "empty";
    bar->dragging = 1;
    HoldAndTick(300);
    EXPECT_EQ(engine.longPressShown, 0) << "the list is skipped, the page's \"empty\" decides";
    // With the drag over, the search from the item stops at the list's "listMenu" and does not get
    // as far as the page's "empty".
    bar->dragging = 0;
    engine.now += 100;
    HoldAndTick(300);
    EXPECT_EQ(engine.longPressShown, 1);
}

// ---- Resize

class ResizeTest : public EngineTickTest {};

TEST_F(ResizeTest, EmptySizesAndResizesUnderTheInputPanelAreIgnored) {
    engine.OnResize(0, 0, 0, 0);
    EXPECT_EQ(engine.skin.width, 240);
    engine.inputPanelShown = 1;
    // A valid size, unlike the one above, so only the input panel can be the reason to ignore it.
    engine.OnResize(0, 0, 800, 480);
    EXPECT_EQ(engine.skin.width, 240);
    EXPECT_TRUE(root.received.empty() || root.received.back().name != "pageSizeChanged");
}

TEST_F(ResizeTest, ScaleFollowsTheResolutionWhenAsked) {
    engine.skin.autoScaleRes = 1;
    struct Case {
        int w, h;
        float scale;
        bool landscape;
    };
    // The first two scales equal the short side over 240: 480 / 240 = 2 and 240 / 240 = 1. The
    // third does not follow that ratio, as 1000 / 240 is about 4.17 and 2.5 is expected. Landscape
    // means wider than high.
    for (const Case& c : {Case{480, 640, 2.0f, false}, Case{320, 240, 1.0f, true}, Case{1200, 1000, 2.5f, true}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        engine.OnResize(0, 0, c.w, c.h);
        EXPECT_FLOAT_EQ(engine.skin.scale, c.scale);
        EXPECT_EQ(engine.skin.landscape != 0, c.landscape);
    }
}

TEST_F(ResizeTest, FullScreenPagesTakeTheSizeAndHearOfItTheTopIsLaidOut) {
    auto* dialog = new HandlerPage;
    dialog->keep = 1;
    dialog->maximumWidth = 100; // not full screen once laid out
    engine.ShowPage(dialog, nullptr, false);
    auto* top = new HandlerPage;
    top->keep = 1;
    engine.ShowPage(top, nullptr, false);
    // Laid out now so that the maximum width has taken effect before the resize judges which pages
    // are full screen.
    dialog->Relayout();
    // The popup lives on the stack, so the resize may only unlink it, not delete it.
    elementtest::PlainElement popup;
    top->popups.Inserta(&popup);
    engine.OnResize(10, 20, 480, 800);
    EXPECT_EQ(engine.skin.left, 10);
    EXPECT_EQ(engine.skin.top, 20);
    for (HandlerPage* page : {&root, top}) {
        // Calling back() on an empty vector is undefined, so this check has to stop the test.
        ASSERT_FALSE(page->received.empty());
        EXPECT_EQ(page->received.back().name, "pageSizeChanged");
        EXPECT_EQ(page->width, 480);
        EXPECT_EQ(page->height, 800);
    }
    EXPECT_TRUE(dialog->received.empty() || dialog->received.back().name != "pageSizeChanged");
    EXPECT_EQ(top->popups.Count(), 0) << "open popups are dropped";
    EXPECT_EQ(top->relayoutRequested, 0) << "the top page is laid out at once";
    EXPECT_EQ(root.relayoutRequested, 1) << "pages below are laid out at their next paint";
    EXPECT_EQ(engine.resizeActive, 0);
    // The list must let go of the pages before they are deleted below; TearDown then empties an
    // already empty list.
    engine.pages.Vacia(false);
    delete top;
    delete dialog;
}

TEST_F(ResizeTest, ResizeFromAHandlerOnlyStoresTheValues) {
    engine.skin.autoScaleRes = 1;
    int nested = 0;
    root.onCommand = [&](TPDAUIEngineCommand& command) {
        // The counter rises only for "pageSizeChanged", since the name is compared first. The
        // handler therefore resizes once and cannot recurse without end.
        if (command.name != "pageSizeChanged" || nested++) return;
        // Runs while the outer OnResize is still on the stack. The outer call must not write its
        // own 480 back after telling the page, or the width checked below would be lost.
        engine.OnResize(0, 0, 640, 480);
    };
    engine.OnResize(0, 0, 480, 960);
    EXPECT_EQ(engine.skin.width, 640) << "the nested size is stored";
    EXPECT_EQ(engine.skin.landscape, 1);
    EXPECT_FLOAT_EQ(engine.skin.scale, 2.0f) << "the scale is the running resize's";
    int notices = 0;
    for (const auto& r : root.received)
        notices += r.name == "pageSizeChanged";
    // Commands are recorded before the handler runs, so a notice sent by the nested resize would
    // be counted here too.
    EXPECT_EQ(notices, 1);
}

TEST_F(ResizeTest, OutOfDateTopPageIsRebuilt) {
    std::vector<std::string> seen;
    // Set after SetUp has shown the page, so a "load" in the list can only come from the rebuild.
    root.onCommand = [&](TPDAUIEngineCommand& command) { seen.push_back(command.name.c_str()); };
    engine.OnResize(0, 0, 320, 240); // portrait to landscape
    // The inner parentheses are needed because braces do not protect commas in macro arguments.
    EXPECT_EQ(seen, (std::vector<std::string>{"load", "pageSizeChanged"})) << "rebuilt, then told";
    EXPECT_EQ(root.landscapeAtLoad, 1);
}

} // namespace
