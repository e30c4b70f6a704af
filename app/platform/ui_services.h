// Small services of the program's platform layer besides the window: the engine's clock, the error and
// message boxes, the system clipboard, starting programs and web addresses, and touch calibration. Called by
// the UI engine (app/uiengine/core) and, through the engine's hooks, by the engine.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace orvan_app_platform {

// Milliseconds of a monotonic 64-bit clock since an arbitrary start; it never wraps or steps back. Any
// thread.
int64_t MonotonicMilliseconds();

// True when a screen exists to show message boxes on (a real video driver, not an off-screen or dummy
// one, with the video system started).
bool HasDisplay();
// Shows a modal error box with an OK button and waits for it; false without a display (nothing is shown
// and nothing waits) or when the box cannot be shown. UI thread.
bool ShowErrorBox(const char* utf8Text, const char* utf8Caption);

// on: the system clipboard becomes the engine library's clipboard (UTF-16 text through SDL's UTF-8
// clipboard; it works while the video system runs). off: back to the library's own private clipboard.
void UseSystemClipboard(bool on);

// Blocks the termination signals (SIGTERM, SIGINT) in the calling thread and in every thread it starts
// afterwards (call it first in main), and hands each one that arrives to onSignal on a thread of its own,
// so the program can end in order; SDL installs no handler of its own for them then. False when the
// signals cannot be watched (they then keep their default action).
// While a modal wait runs (RunModalWait: the message boxes) the program's own loop cannot honour that request,
// so a termination signal then ends the process at once, as the signal's default action would.
bool WatchTerminationSignals(void (*onSignal)(int signalNumber));
// Runs wait (a modal message box's own loop) and returns its answer; while it runs, a watched termination
// signal ends the process instead of queueing an orderly end nobody would read. Any thread.
int RunModalWait(const std::function<int()>& wait);
// Starts the program file as a process of its own, without arguments and without waiting for it; false
// with the reason in error when it cannot start.
bool LaunchProgram(const char* path, std::string* error);
// Opens a web address (http or https only) with the desktop's opener (xdg-open), without waiting for it;
// false with the reason in error when the address is refused or the opener cannot start.
bool OpenWebAddress(const char* address, std::string* error);
// Shows a message box of the handheld's kind (flags: the button set in the low four bits, the icon in the
// next four) and waits for the answer (1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No); closing
// the box answers Cancel when it has one. 0 without a display (nothing is shown and nothing waits) or when
// the box cannot be shown. Any thread.
int ShowSystemMessageBox(const std::u16string& text, const std::u16string& caption, uint32_t flags);
// The engine's requests that have no page reach the desktop: its message boxes (ShowSystemMessageBox) and
// the web addresses it asks to open (OpenWebAddress). Run by the program's wiring list.
void RegistraHooksPlataforma();
// Milliseconds since 1970 by the system's clock, for time stamps other processes compare.
int64_t WallClockMilliseconds();

// The system's touch calibration: this platform has none, so it is never found and running it fails.
bool HasTouchCalibration();
bool RunTouchCalibration();

} // namespace orvan_app_platform
