// Feeds the reader of the language cache ("idioma.fst"): the input is the cache of a private folder
// without a language file, which the definition then reads whatever its check values say. Checks that
// a refused cache leaves the definition's texts as they were (nothing half loaded).
#include <string>

#include "base/codepages.h"
#include "fuzz_support.h"
#include "language_definition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A load sets the program's code page: each input starts from the same one.
    SetProgramDefaultCodepage(kCodepageUTF8);
    const std::string carpeta = fuzz::FreshFolder("cache");
    fuzz::WriteFile("cache/idioma.fst", {reinterpret_cast<const char*>(data), size});

    TIdiomaFuzz def(carpeta);
    def.windows.Modifica_Linea(0, "kept");
    const std::string antes = def.Textos();
    DString error;
    if (!def.Carga(0, error)) FUZZ_CHECK(def.Textos() == antes, "a refused cache changed the texts");
    return 0;
}
