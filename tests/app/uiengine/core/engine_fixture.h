// Shared by the UI engine's tests: a window engine on the off-screen video driver that records what reaches
// it, a page that records its commands, and helpers that inject SDL events and run the real message loop.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/platform/ui_window.h"
#include "app/uiengine/core/engine_window.h"
#include "app/uiengine/element_base/page.h"
#include "platform/window_surface.h"
#include "test_support/sdl_events.h"
#include "test_support/ui_window_engine.h"

namespace uiengine_test {

// A private message that ends RunLoop: the window procedure closes the top page, so the loop's page count
// drops below where it started.
constexpr uint32_t kStopLoop = 0x7F00;

// One command a page received.
struct ReceivedCommand {
    std::string name;
    int32_t x = 0;
    int32_t y = 0;
    int64_t parametroNativo = 0;
};

class RecordingPage : public TPDAUIEngineElementPage {
public:
    explicit RecordingPage(const char* name = "pageTest") : TPDAUIEngineElementPage(name) {}

    void OnCommand(TPDAUIEngineCommand& command) override {
        received.push_back(ReceivedCommand{command.name.c_str(), command.x, command.y, command.parametroNativo});
        if (onCommand) onCommand(command);
    }
    void Paint(IDC&, int, int) override {
        ++paints;
        if (onPaint) onPaint();
    }
    // The commands received other than "load" (every page gets it when shown).
    std::vector<ReceivedCommand> Commands() const {
        std::vector<ReceivedCommand> out;
        for (const auto& c : received)
            if (c.name != "load") out.push_back(c);
        return out;
    }

    std::vector<ReceivedCommand> received;
    std::function<void(TPDAUIEngineCommand&)> onCommand;
    std::function<void()> onPaint;
    int paints = 0;
};

// The window engine with counters on the operations the window procedure and the loop reach.
class RecordingEngine : public TPDAUIEngineWinCE {
public:
    explicit RecordingEngine(int status = 1)
        : TPDAUIEngineWinCE(nullptr, "DURUZIVERURUDORI", "Engine test", status, 0, 1.0f, 0, 0, -1, -1, 0, "", "") {}

    int64_t WindowProc(uint32_t message, uint64_t wParam, int64_t lParam) override {
        if (message == kStopLoop) {
            if (wParam == 1) deadlineHit = true;
            if (TopPage()) ClosePage(TopPage(), false);
            return 0;
        }
        const int64_t answer = TPDAUIEngineWinCE::WindowProc(message, wParam, lParam);
        answers.push_back({message, answer});
        return answer;
    }
    void OnTimer() override {
        ++timerTicks;
        timerThreads.push_back(std::this_thread::get_id());
        if (onTimer) onTimer();
        TPDAUIEngineWinCE::OnTimer();
    }
    void ResetFonts() override {
        ++fontResets;
        TPDAUIEngineWinCE::ResetFonts();
    }
    int OnMouseDown(int x, int y, int button, int a, int b) override {
        pointerCalls.push_back("down " + std::to_string(button));
        return TPDAUIEngineWinCE::OnMouseDown(x, y, button, a, b);
    }
    int OnMouseMove(int x, int y, int button, int a, int b) override {
        pointerCalls.push_back("move " + std::to_string(button));
        return TPDAUIEngineWinCE::OnMouseMove(x, y, button, a, b);
    }
    int OnMouseUp(int x, int y, int button) override {
        pointerCalls.push_back("up " + std::to_string(button));
        return TPDAUIEngineWinCE::OnMouseUp(x, y, button);
    }
    int OnKeyDown(int key) override {
        keyCalls.push_back(key);
        return TPDAUIEngineWinCE::OnKeyDown(key);
    }

    // The answers the window procedure gave to the messages of one number, in order.
    std::vector<int64_t> AnswersTo(uint32_t message) const {
        std::vector<int64_t> out;
        for (const auto& [m, a] : answers)
            if (m == message) out.push_back(a);
        return out;
    }

    std::vector<std::pair<uint32_t, int64_t>> answers;
    std::vector<uint32_t> defaultProcMessages;
    std::vector<std::string> pointerCalls;
    std::vector<int> keyCalls;
    std::vector<std::thread::id> timerThreads;
    std::function<void()> onTimer;
    int timerTicks = 0;
    int fontResets = 0;
    bool deadlineHit = false; // a loop was ended by RunLoop's deadline, not by what the test waited for

protected:
    int64_t DefaultWindowProc(uint32_t message, uint64_t wParam, int64_t lParam) override {
        defaultProcMessages.push_back(message);
        return TPDAUIEngineWinCE::DefaultWindowProc(message, wParam, lParam);
    }
};

// The SDL id of the engine's window, for the events a test pushes.
using test_support::WindowId;

// Handles every message waiting now (the window's own start-up events, the first timer message) without
// waiting, so that a test starts from an empty queue; the periodic timer is stopped first when asked.
inline void Settle(RecordingEngine& engine, bool stopPeriodicTimer) {
    if (stopPeriodicTimer) orvan_app_platform::StopUiTimer(engine.window, TPDAUIEngineWinCE::kTimerId);
    test_support::PumpWaitingMessages(engine);
    engine.answers.clear();
    engine.pointerCalls.clear();
    engine.keyCalls.clear();
    engine.defaultProcMessages.clear();
    engine.timerTicks = 0;
    engine.timerThreads.clear();
}

// Posts the stop message after what is queued (unless the test posts it itself) and runs the real message
// loop of a page shown for it until the stop message closes that page. A stop message 5 s later ends a
// loop whose wake-up never came, so that the test fails instead of hanging.
inline void RunLoop(RecordingEngine& engine, RecordingPage& page, bool postStop = true) {
    const bool shown = engine.TopPage() == &page;
    const int before = engine.pages.Count() - (shown ? 1 : 0);
    if (!shown) engine.ShowPage(&page, nullptr, false);
    if (postStop) orvan_app_platform::PostUiMessage(engine.window, kStopLoop, 0, 0);
    constexpr uint32_t kLoopDeadlineMs = 5000;
    orvan_app_platform::PostUiMessageLater(engine.window, kStopLoop, 1, 0, kLoopDeadlineMs);
    engine.MessageLoop(before);
}

// The pushes of test_support/sdl_events.h; a push SDL refuses fails the test.
inline void PushMouseButton(uint32_t windowId, bool down, uint8_t button, int x, int y) {
    ASSERT_TRUE(test_support::PushMouseButton(windowId, down, button, x, y));
}

inline void PushMouseMotion(uint32_t windowId, uint32_t buttonState, int x, int y) {
    ASSERT_TRUE(test_support::PushMouseMotion(windowId, buttonState, x, y));
}

inline void PushKey(uint32_t windowId, bool down, SDL_Keycode key) {
    ASSERT_TRUE(test_support::PushKey(windowId, down, key));
}

inline void PushWindowEvent(uint32_t windowId, uint8_t event, int data1 = 0, int data2 = 0) {
    ASSERT_TRUE(test_support::PushWindowEvent(windowId, event, data1, data2));
}

} // namespace uiengine_test
