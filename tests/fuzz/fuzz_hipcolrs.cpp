// Feeds the colour ramp a ramp file ("hipcolrs"). A file is read whole or refused with a message, and a
// refused one leaves the ramp as it was; both lookups answer for any value afterwards.
#include <mutex>
#include <string>

#include "fuzz_support.h"
#include "graphics/color_ramp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string ruta =
        fuzz::WriteFile("ramp.hipcolrs", std::string_view(reinterpret_cast<const char*>(data), size));
    TColorVariableHipsometrico r;
    r.SetDefault();
    const int antes = r.NumColores();
    DString error;
    const bool ok = r.Lee(TStringNomFitx(ruta.c_str()), error);
    FUZZ_CHECK(ok || !error.IsEmpty(), "a refused file gives no message");
    FUZZ_CHECK(ok || r.NumColores() == antes, "a refused file changed the ramp");
    for (double v : {-1e9, -10.0, 0.0, 0.5, 1.0, 500.0, 1e9})
        (void)r.ColorDeValor(v);
    std::lock_guard<std::recursive_mutex> l(r.Bloqueo());
    r.Prepara_Tablas();
    for (int v : {-2147483647, -1, 0, 1, 500, 2147483647})
        (void)r.ColorDeValorEntero(v);
    r.SetRango(-5.0, 5.0);
    return 0;
}
