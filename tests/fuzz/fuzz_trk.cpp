// Feeds the TRK reader: a failure says why; the points read lie in the world; what is read is written and
// read again with the same number of points; the header-only reading never keeps more points than the
// whole reading.
#include <cmath>
#include <string>

#include "fuzz_support.h"
#include "tracks/tracks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadDatums();
    const char* texto = reinterpret_cast<const char*>(data);
    TTrack t;
    DString error;
    if (!t.Lee_TRK_Texto(texto, size, "fuzz.trk", error, nullptr, false)) {
        FUZZ_CHECK(error.strlen() > 0, "a failed read said nothing");
        return 0;
    }
    for (int i = 0; i < t.NumPuntos(); ++i) {
        const TPuntoCoord& p = t.Punto(i)->punto;
        if (!p.Rellenado()) continue;
        FUZZ_CHECK(std::fabs(p.Latitud()) <= 90.0 + 1e-6 && std::fabs(p.Longitud()) <= 180.0 + 1e-6,
                   "a point outside the world");
    }
    DString escrito;
    FUZZ_CHECK(t.Texto_TRK(escrito, "fuzz.trk", nullptr), "our own text was not written");
    TTrack vuelta;
    FUZZ_CHECK(vuelta.Lee_TRK_Texto(escrito.c_str(), size_t(escrito.strlen()), "fuzz.trk", error, nullptr, false),
               error.c_str());
    FUZZ_CHECK(vuelta.NumPuntos() == t.NumPuntos(), "points lost in a write and read");
    TTrack cabecera;
    FUZZ_CHECK(cabecera.Lee_TRK_Texto(texto, size, "fuzz.trk", error, nullptr, true),
               "the header-only reading failed where the whole reading did not");
    FUZZ_CHECK(cabecera.NumPuntos() <= t.NumPuntos(), "the header-only reading kept more points");
    return 0;
}
