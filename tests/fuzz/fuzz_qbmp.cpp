// Feeds the QBMP reader (TDibIG::Lee_QBMP over a memory file, and the header peek of a QBMP file).
// Checks that a bitmap read is written and read back with the same size, depth, pixels, transparency
// plane and trailing text.
#include <cstdlib>
#include <cstring>

#include "base/memory_file.h"
#include "fuzz_support.h"
#include "graphics/dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int ancho = 0, alto = 0, bits = 0;
    TDibIG::Lee_Cabecera_File_QBMP(fuzz::WriteFile("image.qbmp", {reinterpret_cast<const char*>(data), size}).c_str(),
                                   ancho, alto, bits);

    TFicheroZVKdatos in(TFicheroZVK::kLee | TFicheroZVK::kBinario, data, static_cast<int32_t>(size));
    TDibIG dib;
    DString error;
    DString texto;
    if (!dib.Lee_QBMP(in, error, &texto)) return 0;
    FUZZ_CHECK(dib.Width() > 0 && dib.Height() != 0, "a bitmap read without pixels");

    TFicheroZVKdatos out(TFicheroZVK::kEscribe | TFicheroZVK::kBinario, 0);
    FUZZ_CHECK(dib.Guarda_QBMP(out, error, &texto), error.c_str());
    int32_t len = 0;
    uint8_t* bytes = out.Cierra_Retornando_Ptr(len);
    TFicheroZVKdatos again(TFicheroZVK::kLee | TFicheroZVK::kBinario, bytes, len);
    TDibIG back;
    DString texto_back;
    FUZZ_CHECK(back.Lee_QBMP(again, error, &texto_back), error.c_str());
    FUZZ_CHECK(back.Width() == dib.Width() && back.Height() == dib.Height(), "size changed on the way back");
    FUZZ_CHECK(back.Bits_Per_Pixel() == dib.Bits_Per_Pixel(), "depth changed on the way back");
    FUZZ_CHECK(back.BitsSize() == dib.BitsSize() &&
                   std::memcmp(back.GetBits(), dib.GetBits(), static_cast<size_t>(dib.BitsSize())) == 0,
               "pixels changed on the way back");
    FUZZ_CHECK((back.GetAlphaBuffer() != nullptr) == (dib.GetAlphaBuffer() != nullptr), "plane lost or made");
    FUZZ_CHECK(texto_back == texto, "text changed on the way back");
    std::free(bytes);
    return 0;
}
