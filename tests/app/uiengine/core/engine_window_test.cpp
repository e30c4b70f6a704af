// Tests of the window engine through its real window and message loop on the off-screen video driver:
// events are pushed into SDL's queue, the loop turns them into window messages and the procedure answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "app/platform/ui_window.h"
#include "base/deferred_calls.h"
#include "base/program_log.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"
#include "tests/app/uiengine/core/engine_fixture.h"

using orvan_app_platform::IsUiWindowInvalid;
using orvan_app_platform::IsUiWindowShown;
using orvan_app_platform::kWmActivate;
using orvan_app_platform::kWmKeyDown;
using orvan_app_platform::kWmLButtonDown;
using orvan_app_platform::kWmLButtonUp;
using orvan_app_platform::kWmMButtonDown;
using orvan_app_platform::kWmMButtonUp;
using orvan_app_platform::kWmMouseMove;
using orvan_app_platform::kWmRButtonDown;
using orvan_app_platform::kWmRButtonUp;
using orvan_app_platform::kWmTimer;
using orvan_app_platform::PeekUiMessage;
using orvan_app_platform::PostUiMessage;
using orvan_app_platform::PostUiMessageLater;
using orvan_app_platform::UiMessage;
using orvan_app_platform::UiWindow;
using uiengine_test::kStopLoop;
using uiengine_test::PushKey;
using uiengine_test::PushMouseButton;
using uiengine_test::PushMouseMotion;
using uiengine_test::PushWindowEvent;
using uiengine_test::RecordingEngine;
using uiengine_test::RecordingPage;
using uiengine_test::RunLoop;
using uiengine_test::Settle;
using uiengine_test::WindowId;

namespace {

constexpr uint32_t kPostTiempoReal = 5202;
constexpr uint32_t kActuFrameGraficas = 6103;

// Warnings passed on while a test runs.
struct CapturedWarnings {
    struct Warning {
        int code;
        std::string text;
        int type;
    };
    CapturedWarnings() : previous(Warning_Orvandal_GetReceiver()) { Warning_Orvandal_SetReceiver(&Receive, this); }
    ~CapturedWarnings() { Warning_Orvandal_SetReceiver(previous, nullptr); }
    static void Receive(void* self, int code, const char* text, int type) {
        static_cast<CapturedWarnings*>(self)->warnings.push_back({code, text, type});
    }
    std::vector<Warning> warnings;
    TFuncWarningOrvandal previous;
};

TEST(EngineWindow, PrivateMessageReachesMainPageWithFirstParameterAsY) {
    RecordingPage page("pageMain");
    RecordingEngine engine;
    engine.AddNativeMessageCommand(kPostTiempoReal, "WM_POSTIEMPOREAL", &page);
    Settle(engine, true);
    ASSERT_TRUE(PostUiMessage(engine.window, kPostTiempoReal, 4, 0));
    RunLoop(engine, page);
    ASSERT_EQ(page.Commands().size(), 1u);
    EXPECT_EQ(page.Commands()[0].name, "WM_POSTIEMPOREAL");
    EXPECT_EQ(page.Commands()[0].y, 4);
    EXPECT_EQ(page.Commands()[0].x, 0);
    EXPECT_EQ(engine.AnswersTo(kPostTiempoReal), std::vector<int64_t>{0});
    EXPECT_TRUE(engine.defaultProcMessages.empty());
    EXPECT_FALSE(engine.deadlineHit);
}

TEST(EngineWindow, ASecondParameterBeyondThirtyTwoBitsReachesThePageWhole) {
    // A GPS status message carries its record's address there.
    RecordingPage page("pageMain");
    RecordingEngine engine;
    engine.AddNativeMessageCommand(kPostTiempoReal, "WM_POSTIEMPOREAL", &page);
    Settle(engine, true);
    const int64_t direccion = 0x7F12345678F0;
    ASSERT_TRUE(PostUiMessage(engine.window, kPostTiempoReal, 1, direccion));
    RunLoop(engine, page);
    ASSERT_EQ(page.Commands().size(), 1u);
    EXPECT_EQ(page.Commands()[0].y, 1);
    EXPECT_EQ(page.Commands()[0].parametroNativo, direccion);
}

TEST(EngineWindow, PrivateMessageWithoutPageGoesToDefaultProcedure) {
    RecordingPage page("pageMain");
    RecordingEngine engine;
    engine.AddNativeMessageCommand(kPostTiempoReal, "WM_POSTIEMPOREAL", &page);
    Settle(engine, true);
    ASSERT_TRUE(PostUiMessage(engine.window, kPostTiempoReal, 4, 0));
    // No page is shown: the loop runs its one turn.
    engine.MessageLoop(0);
    EXPECT_TRUE(page.received.empty());
    EXPECT_EQ(engine.defaultProcMessages, std::vector<uint32_t>{kPostTiempoReal});
}

TEST(EngineWindow, WakingPressIsSwallowedWithItsMovesAndRelease) {
    RecordingPage page;
    RecordingEngine engine;
    static int wakeCalls = 0;
    static int lastKind = 0;
    wakeCalls = 0;
    engine.wakeUpHook = [](TPDAUIEngineApplication*, UiWindow*, int kind) {
        ++wakeCalls;
        lastKind = kind;
        return true;
    };
    Settle(engine, true);
    const uint32_t id = WindowId(engine);
    PushMouseButton(id, true, SDL_BUTTON_LEFT, 10, 20);
    PushMouseMotion(id, SDL_BUTTON_LMASK, 12, 22);
    PushMouseMotion(id, SDL_BUTTON_LMASK, 14, 24);
    PushMouseButton(id, false, SDL_BUTTON_LEFT, 14, 24);
    RunLoop(engine, page);
    EXPECT_EQ(wakeCalls, 1);
    EXPECT_EQ(lastKind, 513);
    EXPECT_EQ(engine.AnswersTo(kWmLButtonDown), std::vector<int64_t>{1});
    EXPECT_EQ(engine.AnswersTo(kWmMouseMove), (std::vector<int64_t>{1, 1}));
    EXPECT_EQ(engine.AnswersTo(kWmLButtonUp), std::vector<int64_t>{1});
    EXPECT_TRUE(engine.pointerCalls.empty());
    EXPECT_EQ(engine.swallowRelease, 0);

    // A key that only woke the device is not delivered either; its kind is the message number minus 256.
    PushKey(id, true, SDLK_a);
    RunLoop(engine, page);
    EXPECT_EQ(engine.AnswersTo(kWmKeyDown), std::vector<int64_t>{1});
    EXPECT_EQ(lastKind, 0);
    EXPECT_TRUE(engine.keyCalls.empty());
}

TEST(EngineWindow, PointerMessagesAnswerByButton) {
    RecordingPage page;
    RecordingEngine engine;
    Settle(engine, true);
    const uint32_t id = WindowId(engine);
    PushMouseButton(id, true, SDL_BUTTON_LEFT, 5, 6);
    PushMouseMotion(id, SDL_BUTTON_LMASK, 7, 8);
    PushMouseButton(id, false, SDL_BUTTON_LEFT, 7, 8);
    PushMouseButton(id, true, SDL_BUTTON_RIGHT, 5, 6);
    PushMouseButton(id, false, SDL_BUTTON_RIGHT, 5, 6);
    PushMouseButton(id, true, SDL_BUTTON_MIDDLE, 5, 6);
    PushMouseMotion(id, SDL_BUTTON_MMASK, 9, 9);
    PushMouseButton(id, false, SDL_BUTTON_MIDDLE, 9, 9);
    PushMouseMotion(id, 0, 30, 40);
    RunLoop(engine, page);
    EXPECT_EQ(engine.pointerCalls, (std::vector<std::string>{"down 0", "move 0", "up 0", "down 1", "up 1", "down 15",
                                                             "move 15", "up 15", "move -1"}));
    EXPECT_EQ(engine.AnswersTo(kWmLButtonDown), std::vector<int64_t>{0});
    EXPECT_EQ(engine.AnswersTo(kWmLButtonUp), std::vector<int64_t>{0});
    EXPECT_EQ(engine.AnswersTo(kWmRButtonDown), std::vector<int64_t>{0});
    EXPECT_EQ(engine.AnswersTo(kWmRButtonUp), std::vector<int64_t>{0});
    EXPECT_EQ(engine.AnswersTo(kWmMButtonDown), std::vector<int64_t>{0});
    EXPECT_EQ(engine.AnswersTo(kWmMButtonUp), std::vector<int64_t>{1});
    EXPECT_EQ(engine.AnswersTo(kWmMouseMove), (std::vector<int64_t>{0, 0, 0}));
    EXPECT_EQ(engine.pointerX, 30);
    EXPECT_EQ(engine.pointerY, 40);
    EXPECT_EQ(engine.pointerDown, 0);
}

TEST(EngineWindow, ActivationWhileHiddenRestoresPreviousStatus) {
    RecordingPage below;
    RecordingPage page;
    RecordingEngine engine(1);
    // Two pages, so that the loop does not apply the window status again as it does for the first page.
    engine.ShowPage(&below, nullptr, false);
    engine.SetWindowStatus(4, false);
    ASSERT_EQ(engine.previousWindowStatus, 1);
    ASSERT_FALSE(IsUiWindowShown(engine.window));
    Settle(engine, true);
    PushWindowEvent(WindowId(engine), SDL_WINDOWEVENT_FOCUS_GAINED);
    RunLoop(engine, page);
    EXPECT_EQ(engine.windowStatus, 1);
    EXPECT_TRUE(IsUiWindowShown(engine.window));
    EXPECT_EQ(engine.AnswersTo(kWmActivate), std::vector<int64_t>{0});
    EXPECT_EQ(engine.hasFocus, 1);
}

TEST(EngineWindow, AHiddenWindowWithOnePageComesBackOnActivation) {
    RecordingPage page;
    RecordingEngine engine(1);
    engine.SetWindowStatus(4, false);
    ASSERT_EQ(engine.previousWindowStatus, 1);
    Settle(engine, true);
    PushWindowEvent(WindowId(engine), SDL_WINDOWEVENT_FOCUS_GAINED);
    // The loop of the only page applies the hidden status again before the activation arrives.
    RunLoop(engine, page);
    EXPECT_EQ(engine.windowStatus, 1);
    EXPECT_TRUE(IsUiWindowShown(engine.window));
    engine.SetWindowStatus(1, true);
    EXPECT_EQ(engine.previousWindowStatus, 4) << "re-applying a status keeps the one to go back to";
}

TEST(EngineWindow, ActivationInNormalStatusOnlyWakesTimer) {
    RecordingPage below;
    RecordingPage page;
    RecordingEngine engine(2);
    engine.ShowPage(&below, nullptr, false);
    engine.SetWindowStatus(1, false);
    ASSERT_EQ(engine.previousWindowStatus, 2);
    Settle(engine, true);
    PushWindowEvent(WindowId(engine), SDL_WINDOWEVENT_FOCUS_GAINED);
    RunLoop(engine, page);
    EXPECT_EQ(engine.windowStatus, 1);
    EXPECT_EQ(engine.previousWindowStatus, 2);
    // The wake-up was posted after the loop's stop message: it is the next message.
    UiMessage next;
    ASSERT_TRUE(PeekUiMessage(engine.window, next));
    EXPECT_EQ(next.message, kWmTimer);
    EXPECT_EQ(next.wParam, TPDAUIEngineWinCE::kTimerId);
}

TEST(EngineWindow, TimerTicksTenTimesASecond) {
    // Ticks are counted over one-second windows of the engine's clock. A loaded machine (CI on two cores)
    // may delay a tick, and the window system merges a late tick with the next one, so a window can come
    // out short; a wrong period shortens every window. Up to three windows are counted: the first that
    // holds at least nine ticks ends the count, and none may hold more than the period allows.
    constexpr int kWindows = 3;
    constexpr int kLeast = 9;
    constexpr int kMost = 11;
    RecordingPage page;
    RecordingEngine engine;
    Settle(engine, false);
    std::vector<int> counts{0};
    int64_t start = engine.GetTime();
    bool stopped = false;
    engine.onTimer = [&] {
        if (stopped) return;
        if (engine.GetTime() - start < 1000) {
            ++counts.back();
            return;
        }
        if (counts.back() >= kLeast || int(counts.size()) == kWindows) {
            stopped = true;
            PostUiMessage(engine.window, kStopLoop, 0, 0);
            return;
        }
        // This tick opens the next window.
        start = engine.GetTime();
        counts.push_back(1);
    };
    RunLoop(engine, page, false);
    EXPECT_FALSE(engine.deadlineHit);
    ASSERT_TRUE(stopped);
    SCOPED_TRACE(::testing::PrintToString(counts));
    EXPECT_GE(*std::max_element(counts.begin(), counts.end()), kLeast);
    EXPECT_LE(*std::max_element(counts.begin(), counts.end()), kMost);
}

TEST(EngineWindow, WakeTimerFromWorkerRunsTickOnUiThread) {
    RecordingPage page;
    RecordingEngine engine;
    Settle(engine, true);
    engine.onTimer = [&] { PostUiMessage(engine.window, kStopLoop, 0, 0); };
    std::thread worker([&] { engine.WakeTimer(); });
    RunLoop(engine, page, false);
    worker.join();
    EXPECT_FALSE(engine.deadlineHit);
    ASSERT_EQ(engine.timerTicks, 1);
    EXPECT_EQ(engine.timerThreads[0], std::this_thread::get_id());
}

// Receives a deferred call and ends the loop from it.
class DeferredReceiver : public TBasePostExecute {
public:
    void Run(void*) {
        thread = std::this_thread::get_id();
        ran = true;
        PostUiMessage(engine->window, kStopLoop, 0, 0);
    }
    RecordingEngine* engine = nullptr;
    std::thread::id thread;
    bool ran = false;
};

TEST(EngineWindow, DeferredCallFromWorkerRunsWithoutWaitingForPeriodicTick) {
    RecordingPage page;
    RecordingEngine engine;
    // With the periodic timer stopped only the wake-up that the deferred call triggers can run it.
    Settle(engine, true);
    DeferredReceiver receiver;
    receiver.engine = &engine;
    std::thread worker([&] { receiver.PostExecuteF(&DeferredReceiver::Run, nullptr, 0); });
    RunLoop(engine, page, false);
    worker.join();
    EXPECT_FALSE(engine.deadlineHit);
    ASSERT_TRUE(receiver.ran);
    EXPECT_EQ(receiver.thread, std::this_thread::get_id());
}

TEST(EngineWindow, RepaintInsidePaintWarnsAndStillInvalidates) {
    RecordingPage page;
    RecordingEngine engine;
    engine.ShowPage(&page, nullptr, false);
    Settle(engine, true);
    CapturedWarnings captured;
    page.onPaint = [&] { engine.Repaint(0); };
    const int paintsBefore = page.paints;
    engine.Repaint(1);
    EXPECT_EQ(page.paints, paintsBefore + 1);
    ASSERT_EQ(captured.warnings.size(), 1u);
    EXPECT_EQ(captured.warnings[0].code, 80001);
    EXPECT_EQ(captured.warnings[0].text, "Repaint called inside OnPaint");
    EXPECT_EQ(captured.warnings[0].type, 1);
    EXPECT_TRUE(IsUiWindowInvalid(engine.window));
    EXPECT_EQ(engine.insidePaint, 0);
}

TEST(EngineWindow, RepaintWhileSuspendedDoesNothing) {
    RecordingPage page;
    RecordingEngine engine;
    engine.ShowPage(&page, nullptr, false);
    Settle(engine, true);
    ASSERT_FALSE(IsUiWindowInvalid(engine.window));
    const int paintsBefore = page.paints;
    engine.repaintSuspended = 1;
    engine.Repaint(1);
    engine.Repaint(0);
    EXPECT_EQ(page.paints, paintsBefore);
    EXPECT_FALSE(IsUiWindowInvalid(engine.window));
    // An element's repaint is remembered for after the suspension.
    engine.RepaintElement(&page);
    EXPECT_EQ(engine.repaintPending, 1);
    EXPECT_FALSE(IsUiWindowInvalid(engine.window));
}

TEST(EngineWindow, MessageLoopRunsOneTurnWhenPageCountAlreadyDown) {
    RecordingPage page;
    RecordingEngine engine;
    engine.AddNativeMessageCommand(kPostTiempoReal, "WM_POSTIEMPOREAL", &page);
    engine.ShowPage(&page, nullptr, false);
    Settle(engine, true);
    ASSERT_TRUE(PostUiMessage(engine.window, kPostTiempoReal, 1, 2));
    EXPECT_EQ(engine.MessageLoop(engine.pages.Count()), 1);
    ASSERT_EQ(page.Commands().size(), 1u);
    EXPECT_EQ(page.Commands()[0].name, "WM_POSTIEMPOREAL");
}

TEST(EngineWindow, QuitEndsNestedLoopsAndResetsFontsOnce) {
    RecordingPage outer("pageOuter");
    RecordingPage inner("pageInner");
    RecordingEngine engine;
    engine.AddNativeMessageCommand(kPostTiempoReal, "open inner", &outer);
    engine.AddNativeMessageCommand(kActuFrameGraficas, "quit", &inner);
    Settle(engine, false);
    bool innerReturned = false;
    outer.onCommand = [&](TPDAUIEngineCommand& c) {
        if (c.name.Strcmp("open inner") != 0) return;
        PostUiMessage(engine.window, kActuFrameGraficas, 0, 0);
        engine.ShowModal(&inner, false);
        innerReturned = true;
    };
    inner.onCommand = [&](TPDAUIEngineCommand& c) {
        if (c.name.Strcmp("quit") == 0) engine.Quit();
    };
    ASSERT_TRUE(PostUiMessage(engine.window, kPostTiempoReal, 0, 0));
    PostUiMessageLater(engine.window, kStopLoop, 1, 0, 5000);
    engine.ShowModal(&outer, false);
    EXPECT_TRUE(innerReturned);
    EXPECT_FALSE(engine.deadlineHit);
    EXPECT_EQ(engine.shutingDown, 1);
    EXPECT_EQ(engine.fontResets, 1);
    engine.Quit();
    EXPECT_EQ(engine.fontResets, 1);
}

TEST(EngineWindow, TerminateRunsOrderlyShutdown) {
    test_support::TempFolder folder;
    test_support::CapturedProgramLog log(folder.Path("program.log"));
    RecordingPage page("pageMain");
    RecordingEngine engine;
    static int quitHookCalls = 0;
    quitHookCalls = 0;
    engine.quitHook = [](TPDAUIEngineApplication*) { ++quitHookCalls; };
    engine.AddNativeMessageCommand(kPostTiempoReal, "fail", &page);
    page.onCommand = [&](TPDAUIEngineCommand& c) {
        if (c.name.Strcmp("fail") == 0) engine.Terminate("page description 'pageMain' is damaged");
    };
    Settle(engine, false);
    ASSERT_TRUE(PostUiMessage(engine.window, kPostTiempoReal, 0, 0));
    engine.ShowModal(&page, false);
    EXPECT_EQ(engine.shutingDown, 1);
    EXPECT_EQ(quitHookCalls, 1);
    EXPECT_EQ(engine.fontResets, 1);
    EXPECT_NE(log.Text().find("page description 'pageMain' is damaged"), std::string::npos);
}

// ---- Bad input: nothing is delivered and nothing breaks

TEST(EngineWindow, UnknownPrivateMessageIsNotDelivered) {
    RecordingPage page;
    RecordingEngine engine;
    engine.AddNativeMessageCommand(kPostTiempoReal, "WM_POSTIEMPOREAL", &page);
    Settle(engine, true);
    for (uint32_t message : {7777u, 0xBFFFu, 1u})
        ASSERT_TRUE(PostUiMessage(engine.window, message, 9, 9));
    RunLoop(engine, page);
    EXPECT_TRUE(page.Commands().empty());
    EXPECT_EQ(engine.defaultProcMessages, (std::vector<uint32_t>{7777u, 0xBFFFu, 1u}));
}

TEST(EngineWindow, NativeEntryRemovedWhileItsMessageWaitsDeliversNothing) {
    RecordingPage page;
    RecordingEngine engine;
    engine.AddNativeMessageCommand(kActuFrameGraficas, "WM_ACTU_FRAME_GRAFICAS", &page);
    Settle(engine, true);
    ASSERT_TRUE(PostUiMessage(engine.window, kActuFrameGraficas, 0, 0));
    engine.RemoveNativeMessageCommand(kActuFrameGraficas, &page);
    RunLoop(engine, page);
    EXPECT_TRUE(page.Commands().empty());
    EXPECT_EQ(engine.defaultProcMessages, std::vector<uint32_t>{kActuFrameGraficas});
}

TEST(EngineWindow, EventsAfterQuitAreNotDelivered) {
    RecordingPage page;
    RecordingEngine engine;
    engine.AddNativeMessageCommand(kPostTiempoReal, "WM_POSTIEMPOREAL", &page);
    engine.ShowPage(&page, nullptr, false);
    Settle(engine, false);
    engine.Quit();
    const uint32_t id = WindowId(engine);
    PushMouseButton(id, true, SDL_BUTTON_LEFT, 1, 1);
    PushKey(id, true, SDLK_RETURN);
    PushMouseButton(id, false, SDL_BUTTON_LEFT, 1, 1);
    ASSERT_TRUE(PostUiMessage(engine.window, kPostTiempoReal, 0, 0));
    // After Quit every loop runs its one turn and ends; the periodic timer keeps each wait short.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(engine.MessageLoop(0), 1);
    EXPECT_TRUE(engine.pointerCalls.empty());
    EXPECT_TRUE(engine.keyCalls.empty());
    EXPECT_TRUE(page.Commands().empty());
}

} // namespace

namespace {

// Both transitions through the window's real double buffer and clock: they take the pictures of the real
// screen, last their 175 ms (less the head start) and leave no picture behind.
// A page that asks for a repaint at every move of the pointer over it, as a map or a list being dragged does,
// and that animates by itself while told to.
class DraggedPage : public RecordingPage {
public:
    TPDAUIEngineElement* HitTest(int, int) override { return this; }
    int OnMouseMove(int, int, int, int, int) override {
        ++moves;
        RequestRepaint();
        return 1;
    }
    bool IsAnimating() override { return animate || RecordingPage::IsAnimating(); }
    int moves = 0;
    bool animate = false;
};

// Runs the page's loop for about ms milliseconds (the periodic timer on, as in the program) and answers the
// paints it made; feed runs on another thread meanwhile.
int PaintsDuring(RecordingEngine& engine, DraggedPage& page, uint32_t ms, const std::function<void()>& feed = {}) {
    const int before = page.paints;
    PostUiMessageLater(engine.window, kStopLoop, 0, 0, ms);
    std::thread feeder;
    if (feed) feeder = std::thread(feed);
    RunLoop(engine, page, false);
    if (feeder.joinable()) feeder.join();
    return page.paints - before;
}

TEST(EngineWindow, AFingerRestingOnThePagePaintsNothing) {
    RecordingEngine engine;
    DraggedPage page;
    Settle(engine, false);
    engine.ShowPage(&page, nullptr, false);
    PushMouseButton(WindowId(engine), true, SDL_BUTTON_LEFT, 40, 40);
    const int paints = PaintsDuring(engine, page, 2000);
    EXPECT_EQ(engine.pointerDown, 1);
    EXPECT_FALSE(engine.deadlineHit);
    // The press itself may paint its pressed state; resting does not.
    EXPECT_LE(paints, 2);
    engine.pages.Vacia(false);
}

TEST(EngineWindow, ADragPaintsAtMostAtTheDisplaysRate) {
    RecordingEngine engine;
    DraggedPage page;
    Settle(engine, false);
    engine.ShowPage(&page, nullptr, false);
    const uint32_t id = WindowId(engine);
    PushMouseButton(id, true, SDL_BUTTON_LEFT, 40, 40);
    constexpr uint32_t kMs = 1000;
    // A move every millisecond, far more often than a screen shows frames.
    const int paints = PaintsDuring(engine, page, kMs, [id] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMs - 100);
        for (int x = 41; std::chrono::steady_clock::now() < end; ++x) {
            test_support::PushMouseMotion(id, SDL_BUTTON_LMASK, 40 + x % 200, 40);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    EXPECT_FALSE(engine.deadlineHit);
    EXPECT_GT(page.moves, 100);
    EXPECT_GE(paints, 5) << "a drag shows what it moves";
    EXPECT_LE(paints, int(kMs / TPDAUIEngine::kFrameMs) + 3) << page.moves << " moves";
    engine.pages.Vacia(false);
}

TEST(EngineWindow, AnAnimationPaintsItsFramesAtTheDisplaysRate) {
    RecordingEngine engine;
    DraggedPage page;
    Settle(engine, false);
    engine.ShowPage(&page, nullptr, false);
    page.animate = true;
    constexpr uint32_t kMs = 1000;
    const int paints = PaintsDuring(engine, page, kMs);
    EXPECT_FALSE(engine.deadlineHit);
    // A loaded machine may paint fewer; never more than one a frame.
    EXPECT_GE(paints, 10);
    EXPECT_LE(paints, int(kMs / TPDAUIEngine::kFrameMs) + 3);
    engine.pages.Vacia(false);
}

TEST(EngineWindow, TransitionsRunOnTheRealScreenForTheirLength) {
    RecordingEngine engine;
    Settle(engine, true);
    engine.skin.screenPageTransitionsEnabled = 1;
    TPDAUIEngineElementPage root("pageRoot");
    engine.ShowPage(&root, nullptr, false);
    engine.Repaint(1);
    for (const char* transition : {"rtl", "fadein"}) {
        SCOPED_TRACE(transition);
        TPDAUIEngineElementPage page("pageOver");
        page.SetAttribute("transition", transition);
        const int64_t opened = engine.GetTime();
        engine.ShowPage(&page, nullptr, false);
        EXPECT_GE(engine.GetTime() - opened, 175 - 16);
        EXPECT_EQ(page.transitionSnapshot, nullptr);
        EXPECT_EQ(root.transitionSnapshot, nullptr);
        const int64_t closing = engine.GetTime();
        ASSERT_TRUE(engine.ClosePage(&page, false));
        EXPECT_GE(engine.GetTime() - closing, 175 - 16);
        EXPECT_EQ(root.transitionSnapshot, nullptr);
    }
    engine.pages.Vacia(false);
}

} // namespace
