// TRasterizerZVK16s: pen and brush colours, rectangles (plain, translucent, gradient, rounded),
// circles and ellipses. Polygons are in rasterizer16_poly.cpp.
//
// Circles use the midpoint method on integers: each row of a filled disc is written once, so
// translucent and patterned discs have no overlaps. Antialiased circles take the edge position
// from an integer square root with four fraction bits (16 coverage steps per pixel). Ellipses use
// the two-region midpoint method of J. Kennedy, in 64-bit integers. Radii are in pixels.
#include "graphics/rasterizer16.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

// The centre lies more than the radii outside the buffer: nothing of the shape can show.
bool FueraDelBuffer(int64_t cx, int64_t cy, int64_t rx, int64_t ry, int32_t width, int32_t height) {
    return cx < -rx || cy < -ry || cx - rx >= width || cy - ry >= height;
}

// Square root with four fraction bits of n (the rounded root while n fits 32 bits).
int64_t RaizQ4(int64_t n) {
    if (n <= 0) return 0;
    if (n <= INT32_MAX) return IntSqrtRound(int32_t(n));
    return IntSqrt64(n);
}

} // namespace

// ---- Colours ----------------------------------------------------------------------------------

void TRasterizerZVK16s::SetPenColor(TColorIG c) {
    if (c == penColorIG_) return;
    penColor_ = c.Col16bits_565();
    penColorIG_ = c;
    progressive_ = false;
    penAlpha_ = NivelAlpha(c.Alpha());
    if (penAlpha_ != 0) MultiplicaColorAlpha(penColor_, penAlpha_, penPM_);
    // A soft pen's profile holds premultiplied pen colours: a new colour must not draw the old one.
    if (lineStyle_ >= kEstiloPerfil1 && lineStyle_ <= kEstiloPerfil3 && perfilPluma_.get())
        PerfilPluma(*perfilPluma_.get(), penColor_, kEntradasPerfil, lineStyle_);
}

void TRasterizerZVK16s::SetNextPenColorProgesive(TColorIG c) {
    penColorPrev_ = penColor_;
    SetPenColor(c);
    progressive_ = true;
}

void TRasterizerZVK16s::SetBrushColor(TColorIG c) {
    if (c == brushColorIG_) return;
    brushColor_ = c.Col16bits_565();
    brushColorIG_ = c;
}

// ---- Rectangles -------------------------------------------------------------------------------

void TRasterizerZVK16s::Rectangle(const TRectIG& r, uint16_t color) {
    TRectIG q;
    if (!Interseccion_Rect(r, clipActivo_, q)) return;
    int level = 0;
    TH_LineDirFunc writer = Calcula_pLineDir2(true, color, level, true, lineStyle_);
    for (int32_t y = q.top; y < q.bottom; ++y)
        writer(this, q.left, q.right, y);
}

void TRasterizerZVK16s::Rectangle(const TRectIG& r) {
    Rectangle(r, brushColor_);
}

void TRasterizerZVK16s::RectangleA(const TRectIG& r, int alpha) {
    TRectIG q;
    if (!Interseccion_Rect(r, clipActivo_, q)) return;
    TH_LineDirFunc writer = Calcula_pLineDir2(true, brushColor_, alpha, true, lineStyle_);
    for (int32_t y = q.top; y < q.bottom; ++y)
        writer(this, q.left, q.right, y);
}

void TRasterizerZVK16s::RectangleGradient(const TRectIG& r, bool, TColorIG top, TColorIG bottom) {
    const TRectIG& c = clipActivo_;
    const int32_t y0 = std::min(std::max(r.top, c.top), c.bottom - 1);
    const int32_t y1 = std::min(std::max(r.bottom, c.top), c.bottom);
    const int32_t x0 = std::max(r.left, c.left);
    const int32_t x1 = std::min(std::max(r.right, c.left), c.right);
    if (y1 <= y0 || x1 <= x0) return; // no rows, or no columns (a reversed rectangle included)
    // The steps come from the whole rectangle, so a partly clipped gradient shows the same colours
    // as the unclipped one on its visible rows.
    const int64_t filas = int64_t(r.bottom) - r.top;
    if (filas <= 0) return;
    const float dr = float(bottom.Red() - top.Red()) / float(filas);
    const float dg = float(bottom.Green() - top.Green()) / float(filas);
    const float db = float(bottom.Blue() - top.Blue()) / float(filas);
    float ar = float(top.Red()), ag = float(top.Green()), ab = float(top.Blue());
    if (y0 > r.top) {
        const float k = float(int64_t(y0) - r.top);
        ar += dr * k;
        ag += dg * k;
        ab += db * k;
    }
    for (int32_t y = y0; y < y1; ++y) {
        const uint16_t color = TColorIG(int(ar), int(ag), int(ab)).Col16bits_565();
        int level = 0;
        TH_LineDirFunc writer = Calcula_pLineDir2(true, color, level, true, lineStyle_);
        writer(this, x0, x1, y);
        ar += dr;
        ag += dg;
        ab += db;
    }
}

// The rows of a rounded rectangle: each row is the inner rectangle's columns widened by the
// corner circle's extent on that row, or by the radius on the middle band. The corner bands follow
// the midpoint circle; every row is written once with the union of its runs, so a translucent
// fill blends each pixel exactly once. The radius is limited to half the smaller side.
void TRasterizerZVK16s::RellenaArrodonit(const TRectIG& r, int32_t diameter, TH_LineDirFunc writer) {
    if (r.Width() <= 0 || r.Height() <= 0) return;
    int32_t rr = std::max(diameter / 2, 0);
    rr = std::min({rr, r.Width() / 2, r.Height() / 2});
    const TRectIG inner(r.left + rr, r.top + rr, r.right - rr, r.bottom - rr);
    const int32_t filaIni = std::max(r.top, clipActivo_.top);
    const int32_t filaFin = std::min(r.bottom, clipActivo_.bottom);
    if (filaFin <= filaIni) return;
    int32_t* ext = SetBufferAuxInt(filaFin - filaIni);
    std::fill(ext, ext + (filaFin - filaIni), -1);
    auto marca = [&](int32_t fila, int32_t e) {
        if (fila >= filaIni && fila < filaFin && ext[fila - filaIni] < e) ext[fila - filaIni] = e;
    };
    for (int32_t fila = std::max(inner.top, filaIni); fila < std::min(inner.bottom, filaFin); ++fila)
        ext[fila - filaIni] = rr;
    int32_t x = 0, y = rr;
    int64_t d = 1 - int64_t(rr), inc = 5 - 2 * int64_t(rr);
    while (y >= x) {
        marca(inner.top - y, x);
        marca(inner.bottom - 1 + y, x);
        if (y != x) {
            marca(inner.top - x, y);
            marca(inner.bottom - 1 + x, y);
        }
        if (d < 0) {
            d += 2 * int64_t(x) + 3;
            inc += 2;
        } else {
            d += inc;
            inc += 4;
            --y;
        }
        ++x;
    }
    for (int32_t fila = filaIni; fila < filaFin; ++fila) {
        const int32_t e = ext[fila - filaIni];
        if (e >= 0) writer(this, inner.left - e, inner.right + e, fila);
    }
}

void TRasterizerZVK16s::Rectangle_Arrodonit(const TRectIG& r, int32_t diameter) {
    int level = 0;
    RellenaArrodonit(r, diameter, Calcula_pLineDir2(true, brushColor_, level, true, lineStyle_));
}

void TRasterizerZVK16s::Rectangle_Arrodonit_Alpha(const TRectIG& r, int32_t diameter, int alpha) {
    RellenaArrodonit(r, diameter, Calcula_pLineDir2(true, brushColor_, alpha, true, lineStyle_));
}

void TRasterizerZVK16s::Rectangle_Arrodonit_Vacio(const TRectIG& r, int32_t diameter) {
    if (r.Width() <= 0 || r.Height() <= 0) return;
    int32_t rr = std::max(diameter / 2, 0);
    rr = std::min({rr, r.Width() / 2, r.Height() / 2});
    const TRectIG inner(r.left + rr, r.top + rr, r.right - rr, r.bottom - rr);
    const int32_t abajo = inner.bottom - 1 + rr, derecha = inner.right - 1 + rr;
    const int32_t arriba = inner.top - rr, izquierda = inner.left - rr;

    // The sides, each with a freshly chosen writer (a vertical run resets the solid flag).
    Calcula_pLineDir(true, penColor_, penAlpha_, &penPM_, false, lineStyle_)(this, inner.left, inner.right, abajo);
    Calcula_pLineDir(false, penColor_, penAlpha_, &penPM_, false, lineStyle_)(this, derecha, inner.top, inner.bottom);
    Calcula_pLineDir(true, penColor_, penAlpha_, &penPM_, false, lineStyle_)(this, inner.left, inner.right, arriba);
    Calcula_pLineDir(false, penColor_, penAlpha_, &penPM_, false, lineStyle_)(this, izquierda, inner.top, inner.bottom);

    // The corner arcs; a translucent pen blends them like the sides.
    auto punto = [&](int32_t px, int32_t py) {
        if (penAlpha_ == 0)
            SetPixel(TPointIG(px, py), penColor_);
        else if (clipActivo_.Contains(TPointIG(px, py))) {
            uint16_t* q = GetShPtr(px, py);
            *q = AlphaFuncPreM3(*q, penPM_);
        }
    };
    const int64_t r2 = int64_t(rr) * rr;
    int32_t x = 0, y = rr;
    while (y >= x) {
        if (IsPixelOnFunc()) {
            punto(inner.right - 1 + x, inner.bottom - 1 + y);
            punto(inner.left - x, inner.bottom - 1 + y);
            punto(inner.right - 1 + x, inner.top - y);
            punto(inner.left - x, inner.top - y);
            punto(inner.right - 1 + y, inner.bottom - 1 + x);
            punto(inner.left - y, inner.bottom - 1 + x);
            punto(inner.right - 1 + y, inner.top - x);
            punto(inner.left - y, inner.top - x);
        }
        ++x;
        const int64_t x2 = int64_t(x) * x;
        const int64_t bajando = int64_t(y - 1) * (y - 1) + x2 - r2;
        const int64_t quieto = int64_t(y) * y + x2 - r2;
        if (std::llabs(bajando) < std::llabs(quieto)) --y;
    }
}

// ---- Circles ----------------------------------------------------------------------------------

void TRasterizerZVK16s::Circle(const TPointIG& c, int32_t radius) {
    if (radius < 0 || FueraDelBuffer(c.x, c.y, radius, radius, width_, height_)) return;
    int32_t x = 0, y = radius;
    int64_t d = int64_t(radius) - 1;
    while (y >= x) {
        SetPixel(TPointIG(c.x + x, c.y + y));
        SetPixel(TPointIG(c.x - x, c.y + y));
        SetPixel(TPointIG(c.x + x, c.y - y));
        SetPixel(TPointIG(c.x - x, c.y - y));
        SetPixel(TPointIG(c.x + y, c.y + x));
        SetPixel(TPointIG(c.x - y, c.y + x));
        SetPixel(TPointIG(c.x + y, c.y - x));
        SetPixel(TPointIG(c.x - y, c.y - x));
        if (d < 1) {
            d += 2 * int64_t(y) - 3 - 2 * int64_t(x);
            --y;
        } else {
            d -= 3 + 2 * int64_t(x);
        }
        ++x;
    }
}

void TRasterizerZVK16s::CircleSolid(const TPointIG& c, int32_t radius) {
    if (radius < 0 || FueraDelBuffer(c.x, c.y, radius, radius, width_, height_)) return;
    int level = 0;
    TH_LineDirFunc writer = Calcula_pLineDir2(true, brushColor_, level, true, lineStyle_);
    // Solid rows (the round ends of thick lines) are filled here, clipped as the writer clips them
    // (ValidaXYHoriz), without a call through the writer per row.
    const bool liso = writer == TH_HorizLineDir && spanSolid_;
    const TRectIG clip = clipActivo_;
    const uint16_t color = spanColor_;
    auto fila = [&](int32_t a, int32_t b, int32_t f) {
        if (!liso) {
            writer(this, a, b, f);
            return;
        }
        if (f < clip.top || f >= clip.bottom) return;
        const int32_t i = std::max(a, clip.left), u = std::min(b - 1, clip.right - 1);
        if (i <= u) FillRun16(GetShPtr(i, f), u - i + 1, color);
    };
    int32_t x = 0, y = radius;
    int32_t ultimaY = INT32_MIN;
    int64_t d = 1 - int64_t(radius), inc = 5 - 2 * int64_t(radius);
    while (y >= x) {
        if (y != ultimaY) {
            fila(c.x - x, c.x + x + 1, c.y + y);
            fila(c.x - x, c.x + x + 1, c.y - y);
            ultimaY = y;
        }
        if (y != x) {
            fila(c.x - y, c.x + y + 1, c.y - x);
            if (x != 0) fila(c.x - y, c.x + y + 1, c.y + x);
        }
        if (d < 0) {
            d += 2 * int64_t(x) + 3;
            inc += 2;
        } else {
            d += inc;
            inc += 4;
            --y;
        }
        ++x;
    }
}

void TRasterizerZVK16s::CircleAA(const TPointIG& c, int32_t radius) {
    if (radius < 0 || FueraDelBuffer(c.x, c.y, int64_t(radius) + 1, int64_t(radius) + 1, width_, height_)) return;
    const uint16_t col = penColor_;
    const int64_t r2 = int64_t(radius) * radius;
    for (int32_t x = 0;; ++x) {
        const int64_t s = RaizQ4((r2 - int64_t(x) * x) << 8);
        const int32_t k = int32_t(s >> 4);
        if (k < x) break;
        const int f = int((s << 4) & 255), g = 255 - f;
        // Mirrored pixels that coincide (x = 0, and the diagonal for the inner ring) are written once.
        PixelCobertura(c.x + x, c.y + k + 1, col, f);
        PixelCobertura(c.x + x, c.y - k - 1, col, f);
        PixelCobertura(c.x + k + 1, c.y + x, col, f);
        PixelCobertura(c.x - k - 1, c.y + x, col, f);
        PixelCobertura(c.x + x, c.y + k, col, g);
        PixelCobertura(c.x + x, c.y - k, col, g);
        if (k != x) {
            PixelCobertura(c.x + k, c.y + x, col, g);
            PixelCobertura(c.x - k, c.y + x, col, g);
        }
        if (x != 0) {
            PixelCobertura(c.x - x, c.y + k + 1, col, f);
            PixelCobertura(c.x - x, c.y - k - 1, col, f);
            PixelCobertura(c.x + k + 1, c.y - x, col, f);
            PixelCobertura(c.x - k - 1, c.y - x, col, f);
            PixelCobertura(c.x - x, c.y + k, col, g);
            PixelCobertura(c.x - x, c.y - k, col, g);
            if (k != x) {
                PixelCobertura(c.x + k, c.y - x, col, g);
                PixelCobertura(c.x - k, c.y - x, col, g);
            }
        }
    }
}

void TRasterizerZVK16s::CircleSolidAA(const TPointIG& c, int32_t radius) {
    if (radius < 0 || FueraDelBuffer(c.x, c.y, int64_t(radius) + 1, int64_t(radius) + 1, width_, height_)) return;
    if (brushPattern_ == kPatronHueco) return;
    const uint16_t col = brushColor_;
    const int64_t r2 = int64_t(radius) * radius;
    for (int32_t x = 0;; ++x) {
        const int64_t s = RaizQ4((r2 - int64_t(x) * x) << 8);
        const int32_t k = int32_t(s >> 4);
        if (k < x) break;
        const int f = int((s << 4) & 255), g = 255 - f;
        PixelCobertura(c.x + x - 1, c.y + k + 1, col, f);
        PixelCobertura(c.x - x, c.y + k + 1, col, f);
        PixelCobertura(c.x + k, c.y + x, col, f);
        PixelCobertura(c.x + x - 1, c.y - k - 1, col, f);
        PixelCobertura(c.x - x, c.y - k - 1, col, f);
        PixelCobertura(c.x - k - 1, c.y - x, col, f);
        if (x != 0) { // on the centre row the side pixels would be blended twice
            PixelCobertura(c.x - k - 1, c.y + x, col, f);
            PixelCobertura(c.x + k, c.y - x, col, f);
        }
        PixelCobertura(c.x + k - 1, c.y + x, col, g);
        PixelCobertura(c.x - k, c.y + x, col, g);
        PixelCobertura(c.x - x, c.y - k, col, g);
        PixelCobertura(c.x + x - 1, c.y - k, col, g);
        PixelCobertura(c.x + k - 1, c.y - x, col, g);
        PixelCobertura(c.x - x, c.y + k, col, g);
        PixelCobertura(c.x - k, c.y - x, col, g);
        PixelCobertura(c.x + x - 1, c.y + k, col, g);
        int level = 0;
        TH_LineDirFunc writer = Calcula_pLineDir2(true, col, level, true, lineStyle_);
        writer(this, c.x - x, c.x + x, c.y + k);
        writer(this, c.x - x, c.x + x, c.y - k);
        writer(this, c.x - k, c.x + k, c.y + x);
        writer(this, c.x - k, c.x + k, c.y - x);
    }
}

// ---- Ellipses ---------------------------------------------------------------------------------

void TRasterizerZVK16s::EllipseSolid(const TPointIG& c, int32_t rx, int32_t ry, bool fill) {
    // Radii beyond a million pixels are held there: the 64-bit error terms must not overflow.
    constexpr int64_t kRadioMax = int64_t(1) << 20;
    const int64_t a = std::min<int64_t>(std::max<int64_t>(int64_t(rx) - 1, 1), kRadioMax);
    const int64_t b = std::min<int64_t>(std::max<int64_t>(ry, 1), kRadioMax);
    if (FueraDelBuffer(c.x, c.y, a, b, width_, height_)) return;
    const int32_t cy = c.y - 1; // the ellipse is traced one row above the centre
    int level = 0;
    TH_LineDirFunc writer = fill ? Calcula_pLineDir2(true, brushColor_, level, true, lineStyle_) : nullptr;
    auto traza = [&](int64_t x, int64_t y) {
        if (x == 0) return;
        const int32_t xi = int32_t(x), yi = int32_t(y);
        if (fill) {
            writer(this, c.x - xi, c.x + xi, cy + yi);
            writer(this, c.x - xi, c.x + xi, cy - yi);
        } else {
            SetPixel(TPointIG(c.x + xi, cy + yi));
            SetPixel(TPointIG(c.x - xi, cy + yi));
            SetPixel(TPointIG(c.x + xi, cy - yi));
            SetPixel(TPointIG(c.x - xi, cy - yi));
        }
    };
    const int64_t dosA2 = 2 * a * a, dosB2 = 2 * b * b;
    // Region 1: from (a, 0) while the slope is steeper than -1.
    int64_t x = a, y = 0;
    int64_t cambioX = b * b * (1 - 2 * a), cambioY = a * a, error = 0;
    int64_t paradaX = dosB2 * a, paradaY = 0;
    while (paradaX >= paradaY) {
        traza(x, y);
        ++y;
        paradaY += dosA2;
        error += cambioY;
        cambioY += dosA2;
        if (2 * error + cambioX > 0) {
            --x;
            paradaX -= dosB2;
            error += cambioX;
            cambioX += dosB2;
        }
    }
    // Region 2: from (0, b) while the slope is flatter than -1.
    x = 0;
    y = b;
    cambioX = b * b;
    cambioY = a * a * (1 - 2 * b);
    error = 0;
    paradaX = 0;
    paradaY = dosA2 * b;
    while (paradaX <= paradaY) {
        traza(x, y);
        ++x;
        paradaX += dosB2;
        error += cambioX;
        cambioX += dosB2;
        if (2 * error + cambioY > 0) {
            --y;
            paradaY -= dosA2;
            error += cambioY;
            cambioY += dosA2;
        }
    }
}
