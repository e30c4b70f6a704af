// Integer screen geometry passed around by every drawing, bitmap and page operation: the pixel
// position TPointIG, the extent TSizeIG, the pixel rectangle TRectIG, and TRectIGd, the rectangle
// of doubles that geodesy, maps and road networks use for sub-pixel and projected extents.
//
// Plain values: no virtual operations, no ownership; default constructors leave members
// uninitialised. Conventions of TRectIG the rest of the system relies on:
// - width = right - left, height = bottom - top; nothing normalises implicitly;
// - a point is inside when left <= x < right and top <= y < bottom (half-open);
// - rectangle-to-rectangle tests treat edges inclusively (sharing an edge is intersecting);
// - the empty rectangle is all four members 0;
// - every midpoint is (a + b) / 2 truncated toward zero.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "graphics/vector_math.h"

struct TRectIGd;

// A pixel position.
struct TPointIG {
    int32_t x, y;

    TPointIG() = default;
    TPointIG(int32_t x_, int32_t y_) : x(x_), y(y_) {}
    // Each coordinate truncated toward zero.
    explicit TPointIG(const vector2D& v) : x(int32_t(v.x)), y(int32_t(v.y)) {}

    TPointIG& operator+=(const TPointIG& p) {
        x += p.x;
        y += p.y;
        return *this;
    }
    TPointIG& operator-=(const TPointIG& p) {
        x -= p.x;
        y -= p.y;
        return *this;
    }
    TPointIG& operator*=(double f) {
        x = int32_t(x * f);
        y = int32_t(y * f);
        return *this;
    }
    TPointIG operator*(double f) const { return TPointIG(int32_t(x * f), int32_t(y * f)); }
    bool operator==(const TPointIG& p) const { return x == p.x && y == p.y; }
    bool operator!=(const TPointIG& p) const { return x != p.x || y != p.y; }

    double Length() const { return std::sqrt(double(x) * x + double(y) * y); }
    // Length rounded to the nearest integer, squares formed in 64 bits.
    int32_t LengthInt() const { return int32_t(IntSqrt64Round(int64_t(x) * x + int64_t(y) * y)); }
    // In 32-bit integers: callers keep points near enough for the squares to fit.
    int32_t DistanceSquared(const TPointIG& p) const {
        int64_t dx = int64_t(p.x) - x, dy = int64_t(p.y) - y;
        return int32_t(dx * dx + dy * dy);
    }
    double DistanceSquaredDbl(const TPointIG& p) const {
        double dx = double(p.x) - x, dy = double(p.y) - y;
        return dx * dx + dy * dy;
    }
    int32_t DistanceManhattan(const TPointIG& p) const { return std::abs(p.x - x) + std::abs(p.y - y); }
};

inline TPointIG operator+(const TPointIG& a, const TPointIG& b) {
    return TPointIG(a.x + b.x, a.y + b.y);
}
inline TPointIG operator-(const TPointIG& a, const TPointIG& b) {
    return TPointIG(a.x - b.x, a.y - b.y);
}

// An extent in pixels: width then height.
struct TSizeIG {
    int32_t cx, cy;

    TSizeIG() = default;
    TSizeIG(int32_t w, int32_t h) : cx(w), cy(h) {}
    bool operator==(const TSizeIG& s) const { return cx == s.cx && cy == s.cy; }
    bool operator!=(const TSizeIG& s) const { return !(*this == s); }
};

// A pixel rectangle, left and top inclusive, right and bottom exclusive.
struct TRectIG {
    int32_t left, top, right, bottom;

    TRectIG() = default;
    TRectIG(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
    // Normalised box of the two points.
    TRectIG(const TPointIG& a, const TPointIG& b)
        : left(a.x < b.x ? a.x : b.x), top(a.y < b.y ? a.y : b.y), right(a.x < b.x ? b.x : a.x),
          bottom(a.y < b.y ? b.y : a.y) {}
    TRectIG(const TPointIG& topLeft, const TSizeIG& size)
        : left(topLeft.x), top(topLeft.y), right(topLeft.x + size.cx), bottom(topLeft.y + size.cy) {}
    // left = x1, right = x2, top = y2, bottom = y1, each + 0.5 truncated toward zero.
    explicit TRectIG(const TRectIGd& d);

    // ---- Queries
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool EsVacio() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    bool Es_Vacio() const { return EsVacio(); }
    bool operator==(const TRectIG& r) const {
        return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
    }
    bool operator!=(const TRectIG& r) const { return !(*this == r); }
    bool Contains(const TPointIG& p) const { return left <= p.x && p.x < right && top <= p.y && p.y < bottom; }
    bool Contains(const TRectIG& o) const {
        return o.left >= left && o.right <= right && o.top >= top && o.bottom <= bottom;
    }
    bool Touches(const TRectIG& o) const { return TouchesPs(o.left, o.top, o.right, o.bottom); }
    bool TouchesPs(int32_t l, int32_t t, int32_t r, int32_t b) const {
        if (l < left && r < left) return false;
        if (l > right && r > right) return false;
        if (t < top && b < top) return false;
        if (t > bottom && b > bottom) return false;
        return true;
    }
    bool TouchesPs(int16_t l, int16_t t, int16_t r, int16_t b) const {
        return TouchesPs(int32_t(l), int32_t(t), int32_t(r), int32_t(b));
    }
    // height / width; 10000.0 for a width of 0.
    double Aspect() const { return Width() == 0 ? 10000.0 : double(Height()) / double(Width()); }
    // Pixel count; inclusive adds one to each extent (an inclusive box).
    uint32_t Area(bool inclusive) const {
        uint32_t k = inclusive ? 1u : 0u;
        return (uint32_t(std::abs(Width())) + k) * (uint32_t(std::abs(Height())) + k);
    }

    TPointIG TopLeft() const { return TPointIG(left, top); }
    TPointIG TopRight() const { return TPointIG(right, top); }
    TPointIG BottomRight() const { return TPointIG(right, bottom); }
    TPointIG BottomLeft() const { return TPointIG(left, bottom); }
    TPointIG CenterLeft() const { return TPointIG(left, (top + bottom) / 2); }
    TPointIG CenterRight() const { return TPointIG(right, (top + bottom) / 2); }
    TPointIG CenterTop() const { return TPointIG((left + right) / 2, top); }
    TPointIG CenterBottom() const { return TPointIG((left + right) / 2, bottom); }
    TPointIG Centro() const { return TPointIG((left + right) / 2, (top + bottom) / 2); }
    // The square about the centre with half side min(width, height) / 2.
    TRectIG RectCuadradoInscrito() const;
    // Top-left, top-right, bottom-right, bottom-left, and top-left again when n > 4.
    void Exporta_Perimetro(TPointIG* pts, int n) const;

    // ---- Changes in place
    void Vacia() { left = top = right = bottom = 0; }
    void SetWidth(int32_t w) { right = left + w; }
    void SetHeight(int32_t h) { bottom = top + h; }
    void Inflate(int32_t dx, int32_t dy) {
        left -= dx;
        right += dx;
        top -= dy;
        bottom += dy;
    }
    void Desplaza(int32_t dx, int32_t dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void Offset(int32_t dx, int32_t dy) { Desplaza(dx, dy); }
    void Desplaza(const TPointIG& p) { Desplaza(p.x, p.y); }
    TRectIG& operator+=(const TSizeIG& s) {
        Desplaza(s.cx, s.cy);
        return *this;
    }
    void Normalize();
    void FlipaY(int32_t h) {
        int32_t t = h - bottom;
        bottom = h - top;
        top = t;
    }
    void Resize_Center(int32_t w, int32_t h);
    void Set_Center(const TPointIG& p) { Desplaza(p.x - (left + right) / 2, p.y - (top + bottom) / 2); }
    void SetWidthCenter(int32_t w, int32_t cx) {
        left = cx - w / 2;
        right = left + w;
    }
    void SetHeightCenter(int32_t h, int32_t cy) {
        top = cy - h / 2;
        bottom = top + h;
    }
    void Align_Left(const TRectIG& o) { Desplaza(o.left - left, 0); }
    void Align_Right(const TRectIG& o) { Desplaza(o.right - right, 0); }
    void Align_Top(const TRectIG& o) { Desplaza(0, o.top - top); }
    void Align_Bottom(const TRectIG& o) { Desplaza(0, o.bottom - bottom); }
    void Align_BottomRight(const TRectIG& o) {
        Align_Bottom(o);
        Align_Right(o);
    }
    void Align_BottomLeft(const TRectIG& o) {
        Align_Bottom(o);
        Align_Left(o);
    }
    // With reset: the zero-size rectangle at p; else grows to include p.
    void Crece_Incluyendo(const TPointIG& p, bool reset) {
        if (reset) {
            left = right = p.x;
            top = bottom = p.y;
            return;
        }
        if (p.x < left) left = p.x;
        if (p.x > right) right = p.x;
        if (p.y < top) top = p.y;
        if (p.y > bottom) bottom = p.y;
    }
    void Crece_Incluyendo(const TRectIG& o) {
        Crece_Incluyendo(o.TopLeft(), false);
        Crece_Incluyendo(o.BottomRight(), false);
    }
    // Intersects in place with a limit that may be vertically inverted (a y-up rectangle).
    void SetMaxSize(const TRectIG& limit);
    // 0: no overlap, emptied; 1: already inside, unchanged; 2: clipped.
    int ClipWith(const TRectIG& o);
    void MultiplicatePor(double f) {
        left = int32_t(left * f);
        top = int32_t(top * f);
        right = int32_t(right * f);
        bottom = int32_t(bottom * f);
    }
    TRectIG operator*(float f) const {
        return TRectIG(int32_t(float(left) * f), int32_t(float(top) * f), int32_t(float(right) * f),
                       int32_t(float(bottom) * f));
    }
    void Crece_Copiando_Aspecto(const TRectIG& o);
    void Reduce_Copiando_Aspecto(const TRectIG& o);
    bool Reduce_A(int32_t maxW, int32_t maxH, bool centred);
    TRectIG PasteRectAspect_Left(const TRectIG& o) const;
};

// The overlap of a and b, edges inclusive. False when they do not meet; when the horizontal test
// already fails, out's top and bottom are not written.
bool Interseccion_Rect(const TRectIG& a, const TRectIG& b, TRectIG& out);

// A rectangle of doubles: x1 the smaller x, x2 the larger; in the normal form y1 is the larger and
// y2 the smaller y (y up). IncludeScreenPoint and ToScreenRect keep the screen order instead
// (y1 the smaller, y2 the larger).
struct TRectIGd {
    double x1, x2, y1, y2;

    TRectIGd() = default;
    TRectIGd(double x1_, double x2_, double y1_, double y2_) : x1(x1_), x2(x2_), y1(y1_), y2(y2_) {}
    // Normalised box of two points.
    TRectIGd(const vector2D& a, const vector2D& b)
        : x1(a.x < b.x ? a.x : b.x), x2(a.x < b.x ? b.x : a.x), y1(a.y > b.y ? a.y : b.y), y2(a.y > b.y ? b.y : a.y) {}
    // From the corner with the smaller values and a size (same argument types as the two-point
    // constructor, hence a named constructor).
    static TRectIGd FromCornerSize(const vector2D& corner, const vector2D& size) {
        return TRectIGd(corner.x, corner.x + size.x, corner.y + size.y, corner.y);
    }

    void Clear() { x1 = x2 = y1 = y2 = 0.0; }
    void Normalize() {
        if (x1 > x2) {
            double t = x1;
            x1 = x2;
            x2 = t;
        }
        if (y2 > y1) {
            double t = y1;
            y1 = y2;
            y2 = t;
        }
    }
    void Inflate(double dx, double dy) {
        x1 -= dx;
        x2 += dx;
        y2 -= dy;
        y1 += dy;
    }
    void IncludePoint(double x, double y) {
        if (x < x1) x1 = x;
        if (x > x2) x2 = x;
        if (y < y2) y2 = y;
        if (y > y1) y1 = y;
    }
    bool ContainsPoint(const vector2D& p) const { return x1 <= p.x && p.x <= x2 && y2 <= p.y && p.y <= y1; }
    bool ContainsPointStrict(const vector2Df& p) const {
        double x = p.x, y = p.y;
        return x1 < x && x < x2 && y2 < y && y < y1;
    }
    void MultiplicatePor(double f) {
        x1 *= f;
        x2 *= f;
        y1 *= f;
        y2 *= f;
    }
    // Screen order: y1 the smaller, y2 the larger.
    void IncludeScreenPoint(const vector2D& p) {
        if (p.x < x1) x1 = p.x;
        if (p.x > x2) x2 = p.x;
        if (p.y < y1) y1 = p.y;
        if (p.y > y2) y2 = p.y;
    }
    TRectIG ToScreenRect() const { return TRectIG(RoundToInt(x1), RoundToInt(y1), RoundToInt(x2), RoundToInt(y2)); }
};

inline TRectIG::TRectIG(const TRectIGd& d)
    : left(int32_t(d.x1 + 0.5)), top(int32_t(d.y2 + 0.5)), right(int32_t(d.x2 + 0.5)), bottom(int32_t(d.y1 + 0.5)) {}

// Overlap in the normal (y up) form; false when they do not meet (y values not written when the
// x test fails).
bool Interseccion_RectD(const TRectIGd& a, const TRectIGd& b, TRectIGd& out);

// Corners top-left, top-right, bottom-right, bottom-left as doubles.
void RectIG_Esquinas2D(const TRectIG& r, vector2D* corners);
// Inclusive bounding box of four points, each coordinate rounded by RoundToInt.
void Esquinas2D_RectIG(const vector2D* corners, TRectIG& out);
// Bounding box of four points in the normal (y up) form.
void Esquinas2D_RectIGd(const vector2D* corners, TRectIGd& out);
