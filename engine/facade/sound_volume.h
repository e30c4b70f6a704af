// The sound volume and mute of the engine's sounds: the settings of section "Vistas" ("Volumen",
// "Volumen_Mute", "Volumen_Hardware") and the system's wave output volume. The engine interface's sound
// exports call these; the sound queue that plays the files applies the same settings. Any thread (the
// settings table is safe from any thread).
#pragma once

#include <cstdint>

namespace sonido {

// The wave output the volume is set on.
inline void* const kSalidaOnda = nullptr;
// The largest channel value of the system's volume word.
constexpr uint32_t kMaxCanal = 65535;

// With "Volumen_Hardware" the system's wave volume (left channel, 0..100), else "Volumen".
int Volumen();
// With "Volumen_Hardware" the system's wave volume is set to v first; v is stored in "Volumen".
void SetVolumen(int v);
// "Volumen_Mute".
bool Mute();
// Stored in "Volumen_Mute"; switching it on also sets the system's wave volume to 0.
void SetMute(bool on);
// The system's wave volume: p clamped to 0..100, both channels.
void SetVolumenSistema(int p);

} // namespace sonido
