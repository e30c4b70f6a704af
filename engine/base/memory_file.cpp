// The memory file: the virtual transfers of TFicheroZVK over a growing heap block.
#include "base/memory_file.h"

#include <cstdlib>
#include <cstring>

namespace {

// Treats one memory block as a file: capacidad is the room it has, longitud the bytes in use and
// posicion the place of the next read or write. PonTokenBin has ActuLenMax enlarge the block
// before it copies, while reads stop at longitud. propio decides both who frees the block and
// whether it may grow, so borrowed bytes can be read but a non-empty write to them throws.
constexpr int64_t kCrecimientoBase = 1000; // added to every growth request

} // namespace

TFicheroZVKdatos::TFicheroZVKdatos(uint32_t m, int32_t growth) {
    modo = m;
    buffer = static_cast<uint8_t*>(std::malloc(kCapacidadInicial));
    if (!buffer) throw "Error in TFicheroZVKdatos::ActuLenMax tr=1";
    capacidad = kCapacidadInicial;
    propio = true;
    crecimiento = growth > 0 ? growth : 0;
}

TFicheroZVKdatos::TFicheroZVKdatos(uint32_t m, const void* data, int32_t length) {
    modo = m;
    buffer = static_cast<uint8_t*>(const_cast<void*>(data));
    longitud = data && length > 0 ? length : 0;
}

TFicheroZVKdatos::~TFicheroZVKdatos() {
    if (propio) std::free(buffer);
}

void TFicheroZVKdatos::Set_Datos_Lectura(void* data, int32_t length, bool owned) {
    buffer = static_cast<uint8_t*>(data);
    longitud = data && length > 0 ? length : 0;
    propio = owned;
    // Zero capacity makes the next non-empty write go through ActuLenMax, which moves owned bytes
    // to a larger block and throws for borrowed ones.
    capacidad = 0;
    posicion = 0;
}

uint8_t* TFicheroZVKdatos::Cierra_Retornando_Ptr(int32_t& length) {
    uint8_t* p = buffer;
    length = longitud;
    buffer = nullptr;
    propio = false;
    capacidad = longitud = posicion = 0;
    return p;
}

uint8_t* TFicheroZVKdatos::Vacia_Retornando_Ptr(int32_t& length) {
    length = longitud;
    longitud = posicion = 0;
    return buffer;
}

// A zero byte and a read past the end both return 0; only eof tells them apart.
char TFicheroZVKdatos::fgetc_dir() {
    if (posicion < longitud) return static_cast<char>(buffer[posicion++]);
    // One step past the end marks the failed read, so that eof turns true.
    if (posicion == longitud) ++posicion;
    return 0;
}

bool TFicheroZVKdatos::Posicionate(int32_t pos) {
    pendientes.clear();        // given back at the old position
    if (pos < 0) return false; // a negative position would address memory before the block
    if (pos <= longitud) posicion = pos;
    return true;
}

void TFicheroZVKdatos::ActuLenMax(int64_t needed) {
    if (capacidad >= needed) return;
    if (!propio) throw "Error, en TFicheroZVKdatos::ActuLenMax";
    // The sum is 64-bit, so it can't wrap before the INT32_MAX test. Rounding down to a multiple
    // of 4 loses at most 3 of the 1000 spare bytes: needed 1001 with no growth gives 2001 / 4 * 4
    // = 2000.
    int64_t nueva = (needed + crecimiento + kCrecimientoBase) / 4 * 4;
    uint8_t* bloque = nueva <= INT32_MAX ? static_cast<uint8_t*>(std::malloc(static_cast<size_t>(nueva))) : nullptr;
    if (!bloque) {
        DString e("Error in TFicheroZVKdatos::ActuLenMax tr=");
        e << 1 << " siz= " << static_cast<long long>(nueva) << " nuevo= " << 0 << " tamany= " << longitud;
        throw e;
    }
    // The old block is freed only after the copy, so a failed allocation above leaves the contents
    // intact.
    if (longitud > 0) std::memcpy(bloque, buffer, static_cast<size_t>(longitud));
    std::free(buffer);
    buffer = bloque;
    capacidad = static_cast<int32_t>(nueva);
}

bool TFicheroZVKdatos::PonTokenBin(const void* data, int32_t n, TMonitorProc*, int32_t) {
    if (n < 0 || (n > 0 && !data)) return false;
    if (n == 0) return true;
    if (posicion > longitud) posicion = longitud; // past the end only after a failed read
    ActuLenMax(static_cast<int64_t>(posicion) + n);
    std::memcpy(buffer + posicion, data, static_cast<size_t>(n));
    posicion += n;
    // Overwriting inside the contents keeps the length: with longitud 10, 5 bytes written at 2
    // leave it at 10, and at 8 raise it to 13.
    if (posicion > longitud) longitud = posicion;
    return true;
}

bool TFicheroZVKdatos::LeeTokenBin(void* data, int32_t n, TMonitorProc*, int32_t, int32_t* count) {
    if (count) *count = 0;
    if (n < 0 || (n > 0 && !data)) return false;
    // Pushed-back characters are read first.
    const int32_t tomados = n > 0 ? TomaPendientes(data, n) : 0;
    if (tomados == n && n > 0) {
        if (count) *count = n;
        return true;
    }
    if (tomados > 0) {
        int32_t resto = 0;
        bool ok = LeeTokenBin(static_cast<char*>(data) + tomados, n - tomados, nullptr, 0, &resto);
        if (count) *count = tomados + resto;
        return ok;
    }
    // All or nothing: a request beyond the end zeroes the destination and leaves posicion alone.
    // After 2 pushed-back characters of 6 wanted, with 3 bytes left, the result is false and count
    // is 2.
    if (static_cast<int64_t>(posicion) + n > longitud) {
        std::memset(data, 0, static_cast<size_t>(n));
        return false;
    }
    if (n > 0) std::memcpy(data, buffer + posicion, static_cast<size_t>(n));
    posicion += n;
    if (count) *count = n;
    return true;
}
