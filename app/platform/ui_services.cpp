// The engine's clock, the error box, the system clipboard and touch calibration over SDL2 and POSIX (see
// ui_services.h).
#include "app/platform/ui_services.h"

#include <SDL.h>

#include <ctime>
#include <string>

#include "base/string_format.h"

namespace orvan_app_platform {

int64_t MonotonicMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

bool HasDisplay() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && SDL_strcmp(driver, "offscreen") != 0 && SDL_strcmp(driver, "dummy") != 0;
}

bool ShowErrorBox(const char* utf8Text, const char* utf8Caption) {
    if (!HasDisplay()) return false;
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, utf8Caption ? utf8Caption : "", utf8Text ? utf8Text : "",
                                    nullptr) == 0;
}

namespace {

// UTF-16 <-> UTF-8 through SDL's converter; unpaired surrogates and malformed bytes are dropped by it.
std::string ToUtf8(const std::u16string& text) {
    char* s = SDL_iconv_string("UTF-8", "UTF-16LE", reinterpret_cast<const char*>(text.data()),
                               text.size() * sizeof(char16_t));
    std::string out = s ? s : "";
    SDL_free(s);
    return out;
}

std::u16string ToUtf16(const char* text) {
    std::u16string out;
    char* s = SDL_iconv_string("UTF-16LE", "UTF-8", text, SDL_strlen(text) + 1);
    if (!s) return out;
    for (const char* p = s;; p += 2) {
        const char16_t u = char16_t(uint8_t(p[0]) | (uint8_t(p[1]) << 8));
        if (u == 0) break;
        out.push_back(u);
    }
    SDL_free(s);
    return out;
}

bool ClipboardGet(std::u16string& text) {
    if (!SDL_HasClipboardText()) return false;
    char* s = SDL_GetClipboardText();
    if (!s) return false;
    text = ToUtf16(s);
    SDL_free(s);
    return true;
}

void ClipboardSet(const std::u16string& text) {
    SDL_SetClipboardText(ToUtf8(text).c_str());
}

} // namespace

void UseSystemClipboard(bool on) {
    if (on) {
        SetClipboardHandlers(ClipboardGet, ClipboardSet);
    } else {
        SetClipboardHandlers(nullptr, nullptr);
    }
}

bool HasTouchCalibration() {
    return false;
}

bool RunTouchCalibration() {
    return false;
}

} // namespace orvan_app_platform
