// Control-point fits: two-pair similarity and axis-scale systems solved through a 4x4 inverse,
// three-pair and least-squares affine systems through a 3x3 inverse, and the four-pair projective
// transform as the null vector of the homogeneous 8 x 9 system.
#include "graphics/control_points.h"

#include <cmath>

#include "base/matrix_svd.h"
#include "base/program_log.h"

namespace {

// The warning raised when the least-squares fit cannot be solved.
constexpr int kWarningFitFailed = 37001;
constexpr int kWarningTypeFitFailed = 1;
constexpr const char* kTextFitFailed = "Error Calculando Transf. Matrix punts>=4 ";

// Tolerance of the singular value decomposition of the projective system.
constexpr double kSvdTolerance = 1e-8;

// Solves the 4x4 system m x = rhs; false when m is singular.
bool Solve4(const TMatriz4& m, const vector4D& rhs, vector4D& x) {
    TMatriz4 inv;
    if (!m.Inverse(inv)) return false;
    x = inv.TransformHomogeneous(rhs);
    return true;
}

bool TwoPairModel(const vector2D* source, const vector2D* destination, int mode, TMatriz3& out) {
    return mode == 0 ? SimilarityFrom2Points(source, destination, out) : AxisScaleFrom2Points(source, destination, out);
}

// out = rows (a, b, c), (d, e, f), (0, 0, 1) applied after the shift by (-mx, -my).
void SetShiftedAffine(const vector3D& rowX, const vector3D& rowY, double mx, double my, TMatriz3& out) {
    TMatriz3 r;
    r.SetRow(0, rowX);
    r.SetRow(1, rowY);
    r *= TMatriz3::Translation(vector2D(-mx, -my));
    out = r;
}

} // namespace

bool SimilarityFrom2Points(const vector2D* s, const vector2D* d, TMatriz3& out) {
    TMatriz4 m;
    m.SetRow(0, s[0].x, -s[0].y, 1, 0);
    m.SetRow(1, s[1].x, -s[1].y, 1, 0);
    m.SetRow(2, s[0].y, s[0].x, 0, 1);
    m.SetRow(3, s[1].y, s[1].x, 0, 1);
    vector4D k;
    if (!Solve4(m, vector4D{d[0].x, d[1].x, d[0].y, d[1].y}, k)) return false;
    TMatriz3 r;
    r.SetRow(0, vector3D(k.x, -k.y, k.z));
    r.SetRow(1, vector3D(k.y, k.x, k.w));
    out = r;
    return true;
}

bool AxisScaleFrom2Points(const vector2D* s, const vector2D* d, TMatriz3& out) {
    if (IsNearlyAxisAligned(s[0], s[1]) || IsNearlyAxisAligned(d[0], d[1])) return SimilarityFrom2Points(s, d, out);
    TMatriz4 m;
    m.SetRow(0, s[0].x, 0, 1, 0);
    m.SetRow(1, s[1].x, 0, 1, 0);
    m.SetRow(2, 0, s[0].y, 0, 1);
    m.SetRow(3, 0, s[1].y, 0, 1);
    vector4D k;
    if (!Solve4(m, vector4D{d[0].x, d[1].x, d[0].y, d[1].y}, k)) return false;
    TMatriz3 r;
    r.SetRow(0, vector3D(k.x, 0, k.z));
    r.SetRow(1, vector3D(0, k.y, k.w));
    out = r;
    return true;
}

bool AffineFrom3Points(const vector2D* s, const vector2D* d, TMatriz3& out) {
    if (!IsWellShapedTriangle(s[0], s[1], s[2]) || !IsWellShapedTriangle(d[0], d[1], d[2])) return false;
    double mx = std::fmin(s[0].x, std::fmin(s[1].x, s[2].x));
    double my = std::fmin(s[0].y, std::fmin(s[1].y, s[2].y));
    TMatriz3 a, inv;
    for (int i = 0; i < 3; ++i)
        a.SetRow(i, vector3D(s[i].x - mx, s[i].y - my, 1.0));
    if (!a.Inverse(inv)) return false;
    vector3D rowX = inv * vector3D(d[0].x, d[1].x, d[2].x);
    vector3D rowY = inv * vector3D(d[0].y, d[1].y, d[2].y);
    SetShiftedAffine(rowX, rowY, mx, my, out);
    return true;
}

// The normal equations (A'A) x = A'u with rows of A = (x - mx, y - my, 1), summed in pair order.
bool AffineLeastSquares(int n, const vector2D* s, const vector2D* d, TMatriz3& out) {
    if (n < 1) return false;
    double mx = s[0].x, my = s[0].y;
    for (int i = 1; i < n; ++i) {
        if (s[i].x < mx) mx = s[i].x;
        if (s[i].y < my) my = s[i].y;
    }
    double sxx = 0, sxy = 0, sx = 0, syy = 0, sy = 0;
    double sxu = 0, syu = 0, su = 0, sxv = 0, syv = 0, sv = 0;
    for (int i = 0; i < n; ++i) {
        double x = s[i].x - mx, y = s[i].y - my;
        sxx += x * x;
        sxy += x * y;
        sx += x;
        syy += y * y;
        sy += y;
        sxu += x * d[i].x;
        syu += y * d[i].x;
        su += d[i].x;
        sxv += x * d[i].y;
        syv += y * d[i].y;
        sv += d[i].y;
    }
    TMatriz3 normal, inv;
    normal.SetRow(0, vector3D(sxx, sxy, sx));
    normal.SetRow(1, vector3D(sxy, syy, sy));
    normal.SetRow(2, vector3D(sx, sy, double(n)));
    if (!normal.Inverse(inv)) return false;
    vector3D rowX = inv * vector3D(sxu, syu, su);
    vector3D rowY = inv * vector3D(sxv, syv, sv);
    SetShiftedAffine(rowX, rowY, mx, my, out);
    return true;
}

bool ProjectiveFrom4Points(const vector2D* s, const vector2D* d, TMatriz3& out) {
    constexpr int kRows = 8, kCols = 9;
    double a[kRows * kCols];
    for (int i = 0; i < 4; ++i) {
        double x = s[i].x, y = s[i].y;
        double u = std::trunc(d[i].x), v = std::trunc(d[i].y);
        double* r0 = a + (2 * i) * kCols;
        double* r1 = r0 + kCols;
        const double row0[kCols] = {0, 0, 0, -x, -y, -1, v * x, v * y, v};
        const double row1[kCols] = {x, y, 1, 0, 0, 0, -u * x, -u * y, -u};
        for (int c = 0; c < kCols; ++c) {
            r0[c] = row0[c];
            r1[c] = row1[c];
        }
    }
    double uMat[kRows * kRows], vMat[kCols * kCols];
    if (Descomposicion_SVD(a, kRows, kCols, uMat, vMat, kSvdTolerance, kCols) < 0) return false;
    const double* h = vMat + (kCols - 1) * kCols;
    // The origin must not go to infinity: m22 is the divisor of the normalisation and of every
    // transformed point there. A vanishing one would fill out with infinities.
    double largest = 0;
    for (int k = 0; k < kCols; ++k)
        largest = std::fmax(largest, std::fabs(h[k]));
    if (!(std::fabs(h[8]) > 1e-12 * largest)) return false;
    TMatriz3 r;
    double k = 1.0 / -h[8];
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            r.m[row][c] = -h[row * 3 + c] * k;
    r.projective = 1;
    out = r;
    return true;
}

int ComputeTransformFromControlPoints(int n, const vector2D* source, const vector2D* destination, int mode,
                                      TMatriz3& out) {
    if (n <= 1) return 0;
    if (n == 2) return TwoPairModel(source, destination, mode, out) ? 1 : 0;
    if (n == 4 && mode == 2) return ProjectiveFrom4Points(source, destination, out) ? 1 : 0;
    if (n >= 4) {
        if (AffineLeastSquares(n, source, destination, out)) return 1;
        Warning_Orvandal(kWarningFitFailed, kTextFitFailed, kWarningTypeFitFailed);
    }
    if (AffineFrom3Points(source, destination, out)) return 1;
    return TwoPairModel(source, destination, mode, out) ? 1 : 0;
}
