// Feeds the VRML model reader: any input is read as a VRML file and the model drawn. Whatever the
// result, the model starts with the axis turn and the drawing keeps the matrix stack balanced.
#include "model_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TObjeto3D modelo;
    DString error;
    fuzz::LeeModelo(data, size, "wrl", modelo, error);
    FUZZ_CHECK(modelo.NumElementos() >= 1, "the model lost its axis turn");
    fuzz::DibujaModelo(modelo);
    return 0;
}
