// Our own stand-in for the handheld's device-independent bitmap sections and memory drawing contexts:
// a pixel buffer described by the published 40-byte bitmap header (with colour masks and colour table),
// handed out through opaque handles. TDibIG's native form and the drawing context's off-screen image
// sit on it; nothing here draws.
//
// Bitmap header (little-endian, as in BMP files and on the handheld):
//   offset size field
//   0      4    header size (40)
//   4      4    width (signed)
//   8      4    height (signed; negative = top-down rows)
//   12     2    planes (1)
//   14     2    bits per pixel
//   16     4    compression (0 plain, 3 bit fields)
//   20     4    image size in bytes
//   24     4    horizontal resolution
//   28     4    vertical resolution
//   32     4    colours used
//   36     4    important colours
// With compression 3 three 32-bit masks (red, green, blue) follow; then the colour table, four bytes
// (blue, green, red, 0) per entry.
#pragma once

#include <cstdint>
#include <vector>

namespace orvan_platform {

// Compression codes of the bitmap header.
inline constexpr uint32_t kBiRgb = 0;
inline constexpr uint32_t kBiBitfields = 3;
// Bytes of the bitmap header and of the three bit-field masks.
inline constexpr int32_t kBitmapInfoHeaderBytes = 40;
inline constexpr int32_t kBitfieldMasksBytes = 12;

// Error codes kept by GetLastError, as the handheld numbers them.
inline constexpr uint32_t kErrorNotEnoughMemory = 8;
inline constexpr uint32_t kErrorInvalidParameter = 87;

// The largest pixel buffer a section may hold; larger requests fail as out of memory.
inline constexpr int64_t kMaxDibSectionBytes = int64_t(1) << 30;

// The 40-byte header, one field per member; written field by field (readers of bitmap files parse it
// with their own bounded reader).
struct BitmapInfoHeader {
    uint32_t size = kBitmapInfoHeaderBytes;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 1;
    uint16_t bitCount = 0;
    uint32_t compression = kBiRgb;
    uint32_t sizeImage = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t clrUsed = 0;
    uint32_t clrImportant = 0;

    void Write(uint8_t* out) const; // 40 bytes
};

// Header, masks (meaningful with compression 3) and colour table: the description a section is made
// from. Colour entries are 0x00RRGGBB words, i.e. blue, green, red, 0 in memory order.
struct BitmapInfo {
    BitmapInfoHeader header;
    uint32_t masks[3] = {0, 0, 0};
    std::vector<uint32_t> colors;

    // 40, plus 12 with compression 3, plus 4 per colour entry.
    int32_t BlockBytes() const;
    // The block as it stands in a BMP file after the file header (BlockBytes bytes).
    void Write(uint8_t* out) const;
};

// True for the depths a section can hold: 1, 2, 4, 8, 16, 24, 32 and 48 bits per pixel.
bool DibDepthValid(int bits);

// Bytes of one row: ((width * bits + 31) >> 5) * 4, in 64 bits.
int64_t DibRowBytes(int64_t width, int64_t bits);
// Bytes of the pixels of width x |height| at bits per pixel; -1 when they would exceed
// kMaxDibSectionBytes (checked before multiplying, so no size overflows).
int64_t DibImageBytes(int64_t width, int64_t bits, int64_t height);

// Opaque handles. A section owns its pixels until DeleteObject; a memory context holds at most one
// selected section. Any thread may use them, one thread at a time per handle.
class DibSection;
class MemoryDC;

// Makes a section from the description (the context is not looked at: every section is
// device-independent here). Its pixels (zeroed) come out in bits. Null on failure: a width below 1,
// a height of 0, a depth other than 1, 2, 4, 8, 16, 24, 32 or 48, or a buffer above
// kMaxDibSectionBytes; GetLastError then tells why.
DibSection* CreateDIBSection(MemoryDC* dc, const BitmapInfo& info, uint8_t** bits);
// Frees a section; false for null or a section still selected into a context.
bool DeleteObject(DibSection* section);
int32_t DibSectionWidth(const DibSection* section);
int32_t DibSectionHeight(const DibSection* section);
int32_t DibSectionBits(const DibSection* section);
uint8_t* DibSectionPixels(DibSection* section);

// The screen's context (a shared stand-in object) and memory contexts.
MemoryDC* GetDC();
void ReleaseDC(MemoryDC* dc);
MemoryDC* CreateCompatibleDC(MemoryDC* dc);
// Selects a section into a memory context; the previously selected section (or null) comes back.
DibSection* SelectObject(MemoryDC* dc, DibSection* section);
DibSection* SelectedBitmap(const MemoryDC* dc);
bool DeleteDC(MemoryDC* dc);

// Bits per pixel of the screen (GetDeviceCaps BITSPIXEL): 16 unless changed.
int32_t ScreenBitsPerPixel();
void SetScreenBitsPerPixel(int32_t bits);

// The error code of the last failing call on this thread, 0 when none.
uint32_t GetLastError();
// Free memory available to the process, in bytes (the handheld's free virtual memory).
uint64_t FreeVirtualMemory();

} // namespace orvan_platform
