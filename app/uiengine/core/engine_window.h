// TPDAUIEngineWinCE: the UI engine bound to the program's one window (app/platform/ui_window.h). It
// makes the window and its 100 ms timer, owns the window procedure that turns window messages into engine
// operations, runs the message loops of modal pages, and implements repaint, window status (normal, full
// screen, hidden, on top), display orientation, screen scale, clipboard and title, and the table of native
// message commands through which private messages reach pages as commands.
//
// Files: engine_window.cpp (construction, window status, orientation, scale, services),
// engine_window_proc.cpp (the window procedure, painting and the message loop).
//
// The application makes one and deletes it last. Everything runs on the UI thread, except WakeTimer
// (any thread) and messages other threads post to the window.
#pragma once

#include <cstdint>

#include "app/uiengine/core/engine.h"
#include "base/dstring.h"
#include "base/vectors.h"

class TPDAUIEngineWinCE : public TPDAUIEngine {
public:
    // The timer of the engine's tick and its period.
    static constexpr uint32_t kTimerId = 6;
    static constexpr uint32_t kTimerPeriodMs = 100;
    // Reported when a repaint is asked while the screen is being painted.
    static constexpr int kWarningRepaintInPaint = 80001;

    // A private window message that reaches a page as a command.
    struct NativeMessageCommand {
        uint32_t message = 0;
        DString commandName;
        TPDAUIEngineElement* target = nullptr; // not owned
    };

    // instance, the window class name, the title, the window status (0 and 4 show as 2), a flag the engine
    // does not use, the scale override (0: from the screen's pixels per inch; -1: automatic by pixels per
    // inch; -2: automatic by resolution; else fixed), the forced size (0: none) and position (-1: none), the
    // hardware keyboard mode, and two texts the engine does not use (window bounds, splash image). Without a
    // window (the video system refuses one) the engine exists but shows nothing and runs no timer.
    TPDAUIEngineWinCE(void* instance, const char* className, const char* title, int windowStatus, int flag,
                      float scaleOverride, int forcedWidth, int forcedHeight, int forcedX, int forcedY,
                      int hardwareKeyboardMode, const char* windowBounds, const char* splashImage);
    ~TPDAUIEngineWinCE() override;

    // The window procedure: one message, its answer.
    virtual int64_t WindowProc(uint32_t message, uint64_t wParam, int64_t lParam);

    int MessageLoop(int pageCountBefore) override;
    bool ShowErrorMessage(const char* text, const char* caption) override;
    void Repaint(int mode) override;
    void WakeTimer() override;
    void RepaintElement(TPDAUIEngineElement* element) override;
    void AddNativeMessageCommand(uint32_t message, const char* name, TPDAUIEngineElement* target) override;
    void RemoveNativeMessageCommand(uint32_t message, TPDAUIEngineElement* target) override;
    void DebugLog(const char*, int) override {}
    bool HasHardwareKeyboard() override;
    bool HasHardwareKeyboardMultiplexed() override { return false; }
    int ShowPlatformTextInput(TPDAUIEngineElement*, int) override { return 0; }
    bool HasHardwareMouse() override { return true; }
    bool HasHardwareMouseTouchScreen() override { return true; }
    bool HasHardwareMouseTouchScreenDouble() override { return false; }
    bool CalibrateTouchScreen() override;
    bool CanCalibrateTouchScreen() override;
    bool SetDisplayOrientation(int* orientation, int* current) override;
    int SetScreenRotation(int* angle, int value) override;
    void SetWindowStatus(int status, bool force) override;
    void SetWindowRect(const TRectIG& rect) override;
    void SetScreenScale(float newScale) override;
    void SetClipboardText(const DString& text) override;
    DString GetClipboardText() override;
    void OnInputHandled() override;
    void SetWindowTitle(const DString& text) override;

    void* instance;
    orvan_app_platform::UiWindow* window = nullptr;
    int32_t previousWindowStatus = 0;
    VectorP<NativeMessageCommand> nativeMessages{5, 5, true};
    uint8_t swallowRelease = 0; // the press only woke the device: its moves and release are ignored
    float scaleOverride;
    DString className;
    DString title;

protected:
    // What the system does with a message the procedure leaves alone: a close request destroys the window
    // (the engine quits); everything else answers 0.
    virtual int64_t DefaultWindowProc(uint32_t message, uint64_t wParam, int64_t lParam);
    void WakeTimerLater(int delayMs) override;

private:
    void Activate(uint64_t wParam);
    void PaintWindow();
    // The wait symbol straight onto the window: a white square with a black frame.
    void PaintWaitSymbol();
    // Sends the command of every native entry of the message to its target; false when none matched.
    bool DeliverNativeMessage(uint32_t message, uint64_t wParam, int64_t lParam);
    bool windowDestroyed = false; // the destroy message was handled
    int64_t lastFrameTime = 0;    // the message loop's last frame or paint, on its steady clock (ms)
};
