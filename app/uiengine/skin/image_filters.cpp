// The image filters of themes (see image_filters.h).
#include "app/uiengine/skin/image_filters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/byte_order.h"
#include "graphics/dib.h"

namespace {

constexpr int kFilterBits = 16;

int Clamp255(int64_t v) {
    return int(std::clamp<int64_t>(v, 0, 255));
}

// The two planes of a 16-bit bitmap, each with its own row stride in bytes.
struct TPlanes {
    uint8_t* pixels = nullptr;
    int pixelStride = 0;
    uint8_t* alpha = nullptr; // null when the bitmap has no alpha plane
    int alphaStride = 0;
    int width = 0;
    int height = 0;
};

// The planes of a 16-bit bitmap; false for none, another depth or no pixels. withAlpha gives a bitmap
// without alpha plane an opaque one first, for the filters that write it.
bool GetPlanes(TDibIG* bitmap, bool withAlpha, TPlanes& p) {
    if (!bitmap || bitmap->Bits_Per_Pixel() != kFilterBits || !bitmap->GetBits()) return false;
    p.width = bitmap->Width();
    p.height = bitmap->AHeight();
    p.pixelStride = bitmap->LineSizeBytes();
    if (p.width < 1 || p.height < 1 || p.pixelStride < 2 * p.width) return false;
    if (withAlpha && !bitmap->GetAlphaBuffer()) bitmap->CreaAlphaBuffer();
    p.pixels = bitmap->GetBits();
    p.alpha = bitmap->GetAlphaBuffer();
    // TDibIG's plane: one byte per 16-bit word of a row.
    p.alphaStride = TDibIG::ScanBytes(p.width, kFilterBits) / 2;
    return !withAlpha || p.alpha;
}

// Calls f(word) on every pixel word and stores what it gives.
template <class F> void ForEachPixel(const TPlanes& p, F f) {
    for (int y = 0; y < p.height; ++y) {
        uint8_t* row = p.pixels + int64_t(y) * p.pixelStride;
        for (int x = 0; x < p.width; ++x)
            StoreLE16(row + 2 * x, f(LoadLE16(row + 2 * x)));
    }
}

// Calls f(a) on every alpha byte and stores what it gives.
template <class F> void ForEachAlpha(const TPlanes& p, F f) {
    for (int y = 0; y < p.height; ++y) {
        uint8_t* row = p.alpha + int64_t(y) * p.alphaStride;
        for (int x = 0; x < p.width; ++x)
            row[x] = uint8_t(f(row[x]));
    }
}

int R8(uint16_t w) {
    return ((w >> 11) & 0x1F) * 8;
}
int G8(uint16_t w) {
    return ((w >> 5) & 0x3F) * 4;
}
int B8(uint16_t w) {
    return (w & 0x1F) * 8;
}
uint16_t Pack(int r, int g, int b) {
    return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// The opacity rule shared by Opacity and Fill: a -> clamp(255 - ((255 - a) * percent) / 100).
void ScaleOpacity(const TPlanes& p, int64_t percent) {
    ForEachAlpha(p, [percent](int a) { return Clamp255(255 - ((255 - a) * percent) / 100); });
}

} // namespace

void PrepareBitmapForFilters(TDibIG& bitmap) {
    if (bitmap.Bits_Per_Pixel() != kFilterBits) bitmap.ConvertDIB_16xAlpha(false);
    // A 16-bit bitmap may come without plane: the filters that change transparency need one.
    if (bitmap.Bits_Per_Pixel() == kFilterBits && !bitmap.GetAlphaBuffer() && bitmap.GetBits())
        bitmap.CreaAlphaBuffer();
    bitmap.Cancel_PreMultiplied();
}

void FinishBitmapAfterFilters(TDibIG& bitmap) {
    bitmap.Set_PreMultiplied();
}

void TPDAUIEngineImageFilterOpacity::Apply(TDibIG* bitmap) const {
    TPlanes p;
    if (GetPlanes(bitmap, true, p)) ScaleOpacity(p, percent);
}

void TPDAUIEngineImageFilterBrightnessContrast::Apply(TDibIG* bitmap) const {
    TPlanes p;
    if (!GetPlanes(bitmap, false, p)) return;
    const int offset = int(std::floor(double(brightness) * 1.27));
    const float f = float((contrast + 100) * 0.01);
    const float factor = contrast >= 0 ? f * f * f : f;
    // Every channel value is one of 256 bytes: the rule is worked out once for each.
    uint8_t table[256];
    for (int v = 0; v < 256; ++v)
        table[v] = uint8_t(Clamp255(int64_t(std::floor(double(float(v + offset - 127) * factor))) + 127));
    ForEachPixel(p, [&table](uint16_t w) { return Pack(table[R8(w)], table[G8(w)], table[B8(w)]); });
}

void TPDAUIEngineImageFilterGrayscale::Apply(TDibIG* bitmap) const {
    TPlanes p;
    if (!GetPlanes(bitmap, false, p)) return;
    ForEachPixel(p, [](uint16_t w) {
        const int g = (R8(w) + G8(w) + B8(w)) / 3;
        return Pack(g, g, g);
    });
}

void TPDAUIEngineImageFilterFlipH::Apply(TDibIG* bitmap) const {
    TPlanes p;
    if (!GetPlanes(bitmap, true, p)) return;
    for (int y = 0; y < p.height; ++y) {
        uint8_t* row = p.pixels + int64_t(y) * p.pixelStride;
        uint8_t* alphaRow = p.alpha + int64_t(y) * p.alphaStride;
        for (int x = 0, mirror = p.width - 1; x < mirror; ++x, --mirror) {
            const uint16_t left = LoadLE16(row + 2 * x);
            StoreLE16(row + 2 * x, LoadLE16(row + 2 * mirror));
            StoreLE16(row + 2 * mirror, left);
            std::swap(alphaRow[x], alphaRow[mirror]);
        }
    }
}

void TPDAUIEngineImageFilterInvert::Apply(TDibIG* bitmap) const {
    TPlanes p;
    if (!GetPlanes(bitmap, false, p) || bitmap->es_Vect()) return;
    ForEachPixel(p, [](uint16_t w) { return uint16_t(~w); });
}

void TPDAUIEngineImageFilterHSL::Apply(TDibIG* bitmap) const {
    TPlanes p;
    if (!GetPlanes(bitmap, false, p)) return;
    // Fixed point on a scale where 256 is full; the arguments are not clamped, so work in 64 bits.
    const auto fixed = [](int32_t value, double step) { return int64_t(double(int64_t(value) * 256) * step); };
    const int64_t H = fixed(hue, 1.0 / 360), S = fixed(saturation, 0.01), L = fixed(lightness, 0.005);
    const int64_t sextant = (H * 6) >> 8;
    const int64_t fraction = H * 6 - sextant * 256;
    const bool grey = sextant < 0 || sextant > 5;
    ForEachPixel(p, [&](uint16_t w) {
        const int r = R8(w), g = G8(w), b = B8(w);
        const int64_t lum = std::clamp<int64_t>((std::max({r, g, b}) + std::min({r, g, b})) / 2 + L, 0, 256);
        const int64_t v = lum <= 128 ? ((S + 256) * lum) >> 8 : lum + S - ((S * lum) >> 8);
        if (v <= 0 || grey) return Pack(Clamp255(lum), Clamp255(lum), Clamp255(lum));
        const int64_t m = 2 * lum - v;
        const int64_t sv = (v - m) * 256 / v;
        const int64_t d = (fraction * sv * v) >> 16;
        const int64_t mid1 = m + d, mid2 = v - d;
        int64_t rgb[3];
        switch (sextant) {
        case 0:
            rgb[0] = v, rgb[1] = mid1, rgb[2] = m;
            break;
        case 1:
            rgb[0] = mid2, rgb[1] = v, rgb[2] = m;
            break;
        case 2:
            rgb[0] = m, rgb[1] = v, rgb[2] = mid1;
            break;
        case 3:
            rgb[0] = m, rgb[1] = mid2, rgb[2] = v;
            break;
        case 4:
            rgb[0] = mid1, rgb[1] = m, rgb[2] = v;
            break;
        default:
            rgb[0] = v, rgb[1] = m, rgb[2] = mid2;
            break;
        }
        return Pack(Clamp255(rgb[0]), Clamp255(rgb[1]), Clamp255(rgb[2]));
    });
}

void TPDAUIEngineImageFilterFill::Apply(TDibIG* bitmap) const {
    TPlanes p;
    if (!GetPlanes(bitmap, opacity != -1, p)) return;
    const uint16_t colour = Pack(red & 0xFF, green & 0xFF, blue & 0xFF);
    ForEachPixel(p, [colour](uint16_t) { return colour; });
    if (opacity != -1) ScaleOpacity(p, int64_t(opacity) * 100 / 255);
}

void TPDAUIEngineImageFilterColorizeRed::Apply(TDibIG* bitmap) const {
    TPlanes p;
    if (!GetPlanes(bitmap, false, p)) return;
    ForEachPixel(p, [](uint16_t w) {
        const int g = (R8(w) + G8(w) + B8(w)) / 3;
        return uint16_t((g >> 3) << 11);
    });
}
