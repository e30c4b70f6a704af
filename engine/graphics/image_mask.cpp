// Loading of icons with their transparent colour and the laying of one image over another.
#include "graphics/image_mask.h"

#include <cstdint>

#include "base/buffered_file.h"
#include "base/file_utils.h"

// Makes images with a transparency plane from a copy, a blank bitmap or a file, and merges two of
// them. Both readers end with Crea_Alphas_RightBottom(-1), once the pixels are in place. Lee reads
// into a temporary image and swaps it in only on success, so a failed read keeps the earlier
// pixels.
TDibIGyMask::TDibIGyMask(const TDibIG& source) {
    TDibIG::Asigna(source, false);
}

TDibIGyMask::~TDibIGyMask() {
    TDibIGformat::Deletea();
}

void TDibIGyMask::Asigna(const TDibIG& source) {
    TDibIG::Asigna(source, false);
}

bool TDibIGyMask::Crea(int width, int height, int bits, bool withPlane) {
    if (!TDibIG::Crea(width, height, bits, 0, nullptr, false)) return false;
    if (withPlane) CreaAlphaBuffer();
    return true;
}

bool TDibIGyMask::LeeBMP(TFicheroZVK& file) {
    DString error;
    if (!Read_BMP_FicheroZVK(file, true, error, nullptr)) return false;
    Crea_Alphas_RightBottom(-1);
    return true;
}

bool TDibIGyMask::Lee(const TStringNomFitx& name, DString& error) {
    nombre = name;
    TDibIGformat tmp;
    if (!TFitxUtils::Verifica_Existencia_Archivo(name)) {
        // A name that is no file on disk may still be a member of a "btrk" container or a web
        // address; those go on to the reader.
        TStringNomFitx container(name.MainFile().c_str());
        bool attempt = container.es_extension("btrk") || name.Es_URL_http();
        if (!attempt) {
            TFicheroZVK::ComposeStringError(&error, false, name.c_str());
            return false;
        }
    }
    if (!tmp.Lee(name, error, nullptr, nullptr)) return false;
    Swap(tmp);
    nombre = name;
    Crea_Alphas_RightBottom(-1);
    return true;
}

void TDibIGyMask::Superpone(TDibIGyMask& other) {
    if (!(Rect() == other.Rect())) return;
    ConvertDIB_16xAlpha(false);
    other.ConvertDIB_16xAlpha(false);
    // Taken after both conversions, since these may replace the buffers.
    uint8_t* plane = GetAlphaBuffer();
    uint8_t* otherPlane = other.GetAlphaBuffer();
    uint8_t* bits = GetBits();
    uint8_t* otherBits = other.GetBits();
    if (!plane || !otherPlane || !bits || !otherBits || IsNative() || other.IsNative()) return;
    if (Bits_Per_Pixel() != 16 || other.Bits_Per_Pixel() != 16) return;
    int64_t words = int64_t(BitsSize()) / 2;
    // The loop runs over this image's words, so the other must have at least as many.
    if (int64_t(other.BitsSize()) / 2 < words) return;
    static constexpr uint32_t kMasks[3] = {0xF800u, 0x07E0u, 0x001Fu};
    for (int64_t i = 0; i < words; i++) {
        uint32_t c = uint32_t(bits[2 * i]) | uint32_t(bits[2 * i + 1]) << 8;
        uint32_t e = uint32_t(otherBits[2 * i]) | uint32_t(otherBits[2 * i + 1]) << 8;
        uint32_t t = otherPlane[i];
        uint32_t r = 0;
        // Each channel is blended where it lies in the word, and the mask cuts off the fraction.
        // With t = 128, blue 31 over blue 0 gives 31 * 128 >> 8 = 15.
        for (uint32_t m : kMasks)
            r |= (((c & m) * t + (e & m) * (255 - t)) >> 8) & m;
        bits[2 * i] = uint8_t(r);
        bits[2 * i + 1] = uint8_t(r >> 8);
        // The two transparencies multiply, and adding 255 keeps the ends exact: 255 with 255 stays
        // 255, 0 with anything stays 0, and 128 with 128 gives 64.
        plane[i] = uint8_t((uint32_t(plane[i]) * t + 255) >> 8);
    }
    Modificado();
}
