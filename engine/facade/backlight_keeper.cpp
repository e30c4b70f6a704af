// The backlight keeper (backlight_keeper.h).
#include "facade/backlight_keeper.h"

#include <string>

#include "base/dstring.h"
#include "base/program_log.h"
#include "base/time_values.h"
#include "platform/idle_inhibitor.h"

namespace {
constexpr const char* kQuien = "OrvanDuvari";
constexpr const char* kPorque = "The map is in use";
} // namespace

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
    keep_on_ = on;
    if (!on) {
        orvan_platform::LiberaInhibidorReposo();
        return;
    }
    ultima_actividad_ = GetTickCountAdv();
    std::string error;
    if (orvan_platform::TomaInhibidorReposo(kQuien, kPorque, error) || sin_inhibidor_dicho_) return;
    sin_inhibidor_dicho_ = true;
    DString linea(kTextoSinInhibidor);
    linea << error.c_str();
    RegistraComun(linea.c_str(), true);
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
