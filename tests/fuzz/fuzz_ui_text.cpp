// Feeds the program window's reader of the system's text input (UTF-8 text events turned into UTF-16
// character messages). The input is cut into text events of SDL's size; checks that every message is one
// character message with one UTF-16 unit, that surrogates come in high-low pairs, and that an event never
// gives more units than it has bytes.
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "app/platform/ui_window_internal.h"
#include "fuzz_support.h"

using namespace orvan_app_platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UiWindow window;
    window.id = 1;
    SDL_Event e;
    constexpr size_t kRoom = sizeof e.text.text - 1;
    for (size_t at = 0; at < size; at += kRoom) {
        SDL_zero(e);
        e.type = SDL_TEXTINPUT;
        e.text.windowID = window.id;
        const size_t n = std::min(kRoom, size - at);
        std::memcpy(e.text.text, data + at, n);
        TranslateEvent(&window, e);
        const size_t textBytes = std::strlen(e.text.text);
        FUZZ_CHECK(window.ready.size() <= textBytes, "more units than bytes");
        bool highWaiting = false;
        for (const UiMessage& m : window.ready) {
            FUZZ_CHECK(m.message == kWmChar, "a text event gave another message");
            FUZZ_CHECK(m.wParam <= 0xFFFF, "a character message holds more than one unit");
            const bool high = m.wParam >= 0xD800 && m.wParam < 0xDC00;
            const bool low = m.wParam >= 0xDC00 && m.wParam < 0xE000;
            FUZZ_CHECK(!low || highWaiting, "a low surrogate without its high one");
            FUZZ_CHECK(!highWaiting || low, "a high surrogate without its low one");
            highWaiting = high;
        }
        FUZZ_CHECK(!highWaiting, "a text ends in a high surrogate");
        window.ready.clear();
    }
    return 0;
}
