// Angle normalisation, shape tests and point-to-segment geometry of the 2D vector library.
#include "graphics/vector_math.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace {
// Beyond this many radians an angle is first reduced by a remainder; within it the steps of 2 pi give
// the same results as they always did.
constexpr double kReduccionDirecta = 64 * kPi;
} // namespace

float AngleDifference(float a, float b) {
    return NormalizeAnglePi(a - b);
}

double NormalizeAngle(double a) {
    const double twoPi = 2.0 * kPi;
    // Subtracting 2 pi never brings an infinity into range, so non-finite input leaves here as
    // NaN.
    if (!std::isfinite(a)) return std::numeric_limits<double>::quiet_NaN();
    // fmod leaves less than one turn, so the loops below step at most once; on huge values a step
    // of 2 pi would be lost to rounding and the loop would not end.
    if (std::fabs(a) > kReduccionDirecta) a = std::fmod(a, twoPi);
    while (a > twoPi)
        a -= twoPi;
    while (a < 0.0)
        a += twoPi;
    return a;
}

double NormalizeAngle2Pi(double a) {
    return NormalizeAngle(a);
}

float NormalizeAnglePi(float a) {
    const float pi = float(kPi);
    const float twoPi = float(2.0 * kPi);
    if (!std::isfinite(a)) return std::numeric_limits<float>::quiet_NaN();
    if (std::fabs(a) > float(kReduccionDirecta)) a = float(std::fmod(double(a), 2.0 * kPi));
    while (a > pi)
        a -= twoPi;
    while (a < -pi)
        a += twoPi;
    return a;
}

bool IsNearlyAxisAligned(const vector2D& p0, const vector2D& p1) {
    vector2D d = p0 - p1;
    if (!d.Normalize()) return true;
    // For a unit vector at angle t the product is sin(2t)/2, so one test covers both axes in
    // either direction.
    return std::fabs(d.x * d.y) < 0.01;
}

bool IsWellShapedTriangle(const vector2D& p0, const vector2D& p1, const vector2D& p2) {
    double e0 = (p0 - p1).Length();
    double e1 = (p1 - p2).Length();
    double e2 = (p0 - p2).Length();
    double l = std::max(e0, std::max(e1, e2));
    if (l < 1e-9 || e0 / l < 0.001 || e1 / l < 0.001) return false;
    // The cross product of the unit sides is the sine of the angle at p1. A vanishing e2 forces
    // that sine below 0.001 too, so e2 needs no ratio test above.
    return !(std::fabs(vector2D::Cross((p0 - p1) / e0, (p1 - p2) / e1)) < 0.001);
}

// Decides by the sign of (a - p).(b - p), which assumes p is already on the line. With a = (0,0)
// and b = (10,0), p = (4,0) gives -24, so 1, and p = (12,0) gives 24, so 0.
int SegmentPointPosition(const vector2D& a, const vector2D& p, const vector2D& b, double tolerance) {
    double coincide = 1e-10;
    double direction = 1e-5;
    // Short segments with small coordinates (degrees) need far finer tolerances.
    if (DistanceSquared2D(a, b) < 1.0 && std::fabs(a.y) < 100.0) {
        coincide = 1e-18;
        direction = 1e-12;
    }
    if (tolerance > 0.0) coincide = tolerance;
    vector2D ap = a - p;
    vector2D bp = b - p;
    if (std::fabs(ap.x) + std::fabs(ap.y) < coincide || std::fabs(bp.x) + std::fabs(bp.y) < coincide) return 2;
    double t = vector2D::Dot(ap, bp);
    if (t < -direction) return 1;
    if (t >= direction) return 0;
    return 2;
}

double PerpendicularDistanceToSegment(const vector2D& p, const vector2D& a, const vector2D& b, vector2D* foot) {
    double d1 = (b - p).Length();
    double d2 = (b - a).Length();
    if (d2 < 1e-5) {
        if (foot) *foot = a;
        return d1;
    }
    if (d1 < 1e-5) {
        if (foot) *foot = b;
        return 0.0;
    }
    vector2D u1 = (b - p) / d1;
    vector2D u2 = (b - a) / d2;
    // The sine at b is unsigned, so the foot may lie on either side of b, and the candidate nearer
    // to p wins. For a = (0,0), b = (10,0), p = (4,3): h = 3, x = 6, the candidates are (16,0) and
    // (4,0), and the result is 3.
    double s = std::fabs(vector2D::Cross(u1, u2));
    if (s >= 1e-6) {
        double h = s * d1;
        double x = std::sqrt(std::max(0.0, d1 * d1 - h * h));
        vector2D c1 = b + u2 * x;
        vector2D c2 = b - u2 * x;
        vector2D f = (DistanceSquared2D(c1, p) < DistanceSquared2D(c2, p)) ? c1 : c2;
        if (foot) *foot = f;
        // A foot on an end yields position 2, so that also returns -1.0; the foot has been written
        // by then either way.
        return SegmentPointPosition(a, f, b, 0.0) == 1 ? h : -1.0;
    }
    if (SegmentPointPosition(a, p, b, 0.0) == 1) {
        if (foot) *foot = p;
        return 0.0;
    }
    return -1.0;
}

double TLine2D::Distance(const vector2D& p, vector2D* foot) const {
    if (std::fabs(direction.x) < 1e-7 && std::fabs(direction.y) < 1e-7 && !foot) return (p - origin).Length();
    return PerpendicularDistanceToSegment(p, origin, origin + direction, foot);
}

// The caller's slope form, with one mend: the original test |dx dy| < 1e-5 also threw away every
// horizontal line (y = y1 came back as y = 0); only a vanishing dx now leaves the line cleared.
void LineFromTwoPoints(TLineaRecta& out, double x1, double x2, double y1, double y2) {
    out.m = 0.0;
    out.b = 0.0;
    double dx = x1 - x2, dy = y1 - y2;
    // Both conditions must hold: dx = 1e-6 with dy = 100 has product 1e-4 and still gets its steep
    // slope.
    if (std::fabs(dx * dy) < 1e-5 && std::fabs(dx) < 1e-5) return;
    out.m = dy / dx;
    out.b = y1 - out.m * x1;
}

void LineFromTwoPointsFixed(TLineaRectaFixed& out, int32_t x1, int32_t x2, int32_t y1, int32_t y2) {
    out.k = gLineaFixedBits;
    out.slope = 0;
    out.intercept = 0;
    double dx = double(x1) - x2, dy = double(y1) - y2;
    if (std::fabs(dx * dy) < 1e-5 && std::fabs(dx) < 1e-5) return;
    out.slope = int64_t(dy / dx * std::ldexp(1.0, out.k));
    // Uses the same shift as evaluation, so x1 gives back exactly y1. With 20 bits, (4,3) and
    // (0,1) give slope 524288 and intercept 3 - 2 = 1.
    out.intercept = int32_t(y1 - ((int64_t(x1) * out.slope) >> out.k));
}

void BitArray::SetSize(int32_t n) {
    if (n == bitCount && bytes) return;
    bytes.reset(new uint8_t[size_t(n < 0 ? 0 : n) / 8 + 1]);
    bitCount = n;
}

static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool BitArray_FromHex(BitArray& array, std::string_view text) {
    if (text.size() % 2 != 0 || text.size() / 2 > size_t(INT32_MAX / 8)) return false;
    size_t n = text.size() / 2;
    // Decoding goes to a separate buffer because a bad digit can turn up at any point, and the
    // array must then be unchanged.
    std::unique_ptr<uint8_t[]> decoded(new uint8_t[n + 1]);
    for (size_t i = 0; i < n; ++i) {
        int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        decoded[i] = uint8_t(hi * 16 + lo);
    }
    array.SetSize(int32_t(8 * n));
    for (size_t i = 0; i < n; ++i)
        array.bytes[i] = decoded[i];
    return true;
}

TArray8::TArray8(int32_t n) {
    // Computed in 64 bits, since n * 8 can exceed int32_t.
    uint64_t size = uint64_t(n < 0 ? 0 : n) * 8;
    if (n < 0 || size > (uint64_t(1) << 32)) return;
    items.reset(new double[size_t(size / 8) + 1]);
    count = n;
}
