// Feeds background and border texts of skins to their readers and paints them: the first line is a
// background, the second a border. Numbers in the text that lie about the bitmap must not make the drawing
// read outside it (ASan watches the bitmap's pixels) nor write outside the canvas.
#include <cstdint>
#include <string>
#include <vector>

#include "app/uiengine/element_base/background.h"
#include "app/uiengine/element_base/border.h"
#include "fuzz_support.h"
#include "graphics/dib.h"
#include "graphics/idc.h"
#include "graphics/rasterizer16.h"

namespace {

constexpr int kCanvasWidth = 64, kCanvasHeight = 48;
// RGB565 pixel format of the canvas.
constexpr int kFormat565 = 565;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.find('\n');
    const std::string backgroundText = input.substr(0, newline);
    const std::string borderText = newline == std::string::npos ? std::string() : input.substr(newline + 1);

    static TDibIG* bitmap = [] {
        auto* b = new TDibIG();
        b->Crea(20, -20, 16);
        return b;
    }();
    std::vector<uint16_t> pixels(size_t(kCanvasWidth) * kCanvasHeight);
    TRasterizerZVK16s raster;
    raster.Init16(kCanvasWidth, kCanvasHeight, kFormat565, pixels.data());
    IDC dc;
    dc.BeginPaintRasterizer(&raster);

    TPDAUIEngineBackground background;
    background.Parse(backgroundText.c_str(), nullptr);
    if (!background.image.IsEmpty()) background.bitmap = bitmap;
    TPDAUIEngineBorder border;
    border.Parse(borderText.c_str());
    TRectIG rect(2, 3, kCanvasWidth - 2, kCanvasHeight - 1);
    TPDAUIEngineBorder::DeflateRect(rect, border);
    background.Paint(dc, rect, -1);
    background.Paint(dc, rect, 128);
    border.Paint(dc, TRectIG(0, 0, kCanvasWidth, kCanvasHeight));
    dc.EndPaint();
    return 0;
}
