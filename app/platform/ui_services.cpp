// The engine's clock, the error box, the system clipboard and touch calibration over SDL2 and POSIX (see
// ui_services.h).
#include "app/platform/ui_services.h"

#include <SDL.h>

#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "base/codepages.h"
#include "base/program_log.h"
#include "base/string_format.h"
#include "online/track_upload.h"
#include "platform/system_services.h"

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

namespace {

// Starts argv[0] (looked up in PATH when asked) with its arguments, without waiting for it: a thread of its
// own reaps it. False with the reason in error when it cannot start.
bool Lanza(const std::vector<const char*>& argv, bool enPath, std::string* error) {
    std::vector<char*> args;
    for (const char* a : argv)
        args.push_back(const_cast<char*>(a));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int r = enPath ? posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), ::environ)
                         : posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), ::environ);
    if (r != 0) {
        if (error) *error = std::strerror(r);
        return false;
    }
    // Not waited for: the program runs on after this one ends.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

// Whether an executable of that name is in one of PATH's folders.
bool EnPath(const char* nombre) {
    const char* path = std::getenv("PATH");
    std::string carpetas = path ? path : "";
    size_t inicio = 0;
    while (inicio <= carpetas.size()) {
        const size_t fin = std::min(carpetas.find(':', inicio), carpetas.size());
        const std::string carpeta = carpetas.substr(inicio, fin - inicio);
        if (!carpeta.empty() && access((carpeta + "/" + nombre).c_str(), X_OK) == 0) return true;
        inicio = fin + 1;
    }
    return false;
}

} // namespace

bool LaunchProgram(const char* path, std::string* error) {
    if (!path || !*path) {
        if (error) *error = "no program";
        return false;
    }
    return Lanza({path}, false, error);
}

bool OpenWebAddress(const char* address, std::string* error) {
    const std::string a = address ? address : "";
    const bool web = SDL_strncasecmp(a.c_str(), "http://", 7) == 0 || SDL_strncasecmp(a.c_str(), "https://", 8) == 0;
    // Only web addresses, whole: another scheme or a control character could make the opener do other work.
    const bool limpia = std::none_of(a.begin(), a.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if (!web || !limpia) {
        if (error) *error = "not a web address";
        return false;
    }
    // The "--" ends the opener's options: the address is never read as one.
    return Lanza({"xdg-open", "--", a.c_str()}, true, error) || (error && (*error = "xdg-open: " + *error, false));
}

namespace {

std::atomic<int> g_esperasModales{0}; // modal waits (message boxes) running now, on any thread

// Ends the process by the signal's default action: the watch thread takes it unblocked on itself.
[[noreturn]] void TerminaPorSenyal(int signalNumber) {
    RegistraComun("End requested while a message box waits: ending at once", true);
    std::signal(signalNumber, SIG_DFL);
    sigset_t una;
    sigemptyset(&una);
    sigaddset(&una, signalNumber);
    pthread_sigmask(SIG_UNBLOCK, &una, nullptr);
    raise(signalNumber);
    std::_Exit(128 + signalNumber); // the default action of a watched signal is to end; never reached
}

} // namespace

int RunModalWait(const std::function<int()>& wait) {
    struct Cuenta {
        Cuenta() { ++g_esperasModales; }
        ~Cuenta() { --g_esperasModales; }
    } cuenta;
    return wait();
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
                if (sigwait(&set, &signalNumber) != 0) continue;
                if (g_esperasModales.load() > 0) TerminaPorSenyal(signalNumber);
                onSignal(signalNumber);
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
    return RunModalWait([&] {
               return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, utf8Caption ? utf8Caption : "",
                                               utf8Text ? utf8Text : "", nullptr);
           }) == 0;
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

int ShowSystemMessageBox(const std::u16string& text, const std::u16string& caption, uint32_t flags) {
    if (!HasDisplay()) return 0;
    struct Boton {
        int respuesta;
        const char* texto;
    };
    std::vector<Boton> botones;
    // clang-format off
    switch (flags & 0x0F) {
    case 1: botones = {{1, "OK"}, {2, "Cancel"}}; break;
    case 2: botones = {{3, "Abort"}, {4, "Retry"}, {5, "Ignore"}}; break;
    case 3: botones = {{6, "Yes"}, {7, "No"}, {2, "Cancel"}}; break;
    case 4: botones = {{6, "Yes"}, {7, "No"}}; break;
    case 5: botones = {{4, "Retry"}, {2, "Cancel"}}; break;
    default: botones = {{1, "OK"}}; break;
    }
    // clang-format on
    std::vector<SDL_MessageBoxButtonData> datos;
    for (size_t i = 0; i < botones.size(); ++i) {
        SDL_MessageBoxButtonData b{};
        b.flags = i == 0 ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
        if (botones[i].respuesta == 2) b.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        b.buttonid = botones[i].respuesta;
        b.text = botones[i].texto;
        datos.push_back(b);
    }
    const uint32_t icono = flags & 0xF0;
    const std::string textoUtf8 = ToUtf8(text), tituloUtf8 = ToUtf8(caption);
    SDL_MessageBoxData caja{};
    caja.flags = icono == 0x10   ? SDL_MESSAGEBOX_ERROR
                 : icono == 0x30 ? SDL_MESSAGEBOX_WARNING
                                 : SDL_MESSAGEBOX_INFORMATION;
    caja.title = tituloUtf8.c_str();
    caja.message = textoUtf8.c_str();
    caja.numbuttons = int(datos.size());
    caja.buttons = datos.data();
    int pulsado = -1;
    if (RunModalWait([&] { return SDL_ShowMessageBox(&caja, &pulsado); }) != 0) return 0;
    if (pulsado >= 0) return pulsado;
    // Closed without a button: Cancel where there is one, else the only answer the box had.
    for (const Boton& b : botones)
        if (b.respuesta == 2) return 2;
    return botones.back().respuesta;
}

void RegistraHooksPlataforma() {
    orvan_platform::SetMessageBoxHandler([](void*, const std::u16string& text, const std::u16string& caption,
                                            uint32_t flags) { return ShowSystemMessageBox(text, caption, flags); });
    // Without the opener the hook stays empty: the engine then tells the user the address to open by hand.
    if (!EnPath("xdg-open")) return;
    SetAbreDireccion([](int, const char* direccion) {
        std::string error;
        if (!OpenWebAddress(direccion, &error))
            RegistraComun(
                (std::string("Web address not opened (") + error + "): " + (direccion ? direccion : "")).c_str(), true);
    });
}

} // namespace orvan_app_platform
