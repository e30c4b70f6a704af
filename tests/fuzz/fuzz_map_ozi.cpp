// Feeds the OziExplorer .MAP reader a file: a calibration read has at least two points, none off the
// earth, and a failure says why.
#include <cmath>

#include "fuzz_support.h"
#include "maps/map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadDatums();
    const std::string ruta = fuzz::WriteFile("in.map", std::string_view(reinterpret_cast<const char*>(data), size));
    TMapa m;
    DString error;
    const bool ok = m.Lee_OziMap(TStringNomFitx(ruta.c_str()), error);
    FUZZ_CHECK(ok || error.strlen() > 0, "a failed read said nothing");
    if (ok) {
        FUZZ_CHECK(m.puntos.size() >= 2, "a calibration of fewer than two points");
        for (const TPuntoCalibracion& p : m.puntos)
            if (p.coord.kind == kTipoGrados) FUZZ_CHECK(std::fabs(p.coord.y) <= 90.0, "a point off the earth");
    }
    return 0;
}
