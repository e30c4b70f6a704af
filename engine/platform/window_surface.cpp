// SDL2 windows as drawing devices (see window_surface.h).
#include "platform/window_surface.h"

#include <SDL.h>

#include <mutex>
#include <new>

#include "platform/window_surface_internal.h"

namespace orvan_platform {

namespace {

// Larger windows are refused before SDL is asked.
constexpr int32_t kMaxWindowSide = 16384;

// Video runs while at least one window is open: started with the first, shut down with the last, so
// that nothing of it outlives the program's windows.
std::mutex videoLock;
int openWindows = 0;

bool StartVideo(std::string* error) {
    std::lock_guard<std::mutex> hold(videoLock);
    // The window surface is plain memory that the copies write: no GPU texture behind it (that would
    // load the GL drivers for every window).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (openWindows == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) *error = SDL_GetError();
        return false;
    }
    ++openWindows;
    return true;
}

void StopVideo() {
    std::lock_guard<std::mutex> hold(videoLock);
    if (openWindows > 0 && --openWindows == 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace

Window* CreateWindow(const char* title, int32_t w, int32_t h, std::string* error) {
    if (w < 1 || h < 1 || w > kMaxWindowSide || h > kMaxWindowSide) {
        if (error) *error = "invalid window size";
        return nullptr;
    }
    if (!StartVideo(error)) return nullptr;
    auto* window = new (std::nothrow) Window;
    if (!window) {
        if (error) *error = "out of memory";
        StopVideo();
        return nullptr;
    }
    window->sdl = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h, 0);
    if (!window->sdl) {
        if (error) *error = SDL_GetError();
        delete window;
        StopVideo();
        return nullptr;
    }
    window->dc.screen = true;
    window->dc.window = window;
    return window;
}

void DestroyWindow(Window* window) {
    if (!window) return;
    SDL_DestroyWindow(window->sdl);
    delete window;
    StopVideo();
}

SDL_Window* GetSdlWindow(Window* window) {
    return window ? window->sdl : nullptr;
}

MemoryDC* GetWindowDC(Window* window) {
    return window ? &window->dc : nullptr;
}

bool WindowRows(Window* window, PixelRows& rows) {
    if (!window || !window->sdl) return false;
    SDL_Surface* surface = SDL_GetWindowSurface(window->sdl);
    if (!surface || !surface->pixels || surface->w < 1 || surface->h < 1) return false;
    rows.top = static_cast<uint8_t*>(surface->pixels);
    rows.width = surface->w;
    rows.height = surface->h;
    rows.pitch = surface->pitch;
    rows.format = surface->format->format;
    return true;
}

void WindowShow(Window* window, int32_t x, int32_t y, int32_t w, int32_t h) {
    SDL_Rect r{x, y, w, h};
    SDL_UpdateWindowSurfaceRects(window->sdl, &r, 1);
}

bool GetWindowClientSize(Window* window, int32_t& w, int32_t& h) {
    PixelRows rows;
    if (!WindowRows(window, rows)) return false;
    w = rows.width;
    h = rows.height;
    return true;
}

bool ReadWindowPixels(Window* window, std::vector<uint16_t>& pixels, int32_t& w, int32_t& h) {
    PixelRows src;
    if (!WindowRows(window, src)) return false;
    w = src.width;
    h = src.height;
    pixels.assign(size_t(w) * size_t(h), 0);
    PixelRows dst{reinterpret_cast<uint8_t*>(pixels.data()), w, h, w * 2, SDL_PIXELFORMAT_RGB565};
    return CopyRows(src, 0, 0, dst, 0, 0, w, h);
}

} // namespace orvan_platform
