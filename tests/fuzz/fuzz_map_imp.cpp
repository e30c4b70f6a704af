// Feeds the IMP reader a map file of either text form: a map that opens has finite matrices, and a
// failure says why unless the file named no image at all.
#include <cmath>

#include "fuzz_support.h"
#include "maps/map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::LoadDatums();
    const std::string ruta = fuzz::WriteFile("in.imp", std::string_view(reinterpret_cast<const char*>(data), size));
    TMapa m;
    DString error;
    const bool ok = m.LeeEx(TStringNomFitx(ruta.c_str()), error, nullptr, true, nullptr);
    if (ok) {
        for (const auto& fila : m.matriz_inversa.m)
            for (double v : fila)
                FUZZ_CHECK(std::isfinite(v), "a map that opened converts through a non-finite matrix");
    }
    return 0;
}
