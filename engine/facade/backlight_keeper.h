// The backlight keeper: keeps the display on, switches it off after inactivity and wakes it on a tap.
// This system has no display power escape, so the keeper is unsupported: it logs that once, never
// switches the display off and every wake answers that the display was on. Any thread; one lock.
#pragma once

#include <cstdint>
#include <mutex>

class TBacklightKeeper {
public:
    static constexpr const char* kTextoSinSoporte = "ExtEscape error in Init. (QUERYESCSUPPORT) ";

    // The keeper of the process.
    static TBacklightKeeper& Inst();

    // true: notes the activity and holds the keep-on request; false: releases it.
    void KeepOn(bool on);
    // Notes the activity; when the display is off, switches it on. True when it was off.
    bool WakeClick();
    // Whether the display is on (always, when unsupported).
    bool DisplayOn(bool forzado);
    bool Unsupported() const { return unsupported_; }
    bool KeepOnHeld() const { return keep_on_; }

private:
    TBacklightKeeper();

    std::mutex mutex_;
    bool unsupported_ = true;
    uint32_t ultima_actividad_ = 0;
    bool apagada_ = false;
    bool keep_on_ = false;
};
