// Off-screen device bitmap: a bitmap selected into a memory drawing device, the target of the drawing
// context's double buffer (its 16-bit pixels are what the software rasterizer draws into), and the
// colour masks of bit-field bitmap headers. Used from the painting thread only.
#pragma once

#include <cstdint>

#include "platform/dib_section.h"

// Red, green and blue masks of a bit-field header: 565 for 16 bits, 8-8-8 for 24 and 32; false (masks
// untouched) for any other depth.
bool PonMascarasBitfields(uint32_t masks[3], int bits);
// Writes those masks into the header's mask words and sets compression 3 (bit fields) when the header's
// bit count is 16, 24 or 32; other depths are left as they are.
void PonBitfields(orvan_platform::BitmapInfo& info);

// A system bitmap with its memory device. The record owns both handles; copies are not allowed.
class TBitmapDCIG {
public:
    TBitmapDCIG() = default;
    ~TBitmapDCIG() { Libera(); }
    TBitmapDCIG(const TBitmapDCIG&) = delete;
    TBitmapDCIG& operator=(const TBitmapDCIG&) = delete;

    // All members zero (handles are dropped without being freed: only for a record that holds none).
    void Vacia();
    // Frees the memory device and the bitmap; size and depth stay.
    void Libera();
    // A bitmap of the device's depth, w x h, selected into a new memory device compatible with dc.
    bool CreaCompatible(orvan_platform::MemoryDC* dc, int32_t w, int32_t h);
    // A device-independent section of w x h (negative h: top-down rows) at bits per pixel (below 1: the
    // screen's), 16-bit sections with 565 bit fields; gives the pixel pointer.
    bool CreaDIB(int32_t w, int32_t h, int32_t bits);
    // As CreaDIB, but keeps the existing bitmap when size and depth are unchanged.
    bool CreaDIBSiCambia(int32_t w, int32_t h, int32_t bits);

    orvan_platform::MemoryDC* hdc = nullptr;
    orvan_platform::DibSection* hbitmap = nullptr;
    uint8_t* bits = nullptr; // pixels of a section
    int32_t width = 0;
    int32_t height = 0;
    int32_t bits_per_pixel = 0;
};
