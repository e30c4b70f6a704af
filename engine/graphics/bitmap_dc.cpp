// Off-screen device bitmaps over our memory-device layer, and the bit-field masks of bitmap headers.
#include "graphics/bitmap_dc.h"

#include <cstdlib>

namespace {
// Red takes the top five bits (11 to 15), green the middle six and blue the low five.
constexpr uint32_t kMascaras565[3] = {0xF800, 0x07E0, 0x001F};
constexpr uint32_t kMascaras888[3] = {0xFF0000, 0xFF00, 0xFF};
} // namespace

bool PonMascarasBitfields(uint32_t masks[3], int bits) {
    const uint32_t* m = nullptr;
    if (bits == 16)
        m = kMascaras565;
    else if (bits == 24 || bits == 32)
        m = kMascaras888;
    else
        return false;
    for (int i = 0; i < 3; ++i)
        masks[i] = m[i];
    return true;
}

// Compression changes only once the masks are filled, so an 8-bit header keeps the kBiRgb that
// CreaDIB gave it.
void PonBitfields(orvan_platform::BitmapInfo& info) {
    if (PonMascarasBitfields(info.masks, info.header.bitCount)) info.header.compression = orvan_platform::kBiBitfields;
}

void TBitmapDCIG::Vacia() {
    hdc = nullptr;
    hbitmap = nullptr;
    bits = nullptr;
    width = height = bits_per_pixel = 0;
}

// The device goes first because the bitmap is still selected into it. Nulling the handles lets the
// destructor and both creators call this repeatedly.
void TBitmapDCIG::Libera() {
    if (hdc) orvan_platform::DeleteDC(hdc);
    if (hbitmap) orvan_platform::DeleteObject(hbitmap);
    hdc = nullptr;
    hbitmap = nullptr;
    bits = nullptr;
}

bool TBitmapDCIG::CreaCompatible(orvan_platform::MemoryDC* dc, int32_t w, int32_t h) {
    Libera();
    width = w;
    height = h;
    hdc = orvan_platform::CreateCompatibleDC(dc);
    if (!hdc) return false;
    // Our memory devices have no depth of their own: a compatible bitmap is a section at the screen's.
    orvan_platform::BitmapInfo info;
    info.header.width = w;
    info.header.height = h;
    info.header.bitCount = uint16_t(orvan_platform::ScreenBitsPerPixel());
    // A negative h only flips the row order, so the byte count takes its absolute value while the
    // header keeps the sign.
    info.header.sizeImage = uint32_t(orvan_platform::DibImageBytes(w, info.header.bitCount, std::abs(h)));
    PonBitfields(info);
    uint8_t* pixels = nullptr;
    hbitmap = orvan_platform::CreateDIBSection(hdc, info, &pixels);
    // On this failure hdc stays allocated until the next Libera.
    if (!hbitmap) return false;
    orvan_platform::SelectObject(hdc, hbitmap);
    return true;
}

bool TBitmapDCIG::CreaDIB(int32_t w, int32_t h, int32_t bpp) {
    Libera();
    width = w;
    height = h;
    bits_per_pixel = bpp;
    orvan_platform::MemoryDC* pantalla = orvan_platform::GetDC();
    hdc = orvan_platform::CreateCompatibleDC(pantalla);
    // Resolved before the header is filled, so the member holds the real depth that
    // CreaDIBSiCambia later compares.
    if (bits_per_pixel < 1) bits_per_pixel = orvan_platform::ScreenBitsPerPixel();
    bool ok = hdc != nullptr;
    if (ok) {
        orvan_platform::BitmapInfo info;
        info.header.width = w;
        info.header.height = h;
        info.header.bitCount = uint16_t(bits_per_pixel);
        info.header.compression = orvan_platform::kBiRgb;
        info.header.sizeImage = uint32_t(orvan_platform::DibImageBytes(w, bits_per_pixel, std::abs(h)));
        PonBitfields(info);
        hbitmap = orvan_platform::CreateDIBSection(hdc, info, &bits);
        ok = hbitmap != nullptr;
    }
    // Failures travel in ok instead of returning early, so the screen device is released on every
    // path.
    orvan_platform::ReleaseDC(pantalla);
    if (ok) orvan_platform::SelectObject(hdc, hbitmap);
    return ok;
}

bool TBitmapDCIG::CreaDIBSiCambia(int32_t w, int32_t h, int32_t bpp) {
    // Size alone proves nothing: after a failed CreaDIB(100, 50, 16) the sizes match but hbitmap
    // is null, so the same request tries again.
    if (hbitmap && hdc && w == width && h == height && bpp == bits_per_pixel) return true;
    return CreaDIB(w, h, bpp);
}
