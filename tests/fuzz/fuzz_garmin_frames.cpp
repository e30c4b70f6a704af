// Feeds the Garmin frame reader bytes as a serial line delivers them: every prefix goes through the
// completeness test, and a complete one is unstuffed and parsed. Failures must be protocol errors; a
// parsed packet, framed again, must read back equal.
#include <string>

#include "fuzz_support.h"
#include "gps/garmin/garmin_packets.h"
#include "gps/protocols/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (size_t n = 3; n <= bytes.size(); ++n) {
        const std::string prefijo = bytes.substr(0, n);
        int faltan = 0;
        try {
            if (!garmin::Trama_Completa(uint8_t(prefijo[2]), prefijo, faltan)) {
                FUZZ_CHECK(faltan > 0, "an incomplete frame that misses nothing");
                continue;
            }
            TPaqueteRx p;
            garmin::Lee_Trama(p, garmin::Quita_DLE(prefijo));
            FUZZ_CHECK(p.Longitud() <= 255, "more data than a size byte holds");
            TPaqueteRx q;
            garmin::Lee_Trama(q, garmin::Quita_DLE(garmin::Rellena_DLE(garmin::Construye_Trama(p))));
            FUZZ_CHECK(q == p, "a packet framed again reads back different");
        } catch (const TErrorPr& e) {
            FUZZ_CHECK(e.reintento == 1, e.mensaje.c_str());
        }
    }
    return 0;
}
