// Off-screen drawing targets of the drawing context: TImagenIG, the off-screen image of a double buffer
// (a bitmap on a memory device plus a 16-bit rasterizer over its pixels), and TDibIGrasterizable, a
// bitmap that owns a rasterizer over its own pixels so a context can paint into it. Used by one thread
// at a time (the painting thread of the context that draws into them).
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/bitmap_dc.h"
#include "graphics/dib.h"
#include "graphics/rasterizer16.h"
#include "graphics/screen_types.h"

// The off-screen image: the rectangle it stands for on the target, its bitmap record (device and
// bitmap, owned) and, while the bitmap is a 16-bit section, a rasterizer over its pixels (owned).
// Owned by the drawing context that made it; not copyable (two owners would free the bitmap twice).
class TImagenIG {
public:
    TImagenIG() = default;
    TImagenIG(const TImagenIG&) = delete;
    TImagenIG& operator=(const TImagenIG&) = delete;
    ~TImagenIG() = default; // the rasterizer goes first, then the bitmap

    // The bitmap's memory device exists.
    bool Existe() const { return bitmap.hdc != nullptr; }
    orvan_platform::MemoryDC* RetornaHDC() const { return bitmap.hdc; }
    uint8_t* GetBits() const { return bitmap.bits; }
    // Null unless the bitmap is a 16-bit section.
    TRasterizerZVK16s* GetRasterizer() const { return rasterizer.get(); }

    // A section of w x h (negative h: top-down rows) at bits per pixel (below 1: the screen's). False,
    // with no bitmap left, when it cannot be made.
    bool CreaCompatible(int32_t w, int32_t h, int32_t bits);
    // As CreaCompatible, but keeps the bitmap when one of that size and depth exists. The last argument
    // has no effect.
    bool CreaCompatibleSiCambia(int32_t w, int32_t h, int32_t bits, int unused = 0);
    // A bitmap compatible with the device dc (the screen's depth), w x h, bottom-up. Its pixels are the
    // device's: no rasterizer.
    bool CreaCompatible_a_HDC(orvan_platform::MemoryDC* dc, int32_t w, int32_t h);

    // Two values callers may keep with the image; nothing here reads them.
    int32_t dato1 = 0;
    int32_t dato2 = 0;
    TRectIG rect{0, 0, 0, 0};
    TBitmapDCIG bitmap;
    std::unique_ptr<TRasterizerZVK16s> rasterizer;

private:
    // Attaches the rasterizer to the bitmap's pixels when they are 16-bit, drops it otherwise.
    void AjustaRasterizer();
};

// A bitmap with a rasterizer over its own pixels: top-down, 16 bits RGB565, no palette.
class TDibIGrasterizable : public TDibIG {
public:
    TDibIGrasterizable() = default;
    ~TDibIGrasterizable() override = default; // the rasterizer goes before the pixels

    using TDibIG::Crea;
    // Makes the bitmap w x |h| unless it has that size already, and attaches the rasterizer to it.
    // False when the bitmap cannot be made (sizes below 1 or too large).
    bool Crea(int w, int h);
    // Width right - left, height |top - bottom|.
    bool Crea(const TRectIG& r);
    // Frees the pixels and detaches the rasterizer from them.
    void Deletea() override;

    TRasterizerZVK16s* GetRasterizer() const { return rasterizer_.get(); }

private:
    std::unique_ptr<TRasterizerZVK16s> rasterizer_;
};
