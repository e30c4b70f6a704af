// Small system helpers shared by many subsystems: message box and library loading with 8-bit texts, storage
// cards, the cached battery status, 64-bit and hexadecimal number text, the "*hh" checksum suffix, the compact
// 32-symbol text of bytes, the wave-out wrapper, the operating-system version text, the busy-flag guard and
// the trivial bodies that many virtual slots share. The platform side is in platform/system_services.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/dstring.h"
#include "platform/system_services.h"

// Shows the system message box; both texts are in the program code page. The pressed button, 0 when no
// message box could be shown: the caption and text then go to the program log (to the standard error
// without one), after kMensajeNoMostrado.
int MessageBoxStr(void* window, const char* text, const char* caption, uint32_t flags);
constexpr const char* kMensajeNoMostrado = "No message box could be shown: ";
// Loads a shared library by its 8-bit file name; null on failure.
void* LoadLibraryStr(const char* file);

// ---- Storage cards ----

// What the enumeration tells of one card.
struct TFindDataFlashCard {
    DString cFileName; // the card's folder name
    DString ruta;      // its full path
};

// A running enumeration of the storage cards; owned by the caller.
class TBusquedaFlashCard {
public:
    explicit TBusquedaFlashCard(std::vector<orvan_platform::StorageCard> cards) : tarjetas(std::move(cards)) {}
    bool Siguiente(TFindDataFlashCard& fd);

private:
    std::vector<orvan_platform::StorageCard> tarjetas;
    size_t siguiente = 0;
};

// The first storage card, or null when there is none.
std::unique_ptr<TBusquedaFlashCard> ShellFindFirstFlashCard(TFindDataFlashCard& fd);
// The next card of the same enumeration; false at the end.
bool ShellFindNextFlashCard(TBusquedaFlashCard* search, TFindDataFlashCard& fd);

// ---- Battery ----

// The last battery reading; owned by the caller, which passes it to every call.
struct TCacheBateria {
    uint32_t tick = 0; // tick of the last reading; 0 = never read
    bool ac = false;
    bool resultado = false;
    int32_t porcentaje = 0;
};

// Battery states of Estado_Bateria.
enum : int {
    kBateriaAlta = 0,
    kBateriaBaja = 1,
    kBateriaCritica = 2,
    kBateriaCargando = 3,
    kBateriaNinguna = 4,
    kBateriaDesconocida = 5,
};

// Within 2000 ms of the last reading the cached answer (state 5); else reads the power status. False (AC off,
// 0 %) when it cannot be read.
bool Estado_Bateria(TCacheBateria& cache, bool& ac, int& porcentaje, int& estado);

// ---- Number text ----

// Optional "-", then the decimal digits up to the first other character; null or empty gives 0.
int64_t atoi64(const char* text);
// Hexadecimal digits up to the first other character.
int32_t Hexa_A_Int(const char* text);
// The same for up to 16 digits (the last 8 the low word); null gives 0.
int64_t Hexa_A_Int64(const char* text);

// Capitalises the sentence and appends "*" and the exclusive-or of its bytes as "%02X".
void Anyade_Checksum_XOR(DString& sentence);

// The 32 symbols of Codifica_Texto32: digits and capitals without 0, 1, L and O.
extern const char kSimbolosTexto32[33];
// The bytes (length -1: up to the first zero) as hexadecimal digits padded with "00" to a multiple of 5,
// each 5 digits (20 bits) written as 4 symbols, most significant first. Always true.
bool Codifica_Texto32(const unsigned char* bytes, DString& out, int length = -1);

// The operating-system version is not available here: appends "Version not supported", false.
bool Texto_Version_SO(DString& out);

// ---- Wave output ----

// The wave-out device of the sound thread (guidance). The sound layer opens the device and fills the buffers
// (allocated with malloc); this class stops and closes them. One thread at a time.
class TWave {
public:
    TWave() = default;
    TWave(const TWave&) = delete;
    TWave& operator=(const TWave&) = delete;
    virtual ~TWave() { Cierra(); }

    // Stops playing: true at once when stopped; else resets the device and unprepares the header.
    bool Para();
    // Stops, closes the device and frees both buffers.
    bool Cierra();

    uint32_t palabras[3] = {};
    uint8_t formato[24] = {};
    uint8_t* buffer1 = nullptr;
    uint8_t* buffer2 = nullptr;
    uint32_t palabras2[2] = {};
    void* dispositivo = nullptr;
    orvan_platform::WaveHeader cabecera;
    orvan_platform::WaveHeader cabecera2;
    bool parado = true;
    bool bandera = false;
};

// Clears a busy flag when the scope ends; the owner sets the flag itself.
class TBusyFlagGuard {
public:
    explicit TBusyFlagGuard(bool* flag) : flag_(flag) {}
    TBusyFlagGuard(const TBusyFlagGuard&) = delete;
    TBusyFlagGuard& operator=(const TBusyFlagGuard&) = delete;
    ~TBusyFlagGuard() {
        if (flag_) *flag_ = false;
    }

private:
    bool* flag_;
};

// Shared trivial bodies of virtual slots.
inline bool ReturnFalse() {
    return false;
}
inline bool ReturnTrue() {
    return true;
}
template <class T> T* ReturnThis(T* self) {
    return self;
}
