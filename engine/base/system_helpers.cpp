// Small system helpers (see system_helpers.h).
#include "base/system_helpers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/dustring.h"
#include "base/program_log.h"
#include "base/time_values.h"

namespace {

// A battery reading younger than this is answered from the cache.
constexpr uint32_t kBateriaCacheMs = 2000;
// Decimal digits read as one number by atoi64; longer runs are split there.
constexpr int kCifrasBloque = 8;
constexpr int kHexPalabra = 8; // hexadecimal digits of a 32-bit word
constexpr int kGrupoHex = 5;   // hexadecimal digits per group of Codifica_Texto32 (20 bits)
// Four symbols of 5 bits hold the same 20 bits as the five hexadecimal digits of kGrupoHex, so the
// two constants must change together.
constexpr int kSimbolosGrupo = 4;

// Null is read as an empty text. The result is a copy, so it outlives the local w.
std::u16string Utf16(const char* text) {
    DUString w(text ? text : "", -1, 0);
    return std::u16string(w.c_str());
}

int ValorHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// All n characters must be hexadecimal digits: the -1 of ValorHex would set every bit of v.
// Callers with free text measure it first with LongitudHex. Beyond 16 digits the leading ones are
// shifted out.
uint64_t LeeHex(const char* p, size_t n) {
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i)
        v = (v << 4) | static_cast<uint64_t>(ValorHex(p[i]));
    return v;
}

size_t LongitudHex(const char* text) {
    size_t n = 0;
    while (text[n] && ValorHex(text[n]) >= 0)
        ++n;
    return n;
}

} // namespace

int MessageBoxStr(void* window, const char* text, const char* caption, uint32_t flags) {
    const int respuesta = orvan_platform::ShowMessageBox(window, Utf16(text), Utf16(caption), flags);
    if (respuesta == 0) {
        // No box could be shown (the program has not registered its message box): the message still
        // goes where a person can read it.
        std::string entrada = kMensajeNoMostrado;
        // Null texts are replaced here too, since appending a null pointer to a std::string is
        // undefined.
        entrada += caption ? caption : "";
        entrada += ": ";
        entrada += text ? text : "";
        if (TRegistra::GetProgramLog() != nullptr)
            RegistraComun(entrada.c_str(), true);
        else
            std::fprintf(stderr, "%s\n", entrada.c_str());
    }
    return respuesta;
}

void* LoadLibraryStr(const char* file) {
    return orvan_platform::LoadLibraryFile(Utf16(file));
}

// ---- Storage cards ----

bool TBusquedaFlashCard::Siguiente(TFindDataFlashCard& fd) {
    // At the end fd keeps the values of the last card.
    if (siguiente >= tarjetas.size()) return false;
    const orvan_platform::StorageCard& c = tarjetas[siguiente++];
    fd.cFileName = c.name.c_str();
    fd.ruta = c.path.c_str();
    return true;
}

std::unique_ptr<TBusquedaFlashCard> ShellFindFirstFlashCard(TFindDataFlashCard& fd) {
    // The list of cards is taken once, here; later steps only walk through it. The first card is
    // consumed into fd, so ShellFindNextFlashCard goes on with the second.
    auto search = std::make_unique<TBusquedaFlashCard>(orvan_platform::FindStorageCards());
    if (!search->Siguiente(fd)) return nullptr;
    return search;
}

bool ShellFindNextFlashCard(TBusquedaFlashCard* search, TFindDataFlashCard& fd) {
    return search && search->Siguiente(fd);
}

// ---- Battery ----

bool Estado_Bateria(TCacheBateria& cache, bool& ac, int& porcentaje, int& estado) {
    const uint32_t ahora = GetTickCountAdv();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to
    // 0x00000100 it gives 512 ms. The battery state is not kept in the cache, so a cached answer
    // reports it as unknown.
    if (cache.tick != 0 && ahora - cache.tick < kBateriaCacheMs) {
        ac = cache.ac;
        porcentaje = cache.porcentaje;
        estado = kBateriaDesconocida;
        return cache.resultado;
    }
    // Zero means "never read", so a real tick of 0 is stored as 1. The tick is set before the
    // reading, so a failure is also cached and not retried until the interval has passed.
    cache.tick = ahora != 0 ? ahora : 1;
    orvan_platform::PowerStatus basic;
    if (!orvan_platform::GetPowerStatus(basic)) {
        cache.ac = ac = false;
        cache.porcentaje = porcentaje = 0;
        cache.resultado = false;
        estado = kBateriaDesconocida;
        return false;
    }
    cache.ac = ac = basic.acLineStatus == 1;
    cache.porcentaje = porcentaje = basic.batteryLifePercent;
    cache.resultado = true;
    estado = kBateriaDesconocida;
    orvan_platform::PowerStatus ext;
    // The charge and AC values are already valid here; without the extended status only the state
    // stays unknown.
    if (!orvan_platform::GetPowerStatusEx(ext)) return true;
    // A later bit in this order wins.
    const uint8_t f = ext.batteryFlag;
    if (f & orvan_platform::kBatteryHigh) estado = kBateriaAlta;
    if (f & orvan_platform::kBatteryLow) estado = kBateriaBaja;
    if (f & orvan_platform::kBatteryCritical) estado = kBateriaCritica;
    if (f & orvan_platform::kBatteryCharging) estado = kBateriaCargando;
    if (f & orvan_platform::kBatteryNone) {
        estado = kBateriaNinguna;
        // Without a battery the device must be on external power. The cache is corrected as well,
        // so that cached answers agree.
        cache.ac = ac = true;
    }
    return true;
}

// ---- Number text ----

int64_t atoi64(const char* text) {
    // Blanks and "+" are not skipped: " 12" gives 0.
    if (!text) return 0;
    const char* p = text;
    const bool neg = *p == '-';
    if (neg) ++p;
    size_t n = 0;
    while (p[n] >= '0' && p[n] <= '9')
        ++n;
    // Unsigned arithmetic: a run too long for 64 bits wraps instead of overflowing.
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i)
        v = v * 10 + static_cast<uint64_t>(p[i] - '0');
    static_assert(kCifrasBloque == 8, "the split at 8 digits gives the same value as one number");
    // Negating while still unsigned lets "-9223372036854775808" through without signed overflow.
    return static_cast<int64_t>(neg ? 0 - v : v);
}

int32_t Hexa_A_Int(const char* text) {
    if (!text) return 0;
    // Only the low 32 bits remain, so "FFFFFFFF" gives -1.
    return static_cast<int32_t>(static_cast<uint32_t>(LeeHex(text, LongitudHex(text))));
}

int64_t Hexa_A_Int64(const char* text) {
    if (!text) return 0;
    const size_t n = LongitudHex(text);
    if (n <= static_cast<size_t>(kHexPalabra)) return static_cast<int64_t>(LeeHex(text, n));
    // The last 8 digits form the low word and those before them the high word: "123456789" splits
    // into 1 and 23456789. Beyond 16 digits only the last 16 count.
    const uint64_t alta = LeeHex(text, n - kHexPalabra);
    const uint64_t baja = LeeHex(text + n - kHexPalabra, kHexPalabra);
    return static_cast<int64_t>((alta << 32) | baja);
}

void Anyade_Checksum_XOR(DString& sentence) {
    // Capitals come first because the checksum must match the bytes finally in the sentence. Every
    // byte counts, a leading "$" included: "Ab" becomes "AB", 0x41 ^ 0x42 is 0x03, and the result
    // is "AB*03".
    sentence.A_Mayusculas();
    unsigned char x = 0;
    const char* s = sentence.c_str();
    for (int i = 0, n = sentence.strlen(); i < n; ++i)
        x = static_cast<unsigned char>(x ^ static_cast<unsigned char>(s[i]));
    char buf[8];
    std::snprintf(buf, sizeof buf, "*%02X", x);
    sentence << buf;
}

// Digits and the first 22 capitals, with 0, 1, L and O replaced by W, X, Y and Z.
const char kSimbolosTexto32[33] = "WX23456789ABCDEFGHIJKYMNZPQRSTUV";

bool Codifica_Texto32(const unsigned char* bytes, DString& out, int length) {
    out.Vacia();
    // This must precede the strlen below, which cannot take null. Null bytes thus give an empty
    // text.
    if (!bytes) length = 0;
    if (length < 0) length = static_cast<int>(std::strlen(reinterpret_cast<const char*>(bytes)));
    std::string hex;
    hex.reserve(static_cast<size_t>(length) * 2 + kGrupoHex);
    static const char kHex[] = "0123456789ABCDEF";
    for (int i = 0; i < length; ++i) {
        hex.push_back(kHex[bytes[i] >> 4]);
        hex.push_back(kHex[bytes[i] & 0xF]);
    }
    // Pairs of zeros are added, so the length ends at a multiple of 10. A single byte FF becomes
    // FF00000000, two groups, and the text "VSWWWWWW".
    while (hex.size() % kGrupoHex != 0)
        hex += "00";
    // Groups from the end, each put in front: the symbols keep the order of the bytes.
    std::string text(hex.size() / kGrupoHex * kSimbolosGrupo, ' ');
    for (size_t g = 0; g < hex.size() / kGrupoHex; ++g) {
        uint32_t v = static_cast<uint32_t>(LeeHex(hex.c_str() + g * kGrupoHex, kGrupoHex));
        // The lowest 5 bits belong to the last symbol, so each group is filled from right to left.
        for (int k = kSimbolosGrupo - 1; k >= 0; --k) {
            text[g * kSimbolosGrupo + static_cast<size_t>(k)] = kSimbolosTexto32[v & 31];
            v >>= 5;
        }
    }
    out << text.c_str();
    return true;
}

bool Texto_Version_SO(DString& out) {
    out << "Version not supported";
    return false;
}

// ---- TWave ----

bool TWave::Para() {
    if (parado) return true;
    // Set before the device calls: a repeated call returns true at once, even if the first one
    // failed.
    parado = true;
    if (!dispositivo) return true;
    // The reset makes the device give back its buffer; a header still queued cannot be unprepared.
    // Both results are stored first, so a failed reset does not skip the second call.
    const bool reset = orvan_platform::WaveOutReset(dispositivo);
    const bool unprepared = orvan_platform::WaveOutUnprepareHeader(dispositivo, &cabecera);
    return reset && unprepared;
}

bool TWave::Cierra() {
    // The order matters: playback stops and the device closes before the buffers it reads from are
    // freed.
    bool ok = Para();
    if (dispositivo && !orvan_platform::WaveOutClose(dispositivo)) ok = false;
    // The handle is dropped even when closing failed. With all pointers null, a second call, such
    // as the destructor's after an explicit Cierra, does nothing.
    dispositivo = nullptr;
    std::free(buffer1);
    std::free(buffer2);
    buffer1 = nullptr;
    buffer2 = nullptr;
    return ok;
}
