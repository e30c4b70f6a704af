// The program window's queue, timers and placement over SDL2 (see ui_window.h).
//
// Posted messages travel as one registered SDL user event: code = message number, data1 = wParam, data2 =
// lParam, windowID = the window. Timers and delayed posts run on SDL's timer thread; what they may touch
// lives in a process-wide registry under one lock, keyed by window id and not by pointer, so a timer that
// fires while its window is being closed finds nothing and posts nothing.
#include "app/platform/ui_window.h"

#include <SDL.h>

#include <map>
#include <mutex>
#include <new>
#include <set>

#include "app/platform/ui_window_internal.h"
#include "platform/window_surface.h"

namespace orvan_app_platform {

namespace {

// What the timer thread may reach of one window.
struct PostState {
    std::map<uint32_t, SDL_TimerID> timers; // timer id -> SDL timer
    std::set<uint32_t> waitingTimers;       // timer ids whose message is queued and not yet taken
};

// A message to post later; its token is the SDL timer's parameter.
struct DelayedPost {
    uint32_t windowId = 0;
    SDL_TimerID timer = 0;
    UiMessage message;
};

std::mutex registryLock;
std::map<uint32_t, PostState> registry;        // window id -> state
std::map<uintptr_t, DelayedPost> delayedPosts; // token -> post
uintptr_t nextToken = 1;

// Pushes the message event; registryLock held. A timer message whose last one still waits is dropped.
bool PushLocked(uint32_t windowId, PostState& state, const UiMessage& m) {
    const bool timer = m.message == kWmTimer;
    if (timer && state.waitingTimers.count(uint32_t(m.wParam))) return true;
    SDL_Event e;
    SDL_zero(e);
    e.type = MessageEventType();
    e.user.windowID = windowId;
    e.user.code = int32_t(m.message);
    e.user.data1 = reinterpret_cast<void*>(uintptr_t(m.wParam));
    e.user.data2 = reinterpret_cast<void*>(uintptr_t(m.lParam));
    if (SDL_PushEvent(&e) != 1) return false;
    if (timer) state.waitingTimers.insert(uint32_t(m.wParam));
    return true;
}

bool Post(uint32_t windowId, const UiMessage& m) {
    std::lock_guard<std::mutex> hold(registryLock);
    auto it = registry.find(windowId);
    return it != registry.end() && PushLocked(windowId, it->second, m);
}

// SDL timer thread: the periodic timer of (window id << 32 | timer id).
Uint32 PeriodicTick(Uint32 interval, void* param) {
    const uint64_t key = reinterpret_cast<uintptr_t>(param);
    const uint32_t windowId = uint32_t(key >> 32);
    UiMessage m;
    m.message = kWmTimer;
    m.wParam = uint32_t(key & 0xFFFFFFFFu);
    std::lock_guard<std::mutex> hold(registryLock);
    auto it = registry.find(windowId);
    if (it == registry.end()) return 0;
    PushLocked(windowId, it->second, m);
    return interval;
}

// SDL timer thread: one delayed post, found by its token (gone when its window closed).
Uint32 DelayedTick(Uint32, void* param) {
    std::lock_guard<std::mutex> hold(registryLock);
    auto post = delayedPosts.find(reinterpret_cast<uintptr_t>(param));
    if (post == delayedPosts.end()) return 0;
    auto it = registry.find(post->second.windowId);
    if (it != registry.end()) PushLocked(post->second.windowId, it->second, post->second.message);
    delayedPosts.erase(post);
    return 0;
}

constexpr uint32_t kSdlSystems = SDL_INIT_TIMER | SDL_INIT_EVENTS;

} // namespace

uint32_t MessageEventType() {
    static const uint32_t type = SDL_RegisterEvents(1);
    return type;
}

void TimerMessageTaken(uint32_t windowId, uint32_t timerId) {
    std::lock_guard<std::mutex> hold(registryLock);
    auto it = registry.find(windowId);
    if (it != registry.end()) it->second.waitingTimers.erase(timerId);
}

UiWindow* CreateUiWindow(const char* title, int32_t w, int32_t h, std::string* error) {
    if (MessageEventType() == uint32_t(-1)) {
        if (error) *error = "no SDL event type left for the window's messages";
        return nullptr;
    }
    // The window's close is the program's to handle: SDL does not turn it into a quit of its own.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (SDL_InitSubSystem(kSdlSystems) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    orvan_platform::Window* drawing = orvan_platform::CreateWindow(title, w, h, error);
    SDL_Window* sdl = orvan_platform::GetSdlWindow(drawing);
    auto* window = sdl ? new (std::nothrow) UiWindow : nullptr;
    if (!window) {
        if (sdl && error) *error = "out of memory";
        orvan_platform::DestroyWindow(drawing);
        SDL_QuitSubSystem(kSdlSystems);
        return nullptr;
    }
    window->drawing = drawing;
    window->sdl = sdl;
    window->id = SDL_GetWindowID(sdl);
    SDL_HideWindow(sdl);
    {
        std::lock_guard<std::mutex> hold(registryLock);
        registry[window->id] = PostState();
    }
    return window;
}

void DestroyUiWindow(UiWindow* window) {
    if (!window) return;
    AttachMessageQueue(window, nullptr);
    {
        std::lock_guard<std::mutex> hold(registryLock);
        auto it = registry.find(window->id);
        if (it != registry.end()) {
            for (const auto& [id, timer] : it->second.timers)
                SDL_RemoveTimer(timer);
            registry.erase(it);
        }
        for (auto post = delayedPosts.begin(); post != delayedPosts.end();) {
            if (post->second.windowId == window->id) {
                SDL_RemoveTimer(post->second.timer);
                post = delayedPosts.erase(post);
            } else {
                ++post;
            }
        }
    }
    // Messages still queued for the window are dropped with it.
    SDL_Event e;
    SDL_PumpEvents();
    std::deque<SDL_Event> others;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, MessageEventType(), MessageEventType()) == 1) {
        if (e.user.windowID != window->id) others.push_back(e);
    }
    for (SDL_Event& other : others)
        SDL_PushEvent(&other);
    orvan_platform::DestroyWindow(window->drawing);
    delete window;
    SDL_QuitSubSystem(kSdlSystems);
}

orvan_platform::Window* DrawingWindow(UiWindow* window) {
    return window ? window->drawing : nullptr;
}

bool PostUiMessage(UiWindow* window, uint32_t message, uint64_t wParam, int64_t lParam) {
    return window && Post(window->id, UiMessage{message, wParam, lParam});
}

bool PostUiMessageLater(UiWindow* window, uint32_t message, uint64_t wParam, int64_t lParam, uint32_t delayMs) {
    if (!window) return false;
    if (delayMs == 0) return PostUiMessage(window, message, wParam, lParam);
    std::lock_guard<std::mutex> hold(registryLock);
    if (!registry.count(window->id)) return false;
    const uintptr_t token = nextToken++;
    DelayedPost& post = delayedPosts[token];
    post.windowId = window->id;
    post.message = UiMessage{message, wParam, lParam};
    // The callback takes registryLock, so it cannot look the token up before the timer is recorded.
    post.timer = SDL_AddTimer(delayMs, DelayedTick, reinterpret_cast<void*>(token));
    if (post.timer == 0) {
        delayedPosts.erase(token);
        return false;
    }
    return true;
}

void PostQuitUiMessage(UiWindow* window) {
    PostUiMessage(window, kWmQuit, 0, 0);
}

bool PeekUiMessage(UiWindow* window, UiMessage& out) {
    if (!window) return false;
    SDL_Event e;
    while (window->ready.empty()) {
        if (SDL_PollEvent(&e)) {
            TranslateEvent(window, e);
            continue;
        }
        // SDL ends a run of polls at a marker of what was queued when it last read the system's events,
        // also when events pushed since wait behind it: those are still this turn's.
        if (!SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || !SDL_PollEvent(&e)) break;
        TranslateEvent(window, e);
    }
    if (window->ready.empty() && window->attachedQueue) {
        orvan_platform::ColaMensajesUI::Libera(window->heldRecord);
        orvan_platform::MensajeUI m;
        if (window->attachedQueue->Toma(m)) {
            window->heldRecord = m;
            window->ready.push_back(UiMessage{m.mensaje, m.wparam, int64_t(m.lparam)});
        }
    }
    if (!window->ready.empty()) {
        out = window->ready.front();
        window->ready.pop_front();
        return true;
    }
    if (window->invalid) {
        out = UiMessage{kWmPaint, 0, 0};
        return true;
    }
    return false;
}

bool WaitUiMessage(UiWindow* window, UiMessage& out) {
    if (!window) return false;
    while (!PeekUiMessage(window, out)) {
        SDL_Event e;
        // Only a broken event system fails here: answered as the quit message, so no loop spins on it.
        if (!SDL_WaitEvent(&e)) return false;
        TranslateEvent(window, e);
    }
    return out.message != kWmQuit;
}

bool WaitUiMessageFor(UiWindow* window, UiMessage& out, uint32_t timeoutMs) {
    if (!window) return false;
    const uint64_t end = SDL_GetTicks64() + timeoutMs;
    while (!PeekUiMessage(window, out)) {
        const uint64_t now = SDL_GetTicks64();
        if (now >= end) return false;
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, int(end - now))) continue; // the time is checked again above
        TranslateEvent(window, e);
    }
    return true;
}

void WaitUiInputFor(UiWindow* window, uint32_t timeoutMs) {
    if (!window || !window->ready.empty()) return;
    // Without an event to fill, SDL only looks: whatever comes stays queued for the next take.
    SDL_WaitEventTimeout(nullptr, int(timeoutMs));
}

namespace {

// Any thread: wakes the window's loop for a post to its attached queue. The context is the window's id,
// so a wake that races the window's end finds no window and is dropped.
void WakeForAttachedQueue(void* context) {
    SDL_Event e;
    SDL_zero(e);
    e.type = MessageEventType();
    e.user.windowID = uint32_t(reinterpret_cast<uintptr_t>(context));
    e.user.code = kAttachedQueueWakeCode;
    SDL_PushEvent(&e);
}

} // namespace

void AttachMessageQueue(UiWindow* window, orvan_platform::ColaMensajesUI* queue) {
    if (!window) return;
    if (window->attachedQueue) window->attachedQueue->SetDespertador(nullptr, nullptr);
    orvan_platform::ColaMensajesUI::Libera(window->heldRecord);
    window->attachedQueue = queue;
    if (queue) queue->SetDespertador(&WakeForAttachedQueue, reinterpret_cast<void*>(uintptr_t(window->id)));
}

bool StartUiTimer(UiWindow* window, uint32_t id, uint32_t periodMs) {
    if (!window || periodMs == 0) return false;
    StopUiTimer(window, id);
    std::lock_guard<std::mutex> hold(registryLock);
    auto it = registry.find(window->id);
    if (it == registry.end()) return false;
    const uint64_t key = (uint64_t(window->id) << 32) | id;
    const SDL_TimerID timer = SDL_AddTimer(periodMs, PeriodicTick, reinterpret_cast<void*>(uintptr_t(key)));
    if (timer == 0) return false;
    it->second.timers[id] = timer;
    return true;
}

void StopUiTimer(UiWindow* window, uint32_t id) {
    if (!window) return;
    std::lock_guard<std::mutex> hold(registryLock);
    auto it = registry.find(window->id);
    if (it == registry.end()) return;
    auto timer = it->second.timers.find(id);
    if (timer == it->second.timers.end()) return;
    SDL_RemoveTimer(timer->second);
    it->second.timers.erase(timer);
}

void InvalidateUiWindow(UiWindow* window) {
    if (window) window->invalid = true;
}

void ValidateUiWindow(UiWindow* window) {
    if (window) window->invalid = false;
}

bool IsUiWindowInvalid(UiWindow* window) {
    return window && window->invalid;
}

bool GetUiWindowRect(UiWindow* window, UiRect& rect) {
    if (!window) return false;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window->sdl, &x, &y);
    SDL_GetWindowSize(window->sdl, &w, &h);
    rect = UiRect{x, y, x + w, y + h};
    return true;
}

void MoveUiWindow(UiWindow* window, const UiRect& rect) {
    if (!window) return;
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    SDL_SetWindowPosition(window->sdl, rect.left, rect.top);
    int cw = 0, ch = 0;
    SDL_GetWindowSize(window->sdl, &cw, &ch);
    if (w > 0 && h > 0 && (w != cw || h != ch)) SDL_SetWindowSize(window->sdl, w, h);
}

void ShowUiWindow(UiWindow* window, bool show) {
    if (!window) return;
    if (show) {
        SDL_ShowWindow(window->sdl);
    } else {
        SDL_HideWindow(window->sdl);
    }
}

bool IsUiWindowShown(UiWindow* window) {
    return window && (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_SHOWN) != 0;
}

void SetUiWindowPopupStyle(UiWindow* window) {
    if (!window) return;
    SDL_SetWindowBordered(window->sdl, SDL_FALSE);
    SDL_ShowWindow(window->sdl);
}

void SetUiWindowFullScreen(UiWindow* window, bool on) {
    if (window) SDL_SetWindowFullscreen(window->sdl, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool IsUiWindowFullScreen(UiWindow* window) {
    return window && (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SetUiWindowTopmost(UiWindow* window, bool on) {
    if (window) SDL_SetWindowAlwaysOnTop(window->sdl, on ? SDL_TRUE : SDL_FALSE);
}

bool IsUiWindowTopmost(UiWindow* window) {
    return window && (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_ALWAYS_ON_TOP) != 0;
}

void SetUiWindowTitle(UiWindow* window, const char* utf8) {
    if (window) SDL_SetWindowTitle(window->sdl, utf8 ? utf8 : "");
}

void CaptureUiPointer(UiWindow* window, bool on) {
    // Not every video driver can capture (an off-screen one cannot); the pointer then stays uncaptured.
    if (window) SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

bool GetScreenSize(UiWindow* window, int32_t& w, int32_t& h) {
    const int display = window ? SDL_GetWindowDisplayIndex(window->sdl) : 0;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) != 0) return false;
    w = mode.w;
    h = mode.h;
    if (window && (window->orientation == 1 || window->orientation == 4)) std::swap(w, h);
    return true;
}

float ScreenPixelsPerInch() {
    float diagonal = 0, horizontal = 0, vertical = 0;
    if (SDL_GetDisplayDPI(0, &diagonal, &horizontal, &vertical) != 0 || !(diagonal > 0)) return 96.0f;
    return diagonal;
}

uint32_t SupportedOrientations(UiWindow* window) {
    return window ? 1u | 2u | 4u : 0u;
}

int32_t GetOrientation(UiWindow* window) {
    return window ? window->orientation : -1;
}

bool SetOrientation(UiWindow* window, int32_t orientation) {
    if (!window || !(orientation == 0 || orientation == 1 || orientation == 2 || orientation == 4)) return false;
    const bool wasSideways = window->orientation == 1 || window->orientation == 4;
    const bool sideways = orientation == 1 || orientation == 4;
    window->orientation = orientation;
    if (wasSideways != sideways) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window->sdl, &w, &h);
        SDL_SetWindowSize(window->sdl, h, w);
    }
    return true;
}

} // namespace orvan_app_platform
