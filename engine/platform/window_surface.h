// The program's windows: an SDL2 window whose surface is a drawing device (GetWindowDC), so that the
// drawing context's double buffer can be copied into it and shown. Windows are made, drawn and read on
// the user interface thread. Tests run with SDL_VIDEODRIVER=offscreen and read the surface back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dib_section.h"

struct SDL_Window;

namespace orvan_platform {

class Window;

// Opens a window of w x h pixels (video is started on first use). Null with the reason in error for
// sizes below 1 or above 16384, or when the video system cannot make one.
Window* CreateWindow(const char* title, int32_t w, int32_t h, std::string* error = nullptr);
// Closes the window; its device context goes with it. Null is ignored.
void DestroyWindow(Window* window);

// The window's device context: owned by the window, valid until DestroyWindow; ReleaseDC and DeleteDC
// leave it alone. Null for a null window.
MemoryDC* GetWindowDC(Window* window);
// The SDL window behind it, for the program's own window layer (app/platform: events, placement, title);
// null for a null window.
SDL_Window* GetSdlWindow(Window* window);
// The size of the window's surface; false when it has none.
bool GetWindowClientSize(Window* window, int32_t& w, int32_t& h);

// The pixels the window shows, as RGB565 rows top first (w per row). False without surface.
bool ReadWindowPixels(Window* window, std::vector<uint16_t>& pixels, int32_t& w, int32_t& h);

} // namespace orvan_platform
