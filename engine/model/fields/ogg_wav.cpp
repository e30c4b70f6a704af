// Ogg Vorbis to 16-bit PCM WAV, over libvorbisfile, loaded by the first conversion (only the voice pack
// installer decodes Ogg, so the program starts without it).
//
// Layout written (all little-endian):
//   offset  size  field
//   0       4     "RIFF"
//   4       4     RIFF length = data length + 36
//   8       4     "WAVE"
//   12      4     "fmt "
//   16      4     format chunk length, 16
//   20      2     format 1 (PCM)
//   22      2     channels
//   24      4     sample rate
//   28      4     byte rate = rate x channels x 2
//   32      2     block alignment = channels x 2
//   34      2     bits per sample, 16
//   36      4     "data"
//   40      4     data length
//   44            samples, signed 16-bit, interleaved
#include "model/fields/ogg_wav.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include <vorbis/vorbisfile.h>

#include "base/file_name.h"
#include "platform/file_system.h"
#include "platform/on_demand_library.h"

namespace {

// The decoder's functions, bound the first time; ok false (with the reason) when the library is missing.
struct Vorbisfile {
    decltype(&ov_open_callbacks) open_callbacks = nullptr;
    decltype(&ov_info) info = nullptr;
    decltype(&ov_read) read = nullptr;
    decltype(&ov_clear) clear = nullptr;
    bool ok = false;
    std::string error;
};

const Vorbisfile& VorbisfileApi() {
    static const Vorbisfile api = [] {
        static orvan_platform::OnDemandLibrary lib("libvorbisfile.so.3");
        Vorbisfile v;
        v.ok = lib.Load() && lib.Bind(v.open_callbacks, "ov_open_callbacks") && lib.Bind(v.info, "ov_info") &&
               lib.Bind(v.read, "ov_read") && lib.Bind(v.clear, "ov_clear");
        if (!v.ok) v.error = lib.Error();
        return v;
    }();
    return api;
}

constexpr int kCabeceraWav = 44;                  // bytes of the RIFF, format and data chunk headers
constexpr int kBloqueLectura = 1024;              // bytes asked of the decoder per read
constexpr uint32_t kMaxDatos = 0xFFFFFFFFu - 36u; // the RIFF length must fit 32 bits

void Pon16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void Pon32(uint8_t* p, uint32_t v) {
    Pon16(p, v & 0xFFFFu);
    Pon16(p + 2, v >> 16);
}

void Cabecera(uint8_t* c, int canales, long frecuencia, uint32_t datos) {
    const uint32_t ch = uint32_t(canales), fr = uint32_t(frecuencia);
    std::memcpy(c, "RIFF", 4);
    Pon32(c + 4, datos + 36);
    std::memcpy(c + 8, "WAVEfmt ", 8);
    Pon32(c + 16, 16);
    Pon16(c + 20, 1);
    Pon16(c + 22, ch);
    Pon32(c + 24, fr);
    Pon32(c + 28, fr * ch * 2);
    Pon16(c + 32, ch * 2);
    Pon16(c + 34, 16);
    std::memcpy(c + 36, "data", 4);
    Pon32(c + 40, datos);
}

} // namespace

bool OggAWav(const TStringNomFitx& origen, const TStringNomFitx& destino, std::string* error) {
    const Vorbisfile& api = VorbisfileApi();
    if (!api.ok) {
        if (error) *error = "Ogg Vorbis decoder not available: " + api.error;
        return false;
    }
    FILE* entrada = orvan_platform::OpenStream(orvan_platform::ResolvePath(origen.nom_total()).c_str(), "rb");
    if (!entrada) return false;
    OggVorbis_File vf;
    if (api.open_callbacks(entrada, &vf, nullptr, 0, OV_CALLBACKS_NOCLOSE) != 0) {
        orvan_platform::CloseStream(entrada);
        return false;
    }
    bool ok = false;
    const vorbis_info* info = api.info(&vf, -1);
    const std::string final = orvan_platform::NativePath(destino.nom_total());
    // A fresh name of its own beside the target, made exclusively.
    std::string temporal;
    FILE* salida = nullptr;
    if (info && info->channels > 0) {
        orvan_platform::RemoveStaleTempsBeside(final.c_str());
        if (orvan_platform::CreateTempBeside(final.c_str(), false, temporal)) {
            salida = orvan_platform::OpenStream(temporal.c_str(), "wb");
            if (!salida) orvan_platform::RemoveFile(temporal.c_str());
        }
    }
    if (salida) {
        uint8_t cabecera[kCabeceraWav];
        Cabecera(cabecera, info->channels, info->rate, 0);
        ok = std::fwrite(cabecera, 1, kCabeceraWav, salida) == size_t(kCabeceraWav);
        uint64_t escritos = 0;
        char bloque[kBloqueLectura];
        int seccion = 0;
        while (ok) {
            const long n = api.read(&vf, bloque, kBloqueLectura, 0, 2, 1, &seccion);
            if (n == 0) break;
            // A hole is a gap in the stream the decoder recovered from; anything else is damage.
            if (n == OV_HOLE) continue;
            if (n < 0 || escritos + uint64_t(n) > kMaxDatos) {
                ok = false;
                break;
            }
            // A chained stream that changes its layout cannot be told in one header.
            const vorbis_info* actual = api.info(&vf, -1);
            if (!actual || actual->channels != info->channels || actual->rate != info->rate) {
                ok = false;
                break;
            }
            ok = std::fwrite(bloque, 1, size_t(n), salida) == size_t(n);
            escritos += uint64_t(n);
        }
        if (ok) {
            Cabecera(cabecera, info->channels, info->rate, uint32_t(escritos));
            ok = orvan_platform::SeekStream(salida, 0, SEEK_SET) &&
                 std::fwrite(cabecera, 1, kCabeceraWav, salida) == size_t(kCabeceraWav);
        }
        ok = orvan_platform::CloseStream(salida) && ok;
        ok = ok && orvan_platform::ReplaceFile(temporal.c_str(), final.c_str());
        if (!ok) orvan_platform::RemoveFile(temporal.c_str());
    }
    api.clear(&vf);
    orvan_platform::CloseStream(entrada);
    return ok;
}
