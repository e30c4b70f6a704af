// Feeds the IGC reader: every fix it keeps is a set point within the world, timed, and the track's
// summary counts them all; a failure adds no point and says why; what is read, written and read again
// keeps its fixes; the header-only reading keeps at most one fix.
#include <cmath>

#include "fuzz_support.h"
#include "tracks/igc_reader.h"
#include "tracks/igc_writer.h"
#include "tracks/tracks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TTrack t;
    DString error;
    int32_t rotos = -1;
    const bool ok = Lee_IGC_Texto(reinterpret_cast<const char*>(data), size, t, error, &rotos);
    FUZZ_CHECK(rotos >= 0, "the broken records were not counted");
    if (!ok) {
        FUZZ_CHECK(t.NumPuntos() == 0 && error.strlen() > 0, "a failed read added points or said nothing");
        return 0;
    }
    for (int i = 0; i < t.NumPuntos(); ++i) {
        const TPuntVol* p = t.Punto(i);
        FUZZ_CHECK(p->punto.Rellenado(), "a fix without a point");
        FUZZ_CHECK(p->Tiempo_Valido(), "a fix without a time");
        FUZZ_CHECK(std::fabs(p->punto.Latitud()) <= 90.0 + 1e-6 && std::fabs(p->punto.Longitud()) <= 180.0 + 1e-6,
                   "a fix outside the world");
    }
    TResumenTrack r;
    t.Resumen(r);
    FUZZ_CHECK(r.puntos == t.NumPuntos(), "the summary lost points");
    std::string escrito;
    FUZZ_CHECK(Guarda_IGC_2(t, escrito, error), error.c_str());
    TTrack vuelta;
    FUZZ_CHECK(Lee_IGC_Texto(escrito.data(), escrito.size(), vuelta, error), "our own log was not read");
    FUZZ_CHECK(vuelta.NumPuntos() == t.NumPuntos(), "fixes lost in a write and read");
    TTrack cabecera;
    TOpcionesLeeIGC op;
    op.solo_cabecera = true;
    FUZZ_CHECK(Lee_IGC_Texto(reinterpret_cast<const char*>(data), size, cabecera, error, nullptr, op),
               "the header-only reading failed where the whole reading did not");
    FUZZ_CHECK(cabecera.NumPuntos() <= 1, "the header-only reading kept more than one fix");
    return 0;
}
