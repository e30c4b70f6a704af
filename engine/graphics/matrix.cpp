// Products, inverses and constructors of the matrices of matrix.h, and the 3D line and plane
// routines built on them.
#include "graphics/matrix.h"

#include <cmath>

// ---- TMatriz3 ----------------------------------------------------------------------------------

TMatriz3 TMatriz3::Rotation(double a) {
    // Only the upper 2 x 2 block is written, so the rest relies on a new matrix being the
    // identity. The matrix multiplies column vectors: an angle of pi/2 takes (1, 0) to (0, 1).
    TMatriz3 r;
    double c = std::cos(a), s = std::sin(a);
    r.m[0][0] = c;
    r.m[0][1] = -s;
    r.m[1][0] = s;
    r.m[1][1] = c;
    return r;
}

void TMatriz3::Multiply(const TMatriz3& a, TMatriz3& out, const TMatriz3& b) {
    // The product is built apart because out may be a or b, whose entries are still needed for
    // later sums.
    TMatriz3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    // One projective factor is enough to mark the product, even if the two happen to cancel out.
    r.projective = (a.projective || b.projective) ? 1 : 0;
    out = r;
}

void TMatriz3::Subtract(const TMatriz3& a, TMatriz3& out, const TMatriz3& b) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out.m[i][j] = a.m[i][j] - b.m[i][j];
    out.projective = 0;
}

void TMatriz3::MultiplyScalar(const TMatriz3& a, TMatriz3& out, double s) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out.m[i][j] = s * a.m[i][j];
    out.projective = a.projective;
}

bool TMatriz3::Inverse(TMatriz3& out) const {
    const double(*a)[3] = m;
    double det = a[0][0] * a[1][1] * a[2][2] + a[0][1] * a[1][2] * a[2][0] + a[0][2] * a[1][0] * a[2][1] -
                 a[0][2] * a[1][1] * a[2][0] - a[0][0] * a[1][2] * a[2][1] - a[0][1] * a[1][0] * a[2][2];
    // The limit is absolute, not relative to the entries: a scale of 1e-7 on two axes has
    // determinant 1e-14 and is refused. On failure out is left untouched.
    if (std::fabs(det) < 1e-12) return false;
    double adj[3][3];
    // These are the cofactors already transposed: adj[0][1] belongs to a[1][0]. Keeping them apart
    // until the end lets out be the matrix itself.
    adj[0][0] = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    adj[0][1] = a[0][2] * a[2][1] - a[0][1] * a[2][2];
    adj[0][2] = a[0][1] * a[1][2] - a[0][2] * a[1][1];
    adj[1][0] = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    adj[1][1] = a[0][0] * a[2][2] - a[0][2] * a[2][0];
    adj[1][2] = a[0][2] * a[1][0] - a[0][0] * a[1][2];
    adj[2][0] = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    adj[2][1] = a[0][1] * a[2][0] - a[0][0] * a[2][1];
    adj[2][2] = a[0][0] * a[1][1] - a[0][1] * a[1][0];
    double k = 1.0 / det;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out.m[i][j] = adj[i][j] * k;
    return true;
}

// Translation(cD) x Scale(k) x Rotation(angle) x Translation(-cS).
static void SetRectMapping(TMatriz3& out, const TRectIG& d, const TRectIG& s, float angle) {
    out.SetIdentity();
    float sw = float(s.right - s.left);
    // An empty or reversed source width leaves the identity in out, and this also guards the
    // division below.
    if (sw < 1.0f) return;
    TPointIG cs = s.Centro();
    TPointIG cd = d.Centro();
    // One factor, taken from the widths, serves both axes; the heights count only through the
    // centres.
    float k = float(d.right - d.left) / sw;
    // The factors act from right to left: the source centre goes to the origin, is turned and
    // scaled there, then moves to the destination centre. For a source of 100 x 50 and a
    // destination of 200 x 100, both at the origin and without rotation, (50, 25) goes to (100,
    // 50) and (0, 0) stays put.
    TMatriz3 r = TMatriz3::Translation(vector2D(cd.x, cd.y));
    r *= TMatriz3(double(k));
    r *= TMatriz3::Rotation(double(angle));
    r *= TMatriz3::Translation(vector2D(-cs.x, -cs.y));
    out = r;
}

TMatriz3RodAdv::TMatriz3RodAdv(const TRectIG& destination, const TRectIG& source, float angle) {
    SetRectMapping(*this, destination, source, angle);
}

TMatriz3RodAvd2::TMatriz3RodAvd2(const TPointIG& centre, const TRectIG& source, float angle, float scale,
                                 TRectIG& destinationOut) {
    // Halving and scaling both drop fractions, so the rectangle has an even width centred on the
    // given point. A width of 101 at scale 1.5 gives 50, then 75, and a destination 150 wide.
    int32_t hw = int32_t(float((source.right - source.left) >> 1) * scale);
    int32_t hh = int32_t(float((source.bottom - source.top) >> 1) * scale);
    destinationOut = TRectIG(centre.x - hw, centre.y - hh, centre.x + hw, centre.y + hh);
    // The factor is worked out again from the rounded rectangle, so it can differ slightly from
    // scale: 150 / 101 rather than 1.5 in that case.
    SetRectMapping(*this, destinationOut, source, angle);
}

// ---- TMatriz4 ----------------------------------------------------------------------------------

TMatriz4 TMatriz4::RotationAxis(int axis, double a) {
    TMatriz4 r;
    double c = std::cos(a), s = std::sin(a);
    // i and j are the two axes that span the plane of rotation; any axis value other than 0 or 1
    // turns about z.
    int i = 0, j = 1;
    if (axis == 0) {
        i = 1;
        j = 2;
    } else if (axis == 1) {
        i = 0;
        j = 2;
    }
    // A positive angle carries axis i towards axis j: x towards y for the z rotation, x towards z
    // for axis 1.
    r.m[i][i] = c;
    r.m[i][j] = -s;
    r.m[j][i] = s;
    r.m[j][j] = c;
    return r;
}

TMatriz4 TMatriz4::Rotation(const vector3D& u, double a) {
    TMatriz4 r;
    double c = std::cos(a), s = std::sin(a), t = 1.0 - c;
    double x = u.x, y = u.y, z = u.z;
    // Rodrigues' formula. u has to be a unit vector, as it is not normalised here. For u = (0, 0,
    // 1) the rows reduce to (c, -s, 0), (s, c, 0) and (0, 0, 1), the plain z rotation.
    r.SetRow(0, t * x * x + c, t * x * y - s * z, t * x * z + s * y, 0.0);
    r.SetRow(1, t * x * y + s * z, t * y * y + c, t * y * z - s * x, 0.0);
    r.SetRow(2, t * x * z - s * y, t * y * z + s * x, t * z * z + c, 0.0);
    return r;
}

TMatriz4 TMatriz4::RotationAroundLine(const vector3D& p, const vector3D& q, double a) {
    // p and q must differ, since their difference is the only source of the axis direction.
    vector3D u = q - p;
    u.Normalize();
    // Read from right to left: p moves to the origin, the rotation about u takes place, and p
    // moves back. Points on the line therefore stay where they are.
    TMatriz4 r = Translation(p);
    r *= Rotation(u, a);
    r *= Translation(-p);
    return r;
}

void TMatriz4::Multiply(const TMatriz4& a, TMatriz4& out, const TMatriz4& b) {
    // Built apart so that out may be one of the factors.
    TMatriz4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    out = r;
}

void TMatriz4::MultiplyScalar(const TMatriz4& a, TMatriz4& out, double s) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.m[i][j] = s * a.m[i][j];
}

void TMatriz4::Transpose(TMatriz4& out) const {
    // Transposing straight into out would overwrite entries not yet read when out is this matrix.
    TMatriz4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = m[j][i];
    out = r;
}

// Rows and columns of the 4 x 4 matrix that the planar one uses: x, y and the homogeneous
// coordinate, skipping z. The x translation at m[0][3] thus becomes m[0][2].
static const int k2DIndex[3] = {0, 1, 3};

void TMatriz4::Get2D(TMatriz3& out) const {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = m[k2DIndex[r]][k2DIndex[c]];
}

// Row and column 2 are not written, so whatever the matrix does with z is kept.
void TMatriz4::Set2D(const TMatriz3& in) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[k2DIndex[r]][k2DIndex[c]] = in.m[r][c];
}

// Cramer's rule on the transpose: twelve 2x2 products give the first eight cofactors, twelve
// more the second eight; the determinant is the first row against its cofactors.
bool TMatriz4::Inverse(TMatriz4& out) const {
    double src[16], dst[16], tmp[12];
    for (int i = 0; i < 4; ++i) {
        // Each group of four in src is one column of m. Because of this the cofactors come out in
        // the order of the inverse and need no transposing at the end.
        src[i] = m[i][0];
        src[i + 4] = m[i][1];
        src[i + 8] = m[i][2];
        src[i + 12] = m[i][3];
    }
    // These products pair the last two columns of m, src[8] to src[15]; each serves several of the
    // first eight cofactors.
    tmp[0] = src[10] * src[15];
    tmp[1] = src[11] * src[14];
    tmp[2] = src[9] * src[15];
    tmp[3] = src[11] * src[13];
    tmp[4] = src[9] * src[14];
    tmp[5] = src[10] * src[13];
    tmp[6] = src[8] * src[15];
    tmp[7] = src[11] * src[12];
    tmp[8] = src[8] * src[14];
    tmp[9] = src[10] * src[12];
    tmp[10] = src[8] * src[13];
    tmp[11] = src[9] * src[12];
    // Each cofactor takes two statements, the first adding its positive terms and the second
    // subtracting the negative ones.
    dst[0] = tmp[0] * src[5] + tmp[3] * src[6] + tmp[4] * src[7];
    dst[0] -= tmp[1] * src[5] + tmp[2] * src[6] + tmp[5] * src[7];
    dst[1] = tmp[1] * src[4] + tmp[6] * src[6] + tmp[9] * src[7];
    dst[1] -= tmp[0] * src[4] + tmp[7] * src[6] + tmp[8] * src[7];
    dst[2] = tmp[2] * src[4] + tmp[7] * src[5] + tmp[10] * src[7];
    dst[2] -= tmp[3] * src[4] + tmp[6] * src[5] + tmp[11] * src[7];
    dst[3] = tmp[5] * src[4] + tmp[8] * src[5] + tmp[11] * src[6];
    dst[3] -= tmp[4] * src[4] + tmp[9] * src[5] + tmp[10] * src[6];
    dst[4] = tmp[1] * src[1] + tmp[2] * src[2] + tmp[5] * src[3];
    dst[4] -= tmp[0] * src[1] + tmp[3] * src[2] + tmp[4] * src[3];
    dst[5] = tmp[0] * src[0] + tmp[7] * src[2] + tmp[8] * src[3];
    dst[5] -= tmp[1] * src[0] + tmp[6] * src[2] + tmp[9] * src[3];
    dst[6] = tmp[3] * src[0] + tmp[6] * src[1] + tmp[11] * src[3];
    dst[6] -= tmp[2] * src[0] + tmp[7] * src[1] + tmp[10] * src[3];
    dst[7] = tmp[4] * src[0] + tmp[9] * src[1] + tmp[10] * src[2];
    dst[7] -= tmp[5] * src[0] + tmp[8] * src[1] + tmp[11] * src[2];
    // tmp is reused here for the first two columns, so dst[0] to dst[7] must be finished before
    // this point.
    tmp[0] = src[2] * src[7];
    tmp[1] = src[3] * src[6];
    tmp[2] = src[1] * src[7];
    tmp[3] = src[3] * src[5];
    tmp[4] = src[1] * src[6];
    tmp[5] = src[2] * src[5];
    tmp[6] = src[0] * src[7];
    tmp[7] = src[3] * src[4];
    tmp[8] = src[0] * src[6];
    tmp[9] = src[2] * src[4];
    tmp[10] = src[0] * src[5];
    tmp[11] = src[1] * src[4];
    dst[8] = tmp[0] * src[13] + tmp[3] * src[14] + tmp[4] * src[15];
    dst[8] -= tmp[1] * src[13] + tmp[2] * src[14] + tmp[5] * src[15];
    dst[9] = tmp[1] * src[12] + tmp[6] * src[14] + tmp[9] * src[15];
    dst[9] -= tmp[0] * src[12] + tmp[7] * src[14] + tmp[8] * src[15];
    dst[10] = tmp[2] * src[12] + tmp[7] * src[13] + tmp[10] * src[15];
    dst[10] -= tmp[3] * src[12] + tmp[6] * src[13] + tmp[11] * src[15];
    dst[11] = tmp[5] * src[12] + tmp[8] * src[13] + tmp[11] * src[14];
    dst[11] -= tmp[4] * src[12] + tmp[9] * src[13] + tmp[10] * src[14];
    dst[12] = tmp[2] * src[10] + tmp[5] * src[11] + tmp[1] * src[9];
    dst[12] -= tmp[4] * src[11] + tmp[0] * src[9] + tmp[3] * src[10];
    dst[13] = tmp[8] * src[11] + tmp[0] * src[8] + tmp[7] * src[10];
    dst[13] -= tmp[6] * src[10] + tmp[9] * src[11] + tmp[1] * src[8];
    dst[14] = tmp[6] * src[9] + tmp[11] * src[11] + tmp[3] * src[8];
    dst[14] -= tmp[10] * src[11] + tmp[2] * src[8] + tmp[7] * src[9];
    dst[15] = tmp[10] * src[10] + tmp[4] * src[8] + tmp[9] * src[9];
    dst[15] -= tmp[8] * src[9] + tmp[11] * src[10] + tmp[5] * src[8];
    double det = src[0] * dst[0] + src[1] * dst[1] + src[2] * dst[2] + src[3] * dst[3];
    // Also an absolute limit, ten times that of the 3 x 3 inverse; out is not touched on failure.
    if (std::fabs(det) < 1e-11) return false;
    det = 1.0 / det;
    // dst runs row by row, so dst[6] lands in out.m[1][2]. m is no longer read by now, so out may
    // be this matrix.
    for (int j = 0; j < 16; ++j)
        out.m[j / 4][j % 4] = dst[j] * det;
    return true;
}

// ---- TMatriz3int -------------------------------------------------------------------------------

// v << f in 32 bits, wrapping; 0 for a shift of 32 or more.
static int32_t ShiftLeft32(int32_t v, int f) {
    // C++ leaves a shift by the full width or more undefined, hence the test; the unsigned cast
    // makes bits lost at the top well defined.
    return f >= 32 ? 0 : int32_t(uint32_t(v) << f);
}

bool TMatriz3int::RectToRect(const TRectIG& d, const TRectIG& s) {
    int32_t dw = d.Width(), dh = d.Height(), sw = s.Width(), sh = s.Height();
    // A source size may be negative, which gives a negative factor and so a mirrored axis, but not
    // zero, as it divides below. A refused pair leaves the matrix as it was.
    if (dw <= 0 || dh <= 0 || sw == 0 || sh == 0) return false;
    SetIdentity();
    int f = fractionBits;
    // Equal sizes need only a shift, which avoids the division and its rounding.
    if (dw == sw && dh == sh) {
        m[0][2] = ShiftLeft32(d.left - s.left, f);
        m[1][2] = ShiftLeft32(d.top - s.top, f);
        return true;
    }
    // The factor in fixed point. With 16 fraction bits, 200 over 100 is 13107200 / 100 = 131072,
    // that is 2.0. The shifted size must fit in 32 bits: at 16 bits that means below 32768.
    m[0][0] = ShiftLeft32(dw, f) / sw;
    m[1][1] = ShiftLeft32(dh, f) / sh;
    // The offset takes the source's left edge to the destination's. With factor 2.0, d.left = 10
    // and s.left = 5 it is 655360 - 131072 x 5 = 0, and 5 maps to 10. Unsigned arithmetic wraps
    // where signed overflow would be undefined.
    m[0][2] = int32_t(uint32_t(ShiftLeft32(d.left, f)) - uint32_t(m[0][0]) * uint32_t(s.left));
    m[1][2] = int32_t(uint32_t(ShiftLeft32(d.top, f)) - uint32_t(m[1][1]) * uint32_t(s.top));
    return true;
}

void TMatriz3int::TransformRect(const TRectIG& r, TRectIG& out) const {
    TPointIG p = Transform(r.TopLeft());
    // Starts as a point and grows over the other three corners, because under a rotation any
    // corner may end up outermost.
    out = TRectIG(p.x, p.y, p.x, p.y);
    out.Crece_Incluyendo(Transform(r.TopRight()), false);
    out.Crece_Incluyendo(Transform(r.BottomRight()), false);
    out.Crece_Incluyendo(Transform(r.BottomLeft()), false);
}

// ---- 3D lines and planes -----------------------------------------------------------------------

void Segmento3D::PlaneEquation(vector3D& n, double& d) const {
    // Here the segment stands for a plane: first is a point on it and second its normal. The plane
    // is n . x + d = 0; point (0, 0, 5) with normal (0, 0, 2) gives n = (0, 0, 1) and d = -5.
    n = second;
    n.Normalize();
    d = -vector3D::Dot(first, n);
}

void Segmento3D::PlanesThroughLine(vector3D& u, double& du, vector3D& w, double& dw) const {
    // Here second is the line's direction. u and w are perpendicular to it and to each other, so
    // the line is exactly where the two planes meet.
    u = vector3D::Perpendicular(second);
    w = vector3D::Cross(u, second);
    u.Normalize();
    w.Normalize();
    du = -vector3D::Dot(first, u);
    dw = -vector3D::Dot(first, w);
}

bool IntersectionLinePlane3D(const Segmento3D& plane, const vector3D& p1, const vector3D& p2, vector3D& out) {
    vector3D n, u, w;
    double d, du, dw;
    plane.PlaneEquation(n, d);
    Segmento3D line;
    line.SetFromPoints(p1, p2);
    line.PlanesThroughLine(u, du, w, dw);
    TMatriz3 a;
    // The crossing point satisfies three plane equations at once, one for the plane and two for
    // the line, so they are solved as a single 3 x 3 system.
    a.SetRow(0, n);
    a.SetRow(1, u);
    a.SetRow(2, w);
    TMatriz3 inv;
    // A line parallel to the plane, or lying in it, makes n a combination of u and w; the
    // determinant vanishes and out stays unset.
    if (!a.Inverse(inv)) return false;
    // The line has no ends, so the point may lie outside p1 to p2. For the plane z = 5 and points
    // (1, 2, 0) and (1, 2, 1) it is (1, 2, 5).
    out = inv * vector3D(-d, -du, -dw);
    return true;
}

double DistancePointLine3D(const vector3D& p, const Segmento3D& line) {
    // The plane through p at right angles to the line cuts it at the foot of the perpendicular.
    // For p = (3, 4, 7) and the z axis the foot is (0, 0, 7) and the distance 5.
    Segmento3D plane(p, line.second);
    vector3D f;
    // A line without direction has no foot: measure to its origin.
    if (!IntersectionLinePlane3D(plane, line.first, line.first + line.second, f))
        return vector3D::Distance(line.first, p);
    return vector3D::Distance(f, p);
}
