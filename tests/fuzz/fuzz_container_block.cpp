// Feeds the attachment container's block of the binary element stream (and its text form) as the
// element stream's reader hands it over. The first byte chooses the stream version (low nibble, 0-15),
// the text form (bit 4) and the string length width (bits 5-6: 2, 1 or 4 bytes); the rest is the block.
#include <cstdint>
#include <string>

#include "base/memory_file.h"
#include "fuzz_support.h"
#include "model/elements/attachments.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t control = data[0];
    const bool texto = (control & 0x10) != 0;
    static const int32_t kAnchos[4] = {2, 1, 4, 2};
    TFicheroZVKdatos f(TFicheroZVK::kLee | (texto ? TFicheroZVK::kTexto : TFicheroZVK::kBinario), data + 1,
                       int32_t(size - 1));
    f.ancho_longitud = kAnchos[(control >> 5) & 3];
    TFicheroStreamElementoGPS contexto(&f);
    contexto.modo = texto ? 1 : 2;
    contexto.version = control & 0x0F;
    contexto.origen = "/fuzz/package";
    TContenedor c(nullptr);
    if (!c.LeeStream(contexto)) FUZZ_CHECK(!contexto.error.IsEmpty(), "a failed block gave no error");
    FUZZ_CHECK(f.PosActual() <= f.FileSize(), "read past the end of the block");
    c.Lista_Extensiones();
    c.MemoriaUsada();
    return 0;
}
