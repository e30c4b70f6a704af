// Feeds MLR binary records and proprietary sentence bodies: the input cut into track records (18 bytes)
// and waypoint records (22 bytes) through their decoders, and taken whole as a "$PMLR" body for its
// checksum. A decoded point has a finite time and altitude within the 24-bit field's range, and a
// waypoint's name at most 6 characters.
#include <cmath>
#include <string>

#include "fuzz_support.h"
#include "gps/protocols/mlr_protocol.h"
#include "tracks/track_point.h"
#include "waypoints/waypoint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadDatums();
    for (size_t o = 0; o + kTamanyoPuntoMLR <= size; o += kTamanyoPuntoMLR) {
        TPuntVol p;
        Decodifica_Punto_MLR(data + o, p);
        FUZZ_CHECK(std::isfinite(p.tiempo), "time not finite");
        FUZZ_CHECK(std::fabs(p.punto.altitude) <= 1677721.6f, "altitude beyond the field");
    }
    for (size_t o = 0; o + kTamanyoBalizaMLR <= size; o += kTamanyoBalizaMLR) {
        TBaliza b;
        Decodifica_Baliza_MLR(data + o, b);
        FUZZ_CHECK(b.GetSubString(TBaliza::kNombre).strlen() <= 6, "a name longer than its field");
    }
    std::string cuerpo(reinterpret_cast<const char*>(data), size);
    cuerpo = cuerpo.substr(0, cuerpo.find('\0'));
    const DString frase = Frase_PMLR(cuerpo.c_str());
    FUZZ_CHECK(frase.strlen() == int(cuerpo.size()) + 6, "a checksum of four digits and CR LF");
    return 0;
}
