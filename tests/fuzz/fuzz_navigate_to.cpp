// Feeds navigate-to addresses to their reader: an accepted address has finite coordinates in range, a
// known vehicle and mode or none, and a description without control characters.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "viewer/navigate_to.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string texto(reinterpret_cast<const char*>(data), size);
    TDireccionNavega d;
    if (!Lee_Direccion_Navega(texto.c_str(), d)) return 0;
    FUZZ_CHECK(std::isfinite(d.lat) && std::fabs(d.lat) <= 90.0, texto.c_str());
    FUZZ_CHECK(std::isfinite(d.lon) && std::fabs(d.lon) <= 180.0, texto.c_str());
    FUZZ_CHECK(d.vehiculo >= TDireccionNavega::kSinValor && d.vehiculo <= 2, texto.c_str());
    FUZZ_CHECK(d.modo >= TDireccionNavega::kSinValor && d.modo <= 1, texto.c_str());
    for (unsigned char c : d.descripcion)
        FUZZ_CHECK(c >= 0x20 && c != 0x7F, texto.c_str());
    return 0;
}
