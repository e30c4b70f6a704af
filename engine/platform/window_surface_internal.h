// Pixel rows of devices and windows as the platform's copy code sees them (device_context.cpp,
// window_surface.cpp). Not for use outside engine/platform.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dib_section_internal.h"

struct SDL_Window;

namespace orvan_platform {

// Rows of pixels, top first: row y starts at top + y * pitch (pitch negative for bottom-up storage);
// format is an SDL pixel format code.
struct PixelRows {
    uint8_t* top = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
    uint32_t format = 0;
};

class Window {
public:
    SDL_Window* sdl = nullptr;
    MemoryDC dc;
    std::vector<uint16_t> shadow; // the 16-bit copy handed out by LockDeviceSurface16
};

// The window's surface as rows; false when it has none.
bool WindowRows(Window* window, PixelRows& rows);
// Shows the rectangle of the surface (already clipped to it).
void WindowShow(Window* window, int32_t x, int32_t y, int32_t w, int32_t h);
// Converting copy of w x h pixels (already clipped to both); false when SDL cannot convert.
bool CopyRows(const PixelRows& src, int32_t sx, int32_t sy, const PixelRows& dst, int32_t dx, int32_t dy, int32_t w,
              int32_t h);

} // namespace orvan_platform
