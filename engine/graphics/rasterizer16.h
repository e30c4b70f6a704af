// The 16-bit software rasterizer: draws into caller-owned RGB565 pixel buffers on devices without
// OpenGL ES. The drawing context attaches a TRasterizerZVK16s to its back bitmap, forwards pen,
// brush, clip and origin to it and calls its drawing operations; bitmaps that can be drawn on own
// one over their own pixels.
//
// TRasterizerZVK16 holds the buffer description, clip, colours, the premultiplied-alpha blend,
// single pixels and the span writers (runs of pixels) on which every shape is built;
// TRasterizerZVK16s adds the fills (rasterizer16_fill.cpp, rasterizer16_poly.cpp).
//
// Pixels are RGB565 (red in bits 11-15). Rows run top first; the stride (pixels per row) is the
// width rounded up to an even number. Drawing coordinates are relative to the origin; the clip
// rectangle is origin-relative and half-open. Drawing is integer and fixed point: 8 fraction bits
// for coverage, 10 for polygon edge intersections.
//
// Alpha levels: a colour's alpha byte 1..254 is translucent (opacity level / 255), 0 and 255 are
// opaque; 126..130 are taken as 128, which blends by exact averaging.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>

#include "graphics/color.h"
#include "graphics/screen_types.h"

// A colour premultiplied for blending into RGB565 pixels, computed once per colour and level.
struct TColor16PMAsh {
    // Each channel masked in its RGB565 position and multiplied by the alpha; in half mode the
    // masked channel alone.
    uint32_t r = 0, g = 0, b = 0;
    uint8_t alpha = 0;
    uint8_t inverse = 255; // 255 - alpha
    uint8_t half = 0;      // alpha 127 or 128: blend by averaging
    uint8_t pad = 0;
};

// Alpha profile across the width of the soft pens (line styles 1240-1242), built by the line code
// when such a style is selected: n entries of alpha, 256 - alpha and the premultiplied pen colour.
struct TPerfilPluma {
    static constexpr int kMaxEntradas = 32;
    int32_t n = 0;
    int32_t alpha[kMaxEntradas] = {};
    int32_t inversa[kMaxEntradas] = {};
    TColor16PMAsh colores[kMaxEntradas];
};

// One non-horizontal polygon edge, oriented downwards, for the scan converter: rows
// [ytop, ybot], x at ytop (or, while active, at the current row) with 10 fraction bits, inverse
// slope with 10 fraction bits.
struct TAristaPol {
    int64_t ytop, ybot, x, slope;
};

// A work buffer owned by one rasterizer: grows on demand and stays allocated; a copy of the
// rasterizer starts without one and grows its own, so no buffer is ever shared or freed twice.
template <class T> class TBufferAuxRaster {
public:
    TBufferAuxRaster() = default;
    TBufferAuxRaster(const TBufferAuxRaster&) {}
    TBufferAuxRaster& operator=(const TBufferAuxRaster&) { return *this; }

    // At least n elements; a smaller buffer is freed and n + 10 allocated; contents are not kept.
    T* Reserva(int32_t n) {
        n = n < 0 ? 0 : (n > INT32_MAX - 10 ? INT32_MAX - 10 : n);
        if (n > capacidad_ || !datos_) {
            datos_.reset();
            int32_t nuevo = n + 10;
            datos_.reset(new T[size_t(nuevo)]);
            capacidad_ = nuevo;
        }
        return datos_.get();
    }
    T* Datos() const { return datos_.get(); }
    int32_t Capacidad() const { return capacidad_; }

private:
    std::unique_ptr<T[]> datos_;
    int32_t capacidad_ = 0;
};

// The pen profile buffer: a copy of the rasterizer gets its own copy of the profile.
class TPerfilPlumaBuf {
public:
    TPerfilPlumaBuf() = default;
    TPerfilPlumaBuf(const TPerfilPlumaBuf& o) : p_(o.p_ ? std::make_unique<TPerfilPluma>(*o.p_) : nullptr) {}
    TPerfilPlumaBuf& operator=(const TPerfilPlumaBuf& o) {
        if (this != &o) p_ = o.p_ ? std::make_unique<TPerfilPluma>(*o.p_) : nullptr;
        return *this;
    }
    TPerfilPluma* get() const { return p_.get(); }
    TPerfilPluma& Crea() {
        if (!p_) p_ = std::make_unique<TPerfilPluma>();
        return *p_;
    }

private:
    std::unique_ptr<TPerfilPluma> p_;
};

class TRasterizerZVK16;

// A span writer, chosen once per shape: a horizontal writer draws x from a to b on row c, a
// vertical writer y from b to c on column a; the far end is excluded (see ValidaXYHoriz).
using TH_LineDirFunc = void (*)(TRasterizerZVK16* r, int32_t a, int32_t b, int32_t c);

// Buffer description, colours, pixels and spans. Used by one thread at a time; never owns the
// pixel buffer, the brush pattern or a blit source; owns its work buffers.
class TRasterizerZVK16 {
public:
    // Brush pattern marker of the hollow brush: fills draw nothing.
    static const uint8_t* const kPatronHueco;
    // Stencil mode in which an opaque PolygonY only tests whether it covers the whole buffer.
    static constexpr int kStencilCobertura = 3;
    // Line styles of the alpha-profile pens.
    static constexpr int kEstiloPerfil1 = 1240;
    static constexpr int kEstiloPerfil3 = 1242;

    // Read by the line code, written only by the viewer's benchmark.
    static int32_t debug_ForcLineNoPol;
    static int32_t debug_linePrevPts;
    static int32_t debug_lineLastPts;
    static int32_t minRadioBolas;

    TRasterizerZVK16();
    TRasterizerZVK16(const TRasterizerZVK16&) = default;
    TRasterizerZVK16& operator=(const TRasterizerZVK16&) = default;
    virtual ~TRasterizerZVK16();

    // ---- Buffer and state
    // Attaches to an existing buffer of width x height pixels with a stride of the width rounded
    // up to even; origin (0, 0), clip the whole buffer.
    void Init16(int32_t width, int32_t height, int32_t format, uint16_t* pixels);
    // Moves the drawing origin to (x, y) of the buffer; the clip rectangle is kept (origin-relative)
    // as far as it still lies on the buffer.
    void SetOrigin(int32_t x, int32_t y);
    // Clip = r limited to (0, 0, Width(), Height()) and to the buffer.
    void SelectClipRect(const TRectIG& r);
    void Fin_SelectClipRect();
    TRectIG GetClientRect() const { return TRectIG(0, 0, width_, height_); }
    const TRectIG& GetClipRect() const { return clipActivo_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    static int GET_BPP() { return 16; }
    uint16_t* GetBits() const { return pOrigen_; }
    uint16_t* GetShPtr(int32_t x, int32_t y) const { return pOrigen_ + (ptrdiff_t(y) * stride_ + x); }
    // rowOffset is y already multiplied by the stride.
    uint16_t* GetShPtrPreYM(int32_t x, int32_t rowOffset) const { return pOrigen_ + (ptrdiff_t(rowOffset) + x); }
    // An integer work buffer of at least n ints; contents are not kept.
    int32_t* SetBufferAuxInt(int32_t n) { return auxInt_.Reserva(n); }

    bool SetStencilMode(int mode) {
        stencilMode_ = mode;
        return true;
    }
    int GetStencilMode() const { return stencilMode_; }
    bool SetHalftoneMode(bool on) {
        halftone_ = on;
        return true;
    }
    void SetAlpha_Background(int a) { alphaBackground_ = uint32_t(a) << 24; }
    void SetBKTransparent(bool on) { bkTransparent_ = on; }
    void SetBkColor(TColorIG c) { bkColor_ = c.Col16bits_565(); }
    void SetTextColor(TColorIG c, bool colorize) {
        textColor_ = c.Col16bits_565();
        colorize_ = colorize;
    }
    void SetBrushOrg(const TPointIG& p) {
        brushOrgX_ = p.x;
        brushOrgY_ = p.y;
    }
    // 8 bytes, one per row; a pixel is painted where its bit (bit 0 the leftmost) is 0. Null is a
    // solid brush, kPatronHueco the hollow one. The pattern is not copied: the caller keeps it.
    void SetBrushPattern(const uint8_t* pattern) { brushPattern_ = pattern; }
    const uint8_t* GetBrushPattern() const { return brushPattern_; }
    void SetCapStyle(uint8_t s) { capStyle_ = s; }
    void SetJoinStyle(uint8_t s) { joinStyle_ = s; }

    // ---- Blending primitives
    // The alpha level of an alpha byte: 126..130 become 128, 255 becomes 0 (opaque).
    static int NivelAlpha(int alphaByte) {
        if (alphaByte >= 126 && alphaByte <= 130) return 128;
        if (alphaByte >= 255 || alphaByte < 0) return 0;
        return alphaByte;
    }
    static void MultiplicaColorAlpha(uint16_t c, int a, TColor16PMAsh& out) {
        out.alpha = uint8_t(a);
        out.inverse = uint8_t(255 - a);
        out.half = (a == 127 || a == 128) ? 1 : 0;
        out.pad = 0;
        uint32_t r = c & kMaskRojo565, g = c & kMaskVerde565, b = c & kMaskAzul565;
        if (out.half) {
            out.r = r;
            out.g = g;
            out.b = b;
        } else {
            uint32_t k = out.alpha;
            out.r = r * k;
            out.g = g * k;
            out.b = b * k;
        }
    }
    // The source blended over destination d. Level 255 is never the pure source: callers treat it
    // as opaque before blending.
    static uint16_t AlphaFuncPreM3(uint16_t d, const TColor16PMAsh& s) {
        uint32_t r = d & kMaskRojo565, g = d & kMaskVerde565, b = d & kMaskAzul565;
        if (s.half)
            return uint16_t((((r + s.r) >> 1) & kMaskRojo565) | (((g + s.g) >> 1) & kMaskVerde565) | ((b + s.b) >> 1));
        uint32_t inv = s.inverse;
        return uint16_t((((r * inv + s.r + 1) >> 8) & kMaskRojo565) | (((g * inv + s.g + 1) >> 8) & kMaskVerde565) |
                        ((b * inv + s.b + 1) >> 8));
    }

    // ---- Pixels, clipped to the active clip rectangle
    void SetPixel(const TPointIG& p) { SetPixel(p, penColor_); }
    void SetPixel(const TPointIG& p, uint16_t c) {
        if (clipActivo_.Contains(p)) *GetShPtr(p.x, p.y) = c;
    }
    // Blends c at alpha a (used unchanged, 0 and 255 included).
    void SetPixelAlpha(const TPointIG& p, uint16_t c, uint8_t a);
    // Blends the span premultiplied colour.
    void SetPixelAlpha_s(const TPointIG& p) {
        if (clipActivo_.Contains(p)) {
            uint16_t* q = GetShPtr(p.x, p.y);
            *q = AlphaFuncPreM3(*q, spanPM_);
        }
    }
    // The pixel as a colour with zero low bits and alpha 0; 0 outside the clip rectangle.
    TColorIG GetPixel(const TPointIG& p) const;
    void Clear(TColorIG c) { Clear16(c.Col16bits_565()); }
    // Fills the active clip rectangle with c through the virtual Rectangle, whatever the brush
    // pattern (a cleared frame must not keep stale pixels under a hollow or hatched brush).
    void Clear16(uint16_t c);

    // Fill a rectangle with a colour / with the brush colour. Nothing here; TRasterizerZVK16s draws.
    virtual void Rectangle(const TRectIG& r, uint16_t color);
    virtual void Rectangle(const TRectIG& r);

    // ---- Spans
    // Validates a horizontal run on row y against the active clip rectangle. Orders the ends; when
    // not inclusive the caller's second end is dropped. True when at least one pixel remains.
    bool ValidaXYHoriz(int32_t& x1, int32_t& x2, int32_t y, bool inclusive) const;
    // The same for a vertical run on column x; true may still leave an empty run (y1 > y2).
    bool ValidaXYVert(int32_t x, int32_t& y1, int32_t& y2, bool inclusive) const;

    void HorizLineDirs(int32_t x1, int32_t x2, int32_t y, bool inclusive);
    void VertLineDirs(int32_t x, int32_t y1, int32_t y2, bool inclusive);
    void HorizLineDirAlphaPMs(int32_t x1, int32_t x2, int32_t y, bool inclusive);
    void VertLineDirAlphaPMs(int32_t x, int32_t y1, int32_t y2, bool inclusive);
    void HorizLineDirAdvPen(int32_t x1, int32_t x2, int32_t y, bool inclusive);
    void VertLineDirAdvPen(int32_t x, int32_t y1, int32_t y2, bool inclusive);

    static void TH_HorizLineDir(TRasterizerZVK16* r, int32_t a, int32_t b, int32_t c);
    static void TH_VertLineDir(TRasterizerZVK16* r, int32_t a, int32_t b, int32_t c);
    static void TH_HorizLineDirAlphaPM(TRasterizerZVK16* r, int32_t a, int32_t b, int32_t c);
    static void TH_VertLineDirAlphaPM(TRasterizerZVK16* r, int32_t a, int32_t b, int32_t c);
    static void TH_HorizLineDirPenAdv(TRasterizerZVK16* r, int32_t a, int32_t b, int32_t c);
    static void TH_VertLineDirPenAdv(TRasterizerZVK16* r, int32_t a, int32_t b, int32_t c);
    static void TH_LineDirNULL(TRasterizerZVK16* r, int32_t a, int32_t b, int32_t c);

    // Chooses the span writer of one shape and sets the span colour, premultiplied colour and
    // flags. level >= 255 counts as opaque; pm (when given) is the premultiplied colour of a
    // translucent level.
    TH_LineDirFunc Calcula_pLineDir(bool horizontal, uint16_t color, int level, const TColor16PMAsh* pm, bool fillMode,
                                    int style);
    // As Calcula_pLineDir after taking 126..130 as 128 (in the caller's level) and premultiplying.
    TH_LineDirFunc Calcula_pLineDir2(bool horizontal, uint16_t color, int& level, bool fillMode, int style);

    // The dash test of the current line style: true when the current step is on; advances the step.
    bool IsPixelOnFunc() {
        bool on = dashShift_ < 8 ? ((dashBits_ >> ((uint32_t(dashStep_) >> dashShift_) & dashMask_)) & 1u) != 0
                                 : (dashBits_ & 1u) != 0;
        dashStep_ = uint8_t(dashStep_ + 1);
        return on;
    }

protected:
    // r limited to the pixels of the buffer, in origin-relative coordinates: an origin moved
    // outside (0, 0) - (width, height) must not let drawing reach memory outside the buffer.
    TRectIG LimitaAlBuffer(const TRectIG& r) const;
    // Fills n pixels from p with c, two or more pixels per store.
    static void FillRun16(uint16_t* p, int32_t n, uint16_t c);
    // A pixel of partial coverage a (0..255) in colour c: nothing at 0, written at 255, else blended.
    void PixelCobertura(int32_t x, int32_t y, uint16_t c, int a);

    // Buffer
    uint16_t* pBuffer_ = nullptr; // pixel (0, 0) of the whole buffer
    uint16_t* pOrigen_ = nullptr; // pixel at the drawing origin
    int32_t stride_ = 0;
    int stencilMode_ = 0;
    TBufferAuxRaster<int32_t> auxInt_;
    int32_t width_ = 0, height_ = 0; // from the origin to the right and bottom edges
    int32_t origenX_ = 0, origenY_ = 0;
    int32_t fullWidth_ = 0, fullHeight_ = 0;
    // The clip in force: the clip rectangle, or a narrower one while a line operation draws.
    TRectIG clipActivo_ = TRectIG(0, 0, 0, 0);
    TRectIG clip_ = TRectIG(0, 0, 0, 0);
    int32_t formato_ = kFormato565;

    // Pen
    uint16_t penColor_ = 0;
    uint16_t penColorPrev_ = 0;
    TColorIG penColorIG_;
    uint32_t alphaBackground_ = 0;
    int penAlpha_ = 0;
    TColor16PMAsh penPM_;

    // Dash state of the line style: pattern index mask, pattern bits, step counter, unit shift,
    // double-alternate flag. Initially style 0 (solid) at width 1.
    uint8_t dashMask_ = 7;
    uint8_t dashBits_ = 0xFF;
    uint8_t dashStep_ = 0;
    uint8_t dashShift_ = 2;
    uint8_t dashDobleAlterno_ = 0;
    TPerfilPlumaBuf perfilPluma_;

    // Brush
    uint16_t brushColor_ = 0xFFFF;
    TColorIG brushColorIG_ = TColorIG(0x00FFFFFFu);
    int brushAlpha_ = 0;
    TColor16PMAsh brushPM_;
    const uint8_t* brushPattern_ = nullptr;
    uint8_t capStyle_ = 2, joinStyle_ = 2;

    // Text and background (blit source and text drawing)
    uint16_t textColor_ = 0;
    uint16_t bkColor_ = 0xFFFF;
    bool bkTransparent_ = false;
    bool colorize_ = false;
    int32_t brushOrgX_ = 0, brushOrgY_ = 0;

    // Line geometry
    int32_t lineWidth_ = 1;
    int32_t halfWidthBefore_ = 0, halfWidthAfter_ = 0, widthReduction_ = 0, halfWidth_ = 0;
    int32_t lineStyle_ = 0;
    bool halftone_ = false;
    bool progressive_ = false;

    // Span writer state set by Calcula_pLineDir
    uint16_t spanColor_ = 0;
    TColor16PMAsh spanPM_;
    bool spanFillMode_ = false;
    bool spanSolid_ = false;
    bool spanProfile_ = false;
};

// The full rasterizer: colours and fills. Same threading and ownership as TRasterizerZVK16.
class TRasterizerZVK16s : public TRasterizerZVK16 {
public:
    TRasterizerZVK16s() = default;

    // ---- Colours
    // Nothing when c equals the pen colour as set; translucent levels are premultiplied once here.
    void SetPenColor(TColorIG c);
    // Keeps the current pen colour as the previous one, then SetPenColor.
    void SetNextPenColorProgesive(TColorIG c);
    void SetBrushColor(TColorIG c);

    // ---- Rectangles
    void Rectangle(const TRectIG& r, uint16_t color) override;
    void Rectangle(const TRectIG& r) override;
    void RectangleA(const TRectIG& r, int alpha);
    // Vertical gradient from the top colour (first row) toward the bottom colour. The flag selects
    // nothing: the gradient always runs top to bottom.
    void RectangleGradient(const TRectIG& r, bool direction, TColorIG top, TColorIG bottom);
    void Rectangle_Arrodonit(const TRectIG& r, int32_t diameter);
    void Rectangle_Arrodonit_Alpha(const TRectIG& r, int32_t diameter, int alpha);
    void Rectangle_Arrodonit_Vacio(const TRectIG& r, int32_t diameter);

    // ---- Circles and ellipses
    void Circle(const TPointIG& c, int32_t radius);
    void CircleAA(const TPointIG& c, int32_t radius);
    void CircleSolid(const TPointIG& c, int32_t radius);
    void CircleSolidAA(const TPointIG& c, int32_t radius);
    void EllipseSolid(const TPointIG& c, int32_t rx, int32_t ry, bool fill);

    // ---- Polygons (even-odd rule, closed implicitly, last row and right column included)
    // 0 for no points, 2 when the polygon covered the whole buffer, else 1.
    int PolygonY(const TPointIG* pts, int32_t n, uint16_t color, bool antialias, int alpha);
    // Rings filled together; 0 when there are no rings or no points, else 1.
    int PolyPolygonY(const TPointIG* pts, const int32_t* counts, int32_t rings, uint16_t color, int alpha);
    // Column by column; false for no points.
    bool PolygonX(const TPointIG* pts, int32_t n, uint16_t color, bool antialias, int alpha);
    bool PolygonAA(const TPointIG* pts, int32_t n, uint16_t color);
    int Polygon(const TPointIG* pts, int32_t n, uint16_t color, bool antialias);
    int Polygon(const TPointIG* pts, int32_t n);
    bool PolygonAlpha(const TPointIG* pts, int32_t n, int alpha);
    bool PolygonAA(const TPointIG* pts, int32_t n);
    int PolyPolygon(const TPointIG* pts, const int32_t* counts, int32_t rings);
    bool PolyPolygonAlpha(const TPointIG* pts, const int32_t* counts, int32_t rings, int alpha);

protected:
    // Running inset and inset step of polygon spans in 1/1024 pixel, set only while a tapered
    // line fills its outline.
    int32_t insetPol_ = 0;
    int32_t insetStepPol_ = 0;

private:
    // Scan conversion shared by the polygon fillers (rasterizer16_poly.cpp).
    int32_t ConstruyeAristas(const TPointIG* pts, const int32_t* counts, int32_t rings, bool transpuesto);
    template <class FnFila> void EscaneaFilas(int32_t nAristas, int32_t yIni, int32_t yFin, FnFila&& fila);
    // Rows of a rounded rectangle, each drawn once with the writer.
    void RellenaArrodonit(const TRectIG& r, int32_t diameter, TH_LineDirFunc writer);

    TBufferAuxRaster<TAristaPol> aristas_;
    TBufferAuxRaster<TAristaPol> activas_;
};
