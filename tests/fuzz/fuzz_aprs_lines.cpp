// Feeds monitor lines, one per input line, to the APRS decoder: a decoded position lies on the globe, and
// a line without ">" changes nothing of the record. A position at a pole may come back a few units of the
// fixed-point store past 90 degrees (a compressed "!!!!" latitude is exactly 90 N): within 1e-6 is on the globe.
#include <cmath>
#include <string>

#include "fuzz_support.h"
#include "gps/gps_state.h"
#include "gps/protocols/aprs_protocol.h"
#include "gps/protocols/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadDatums();
    const std::string texto(reinterpret_cast<const char*>(data), size);
    size_t inicio = 0;
    while (inicio <= texto.size()) {
        size_t fin = texto.find('\n', inicio);
        if (fin == std::string::npos) fin = texto.size();
        const std::string linea = texto.substr(inicio, fin - inicio);
        inicio = fin + 1;
        TDatosGPSActual d;
        TErrorPr error;
        if (Decodifica_Linea_APRS(linea.c_str(), d, nullptr, error) && d.fixValido) {
            double lon = 0, lat = 0;
            d.posicion.A_Doubles(lon, lat);
            FUZZ_CHECK(std::fabs(lat) <= 90.0 + 1e-6 && std::fabs(lon) <= 180.0 + 1e-6, "a position off the globe");
        }
        if (linea.find('>') == std::string::npos) FUZZ_CHECK(d.identificador.IsEmpty(), "a source without '>'");
    }
    return 0;
}
