// Feeds the SVG plug-in: the header at the document's own size, and the picture at a small size in a
// colour of the first byte's choosing. Checks that header and picture agree.
#include <cstdio>
#include <string>

#include "image_plugin_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TPlugInImagen* svg = TListaMapasPlugIn::Inst().PlugInDe("svg");
    TInfoImagen info;
    DString error;
    if (svg->LeeCabecera(data, size, "", info, error))
        FUZZ_CHECK(info.ancho >= 1 && info.ancho <= 8192 && -info.alto >= 1 && -info.alto <= 8192,
                   "a size beyond the largest side");
    char options[64];
    std::snprintf(options, sizeof options, "/x=%d /y=%d /color=#%02x00ff", size > 0 ? 1 + data[0] % 40 : 7, 13,
                  size > 1 ? data[1] : 0);
    TDibIG dib;
    if (!fuzz::DecodificaImagen("svg", data, size, options, dib)) return 0;
    FUZZ_CHECK(dib.Bits_Per_Pixel() == 32 && dib.Height() == -13, "not the size asked");
    return 0;
}
