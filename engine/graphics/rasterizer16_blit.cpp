// TRasterizerZVK16 blits: raster maps, symbols, icons and photos drawn scaled (Blt), through any 3 x 3
// transform (BltMatrix: the map turned to the heading, the tilted perspective view) and the inner
// loop of both (BltMatrix2). The drawing context calls them with its back buffer as destination and
// a rasterizer attached to the bitmap's pixels as source.
//
// Method: every destination pixel is mapped back into the source with a 16.16 fixed-point matrix
// (destination to source); a row's depth w = m21 y + m22 divides the row's coefficients once, so
// only perspectives whose depth changes with the row are drawn (m20 must be 0). Source pixels are
// taken nearest (a bias of 127/65536 when w is 1) or, for magnified small sources in halftone mode,
// bilinear with 8 fraction bits. Accumulators are 64-bit, so no source position can wrap.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "graphics/rasterizer16.h"

namespace {

constexpr int kBitsFijo = 16;
constexpr int32_t kUnoFijo = int32_t(1) << kBitsFijo;
// Largest source step (0.875 pixel) that the bilinear filter accepts: a magnification.
constexpr int64_t kPasoMaxFiltro = 0xE000;
// Largest source the filter samples (its rows are addressed by shifts).
constexpr int32_t kLadoMaxFiltro = 256;
// Rounding bias of a row without perspective division.
constexpr int64_t kSesgoFila = 127;
// Third components at or below this lie behind the viewer.
constexpr float kWMinimo = 1e-6f;

// A double coefficient as 16.16, truncated; false when it does not fit 32 bits (a translation
// beyond +-32768 pixels), which the fixed-point matrix cannot hold.
bool AFijo(double v, int32_t& out) {
    const double f = std::trunc(v * double(kUnoFijo));
    if (!(f >= double(INT32_MIN) && f <= double(INT32_MAX))) return false;
    out = int32_t(f);
    return true;
}

// Coefficients of a row divided by its depth are held to +-2^40, so the 64-bit accumulators of a
// row cannot overflow near the horizon.
constexpr float kCoefMaxFila = 1.0995e12f;

int32_t ATrunc(double v) {
    if (!(v == v)) return 0;
    return int32_t(std::clamp(std::trunc(v), -1e9, 1e9));
}

} // namespace

// One destination row as BltMatrix2 walks it: columns [x0, x1), accumulators of column x0 - 1,
// per-pixel steps, the accepted source window in fixed point.
struct TRasterizerZVK16::TFilaBlt {
    int32_t y, x0, x1;
    int64_t ax, ay, dx, dy;
    int64_t xMin, xMax, yMin, yMax;
    int shift;
    bool filtro;
    int k;
};

bool TRasterizerZVK16::Init16Bpp(TRasterizerZVK16& r, int32_t width, int32_t height, int32_t format, uint16_t* pixels,
                                 int32_t bits) {
    r.Init16(width, height, format, pixels);
    return bits == 16;
}

uint16_t TRasterizerZVK16::GetPixelBilineal16(const TRasterizerZVK16& src, int32_t x, int32_t y, int k) {
    int32_t ix = x >> 8, iy = y >> 8;
    uint32_t fx = uint32_t(x - (ix << 8));
    const uint32_t fy = uint32_t(y - (iy << 8));
    if (ix + 1 >= src.width_) {
        ix = std::max(ix - 1, 0);
        fx = 256;
    }
    const int32_t iy2 = iy + 1 >= src.height_ ? iy : iy + 1;
    const uint16_t* fila1 = src.pOrigen_ + (ptrdiff_t(iy) << k);
    const uint16_t* fila2 = src.pOrigen_ + (ptrdiff_t(iy2) << k);
    const int32_t ix2 = std::min(ix + 1, src.width_ - 1);
    const uint32_t ul = fila1[ix], ur = fila1[ix2], ll = fila2[ix], lr = fila2[ix2];
    const uint32_t gx = 256 - fx, gy = 256 - fy;
    auto canal = [&](uint32_t mask) {
        const uint32_t v =
            ((fx * (lr & mask) + gx * (ll & mask)) * fy + (fx * (ur & mask) + gx * (ul & mask)) * gy) >> 16;
        return v & mask;
    };
    return uint16_t(canal(kMaskRojo565) | canal(kMaskVerde565) | canal(kMaskAzul565));
}

namespace {

int64_t DivSuelo(int64_t a, int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

int64_t DivTecho(int64_t a, int64_t b) {
    return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

// Narrows [i0, i1) to the pixels i whose accumulator v0 + (i + 1) d lies in [lo, hi]: the window
// test of every pixel done once per row, exactly.
void RangoVentana(int64_t v0, int64_t d, int64_t lo, int64_t hi, int64_t& i0, int64_t& i1) {
    if (d == 0) {
        if (v0 < lo || v0 > hi) i1 = i0;
        return;
    }
    int64_t a, b; // bounds of k = i + 1
    if (d > 0) {
        a = DivTecho(lo - v0, d);
        b = DivSuelo(hi - v0, d);
    } else {
        a = DivTecho(v0 - hi, -d);
        b = DivSuelo(v0 - lo, -d);
    }
    i0 = std::max(i0, a - 1);
    i1 = std::min(i1, b);
}

// The fast rows: one source row for the whole destination row (no vertical step), full global alpha, a
// source that is not colourised and no filtering. Pixels i0..n-1 of the destination row d; the source x
// accumulator ax advances by dx before each pixel; s is the source row and t its transparency data. Each
// gives what the general loop gives for such a row.
using TBltFilaDirecta = void (*)(uint16_t* d, const uint16_t* s, const uint8_t* t, int i0, int n, int64_t ax,
                                 int64_t dx, int sh);

// The source pixels copied.
void BltFilaDirecta(uint16_t* d, const uint16_t* s, const uint8_t* /*t*/, int i0, int n, int64_t ax, int64_t dx,
                    int sh) {
    for (int i = i0; i < n; ++i) {
        ax += dx;
        d[i] = s[ax >> sh];
    }
}

// The source pixels (premultiplied) blended over the destination by their transparency data.
void BltFilaDirectaAlpha(uint16_t* d, const uint16_t* s, const uint8_t* t, int i0, int n, int64_t ax, int64_t dx,
                         int sh) {
    for (int i = i0; i < n; ++i) {
        ax += dx;
        const ptrdiff_t sx = ptrdiff_t(ax >> sh);
        d[i] = TRasterizerZVK16::AlphaFuncPreMInv(d[i], s[sx], t[sx]);
    }
}

TBltFilaDirecta EligeBltFila(const uint8_t* data) {
    return data ? BltFilaDirectaAlpha : BltFilaDirecta;
}

} // namespace

void TRasterizerZVK16::BltFila(const TFilaBlt& f, const TRasterizerZVK16& src, const uint8_t* data, int alpha) {
    int64_t i0 = 0, i1 = f.x1 - f.x0;
    RangoVentana(f.ax, f.dx, f.xMin, f.xMax, i0, i1);
    RangoVentana(f.ay, f.dy, f.yMin, f.yMax, i0, i1);
    if (i0 >= i1) return;
    uint16_t* d = GetShPtr(f.x0, f.y);
    const uint16_t* sp = src.pOrigen_;
    const ptrdiff_t sstride = src.stride_;
    const int sh = f.shift;
    const int n = int(i1);
    int64_t ax = f.ax + i0 * f.dx, ay = f.ay + i0 * f.dy;
    // Fast rows: a constant source row, plain copy or premultiplied blend.
    if (alpha == 255 && !src.colorize_ && f.dy == 0 && !f.filtro) {
        const ptrdiff_t fila = ptrdiff_t(ay >> sh) * sstride;
        EligeBltFila(data)(d, sp + fila, data ? data + fila : nullptr, int(i0), n, ax, f.dx, sh);
        return;
    }
    // Turned or tilted opaque copy: the map's own rows.
    if (alpha == 255 && !src.colorize_ && !data && !f.filtro) {
        const int64_t dx = f.dx, dy = f.dy;
        if (src.stride_ > 0 && (src.stride_ & (src.stride_ - 1)) == 0) {
            const int k = f.k;
            for (int i = int(i0); i < n; ++i) {
                ax += dx;
                ay += dy;
                d[i] = sp[((ay >> sh) << k) + (ax >> sh)];
            }
        } else {
            for (int i = int(i0); i < n; ++i) {
                ax += dx;
                ay += dy;
                d[i] = sp[ptrdiff_t(ay >> sh) * sstride + ptrdiff_t(ax >> sh)];
            }
        }
        return;
    }
    const int sh8 = sh - 8;
    for (int i = int(i0); i < n; ++i) {
        ax += f.dx;
        ay += f.dy;
        uint16_t c;
        const ptrdiff_t pos = ptrdiff_t(ay >> sh) * sstride + ptrdiff_t(ax >> sh);
        if (f.filtro)
            c = GetPixelBilineal16(src, int32_t(ax >> sh8), int32_t(ay >> sh8), f.k);
        else if (src.colorize_)
            c = MultiplicaColor16(src.textColor_, 255 - (data ? data[pos] : 0));
        else
            c = sp[pos];
        if (data) c = AlphaFuncPreMInv(d[i], c, data[pos]);
        if (alpha != 255) c = alpha == kAlphaMultiplica ? MultiplicaColores16(c, d[i]) : AlphaFunc16(c, d[i], alpha);
        d[i] = c;
    }
}

bool TRasterizerZVK16::BltMatrix2(TRectIG& dst, TRectIG& srcRect, const TRasterizerZVK16& src, const TMatriz3int& m,
                                  const uint8_t* data, int alpha) {
    if (!src.pOrigen_ || !pOrigen_) return false;
    srcRect.left = std::max(srcRect.left, 0);
    srcRect.top = std::max(srcRect.top, 0);
    srcRect.right = std::min(srcRect.right, src.width_);
    srcRect.bottom = std::min(srcRect.bottom, src.height_);
    dst.left = std::max(dst.left, clipActivo_.left);
    dst.top = std::max(dst.top, clipActivo_.top);
    dst.right = std::min(dst.right, clipActivo_.right);
    dst.bottom = std::min(dst.bottom, clipActivo_.bottom);
    if (dst.left >= dst.right || dst.top >= dst.bottom) return false;
    if (srcRect.top > 0) --srcRect.top;
    if (srcRect.bottom < src.height_ - 1) ++srcRect.bottom;
    if (srcRect.left > 0) --srcRect.left;
    if (srcRect.right < src.width_ - 1) ++srcRect.right;
    if (srcRect.left >= srcRect.right || srcRect.top >= srcRect.bottom) return true;
    const int sh = std::clamp(int(m.fractionBits), 8, 30);
    const int64_t uno = int64_t(1) << sh;
    TFilaBlt f{};
    f.shift = sh;
    f.xMin = int64_t(srcRect.left) << sh;
    f.xMax = (int64_t(srcRect.right) << sh) - 1;
    f.yMin = int64_t(srcRect.top) << sh;
    f.yMax = (int64_t(srcRect.bottom) << sh) - 1;
    const int32_t stride = src.stride_;
    const int k = (stride > 0 && (stride & (stride - 1)) == 0) ? IntLog2(stride) : 0;
    f.k = k;
    if (m.m[2][0] != 0) return true;
    const bool filtrable = k != 0 && !data && halftone_ && alphaBackground_ == 0 && src.width_ <= kLadoMaxFiltro &&
                           src.height_ <= kLadoMaxFiltro;
    f.x0 = dst.left;
    f.x1 = dst.right;
    for (int32_t y = dst.top; y < dst.bottom; ++y) {
        const int64_t w = int64_t(m.m[2][1]) * y + m.m[2][2];
        if (w <= 0) continue;
        int64_t c00 = m.m[0][0], c01 = m.m[0][1], c02 = m.m[0][2];
        int64_t c10 = m.m[1][0], c11 = m.m[1][1], c12 = m.m[1][2];
        int64_t sesgo = 0;
        if (w == uno) {
            sesgo = kSesgoFila;
        } else {
            const float kf = float(uno) / float(w);
            auto escala = [kf](int64_t c) { return int64_t(std::clamp(float(c) * kf, -kCoefMaxFila, kCoefMaxFila)); };
            c00 = escala(c00);
            c01 = escala(c01);
            c02 = escala(c02);
            c10 = escala(c10);
            c11 = escala(c11);
            c12 = escala(c12);
        }
        f.y = y;
        f.dx = c00;
        f.dy = c10;
        f.ax = c00 * (int64_t(dst.left) - 1) + c01 * y + c02 + sesgo;
        f.ay = c10 * (int64_t(dst.left) - 1) + c11 * y + c12 + sesgo;
        f.filtro = filtrable && std::llabs(c00) <= kPasoMaxFiltro && std::llabs(c10) <= kPasoMaxFiltro;
        BltFila(f, src, data, alpha);
    }
    return true;
}

bool TRasterizerZVK16::Blt(const TRectIG& dst, const TRectIG& srcRect, const TRasterizerZVK16& src,
                           const uint8_t* data) {
    if (!src.pOrigen_) return false;
    const int32_t sw = srcRect.Width(), sh = srcRect.Height(), dw = dst.Width(), dh = dst.Height();
    if (sw <= 0 || sh <= 0 || dw == 0 || dh == 0) return false;
    // The 16.16 matrix holds 32-bit coefficients: a scale or a translation it cannot hold is refused
    // rather than drawn wrapped.
    const int64_t m00 = (int64_t(sw) << kBitsFijo) / dw, m11 = (int64_t(sh) << kBitsFijo) / dh;
    const int64_t m02 = (int64_t(srcRect.left) << kBitsFijo) - m00 * dst.left;
    const int64_t m12 = (int64_t(srcRect.top) << kBitsFijo) - m11 * dst.top;
    for (int64_t v : {m00, m11, m02, m12})
        if (v < INT32_MIN || v > INT32_MAX) return false;
    TMatriz3int m(kBitsFijo);
    m.m[0][0] = int32_t(m00);
    m.m[1][1] = int32_t(m11);
    m.m[0][2] = int32_t(m02);
    m.m[1][2] = int32_t(m12);
    TRectIG d = dst;
    d.Normalize();
    TRectIG s = srcRect;
    return BltMatrix2(d, s, src, m, data, 255);
}

bool TRasterizerZVK16::BltMatrix(const TRectIG& dst, const TRectIG& srcRect, const TRasterizerZVK16& src,
                                 const TMatriz3& m, const uint8_t* data, int alpha) {
    if (!src.pOrigen_) return false;
    TMatriz3 inv;
    if (!m.Inverse(inv)) return false;
    int32_t minX = width_ + 1, minY = height_ + 1, maxX = -1, maxY = -1;
    const double esquinas[4][2] = {{double(srcRect.left) - 1, double(srcRect.top) - 1},
                                   {double(srcRect.right) + 1, double(srcRect.top) - 1},
                                   {double(srcRect.left) - 1, double(srcRect.bottom) + 1},
                                   {double(srcRect.right) + 1, double(srcRect.bottom) + 1}};
    bool delante = false;
    for (const auto& e : esquinas) {
        const vector3D p = m * vector3D(e[0], e[1], 1.0);
        const float w = float(p.z);
        if (w > kWMinimo) {
            delante = true;
            const double x = p.x / w, y = p.y / w;
            minX = std::min(minX, ATrunc(x));
            minY = std::min(minY, ATrunc(y));
            maxX = std::max(maxX, ATrunc(x + 0.5));
            maxY = std::max(maxY, ATrunc(y + 0.5));
        } else {
            // Behind the viewer: the image reaches the bottom and both sides of the destination.
            maxY = std::max(maxY, dst.bottom);
            minX = std::min(minX, dst.left);
            maxX = std::max(maxX, dst.right);
        }
    }
    if (!delante) return false;
    TMatriz3int mi(kBitsFijo);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!AFijo(inv.m[r][c], mi.m[r][c])) return false;
    TRectIG caja(minX, minY, maxX, maxY);
    TRectIG s = srcRect;
    return BltMatrix2(caja, s, src, mi, data, alpha);
}
