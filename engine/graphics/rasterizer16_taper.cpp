// TRasterizerZVK16s tapered lines of the tilted (perspective) map view: segments whose width changes
// linearly from one end to the other, and polylines of them with one width per point and round
// joins flattened like the ground. The drawing context's trapezoid line calls them.
//
// Method: the outline of a tapered segment is the pair of outer tangents of the circles of radius
// w1 / 2 and w2 / 2 at its ends, computed on the ground (y divided by the view's 16.16 vertical
// scale) and brought back to the screen (y multiplied by it), so widths stay perpendicular on the
// ground. Integer arithmetic in 64 bits with 16.16 unit vectors; segments are limited to 20000
// pixels on each axis so the products stay exact.
#include <algorithm>
#include <cstdlib>

#include "graphics/rasterizer16.h"
#include "graphics/vector_math.h"

namespace {

// Longest segment, per axis, that a tapered outline is computed for.
constexpr int32_t kLadoMaxTrapecio = 20000;
// Squared distance between the two near corners above which the far end is scaled down.
constexpr int32_t kHuecoMinimo = 8;
// A styled outline whose two pairs of corners lie this close (squared) is drawn as a line.
constexpr int64_t kContornoFino = 7;
constexpr int32_t kEscalaUno = 65536;

int64_t DivRedondea(int64_t num, int64_t den) {
    return (2 * num + (num >= 0 ? den : -den)) / (2 * den);
}

int64_t Dist2(const TPointIG& a, const TPointIG& b) {
    const int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y;
    return dx * dx + dy * dy;
}

bool EstiloInterior(int s) {
    return s == TRasterizerZVK16::kEstiloInterior1 || s == TRasterizerZVK16::kEstiloInterior2;
}

// Saves the brush colour and pattern, makes the brush the pen's solid colour, restores on leaving.
class TBrochaDePluma {
public:
    TBrochaDePluma(uint16_t& color, const uint8_t*& patron, uint16_t pen)
        : color_(color), patron_(patron), colorAnt_(color), patronAnt_(patron) {
        color_ = pen;
        patron_ = nullptr;
    }
    ~TBrochaDePluma() {
        color_ = colorAnt_;
        patron_ = patronAnt_;
    }

private:
    uint16_t& color_;
    const uint8_t*& patron_;
    uint16_t colorAnt_;
    const uint8_t* patronAnt_;
};

} // namespace

bool TRasterizerZVK16s::EsquinasTrapecio(const TPointIG& p1, int32_t w1, const TPointIG& p2, int32_t w2, int32_t scale,
                                         int32_t gap, TPointIG* out) {
    const int64_t dx = int64_t(p2.x) - p1.x, dy = int64_t(p2.y) - p1.y;
    if (std::llabs(dx) > kLadoMaxTrapecio || std::llabs(dy) > kLadoMaxTrapecio || (dx == 0 && dy == 0)) return false;
    if (scale <= 0) scale = kEscalaUno;
    const int64_t L = IntSqrt64Round(dx * dx + dy * dy);
    const int64_t r1 = std::max(w1 >> 1, 1), r2 = std::max(w2 >> 1, 0);
    int64_t ux, uy, u, t;
    if (r2 < r1) {
        const int64_t v = r2 * L / (r1 - r2);
        const int64_t X = dx * (L + v) / L;
        const int64_t Y = ((dy * (L + v) / L) * 65536) / scale;
        const int64_t D = IntSqrt64Round(X * X + Y * Y);
        if (D == 0) return false;
        ux = (X << 16) / D;
        uy = (Y << 16) / D;
        u = r1 * r1 / D;
        t = IntSqrt64Round(std::max<int64_t>(r1 * r1 - u * u, 0));
    } else {
        ux = (dx << 16) / L;
        uy = (dy << 16) / L;
        u = 0;
        t = r1;
    }
    auto aPantalla = [scale](int64_t x, int64_t y) {
        return TPointIG(int32_t(x >> 16), int32_t(((y >> 14) * scale) >> 18));
    };
    const TPointIG T0 = aPantalla(u * ux - t * uy, u * uy + t * ux);
    const TPointIG T1 = aPantalla(u * ux + t * uy, u * uy - t * ux);
    TPointIG F0 = T0, F1 = T1;
    if (Dist2(T0, T1) > gap && r2 < r1) {
        F0 = TPointIG(int32_t(T0.x * r2 / r1), int32_t(T0.y * r2 / r1));
        F1 = TPointIG(int32_t(T1.x * r2 / r1), int32_t(T1.y * r2 / r1));
    }
    out[0] = TPointIG(p1.x + T0.x, p1.y + T0.y);
    out[1] = TPointIG(p1.x + T1.x, p1.y + T1.y);
    out[2] = TPointIG(p2.x + F0.x, p2.y + F0.y);
    out[3] = TPointIG(p2.x + F1.x, p2.y + F1.y);
    return true;
}

void TRasterizerZVK16s::LineaTrapz(TPointIG p1, int32_t w1, TPointIG p2, int32_t w2, int32_t scale, bool antialias) {
    if (w1 < w2) {
        std::swap(p1, p2);
        std::swap(w1, w2);
    }
    if (w1 <= 1 && w2 <= 1) {
        if (antialias)
            Line1AA(p1, p2, penColor_, 0, -1, nullptr, nullptr);
        else
            Line1(p1, p2, penColor_);
        return;
    }
    const int32_t estilo = lineStyle_;
    SetLineWidth(w1);
    SetLineStyle(estilo);
    const int32_t n1 = widthReduction_, k1 = 2 * halfWidthAfter_;
    SetLineWidth(w2);
    SetLineStyle(estilo);
    const int32_t n2 = widthReduction_, k2 = 2 * halfWidthAfter_;
    if (estilo == kEstiloDobleAlterno) {
        LineaTrapzRuns(p1, w1, p2, w2, scale);
        return;
    }
    brushPattern_ = nullptr;
    const int32_t adx = std::abs(p2.x - p1.x), ady = std::abs(p2.y - p1.y);
    int32_t a1 = k1, a2 = k2;
    if (n1 < 2 || n2 < 2) {
        a1 = w1;
        a2 = w2;
        if (EstiloInterior(estilo)) {
            insetPol_ = 1024;
            insetStepPol_ = (ady >= adx && n1 >= 2 && ady > 0) ? (n1 * 1024 - 1024) / ady : 0;
        }
    }
    TPointIG c[4];
    const bool ok = EsquinasTrapecio(p1, a1, p2, a2, scale, kHuecoMinimo, c);
    if (ok) {
        if (estilo >= kEstiloAnchos1 && estilo <= kEstiloAnchos2 && Dist2(c[0], c[1]) <= kContornoFino &&
            Dist2(c[2], c[3]) <= kContornoFino) {
            insetPol_ = insetStepPol_ = 0;
            SetLineWidth(3);
            if (antialias)
                LineAA(p1, p2);
            else
                Line(p1, p2, false);
            return;
        }
        const TPointIG q[4] = {c[0], c[1], c[3], c[2]};
        if (ady < adx)
            PolygonX(q, 4, penColor_, antialias, penAlpha_);
        else
            PolygonY(q, 4, penColor_, antialias, penAlpha_);
    }
    insetPol_ = insetStepPol_ = 0;
}

void TRasterizerZVK16s::LineaTrapzRuns(TPointIG p1, int32_t w1, TPointIG p2, int32_t w2, int32_t scale) {
    const int64_t dx = int64_t(p2.x) - p1.x, dy = int64_t(p2.y) - p1.y;
    const int64_t d2 = dx * dx + dy * dy;
    if (d2 == 0 || std::llabs(dx) > kLadoMaxTrapecio || std::llabs(dy) > kLadoMaxTrapecio) return;
    if (scale <= 0) scale = kEscalaUno;
    // Widths on the screen: the vertical component of the width is squashed by the scale.
    auto corrige = [&](int32_t w) { return int32_t(int64_t(w) * (dx * dx * scale / 65536 + dy * dy) / d2); };
    int32_t c1 = std::max(corrige(w1), 1), c2 = std::max(corrige(w2), 1);
    const int32_t estilo = lineStyle_;
    auto comoLinea = [&](const TPointIG& a, const TPointIG& b, int32_t w) {
        SetLineWidth(std::max(w, 1));
        SetLineStyle(estilo);
        Line(a, b, false);
    };
    if (std::llabs(dy) < 6 || std::abs(c1 - c2) < 2 || std::max(c1, c2) < 3) {
        comoLinea(p1, p2, std::min(c1, c2));
        return;
    }
    TPointIG a, b;
    if (!ClipLine(p1, p2, a, b, &c1, &c2, 0)) return;
    c1 = std::max(c1, 1);
    c2 = std::max(c2, 1);
    SetLineWidth(std::min(c1, c2));
    SetLineStyle(estilo);
    const int32_t adx = std::abs(b.x - a.x), ady = std::abs(b.y - a.y);
    if (ady <= 5 || std::abs(c1 - c2) <= 1 || (adx == 0 && ady == 0)) {
        Line(a, b, false);
        return;
    }
    // Walk along the major axis; each edge of the run moves by its own DDA step (8 fraction bits).
    const bool empinada = ady >= adx;
    const int32_t mayor = empinada ? ady : adx;
    const int64_t L2 = int64_t(adx) * adx + int64_t(ady) * ady;
    auto largoRun = [&](int32_t w) { return int32_t(IntSqrt64Round(int64_t(w) * w * L2 / (int64_t(mayor) * mayor))); };
    if (empinada ? b.y < a.y : b.x < a.x) {
        std::swap(a, b);
        std::swap(c1, c2);
    }
    const int32_t runA = largoRun(c1), runB = largoRun(c2);
    const int64_t ini0 = -(int64_t(runA) << 7), fin0 = (int64_t(runA) << 7) - 256;
    const int64_t ini1 = -(int64_t(runB) << 7), fin1 = (int64_t(runB) << 7) - 256;
    const int64_t pasoIni = (ini1 - ini0) / mayor, pasoFin = (fin1 - fin0) / mayor;
    const int64_t pasoCentro = ((empinada ? int64_t(b.x) - a.x : int64_t(b.y) - a.y) << 8) / mayor;
    TH_LineDirFunc w = EligeRun(empinada);
    int64_t centro = int64_t(empinada ? a.x : a.y) << 8, ini = ini0, fin = fin0;
    for (int32_t i = 0; i <= mayor; ++i) {
        const int32_t pos = (empinada ? a.y : a.x) + i;
        const int32_t e0 = int32_t((centro + ini) >> 8), e1 = int32_t((centro + fin) >> 8);
        if (IsPixelOnFunc()) {
            if (empinada)
                w(this, e0, e1 + 1, pos);
            else
                w(this, pos, e0, e1 + 1);
        } else if (empinada) {
            w(this, e0, e0 + 1, pos);
            w(this, e1, e1 + 1, pos);
        } else {
            w(this, pos, e0, e0 + 1);
            w(this, pos, e1, e1 + 1);
        }
        centro += pasoCentro;
        ini += pasoIni;
        fin += pasoFin;
    }
}

void TRasterizerZVK16s::LineaTrapzAA(const TPointIG& p1, int32_t w1, const TPointIG& p2, int32_t w2) {
    if (w1 == w2) {
        SetLineWidth(w1);
        LineAA(p1, p2);
        return;
    }
    const int32_t estilo = lineStyle_;
    SetLineWidth(w1);
    SetLineStyle(estilo);
    const int64_t k1 = 2 * halfWidthAfter_;
    SetLineWidth(w2);
    SetLineStyle(estilo);
    const int64_t k2 = 2 * halfWidthAfter_;
    brushPattern_ = nullptr;
    const int64_t dx = int64_t(p2.x) - p1.x, dy = int64_t(p2.y) - p1.y;
    const int64_t L = IntSqrt64Round(dx * dx + dy * dy);
    if (L == 0) return;
    const int32_t m1 = int32_t(DivRedondea(dy * k1, L)) >> 1, o1 = int32_t(DivRedondea(dx * k1, L)) >> 1;
    const int32_t m2 = int32_t(DivRedondea(dy * k2, L)) >> 1, o2 = int32_t(DivRedondea(dx * k2, L)) >> 1;
    const TPointIG q[4] = {TPointIG(p1.x - m1, p1.y + o1), TPointIG(p1.x + m1, p1.y - o1),
                           TPointIG(p2.x + m2, p2.y - o2), TPointIG(p2.x - m2, p2.y + o2)};
    if (std::llabs(dy) < std::llabs(dx))
        PolygonX(q, 4, penColor_, true, 0);
    else
        PolygonY(q, 4, penColor_, true, 0);
}

void TRasterizerZVK16s::PolylineTrapz(const TPointIG* pts, const int32_t* widths, int32_t n, int32_t scale,
                                      bool antialias) {
    if (!pts || !widths || n <= 0) return;
    TBrochaDePluma brocha(brushColor_, brushPattern_, penColor_);
    const int32_t estilo = lineStyle_;
    const int32_t s = EstiloInterior(estilo) ? 1 : 0;
    auto junta = [&](const TPointIG& p, int32_t w) {
        const int32_t h = w >> 1;
        EllipseSolid(p, h, int32_t((int64_t(scale) * h) >> 16) - s, true);
    };
    if (widths[0] >= 6 && estilo != kEstiloPerfil1) junta(pts[0], widths[0]);
    for (int32_t i = 1; i < n; ++i) {
        SetLineWidth(widths[i]);
        SetLineStyle(estilo);
        if (widths[i] > 5 && estilo != kEstiloPerfil1) junta(pts[i], widths[i]);
        LineaTrapz(pts[i - 1], widths[i - 1], pts[i], widths[i], scale, antialias);
        brushPattern_ = nullptr;
    }
}

void TRasterizerZVK16s::PolylineTrapzAA(const TPointIG* pts, const int32_t* widths, int32_t n) {
    if (!pts || !widths || n <= 0) return;
    TBrochaDePluma brocha(brushColor_, brushPattern_, penColor_);
    const int32_t estilo = lineStyle_;
    if (widths[0] > 3) CircleSolidAA(pts[0], widths[0] >> 1);
    for (int32_t i = 1; i < n; ++i) {
        SetLineWidth(widths[i]);
        SetLineStyle(estilo);
        if (widths[i] > 3) CircleSolidAA(pts[i], widths[i] >> 1);
        LineaTrapzAA(pts[i - 1], widths[i - 1], pts[i], widths[i]);
        brushPattern_ = nullptr;
    }
}
