// Feeds SiRF bytes to the frame reader as a line delivers them (lying lengths, cut frames, bad checksums:
// a frame is at most 500 bytes and a failure names its error), and SiRF payloads (the input split into
// frames' payloads at each 0xA0 0xA2, as the frame reader hands them on) to the navigation and tracker
// decoders: a payload shorter than its message decodes nothing, and a decoded record holds a finite HDOP,
// altitude and speed, a course within a turn (or none) and a satellite list of at most 12 channels.
#include <algorithm>
#include <cmath>
#include <string>

#include "fuzz_support.h"
#include "gps/gps_state.h"
#include "gps/protocols/sirf_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadDatums();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TProtocolo_Sirf sirf;
    size_t pos = 0;
    const TProtocolo_Sirf::FuenteSirf fuente = [&](int n) {
        FUZZ_CHECK(n >= 0 && n <= TProtocolo_Sirf::kMaxLongitud, "a read past the largest frame");
        const size_t k = std::min(size_t(n), bytes.size() - pos);
        std::string r(bytes, pos, k);
        pos += k;
        return r;
    };
    while (pos < bytes.size()) {
        TPaqueteSirf p;
        TErrorPr error;
        if (sirf.Lee_Trama_Sirf(fuente, p, error)) {
            FUZZ_CHECK(p.datos.size() == p.longitud && p.longitud <= TProtocolo_Sirf::kMaxLongitud,
                       "a frame whose payload is not its length");
        } else {
            FUZZ_CHECK(!error.mensaje.IsEmpty(), "a failed frame without its error");
        }
    }
    size_t inicio = 0;
    while (inicio <= bytes.size()) {
        size_t fin = bytes.find("\xA0\xA2", inicio);
        if (fin == std::string::npos) fin = bytes.size();
        TPaqueteSirf p;
        p.datos = bytes.substr(inicio, fin - inicio);
        p.longitud = uint16_t(p.datos.size());
        TListaDatosGPS lista;
        const bool nav = TProtocolo_Sirf::Lee_Navegacion_Sirf(p, lista);
        FUZZ_CHECK(nav == (p.datos.size() >= 41), "a navigation payload decoded by its size");
        const TDatosGPSActual& d = *lista.Actual();
        FUZZ_CHECK(std::isfinite(d.hdop), "HDOP not finite");
        FUZZ_CHECK(std::isfinite(d.posicion.altitude), "altitude not finite");
        FUZZ_CHECK(d.velocidad == -1.0f || (d.velocidad >= 0.0f && std::isfinite(d.velocidad)), "speed");
        FUZZ_CHECK(d.rumbo == -1.0f || (d.rumbo >= 0.0f && d.rumbo < 6.2832f), "course outside a turn");
        // As the data read takes frames: a tracker message's channels marked by the last fix.
        sirf.Trata_Paquete_Sirf(p, lista, nullptr);
        if (TProtocolo_Sirf::Lee_Satelites_Sirf(p, lista)) {
            const std::string t = lista.Actual()->frasesSatelites.c_str();
            size_t comas = 0;
            for (const char c : t)
                comas += c == ',';
            FUZZ_CHECK(comas == 3 + 12 * 5, "a satellite list of twelve channels");
        }
        inicio = fin + 2;
    }
    Sirf_Segundos_UTC(int(size), double(size), double(size) * 1e6);
    return 0;
}
