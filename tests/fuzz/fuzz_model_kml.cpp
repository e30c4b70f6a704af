// Feeds the KML model reader, which only checks that the file opens: any input gives true and an
// empty model.
#include "model_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TObjeto3D modelo;
    DString error;
    FUZZ_CHECK(fuzz::LeeModelo(data, size, "kml", modelo, error), "an existing file was not opened");
    FUZZ_CHECK(modelo.NumElementos() == 0 && error.is_null(), "the reading changed the model or reported");
    return 0;
}
