// Feeds the BMP reader (TDibIG::Read_BMP_FicheroZVK over a memory file, and the header peek of a BMP
// file). Checks that a bitmap read is written and read back with the same size, depth and pixels (a
// 16-bit bitmap in the program's own storage is written with 24 bits and keeps its colours).
#include <cstdlib>
#include <cstring>

#include "base/memory_file.h"
#include "fuzz_support.h"
#include "graphics/dib.h"

namespace {

// The same colour to the precision of 16-bit pixels (the low bits of each channel may be filled in).
bool MismoColor16(TColorIG a, TColorIG b) {
    return std::abs(a.Red() - b.Red()) <= 7 && std::abs(a.Green() - b.Green()) <= 7 &&
           std::abs(a.Blue() - b.Blue()) <= 7;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int ancho = 0, alto = 0, bits = 0;
    TDibIG::Lee_Cabecera_File_BMP(fuzz::WriteFile("image.bmp", {reinterpret_cast<const char*>(data), size}).c_str(),
                                  ancho, alto, bits);

    TFicheroZVKdatos in(TFicheroZVK::kLee | TFicheroZVK::kBinario, data, static_cast<int32_t>(size));
    TDibIG dib;
    DString error;
    if (!dib.Read_BMP_FicheroZVK(in, true, error, nullptr)) return 0;
    FUZZ_CHECK(dib.Width() > 0 && dib.Height() != 0, "a bitmap read without pixels");

    TFicheroZVKdatos out(TFicheroZVK::kEscribe | TFicheroZVK::kBinario, 0);
    FUZZ_CHECK(dib.Save_BMP_FicheroZVK(out, true, nullptr), "a bitmap read could not be written");
    int32_t len = 0;
    uint8_t* bytes = out.Cierra_Retornando_Ptr(len);
    TFicheroZVKdatos again(TFicheroZVK::kLee | TFicheroZVK::kBinario, bytes, len);
    TDibIG back;
    FUZZ_CHECK(back.Read_BMP_FicheroZVK(again, true, error, nullptr), error.c_str());
    FUZZ_CHECK(back.Width() == dib.Width() && back.Height() == dib.Height(), "size changed on the way back");
    if (back.Bits_Per_Pixel() != dib.Bits_Per_Pixel()) {
        // 16-bit pixels of the program's own storage are written as 24-bit ones, blue first as the file
        // has them, and read back marked so: the colours survive.
        FUZZ_CHECK(dib.Bits_Per_Pixel() == 16 && back.Bits_Per_Pixel() == 24, "depth changed on the way back");
        const int alto = dib.Height() < 0 ? -dib.Height() : dib.Height();
        for (int y = 0; y < alto; ++y)
            for (int x = 0; x < dib.Width(); ++x) {
                FUZZ_CHECK(MismoColor16(back.GetPixel(x, y), dib.GetPixel(x, y)), "a colour changed on the way back");
            }
    } else {
        FUZZ_CHECK(back.BitsSize() == dib.BitsSize() &&
                       std::memcmp(back.GetBits(), dib.GetBits(), static_cast<size_t>(dib.BitsSize())) == 0,
                   "pixels changed on the way back");
    }
    std::free(bytes);
    return 0;
}
