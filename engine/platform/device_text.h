// Text on drawing devices: the selected font, text and background colours, background mode and
// alignment of a device, the extent of a text, text in a rectangle with the handheld's format flags,
// and text at a point. Glyphs (font_faces.h) are blended into the device's 16-bit view
// (device_context.h) with the software rasterizer's coverage arithmetic, so text and shapes drawn on
// the same pixels blend alike. The drawing context calls these on its current device; devices without
// pixels (the screen's stand-in) still select, measure and lay out.
//
// Colours are 32-bit words with red in bits 0-7, green 8-15, blue 16-23. Drawing is not clipped
// except by DrawText's rectangle. One thread at a time per device.
#pragma once

#include <cstdint>

#include "platform/dib_section.h"
#include "platform/font_faces.h"

namespace orvan_platform {

// Background modes.
inline constexpr int32_t kBkTransparent = 1;
inline constexpr int32_t kBkOpaque = 2;

// Text alignment of ExtTextOut (SetTextAlign), as the handheld numbers it: the point is the text's
// left, right or centre, and its top, bottom or baseline.
inline constexpr uint32_t kTaRight = 2;
inline constexpr uint32_t kTaCenter = 6;
inline constexpr uint32_t kTaBottom = 8;
inline constexpr uint32_t kTaBaseline = 24;

// DrawText format flags, as the handheld numbers them.
inline constexpr uint32_t kDtCenter = 0x01;
inline constexpr uint32_t kDtRight = 0x02;
inline constexpr uint32_t kDtVCenter = 0x04;   // with kDtSingleLine
inline constexpr uint32_t kDtBottom = 0x08;    // with kDtSingleLine
inline constexpr uint32_t kDtWordBreak = 0x10; // lines broken between words to fit the width
inline constexpr uint32_t kDtSingleLine = 0x20;
inline constexpr uint32_t kDtNoClip = 0x100;
inline constexpr uint32_t kDtCalcRect = 0x400; // measure only: the rectangle grows or shrinks to the text
inline constexpr uint32_t kDtNoPrefix = 0x800; // '&' is an ordinary character

// A rectangle of DrawText: left and top inclusive, right and bottom exclusive.
struct TextRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Selects a font (not owned: it must outlive its selection) into the device; the previous one comes
// back. Null for a null device.
Font* SelectFont(MemoryDC* dc, Font* font);
Font* SelectedFont(const MemoryDC* dc);
// Setters answer the previous value (0 for a null device).
uint32_t SetTextColor(MemoryDC* dc, uint32_t colour);
uint32_t SetBkColor(MemoryDC* dc, uint32_t colour);
// kBkTransparent or kBkOpaque; 0 for a null device or another mode.
int32_t SetBkMode(MemoryDC* dc, int32_t mode);
uint32_t SetTextAlign(MemoryDC* dc, uint32_t align);
uint32_t GetTextAlign(const MemoryDC* dc);

// Width of n units (n < 0: up to the terminator) and the font's line height. False without a device
// or a selected font.
bool GetTextExtentPoint(MemoryDC* dc, const char16_t* text, int32_t n, int32_t& cx, int32_t& cy);

// Draws n units (n < 0: up to the terminator) into rect with the format flags: lines end at CR, LF or
// CR LF unless single-line, long lines break between words with kDtWordBreak, each line is placed left,
// centred or right, a single line at the top, centre or bottom; output is clipped to rect unless
// kDtNoClip. An opaque background fills the box of each line. With kDtCalcRect nothing is drawn and
// rect's right and bottom become those of the text. Answers the height of the text, 0 on failure.
int32_t DrawText(MemoryDC* dc, const char16_t* text, int32_t n, TextRect& rect, uint32_t flags);

// Draws n units (n < 0: up to the terminator) at (x, y) placed by the device's alignment. False
// without a device or a selected font.
bool ExtTextOut(MemoryDC* dc, int32_t x, int32_t y, const char16_t* text, int32_t n);

// The blend of one coverage value: nothing at 0, the colour at 255, otherwise the colour premultiplied
// by the coverage over the pixel (127 and 128 average exactly), as the software rasterizer does.
uint16_t BlendCoverage565(uint16_t pixel, uint16_t colour, uint8_t coverage);

} // namespace orvan_platform
