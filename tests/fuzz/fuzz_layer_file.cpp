// Feeds the binary layer file reader (TCapasPolilineasMain::Lee_Fichero_Bytes, the "*.qlayb" files and
// the layer blocks embedded in vector maps), then the same bytes through a stream with the header and
// skip readers of the shared layer files. A file that reads is written back at version 18 and read
// again to the same tree shape.
#include <string>

#include "base/byte_order.h"
#include "base/memory_file.h"
#include "fuzz_support.h"
#include "layers/layer_files.h"

namespace {

// The number of layers of a tree, sub-layers included.
int Cuenta(const TCapasPolilineas& s) {
    int n = s.capas.Count();
    for (int i = 0; i < s.capas.Count(); ++i)
        if (s.capas[i]->Subcapas()) n += Cuenta(*s.capas[i]->Subcapas());
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TCapasPolilineasMain s;
    DString error;
    ByteCursor c(data, size);
    const bool ok = s.Lee_Fichero_Bytes(c, error, true);
    FUZZ_CHECK(ok || error.strlen() > 0 || s.capas.Count() == 0, "a failed read gave no reason");
    if (ok) {
        FUZZ_CHECK(c.Position() <= size, "the reader ran past the input");
        std::string b;
        s.Graba_Fichero(b, 18, "");
        TCapasPolilineasMain r;
        ByteCursor rc(reinterpret_cast<const uint8_t*>(b.data()), b.size());
        FUZZ_CHECK(r.Lee_Fichero_Bytes(rc, error, true), "a written file did not read back");
        FUZZ_CHECK(rc.Remaining() == 0, "the written file has bytes after its block");
        FUZZ_CHECK(Cuenta(r) == Cuenta(s), "the tree changed on the round trip");
        s.Escala_Maxima();
        s.Id_Libre();
        s.Usa_Transparencia();
    }

    TFicheroZVKdatos f(TFicheroZVK::kLee | TFicheroZVK::kBinario, data, int32_t(size));
    DString referencia;
    TCapasPolilineasMain::Lee_Cabecera(f, referencia);
    FUZZ_CHECK(f.PosActual64() == 0, "reading the header moved the stream");
    if (TCapasPolilineasMain::Salta_Bloque(f)) FUZZ_CHECK(f.PosActual64() <= int64_t(size), "skipped past the end");
    return 0;
}
