// 2D and 3D vectors, 2D lines, integer roots and logarithms, rounding and angle normalisation: the
// value arithmetic under the screen geometry, the rasterizer, geodesy, projections and the 3D code.
//
// Everything here is plain value arithmetic on the stack with no shared state. Tolerances are
// strict ("below 1e-9" means < 1e-9). Angles are radians. Division by a zero scalar is not guarded:
// callers avoid it. The integer square roots use Newton's iteration and are exact (floor, or
// nearest with halves up for the rounded forms) over their whole documented range.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>

// ---- Integer routines --------------------------------------------------------------------------

// floor(log2 n); -1 for 0; 0 for any negative n.
inline int IntLog2(int32_t n) {
    if (n == 0) return -1;
    if (n < 0) return 0;
    int k = 0;
    while (n >>= 1)
        ++k;
    return k;
}

// k when n is exactly 2^k, else 0 (so also 0 for 0 and 1).
inline int IntLog2Exact(int32_t n) {
    if (n <= 0 || (n & (n - 1)) != 0) return 0;
    return IntLog2(n);
}

// floor(sqrt n) for n >= 0 by Newton's iteration; 0 for 0 (and for negative n).
inline int32_t IntSqrt(int32_t n) {
    if (n <= 0) return 0;
    int32_t r = n / 2 + 1;
    int32_t d = (r + n / r) / 2;
    while (d < r) {
        r = d;
        d = (d + n / d) / 2;
    }
    return r;
}

// floor(sqrt n) of a signed 64-bit n >= 0; 0 for 0 (and for negative n).
inline int64_t IntSqrt64(int64_t n) {
    if (n <= 0) return 0;
    int64_t r = n / 2 + 1;
    int64_t d = (r + n / r) / 2;
    while (d < r) {
        r = d;
        d = (d + n / d) / 2;
    }
    return r;
}

// sqrt n rounded to nearest, halves up; for n above 2^29 (4n would overflow) plain IntSqrt.
inline int32_t IntSqrtRound(int32_t n) {
    if (n > (int32_t(1) << 29)) return IntSqrt(n);
    int32_t r = IntSqrt(4 * n);
    return r / 2 + r % 2;
}

// sqrt n rounded to nearest, halves up, in 64 bits; for n above 2^61 plain IntSqrt64.
inline int64_t IntSqrt64Round(int64_t n) {
    if (n > (int64_t(1) << 61)) return IntSqrt64(n);
    int64_t r = IntSqrt64(4 * n);
    return r / 2 + r % 2;
}

// ---- Rounding and angles -----------------------------------------------------------------------

// Whichever of ceil(x) and floor(x) is nearer to x; a tie goes to floor (2.5 -> 2, -2.5 -> -3).
inline double RoundNearest(double x) {
    double f = std::floor(x);
    double c = std::ceil(x);
    return (c - x < x - f) ? c : f;
}

// RoundNearest to an int; the 0.001 nudge keeps a rounded 2.9999999 from truncating to 2.
inline int32_t RoundToInt(double x) {
    double r = RoundNearest(x);
    return r > 0 ? int32_t(r + 0.001) : int32_t(r - 0.001);
}

inline bool IsNearlyWhole(double x, double tol) {
    return std::fabs(RoundToInt(x) - x) < tol;
}

constexpr double kPi = 3.14159265358979323846;

// Into [-pi, pi], in single precision; far out values are reduced by a remainder first, so every value
// ends; NaN and infinities give NaN.
float NormalizeAnglePi(float a);
// Into [0, 2 pi]; 2 pi itself stays. The same as NormalizeAngle.
double NormalizeAngle2Pi(double a);
// pi/2 - a: turns a mathematical angle into a compass bearing and back.
inline double ComplementAngle(double a) {
    return kPi / 2 - a;
}
// a - b brought into [-pi, pi] in single precision (values above pi lose 2 pi, below -pi gain it), as
// NormalizeAnglePi.
float AngleDifference(float a, float b);
// a brought into [0, 2 pi] (above 2 pi loses 2 pi, negative gains it; 2 pi itself stays), reduced the
// same way as AngleDifference.
double NormalizeAngle(double a);

// ---- 2D vectors --------------------------------------------------------------------------------

// Single-precision 2D point, kept in the program's inline-element arrays.
struct vector2Df {
    float x, y;
    vector2Df() : x(-1.0f), y(-1.0f) {}
    vector2Df(float x_, float y_) : x(x_), y(y_) {}
    vector2Df operator-(const vector2Df& b) const { return {x - b.x, y - b.y}; }
    float Length() const { return float(std::sqrt(double(x) * x + double(y) * y)); }
    static float Distance(const vector2Df& a, const vector2Df& b) {
        double dx = a.x - b.x, dy = a.y - b.y;
        return float(std::sqrt(dx * dx + dy * dy));
    }
};

// Double-precision 2D vector or point. Default-constructed as (-1, -1).
struct vector2D {
    double x, y;
    vector2D() : x(-1.0), y(-1.0) {}
    vector2D(double x_, double y_) : x(x_), y(y_) {}
    explicit vector2D(const vector2Df& f) : x(f.x), y(f.y) {}

    vector2D operator+(const vector2D& b) const { return {x + b.x, y + b.y}; }
    vector2D operator-(const vector2D& b) const { return {x - b.x, y - b.y}; }
    vector2D operator*(double s) const { return {x * s, y * s}; }
    vector2D operator/(double s) const {
        double k = 1.0 / s;
        return {x * k, y * k};
    }
    vector2D& operator+=(const vector2D& b) {
        x += b.x;
        y += b.y;
        return *this;
    }
    vector2D& operator-=(const vector2D& b) {
        x -= b.x;
        y -= b.y;
        return *this;
    }
    bool operator==(const vector2D& b) const { return x == b.x && y == b.y; }
    bool operator!=(const vector2D& b) const { return !(*this == b); }

    static double Dot(const vector2D& a, const vector2D& b) { return a.x * b.x + a.y * b.y; }
    static double Cross(const vector2D& a, const vector2D& b) { return a.x * b.y - a.y * b.x; }
    static double Distance(const vector2D& a, const vector2D& b) { return (a - b).Length(); }

    double Length() const { return std::sqrt(x * x + y * y); }
    double LengthSquared() const { return x * x + y * y; }
    // False and unchanged when the length is below 1e-9.
    bool Normalize() {
        double l = Length();
        if (l < 1e-9) return false;
        double k = 1.0 / l;
        x *= k;
        y *= k;
        return true;
    }
    // Scales to length l; false and unchanged when the vector cannot be normalised.
    bool SetLength(double l) {
        vector2D u = *this;
        if (!u.Normalize()) return false;
        *this = u * l;
        return true;
    }
    vector2D Perpendicular() const { return {y, -x}; }
    double Angle() const { return std::atan2(y, x); }
    static vector2D FromPolar(double r, double a) { return {r * std::cos(a), r * std::sin(a)}; }
    void ToPolar(double& length, double& angle) const {
        length = Length();
        if (std::fabs(y) < 1e-5 && std::fabs(x) < 1e-5) {
            length = 0.0;
            angle = 0.0;
            return;
        }
        angle = std::atan2(y, x);
    }
};

inline vector2D operator*(double s, const vector2D& v) {
    return v * s;
}
inline double Dot(const vector2D& a, const vector2D& b) {
    return vector2D::Dot(a, b);
}
inline double Cross(const vector2D& a, const vector2D& b) {
    return vector2D::Cross(a, b);
}
inline double Distance(const vector2D& a, const vector2D& b) {
    return vector2D::Distance(a, b);
}
inline double DistanceSquared2D(const vector2D& a, const vector2D& b) {
    return (a - b).LengthSquared();
}
inline float DistanceSquaredF(const vector2Df& a, const vector2Df& b) {
    float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Nearly on an axis: the unit direction between the points has abs(x y) < 0.01 (about half a
// degree), or the points coincide.
bool IsNearlyAxisAligned(const vector2D& p0, const vector2D& p1);
inline bool Segmento_Eje(const vector2D& p0, const vector2D& p1) {
    return IsNearlyAxisAligned(p0, p1);
}

// A triangle fit for solving an affine system: no side vanishing against the longest, not flat.
bool IsWellShapedTriangle(const vector2D& p0, const vector2D& p1, const vector2D& p2);
inline bool Triangulo_Valido(const vector2D& p0, const vector2D& p1, const vector2D& p2) {
    return IsWellShapedTriangle(p0, p1, p2);
}

// ---- 2D lines and segments ---------------------------------------------------------------------

// Where P lies on the line through A and B: 1 strictly between A and B, 0 outside, 2 on an end or
// undecided. A tolerance above 0 replaces the coincidence tolerance.
int SegmentPointPosition(const vector2D& a, const vector2D& p, const vector2D& b, double tolerance);

// Distance from P to the segment A-B; -1.0 when the perpendicular foot is outside the segment.
// The foot, when asked for, is written as described with the method.
double PerpendicularDistanceToSegment(const vector2D& p, const vector2D& a, const vector2D& b, vector2D* foot);

// A segment from origin to origin + direction.
struct TLine2D {
    vector2D origin, direction;
    TLine2D() = default;
    TLine2D(const vector2D& p1, const vector2D& p2) : origin(p1), direction(p2 - p1) {}
    bool IsLeft(const vector2D& p) const { return vector2D::Cross(direction, origin - p) < -1e-9; }
    double Distance(const vector2D& p, vector2D* foot) const;
};

// ---- 3D vectors --------------------------------------------------------------------------------

// Double-precision 3D vector. Polymorphic so that the projected point with zone can derive from
// it; default-constructed as (-1, -1, -1).
struct vector3D {
    double x, y, z;
    vector3D() : x(-1.0), y(-1.0), z(-1.0) {}
    vector3D(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    vector3D(const vector3D&) = default;
    vector3D& operator=(const vector3D&) = default;
    virtual ~vector3D() = default;
    // Hook for derived points; does nothing here.
    virtual void Actualiza() {}

    vector3D operator+(const vector3D& b) const { return {x + b.x, y + b.y, z + b.z}; }
    vector3D operator-(const vector3D& b) const { return {x - b.x, y - b.y, z - b.z}; }
    vector3D operator-() const { return {-x, -y, -z}; }
    vector3D operator*(double s) const { return {x * s, y * s, z * s}; }
    vector3D operator/(double s) const {
        double k = 1.0 / s;
        return {x * k, y * k, z * k};
    }
    bool operator==(const vector3D& b) const { return x == b.x && y == b.y && z == b.z; }
    bool operator!=(const vector3D& b) const { return !(*this == b); }

    static double Dot(const vector3D& a, const vector3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static vector3D Cross(const vector3D& a, const vector3D& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    double Length() const { return std::sqrt(x * x + y * y + z * z); }
    static double Distance(const vector3D& a, const vector3D& b) { return (a - b).Length(); }
    static double Distance2D(const vector3D& a, const vector3D& b) {
        double dx = a.x - b.x, dy = a.y - b.y;
        return std::sqrt(dx * dx + dy * dy);
    }
    // False and unchanged when the length is below 1e-9.
    bool Normalize() {
        double l = Length();
        if (l < 1e-9) return false;
        double k = 1.0 / l;
        x *= k;
        y *= k;
        z *= k;
        return true;
    }
    // A vector perpendicular to v (not normalised); (0, 0, 0) for a vanishing v.
    static vector3D Perpendicular(const vector3D& v) {
        if (std::fabs(v.x) > 1e-6 || std::fabs(v.y) > 1e-5) return {v.y, -v.x, 0.0};
        if (std::fabs(v.z) > 1e-5) return {v.z, 0.0, -v.x};
        return {0.0, 0.0, 0.0};
    }
};

inline double Dot(const vector3D& a, const vector3D& b) {
    return vector3D::Dot(a, b);
}
inline vector3D Cross(const vector3D& a, const vector3D& b) {
    return vector3D::Cross(a, b);
}
inline double Distance(const vector3D& a, const vector3D& b) {
    return vector3D::Distance(a, b);
}

// Homogeneous 4-vector.
struct vector4D {
    double x, y, z, w;
};
inline double Dot4(const vector4D& a, const vector4D& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// ---- Lines in slope-intercept form -------------------------------------------------------------

// y = m x + b in doubles.
struct TLineaRecta {
    double m = 0.0, b = 0.0;
};

// y = (slope x >> k) + intercept, the slope scaled by 2^k.
struct TLineaRectaFixed {
    int64_t slope = 0;
    int32_t intercept = 0;
    int32_t k = 0;
};

// Fraction bits of every TLineaRectaFixed the program builds.
inline int gLineaFixedBits = 20;

// The line through (x1, y1) and (x2, y2). A vertical (or vanishing) line has no slope form and
// stays (0, 0); a horizontal one gives (0, y1).
void LineFromTwoPoints(TLineaRecta& out, double x1, double x2, double y1, double y2);
void LineFromTwoPointsFixed(TLineaRectaFixed& out, int32_t x1, int32_t x2, int32_t y1, int32_t y2);

// ---- Small arrays ------------------------------------------------------------------------------

// An array of bits filled from hexadecimal text. Owns its bytes.
struct BitArray {
    int32_t bitCount = 0;
    std::unique_ptr<uint8_t[]> bytes;

    // Room for n bits (n / 8 + 1 bytes, contents undefined); nothing when n is the current count.
    void SetSize(int32_t n);
    bool Get(int32_t i) const { return (bytes[i >> 3] >> (i & 7)) & 1; }
};

// Each pair of characters one byte, in order; false (array unchanged) for an odd number of
// characters or a character that is not a hexadecimal digit. An empty text gives 0 bits.
bool BitArray_FromHex(BitArray& array, std::string_view text);

// Uninitialised 8-byte items, used by the projective fit as work storage. A request above 2^32
// bytes fails, leaving the array empty (count 0).
struct TArray8 {
    int32_t count = 0;
    std::unique_ptr<double[]> items;

    explicit TArray8(int32_t n);
    double& operator[](int32_t i) { return items[i]; }
};
