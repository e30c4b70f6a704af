// What the drawing context asks of a drawing device beyond its memory sections: its capabilities, the
// block copy between devices (BitBlt) and a 16-bit view of its pixels for the software rasterizer.
// A device is a memory context (its selected section) or a window's context (the window's surface,
// window_surface.h); the screen's stand-in context has no pixels. One thread at a time per device.
#pragma once

#include <cstdint>

#include "platform/dib_section.h"

namespace orvan_platform {

// Raster operation of a plain copy (the only one BitBlt performs).
inline constexpr uint32_t kSrcCopy = 0x00CC0020;

// GetDeviceCaps indexes, as the handheld numbers them.
inline constexpr int32_t kCapsTechnology = 2;
inline constexpr int32_t kCapsHorzRes = 8;
inline constexpr int32_t kCapsVertRes = 10;
inline constexpr int32_t kCapsBitsPixel = 12;
inline constexpr int32_t kCapsPlanes = 14;
inline constexpr int32_t kCapsLogPixelsX = 88;
inline constexpr int32_t kCapsLogPixelsY = 90;
// Answers to kCapsTechnology.
inline constexpr int32_t kTechRasterDisplay = 1;
inline constexpr int32_t kTechRasterPrinter = 2;
// Pixels per inch every device reports (there is no physical screen to ask).
inline constexpr int32_t kDevicePixelsPerInch = 96;

// Capabilities: bits per pixel is the screen's for memory devices and 16 for windows (their 16-bit
// view); 96 pixels per inch; a raster display; the size is the selected section's or the window's.
// 0 for a null device or an unknown index.
int32_t GetDeviceCaps(MemoryDC* dc, int32_t index);

// Size of the device's pixels; false when it has none (screen stand-in, empty memory context, window
// without surface).
bool GetDeviceSize(MemoryDC* dc, int32_t& width, int32_t& height);

// Copies w x h pixels from (sx, sy) of src to (x, y) of dst, converting between 16-bit RGB565, 24-bit
// and 32-bit pixels and between top-down and bottom-up rows; the area is clipped to both devices.
// A window target shows the copied area at once. False (GetLastError tells why) for a null or
// pixel-less device, a depth other than 16, 24 or 32, another raster operation, or a window whose
// surface is gone; true when the clipped area is empty.
bool BitBlt(MemoryDC* dst, int32_t x, int32_t y, int32_t w, int32_t h, MemoryDC* src, int32_t sx, int32_t sy,
            uint32_t rop);

// A 16-bit RGB565 view of a device's pixels, rows top first: pixel (x, y) is at
// pixels + y * pitch + 2 x; pitch is ((2 width + 3) / 4) * 4 bytes.
struct DeviceSurface16 {
    uint16_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
};

// Gives the 16-bit view to draw in: a memory context's top-down 16-bit section directly, a window's
// pixels through a 16-bit copy made now. False for other devices (bottom-up or other depths included).
bool LockDeviceSurface16(MemoryDC* dc, DeviceSurface16& out);
// Ends a drawing begun with LockDeviceSurface16; on a window the changed rectangle (left, top inclusive,
// right, bottom exclusive; clipped to the window) is written back and shown.
void UnlockDeviceSurface16(MemoryDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom);

} // namespace orvan_platform
