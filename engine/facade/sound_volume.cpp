// The sound volume and mute (sound_volume.h).
#include "facade/sound_volume.h"

#include "model/fields/sound_queue.h"
#include "platform/system_services.h"
#include "settings/config.h"

namespace sonido {

namespace {
constexpr int kMaxVolumen = 100;
} // namespace

int Volumen() {
    TConfig& c = Config();
    if (c.Volumen_Hardware) {
        uint32_t palabra = 0;
        if (orvan_platform::WaveOutGetVolume(kSalidaOnda, palabra))
            // Rounded, so that a volume set is the volume read back.
            return int(((palabra & kMaxCanal) * kMaxVolumen + kMaxCanal / 2) / kMaxCanal);
    }
    return c.Volumen;
}

void SetVolumen(int v) {
    TConfig& c = Config();
    if (c.Volumen_Hardware) SetVolumenSistema(v);
    c.Volumen = v;
}

bool Mute() {
    return Config().Volumen_Mute;
}

void SetMute(bool on) {
    Config().Volumen_Mute = on;
    if (on) SetVolumenSistema(0);
}

void SetVolumenSistema(int p) {
    TThreadPitidos::SetVolumenSistema(p);
}

} // namespace sonido
