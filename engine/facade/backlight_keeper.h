// The backlight keeper: keeps the display on, switches it off after inactivity and wakes it on a tap.
// This system has no display power escape, so the keeper is unsupported: it logs that once, never
// switches the display off and every wake answers that the display was on. Keeping the display on takes
// logind's idle inhibitor (platform/idle_inhibitor.h); when logind cannot be reached that is logged
// once and the request is still noted. Any thread; one lock.
#pragma once

#include <cstdint>
#include <mutex>

#include "base/system_helpers.h"
#include "viewer/screen_keeper.h"

class TBacklightKeeper : public TGuardaPantalla {
public:
    static constexpr const char* kTextoSinSoporte = "ExtEscape error in Init. (QUERYESCSUPPORT) ";
    static constexpr const char* kTextoSinInhibidor = "The display cannot be kept on: ";

    // The keeper of the process.
    static TBacklightKeeper& Inst();

    // true: notes the activity and, unless one is held, takes the idle inhibitor; false: releases it.
    void KeepOn(bool on) override;
    // Notes the activity; when the display is off, switches it on. True when it was off.
    bool WakeClick();
    // The inactivity rule, once a second from the device viewer's screen policy: plugged in (or on an
    // unreadable power status) the display stays on once the activity is pantalla_s or luz_s - 1 seconds
    // old; otherwise it goes off pantalla_s seconds after the last activity (nothing while unsupported).
    void Update(int pantalla_s, bool enchufado, int luz_s) override;
    // Whether the display is on (always, when unsupported).
    bool DisplayOn(bool forzado) override;
    bool Unsupported() const { return unsupported_; }
    bool KeepOnHeld() const { return keep_on_; }

private:
    TBacklightKeeper();

    std::mutex mutex_;
    bool unsupported_ = true;
    uint32_t ultima_actividad_ = 0;
    bool apagada_ = false;
    bool keep_on_ = false;
    bool sin_inhibidor_dicho_ = false;
    TCacheBateria bateria_;
};
