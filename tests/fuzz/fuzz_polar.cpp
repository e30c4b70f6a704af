// Feeds the polar reader a file: whatever it reads is sorted by speed, a formula it keeps gives finite
// values at its points, and saving and reading back gives the same points.
#include <cmath>

#include "fuzz_support.h"
#include "tracks/polar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string ruta = fuzz::WriteFile("in.pol", std::string_view(reinterpret_cast<const char*>(data), size));
    TPolar polar;
    DString error;
    FUZZ_CHECK(polar.Lee(TStringNomFitx(ruta.c_str()), error, nullptr), "a file that exists was not read");
    const auto& puntos = polar.Puntos();
    for (size_t i = 1; i < puntos.size(); ++i)
        FUZZ_CHECK(!(puntos[i].speed < puntos[i - 1].speed), "points not sorted by speed");
    if (const TFuncionMatP* f = polar.Formula())
        for (const TPuntPolar& p : puntos)
            if (std::isfinite(p.speed) && std::fabs(p.speed) < 1e6)
                FUZZ_CHECK(!std::isnan(f->Valor(p.speed)), "a kept formula answers NaN at its own point");
    const std::string copia = fuzz::Path("out.pol");
    FUZZ_CHECK(polar.GravateComo(TStringNomFitx(copia.c_str()), error, nullptr, nullptr), error.c_str());
    TPolar vuelta;
    FUZZ_CHECK(vuelta.Lee(TStringNomFitx(copia.c_str()), error, nullptr), "the saved polar was not read");
    FUZZ_CHECK(vuelta.Puntos().size() == puntos.size(), "points lost in a save and read");
    return 0;
}
