// Image filters: recolour or reshape a skin bitmap in place. Themes build chains of them from their image
// rules (theme.h) and run them on every bitmap the resource cache loads; the map pages build one in code
// to tint a gadget.
//
// Pixel format: every filter works on 16-bit RGB565 pixels (red in the top five bits) with the separate
// alpha plane of TDibIG (one byte per pixel, 0 opaque, 255 transparent), not premultiplied. Call
// PrepareBitmapForFilters first and FinishBitmapAfterFilters after the chain. Rows are walked width pixels
// at a time with each plane's own stride, so row padding is never touched. A filter handed a bitmap of
// another depth, or none, leaves it alone. Where a filter works on 8-bit channels, a pixel is expanded as
// R8 = R5 * 8, G8 = G6 * 4, B8 = B5 * 8 and packed back by keeping the top bits; integer divisions
// truncate toward zero.
//
// Filters are immutable once made; a chain owns its filters. UI thread only.
#pragma once

#include <cstdint>

class TDibIG;

// Brings a bitmap to the filters' format: 16 bits with an alpha plane (a plane of fully opaque bytes is
// added when the bitmap has none), premultiplication undone.
void PrepareBitmapForFilters(TDibIG& bitmap);
// Marks the bitmap premultiplied again after the filters.
void FinishBitmapAfterFilters(TDibIG& bitmap);

class TPDAUIEngineImageFilter {
public:
    TPDAUIEngineImageFilter() = default;
    TPDAUIEngineImageFilter(const TPDAUIEngineImageFilter&) = delete;
    TPDAUIEngineImageFilter& operator=(const TPDAUIEngineImageFilter&) = delete;
    virtual ~TPDAUIEngineImageFilter() = default;
    // Changes the bitmap in place; nothing without a bitmap.
    virtual void Apply(TDibIG* bitmap) const = 0;
};

// Each alpha byte a becomes clamp(255 - ((255 - a) * percent) / 100): 100 changes nothing, 0 makes the
// bitmap fully transparent.
class TPDAUIEngineImageFilterOpacity : public TPDAUIEngineImageFilter {
public:
    explicit TPDAUIEngineImageFilterOpacity(int32_t percent) : percent(percent) {}
    void Apply(TDibIG* bitmap) const override;
    int32_t percent;
};

// Each channel v becomes clamp(floor((v + B - 127) * C) + 127) with B = floor(brightness * 1.27) and C the
// contrast factor ((contrast + 100) / 100, cubed when the contrast is not negative), in single precision.
class TPDAUIEngineImageFilterBrightnessContrast : public TPDAUIEngineImageFilter {
public:
    TPDAUIEngineImageFilterBrightnessContrast(int32_t brightness, int32_t contrast)
        : brightness(brightness), contrast(contrast) {}
    void Apply(TDibIG* bitmap) const override;
    int32_t brightness;
    int32_t contrast;
};

// Every channel becomes (R8 + G8 + B8) / 3.
class TPDAUIEngineImageFilterGrayscale : public TPDAUIEngineImageFilter {
public:
    void Apply(TDibIG* bitmap) const override;
};

// Mirrors every row left to right, the alpha plane with it.
class TPDAUIEngineImageFilterFlipH : public TPDAUIEngineImageFilter {
public:
    void Apply(TDibIG* bitmap) const override;
};

// Inverts every bit of every pixel; a vector image is left alone.
class TPDAUIEngineImageFilterInvert : public TPDAUIEngineImageFilter {
public:
    void Apply(TDibIG* bitmap) const override;
};

// Colourises: every pixel takes the hue (degrees) and saturation (percent) and keeps its own lightness
// shifted by lightness (percent), through the hexcone model in 8-bit fixed point (256 is full). A hue of
// 360 or more, or below 0, gives grey.
class TPDAUIEngineImageFilterHSL : public TPDAUIEngineImageFilter {
public:
    TPDAUIEngineImageFilterHSL(int32_t hue, int32_t saturation, int32_t lightness)
        : hue(hue), saturation(saturation), lightness(lightness) {}
    void Apply(TDibIG* bitmap) const override;
    int32_t hue;
    int32_t saturation;
    int32_t lightness;
};

// Every pixel becomes (red, green, blue), each taken as its low byte. opacity -1 keeps every alpha byte;
// otherwise it is an opacity on the 0..255 scale applied like the opacity filter.
class TPDAUIEngineImageFilterFill : public TPDAUIEngineImageFilter {
public:
    TPDAUIEngineImageFilterFill(int32_t red, int32_t green, int32_t blue, int32_t opacity)
        : red(red), green(green), blue(blue), opacity(opacity) {}
    void Apply(TDibIG* bitmap) const override;
    int32_t red;
    int32_t green;
    int32_t blue;
    int32_t opacity;
};

// Keeps only red: R5 = the top five bits of (R8 + G8 + B8) / 3, green and blue zero.
class TPDAUIEngineImageFilterColorizeRed : public TPDAUIEngineImageFilter {
public:
    void Apply(TDibIG* bitmap) const override;
};
