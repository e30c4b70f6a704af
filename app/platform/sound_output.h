// The program's sound output: plays the engine's sounds (WAV files, and the system's default beep for its
// alias) through SDL2 audio and keeps the wave-out volume word that scales them. The program installs it
// at start; the engine reaches it through orvan_platform::PlaySoundFile and the wave-out calls.
#pragma once

#include <cstdint>
#include <string>

namespace orvan_app_platform {

// How a sound is named and waited for, as the engine's callers pass them.
constexpr uint32_t kSoundAsync = 0x0001;        // return at once; otherwise wait until it has played
constexpr uint32_t kSoundAlias = 0x00010000;    // the name is a system sound's alias
constexpr uint32_t kSoundFilename = 0x00020000; // the name is a WAV file
// The alias of the system's default sound, a short tone here.
constexpr const char16_t* kSoundAliasDefault = u"SystemDefault";

// Plays one sound; a new sound replaces the one playing, an empty name only stops it. '\' in file names
// is taken as '/'. False when the file cannot be read or decoded or the audio device cannot open. Any
// thread; a waiting call ends early when another sound replaces its own or the output is reset.
bool PlaySound(const std::u16string& name, uint32_t flags);
// Stops what plays and drops what waits to play.
void StopSound();

// The volume word: left channel in the low 16 bits, right in the high 16 bits (0xFFFF full).
uint32_t SoundVolume();
void SetSoundVolume(uint32_t word);

// Registers PlaySound and the wave-out calls with the engine's platform layer; RemoveSoundOutput stops
// what plays, unregisters them and closes the audio device.
void InstallSoundOutput();
void RemoveSoundOutput();

} // namespace orvan_app_platform
