// The backlight keeper (backlight_keeper.h).
#include "facade/backlight_keeper.h"

#include "base/program_log.h"
#include "base/time_values.h"

TBacklightKeeper& TBacklightKeeper::Inst() {
    static TBacklightKeeper keeper;
    return keeper;
}

TBacklightKeeper::TBacklightKeeper() {
    // No display driver escape on this system: said once, in the log.
    RegistraComun(kTextoSinSoporte, true);
}

void TBacklightKeeper::KeepOn(bool on) {
    std::lock_guard<std::mutex> g(mutex_);
    if (on) ultima_actividad_ = GetTickCountAdv();
    keep_on_ = on;
}

bool TBacklightKeeper::DisplayOn(bool forzado) {
    if (unsupported_) return true;
    if (!forzado && !apagada_) return true;
    return !apagada_;
}

bool TBacklightKeeper::WakeClick() {
    std::lock_guard<std::mutex> g(mutex_);
    ultima_actividad_ = GetTickCountAdv();
    if (DisplayOn(true)) return false;
    apagada_ = false;
    return true;
}
