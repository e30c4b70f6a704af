// Off-screen image and rasterizable bitmap of the drawing context (see imagen.h).
#include "graphics/imagen.h"

#include <cstdint>
#include <cstdlib>

#include "platform/dib_section.h"

namespace {

// The depth a request stands for: below 1, the screen's.
int32_t Profundidad(int32_t bits) {
    return bits < 1 ? orvan_platform::ScreenBitsPerPixel() : bits;
}

} // namespace

void TImagenIG::AjustaRasterizer() {
    // The rasterizer writes 16-bit pixels directly, so with another depth or no reachable pixels
    // there must be none.
    if (!bitmap.bits || bitmap.bits_per_pixel != 16) {
        rasterizer.reset();
        return;
    }
    if (!rasterizer) rasterizer = std::make_unique<TRasterizerZVK16s>();
    // An existing rasterizer is pointed at the current pixels again. The height's sign only gives
    // the row order, so its absolute value is passed.
    rasterizer->Init16(bitmap.width, std::abs(bitmap.height), kFormato565, reinterpret_cast<uint16_t*>(bitmap.bits));
}

bool TImagenIG::CreaCompatible(int32_t w, int32_t h, int32_t bits) {
    // The rasterizer must never outlive the pixels it points at.
    rasterizer.reset();
    bool ok = bitmap.CreaDIB(w, h, Profundidad(bits));
    // Clears what a failed creation left, so AjustaRasterizer finds no pixels and attaches
    // nothing.
    if (!ok) bitmap.Libera();
    AjustaRasterizer();
    return ok;
}

bool TImagenIG::CreaCompatibleSiCambia(int32_t w, int32_t h, int32_t bits, int) {
    int32_t depth = Profundidad(bits);
    // The depth was resolved first, so a request of 0 matches a bitmap of the screen's depth. The
    // height is compared with its sign: 100 and -100 are different bitmaps.
    if (bitmap.hbitmap && bitmap.hdc && bitmap.width == w && bitmap.height == h && bitmap.bits_per_pixel == depth) {
        if (!rasterizer) AjustaRasterizer();
        return true;
    }
    return CreaCompatible(w, h, depth);
}

bool TImagenIG::CreaCompatible_a_HDC(orvan_platform::MemoryDC* dc, int32_t w, int32_t h) {
    rasterizer.reset();
    bool ok = bitmap.CreaCompatible(dc, w, h);
    if (!ok) bitmap.Libera();
    return ok;
}

bool TDibIGrasterizable::Crea(int w, int h) {
    // INT32_MIN has no positive counterpart, so std::abs below could not handle it.
    if (w < 1 || h == 0 || h == INT32_MIN) return false;
    if (Width() != w || AHeight() != std::abs(h) || !GetBits() || Bits_Per_Pixel() != 16) {
        rasterizer_.reset();
        if (!TDibIG::Crea(w, -std::abs(h), 16, kFormato565, nullptr, true)) return false;
    }
    if (!rasterizer_) rasterizer_ = std::make_unique<TRasterizerZVK16s>();
    // Done even when the bitmap is kept, so the rasterizer follows the pixels' present address.
    rasterizer_->Init16(Width(), AHeight(), kFormato565, reinterpret_cast<uint16_t*>(GetBits()));
    return true;
}

bool TDibIGrasterizable::Crea(const TRectIG& r) {
    // Worked out in 64 bits: from -2000000000 to 2000000000 the width is 4000000000, which is
    // refused instead of overflowing an int.
    int64_t w = int64_t(r.right) - r.left, h = std::abs(int64_t(r.top) - r.bottom);
    if (w > INT32_MAX || h > INT32_MAX) return false;
    return Crea(int(w), int(h));
}

void TDibIGrasterizable::Deletea() {
    // Detached first, so it never points at freed pixels.
    rasterizer_.reset();
    TDibIG::Deletea();
}
