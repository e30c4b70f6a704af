// Feeds the PNG plug-in (header and picture). Checks that header and picture agree and that a picture
// read is written and read back with the same pixels.
#include <cstring>

#include "image_plugin_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TDibIG dib;
    if (!fuzz::DecodificaImagen("png", data, size, "", dib)) return 0;
    TPlugInImagen* png = TListaMapasPlugIn::Inst().PlugInDe("png");
    const std::string path = fuzz::Path("back.png");
    DString error;
    FUZZ_CHECK(png->Guarda(dib, path.c_str(), error, nullptr), error.c_str());
    std::vector<uint8_t> bytes;
    FUZZ_CHECK(LeeFicheroImagen(path.c_str(), bytes, int64_t(1) << 30, error, nullptr), error.c_str());
    TDibIG back;
    FUZZ_CHECK(png->Lee(bytes.data(), bytes.size(), "", back, error, nullptr), error.c_str());
    FUZZ_CHECK(back.Width() == dib.Width() && back.Height() == dib.Height() &&
                   back.Bits_Per_Pixel() == dib.Bits_Per_Pixel(),
               "size or depth changed on the way back");
    const int h = -dib.Height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < dib.Width(); ++x)
            FUZZ_CHECK(back.GetPixel(x, y) == dib.GetPixel(x, y), "a colour changed on the way back");
    return 0;
}
