// TRasterizerZVK16s lines: width and style with their dash patterns, clipping of segments, thin DDA
// lines, thick lines walked as runs across the major axis, Wu antialiased lines and polylines with
// round caps and joins. The drawing context forwards its pen and calls Line, LineAA, Polyline and
// PolylineAA.
//
// Method: thin lines step with an 8-bit fixed-point DDA (an accumulator of 256 per pixel along the
// major axis, one step across each time it falls below 1). Thick lines are the same walk with a run
// across the major axis at every step, its length corrected for the slope (CalculTrigWidths2), half
// a width of square extension beyond each end, and the clip narrowed to the segment's box so the
// runs stop at its outline. Antialiased lines are Wu's pairs of partial pixels in 16.16 fixed
// point around a solid run. Dashes advance one 8-bit step counter per pixel or run; the pattern
// bit is (counter >> unit) & 7, so a pattern unit grows with the width.
#include "graphics/rasterizer16.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "graphics/vector_math.h"

namespace {

// Dash patterns of styles 0 to 12 (bit 0 used first); styles without one keep the current.
constexpr int kEstilosConPatron = 13;
// The entries are 16-bit so that -1, meaning no pattern, stays distinct from 0xFF, which is solid.
// SetLineStyle casts the entry to uint8_t, which would turn -1 into 0xFF, so it must read the
// table only for styles that have a pattern. 0xEE is 11101110 in binary: one unit off, then three
// on, twice over.
constexpr int16_t kPatronEstilo[kEstilosConPatron] = {0xFF, 0xEE, 0xAA, 0x3A, 0xEA, 0xAA, -1,
                                                      -1,   0xEE, -1,   -1,   -1,   0xAA};
constexpr int kEstiloDotLittle = 5;
constexpr int kEstiloDotFino = 12;

// Styles whose runs follow the dash test (or the profile) instead of being plain solid runs.
bool EstiloDiscontinuo(int s) {
    // The profile styles count as discontinuous although SetLineStyle gives them solid dash bits.
    // This keeps them off the polygon fill in Line and off the direct solid writes in LineaGruesa,
    // so their runs go through the writer that EligeRun returns.
    return (s >= 1 && s <= 5) || s == TRasterizerZVK16::kEstiloDobleAlterno ||
           (s >= TRasterizerZVK16::kEstiloPerfil1 && s <= TRasterizerZVK16::kEstiloPerfil3);
}

bool EstiloInterior(int s) {
    return s == TRasterizerZVK16::kEstiloInterior1 || s == TRasterizerZVK16::kEstiloInterior2;
}

// num / den rounded half away from zero; den > 0.
int64_t DivRedondea(int64_t num, int64_t den) {
    // Integer division truncates towards zero, so half the divisor is added with the sign of num:
    // 7 / 2 becomes 16 / 4 = 4 and -7 / 2 becomes -16 / 4 = -4. A symmetric result keeps offsets
    // equal on both sides of a segment.
    return (2 * num + (num >= 0 ? den : -den)) / (2 * den);
}

int Signo(int64_t v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// Scoped narrowing of the active clip; restores the clip rectangle on leaving.
class TClipEstrecho {
public:
    // Keeps a reference to the active clip but a copy of the full one. The destructor writes that
    // copy back, so the active clip is expected to equal the full clip when the guard is created;
    // any other narrowing in force at that time would be lost.
    TClipEstrecho(TRectIG& activo, const TRectIG& clip) : activo_(activo), clip_(clip) {}
    ~TClipEstrecho() { activo_ = clip_; }
    // Narrows to the box; false when nothing of it is visible.
    bool Estrecha(const TRectIG& caja) {
        // The intersection starts from the full clip, not from the active one, so a second call
        // replaces the first narrowing instead of adding to it.
        TRectIG q(std::max(caja.left, clip_.left), std::max(caja.top, clip_.top), std::min(caja.right, clip_.right),
                  std::min(caja.bottom, clip_.bottom));
        // An empty intersection leaves the active clip as it was; the caller has to stop drawing
        // on false.
        if (q.left >= q.right || q.top >= q.bottom) return false;
        activo_ = q;
        return true;
    }

private:
    TRectIG& activo_;
    TRectIG clip_;
};

// The box of n points, inflated by k, half-open.
TRectIG CajaPuntos(const TPointIG* p, int n, int32_t k) {
    // The first point is read unconditionally, so n must be at least 1.
    int32_t l = p[0].x, t = p[0].y, r = p[0].x, b = p[0].y;
    for (int i = 1; i < n; ++i) {
        l = std::min(l, p[i].x);
        t = std::min(t, p[i].y);
        r = std::max(r, p[i].x);
        b = std::max(b, p[i].y);
    }
    // Right and bottom get one more than k because the box is half-open: x values 2 and 5 with k =
    // 1 give left 1 and right 7, which covers columns 1 to 6.
    return TRectIG(l - k, t - k, r + k + 1, b + k + 1);
}

// Moves end `m` of the segment fixed-m onto the rectangle's edge along the line; w (when given)
// becomes the width interpolated in y between the fixed end (width wf) and the moved end.
void ClipLineP2(const TRectIG& r, const TPointIG& f, TPointIG& m, int32_t wf, int32_t* w) {
    // Both differences are taken before m moves. The width interpolation at the end needs the
    // original dy, and 64 bits keep the subtraction of far apart coordinates from overflowing.
    const int64_t dx = int64_t(m.x) - f.x, dy = int64_t(m.y) - f.y;
    if (dx == 0) {
        m.y = std::clamp(m.y, r.top, r.bottom - 1);
    } else {
        const double k = double(dy) / double(dx);
        const double c0 = double(f.y) - k * double(f.x);
        // x is settled first, then y. With a rectangle of 0..100 by 0..50, f = (10, 10) and m =
        // (210, 110), the slope is 0.5 and c0 is 5: x is cut to 99, y becomes 54, y is cut to 49
        // and x is recomputed as (49 - 5) / 0.5 = 88, giving (88, 49).
        const int32_t x = std::clamp(m.x, r.left, r.right - 1);
        if (x != m.x) {
            m.x = x;
            m.y = int32_t(std::clamp(double(x) * k + c0, -2e9, 2e9));
        }
        const int32_t y = std::clamp(m.y, r.top, r.bottom - 1);
        if (y != m.y) {
            // Only a moved y moves x again: recomputing an unmoved one could push it off the edge.
            m.y = y;
            if (k != 0.0) m.x = int32_t(std::clamp((double(y) - c0) / k, -2e9, 2e9));
            m.x = std::clamp(m.x, r.left, r.right - 1);
        }
    }
    // A horizontal segment keeps its width, since the interpolation divides by dy. With wf = 4, a
    // width of 10 at the far end and the cut halfway down, the result is 4 + 6 / 2 = 7.
    if (w && *w > 0 && dy != 0) {
        const int64_t t = int64_t(m.y) - f.y;
        *w = int32_t(wf + (int64_t(*w) - wf) * t / dy);
    }
}

} // namespace

// The writer of the runs across a thick line: solid runs (or the soft pen's profile) in the pen
// colour and alpha; the dash test is made once per run by the caller.
TH_LineDirFunc TRasterizerZVK16s::EligeRun(bool horizontal) {
    // The call also prepares state for the spans: Line1 calls it and ignores the result, and
    // LineaGruesa reads spanColor_ and spanSolid_ after it. Call this before the first run, and
    // again after anything that selects another writer.
    TH_LineDirFunc w = Calcula_pLineDir(horizontal, penColor_, penAlpha_, &penPM_, false, 0);
    return w == TH_VertLineDir ? TH_VertLineDirSolid : w;
}

// ---- Width and style ---------------------------------------------------------------------------

void TRasterizerZVK16::SetLineWidth(int32_t w) {
    // Setting the same width again returns early and so keeps the halves that SetLineStyle may
    // have adjusted for the current style.
    if (w == lineWidth_) return;
    lineWidth_ = w;
    // A run covers before + after + 1 pixels, which equals w: width 5 gives 2 and 2, width 4 gives
    // 2 and 1. The style reduction and the dash unit also depend on the width but are derived in
    // SetLineStyle, so the style has to be set after the width.
    halfWidthBefore_ = w >> 1;
    halfWidthAfter_ = (w - 1) >> 1;
    halfWidth_ = w >> 1;
}

// Gives the pixels to take off each side of the line, which is why LineAA subtracts the value
// twice. A width of 14 gives 6 in the 3/7 styles; in the others a width of 16 gives 2 and anything
// narrower gives 1.
int32_t TRasterizerZVK16::AnchoReduccionEstilo(int32_t width, int32_t style) {
    if (style >= kEstiloPerfil1 && style <= kEstiloPerfil3) return 0;
    if (style == kEstiloInterior2 || style == kEstiloAnchos2) return width >= 3 ? 3 * width / 7 : 1;
    return width >= 16 ? width >> 3 : 1;
}

// Builds a symmetric alpha ramp from the centre outwards. For n = 5, h is 2 and the step is 256 /
// 3 = 85, giving 85, 170, 255, 170, 85. With kEstiloPerfil2 the step is 42 and the first one drops
// 128 more, giving 43, 85, 255, 85, 43.
void TRasterizerZVK16::PerfilPluma(TPerfilPluma& perfil, uint16_t c, int32_t n, int32_t style) {
    n = std::clamp(n, 0, int32_t(TPerfilPluma::kMaxEntradas));
    perfil.n = n;
    if (n == 0) return;
    const int32_t h = n >> 1;
    int32_t paso = 256 / (h + 1);
    int32_t extra = 0;
    if (style == kEstiloPerfil2) {
        paso /= 2;
        extra = 128;
    }
    int32_t e = 255;
    for (int32_t k = 0; k <= h; ++k) {
        if (k == 1)
            e = std::max(0, e - paso - extra);
        else if (k > 1)
            e = std::max(0, e - paso);
        // 1-based positions h + 1 - k and n - h + k; the later write wins.
        const int32_t a = h - k, b = n - h + k - 1;
        if (a >= 0 && a < n) perfil.alpha[a] = e;
        if (b >= 0 && b < n) perfil.alpha[b] = e;
    }
    for (int32_t i = 0; i < n; ++i) {
        // The two weights of an entry add up to 256, not 255, so the centre still has an inverse
        // weight of 1. The colours are stored already multiplied by alpha, so the profile must be
        // rebuilt when the pen colour changes, as Polyline does.
        perfil.inversa[i] = 256 - perfil.alpha[i];
        MultiplicaColorAlpha(c, perfil.alpha[i], perfil.colores[i]);
    }
}

void TRasterizerZVK16::SetLineStyle(int32_t s) {
    // Compared before the style is overwritten. The dash counter restarts only when the style
    // really changes, so setting the same style again lets the pattern run on from one segment to
    // the next.
    const bool igual = s == lineStyle_;
    lineStyle_ = s;
    widthReduction_ = AnchoReduccionEstilo(lineWidth_, s);
    dashDobleAlterno_ = 0;
    const int32_t w = lineWidth_;
    // The unit is a shift, so each pattern bit lasts 1 << unit steps: width 1 gives 2, or 4 steps
    // per bit, and width 8 gives 5, or 32 steps per bit, with which the eight bits fill the 256
    // values of the step counter exactly.
    const int unidad = IntLog2(w) + 2;
    auto mitades = [&] {
        halfWidthBefore_ = w >> 1;
        halfWidthAfter_ = (w - 1) >> 1;
    };
    // Each style accepted here is used as an index into kPatronEstilo, so a style added to this
    // condition needs an entry there that is not -1.
    if ((s >= 0 && s <= 5) || s == kEstiloDotFino || s == kEstiloDobleAlterno) {
        dashMask_ = 7;
        dashBits_ = uint8_t(kPatronEstilo[s]);
        if (!igual) dashStep_ = 0;
        int u = unidad;
        if (s == kEstiloDotFino)
            u = IntLog2(w);
        else if (s == kEstiloDotLittle)
            u = unidad / 2;
        dashShift_ = uint8_t(std::clamp(u, 0, 255));
        // With this flag the runs that fall in a gap of the pattern still draw their two outermost
        // pixels, so the edges of the line stay continuous.
        if (s == kEstiloDobleAlterno) dashDobleAlterno_ = 1;
        // The halves are set again from the width because an earlier style of the branch below may
        // have left them narrowed or made equal.
        mitades();
        // A zero reduction also steers Line: it fills a polygon only for reductions above 1, so
        // these styles, the solid one included, are drawn as runs.
        widthReduction_ = 0;
        return;
    }
    if (s >= kEstiloAnchos1 && s <= kEstiloAnchos2) {
        dashBits_ = 0xFF;
        if (EstiloInterior(s)) {
            // Width 16 in kEstiloInterior1 has a reduction of 2, so both halves become 6 and an
            // axis-aligned run covers 13 pixels.
            halfWidthBefore_ = (w >> 1) - widthReduction_;
            halfWidthAfter_ = (w >> 1) - widthReduction_;
        } else {
            // Equal halves make an even width one pixel wider: width 4 gives 2 and 2, a run of 5
            // pixels.
            halfWidthBefore_ = halfWidthAfter_ = w >> 1;
        }
        // The radius of the round caps and joins keeps the full width even when the halves were
        // narrowed.
        halfWidth_ = w >> 1;
        return;
    }
    if (s >= kEstiloPerfil1 && s <= kEstiloPerfil3) {
        PerfilPluma(perfilPluma_.Crea(), penColor_, kEntradasPerfil, s);
        dashBits_ = 0xFF;
        widthReduction_ = 0;
    }
}

// ---- Clipping ----------------------------------------------------------------------------------

int TRasterizerZVK16::ClipLine(const TPointIG& p1, const TPointIG& p2, TPointIG& out1, TPointIG& out2, int32_t* width1,
                               int32_t* width2, int32_t margin) const {
    // The result is a set of bits: 4 for visible, 1 when the first end was left in place and 2
    // when the second was; 0 means nothing to draw. Callers use the low bits to tell a real end of
    // the line from a cut at the clip edge.
    out1 = p1;
    out2 = p2;
    TRectIG r = clipActivo_;
    // Callers with thick lines pass their width as margin, so that a cut end lies outside the
    // visible area and its square end does not show.
    if (margin > 0) r.Inflate(margin, margin);
    if (r.left >= r.right || r.top >= r.bottom) return 0;
    const bool in1 = r.Contains(p1), in2 = r.Contains(p2);
    if (in1 && in2) return 7;
    if (!in1 && !in2) {
        // This rejects only segments with both ends beyond the same edge; one that passes
        // diagonally by a corner goes on to the clipping below.
        if ((p1.x < r.left && p2.x < r.left) || (p1.y < r.top && p2.y < r.top) ||
            (p1.x >= r.right && p2.x >= r.right) || (p1.y >= r.bottom && p2.y >= r.bottom))
            return 0;
    }
    // Both widths are read before either end is clipped, because each call below may overwrite one
    // of them. The calls also take the original p1 and p2 as fixed ends, so the second cut follows
    // the original slope and not one changed by the rounding of the first.
    const int32_t w1 = width1 ? *width1 : 0, w2 = width2 ? *width2 : 0;
    int res = 4;
    if (in1)
        res |= 1;
    else
        ClipLineP2(r, p2, out1, w2, width1);
    if (in2)
        res |= 2;
    else
        ClipLineP2(r, p1, out2, w1, width2);
    if (!in1 && !in2 && !(r.Contains(out1) && r.Contains(out2))) return 0;
    return res;
}

// ---- Thin lines --------------------------------------------------------------------------------

void TRasterizerZVK16s::Line1(const TPointIG& p1, const TPointIG& p2, uint16_t color) {
    TPointIG a, b;
    const int visible = ClipLine(p1, p2, a, b, nullptr, nullptr, 0);
    if (!visible) return;
    // A segment reduced to one point still draws its pixel; the steps further down would otherwise
    // leave it out or divide by zero.
    if (a == b) {
        SetPixel(a, color);
        return;
    }
    // The second end is left out, unless clipping moved it: then it lies on the clip edge and the
    // line goes on beyond it.
    const bool finMovido = (visible & 2) == 0;
    if (a.y == b.y || a.x == b.x) {
        // The returned writer is not needed: the call sets up the state that HorizLineDirs and
        // VertLineDirs then use.
        Calcula_pLineDir(a.y == b.y, color, 0, nullptr, false, lineStyle_);
        if (a.y == b.y)
            HorizLineDirs(a.x, b.x, a.y, finMovido);
        else
            VertLineDirs(a.x, a.y, b.y, finMovido);
        return;
    }
    const int32_t adx = std::abs(b.x - a.x), ady = std::abs(b.y - a.y);
    const bool solido = dashBits_ == 0xFF;
    if (adx >= ady) {
        bool incluye = finMovido;
        // The walk runs towards growing x. After the swap b holds the first end, so whether its
        // pixel is drawn depends on bit 1 of the clip result instead of bit 2.
        if (b.x < a.x) {
            std::swap(a, b);
            incluye = (visible & 1) == 0;
        }
        const int32_t dir = b.y > a.y ? 1 : -1;
        // The axis-aligned cases have returned already, so ady is not zero. For adx = 10 and ady =
        // 4 the step is 640: the accumulator goes 640, 384, 128, -128, then moves one row and
        // continues from 512. The rows receive 3, 2, 3 and 2 pixels, and the next move would land
        // on the excluded end.
        const int32_t paso = (adx * 256) / ady;
        int32_t acc = paso, y = a.y;
        uint16_t* p = nullptr;
        const int32_t xFin = incluye ? b.x + 1 : b.x;
        for (int32_t x = a.x; x < xFin; ++x) {
            if (acc < 1) {
                y += dir;
                acc += paso;
            }
            // The dash test comes before the clip test because it advances the step counter: a
            // pixel outside the clip must still use up its place in the pattern.
            if (solido || IsPixelOnFunc()) {
                if (clipActivo_.Contains(TPointIG(x, y))) {
                    p = GetShPtr(x, y);
                    *p = color;
                }
            }
            acc -= 256;
        }
    } else {
        if (b.y < a.y) std::swap(a, b);
        const int32_t dir = b.x > a.x ? 1 : -1;
        const int32_t paso = (ady * 256) / adx;
        int32_t acc = paso, x = a.x;
        for (int32_t y = a.y; y <= b.y; ++y) {
            if (acc < 1) {
                x += dir;
                acc += paso;
            }
            // The order inside the condition matters here too: the dash counter has to advance
            // even when the pixel turns out to be clipped.
            if ((solido || IsPixelOnFunc()) && clipActivo_.Contains(TPointIG(x, y))) *GetShPtr(x, y) = color;
            acc -= 256;
        }
    }
}

// ---- Thick lines -------------------------------------------------------------------------------

bool TRasterizerZVK16s::Calcula_Polygon_Segment(const TPointIG& p1, const TPointIG& p2, TPointIG* c,
                                                TPointIG* ext) const {
    // Fills c with the four corners, plus the first one repeated, and ext with the centres of the
    // square ends. The width comes from halfWidthBefore_, so styles that narrow the halves narrow
    // the outline too.
    const int64_t a = 2 * int64_t(halfWidthBefore_);
    const int64_t dx = int64_t(p2.x) - p1.x, dy = int64_t(p2.y) - p1.y;
    const int64_t L = IntSqrt64Round(dx * dx + dy * dy);
    // A zero half width or a zero-length segment has no outline; c and ext are then left unset and
    // must not be read.
    if (a <= 0 || L <= 0) return false;
    // The pair (d, -e) is half a width across the segment and (e, d) half a width along it. From
    // (0, 0) to (30, 40) with a half width of 5, the length is 50, d is 4 and e is 3: the corners
    // at the start are (-4, 3) and (4, -3), and the square end begins at (-3, -4).
    const int32_t d = int32_t(DivRedondea(dy * a, L) >> 1);
    const int32_t e = int32_t(DivRedondea(dx * a, L) >> 1);
    c[0] = TPointIG(p1.x - d, p1.y + e);
    c[1] = TPointIG(p1.x + d, p1.y - e);
    c[2] = TPointIG(p2.x + d, p2.y - e);
    c[3] = TPointIG(p2.x - d, p2.y + e);
    c[4] = c[0];
    ext[0] = TPointIG(p1.x - e, p1.y - d);
    ext[1] = TPointIG(p2.x + e, p2.y + d);
    return true;
}

// A run lies along an axis, not at right angles to the line, so it must be longer than the width
// by the factor sqrt(1 + slope²). The result keeps before + after + 1 equal to the corrected
// length, less any small reduction taken at the end.
void TRasterizerZVK16s::CalculTrigWidths2(int32_t adx, int32_t ady, int32_t& before, int32_t& after) const {
    int64_t d = lineWidth_;
    const bool interior = EstiloInterior(lineStyle_);
    // A reduction above 3 is taken off before the slope correction and so is scaled with it;
    // smaller ones come off as whole pixels at the end. The two conditions exclude each other, so
    // the reduction is applied once.
    if (interior && widthReduction_ > 3) d -= 2 * int64_t(widthReduction_);
    // Works in quarter pixels to be able to round. For width 10 and a segment of 30 by 40, e is
    // 30, L is sqrt(900 + 1600) = 50 and d becomes 12 + 1 = 13, the rounded 12.5. Widths below 4
    // stay uncorrected.
    if (d >= 4) {
        int64_t e;
        if (adx < ady)
            e = (int64_t(adx) * d * 4) / ady;
        else
            e = (d * (adx == ady ? ady - 1 : ady) * 4) / std::max(adx, 1);
        const int64_t L = IntSqrt64Round(e * e + 16 * d * d);
        d = (L >> 2) + ((L >> 1) & 1);
    }
    before = int32_t(d >> 1);
    after = int32_t(d - (d >> 1) - 1);
    if (interior && widthReduction_ < 4) {
        before -= widthReduction_;
        after -= widthReduction_;
    }
}

void TRasterizerZVK16s::HorizLine(int32_t x1, int32_t x2, int32_t y) {
    const int32_t antes = halfWidthBefore_, despues = halfWidthAfter_;
    // A dashed horizontal line is built from vertical runs, one per column, so that the dash test
    // is made once per column and a gap cuts the whole width.
    if (EstiloDiscontinuo(lineStyle_) && lineWidth_ > 1) {
        TH_LineDirFunc w = EligeRun(false);
        const int32_t xa = std::min(x1, x2), xb = std::max(x1, x2);
        for (int32_t x = xa; x < xb; ++x) {
            if (IsPixelOnFunc()) {
                w(this, x, y - antes, y + despues + 1);
            } else if (dashDobleAlterno_) {
                w(this, x, y - antes, y - antes + 1);
                w(this, x, y + despues, y + despues + 1);
            }
        }
        return;
    }
    TH_LineDirFunc w = Calcula_pLineDir(true, penColor_, penAlpha_, &penPM_, lineStyle_ != 0, lineStyle_);
    // The rows are limited to the bitmap here, so a very wide line does not loop over rows that
    // cannot exist.
    const int32_t y0 = std::max(y - antes, 0), y1 = std::min(y + despues, height_ - 1);
    for (int32_t f = y0; f <= y1; ++f)
        w(this, x1, x2, f);
}

void TRasterizerZVK16s::VertLine(int32_t x, int32_t y1, int32_t y2) {
    if (lineWidth_ == 1 && penAlpha_ == 0) {
        Calcula_pLineDir(false, penColor_, 0, nullptr, false, lineStyle_);
        VertLineDirs(x, y1, y2, false);
        return;
    }
    const int32_t antes = halfWidthBefore_, despues = halfWidthAfter_;
    TH_LineDirFunc w = EligeRun(true);
    const bool discontinuo = EstiloDiscontinuo(lineStyle_);
    // Both end rows are included, unlike the columns of the dashed walk in HorizLine, which stop
    // before the larger x. Rows outside the bitmap are cut before the loop and so do not advance
    // the dash counter.
    const int32_t ya = std::max(std::min(y1, y2), 0), yb = std::min(std::max(y1, y2), height_ - 1);
    for (int32_t y = ya; y <= yb; ++y) {
        if (!discontinuo || IsPixelOnFunc()) {
            w(this, x - antes, x + despues + 1, y);
        } else if (dashDobleAlterno_) {
            w(this, x - antes, x - antes + 1, y);
            w(this, x + despues, x + despues + 1, y);
        }
    }
}

// Needs a segment that is neither horizontal nor vertical, because the steps below divide by adx
// and ady; Line handles those cases first. It also needs the active clip narrowed to the segment's
// box, which trims the runs that stick out at the two ends.
void TRasterizerZVK16s::LineaGruesa(const TPointIG& a0, const TPointIG& b0, const TPointIG* ext0) {
    TPointIG a = a0, b = b0, extA = ext0[0], extB = ext0[1];
    const int32_t adx = std::abs(b.x - a.x), ady = std::abs(b.y - a.y);
    int32_t antes, despues;
    CalculTrigWidths2(adx, ady, antes, despues);
    const bool empinada = adx < ady;
    TH_LineDirFunc w = EligeRun(empinada);
    const bool discontinuo = EstiloDiscontinuo(lineStyle_);
    const bool doble = dashDobleAlterno_ != 0;
    // Solid runs in the pen colour are written here, clipped as the writers clip them (ValidaXYHoriz,
    // ValidaXYVert), without a call through the writer per run.
    const bool liso = !discontinuo && (empinada ? w == TH_HorizLineDir && spanSolid_ : w == TH_VertLineDirSolid);
    // Read after EligeRun has prepared the span state; taken earlier it could still hold the
    // colour of another drawing.
    const uint16_t color = spanColor_;
    const TRectIG clip = clipActivo_;
    // One run across the major axis at step position s, centred on c.
    auto run = [&](int32_t c, int32_t s) {
        if (liso) {
            // Turns the half-open range of the writers into an inclusive one: c = 10 with 2 before
            // and 1 after gives 8 to 12, then 8 to 11, four pixels. A reversed range, possible
            // when a reduction exceeds the halves, is swapped first.
            int64_t i = int64_t(c) - antes, f = int64_t(c) + despues + 1;
            if (i <= f) {
                --f;
            } else {
                std::swap(i, f);
                ++i;
            }
            if (empinada) {
                if (s < clip.top || s >= clip.bottom) return;
                i = std::max<int64_t>(i, clip.left);
                f = std::min<int64_t>(f, int64_t(clip.right) - 1);
                if (i <= f) FillRun16(GetShPtr(int32_t(i), s), int32_t(f - i + 1), color);
            } else {
                if (s < clip.left || s >= clip.right || i > clip.bottom || f < clip.top) return;
                i = std::max<int64_t>(i, clip.top);
                f = std::min<int64_t>(f, int64_t(clip.bottom) - 1);
                uint16_t* p = GetShPtr(s, int32_t(i));
                for (int64_t y = i; y <= f; ++y, p += stride_)
                    *p = color;
            }
            return;
        }
        if (!discontinuo || IsPixelOnFunc()) {
            if (empinada)
                w(this, c - antes, c + despues + 1, s);
            else
                w(this, s, c - antes, c + despues + 1);
        } else if (doble) {
            if (empinada) {
                w(this, c - antes, c - antes + 1, s);
                w(this, c + despues, c + despues + 1, s);
            } else {
                w(this, s, c - antes, c - antes + 1);
                w(this, s, c + despues, c + despues + 1);
            }
        }
    };
    if (empinada) {
        // The square ends are swapped along with the ends they belong to, so that extB stays
        // beyond b and extA before a.
        if (b.y < a.y) {
            std::swap(a, b);
            std::swap(extA, extB);
        }
        const int32_t dir = b.x > a.x ? 1 : -1;
        const int32_t paso = (ady * 256) / adx;
        // The walk continues past b to the far square end with the same accumulator, so the
        // extension follows the slope without a break.
        const int32_t yFin = std::min(extB.y, clipActivo_.bottom - 1);
        int32_t acc = paso, c = a.x;
        for (int32_t y = a.y; y <= yFin; ++y) {
            if (acc < 1) {
                c += dir;
                acc += paso;
            }
            // Rows above the clip are skipped only for drawing; the accumulator still runs over
            // them so that the first visible run has the right centre.
            if (y >= clipActivo_.top) run(c, y);
            acc -= 256;
        }
        if (debug_linePrevPts != 0) {
            // The start extension walks backwards from a with a fresh accumulator and the opposite
            // side step. It begins one row before a, since a second run on that row would blend
            // twice with a translucent pen.
            acc = paso;
            c = a.x;
            const int32_t yIni = std::max(extA.y, clipActivo_.top);
            for (int32_t y = a.y - 1; y >= yIni; --y) {
                if (acc < 1) {
                    c -= dir;
                    acc += paso;
                }
                run(c, y);
                acc -= 256;
            }
        }
    } else {
        if (b.x < a.x) {
            std::swap(a, b);
            std::swap(extA, extB);
        }
        const int32_t dir = b.y > a.y ? 1 : -1;
        const int32_t paso = (adx * 256) / ady;
        const int32_t xFin = std::min(extB.x, clipActivo_.right - 1);
        int32_t acc = paso, c = a.y;
        for (int32_t x = a.x; x <= xFin; ++x) {
            if (acc < 1) {
                c += dir;
                acc += paso;
            }
            if (x >= clipActivo_.left) run(c, x);
            acc -= 256;
        }
        // Same backward extension as in the steep case, with columns in place of rows.
        if (debug_linePrevPts != 0) {
            acc = paso;
            c = a.y;
            const int32_t xIni = std::max(extA.x, clipActivo_.left);
            for (int32_t x = a.x - 1; x >= xIni; --x) {
                if (acc < 1) {
                    c -= dir;
                    acc += paso;
                }
                run(c, x);
                acc -= 256;
            }
        }
    }
}

void TRasterizerZVK16s::Line(const TPointIG& p1, const TPointIG& p2, bool roundStart) {
    // The start disc is painted with the brush, so the pen colour is lent to it and the brush
    // colour put back. The pattern is cleared without being restored; a caller that needs it saves
    // it, as Polyline does.
    if (roundStart && lineWidth_ > 5) {
        const uint16_t brush = brushColor_;
        brushColor_ = penColor_;
        brushPattern_ = nullptr;
        CircleSolid(p1, halfWidth_);
        brushColor_ = brush;
    }
    if (lineWidth_ <= 1 || halfWidth_ == 0) {
        Line1(p1, p2, penColor_);
        return;
    }
    TPointIG a, b;
    if (!ClipLine(p1, p2, a, b, nullptr, nullptr, lineWidth_)) return;
    TPointIG c[5], ext[2];
    const bool hayPoligono = Calcula_Polygon_Segment(a, b, c, ext);
    brushPattern_ = nullptr;
    // Reduced widths are filled as the outline polygon instead of being walked as runs. This fill
    // uses only c, so it has no square extension beyond the ends.
    if (hayPoligono && widthReduction_ > 1 && !EstiloDiscontinuo(lineStyle_) && debug_ForcLineNoPol != 1) {
        PolygonY(c, 4, penColor_, false, 0);
        return;
    }
    if (a.y == b.y && a.x != b.x) {
        HorizLine(a.x, b.x, a.y);
        return;
    }
    if (a.x == b.x && a.y != b.y) {
        VertLine(a.x, a.y, b.y);
        return;
    }
    // By now only a zero-length segment or one without half width can lack an outline, and neither
    // draws anything here.
    if (!hayPoligono) return;
    // The box of the outline and the square ends, so the runs stop at the segment's sides.
    TPointIG caja[6] = {c[0], c[1], c[2], c[3], ext[0], ext[1]};
    // The guard puts the active clip back on each way out, the early return below included.
    TClipEstrecho clip(clipActivo_, clip_);
    if (!clip.Estrecha(CajaPuntos(caja, 6, 1))) return;
    LineaGruesa(a, b, ext);
}

// ---- Antialiased lines -------------------------------------------------------------------------

void TRasterizerZVK16s::Line1AA(const TPointIG& p1, const TPointIG& p2, uint16_t color, int32_t run, int major,
                                const TPointIG* prev, const TPointIG* next) {
    TPointIG a = p1, b = p2;
    const TPointIG* antes = prev;
    const TPointIG* despues = next;
    // A run of 0 means a thin line, which is clipped here. Thick calls come from LineAA already
    // clipped. If an end was cut, its neighbour point is dropped, because the line must not be
    // extended beyond a cut.
    if (run == 0) {
        const int r = ClipLine(p1, p2, a, b, nullptr, nullptr, 0);
        if (!r) return;
        if (!(r & 1)) antes = nullptr;
        if (!(r & 2)) despues = nullptr;
    }
    if (a == b) return;
    const int32_t adx = std::abs(b.x - a.x), ady = std::abs(b.y - a.y);
    // Along an axis or at 45 degrees every position falls on a whole pixel, so the plain line
    // gives the same shape without partial pixels.
    if (run == 0 && (adx == 0 || ady == 0 || adx == ady)) {
        Line1(a, b, color);
        return;
    }
    spanColor_ = color;
    const bool ejeX = major > 0 || (major < 0 && adx >= ady);
    const TRectIG& clip = clipActivo_;
    // The solid run across the major axis, both ends included, clipped.
    auto runSolido = [&](int32_t fijo, int32_t i0, int32_t i1) {
        if (ejeX) {
            if (fijo < clip.left || fijo >= clip.right) return;
            i0 = std::max(i0, clip.top);
            i1 = std::min(i1, clip.bottom - 1);
            if (i1 < i0) return;
            uint16_t* q = GetShPtr(fijo, i0);
            for (int32_t i = i0; i <= i1; ++i, q += stride_)
                *q = color;
        } else {
            if (fijo < clip.top || fijo >= clip.bottom) return;
            i0 = std::max(i0, clip.left);
            i1 = std::min(i1, clip.right - 1);
            if (i1 >= i0) FillRun16(GetShPtr(i0, fijo), i1 - i0 + 1, color);
        }
    };
    auto pixel = [&](int32_t mayor, int32_t menor, int alfa) {
        if (ejeX)
            PixelCobertura(mayor, menor, color, alfa);
        else
            PixelCobertura(menor, mayor, color, alfa);
    };
    // Positions along (M) and across (m) the major axis.
    auto M = [&](const TPointIG& p) { return ejeX ? p.x : p.y; };
    auto m = [&](const TPointIG& p) { return ejeX ? p.y : p.x; };
    // The walk needs growing positions; the extension points change places with the ends they
    // extend.
    if (M(b) < M(a)) {
        std::swap(a, b);
        std::swap(antes, despues);
    }
    const int32_t dM = M(b) - M(a), dm = m(b) - m(a);
    if (dM == 0) return;
    // The sign is applied after the division, so rising and falling lines truncate alike: 4 across
    // in 10 along gives 26214 in 16.16, and -4 gives -26214.
    const int64_t gradiente = (int64_t(std::abs(dm)) << 16) / dM * Signo(dm);
    auto columna = [&](int32_t pos, int64_t v) {
        // The shift rounds down for negative values too, so the fraction stays between 0 and 255.
        // At 3.25 with run = 2, pixel 3 gets 191, pixels 4 and 5 are solid and pixel 6 gets 64:
        // the partial pair adds up to one pixel, so the coverage is run + 1 at each position.
        const int32_t c = int32_t(v >> 16);
        const int f = int((v >> 8) & 255);
        pixel(pos, c, 255 - f);
        if (run > 0) runSolido(pos, c + 1, c + run);
        pixel(pos, c + run + 1, f);
    };
    if (run == 0)
        pixel(M(a), m(a), 255);
    else
        runSolido(M(a), m(a), m(a) + run);
    // A thin line stops one short because its last pixel is drawn at full strength after the
    // loops; drawing it twice would blend it twice.
    int32_t fin = run == 0 ? M(b) - 1 : M(b);
    if (despues) fin = std::max(fin, M(*despues));
    const int32_t limiteFin = ejeX ? clip.right - 1 : clip.bottom - 1;
    fin = std::min(fin, limiteFin);
    int64_t v = int64_t(m(a)) << 16;
    for (int32_t pos = M(a) + 1; pos <= fin; ++pos) {
        v += gradiente;
        columna(pos, v);
    }
    if (antes) {
        const int32_t limiteIni = ejeX ? clip.left : clip.top;
        // The backward extension stops one position short of the given point, and also at the clip
        // edge.
        const int32_t n = std::abs(M(*antes) - M(a)) - 1;
        v = int64_t(m(a)) << 16;
        for (int32_t i = 1; i <= n && M(a) - i >= limiteIni; ++i) {
            v -= gradiente;
            columna(M(a) - i, v);
        }
    }
    if (run == 0) pixel(M(b), m(b), 255);
}

void TRasterizerZVK16s::LineAA(const TPointIG& p1, const TPointIG& p2) {
    if (lineWidth_ <= 1) {
        Line1AA(p1, p2, penColor_, 0, -1, nullptr, nullptr);
        return;
    }
    if (lineStyle_ >= 1 && lineStyle_ <= 5) {
        Line(p1, p2, false);
        return;
    }
    // The reduction comes off both sides, except for the two styles that keep their full width. If
    // one pixel or less remains, the line is drawn as a thin one.
    const int32_t ancho =
        (lineStyle_ == kEstiloAnchos1 || lineStyle_ == kEstiloAnchos2) ? lineWidth_ : lineWidth_ - 2 * widthReduction_;
    if (ancho <= 1) {
        Line1AA(p1, p2, penColor_, 0, -1, nullptr, nullptr);
        return;
    }
    {
        const int32_t adx = std::abs(p2.x - p1.x), ady = std::abs(p2.y - p1.y);
        if (adx == 0 || ady == 0 || adx == ady) {
            Line(p1, p2, false);
            return;
        }
    }
    TPointIG a, b;
    if (!ClipLine(p1, p2, a, b, nullptr, nullptr, lineWidth_)) return;
    TPointIG c[5], ext[2];
    if (!Calcula_Polygon_Segment(a, b, c, ext)) return;
    brushPattern_ = nullptr;
    const int32_t adx = std::abs(b.x - a.x), ady = std::abs(b.y - a.y);
    // A translucent pen is always filled as one polygon: the runs of the walk would be drawn
    // opaque, and overlapping partial pixels would blend twice.
    if (debug_ForcLineNoPol == 2 || (debug_ForcLineNoPol != 1 && widthReduction_ > 1 && ancho > 6) || penAlpha_ != 0) {
        if (adx > ady)
            PolygonX(c, 4, penColor_, true, penAlpha_);
        else
            PolygonY(c, 4, penColor_, true, penAlpha_);
        return;
    }
    // Tested again after clipping: the rounding of a cut end can flatten a nearly axis-aligned
    // segment that passed the first test.
    if (adx == 0 || ady == 0) {
        Line(a, b, false);
        return;
    }
    int32_t antes, despues;
    CalculTrigWidths2(adx, ady, antes, despues);
    TPointIG caja[6] = {c[0], c[1], c[2], c[3], ext[0], ext[1]};
    TClipEstrecho clip(clipActivo_, clip_);
    if (!clip.Estrecha(CajaPuntos(caja, 6, lineWidth_ < 6 ? 1 : 0))) return;
    const bool empinada = adx < ady;
    // Line1AA takes its points as the first pixel of the run, not its centre, so all four points
    // are moved back by the part before the centre. It then receives before + after as the run and
    // adds the one remaining pixel through its partial pair.
    auto mueve = [&](TPointIG p) {
        if (empinada)
            p.x -= antes;
        else
            p.y -= antes;
        return p;
    };
    const TPointIG ea = mueve(ext[0]), eb = mueve(ext[1]);
    Line1AA(mueve(a), mueve(b), penColor_, antes + despues, empinada ? 0 : 1, debug_linePrevPts ? &ea : nullptr,
            debug_lineLastPts ? &eb : nullptr);
}

void TRasterizerZVK16s::LineAlpha(const TPointIG& p1, const TPointIG& p2, int alpha) {
    int level = alpha;
    TH_LineDirFunc w = Calcula_pLineDir2(true, penColor_, level, false, 0);
    w(this, p1.x, p2.x, p1.y);
}

// ---- Polylines ---------------------------------------------------------------------------------

void TRasterizerZVK16s::Polyline(const TPointIG* pts, int32_t n, bool closed, const TColorIG* colours) {
    if (!pts || n <= 0) return;
    // The brush is borrowed for the discs, and Line clears the pattern, so both are saved here and
    // put back at the end.
    const uint8_t* patron = brushPattern_;
    const uint16_t brush = brushColor_;
    brushPattern_ = nullptr;
    brushColor_ = penColor_;
    const bool perfil = lineStyle_ >= kEstiloPerfil1 && lineStyle_ <= kEstiloPerfil3;
    // Discs overlap the segments they join, which would show as darker spots with a translucent
    // pen, so the threshold is set out of reach for it. Profile pens are excluded in the same way.
    const int32_t umbral = (penAlpha_ != 0 || perfil) ? INT32_MAX : minRadioBolas;
    const bool bolas = lineWidth_ > umbral;
    if (bolas && capStyle_ == 2 && !closed && !colours) {
        CircleSolid(pts[0], halfWidth_);
        CircleSolid(pts[n - 1], halfWidth_);
    }
    TColorIG anterior = penColorIG_;
    for (int32_t i = 1; i < n; ++i) {
        if (colours) {
            // colours[i] paints the segment that ends at point i, so the array needs n entries and
            // the first one is not read.
            SetPenColor(colours[i]);
            brushColor_ = penColor_;
            if (lineStyle_ == kEstiloPerfil1 && (i == 1 || colours[i] != anterior))
                PerfilPluma(perfilPluma_.Crea(), penColor_, kEntradasPerfil, kEstiloPerfil1);
            anterior = colours[i];
        }
        // With colours the last point gets a disc as well, since each disc takes the colour of its
        // own segment; without them the last point is left to the caps.
        if (bolas && joinStyle_ == 2 && (colours || i < n - 1)) CircleSolid(pts[i], halfWidth_);
        Line(pts[i], pts[i - 1], false);
        brushPattern_ = nullptr;
    }
    // With two points the closing segment would only repeat the one already drawn.
    if (closed && n > 2) {
        Line(pts[n - 1], pts[0], false);
        if (bolas && joinStyle_ == 2 && penAlpha_ == 0) CircleSolid(pts[0], halfWidth_);
    }
    brushPattern_ = patron;
    brushColor_ = brush;
}

void TRasterizerZVK16s::PolylineAA(const TPointIG* pts, int32_t n, bool closed) {
    if (!pts || n <= 0) return;
    if (EstiloDiscontinuo(lineStyle_)) {
        Polyline(pts, n, closed, nullptr);
        return;
    }
    const uint8_t* patron = brushPattern_;
    const uint16_t brush = brushColor_;
    brushPattern_ = nullptr;
    brushColor_ = penColor_;
    const bool opaco = penAlpha_ == 0;
    // The threshold is one lower than in Polyline: a width equal to minRadioBolas gets discs here
    // but not there.
    const bool bolas = lineWidth_ > minRadioBolas - 1;
    if (bolas && opaco && capStyle_ == 2 && !closed) {
        CircleSolidAA(pts[0], halfWidth_);
        CircleSolidAA(pts[n - 1], halfWidth_);
    }
    for (int32_t i = 1; i < n; ++i) {
        // Only an opaque pen draws the join discs, because they overlap both neighbouring segments
        // and would blend twice.
        if (bolas && opaco && joinStyle_ == 2 && i < n - 1) CircleSolidAA(pts[i], halfWidth_);
        LineAA(pts[i], pts[i - 1]);
        brushPattern_ = nullptr;
    }
    if (closed && n > 2) {
        LineAA(pts[n - 1], pts[0]);
        if (bolas && joinStyle_ == 2 && opaco) CircleSolidAA(pts[0], halfWidth_);
    }
    brushPattern_ = patron;
    brushColor_ = brush;
}
