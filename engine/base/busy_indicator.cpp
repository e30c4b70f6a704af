// The busy indicator: the application's callback when one is registered, else the system cursor.
#include "base/busy_indicator.h"

#include <atomic>
#include <mutex>

#include "base/threads.h"
#include "base/time_values.h"

namespace {

// Process-wide state. The on flag and the hiding tick change only on the main thread; the callbacks may be
// registered from any thread, so they sit under a lock.
struct BusyState {
    std::mutex mutex;
    TRelojTierra::TFuncReloj func = nullptr;
    void* userData = nullptr;
    TRelojTierra::TFuncDebugTime debugFunc = nullptr;
    void* debugUserData = nullptr;
    std::atomic<bool> on{false};
    bool everHidden = false;
    uint32_t lastHideTick = 0;
};

BusyState& State() {
    static BusyState state;
    return state;
}

} // namespace

TRelojTierra::TRelojTierra(bool show) {
    if (show) Activa(false);
}

TRelojTierra::~TRelojTierra() {
    Desactiva();
}

void TRelojTierra::Activa(bool starting) {
    BusyState& s = State();
    if (s.on.load() || !TThreadZVK::InMainThreadNow()) return;
    TFuncReloj func;
    void* userData;
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        func = s.func;
        userData = s.userData;
    }
    if (func) {
        func(userData, true);
        s.on = true;
        return;
    }
    uint32_t now = GetTickCountAdv();
    if (s.everHidden && now - s.lastHideTick < kPausaTrasOcultarMs) return;
    previousCursor = SetCursorSistema(starting ? TCursorSistema::kArranque : TCursorSistema::kEspera);
    shownTick = now;
    s.on = true;
}

void TRelojTierra::Desactiva() {
    BusyState& s = State();
    // Only the main thread shows and hides it, so a worker's guard never hides the main thread's indicator.
    if (!s.on.load() || !TThreadZVK::InMainThreadNow()) return;
    TFuncReloj func;
    void* userData;
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        func = s.func;
        userData = s.userData;
    }
    if (func) {
        func(userData, false);
        s.on = false;
        return;
    }
    SetCursorSistema(TCursorSistema::kNinguno);
    s.on = false;
    s.everHidden = true;
    s.lastHideTick = GetTickCountAdv();
}

bool TRelojTierra::isOn() {
    return State().on.load();
}

void TRelojTierra::SetCallbackRelojTierra(TFuncReloj func, void* userData) {
    BusyState& s = State();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.func = func;
    s.userData = userData;
}

// The debug receiver keeps its own user data: sharing the busy callback's slot would hand that callback a
// pointer it does not know.
void TRelojTierra::SetCallback_DebugTimeEx(TFuncDebugTime func, void* userData) {
    BusyState& s = State();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.debugFunc = func;
    s.debugUserData = userData;
}

TRelojTierra::TFuncDebugTime TRelojTierra::GetCallback_DebugTimeEx() {
    BusyState& s = State();
    std::lock_guard<std::mutex> guard(s.mutex);
    return s.debugFunc;
}
