// Feeds the kind-by-extension decision with arbitrary file names (the first byte picks the hint and the
// folder test). Checks that a kind already known is returned and that the answer is a known code or -1.
#include <string>

#include "fuzz_support.h"
#include "model/interfaces/element_types.h"
#include "model/dataset/file_kinds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int hint = data[0] & 7;
    const bool sin_carpeta = (data[0] & 8) != 0;
    std::string nombre(reinterpret_cast<const char*>(data + 1), size - 1);
    nombre = nombre.substr(0, nombre.find('\0'));
    TStringNomFitx f(nombre.c_str());
    const int t = FileKindByExtension(f, -1, hint, sin_carpeta);
    FUZZ_CHECK(t >= -1 && t <= 255, "a kind outside the type codes");
    FUZZ_CHECK(FileKindByExtension(f, OBJ_MAPA, hint, sin_carpeta) == OBJ_MAPA, "a known kind was not kept");
    return 0;
}
