// Feeds the file-type declaration a format plug-in returns ("code|description|extension|..."): checks
// that every entry kept has a code the host knows and that a field never swallows a separator.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "maps/format_plugins.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string texto(reinterpret_cast<const char*>(data), size);
    const auto tipos = TFormatMapaPlugIn::LeeDeclaracion(texto.c_str());
    size_t campos = 1;
    for (const char* p = texto.c_str(); *p; ++p)
        campos += *p == '|';
    if (tipos.size() > campos / 3) std::abort();
    for (const TTipotFitxPlugIn& t : tipos) {
        if (t.codigo < 1 || t.codigo > 12 || t.codigo == 4 || t.codigo == 5 || t.codigo == 7) std::abort();
        if (std::strchr(t.descripcion.c_str(), '|') || std::strchr(t.extension.c_str(), '|')) std::abort();
    }
    return 0;
}
