// Feeds the text layer block reader (TCapasPolilineas::Lee_Texto, the "<Layers>" blocks of map
// definition and layer-style files): the input is cut into lines. What it reads is written as a binary
// layer file and read back to the same tree shape.
#include <string>
#include <string_view>

#include "base/byte_order.h"
#include "fuzz_support.h"
#include "layers/layer_files.h"

namespace {

int Cuenta(const TCapasPolilineas& s) {
    int n = s.capas.Count();
    for (int i = 0; i < s.capas.Count(); ++i)
        if (s.capas[i]->Subcapas()) n += Cuenta(*s.capas[i]->Subcapas());
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view texto(reinterpret_cast<const char*>(data), size);
    size_t pos = 0;
    TCapasPolilineasMain s;
    s.Lee_Texto(
        [&](std::string& linea) {
            if (pos >= texto.size()) return false;
            size_t fin = texto.find('\n', pos);
            if (fin == std::string_view::npos) fin = texto.size();
            linea.assign(texto.substr(pos, fin - pos));
            pos = fin + 1;
            return true;
        },
        0, &s.selector);
    std::string b;
    s.Graba_Fichero(b, 18, "");
    TCapasPolilineasMain r;
    DString error;
    ByteCursor c(reinterpret_cast<const uint8_t*>(b.data()), b.size());
    FUZZ_CHECK(r.Lee_Fichero_Bytes(c, error, true), "the layers read from text did not survive the binary file");
    FUZZ_CHECK(Cuenta(r) == Cuenta(s), "the tree changed on the round trip");
    return 0;
}
