// 3x3 and 4x4 matrices of doubles, the fixed-point 3x3 matrix of the 16-bit rasterizer, the two
// rectangle-mapping matrices used to draw turned bitmaps and text, and 3D lines and planes.
//
// Matrices are stored row by row; a point is a column vector transformed as M x p, and A x B
// applies B first. The inverses use cofactors (rule of Sarrus for 3x3, pairs of 2x2 products for
// 4x4) and fail, leaving the output untouched, when the determinant's magnitude is below 1e-12
// (3x3) or 1e-11 (4x4). Division by W = 0 in projective transforms is not guarded: callers avoid
// it. Everything is allocation-free value arithmetic.
#pragma once

#include <cstdint>

#include "graphics/screen_types.h"
#include "graphics/vector_math.h"

// 3x3 double matrix. The projective flag says transformed points are divided by their third
// component; every constructor and SetIdentity clear it.
struct TMatriz3 {
    double m[3][3];
    int32_t projective;

    TMatriz3() { SetIdentity(); }
    // Uniform scale.
    explicit TMatriz3(double s) {
        SetIdentity();
        m[0][0] = m[1][1] = s;
    }

    static TMatriz3 Translation(const vector2D& v) {
        TMatriz3 r;
        r.m[0][2] = v.x;
        r.m[1][2] = v.y;
        return r;
    }
    static TMatriz3 Rotation(double a);

    void SetIdentity() {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m[r][c] = (r == c) ? 1.0 : 0.0;
        projective = 0;
    }
    void SetRow(int i, const vector3D& v) {
        m[i][0] = v.x;
        m[i][1] = v.y;
        m[i][2] = v.z;
    }
    void SetRow(int i, const vector2D& v, double z) {
        m[i][0] = v.x;
        m[i][1] = v.y;
        m[i][2] = z;
    }

    // out = a x b; out is projective when a or b is.
    static void Multiply(const TMatriz3& a, TMatriz3& out, const TMatriz3& b);
    TMatriz3& operator*=(const TMatriz3& b) {
        TMatriz3 r;
        Multiply(*this, r, b);
        *this = r;
        return *this;
    }
    // Element by element; out's flag cleared.
    static void Subtract(const TMatriz3& a, TMatriz3& out, const TMatriz3& b);
    // out = s a; out takes a's flag.
    static void MultiplyScalar(const TMatriz3& a, TMatriz3& out, double s);

    // Full 3x3 product; the flag is ignored.
    vector3D operator*(const vector3D& p) const {
        return vector3D(m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z, m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z,
                        m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z);
    }
    vector2D Transform(const vector2D& p) const {
        if (projective) return TransformProjective(p);
        return vector2D(m[0][0] * p.x + m[0][1] * p.y + m[0][2], m[1][0] * p.x + m[1][1] * p.y + m[1][2]);
    }
    vector2D operator*(const vector2D& p) const { return Transform(p); }
    vector2D TransformProjective(const vector2D& p) const {
        double x = m[0][0] * p.x + m[0][1] * p.y + m[0][2];
        double y = m[1][0] * p.x + m[1][1] * p.y + m[1][2];
        if (!projective) return vector2D(x, y);
        double k = 1.0 / (m[2][0] * p.x + m[2][1] * p.y + m[2][2]);
        return vector2D(x * k, y * k);
    }

    // False and out untouched when singular; out's projective flag is never touched.
    bool Inverse(TMatriz3& out) const;
};

// Takes source coordinates to destination coordinates: about the centres, uniform scale by the
// width ratio, turned by angle. The identity for a source narrower than one unit.
struct TMatriz3RodAdv : TMatriz3 {
    TMatriz3RodAdv(const TRectIG& destination, const TRectIG& source, float angle);
};

// Like TMatriz3RodAdv, with the destination computed around a centre from the source size and a
// scale, and returned.
struct TMatriz3RodAvd2 : TMatriz3 {
    TMatriz3RodAvd2(const TPointIG& centre, const TRectIG& source, float angle, float scale, TRectIG& destinationOut);
};

// 3x3 single-precision matrix, used where a drawing record stores its transform in floats.
struct TMatriz3f {
    float m[3][3];

    TMatriz3f() {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m[r][c] = (r == c) ? 1.0f : 0.0f;
    }
    explicit TMatriz3f(const TMatriz3& d) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m[r][c] = float(d.m[r][c]);
    }
    vector2Df Transform(const vector2Df& p) const {
        return vector2Df(m[0][0] * p.x + m[0][1] * p.y + m[0][2], m[1][0] * p.x + m[1][1] * p.y + m[1][2]);
    }
};

// 4x4 double matrix (no projective flag).
struct TMatriz4 {
    double m[4][4];

    TMatriz4() { SetIdentity(); }
    explicit TMatriz4(double s) {
        SetIdentity();
        m[0][0] = m[1][1] = m[2][2] = s;
    }

    static TMatriz4 Translation(const vector3D& v) {
        TMatriz4 r;
        r.m[0][3] = v.x;
        r.m[1][3] = v.y;
        r.m[2][3] = v.z;
        return r;
    }
    // About axis 0 (x), 1 (y) or, for any other value, z.
    static TMatriz4 RotationAxis(int axis, double a);
    // Right-handed rotation about the unit vector u (not normalised here).
    static TMatriz4 Rotation(const vector3D& u, double a);
    // Rotation by a about the line through p and q.
    static TMatriz4 RotationAroundLine(const vector3D& p, const vector3D& q, double a);

    void SetIdentity() {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                m[r][c] = (r == c) ? 1.0 : 0.0;
    }
    void SetRow(int i, double a, double b, double c, double d) {
        m[i][0] = a;
        m[i][1] = b;
        m[i][2] = c;
        m[i][3] = d;
    }

    static void Multiply(const TMatriz4& a, TMatriz4& out, const TMatriz4& b);
    TMatriz4& operator*=(const TMatriz4& b) {
        TMatriz4 r;
        Multiply(*this, r, b);
        *this = r;
        return *this;
    }
    static void MultiplyScalar(const TMatriz4& a, TMatriz4& out, double s);

    vector4D TransformHomogeneous(const vector4D& v) const {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z + m[0][3] * v.w,
                m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z + m[1][3] * v.w,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z + m[2][3] * v.w,
                m[3][0] * v.x + m[3][1] * v.y + m[3][2] * v.z + m[3][3] * v.w};
    }
    // Upper three rows applied to (x, y, z, 1); no division.
    vector3D operator*(const vector3D& p) const {
        return vector3D(m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                        m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                        m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]);
    }

    void Transpose(TMatriz4& out) const;
    void SetTransposed(const TMatriz4& other) { other.Transpose(*this); }
    // Element k = m[k mod 4][k / 4]: the column-major layout of the OpenGL path.
    void GetFloatsColumnMajor(float* out16) const {
        for (int k = 0; k < 16; ++k)
            out16[k] = float(m[k % 4][k / 4]);
    }
    // The 2D part: rows and columns 0, 1, 3 of this as the 3x3 (out's flag untouched).
    void Get2D(TMatriz3& out) const;
    void Set2D(const TMatriz3& in);

    // False and out untouched when singular.
    bool Inverse(TMatriz4& out) const;
};

// Free-function forms used by the drawing code.
inline void TMatriz4Producto(const TMatriz4& a, TMatriz4& result, const TMatriz4& b) {
    TMatriz4::Multiply(a, result, b);
}
inline void TMatriz4AFloats(const TMatriz4& matrix, float* out16) {
    matrix.GetFloatsColumnMajor(out16);
}
inline void TMatriz4Rotacion(TMatriz4& result, int axis, double angle) {
    result = TMatriz4::RotationAxis(axis, angle);
}
inline void TMatriz4Transforma(const TMatriz4& matrix, vector3D& result, const vector3D& v) {
    result = matrix * v;
}

// Integer fixed-point 3x3 matrix: the rasterizer maps pixels with multiplies and shifts. unit must
// equal 2^fraction bits; all callers use 16 and 65536.
struct TMatriz3int {
    int32_t m[3][3];
    uint8_t fractionBits;
    int32_t unit;

    explicit TMatriz3int(uint8_t bits = 16) : fractionBits(bits), unit(bits < 31 ? int32_t(1) << bits : 0) {
        SetIdentity();
    }

    void SetIdentity() {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m[r][c] = (r == c) ? unit : 0;
    }
    // Each element truncated from unit x m; the projective flag is not carried.
    void Set(const TMatriz3& d) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m[r][c] = int32_t(unit * d.m[r][c]);
    }
    // 32-bit arithmetic that wraps as the hardware does, then an arithmetic shift.
    TPointIG Transform(const TPointIG& p) const {
        int f = fractionBits < 31 ? fractionBits : 31;
        uint32_t x = uint32_t(m[0][0]) * uint32_t(p.x) + uint32_t(m[0][1]) * uint32_t(p.y) + uint32_t(m[0][2]);
        uint32_t y = uint32_t(m[1][0]) * uint32_t(p.x) + uint32_t(m[1][1]) * uint32_t(p.y) + uint32_t(m[1][2]);
        return TPointIG(int32_t(x) >> f, int32_t(y) >> f);
    }
    // Maps source onto destination (scale and translation); false and unchanged when the
    // destination is not positive in width or height or the source has zero width or height.
    bool RectToRect(const TRectIG& destination, const TRectIG& source);
    // Bounding rectangle of the four transformed corners.
    void TransformRect(const TRectIG& r, TRectIG& out) const;
};

// A pair of 3D vectors used as a line (origin, direction) or a plane (point on it, normal).
struct Segmento3D {
    vector3D first, second;

    Segmento3D() = default;
    Segmento3D(const vector3D& a, const vector3D& b) : first(a), second(b) {}

    void SetFromPoints(const vector3D& p1, const vector3D& p2) {
        first = p1;
        second = p2 - p1;
    }
    // n = normalised normal, d = -(first . n).
    void PlaneEquation(vector3D& n, double& d) const;
    // Two normalised planes whose intersection is this line.
    void PlanesThroughLine(vector3D& u, double& du, vector3D& w, double& dw) const;
};

// Where the line through p1 and p2 crosses the plane; false (out untouched) when they are parallel.
bool IntersectionLinePlane3D(const Segmento3D& plane, const vector3D& p1, const vector3D& p2, vector3D& out);
// Distance from p to the line (origin, direction).
double DistancePointLine3D(const vector3D& p, const Segmento3D& line);
