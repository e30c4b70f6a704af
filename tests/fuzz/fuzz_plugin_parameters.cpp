// Feeds the parameter text a format plug-in returns for an opened raster: checks that a refused text
// leaves the parameters as they were and that a kept palette holds at most 256 colours.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_support.h"
#include "maps/format_plugins.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string texto(reinterpret_cast<const char*>(data), size);
    TParamsPlugIn params;
    params.cache_dx = 12345;
    params.layer_scales = {3.0};
    DString error;
    if (!TFormatMapaPlugIn::LeeParametros(texto.c_str(), params, error)) {
        if (params.cache_dx != 12345 || params.layer_scales.size() != 1 || error.strlen() == 0) std::abort();
        return 0;
    }
    if (params.palette.size() > TFormatMapaPlugIn::kColoresPaletaMax) std::abort();
    return 0;
}
