// The 16-bit software rasterizer: draws into caller-owned RGB565 pixel buffers on devices without
// OpenGL ES. The drawing context attaches a TRasterizerZVK16s to its back bitmap, forwards pen,
// brush, clip and origin to it and calls its drawing operations; bitmaps that can be drawn on own
// one over their own pixels.
//
// TRasterizerZVK16 holds the buffer description, clip, colours, the premultiplied-alpha blend,
// single pixels and the span writers (runs of pixels) on which every shape is built;
// TRasterizerZVK16s adds the fills (rasterizer16_fill.cpp, rasterizer16_poly.cpp), the lines
// (rasterizer16_lines.cpp) and the tapered lines of the perspective view (rasterizer16_taper.cpp);
// the blits of bitmaps through fixed-point matrices are in rasterizer16_blit.cpp.
//
// Pixels are RGB565 (red in bits 11-15). Rows run top first; the stride (pixels per row) is the
// width rounded up to an even number. Drawing coordinates are relative to the origin; the clip
// rectangle is origin-relative and half-open. Drawing is integer and fixed point: 8 fraction bits
// for coverage, 10 for polygon edge intersections.
//
// Alpha levels: a colour's alpha byte 1..254 is translucent (opacity level / 255), 0 and 255 are
// opaque; 126..130 are taken as 128, which blends by exact averaging.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>

#include "graphics/color.h"
#include "graphics/matrix.h"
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
    static constexpr int kEstiloPerfil2 = 1241;
    static constexpr int kEstiloPerfil3 = 1242;
    // Styles that change the widths instead of the dash pattern.
    static constexpr int kEstiloAnchos1 = 1235;   // full half widths on both sides
    static constexpr int kEstiloInterior1 = 1236; // a narrower inner line
    static constexpr int kEstiloInterior2 = 1237; // the same with the reduction 3 w / 7
    static constexpr int kEstiloAnchos2 = 1238;
    static constexpr int kEstiloDobleAlterno = 8;
    // Entries of the alpha profile of the soft pens.
    static constexpr int kEntradasPerfil = 32;
    // Global alpha of a blit that multiplies source and destination colours.
    static constexpr int kAlphaMultiplica = 257;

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

    // ---- Line width and style (rasterizer16_lines.cpp)
    // A new width sets the half widths; the dash unit of the style is kept until SetLineStyle.
    void SetLineWidth(int32_t w);
    int32_t GetLineWidth() const { return lineWidth_; }
    int32_t GetLineStyle() const { return lineStyle_; }
    // Selects a style for the current width. Re-selecting the same style keeps the dash phase, so
    // dashes run on across the segments of a polyline.
    void SetLineStyle(int32_t style);
    // The width reduction N of a style at a width.
    static int32_t AnchoReduccionEstilo(int32_t width, int32_t style);
    // Fills the alpha profile of a soft pen (1240-1242) of n entries (at most 32) in colour c.
    static void PerfilPluma(TPerfilPluma& perfil, uint16_t c, int32_t n, int32_t style);
    // Clips the segment p1-p2 to the active clip rectangle inflated by margin (when positive).
    // 0 when nothing is visible; else 4 + 1 (first end unchanged) + 2 (second end unchanged).
    // width1 and width2, when given, are the widths at the two ends; a moved end gets the width
    // interpolated in y.
    int ClipLine(const TPointIG& p1, const TPointIG& p2, TPointIG& out1, TPointIG& out2, int32_t* width1,
                 int32_t* width2, int32_t margin) const;

    // ---- Blits (rasterizer16_blit.cpp)
    // Attaches r to the pixels of a bitmap; true only for 16 bits per pixel.
    static bool Init16Bpp(TRasterizerZVK16& r, int32_t width, int32_t height, int32_t format, uint16_t* pixels,
                          int32_t bits);
    // Scales the source rectangle of src onto the destination rectangle (a reversed destination
    // mirrors). data: transparency bytes indexed like the source pixels (0 opaque, 255
    // transparent, over premultiplied pixels) or null. False when src has no pixels or a
    // rectangle is empty.
    bool Blt(const TRectIG& dst, const TRectIG& srcRect, const TRasterizerZVK16& src, const uint8_t* data);
    // Draws the source rectangle transformed by m (source to destination). alpha: 255 opaque,
    // 1..254 blended, 257 multiplied. False when src has no pixels, m is singular or the whole
    // rectangle lies behind the viewer.
    bool BltMatrix(const TRectIG& dst, const TRectIG& srcRect, const TRasterizerZVK16& src, const TMatriz3& m,
                   const uint8_t* data, int alpha);
    // Fills the destination rectangle from the source through m (destination to source, 16.16,
    // divided per row by m21 y + m22). Both rectangles are clipped in place. A matrix with m20 != 0
    // draws nothing and answers true.
    bool BltMatrix2(TRectIG& dst, TRectIG& srcRect, const TRasterizerZVK16& src, const TMatriz3int& m,
                    const uint8_t* data, int alpha);

    // Blend functions of the blits, RGB565.
    // Premultiplied source s over d with transparency t (255 transparent, 0 opaque).
    static uint16_t AlphaFuncPreMInv(uint16_t d, uint16_t s, uint8_t t) {
        if (t == 255) return d;
        if (t == 0) return s;
        const uint32_t r =
            std::min<uint32_t>((((d & kMaskRojo565) * t) >> 8 & kMaskRojo565) + (s & kMaskRojo565), kMaskRojo565);
        const uint32_t g =
            std::min<uint32_t>((((d & kMaskVerde565) * t) >> 8 & kMaskVerde565) + (s & kMaskVerde565), kMaskVerde565);
        const uint32_t b = std::min<uint32_t>((((d & kMaskAzul565) * t) >> 8) + (s & kMaskAzul565), kMaskAzul565);
        return uint16_t(r | g | b);
    }
    static uint16_t MultiplicaColor16(uint16_t c, int a) {
        if (a >= 255) return c;
        if (a <= 0) return 0;
        const uint32_t k = uint32_t(a);
        return uint16_t(((((c & kMaskRojo565) * k) >> 8) & kMaskRojo565) |
                        ((((c & kMaskVerde565) * k) >> 8) & kMaskVerde565) | (((c & kMaskAzul565) * k) >> 8));
    }
    // s at alpha a over d.
    static uint16_t AlphaFunc16(uint16_t s, uint16_t d, int a) {
        if (a >= 255) return s;
        if (a <= 0) return d;
        const uint32_t k = uint32_t(a), j = 255u - k;
        return uint16_t(((((d & kMaskRojo565) * j + (s & kMaskRojo565) * k) >> 8) & kMaskRojo565) |
                        ((((d & kMaskVerde565) * j + (s & kMaskVerde565) * k) >> 8) & kMaskVerde565) |
                        ((((d & kMaskAzul565) * j + (s & kMaskAzul565) * k) >> 8) & kMaskAzul565));
    }
    // Channel by channel product: white keeps d almost unchanged, black gives black.
    static uint16_t MultiplicaColores16(uint16_t s, uint16_t d) {
        const uint32_t r = ((uint32_t(s >> 11)) * ((uint32_t(d >> 11)) + 1)) >> 5;
        const uint32_t g = ((uint32_t(s >> 5) & 63u) * ((uint32_t(d >> 5) & 63u) + 1)) >> 6;
        const uint32_t b = ((uint32_t(s) & 31u) * ((uint32_t(d) & 31u) + 1)) >> 5;
        return uint16_t((r << 11) | (g << 5) | b);
    }
    // The bilinear sample of src at (x, y) with 8 fraction bits; k is log2 of its stride.
    static uint16_t GetPixelBilineal16(const TRasterizerZVK16& src, int32_t x, int32_t y, int k);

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
    // A row of n such pixels from (x, y) rightwards, pixel k at alpha a[k]; pixels of alpha 0 are left
    // alone. The same pixels as SetPixelAlpha one by one, clipped once.
    void FilaAlpha(int32_t x, int32_t y, uint16_t c, const uint8_t* a, int32_t n);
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
    // A solid vertical run in the span colour whatever the line style: the runs across a thick
    // line, which carry the dash pattern as a whole (TH_VertLineDir would dash every pixel again).
    static void TH_VertLineDirSolid(TRasterizerZVK16* r, int32_t a, int32_t b, int32_t c);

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
    // One destination row of BltMatrix2 (rasterizer16_blit.cpp).
    struct TFilaBlt;
    void BltFila(const TFilaBlt& f, const TRasterizerZVK16& src, const uint8_t* data, int alpha);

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

// The buffer description a blit reads its source from.
using TRasterizerZVK = TRasterizerZVK16;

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

    // ---- Lines (rasterizer16_lines.cpp), in the pen's width, style and colour
    // roundStart: a filled circle at p1 when the width is above 5.
    void Line(const TPointIG& p1, const TPointIG& p2, bool roundStart);
    void LineAA(const TPointIG& p1, const TPointIG& p2);
    // Horizontal run from p1.x to p2.x (excluded) on row p1.y at the given alpha.
    void LineAlpha(const TPointIG& p1, const TPointIG& p2, int alpha);
    // Joined segments; colours (n entries or null): colours[i] is the colour of segment i.
    void Polyline(const TPointIG* pts, int32_t n, bool closed, const TColorIG* colours);
    void PolylineAA(const TPointIG* pts, int32_t n, bool closed);
    // A one-pixel line with the dash pattern; ignores the pen's alpha.
    void Line1(const TPointIG& p1, const TPointIG& p2, uint16_t color);
    // Wu's antialiased line in 16.16 fixed point: run 0 for a thin line, else the solid run
    // across the major axis; major 1 x-major, 0 y-major, -1 chosen from the slope; prev and next
    // extend the walk before the start and beyond the end.
    void Line1AA(const TPointIG& p1, const TPointIG& p2, uint16_t color, int32_t run, int major, const TPointIG* prev,
                 const TPointIG* next);
    // Thick horizontal (x2 excluded) and vertical (both ends included) lines.
    void HorizLine(int32_t x1, int32_t x2, int32_t y);
    void VertLine(int32_t x, int32_t y1, int32_t y2);
    // Run lengths before and after the centre across the major axis, corrected for the slope.
    void CalculTrigWidths2(int32_t adx, int32_t ady, int32_t& before, int32_t& after) const;
    // The quadrilateral of a thick segment (corners[0..4], the first repeated) and the points half
    // a width beyond each end. False for a zero-length segment or a zero width.
    bool Calcula_Polygon_Segment(const TPointIG& p1, const TPointIG& p2, TPointIG* corners, TPointIG* ext) const;

    // ---- Tapered lines of the perspective view (rasterizer16_taper.cpp)
    // scale: 16.16 factor of vertical distances (65536 = 1.0).
    void LineaTrapz(TPointIG p1, int32_t w1, TPointIG p2, int32_t w2, int32_t scale, bool antialias);
    void LineaTrapzAA(const TPointIG& p1, int32_t w1, const TPointIG& p2, int32_t w2);
    void PolylineTrapz(const TPointIG* pts, const int32_t* widths, int32_t n, int32_t scale, bool antialias);
    void PolylineTrapzAA(const TPointIG* pts, const int32_t* widths, int32_t n);
    // The outline corners of a tapered segment (w1 >= w2): near pair, then far pair. False when
    // the segment is longer than 20000 pixels on an axis or has no length.
    static bool EsquinasTrapecio(const TPointIG& p1, int32_t w1, const TPointIG& p2, int32_t w2, int32_t scale,
                                 int32_t gap, TPointIG* out);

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
    // Lines: the writer of the runs across a thick line.
    TH_LineDirFunc EligeRun(bool horizontal);
    // Lines: the walk of a thick segment along its major axis (rasterizer16_lines.cpp).
    void LineaGruesa(const TPointIG& a, const TPointIG& b, const TPointIG* ext);
    // Style 8 of a tapered segment: runs whose length changes along the segment.
    void LineaTrapzRuns(TPointIG p1, int32_t w1, TPointIG p2, int32_t w2, int32_t scale);

    TBufferAuxRaster<TAristaPol> aristas_;
    TBufferAuxRaster<TAristaPol> activas_;
};
