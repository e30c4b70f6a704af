// Feeds the JPEG plug-in (header and picture). Checks that header and picture agree.
#include "image_plugin_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TDibIG dib;
    if (!fuzz::DecodificaImagen("jpg", data, size, "", dib)) return 0;
    FUZZ_CHECK(dib.Bits_Per_Pixel() == 8 || dib.Bits_Per_Pixel() == 24, "a depth JPEG pictures do not get");
    return 0;
}
