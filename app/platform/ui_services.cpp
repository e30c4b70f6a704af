// The engine's clock, the error box, the system clipboard and touch calibration over SDL2 and POSIX (see
// ui_services.h).
#include "app/platform/ui_services.h"

#include <SDL.h>

#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

#include <ctime>
#include <string>
#include <thread>

#include "base/codepages.h"
#include "base/string_format.h"

extern char** environ;

namespace orvan_app_platform {

int64_t MonotonicMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

int64_t WallClockMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

bool LaunchProgram(const char* path, std::string* error) {
    if (!path || !*path) {
        if (error) *error = "no program";
        return false;
    }
    char* const argv[] = {const_cast<char*>(path), nullptr};
    pid_t pid = 0;
    const int r = posix_spawn(&pid, path, nullptr, nullptr, argv, ::environ);
    if (r != 0) {
        if (error) *error = std::strerror(r);
        return false;
    }
    // Not waited for: the program runs on after this one ends. A thread of its own reaps it.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

bool WatchTerminationSignals(void (*onSignal)(int signalNumber)) {
    if (!onSignal) return false;
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return false;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    try {
        // Lives as long as the process: it only waits, and the process ends without joining it.
        std::thread([set, onSignal] {
            for (;;) {
                int signalNumber = 0;
                if (sigwait(&set, &signalNumber) == 0) onSignal(signalNumber);
            }
        }).detach();
    } catch (...) {
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        return false;
    }
    return true;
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

// UTF-16 <-> UTF-8 for SDL's clipboard; an unpaired surrogate becomes U+FFFD, as does a malformed byte.
std::string ToUtf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        char bytes[4];
        out.append(bytes, size_t(UTF8_Codifica(cp, bytes)));
    }
    return out;
}

std::u16string ToUtf16(const char* text) {
    std::u16string out;
    const int n = int(SDL_strlen(text));
    for (int at = 0; at < n;) {
        uint32_t cp = 0;
        at += UTF8_Decodifica(text + at, n - at, cp);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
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
