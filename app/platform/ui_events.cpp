// SDL events into the window messages of the UI engine's window procedure (see ui_window.h).
//
//   SDL event                         message(s)                       parameters
//   posted message (user event)       its own number                   as posted
//   mouse button down / up            513/514, 516/517, 519/520        buttons held; x, y
//   mouse motion                      512                              buttons held; x, y
//   mouse wheel                       522                              high word +-120 a notch; screen x, y
//   key down / up                     256/257 (260/261 with Alt)       virtual key code
//   (key down of Back, Tab, Enter, Esc) then 258                      its character
//   text input                        258 per UTF-16 unit              the unit
//   window moved / size changed       3 / 5                            x, y / width, height
//   focus gained / lost               6 (state 1) then 7 / 8 then 6 (state 0)
//   shown, exposed                    the window becomes invalid: 15 when nothing else waits
//   window close, quit request        16
// Events of other windows and events without a message are dropped.
#include <SDL.h>

#include "app/platform/ui_window_internal.h"

namespace orvan_app_platform {

namespace {

// Virtual key codes of the handheld's keyboard messages.
constexpr uint64_t kVkBack = 8;
constexpr uint64_t kVkTab = 9;
constexpr uint64_t kVkReturn = 13;
constexpr uint64_t kVkShift = 16;
constexpr uint64_t kVkControl = 17;
constexpr uint64_t kVkMenu = 18; // Alt
constexpr uint64_t kVkEscape = 27;
constexpr uint64_t kVkSpace = 32;
constexpr uint64_t kVkPrior = 33; // then Next, End, Home, Left, Up, Right, Down (33-40)
constexpr uint64_t kVkDelete = 46;
constexpr uint64_t kVkNumpad0 = 96; // then 1-9, then Multiply 106, Add 107
constexpr uint64_t kVkF1 = 112;     // F1-F11: 112-122

// Bit 30 of a key message's lParam: the key was already down (a repeat).
constexpr int64_t kKeyRepeatBit = int64_t(1) << 30;

// The virtual key of an SDL key, 0 for keys the program does not take.
uint64_t VirtualKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return uint64_t('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return uint64_t('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F11) return kVkF1 + uint64_t(key - SDLK_F1);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return kVkNumpad0 + 1 + uint64_t(key - SDLK_KP_1);
    switch (key) {
    case SDLK_BACKSPACE:
        return kVkBack;
    case SDLK_TAB:
        return kVkTab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return kVkReturn;
    case SDLK_ESCAPE:
        return kVkEscape;
    case SDLK_SPACE:
        return kVkSpace;
    case SDLK_PAGEUP:
        return kVkPrior;
    case SDLK_PAGEDOWN:
        return kVkPrior + 1;
    case SDLK_END:
        return kVkPrior + 2;
    case SDLK_HOME:
        return kVkPrior + 3;
    case SDLK_LEFT:
        return kVkPrior + 4;
    case SDLK_UP:
        return kVkPrior + 5;
    case SDLK_RIGHT:
        return kVkPrior + 6;
    case SDLK_DOWN:
        return kVkPrior + 7;
    case SDLK_DELETE:
        return kVkDelete;
    case SDLK_KP_0:
        return kVkNumpad0;
    case SDLK_KP_MULTIPLY:
        return kVkNumpad0 + 10;
    case SDLK_KP_PLUS:
        return kVkNumpad0 + 11;
    case SDLK_KP_MINUS:
        return kVkNumpad0 + 13;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return kVkShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return kVkControl;
    case SDLK_LALT:
    case SDLK_RALT:
        return kVkMenu;
    default:
        return 0;
    }
}

uint64_t ButtonBit(uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return kMkLButton;
    case SDL_BUTTON_RIGHT:
        return kMkRButton;
    case SDL_BUTTON_MIDDLE:
        return kMkMButton;
    default:
        return 0;
    }
}

uint64_t ButtonsOfState(uint32_t state) {
    uint64_t held = 0;
    if (state & SDL_BUTTON_LMASK) held |= kMkLButton;
    if (state & SDL_BUTTON_RMASK) held |= kMkRButton;
    if (state & SDL_BUTTON_MMASK) held |= kMkMButton;
    return held;
}

// The UTF-16 units of UTF-8 text; a malformed sequence gives U+FFFD for its first byte.
void AppendUtf16(const char* text, std::deque<UiMessage>& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    auto unit = [&out](uint32_t u) { out.push_back(UiMessage{kWmChar, u, 1}); };
    while (*p) {
        uint32_t cp = 0xFFFD;
        int n = 1;
        if (p[0] < 0x80) {
            cp = p[0];
        } else {
            int extra = (p[0] & 0xE0) == 0xC0 ? 1 : (p[0] & 0xF0) == 0xE0 ? 2 : (p[0] & 0xF8) == 0xF0 ? 3 : 0;
            uint32_t v = extra == 1 ? p[0] & 0x1F : extra == 2 ? p[0] & 0x0F : p[0] & 0x07;
            bool ok = extra > 0;
            for (int i = 1; ok && i <= extra; ++i) {
                ok = (p[i] & 0xC0) == 0x80;
                v = (v << 6) | (p[i] & 0x3F);
            }
            static constexpr uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
            if (ok && v >= kLeast[extra] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                cp = v;
                n = extra + 1;
            }
        }
        p += n;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            unit(0xD800 + (cp >> 10));
            unit(0xDC00 + (cp & 0x3FF));
        } else {
            unit(cp);
        }
    }
}

void WindowEvent(UiWindow* window, const SDL_WindowEvent& we) {
    auto& out = window->ready;
    switch (we.event) {
    case SDL_WINDOWEVENT_MOVED:
        out.push_back(UiMessage{kWmMove, 0, MakeLParam(we.data1, we.data2)});
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        out.push_back(UiMessage{kWmSize, 0, MakeLParam(we.data1, we.data2)});
        window->invalid = true;
        break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
        window->invalid = true;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        out.push_back(UiMessage{kWmActivate, kActivateActive, 0});
        out.push_back(UiMessage{kWmSetFocus, 0, 0});
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        out.push_back(UiMessage{kWmKillFocus, 0, 0});
        out.push_back(UiMessage{kWmActivate, kActivateInactive, 0});
        break;
    case SDL_WINDOWEVENT_CLOSE:
        out.push_back(UiMessage{kWmClose, 0, 0});
        break;
    default:
        break;
    }
}

} // namespace

void TranslateEvent(UiWindow* window, const SDL_Event& e) {
    auto& out = window->ready;
    if (e.type == MessageEventType()) {
        if (e.user.windowID != window->id || e.user.code == kAttachedQueueWakeCode) return;
        UiMessage m{uint32_t(e.user.code), uintptr_t(e.user.data1), int64_t(intptr_t(e.user.data2))};
        if (m.message == kWmTimer) TimerMessageTaken(window->id, uint32_t(m.wParam));
        out.push_back(m);
        return;
    }
    switch (e.type) {
    case SDL_QUIT:
        out.push_back(UiMessage{kWmClose, 0, 0});
        break;
    case SDL_WINDOWEVENT:
        if (e.window.windowID == window->id) WindowEvent(window, e.window);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.windowID != window->id) break;
        const uint64_t bit = ButtonBit(e.button.button);
        if (!bit) break;
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        window->buttons = down ? window->buttons | bit : window->buttons & ~bit;
        uint32_t message = bit == kMkLButton ? kWmLButtonDown : bit == kMkRButton ? kWmRButtonDown : kWmMButtonDown;
        if (!down) ++message;
        out.push_back(UiMessage{message, window->buttons, MakeLParam(e.button.x, e.button.y)});
        break;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.windowID != window->id) break;
        out.push_back(UiMessage{kWmMouseMove, ButtonsOfState(e.motion.state), MakeLParam(e.motion.x, e.motion.y)});
        break;
    case SDL_MOUSEWHEEL: {
        if (e.wheel.windowID != window->id) break;
        float notches = e.wheel.preciseY != 0.0f ? e.wheel.preciseY : float(e.wheel.y);
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        const int32_t delta = int32_t(notches * float(kWheelDelta) + (notches < 0 ? -0.5f : 0.5f));
        if (delta == 0) break;
        int x = 0, y = 0;
        SDL_Window* sdl = SDL_GetWindowFromID(window->id);
        if (sdl) SDL_GetWindowPosition(sdl, &x, &y);
        const uint64_t wParam = uint64_t(MakeLParam(int32_t(window->buttons), delta));
        out.push_back(UiMessage{kWmMouseWheel, wParam, MakeLParam(x + e.wheel.mouseX, y + e.wheel.mouseY)});
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (e.key.windowID != window->id) break;
        const uint64_t vk = VirtualKey(e.key.keysym.sym);
        if (!vk) break;
        const bool down = e.type == SDL_KEYDOWN;
        const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        uint32_t message = down ? (alt ? kWmSysKeyDown : kWmKeyDown) : (alt ? kWmSysKeyUp : kWmKeyUp);
        out.push_back(UiMessage{message, vk, 1 | (e.key.repeat ? kKeyRepeatBit : 0)});
        // The characters SDL gives no text for, as the handheld's message translation makes them.
        if (message == kWmKeyDown && (vk == kVkBack || vk == kVkTab || vk == kVkReturn || vk == kVkEscape))
            out.push_back(UiMessage{kWmChar, vk, 1});
        break;
    }
    case SDL_TEXTINPUT:
        if (e.text.windowID == window->id) AppendUtf16(e.text.text, out);
        break;
    default:
        break;
    }
}

} // namespace orvan_app_platform
