// Presenting an 800 x 480 RGB565 frame: through the drawing context's double buffer (BeginPaintDBuffer,
// the frame's pixels written into the off-screen image, EndPaintDBuffer copying it to the window and
// showing it) against SDL2 alone (the same pixels converted straight into the window surface, then
// SDL_UpdateWindowSurface). Also saving the frame as a 24-bit bitmap (SavePaintDBuffer) against SDL's
// conversion of the same pixels to 24 bits.
//
// Runs on any SDL video driver; SDL_VIDEODRIVER=offscreen measures without a display. Needs SDL2
// (Debian libsdl2-dev).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/dib.h"
#include "graphics/idc.h"
#include "graphics/rasterizer16.h"
#include "platform/window_surface.h"

namespace {

constexpr int kAncho = 800;
constexpr int kAlto = 480;

// A frame with something in every pixel (gradients and stripes, as a map with roads might).
const std::vector<uint16_t>& Frame() {
    static const std::vector<uint16_t> frame = [] {
        std::vector<uint16_t> f(size_t(kAncho) * kAlto);
        for (int y = 0; y < kAlto; ++y)
            for (int x = 0; x < kAncho; ++x)
                f[size_t(y) * kAncho + x] = uint16_t(((x >> 2) << 11) ^ ((y >> 1) << 5) ^ ((x + y) & 0x1F));
        return f;
    }();
    return frame;
}

// Writes the frame into the context's rasterizer, row by row.
void DibujaFrame(TRasterizerZVK16s& r) {
    const std::vector<uint16_t>& f = Frame();
    for (int y = 0; y < kAlto; ++y)
        std::memcpy(r.GetShPtr(0, y), f.data() + size_t(y) * kAncho, size_t(kAncho) * 2);
}

void BM_DoubleBufferFrame(benchmark::State& state) {
    orvan_platform::Window* win = orvan_platform::CreateWindow("bench", kAncho, kAlto);
    if (!win) {
        state.SkipWithError("no window");
        return;
    }
    {
        IDCdir ctx;
        ctx.Set_hDC_WIN(win, IDC::kPaintDBuffer);
        ctx.width = kAncho;
        ctx.height = kAlto;
        for (auto _ : state) {
            if (!ctx.BeginPaintDBuffer()) {
                state.SkipWithError("BeginPaintDBuffer failed");
                break;
            }
            DibujaFrame(*ctx.GetRasterizer());
            if (!ctx.EndPaintDBuffer(nullptr)) {
                state.SkipWithError("EndPaintDBuffer failed");
                break;
            }
        }
    }
    orvan_platform::DestroyWindow(win);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DoubleBufferFrame)->Unit(benchmark::kMicrosecond);

void BM_SdlDirectFrame(benchmark::State& state) {
    // The same kind of surface the engine's windows use: plain memory, no GPU texture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Window* win = SDL_CreateWindow("bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kAncho, kAlto, 0);
    SDL_Surface* surface = win ? SDL_GetWindowSurface(win) : nullptr;
    if (!surface) {
        state.SkipWithError(SDL_GetError());
    } else {
        const std::vector<uint16_t>& f = Frame();
        for (auto _ : state) {
            SDL_ConvertPixels(kAncho, kAlto, SDL_PIXELFORMAT_RGB565, f.data(), kAncho * 2, surface->format->format,
                              surface->pixels, surface->pitch);
            SDL_UpdateWindowSurface(win);
        }
    }
    if (win) SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SdlDirectFrame)->Unit(benchmark::kMicrosecond);

void BM_SavePaintDBuffer24(benchmark::State& state) {
    IDC ctx;
    if (!ctx.BeginPaintDib(TRectIG(0, 0, kAncho, kAlto), nullptr, 16, 0, nullptr)) {
        state.SkipWithError("BeginPaintDib failed");
        return;
    }
    DibujaFrame(*ctx.GetRasterizer());
    for (auto _ : state) {
        TDibIG out;
        if (!ctx.SavePaintDBuffer(out, true, 0)) {
            state.SkipWithError("SavePaintDBuffer failed");
            break;
        }
        benchmark::DoNotOptimize(out.GetBits());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SavePaintDBuffer24)->Unit(benchmark::kMicrosecond);

void BM_SdlConvertTo24(benchmark::State& state) {
    const std::vector<uint16_t>& f = Frame();
    const int pitch = ((kAncho * 3 + 3) / 4) * 4;
    for (auto _ : state) {
        std::vector<uint8_t> out(size_t(pitch) * kAlto);
        SDL_ConvertPixels(kAncho, kAlto, SDL_PIXELFORMAT_RGB565, f.data(), kAncho * 2, SDL_PIXELFORMAT_BGR24,
                          out.data(), pitch);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SdlConvertTo24)->Unit(benchmark::kMicrosecond);

} // namespace
