// The records behind the opaque section and memory-context handles of dib_section.h, shared by the
// platform files that copy between devices (device_context.cpp) and own windows (window_surface.cpp).
// Not for use outside engine/platform.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "platform/dib_section.h"

namespace orvan_platform {

class Window;
class Font;

class DibSection {
public:
    int32_t width = 0;
    int32_t height = 0; // negative: top-down rows
    int32_t bits = 0;
    uint8_t* pixels = nullptr;
    MemoryDC* selectedInto = nullptr;
    ~DibSection() { std::free(pixels); }
};

// A memory context holds at most one selected section. The screen's context and the contexts of
// windows are marked screen: nothing can be selected into them and DeleteDC refuses them; a window's
// context draws into that window's surface.
class MemoryDC {
public:
    DibSection* selected = nullptr;
    bool screen = false;
    Window* window = nullptr;
    // Text state (device_text.cpp): selected font (not owned), colours, background mode, alignment.
    Font* font = nullptr;
    uint32_t textColor = 0;
    uint32_t bkColor = 0x00FFFFFF;
    int32_t bkMode = 2;
    uint32_t textAlign = 0;
};

// Records the error code that GetLastError answers on this thread.
void SetLastError(uint32_t code);

} // namespace orvan_platform
