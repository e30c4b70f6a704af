// The program's sound output over SDL2 audio. One output device, opened at the first sound in one fixed
// format (16-bit stereo, 44.1 kHz; SDL converts to what the hardware takes): every WAV is converted to that
// format, scaled by the volume word and queued; a new sound clears the queue first, as the system's sound
// call replaces what plays. A waiting call polls the queue until it drains, its sound is replaced, or the
// output is reset, bounded by the sound's length plus a margin.
#include "app/platform/sound_output.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/system_services.h"

namespace orvan_app_platform {
namespace {

constexpr int kFrecuencia = 44100;
constexpr int kCanales = 2;
constexpr SDL_AudioFormat kFormato = AUDIO_S16SYS;
constexpr int kBytesPorMuestra = 2 * kCanales;
// The default beep: a short tone with a soft start and end so it does not click.
constexpr double kTonoHz = 880.0;
constexpr double kTonoSegundos = 0.15;
constexpr double kTonoAmplitud = 0.4;
// A waiting call gives up this long after its sound should have ended (a stalled device).
constexpr int kMargenEsperaMs = 2000;
constexpr int kPasoEsperaMs = 5;

struct Salida {
    std::mutex m;
    SDL_AudioDeviceID dispositivo = 0;
    bool audioIniciado = false;
};

Salida& LaSalida() {
    static Salida s;
    return s;
}

std::atomic<uint32_t> g_volumen{0xFFFFFFFFu};
// Bumped by every new sound and every stop: a waiting call ends when it changes.
std::atomic<uint64_t> g_generacion{0};

// UTF-8 of a UTF-16 name ('\' as '/'); a lone surrogate becomes U+FFFD.
std::string RutaUtf8(const std::u16string& nombre) {
    std::string ruta;
    for (size_t i = 0; i < nombre.size(); ++i) {
        uint32_t c = nombre[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < nombre.size() && nombre[i + 1] >= 0xDC00 && nombre[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (nombre[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c == '\\') c = '/';
        if (c < 0x80) {
            ruta += static_cast<char>(c);
        } else if (c < 0x800) {
            ruta += static_cast<char>(0xC0 | (c >> 6));
            ruta += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            ruta += static_cast<char>(0xE0 | (c >> 12));
            ruta += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            ruta += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            ruta += static_cast<char>(0xF0 | (c >> 18));
            ruta += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            ruta += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            ruta += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return ruta;
}

// The default beep in the output format.
std::vector<uint8_t> Tono() {
    const int muestras = static_cast<int>(kFrecuencia * kTonoSegundos);
    const int rampa = muestras / 10;
    std::vector<uint8_t> datos(static_cast<size_t>(muestras) * kBytesPorMuestra);
    int16_t* p = reinterpret_cast<int16_t*>(datos.data());
    for (int i = 0; i < muestras; ++i) {
        double env = 1.0;
        if (i < rampa)
            env = double(i) / rampa;
        else if (i > muestras - rampa)
            env = double(muestras - i) / rampa;
        const double v = std::sin(2.0 * M_PI * kTonoHz * i / kFrecuencia) * kTonoAmplitud * env;
        const auto s = static_cast<int16_t>(std::lround(v * 32767.0));
        for (int c = 0; c < kCanales; ++c)
            *p++ = s;
    }
    return datos;
}

// A WAV file converted to the output format; false when it cannot be read or converted.
bool LeeWav(const std::string& ruta, std::vector<uint8_t>& datos) {
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 longitud = 0;
    if (!SDL_LoadWAV(ruta.c_str(), &spec, &buffer, &longitud)) return false;
    SDL_AudioCVT cvt;
    const int r = SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, kFormato, kCanales, kFrecuencia);
    if (r < 0 || longitud == 0) {
        SDL_FreeWAV(buffer);
        return false;
    }
    std::vector<uint8_t> trabajo(static_cast<size_t>(longitud) * static_cast<size_t>(std::max(1, cvt.len_mult)));
    std::memcpy(trabajo.data(), buffer, longitud);
    SDL_FreeWAV(buffer);
    cvt.buf = trabajo.data();
    cvt.len = static_cast<int>(longitud);
    if (r > 0 && SDL_ConvertAudio(&cvt) != 0) return false;
    const size_t bytes = r > 0 ? static_cast<size_t>(cvt.len_cvt) : longitud;
    trabajo.resize(bytes - bytes % kBytesPorMuestra);
    datos = std::move(trabajo);
    return !datos.empty();
}

void AplicaVolumen(std::vector<uint8_t>& datos, uint32_t palabra) {
    const uint32_t izquierdo = palabra & 0xFFFFu, derecho = palabra >> 16;
    if (izquierdo == 0xFFFFu && derecho == 0xFFFFu) return;
    int16_t* p = reinterpret_cast<int16_t*>(datos.data());
    const size_t tramas = datos.size() / kBytesPorMuestra;
    for (size_t i = 0; i < tramas; ++i) {
        p[2 * i] = static_cast<int16_t>(int32_t(p[2 * i]) * int32_t(izquierdo) / 0xFFFF);
        p[2 * i + 1] = static_cast<int16_t>(int32_t(p[2 * i + 1]) * int32_t(derecho) / 0xFFFF);
    }
}

// Opens the device when it is not open yet; under the output's lock.
bool AbreDispositivo(Salida& s) {
    if (s.dispositivo) return true;
    if (!s.audioIniciado) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        s.audioIniciado = true;
    }
    SDL_AudioSpec deseado{};
    deseado.freq = kFrecuencia;
    deseado.format = kFormato;
    deseado.channels = kCanales;
    deseado.samples = 1024;
    s.dispositivo = SDL_OpenAudioDevice(nullptr, 0, &deseado, nullptr, 0);
    if (!s.dispositivo) return false;
    SDL_PauseAudioDevice(s.dispositivo, 0);
    return true;
}

uint32_t QueuedBytes() {
    Salida& s = LaSalida();
    std::lock_guard<std::mutex> l(s.m);
    return s.dispositivo ? SDL_GetQueuedAudioSize(s.dispositivo) : 0;
}

// WaveOut calls: the engine passes its own device word; there is one output here.
bool WaveReset(void*) {
    StopSound();
    return true;
}
bool WaveUnprepare(void*, orvan_platform::WaveHeader*) {
    return true;
}
bool WaveClose(void*) {
    return true;
}
bool WaveGetVolume(void*, uint32_t& volumen) {
    volumen = SoundVolume();
    return true;
}
bool WaveSetVolume(void*, uint32_t volumen) {
    SetSoundVolume(volumen);
    return true;
}

} // namespace

bool PlaySound(const std::u16string& name, uint32_t flags) {
    if (name.empty()) {
        StopSound();
        return true;
    }
    std::vector<uint8_t> datos;
    if (flags & kSoundAlias) {
        // Every alias sounds as the default beep: this system has no sound scheme of its own.
        datos = Tono();
    } else if (!LeeWav(RutaUtf8(name), datos)) {
        return false;
    }
    AplicaVolumen(datos, g_volumen.load());

    uint64_t mia = 0;
    {
        Salida& s = LaSalida();
        std::lock_guard<std::mutex> l(s.m);
        if (!AbreDispositivo(s)) return false;
        SDL_ClearQueuedAudio(s.dispositivo);
        if (SDL_QueueAudio(s.dispositivo, datos.data(), static_cast<Uint32>(datos.size())) != 0) return false;
        mia = ++g_generacion;
    }
    if (flags & kSoundAsync) return true;

    const auto duracion = std::chrono::milliseconds(
        static_cast<int64_t>(datos.size() / kBytesPorMuestra) * 1000 / kFrecuencia + kMargenEsperaMs);
    const auto limite = std::chrono::steady_clock::now() + duracion;
    while (g_generacion.load() == mia && QueuedBytes() > 0 && std::chrono::steady_clock::now() < limite)
        std::this_thread::sleep_for(std::chrono::milliseconds(kPasoEsperaMs));
    return true;
}

void StopSound() {
    Salida& s = LaSalida();
    std::lock_guard<std::mutex> l(s.m);
    if (s.dispositivo) SDL_ClearQueuedAudio(s.dispositivo);
    ++g_generacion;
}

uint32_t SoundVolume() {
    return g_volumen.load();
}

void SetSoundVolume(uint32_t word) {
    g_volumen.store(word);
}

void InstallSoundOutput() {
    orvan_platform::SetPlaySoundHandler(&PlaySound);
    orvan_platform::WaveOutCalls calls;
    calls.reset = &WaveReset;
    calls.unprepareHeader = &WaveUnprepare;
    calls.close = &WaveClose;
    calls.getVolume = &WaveGetVolume;
    calls.setVolume = &WaveSetVolume;
    orvan_platform::SetWaveOutCalls(calls);
}

void RemoveSoundOutput() {
    orvan_platform::SetPlaySoundHandler(nullptr);
    orvan_platform::SetWaveOutCalls(orvan_platform::WaveOutCalls{});
    Salida& s = LaSalida();
    std::lock_guard<std::mutex> l(s.m);
    ++g_generacion;
    if (s.dispositivo) {
        SDL_CloseAudioDevice(s.dispositivo);
        s.dispositivo = 0;
    }
    if (s.audioIniciado) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.audioIniciado = false;
    }
}

} // namespace orvan_app_platform
