// Feeds the language file reader ("idioma.def": UTF-16 lines, sections, entries, variant tags) through
// a definition whose file and cache live in a private folder. Checks that the texts of a successful
// load come back unchanged from the cache it writes (a second definition that loads the same language).
#include <string>

#include "base/codepages.h"
#include "fuzz_support.h"
#include "language_definition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A load sets the program's code page: each input starts from the same one.
    SetProgramDefaultCodepage(kCodepageUTF8);
    const std::string carpeta = fuzz::FreshFolder("language");
    fuzz::WriteFile("language/idioma.def", {reinterpret_cast<const char*>(data), size});
    // The language follows the input, so that the second language of a seed is read as well.
    const int idioma = static_cast<int>(size % 3);

    TIdiomaFuzz def(carpeta);
    DString error;
    if (!def.Carga(idioma, error)) return 0;
    const std::string textos = def.Textos();

    TIdiomaFuzz cache(carpeta);
    FUZZ_CHECK(cache.Carga(idioma, error), error.c_str());
    FUZZ_CHECK(cache.Textos() == textos, "the cache gave other texts than the language file");
    FUZZ_CHECK(cache.IsRightToLeft() == def.IsRightToLeft(), "the cache changed the text direction");
    return 0;
}
