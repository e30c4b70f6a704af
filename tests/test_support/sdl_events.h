// Input as SDL would queue it for the program's window, for the UI engine's tests and benchmarks: each
// helper fills one event and pushes it onto SDL's queue (any thread may push). Each answers whether SDL
// took the event. Header only; the callers link SDL2.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace test_support {

// A press (down) or release of an SDL button (SDL_BUTTON_LEFT ...) at x, y of the window.
inline bool PushMouseButton(uint32_t windowId, bool down, uint8_t button, int x, int y) {
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = windowId;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return SDL_PushEvent(&e) == 1;
}

// The pointer at x, y with the buttons of buttonState (SDL_BUTTON_LMASK ...) held.
inline bool PushMouseMotion(uint32_t windowId, uint32_t buttonState, int x, int y) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowId;
    e.motion.state = buttonState;
    e.motion.x = x;
    e.motion.y = y;
    return SDL_PushEvent(&e) == 1;
}

inline bool PushKey(uint32_t windowId, bool down, SDL_Keycode key) {
    SDL_Event e;
    SDL_zero(e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = windowId;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    return SDL_PushEvent(&e) == 1;
}

// A window event (SDL_WINDOWEVENT_SIZE_CHANGED ...) with its two values.
inline bool PushWindowEvent(uint32_t windowId, uint8_t event, int data1 = 0, int data2 = 0) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId;
    e.window.event = event;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return SDL_PushEvent(&e) == 1;
}

// Text typed into the window (UTF-8, at most 31 bytes), as SDL's text input gives it.
inline bool PushText(uint32_t windowId, const char* text) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_TEXTINPUT;
    e.text.windowID = windowId;
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    return SDL_PushEvent(&e) == 1;
}

} // namespace test_support
