// Device capabilities, block copies between devices and the 16-bit drawing view (see device_context.h).
// Pixel conversions go through SDL_ConvertPixels.
#include "platform/device_context.h"

#include <SDL.h>

#include <algorithm>

#include "platform/window_surface_internal.h"

namespace orvan_platform {

namespace {

// SDL's code for the pixels of a section of this depth (24 and 32 bits store blue first, as bitmap
// files do); 0 for depths SDL cannot convert here.
uint32_t SectionFormat(int32_t bits) {
    switch (bits) {
    case 16:
        return SDL_PIXELFORMAT_RGB565;
    case 24:
        return SDL_PIXELFORMAT_BGR24;
    case 32:
        return SDL_PIXELFORMAT_RGB888;
    default:
        return 0;
    }
}

// The rows of a device: its selected section or its window's surface.
bool DeviceRows(MemoryDC* dc, PixelRows& rows) {
    if (!dc) return false;
    // A window takes precedence over a selected section, and WindowRows alone decides whether its
    // surface can be used.
    if (dc->window) return WindowRows(dc->window, rows);
    DibSection* s = dc->selected;
    if (!s || !s->pixels) return false;
    // Sections may have depths SectionFormat does not map, such as 1, 8 or 48 bits; they end here,
    // so BitBlt refuses them.
    uint32_t format = SectionFormat(s->bits);
    if (!format) return false;
    int32_t rowBytes = int32_t(DibRowBytes(s->width, s->bits));
    int32_t h = s->height < 0 ? -s->height : s->height;
    rows.width = s->width;
    rows.height = h;
    rows.format = format;
    if (s->height < 0) {
        rows.top = s->pixels;
        rows.pitch = rowBytes;
    } else {
        // Bottom-up sections store the picture's top row last, so top points at that row and the
        // pitch runs backwards. With width 3, 24 bits and height 4, a row takes 12 bytes, top is
        // pixels + 36 and pitch is -12; row 3 then lands on pixels + 0.
        rows.top = s->pixels + int64_t(h - 1) * rowBytes;
        rows.pitch = -rowBytes;
    }
    return true;
}

// Rounds 16-bit rows up to 4 bytes: width 3 gives (6 + 3) / 4 * 4 = 8. This equals
// DibRowBytes(width, 16), which lets a section be viewed in place, and it is even, so pitch / 2
// counts whole pixels.
int32_t Pitch16(int32_t width) {
    return ((2 * width + 3) / 4) * 4;
}

} // namespace

// Does no bounds checking: callers pass a rectangle already inside both pixel blocks.
bool CopyRows(const PixelRows& src, int32_t sx, int32_t sy, const PixelRows& dst, int32_t dx, int32_t dy, int32_t w,
              int32_t h) {
    int srcBpp = SDL_BYTESPERPIXEL(src.format);
    int dstBpp = SDL_BYTESPERPIXEL(dst.format);
    // The signed pitch makes one formula serve both row orders; the products are widened to 64
    // bits before multiplying.
    const uint8_t* s = src.top + int64_t(sy) * src.pitch + int64_t(sx) * srcBpp;
    uint8_t* d = dst.top + int64_t(dy) * dst.pitch + int64_t(dx) * dstBpp;
    // SDL converts whole blocks with positive pitches only; bottom-up rows go one by one.
    if (src.pitch > 0 && dst.pitch > 0)
        return SDL_ConvertPixels(w, h, src.format, s, src.pitch, dst.format, d, dst.pitch) == 0;
    // A conversion that fails midway leaves the rows before it already written.
    for (int32_t y = 0; y < h; ++y)
        if (SDL_ConvertPixels(w, 1, src.format, s + int64_t(y) * src.pitch, w * srcBpp, dst.format,
                              d + int64_t(y) * dst.pitch, w * dstBpp) != 0)
            return false;
    return true;
}

int32_t GetDeviceCaps(MemoryDC* dc, int32_t index) {
    if (!dc) return 0;
    int32_t w = 0, h = 0;
    switch (index) {
    case kCapsTechnology:
        return kTechRasterDisplay;
    case kCapsBitsPixel:
        return dc->window ? 16 : ScreenBitsPerPixel();
    case kCapsPlanes:
        return 1;
    case kCapsLogPixelsX:
    case kCapsLogPixelsY:
        return kDevicePixelsPerInch;
    case kCapsHorzRes:
        // A device without pixels reports 0, since GetDeviceSize fails for it.
        return GetDeviceSize(dc, w, h) ? w : 0;
    case kCapsVertRes:
        return GetDeviceSize(dc, w, h) ? h : 0;
    default:
        return 0;
    }
}

// Reads a section's size directly instead of through DeviceRows, so depths that cannot be
// converted still have a size. On failure width and height keep their old values.
bool GetDeviceSize(MemoryDC* dc, int32_t& width, int32_t& height) {
    PixelRows rows;
    if (dc && dc->window) {
        if (!WindowRows(dc->window, rows)) return false;
    } else if (!dc || !dc->selected) {
        return false;
    } else {
        rows.width = dc->selected->width;
        rows.height = dc->selected->height < 0 ? -dc->selected->height : dc->selected->height;
    }
    width = rows.width;
    height = rows.height;
    return true;
}

bool BitBlt(MemoryDC* dst, int32_t x, int32_t y, int32_t w, int32_t h, MemoryDC* src, int32_t sx, int32_t sy,
            uint32_t rop) {
    PixelRows to, from;
    if (rop != kSrcCopy || !DeviceRows(dst, to) || !DeviceRows(src, from)) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    // Clip in 64 bits so that no coordinate overflows; the source's clip moves the target with it.
    int64_t l = x, t = y, r = int64_t(x) + std::max(w, 0), b = int64_t(y) + std::max(h, 0);
    // Source position = target position + offset, so one clipped target box also fixes the source
    // box.
    int64_t offX = int64_t(sx) - x, offY = int64_t(sy) - y;
    // -offX is the target column where source column 0 falls. With x = 10, sx = -5 and w = 20,
    // offX is -15 and l becomes 15, reading source column 0; a source 8 wide then limits r to 8 +
    // 15 = 23.
    l = std::max({l, int64_t(0), -offX});
    t = std::max({t, int64_t(0), -offY});
    r = std::min({r, int64_t(to.width), int64_t(from.width) - offX});
    b = std::min({b, int64_t(to.height), int64_t(from.height) - offY});
    // Negative sizes were raised to 0 above, so they too end here as a successful empty copy.
    if (r <= l || b <= t) return true;
    if (!CopyRows(from, int32_t(l + offX), int32_t(t + offY), to, int32_t(l), int32_t(t), int32_t(r - l),
                  int32_t(b - t))) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    if (dst->window) WindowShow(dst->window, int32_t(l), int32_t(t), int32_t(r - l), int32_t(b - t));
    return true;
}

bool LockDeviceSurface16(MemoryDC* dc, DeviceSurface16& out) {
    if (!dc) return false;
    if (dc->window) {
        PixelRows rows;
        if (!WindowRows(dc->window, rows)) return false;
        int32_t pitch = Pitch16(rows.width);
        std::vector<uint16_t>& shadow = dc->window->shadow;
        // The shadow belongs to the window and outlives this call; growing it on a later lock can
        // move it, which invalidates views handed out before.
        shadow.resize(size_t(pitch / 2) * size_t(rows.height));
        PixelRows copy{reinterpret_cast<uint8_t*>(shadow.data()), rows.width, rows.height, pitch,
                       SDL_PIXELFORMAT_RGB565};
        // The whole surface is copied, not just the part to be drawn, because text is blended over
        // existing pixels and the caller's changed rectangle is not yet known.
        if (!CopyRows(rows, 0, 0, copy, 0, 0, rows.width, rows.height)) return false;
        out = DeviceSurface16{shadow.data(), rows.width, rows.height, pitch};
        return true;
    }
    DibSection* s = dc->selected;
    // The view promises top-down RGB565 rows with a positive pitch, which only a 16-bit section of
    // negative height provides without a copy.
    if (!s || !s->pixels || s->bits != 16 || s->height >= 0) return false;
    out = DeviceSurface16{reinterpret_cast<uint16_t*>(s->pixels), s->width, -s->height, Pitch16(s->width)};
    return true;
}

void UnlockDeviceSurface16(MemoryDC* dc, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Section views point at the section's own pixels, so there is nothing to write back.
    if (!dc || !dc->window) return;
    PixelRows rows;
    // The rows are fetched again because the surface may have changed since the lock.
    if (!WindowRows(dc->window, rows)) return;
    int32_t pitch = Pitch16(rows.width);
    if (dc->window->shadow.size() < size_t(pitch / 2) * size_t(rows.height)) return; // resized meanwhile
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, rows.width);
    bottom = std::min(bottom, rows.height);
    if (right <= left || bottom <= top) return;
    PixelRows copy{reinterpret_cast<uint8_t*>(dc->window->shadow.data()), rows.width, rows.height, pitch,
                   SDL_PIXELFORMAT_RGB565};
    // Shadow and surface share coordinates, so the same left and top serve as source and target.
    if (CopyRows(copy, left, top, rows, left, top, right - left, bottom - top))
        WindowShow(dc->window, left, top, right - left, bottom - top);
}

} // namespace orvan_platform
