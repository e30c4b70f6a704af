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
#include <string>
#include <vector>

#include "bench_pairs.h"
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

// ---- The result checks: the window shows the frame's pixels on both sides; both 24-bit copies hold
// the frame's colours (compared in RGB565, as the two widen 5 and 6 bits to 8 differently) ----

orvan_bench::Verdict SameShownFrame() {
    std::vector<uint16_t> ours, peer;
    int32_t w = 0, h = 0;
    orvan_platform::Window* win = orvan_platform::CreateWindow("check", kAncho, kAlto);
    if (!win) return {false, "no window"};
    {
        IDCdir ctx;
        ctx.Set_hDC_WIN(win, IDC::kPaintDBuffer);
        ctx.width = kAncho;
        ctx.height = kAlto;
        if (ctx.BeginPaintDBuffer()) {
            DibujaFrame(*ctx.GetRasterizer());
            ctx.EndPaintDBuffer(nullptr);
        }
    }
    const bool read = orvan_platform::ReadWindowPixels(win, ours, w, h) && w == kAncho && h == kAlto;
    orvan_platform::DestroyWindow(win);
    if (!read) return {false, "the engine's window could not be read"};

    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return {false, SDL_GetError()};
    SDL_Window* sw = SDL_CreateWindow("check", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kAncho, kAlto, 0);
    SDL_Surface* surface = sw ? SDL_GetWindowSurface(sw) : nullptr;
    if (surface) {
        const std::vector<uint16_t>& f = Frame();
        SDL_ConvertPixels(kAncho, kAlto, SDL_PIXELFORMAT_RGB565, f.data(), kAncho * 2, surface->format->format,
                          surface->pixels, surface->pitch);
        SDL_UpdateWindowSurface(sw);
        peer.resize(size_t(kAncho) * kAlto);
        SDL_ConvertPixels(kAncho, kAlto, surface->format->format, surface->pixels, surface->pitch,
                          SDL_PIXELFORMAT_RGB565, peer.data(), kAncho * 2);
    }
    if (sw) SDL_DestroyWindow(sw);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (peer.empty()) return {false, "SDL's window could not be read"};
    return orvan_bench::SamePixels565(ours.data(), peer.data(), kAncho, kAlto, 0, 0, 0);
}

orvan_bench::Verdict SameSaved24() {
    IDC ctx;
    if (!ctx.BeginPaintDib(TRectIG(0, 0, kAncho, kAlto), nullptr, 16, 0, nullptr))
        return {false, "BeginPaintDib failed"};
    DibujaFrame(*ctx.GetRasterizer());
    TDibIG out;
    if (!ctx.SavePaintDBuffer(out, true, 0) || out.Width() != kAncho || out.AHeight() != kAlto)
        return {false, "SavePaintDBuffer failed"};
    // The copy's rows as stored (top row first for a negative height), against SDL's rows of
    // blue, green, red bytes, as in a 24-bit bitmap; compared in the 5, 6 and 5 bits the frame holds,
    // as the two fill the low bits of each byte differently.
    const int pitch = TDibIG::ScanBytes(kAncho, 24);
    if (out.LineSizeBytes() != pitch) return {false, "unexpected row length of the 24-bit copy"};
    std::vector<uint8_t> peer(size_t(pitch) * kAlto);
    SDL_ConvertPixels(kAncho, kAlto, SDL_PIXELFORMAT_RGB565, Frame().data(), kAncho * 2, SDL_PIXELFORMAT_BGR24,
                      peer.data(), pitch);
    std::string ours(size_t(pitch) * kAlto, '\0');
    for (int y = 0; y < kAlto; ++y) {
        const int stored = out.Height() < 0 ? y : kAlto - 1 - y;
        std::memcpy(&ours[size_t(y) * pitch], out.GetBits() + size_t(stored) * pitch, size_t(pitch));
    }
    std::string theirs(peer.begin(), peer.end());
    static constexpr uint8_t kBits[3] = {0xF8, 0xFC, 0xF8};
    for (size_t i = 0; i < ours.size(); ++i) {
        ours[i] = char(uint8_t(ours[i]) & kBits[i % pitch % 3]);
        theirs[i] = char(uint8_t(theirs[i]) & kBits[i % pitch % 3]);
    }
    return orvan_bench::SameBytes("24-bit rows", ours, theirs);
}

const bool kPairs =
    orvan_bench::Pair("Show an 800x480 frame", "BM_DoubleBufferFrame", "BM_SdlDirectFrame", "SDL2", SameShownFrame) &&
    orvan_bench::Pair("Save an 800x480 frame in 24 bits", "BM_SavePaintDBuffer24", "BM_SdlConvertTo24", "SDL2",
                      SameSaved24);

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
