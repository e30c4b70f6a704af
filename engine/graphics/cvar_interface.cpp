// World-to-screen conversions of the drawing contexts (see cvar_interface.h).
#include "graphics/cvar_interface.h"

#include <cmath>
#include <cstdint>
#include <memory>

namespace {

// An undivided homogeneous result. Code that needs a point from it looks at w before trusting the
// quotient: 0 gives no point and a negative w marks one behind the viewer.
struct H4 {
    double x, y, z, w;
};

H4 Por(const TMatriz4& m, double x, double y, double z, double w) {
    return {m.m[0][0] * x + m.m[0][1] * y + m.m[0][2] * z + m.m[0][3] * w,
            m.m[1][0] * x + m.m[1][1] * y + m.m[1][2] * z + m.m[1][3] * w,
            m.m[2][0] * x + m.m[2][1] * y + m.m[2][2] * z + m.m[2][3] * w,
            m.m[3][0] * x + m.m[3][1] * y + m.m[3][2] * z + m.m[3][3] * w};
}

// W x (x, y, 1), the projective flag not applied.
vector3D Por(const TMatriz3& m, double x, double y) {
    return m * vector3D(x, y, 1.0);
}

bool Finito(const vector2D& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// r(v): v + 0.5 truncated toward zero.
int32_t Redondea(double v, bool& ok) {
    // Adding 0.5 before a truncation toward zero rounds positive values to the nearest pixel: 2.6
    // becomes 3.1 and then 3. Negative ones lean toward zero, as -2.6 becomes -2.1 and then -2.
    return TInterfaceGraficoCVAR::APixel(v + 0.5, ok);
}

// Truncation into 32 bits, saturating; 0 for NaN.
int32_t Satura(double v) {
    if (std::isnan(v)) return 0;
    // Both limits are tested before the cast, since converting a double outside the int32_t range
    // is undefined in C++; infinities end here too.
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return int32_t(v);
}

int32_t Limita64(int64_t v, bool& ok) {
    if (v > TInterfaceGraficoCVAR::kLimitePixel) {
        ok = false;
        return TInterfaceGraficoCVAR::kLimitePixel;
    }
    if (v < -TInterfaceGraficoCVAR::kLimitePixel) {
        ok = false;
        return -TInterfaceGraficoCVAR::kLimitePixel;
    }
    return int32_t(v);
}

// The largest magnitude a fixed-point element or a cell row sum may reach.
constexpr double kMargenFijo = 1073741824.0; // 2^30
// The largest coordinate of a vector map cell.
constexpr double kCoordCeldaMax = 4095.0;

} // namespace

int32_t TInterfaceGraficoCVAR::APixel(double v, bool& ok) {
    // NaN compares false with both limits below, so without this test it would reach the cast,
    // where the conversion is undefined.
    if (std::isnan(v)) {
        ok = false;
        return 0;
    }
    if (v > double(kLimitePixel)) {
        ok = false;
        return kLimitePixel;
    }
    if (v < -double(kLimitePixel)) {
        ok = false;
        return -kLimitePixel;
    }
    return int32_t(v);
}

TInterfaceGraficoCVAR::TInterfaceGraficoCVAR() = default;
TInterfaceGraficoCVAR::~TInterfaceGraficoCVAR() = default;

// ---- World to screen ----------------------------------------------------------------------------------

bool TInterfaceGraficoCVAR::cvar(const vector3D& p, vector3D& out) {
    if (Por4x4()) {
        const H4 h = Por(A, p.x, p.y, p.z, 1.0);
        if (h.w == 0.0) return false;
        const double k = 1.0 / h.w;
        out = vector3D(h.x * k, h.y * k, h.z * k);
        return h.w > 0 && std::isfinite(out.x) && std::isfinite(out.y);
    }
    if (mode == 0) {
        out = W * vector3D(p.x, p.y, p.z);
        return true;
    }
    const vector3D h = Por(W, p.x, p.y);
    if (h.z == 0.0) return false;
    const double k = 1.0 / h.z;
    out = vector3D(h.x * k, h.y * k, 1.0);
    return h.z > 0;
}

bool TInterfaceGraficoCVAR::cvar(const vector3D& p, vector2D& out) {
    if (Por4x4()) {
        const H4 h = Por(A, p.x, p.y, p.z, 1.0);
        if (std::fabs(h.w) > 1e-9) out = vector2D(h.x / h.w, h.y / h.w);
        return h.w > 0;
    }
    if (mode == 0) {
        out = W.Transform(vector2D(p.x, p.y));
        return Finito(out);
    }
    const vector3D h = Por(W, p.x, p.y);
    if (h.z == 0.0) return false;
    const double k = 1.0 / h.z;
    out = vector2D(h.x * k, h.y * k);
    return h.z > 0;
}

bool TInterfaceGraficoCVAR::cvar(const vector3D& p, TPointIG& out) {
    bool ok = true;
    // Mode 2 goes straight through A and truncates the quotient, while the other modes go through
    // the vector2D overload and Redondea. A position of 10.7 gives 10 here and 11 below.
    if (mode == 2) {
        const H4 h = Por(A, p.x, p.y, p.z, 1.0);
        if (h.w == 0.0) {
            out = TPointIG(0, 0);
            return false;
        }
        const double k = 1.0 / h.w;
        out = TPointIG(APixel(h.x * k, ok), APixel(h.y * k, ok));
        return ok && h.w > 0;
    }
    vector2D q(0.0, 0.0); // kept when a zero divisor leaves nothing to write
    // The qualified name bypasses virtual dispatch, so an override of the vector2D overload in a
    // derived context is not used by this conversion.
    const bool r = TInterfaceGraficoCVAR::cvar(p, q);
    out = TPointIG(Redondea(q.x, ok), Redondea(q.y, ok));
    return r && ok;
}

bool TInterfaceGraficoCVAR::cvar(const vector2D& p, vector2D& out) {
    if (mode == 0) {
        out = W.Transform(p);
        return Finito(out);
    }
    const vector3D h = Por(W, p.x, p.y);
    if (h.z == 0.0) return false;
    const double k = 1.0 / h.z;
    out = vector2D(h.x * k, h.y * k);
    return h.z > 0;
}

bool TInterfaceGraficoCVAR::cvar(const vector2D& p, TPointIG& out) {
    vector2D q(0.0, 0.0); // kept when a zero divisor leaves nothing to write
    bool ok = true;
    const bool r = TInterfaceGraficoCVAR::cvar(p, q);
    out = TPointIG(Redondea(q.x, ok), Redondea(q.y, ok));
    return r && ok;
}

bool TInterfaceGraficoCVAR::cvar(const float p[3], TPointIG& out) {
    bool ok = true;
    if (mode == 2) {
        const H4 h = Por(A, p[0], p[1], p[2], 1.0);
        if (h.w == 0.0) {
            out = TPointIG(0, 0);
            return false;
        }
        const double k = 1.0 / h.w;
        out = TPointIG(APixel(h.x * k, ok), APixel(h.y * k, ok));
        return ok && h.w > 0;
    }
    return TInterfaceGraficoCVAR::cvar(vector2D(p[0], p[1]), out);
}

bool TInterfaceGraficoCVAR::cvar(const vector2Df& p, vector2D& out) {
    const bool r = TInterfaceGraficoCVAR::cvar(vector2D(p), out);
    // A point behind the viewer still converts here: only a zero divisor or no result fails.
    if (mode == 0) return r;
    // The product is repeated because r is false both for a negative third component, which is
    // accepted here, and for a zero one, which is not. With a zero one out was not written, so its
    // being finite proves nothing.
    return Finito(out) && Por(W, p.x, p.y).z != 0.0;
}

bool TInterfaceGraficoCVAR::cvar(const vector2Df& p, TPointIG& out) {
    return TInterfaceGraficoCVAR::cvar(vector2D(p), out);
}

bool TInterfaceGraficoCVAR::cvar(const TPointIG& p, TPointIG& out, int limit) {
    bool ok = true;
    const int64_t x = p.x, y = p.y;
    if (mode != 0) {
        // Coordinates from 4 up to limit - 1 use Wfix and the rest fall to Wf. Both copies come
        // from UpdateFastTransforms, so a W changed since then is not seen here.
        if (fast2D == 1 && p.x > 3 && p.x < limit && p.y > 3 && p.y < limit) {
            const int64_t X = Wfix[0] * x + Wfix[1] * y + Wfix[2];
            const int64_t Y = Wfix[3] * x + Wfix[4] * y + Wfix[5];
            const int64_t D = Wfix[6] * x + Wfix[7] * y + Wfix[8];
            if (D == 0) return false;
            // One division serves both coordinates, and the common scale of X, Y and D cancels:
            // with 22 bits, D = 2^22 and X = 100 x 2^22 give f = 2^8 and (f x X) >> 30 = 100.
            // UpdateFastTransforms holds X to about 2^31 for coordinates up to 4095, so its
            // product with f, at most 2^30, stays inside 64 bits.
            const int64_t f = (int64_t(1) << 30) / D;
            out = TPointIG(Limita64((f * X) >> 30, ok), Limita64((f * Y) >> 30, ok));
            return ok && D >= 1;
        }
        const float fx = float(p.x), fy = float(p.y);
        const float X = Wf[0] * fx + Wf[1] * fy + Wf[2];
        const float Y = Wf[3] * fx + Wf[4] * fy + Wf[5];
        const float D = Wf[6] * fx + Wf[7] * fy + Wf[8];
        if (D == 0.0f) {
            out = TPointIG(0, 0);
            return false;
        }
        out = TPointIG(APixel(double(X / D + 0.5f), ok), APixel(double(Y / D + 0.5f), ok));
        return ok && D > 0;
    }
    if (W.projective) {
        const vector2D q = W.TransformProjective(vector2D(p.x, p.y));
        out = TPointIG(Redondea(q.x, ok), Redondea(q.y, ok));
        return ok;
    }
    if (fast2D == 1) {
        // Wfix carries bits2D fraction bits, and with no divisor to cancel them the shift must
        // remove them. With 19 bits, a scale of 0.5, an offset of 8 and x = 100, the sum is 58 x
        // 2^19 and the result 58.
        const int s = bits2D < 31 ? bits2D : 31;
        out = TPointIG(Limita64((Wfix[0] * x + Wfix[1] * y + Wfix[2]) >> s, ok),
                       Limita64((Wfix[3] * x + Wfix[4] * y + Wfix[5]) >> s, ok));
        return ok;
    }
    const float fx = float(p.x), fy = float(p.y);
    out = TPointIG(APixel(double(Wf[0] * fx + Wf[1] * fy + Wf[2] + 0.5f), ok),
                   APixel(double(Wf[3] * fx + Wf[4] * fy + Wf[5] + 0.5f), ok));
    return ok;
}

bool TInterfaceGraficoCVAR::cvarZ(const TPointIG& p, int z, TPointIG& out, int limit) {
    // A height of 0 goes through W even in mode 2, so W must hold the ground-plane form of A for
    // cells with and without height to meet.
    if (mode != 2 || z == 0) return cvar(p, out, limit);
    bool ok = true;
    if (fast3D && p.x > 3 && p.x < limit && p.y > 3 && p.y < limit) {
        const int64_t x = p.x, y = p.y, zz = z;
        const int64_t X = Afix[0] * x + Afix[1] * y + Afix[2] * zz + Afix[3];
        const int64_t Y = Afix[4] * x + Afix[5] * y + Afix[6] * zz + Afix[7];
        const int64_t D = Afix[12] * x + Afix[13] * y + Afix[14] * zz + Afix[15];
        if (D == 0) return false;
        // X, Y and D share the scale 2^bits3D, which cancels in the quotient, so no shift is
        // needed: 300 x 2^20 over 3 x 2^20 gives 100. The integer division drops the fraction
        // toward zero.
        out = TPointIG(Limita64(X / D, ok), Limita64(Y / D, ok));
        return ok && D > 0;
    }
    const H4 h = Por(A, p.x, p.y, z, 1.0);
    if (h.w == 0.0) {
        out = TPointIG(0, 0);
        return false;
    }
    out = TPointIG(Redondea(h.x / h.w, ok), Redondea(h.y / h.w, ok));
    return ok && h.w > 0;
}

bool TInterfaceGraficoCVAR::cvarHomogeneous(const vector3D& p, vector3D& out) {
    if (mode == 0) {
        const vector2D q = W.Transform(vector2D(p.x, p.y));
        out = vector3D(q.x, q.y, 1.0);
    } else if (mode == 2 && std::fabs(p.z) >= 1.0) {
        const H4 h = Por(A, p.x, p.y, p.z, 1.0);
        // The third slot receives w, not the depth h.z, so a caller sees the same layout of x, y
        // and divisor from A as from W. Heights under 1 in magnitude count as ground and use W
        // below.
        out = vector3D(h.x, h.y, h.w);
    } else {
        out = Por(W, p.x, p.y);
    }
    return true;
}

// ---- Screen to world ----------------------------------------------------------------------------------

bool TInterfaceGraficoCVAR::cvar_inv(const vector3D& p, vector3D& out) {
    if (mode == 0) {
        const H4 h = Por(Ai, p.x, p.y, 0.0, 1.0);
        out.x = h.x;
        out.y = h.y;
        return true;
    }
    const H4 h = Por(Ai, p.x, p.y, p.z, 1.0);
    if (h.w == 0.0) return false;
    const double k = 1.0 / h.w;
    out = vector3D(h.x * k, h.y * k, h.z * k);
    return h.w > 0;
}

bool TInterfaceGraficoCVAR::PicaSuelo(const vector2D& p, vector2D& out) {
    // Unprojecting the same pixel at depths 0 and 1 gives two points of the line of sight. Its
    // crossing with the plane z = 0, given as the origin and a normal along z, is the answer: a
    // line from (0, 0, 10) to (4, 0, -10) meets the ground at (2, 0).
    const H4 a = Por(Ai, p.x, p.y, 0.0, 1.0);
    const H4 b = Por(Ai, p.x, p.y, 1.0, 1.0);
    if (a.w == 0.0 || b.w == 0.0) return false;
    const vector3D cerca(a.x / a.w, a.y / a.w, a.z / a.w);
    const vector3D lejos(b.x / b.w, b.y / b.w, b.z / b.w);
    const Segmento3D plano(vector3D(0, 0, 0), vector3D(0, 0, 1));
    vector3D r;
    if (!IntersectionLinePlane3D(plano, cerca, lejos, r)) return false;
    out = vector2D(r.x, r.y);
    return Finito(out);
}

bool TInterfaceGraficoCVAR::cvar_inv(const vector2D& p, vector2D& out) {
    if (painting3D) return PicaSuelo(p, out);
    if (mode == 0) {
        out = Wi.Transform(p);
        return Finito(out);
    }
    const vector3D h = Por(Wi, p.x, p.y);
    if (h.z == 0.0) return false;
    out = vector2D(h.x / h.z, h.y / h.z);
    return true;
}

bool TInterfaceGraficoCVAR::cvar_inv(const TPointIG& p, vector3D& out) {
    if (mode == 0) {
        const vector2D q = Wi.Transform(vector2D(p.x, p.y));
        out = vector3D(q.x, q.y, 0.0);
        return true;
    }
    const double d = Wi.m[2][0] * p.x + Wi.m[2][1] * p.y + Wi.m[2][2];
    if (d == 0.0) return false;
    const double k = 1.0 / d;
    // Scaling the input by 1 / d before the product equals dividing afterwards, so out.z comes out
    // as 1, apart from rounding; in mode 0 it is 0 instead.
    out = Wi * vector3D(k * p.x, k * p.y, k);
    return true;
}

bool TInterfaceGraficoCVAR::cvar_inv(const TPointIG& p, vector2D& out) {
    if (painting3D) {
        if (mode != 0) return PicaSuelo(vector2D(p.x, p.y), out);
        const H4 h = Por(Ai, p.x, p.y, 0.0, 1.0);
        out = vector2D(h.x, h.y);
        return true;
    }
    if (mode == 0) {
        out = Wi.Transform(vector2D(p.x, p.y));
        return Finito(out);
    }
    const vector3D h = Por(Wi, p.x, p.y);
    if (h.z == 0.0) return false;
    out = vector2D(h.x / h.z, h.y / h.z);
    return h.z > 0;
}

// ---- Scale --------------------------------------------------------------------------------------------

int32_t TInterfaceGraficoCVAR::GetScaleFixed(int /*x*/, int /*y*/) {
    // The result has 16 fraction bits: a scale of 1.5 gives 98304. From 32768 upward the value no
    // longer fits and stays at INT32_MAX.
    return Satura(double(GetScale()) * 65536.0);
}

int32_t TInterfaceGraficoCVAR::GetScaleFixedRounded(int /*x*/, int /*y*/) {
    const double v = double(GetScale()) * 65536.0;
    if (!std::isfinite(v) || std::fabs(v) >= 9.2e18) return Satura(v);
    return Satura(double(int64_t(v)));
}

int32_t TInterfaceGraficoCVAR::GetInverseScaleInt(int /*x*/, int /*y*/) {
    const float s = GetScale();
    // A zero scale has no inverse, so the largest value stands for it. A scale of 0.25 gives 4,
    // and one above 1 gives 0.
    if (s == 0.0f) return INT32_MAX;
    return Satura(1.0 / double(s));
}

int32_t TInterfaceGraficoCVAR::GetMetresPerPixelFx(double x, double y, double z, int row, int& shift) {
    shift = 8;
    const float s = GetPointScale(x, y, z, row);
    // Written as a negation so that NaN is caught along with zero and negative scales. A scale of
    // 2 gives 128, which is 0.5 with 8 fraction bits.
    if (!(s > 0.0f)) return INT32_MAX;
    return Satura(256.0 / double(s));
}

// ---- Transforms ---------------------------------------------------------------------------------------

bool TInterfaceGraficoCVAR::PushTransform(const TMatriz3& m, bool afterCurrent, bool compose, float /*zScale*/) {
    // Both matrices are pushed before any change, so PopTransform undoes the push even when the
    // new W has no inverse and false is returned.
    pilaW.Inserta(&W);
    pilaWi.Inserta(&Wi);
    if (!compose) {
        W = m;
    } else if (afterCurrent) {
        TMatriz3 r;
        // The result argument is the middle one, a temporary, so W is not overwritten while it is
        // being read. If W doubles and m adds 10, this order sends 3 to 16; the other one, W x m,
        // sends it to 26.
        TMatriz3::Multiply(m, r, W);
        W = r;
    } else {
        TMatriz3 r;
        TMatriz3::Multiply(W, r, m);
        W = r;
    }
    return W.Inverse(Wi);
}

void TInterfaceGraficoCVAR::PopTransform() {
    // The saved inverse is put back as well, so nothing is inverted again. The fast copies are not
    // on the stacks: UpdateFastTransforms has to run before the integer forms are used again.
    W = *pilaW.Ultimo();
    Wi = *pilaWi.Ultimo();
    pilaW.Elimina(pilaW.Count() - 1);
    pilaWi.Elimina(pilaWi.Count() - 1);
}

void TInterfaceGraficoCVAR::SaveTransform(TVistaTransform& vista) {
    vista.W = W;
    vista.Wi = Wi;
}

void TInterfaceGraficoCVAR::RestoreTransform(const TVistaTransform& vista) {
    W = vista.W;
    Wi = vista.Wi;
}

bool TInterfaceGraficoCVAR::PushTransform3D(const TMatriz3& m, bool afterCurrent, bool compose) {
    TMatriz4 M;
    M.Set2D(m);
    auto aplica = [&](TMatriz4& X, VectorS<TMatriz4>& pila) {
        pila.Inserta(&X);
        if (!compose) {
            X = M;
        } else {
            TMatriz4 r;
            if (afterCurrent)
                TMatriz4::Multiply(M, r, X);
            else
                TMatriz4::Multiply(X, r, M);
            X = r;
        }
    };
    aplica(A, pilaA);
    aplica(B, pilaB);
    // Ai has no stack of its own: it is computed here and again by PopTransform3D. Only A's
    // inverse decides the result, not B's.
    return A.Inverse(Ai);
}

void TInterfaceGraficoCVAR::PopTransform3D() {
    if (pilaA.Count() == 0 || pilaB.Count() == 0) return;
    A = *pilaA.Ultimo();
    B = *pilaB.Ultimo();
    pilaA.Elimina(pilaA.Count() - 1);
    pilaB.Elimina(pilaB.Count() - 1);
    A.Inverse(Ai);
}

// ---- Fast copies --------------------------------------------------------------------------------------

void TInterfaceGraficoCVAR::UpdateFastTransforms(bool oneBitLess) {
    // The loop tries scales from 22 bits down to minimo + 1, so the smallest is 17 in mode 0 and
    // 18 in modes 1 and 2, one less with oneBitLess.
    const int minimo = (mode == 0 ? 16 : 17) - (oneBitLess ? 1 : 0);
    bits2D = 22;
    bool aceptado = false;
    double s[9] = {};
    while (bits2D > minimo) {
        const double f = std::ldexp(1.0, bits2D);
        bool rechazo = false;
        for (int i = 0; i < 9; ++i) {
            s[i] = W.m[i / 3][i % 3] * f;
            // The test is negated so that a NaN element also rejects the scale.
            if (!(std::fabs(s[i]) <= kMargenFijo)) rechazo = true;
        }
        // With cell coordinates at their largest, the x and y terms of a row together must stay
        // within 2^30. A plain scale of 1 gets 18 bits, as 2^18 x 4095 = 1,073,479,680 just fits
        // and 2^19 x 4095 does not.
        if (std::fabs(s[0] * kCoordCeldaMax) + std::fabs(s[1] * kCoordCeldaMax) > kMargenFijo ||
            std::fabs(s[3] * kCoordCeldaMax) + std::fabs(s[4] * kCoordCeldaMax) > kMargenFijo)
            rechazo = true;
        if (!rechazo) {
            aceptado = true;
            break;
        }
        --bits2D;
    }
    fast2D = aceptado ? 1 : 0;
    if (aceptado)
        for (int i = 0; i < 9; ++i)
            Wfix[i] = int32_t(s[i] > 0 ? s[i] + 0.5 : s[i] - 0.5);
    for (int i = 0; i < 9; ++i)
        Wf[i] = float(W.m[i / 3][i % 3]);

    if (mode != 2) return;
    fast3D = false;
    double a[16] = {};
    for (bits3D = 22; bits3D >= 16; --bits3D) {
        const double f = std::ldexp(1.0, bits3D);
        bool rechazo = false;
        for (int i = 0; i < 16; ++i) {
            a[i] = A.m[i / 4][i % 4] * f;
            if (!(std::fabs(a[i]) <= kMargenFijo)) rechazo = true;
        }
        for (int i : {0, 1, 4, 5})
            if (std::fabs(a[i]) * kCoordCeldaMax > kMargenFijo) rechazo = true;
        if ((std::fabs(a[0]) + std::fabs(a[1])) * kCoordCeldaMax > kMargenFijo ||
            (std::fabs(a[4]) + std::fabs(a[5])) * kCoordCeldaMax > kMargenFijo)
            rechazo = true;
        if (!rechazo) {
            fast3D = true;
            break;
        }
    }
    if (fast3D)
        for (int i = 0; i < 16; ++i)
            Afix[i] = int32_t(a[i] + 0.5);
    // The depth row of B goes into fixed point with 8 fraction bits, saturated rather than
    // wrapped. It is refreshed in mode 2 only, the other modes having returned above.
    for (int k = 0; k < 4; ++k)
        filaProfundidad[k] = Satura(256.0 * B.m[2][k]);
    filaProfundidadValida = true;
}

// ---- Drawing in world units ---------------------------------------------------------------------------

void TInterfaceGraficoCVAR::PolylineWorld(IDCvector2D& dc, const vector2D* points, int n, TColorIG colour, int width) {
    if (n < 1 || points == nullptr) return;
    std::unique_ptr<TPointIG[]> pts(new TPointIG[size_t(n)]);
    // The conversion is dc's own and virtual, so the graph context's scales apply and not this
    // object's matrices. Its result is ignored: a point that fails is still passed on, which keeps
    // the count at n.
    for (int i = 0; i < n; ++i)
        dc.cvar(points[i], pts[size_t(i)]);
    // The colour is the pen's: the context's per-segment colours would need one per point.
    dc.SetPen(colour, width);
    dc.Polyline(pts.get(), n, nullptr, width, false);
}

void TInterfaceGraficoCVAR::PolygonWorld(IDCvector2D& dc, const vector2D* points, int n) {
    if (n < 1 || points == nullptr) return;
    std::unique_ptr<TPointIG[]> pts(new TPointIG[size_t(n)]);
    for (int i = 0; i < n; ++i)
        dc.cvar(points[i], pts[size_t(i)]);
    dc.Polygon(pts.get(), n, false);
}
