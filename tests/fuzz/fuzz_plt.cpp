// Feeds the OziExplorer track reader a file: whatever it reads lies in the world (latitude within 90 and
// longitude within 180 degrees), a failure says why, and reading the first point only never gives more
// than one point.
#include <cmath>

#include "fuzz_support.h"
#include "tracks/tracks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadDatums();
    const std::string ruta = fuzz::WriteFile("in.plt", std::string_view(reinterpret_cast<const char*>(data), size));
    TTrack t;
    DString error;
    const bool ok = t.Lee_PLT(TStringNomFitx(ruta.c_str()), error, nullptr, false);
    FUZZ_CHECK(ok || error.strlen() > 0, "a failed read said nothing");
    for (int i = 0; i < t.NumPuntos(); ++i) {
        const TPuntVol* p = t.Punto(i);
        FUZZ_CHECK(p->punto.Rellenado(), "a point without a position");
        FUZZ_CHECK(std::fabs(p->punto.Latitud()) <= 90.0 + 1e-6 && std::fabs(p->punto.Longitud()) <= 180.0 + 1e-6,
                   "a point outside the world");
        FUZZ_CHECK(p->punto.altitude == -9999.0f || p->punto.altitude >= -300.0f, "an altitude below the floor");
    }
    TTrack uno;
    uno.Lee_PLT(TStringNomFitx(ruta.c_str()), error, nullptr, true);
    FUZZ_CHECK(uno.NumPuntos() <= 1, "more than the first point");
    return 0;
}
