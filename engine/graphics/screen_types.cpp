// Out-of-line members of the screen rectangles: clipping, aspect fitting and the conversions
// between rectangles and quadrilaterals of vector2D points.
#include "graphics/screen_types.h"

#include <algorithm>

// The side is always even (2h), so an odd shorter extent loses a pixel: for (0, 0, 10, 7) h is 3
// and the centre (5, 3), giving (2, 0, 8, 6).
TRectIG TRectIG::RectCuadradoInscrito() const {
    TPointIG c = Centro();
    int32_t h = std::min(Width(), Height()) / 2;
    return TRectIG(c.x - h, c.y - h, c.x + h, c.y + h);
}

// pts needs room for four points whatever n is; n only decides whether the closing fifth is
// written.
void TRectIG::Exporta_Perimetro(TPointIG* pts, int n) const {
    pts[0] = TopLeft();
    pts[1] = TopRight();
    pts[2] = BottomRight();
    pts[3] = BottomLeft();
    if (n > 4) pts[4] = TopLeft();
}

void TRectIG::Normalize() {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
}

// Halving truncates toward zero, so an odd difference puts its extra pixel on the right or bottom:
// 0..5 resized to 10 becomes -2..8.
void TRectIG::Resize_Center(int32_t w, int32_t h) {
    if (Width() != w) {
        // Moves left while right still holds the old edge, because Width() reads both.
        left -= (w - Width()) / 2;
        right = left + w;
    }
    if (Height() != h) {
        top -= (h - Height()) / 2;
        bottom = top + h;
    }
}

// Both rectangles must share the vertical orientation: with an inverted limit, 100..0 against
// 80..20 gives 80..20, while an upright 0..100 ends with top < bottom and is emptied. Zero extents
// survive; only crossed edges empty it.
void TRectIG::SetMaxSize(const TRectIG& limit) {
    bool inverted = !(limit.top < limit.bottom);
    if (!inverted) {
        top = std::max(top, limit.top);
        bottom = std::min(bottom, limit.bottom);
    } else {
        top = std::min(top, limit.top);
        bottom = std::max(bottom, limit.bottom);
    }
    left = std::max(left, limit.left);
    right = std::min(right, limit.right);
    bool emptyV = inverted ? (top < bottom) : (top > bottom);
    if (emptyV || left > right) Vacia();
}

// Edges are inclusive, so 0..10 clipped to 10..20 returns 2 and leaves the zero-width 10..10.
int TRectIG::ClipWith(const TRectIG& o) {
    TRectIG r = *this;
    if (!Interseccion_Rect(*this, o, r)) {
        Vacia();
        return 0;
    }
    if (r == *this) return 1;
    *this = r;
    return 2;
}

void TRectIG::Crece_Copiando_Aspecto(const TRectIG& o) {
    double a = o.Aspect();
    double s = Aspect();
    if (a < s && Height() > 0) {
        double tw = Height() / a;
        double d = (tw - Width()) * 0.5;
        left = int32_t(left - d);
        right = int32_t(right + d);
    } else if (a > s) {
        double th = Width() * a;
        double d = (th - Height()) * 0.5;
        top = int32_t(top - d);
        bottom = int32_t(bottom + d);
    }
}

// Here d is negative, so subtracting it moves the edges inward: a 100 x 100 square copying aspect
// 0.5 gets th = 50, d = -25 and rows 25..75.
void TRectIG::Reduce_Copiando_Aspecto(const TRectIG& o) {
    double a = o.Aspect();
    double s = Aspect();
    if (a < s && Height() > 0) {
        double th = Width() * a;
        double d = (th - Height()) * 0.5;
        top = int32_t(top - d);
        bottom = int32_t(bottom + d);
    } else if (a > s) {
        double tw = Height() / a;
        double d = (tw - Width()) * 0.5;
        left = int32_t(left - d);
        right = int32_t(right + d);
    }
}

bool TRectIG::Reduce_A(int32_t maxW, int32_t maxH, bool centred) {
    int32_t w = Width(), h = Height();
    if (w <= maxW && h < maxH) return true;
    if (maxW < 1 || maxH < 1 || w < 1 || h < 1) return false;
    // The tighter direction sets the scale: 200 x 100 into 50 x 50 gives s = 4 and a 50 x 25
    // result.
    float s = std::max(float(w) / float(maxW), float(h) / float(maxH));
    float r = 1.0f / s;
    int32_t nw = int32_t(r * float(w));
    int32_t nh = int32_t(r * float(h));
    if (centred) {
        Resize_Center(nw, nh);
    } else {
        right = left + nw;
        bottom = top + nh;
    }
    return true;
}

// Only the size of o is scaled, up or down; its left and top stay unscaled offsets from this
// corner.
TRectIG TRectIG::PasteRectAspect_Left(const TRectIG& o) const {
    if (o.Width() < 1 || o.Height() < 1) return o;
    float s = std::min(float(Width()) / float(o.Width()), float(Height()) / float(o.Height()));
    int32_t w = int32_t(float(o.Width()) * s);
    int32_t h = int32_t(float(o.Height()) * s);
    return TRectIG(left + o.left, top + o.top, left + o.left + w, top + o.top + h);
}

// Each member of out depends only on the same member of a and b, so out may be either input.
bool Interseccion_Rect(const TRectIG& a, const TRectIG& b, TRectIG& out) {
    out.left = std::max(a.left, b.left);
    out.right = std::min(a.right, b.right);
    if (out.left > out.right) return false;
    out.top = std::max(a.top, b.top);
    out.bottom = std::min(a.bottom, b.bottom);
    return !(out.top > out.bottom);
}

bool Interseccion_RectD(const TRectIGd& a, const TRectIGd& b, TRectIGd& out) {
    out.x1 = std::max(a.x1, b.x1);
    out.x2 = std::min(a.x2, b.x2);
    if (out.x1 > out.x2) return false;
    out.y2 = std::max(a.y2, b.y2);
    out.y1 = std::min(a.y1, b.y1);
    return !(out.y2 > out.y1);
}

void RectIG_Esquinas2D(const TRectIG& r, vector2D* corners) {
    corners[0] = vector2D(r.left, r.top);
    corners[1] = vector2D(r.right, r.top);
    corners[2] = vector2D(r.right, r.bottom);
    corners[3] = vector2D(r.left, r.bottom);
}

void Esquinas2D_RectIG(const vector2D* corners, TRectIG& out) {
    // The reset discards whatever out held, so callers need not initialise it.
    out.Crece_Incluyendo(TPointIG(RoundToInt(corners[0].x), RoundToInt(corners[0].y)), true);
    for (int i = 0; i < 4; ++i)
        out.Crece_Incluyendo(TPointIG(RoundToInt(corners[i].x), RoundToInt(corners[i].y)), false);
}

void Esquinas2D_RectIGd(const vector2D* corners, TRectIGd& out) {
    // Seeding from the first corner gives IncludePoint valid bounds to compare with.
    out.x1 = out.x2 = corners[0].x;
    out.y1 = out.y2 = corners[0].y;
    for (int i = 1; i < 4; ++i)
        out.IncludePoint(corners[i].x, corners[i].y);
}
