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

// The function-local static is built on the first call, once even if threads race for it, so the
// constructor's log line appears at first use.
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
    // The left side of the || runs on every KeepOn(true), so the inhibitor is asked for again
    // after a failure; sin_inhibidor_dicho_ only silences the repeated log line.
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

void TBacklightKeeper::Update(int pantalla_s, bool enchufado, int luz_s) {
    std::lock_guard<std::mutex> g(mutex_);
    const uint32_t ahora = GetTickCountAdv();
    const uint32_t pantalla_ms = uint32_t(pantalla_s) * 1000u;
    if (ahora < pantalla_ms) return;
    const uint32_t quieto = ahora - ultima_actividad_;
    // The limit is signed and 64 bits wide: luz_s = 30 gives 29000 ms, and luz_s = 0 gives -1000,
    // which any idle time exceeds, where unsigned arithmetic would wrap to a huge limit. The
    // battery is read only past one of the two limits.
    if (enchufado && (quieto > pantalla_ms || int64_t(quieto) > (int64_t(luz_s) - 1) * 1000)) {
        bool ac = false;
        int porcentaje = 0, estado = 0;
        if (!Estado_Bateria(bateria_, ac, porcentaje, estado) || ac) {
            // A wake click: the display stays on and the activity is renewed.
            ultima_actividad_ = ahora;
            apagada_ = false;
            return;
        }
    }
    if (quieto > pantalla_ms) {
        if (!unsupported_) apagada_ = true;
        // Restarting the count makes the next pass through this branch wait another pantalla_ms
        // instead of coming on the next call.
        ultima_actividad_ = ahora;
    }
}
