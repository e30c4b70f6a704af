// The busy (wait) indicator shown on the user interface thread during blocking work. Engine code puts a
// TRelojTierra on the stack around a long step; the application registers how the indicator is drawn.
#pragma once

#include <cstdint>

// The system cursor the indicator sets when no busy callback is registered.
#include "platform/cursor_platform.h"

// Scoped busy indicator: shown (by default at once) while the object lives and hidden by its destructor. The
// on flag is process-wide, so nested guards show it once; any guard's Desactiva hides it. Acts only on the main
// (user interface) thread; elsewhere it does nothing. Objects are owned by the scope that makes them.
class TRelojTierra {
public:
    // How the application shows (on) and hides the indicator instead of the system cursor. The UI engine fills
    // it at start-up and clears it when it is destroyed.
    using TFuncReloj = void (*)(void* userData, bool on);
    // A debug-timing receiver the application may register; the engine keeps it but does not call it.
    using TFuncDebugTime = void (*)(void* userData, const char* text, uint32_t ms);

    // Without a callback, the indicator is not shown again within this time of being hidden.
    static constexpr uint32_t kPausaTrasOcultarMs = 200;

    explicit TRelojTierra(bool show = true);
    TRelojTierra(const TRelojTierra&) = delete;
    TRelojTierra& operator=(const TRelojTierra&) = delete;
    ~TRelojTierra();

    // Shows the indicator (the application-starting cursor when starting is set, else the wait cursor).
    void Activa(bool starting = false);
    // Hides the indicator.
    void Desactiva();

    static bool isOn();
    static bool vaOk() { return true; }
    // Registers the busy callback (null function: back to the system cursor).
    static void SetCallbackRelojTierra(TFuncReloj func, void* userData);
    static void SetCallback_DebugTimeEx(TFuncDebugTime func, void* userData);
    static TFuncDebugTime GetCallback_DebugTimeEx();

private:
    TCursorSistema previousCursor = TCursorSistema::kNinguno;
    uint32_t shownTick = 0;
};
