// Feeds the 3DI model reader: any input is read as a 3DI file and the model drawn. A failed reading
// always says why, and the drawing keeps the matrix stack balanced.
#include "model_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TObjeto3D modelo;
    DString error;
    const bool ok = fuzz::LeeModelo(data, size, "3di", modelo, error);
    FUZZ_CHECK(ok || !error.is_null(), "a failed reading gave no error text");
    fuzz::DibujaModelo(modelo);
    return 0;
}
