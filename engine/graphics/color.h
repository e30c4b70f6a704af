// TColorIG, the colour value of the whole system: one 32-bit word passed by value to the drawing
// context, bitmaps, settings, styles and the 16-bit software rasterizer, with its RGB565 packing.
//
// Word layout (the Windows RGB order; pure red is 0x000000FF):
//   bits  0-7   red
//   bits  8-15  green
//   bits 16-23  blue
//   bits 24-31  alpha, or the marker of a system-colour reference
// Colours built from three channels carry 0 in the alpha byte. The null colour (no colour at all)
// is 0x00FFFFFF, the same word as white.
//
// RGB565 pixels hold red in bits 11-15, green in bits 5-10 and blue in bits 0-4. Packing keeps the
// top bits of each channel (no rounding); unpacking shifts them back up with zero low bits.
#pragma once

#include <cstdint>

// Masks of the three fields of an RGB565 pixel, in place.
inline constexpr uint16_t kMaskRojo565 = 0xF800;
inline constexpr uint16_t kMaskVerde565 = 0x07E0;
inline constexpr uint16_t kMaskAzul565 = 0x001F;

// Pixel format code of 15-bit RGB555 words (any other code means RGB565).
inline constexpr int kFormato555 = 555;
inline constexpr int kFormato565 = 565;

// A 32-bit colour. Plain value, copied as one word; safe on any thread.
class TColorIG {
public:
    // The null colour: white with alpha 0.
    static constexpr uint32_t kNULL = 0x00FFFFFFu;

    uint32_t col = 0;

    constexpr TColorIG() = default;
    // The whole word as given (the same as Set24).
    constexpr explicit TColorIG(uint32_t word) : col(word) {}
    // Each channel modulo 256, alpha 0.
    constexpr TColorIG(int r, int g, int b)
        : col(uint32_t(r & 0xFF) | (uint32_t(g & 0xFF) << 8) | (uint32_t(b & 0xFF) << 16)) {}
    // As above with alpha in the top byte (higher bits of a are lost).
    constexpr TColorIG(int r, int g, int b, int a) : TColorIG(r, g, b) { col |= uint32_t(a) << 24; }

    constexpr void Set24(uint32_t word) { col = word; }

    constexpr int Red() const { return int(col & 0xFF); }
    constexpr int Green() const { return int((col >> 8) & 0xFF); }
    constexpr int Blue() const { return int((col >> 16) & 0xFF); }
    constexpr int Alpha() const { return int(col >> 24); }
    // Replaces bits 24-31, keeping red, green and blue.
    constexpr void SetAlpha(int a) { col = (col & 0x00FFFFFFu) | (uint32_t(a) << 24); }

    constexpr bool operator==(const TColorIG& o) const { return col == o.col; }
    constexpr bool operator!=(const TColorIG& o) const { return col != o.col; }

    constexpr bool EsNULL() const { return col == kNULL; }
    constexpr void SetNULL() { col = kNULL; }

    // 0x00RRGGBB, the pixel order of 24-bit and 32-bit device-independent bitmaps; alpha dropped.
    constexpr uint32_t Col24inv() const {
        return (uint32_t(Red()) << 16) | (uint32_t(Green()) << 8) | uint32_t(Blue());
    }

    constexpr uint16_t Col16bits_565() const {
        return uint16_t(((Red() >> 3) << 11) | ((Green() >> 2) << 5) | (Blue() >> 3));
    }
    constexpr uint16_t Col16bits() const { return Col16bits_565(); }
    constexpr uint16_t Col16bits_555() const {
        return uint16_t(((Red() >> 3) << 10) | ((Green() >> 3) << 5) | (Blue() >> 3));
    }
    // The 555 word when format is 555, the 565 word for any other value.
    constexpr uint16_t Col16bits(int format) const { return format == kFormato555 ? Col16bits_555() : Col16bits_565(); }

    // This colour becomes the RGB565 pixel p, low bits zero, alpha 0 (0xFFFF reads 248, 252, 248).
    constexpr void Lee16bits_565(uint16_t p) {
        col = uint32_t((p >> 11) << 3) | (uint32_t(((p >> 5) & 0x3F) << 2) << 8) | (uint32_t((p & 0x1F) << 3) << 16);
    }
    constexpr void Lee16bits(uint16_t p) { Lee16bits_565(p); }
    // This colour becomes the RGB555 pixel p, alpha 0.
    constexpr void Lee16bits_555(uint16_t p) {
        col = uint32_t(((p >> 10) & 0x1F) << 3) | (uint32_t(((p >> 5) & 0x1F) << 3) << 8) |
              (uint32_t((p & 0x1F) << 3) << 16);
    }

    // Exchanges red and blue; the alpha byte becomes 0.
    constexpr void Invierte_Rojo_Azul() { col = Col24inv(); }
};
