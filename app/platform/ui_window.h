// The program's one window and its message queue over SDL2. The UI engine's window procedure is written
// against the handheld's window messages; this layer turns SDL's events into those messages, posts
// messages from any thread, runs the engine's periodic timer and keeps the "needs painting" state, so the
// procedure and the message loops above it stay as they are. Called by the engine's window class
// (app/uiengine/core/engine_window.*).
//
// Threads: everything here runs on the user interface thread (the thread that made the window), except
// PostUiMessage, PostUiMessageLater and the timers' own posting, which any thread may call.
#pragma once

#include <cstdint>
#include <string>

namespace orvan_platform {
class Window;
class ColaMensajesUI;
} // namespace orvan_platform

namespace orvan_app_platform {

// Window messages, numbered as the handheld's window system numbers them.
constexpr uint32_t kWmDestroy = 2;
constexpr uint32_t kWmMove = 3;
constexpr uint32_t kWmSize = 5;
constexpr uint32_t kWmActivate = 6;
constexpr uint32_t kWmSetFocus = 7;
constexpr uint32_t kWmKillFocus = 8;
constexpr uint32_t kWmPaint = 15;
constexpr uint32_t kWmClose = 16;
constexpr uint32_t kWmQuit = 18;
constexpr uint32_t kWmEraseBackground = 20;
constexpr uint32_t kWmKeyDown = 256;
constexpr uint32_t kWmKeyUp = 257;
constexpr uint32_t kWmChar = 258;
constexpr uint32_t kWmSysKeyDown = 260;
constexpr uint32_t kWmSysKeyUp = 261;
constexpr uint32_t kWmCommand = 273;
constexpr uint32_t kWmTimer = 275;
constexpr uint32_t kWmMouseMove = 512;
constexpr uint32_t kWmLButtonDown = 513;
constexpr uint32_t kWmLButtonUp = 514;
constexpr uint32_t kWmRButtonDown = 516;
constexpr uint32_t kWmRButtonUp = 517;
constexpr uint32_t kWmMButtonDown = 519;
constexpr uint32_t kWmMButtonUp = 520;
constexpr uint32_t kWmMouseWheel = 522;

// Buttons held, in the first parameter of the pointer messages.
constexpr uint64_t kMkLButton = 0x01;
constexpr uint64_t kMkRButton = 0x02;
constexpr uint64_t kMkMButton = 0x10;
// The wheel's turn of one notch, in the high word of the wheel message's first parameter.
constexpr int32_t kWheelDelta = 120;
// Activation states, in the low word of the activate message's first parameter.
constexpr uint64_t kActivateInactive = 0;
constexpr uint64_t kActivateActive = 1;

// One message: the number and its two parameters. Pointer messages carry x in the low and y in the high
// 16 bits of lParam (signed; client coordinates, the wheel's in screen coordinates); size messages the
// width and height the same way; key messages the virtual key code in wParam; character messages one
// UTF-16 unit; timer messages the timer's identifier in wParam.
struct UiMessage {
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
};

// The two signed 16-bit halves of a parameter, and the parameter made of them.
inline int32_t LowWord(int64_t v) {
    return int16_t(uint16_t(uint64_t(v) & 0xFFFF));
}
inline int32_t HighWord(int64_t v) {
    return int16_t(uint16_t((uint64_t(v) >> 16) & 0xFFFF));
}
inline int64_t MakeLParam(int32_t low, int32_t high) {
    return int64_t((uint32_t(uint16_t(low)) | (uint32_t(uint16_t(high)) << 16)));
}

// A rectangle of the screen: left, top, right, bottom.
struct UiRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

class UiWindow;

// Opens the program's window, hidden, of w x h pixels (the video, event and timer systems are started on
// first use). Null with the reason in error when the window cannot be made.
UiWindow* CreateUiWindow(const char* title, int32_t w, int32_t h, std::string* error = nullptr);
// Stops its timers, drops its queued messages and closes it. Null is ignored.
void DestroyUiWindow(UiWindow* window);
// The window as a drawing device for the drawing context's double buffer.
orvan_platform::Window* DrawingWindow(UiWindow* window);

// ---- Messages
// Appends a message to the window's queue; any thread. A timer message for a timer whose message is
// already waiting is not queued twice (the waiting one serves both). False when the queue refuses it.
bool PostUiMessage(UiWindow* window, uint32_t message, uint64_t wParam, int64_t lParam);
// The same, delayMs from now; any thread. Dropped when the window is closed first.
bool PostUiMessageLater(UiWindow* window, uint32_t message, uint64_t wParam, int64_t lParam, uint32_t delayMs);
// Queues the quit message, which WaitUiMessage answers with false.
void PostQuitUiMessage(UiWindow* window);
// Takes the next message without waiting; false when none waits. With nothing queued and the window
// invalid, the paint message is the answer (it stays until the window is validated).
bool PeekUiMessage(UiWindow* window, UiMessage& out);
// Takes the next message, waiting for one (the paint message as above). False for the quit message.
bool WaitUiMessage(UiWindow* window, UiMessage& out);
// Takes the next message, waiting at most timeoutMs for one; false when none came in that time. The quit
// message is answered like any other.
bool WaitUiMessageFor(UiWindow* window, UiMessage& out, uint32_t timeoutMs);
// Waits at most timeoutMs for an event or a post to come, taking none; at once when a message waits.
void WaitUiInputFor(UiWindow* window, uint32_t timeoutMs);

// The engine library's threads post to the main window's queue (platform/ui_message_queue.h): once
// attached, the window's message functions hand out its messages in order after the window's own events
// (a post wakes a waiting WaitUiMessage). A message's record (a forwarded command line) stays valid until
// the next message is taken or the window is closed; the receiver copies what it keeps. Null detaches.
// UI thread.
void AttachMessageQueue(UiWindow* window, orvan_platform::ColaMensajesUI* queue);

// The timer id posts a timer message every periodMs (replacing a timer of that id); the message is not
// queued again while the last one waits.
bool StartUiTimer(UiWindow* window, uint32_t id, uint32_t periodMs);
void StopUiTimer(UiWindow* window, uint32_t id);

// The window needs painting / was painted.
void InvalidateUiWindow(UiWindow* window);
void ValidateUiWindow(UiWindow* window);
bool IsUiWindowInvalid(UiWindow* window);

// ---- Placement
// The window's rectangle on the screen (client area: the window has no frame of its own when shown as a
// popup). False without a window.
bool GetUiWindowRect(UiWindow* window, UiRect& rect);
// Moves and sizes the window; a new size reaches the queue as a size message.
void MoveUiWindow(UiWindow* window, const UiRect& rect);
void ShowUiWindow(UiWindow* window, bool show);
bool IsUiWindowShown(UiWindow* window);
// A visible popup: no frame, no caption, shown.
void SetUiWindowPopupStyle(UiWindow* window);
// Full screen at the desktop's size, or back to a window.
void SetUiWindowFullScreen(UiWindow* window, bool on);
bool IsUiWindowFullScreen(UiWindow* window);
// Kept above the other windows, or not.
void SetUiWindowTopmost(UiWindow* window, bool on);
bool IsUiWindowTopmost(UiWindow* window);
void SetUiWindowTitle(UiWindow* window, const char* utf8);
// While captured, the pointer's moves and release reach the window also outside it.
void CaptureUiPointer(UiWindow* window, bool on);

// ---- The screen
// The screen's size in pixels, its sides exchanged while the window's rotation is a quarter turn. False
// when the video system cannot tell.
bool GetScreenSize(UiWindow* window, int32_t& w, int32_t& h);
// Pixels per inch of the screen; 96 when the system cannot tell.
float ScreenPixelsPerInch();
// The screen's orientation, as a virtual rotation of the window: 0 none, 1 a quarter turn, 2 a half turn,
// 4 three quarters. Every value is supported (mask 1 | 2 | 4, 0 always).
uint32_t SupportedOrientations(UiWindow* window);
int32_t GetOrientation(UiWindow* window);
// Applies a rotation: between portrait and landscape the window's sides are exchanged, which reaches the
// queue as a size message. False for a value outside 0, 1, 2, 4 or without a window.
bool SetOrientation(UiWindow* window, int32_t orientation);

} // namespace orvan_app_platform
