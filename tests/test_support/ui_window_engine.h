// For the UI engine's window tests and benchmarks: the SDL id of the window engine's window, and a pump that
// hands the engine every message that waits now, without waiting, so that what follows starts from an
// empty queue. Header only; the callers link the program's objects and SDL2.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "app/platform/ui_window.h"
#include "app/uiengine/core/engine_window.h"
#include "platform/window_surface.h"

namespace test_support {

// The SDL id of the engine's window, for the events pushed to it.
inline uint32_t WindowId(TPDAUIEngineWinCE& engine) {
    return SDL_GetWindowID(orvan_platform::GetSdlWindow(orvan_app_platform::DrawingWindow(engine.window)));
}

// The window's own start-up events, the first timer message and whatever else is queued go through the
// engine's window procedure; a pending paint is only marked done. UI thread.
inline void PumpWaitingMessages(TPDAUIEngineWinCE& engine) {
    using namespace orvan_app_platform;
    UiMessage m;
    while (PeekUiMessage(engine.window, m)) {
        if (m.message == kWmPaint) {
            ValidateUiWindow(engine.window);
        } else {
            engine.WindowProc(m.message, m.wParam, m.lParam);
        }
    }
}

} // namespace test_support
