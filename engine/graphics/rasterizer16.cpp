// TRasterizerZVK16: buffer description, clip, pixels, span validation, the span writers and their
// selection. The fills built on the spans are in rasterizer16_fill.cpp and rasterizer16_poly.cpp.
#include "graphics/rasterizer16.h"

#include <algorithm>
#include <cstring>
#include <utility>

// An all-ones address, distinct from null, which already stands for a solid brush. It is only
// compared, never dereferenced, so every path that indexes the pattern has to rule it out first.
const uint8_t* const TRasterizerZVK16::kPatronHueco = reinterpret_cast<const uint8_t*>(~uintptr_t(0));

int32_t TRasterizerZVK16::debug_ForcLineNoPol = 1;
int32_t TRasterizerZVK16::debug_linePrevPts = 1;
int32_t TRasterizerZVK16::debug_lineLastPts = 1;
int32_t TRasterizerZVK16::minRadioBolas = 5;

namespace {

// Line styles whose runs are solid when opaque; 1 to 4, 6 and 8 are dashed. Style 5 (short dots)
// draws its dots like the other dashed styles.
bool EstiloSolido(int style) {
    // Negative styles count as dashed here, while the width styles 1235 to 1238 and the soft pens
    // 1240 to 1242 are solid through the last test.
    return style == 0 || style == 7 || style > 8;
}

bool EstiloPerfil(int style) {
    return style >= TRasterizerZVK16::kEstiloPerfil1 && style <= TRasterizerZVK16::kEstiloPerfil3;
}

// Bit of the 8 x 8 brush pattern for a distance d from the brush origin.
inline uint32_t DistanciaPatron(int32_t a, int32_t org) {
    // Subtracting the smaller from the larger in unsigned arithmetic cannot overflow, even for
    // coordinates at opposite ends of the range. The result is 0 to 7: a = 13 with org = 3 gives
    // 10 & 7 = 2.
    return (a >= org ? uint32_t(a) - uint32_t(org) : uint32_t(org) - uint32_t(a)) & 7u;
}

} // namespace

TRasterizerZVK16::TRasterizerZVK16() = default;

TRasterizerZVK16::~TRasterizerZVK16() = default;

void TRasterizerZVK16::Init16(int32_t width, int32_t height, int32_t format, uint16_t* pixels) {
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    pBuffer_ = pixels;
    pOrigen_ = pixels;
    // A width of 5 gives a stride of 6, so the buffer must hold stride_ * height pixels, not width
    // * height.
    stride_ = width + (width & 1);
    width_ = fullWidth_ = width;
    height_ = fullHeight_ = height;
    origenX_ = origenY_ = 0;
    clip_ = TRectIG(0, 0, width, height);
    clipActivo_ = clip_;
    formato_ = format;
}

void TRasterizerZVK16::SetOrigin(int32_t x, int32_t y) {
    pOrigen_ = pBuffer_ ? pBuffer_ + (ptrdiff_t(y) * stride_ + x) : nullptr;
    origenX_ = x;
    origenY_ = y;
    // Measured from the full size set by Init16, so repeated calls replace the origin and do not
    // add up.
    width_ = fullWidth_ - x;
    height_ = fullHeight_ - y;
    // The clip rectangle stays, except where the moved origin would put it outside the buffer.
    clip_ = LimitaAlBuffer(clip_);
    // The cut rectangle replaces the old one, so moving the origin back does not widen the clip
    // again; that takes SelectClipRect or Fin_SelectClipRect.
    clipActivo_ = clip_;
}

TRectIG TRasterizerZVK16::LimitaAlBuffer(const TRectIG& r) const {
    // Seen from the origin, the buffer runs from -origenX_ to fullWidth_ - origenX_: 100 pixels
    // with the origin at 30 allow x from -30 to 69. A rectangle wholly outside comes back with
    // crossed edges, which the span validators reduce to empty runs.
    return TRectIG(std::max(r.left, -origenX_), std::max(r.top, -origenY_), std::min(r.right, fullWidth_ - origenX_),
                   std::min(r.bottom, fullHeight_ - origenY_));
}

void TRasterizerZVK16::SelectClipRect(const TRectIG& r) {
    // The inner limit keeps the clip to the right of and below the origin; the outer one matters
    // when the origin lies off the buffer. With 100 pixels and an origin of -10, width_ is 110 and
    // the left edge is raised from 0 to 10.
    clip_ = LimitaAlBuffer(
        TRectIG(std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width_), std::min(r.bottom, height_)));
    clipActivo_ = clip_;
}

void TRasterizerZVK16::Fin_SelectClipRect() {
    clip_ = LimitaAlBuffer(TRectIG(0, 0, width_, height_));
    clipActivo_ = clip_;
}

void TRasterizerZVK16::SetPixelAlpha(const TPointIG& p, uint16_t c, uint8_t a) {
    if (!clipActivo_.Contains(p)) return;
    TColor16PMAsh pm;
    MultiplicaColorAlpha(c, a, pm);
    uint16_t* q = GetShPtr(p.x, p.y);
    *q = AlphaFuncPreM3(*q, pm);
}

void TRasterizerZVK16::FilaAlpha(int32_t x, int32_t y, uint16_t c, const uint8_t* a, int32_t n) {
    if (y < clipActivo_.top || y >= clipActivo_.bottom) return;
    // The end is summed in 64 bits because x + n can exceed 32. Clipped pixels at the left are
    // skipped in a as well: x = -3 against a left edge of 0 starts at a[3].
    const int32_t desde = std::max(x, clipActivo_.left), hasta = std::min(int64_t(x) + n, int64_t(clipActivo_.right));
    if (desde >= hasta) return;
    uint16_t* q = GetShPtr(desde, y);
    TColor16PMAsh pm;
    int ultimo = -1;
    for (int32_t k = desde - x, fin = int32_t(hasta - x); k < fin; ++k, ++q) {
        const int v = a[k];
        // Blending at alpha 0 would still change the pixel: a blue of 31 becomes (31 * 255 + 1) >>
        // 8 = 30.
        if (v == 0) continue;
        // Premultiplies again only when the alpha differs from that of the last blended pixel; the
        // initial -1 matches no byte, so the first one always computes pm.
        if (v != ultimo) {
            MultiplicaColorAlpha(c, v, pm);
            ultimo = v;
        }
        *q = AlphaFuncPreM3(*q, pm);
    }
}

void TRasterizerZVK16::PixelCobertura(int32_t x, int32_t y, uint16_t c, int a) {
    if (a <= 0 || !clipActivo_.Contains(TPointIG(x, y))) return;
    uint16_t* q = GetShPtr(x, y);
    // Full coverage is stored directly because the blend falls short of the colour: blue 31 at 255
    // gives (31 * 255 + 1) >> 8 = 30.
    if (a >= 255) {
        *q = c;
        return;
    }
    TColor16PMAsh pm;
    MultiplicaColorAlpha(c, a, pm);
    *q = AlphaFuncPreM3(*q, pm);
}

TColorIG TRasterizerZVK16::GetPixel(const TPointIG& p) const {
    TColorIG c;
    if (clipActivo_.Contains(p)) c.Lee16bits_565(*GetShPtr(p.x, p.y));
    return c;
}

void TRasterizerZVK16::Clear16(uint16_t c) {
    const uint8_t* pattern = brushPattern_;
    // The pattern has to be restored after the fill, since it is the caller's current brush and
    // later fills read it.
    brushPattern_ = nullptr;
    Rectangle(clipActivo_, c);
    brushPattern_ = pattern;
}

void TRasterizerZVK16::Rectangle(const TRectIG&, uint16_t) {}

void TRasterizerZVK16::Rectangle(const TRectIG&) {}

// ---- Spans ------------------------------------------------------------------------------------

bool TRasterizerZVK16::ValidaXYHoriz(int32_t& x1, int32_t& x2, int32_t y, bool inclusive) const {
    // The ends are written back only on success; after false they hold the caller's values.
    if (y < clipActivo_.top || y >= clipActivo_.bottom) return false;
    int64_t a = x1, b = x2;
    // Without inclusive, the end passed second is dropped whichever way the run points: 5 to 9
    // gives 5..8, but 9 to 5 gives 6..9. Equal ends give an empty run. The 64-bit copies let the
    // step by one pass the 32-bit limits.
    if (a <= b) {
        if (!inclusive) --b;
    } else {
        std::swap(a, b);
        if (!inclusive) ++a;
    }
    if (a < clipActivo_.left) a = clipActivo_.left;
    if (b > int64_t(clipActivo_.right) - 1) b = int64_t(clipActivo_.right) - 1;
    if (a > b) return false;
    x1 = int32_t(a);
    x2 = int32_t(b);
    return true;
}

bool TRasterizerZVK16::ValidaXYVert(int32_t x, int32_t& y1, int32_t& y2, bool inclusive) const {
    if (x < clipActivo_.left || x >= clipActivo_.right) return false;
    int64_t a = y1, b = y2;
    if (a <= b) {
        if (!inclusive) --b;
    } else {
        std::swap(a, b);
        if (!inclusive) ++a;
    }
    // A run starting exactly at the bottom edge passes: with bottom = 100, rows 100..105 become y1
    // = 100, y2 = 99 and the answer is true. Callers must either loop while y <= y2 or test for y1
    // > y2 before using the length.
    if (a > clipActivo_.bottom || b < clipActivo_.top) return false;
    if (a < clipActivo_.top) a = clipActivo_.top;
    if (b > int64_t(clipActivo_.bottom) - 1) b = int64_t(clipActivo_.bottom) - 1;
    y1 = int32_t(a);
    y2 = int32_t(b);
    return true;
}

void TRasterizerZVK16::FillRun16(uint16_t* p, int32_t n, uint16_t c) {
    if (n <= 0) return;
    // The runs across thick lines are a few pixels: stored one by one.
    if (n < 16) {
        for (int32_t i = 0; i < n; ++i)
            p[i] = c;
        return;
    }
    // One single store brings p to a 4-byte boundary, from which the pairs below can reach 16-byte
    // alignment.
    if ((reinterpret_cast<uintptr_t>(p) & 2u) != 0) {
        *p++ = c;
        --n;
    }
    const uint32_t c2 = uint32_t(c) | (uint32_t(c) << 16);
    const uint64_t c4 = uint64_t(c2) | (uint64_t(c2) << 32);
    // Aligning takes at most three pairs, so at least 58 pixels are left and the do loop can store
    // its first block without a test. For example, 100 aligned pixels take three blocks and leave
    // 4 for the loop below.
    if (n >= 64) {
        // Long runs: 16-byte aligned blocks of 32 pixels.
        while ((reinterpret_cast<uintptr_t>(p) & 15u) != 0) {
            std::memcpy(p, &c2, 4);
            p += 2;
            n -= 2;
        }
        const uint64_t bloque[8] = {c4, c4, c4, c4, c4, c4, c4, c4};
        do {
            std::memcpy(p, bloque, sizeof bloque);
            p += 32;
            n -= 32;
        } while (n >= 32);
    }
    while (n >= 4) {
        std::memcpy(p, &c4, 8);
        p += 4;
        n -= 4;
    }
    if (n >= 2) {
        std::memcpy(p, &c2, 4);
        p += 2;
        n -= 2;
    }
    if (n) *p = c;
}

void TRasterizerZVK16::HorizLineDirs(int32_t x1, int32_t x2, int32_t y, bool inclusive) {
    if (!ValidaXYHoriz(x1, x2, y, inclusive)) return;
    uint16_t* p = GetShPtr(x1, y);
    const int32_t n = x2 - x1 + 1;
    const uint16_t c = spanColor_;
    if (spanSolid_) {
        FillRun16(p, n, c);
    } else if (spanFillMode_) {
        // Has to come before the pattern is indexed, because the marker is not a readable address.
        if (brushPattern_ == kPatronHueco) return;
        if (!brushPattern_) {
            FillRun16(p, n, c);
            return;
        }
        // Distances are taken from the absolute coordinates after clipping, so the pattern stays
        // fixed to the brush origin however the run is cut.
        const uint32_t fila = brushPattern_[DistanciaPatron(y, brushOrgY_)];
        for (int32_t i = 0; i < n; ++i)
            if (((fila >> DistanciaPatron(x1 + i, brushOrgX_)) & 1u) == 0) p[i] = c;
    } else {
        // Each call advances the shared dash step, so the dashes carry on from one run to the
        // next; pixels removed by clipping do not advance it.
        for (int32_t i = 0; i < n; ++i)
            if (IsPixelOnFunc()) p[i] = c;
    }
}

void TRasterizerZVK16::VertLineDirs(int32_t x, int32_t y1, int32_t y2, bool inclusive) {
    // Replaces the flag left by Calcula_pLineDir: in this writer every style except 0 goes through
    // the dash test, and the brush pattern is not consulted.
    spanSolid_ = lineStyle_ == 0;
    if (!ValidaXYVert(x, y1, y2, inclusive)) return;
    uint16_t* p = GetShPtr(x, y1);
    const uint16_t c = spanColor_;
    for (int32_t y = y1; y <= y2; ++y, p += stride_)
        if (spanSolid_ || IsPixelOnFunc()) *p = c;
}

void TRasterizerZVK16::HorizLineDirAlphaPMs(int32_t x1, int32_t x2, int32_t y, bool inclusive) {
    if (!ValidaXYHoriz(x1, x2, y, inclusive)) return;
    uint16_t* p = GetShPtr(x1, y);
    const int32_t n = x2 - x1 + 1;
    const TColor16PMAsh s = spanPM_;
    // Averages by adding and halving each channel, then masks off the bit that falls into the
    // channel below. Blue 31 over 0 gives 15.
    if (s.half) {
        for (int32_t i = 0; i < n; ++i) {
            uint32_t d = p[i];
            p[i] = uint16_t(((((d & kMaskRojo565) + s.r) >> 1) & kMaskRojo565) |
                            ((((d & kMaskVerde565) + s.g) >> 1) & kMaskVerde565) | (((d & kMaskAzul565) + s.b) >> 1));
        }
    } else {
        // The same arithmetic as AlphaFuncPreM3, which the vertical writer calls, so a change to
        // one must be made to the other or the two directions blend differently. Black at alpha 64
        // over blue 31 gives (31 * 191 + 1) >> 8 = 23.
        const uint32_t inv = s.inverse;
        for (int32_t i = 0; i < n; ++i) {
            uint32_t d = p[i];
            p[i] = uint16_t(((((d & kMaskRojo565) * inv + s.r + 1) >> 8) & kMaskRojo565) |
                            ((((d & kMaskVerde565) * inv + s.g + 1) >> 8) & kMaskVerde565) |
                            (((d & kMaskAzul565) * inv + s.b + 1) >> 8));
        }
    }
}

void TRasterizerZVK16::VertLineDirAlphaPMs(int32_t x, int32_t y1, int32_t y2, bool inclusive) {
    if (!ValidaXYVert(x, y1, y2, inclusive)) return;
    uint16_t* p = GetShPtr(x, y1);
    for (int32_t y = y1; y <= y2; ++y, p += stride_)
        *p = AlphaFuncPreM3(*p, spanPM_);
}

void TRasterizerZVK16::HorizLineDirAdvPen(int32_t x1, int32_t x2, int32_t y, bool inclusive) {
    const TPerfilPluma* perfil = perfilPluma_.get();
    if (!perfil || perfil->n < 1) return;
    if (!ValidaXYHoriz(x1, x2, y, inclusive)) return;
    const int32_t n = std::min(perfil->n, int32_t(TPerfilPluma::kMaxEntradas));
    const int32_t len = x2 - x1 + 1;
    // Pixels per profile entry with 8 fraction bits. Each pixel uses up 256 of acc, and the next
    // entry starts once acc is spent: 10 pixels over 4 entries give a step of 640 and runs of 3,
    // 2, 3 and 2 pixels.
    const int64_t step = int64_t(len) * 256 / n;
    int64_t acc = step;
    int32_t idx = 0;
    uint16_t* p = GetShPtr(x1, y);
    for (int32_t i = 0; i < len; ++i) {
        // A loop and not a single test, because a run shorter than the profile skips entries: 2
        // pixels over 4 entries use entries 0 and 2. The bound on idx keeps it inside the profile.
        while (acc < 1 && idx < n - 1) {
            ++idx;
            acc += step;
        }
        p[i] = AlphaFuncPreM3(p[i], perfil->colores[idx]);
        acc -= 256;
    }
}

void TRasterizerZVK16::VertLineDirAdvPen(int32_t x, int32_t y1, int32_t y2, bool inclusive) {
    const TPerfilPluma* perfil = perfilPluma_.get();
    if (!perfil || perfil->n < 1) return;
    // The extra test is needed because ValidaXYVert can accept an empty run, which would make len
    // zero or negative.
    if (!ValidaXYVert(x, y1, y2, inclusive) || y1 > y2) return;
    const int32_t n = std::min(perfil->n, int32_t(TPerfilPluma::kMaxEntradas));
    const int32_t len = y2 - y1 + 1;
    const int64_t step = int64_t(len) * 256 / n;
    int64_t acc = step;
    int32_t idx = 0;
    uint16_t* p = GetShPtr(x, y1);
    for (int32_t i = 0; i < len; ++i, p += stride_) {
        while (acc < 1 && idx < n - 1) {
            ++idx;
            acc += step;
        }
        *p = AlphaFuncPreM3(*p, perfil->colores[idx]);
        acc -= 256;
    }
}

// These static wrappers give the member writers the plain function pointer type of TH_LineDirFunc,
// and their false is what excludes the far end of the run.
void TRasterizerZVK16::TH_HorizLineDir(TRasterizerZVK16* r, int32_t a, int32_t b, int32_t c) {
    r->HorizLineDirs(a, b, c, false);
}
void TRasterizerZVK16::TH_VertLineDir(TRasterizerZVK16* r, int32_t a, int32_t b, int32_t c) {
    r->VertLineDirs(a, b, c, false);
}
void TRasterizerZVK16::TH_HorizLineDirAlphaPM(TRasterizerZVK16* r, int32_t a, int32_t b, int32_t c) {
    r->HorizLineDirAlphaPMs(a, b, c, false);
}
void TRasterizerZVK16::TH_VertLineDirAlphaPM(TRasterizerZVK16* r, int32_t a, int32_t b, int32_t c) {
    r->VertLineDirAlphaPMs(a, b, c, false);
}
void TRasterizerZVK16::TH_HorizLineDirPenAdv(TRasterizerZVK16* r, int32_t a, int32_t b, int32_t c) {
    r->HorizLineDirAdvPen(a, b, c, false);
}
void TRasterizerZVK16::TH_VertLineDirPenAdv(TRasterizerZVK16* r, int32_t a, int32_t b, int32_t c) {
    r->VertLineDirAdvPen(a, b, c, false);
}
// Lets a shape run its loops unchanged when nothing is to be drawn, with no null test on the
// writer.
void TRasterizerZVK16::TH_LineDirNULL(TRasterizerZVK16*, int32_t, int32_t, int32_t) {}
void TRasterizerZVK16::TH_VertLineDirSolid(TRasterizerZVK16* r, int32_t a, int32_t b, int32_t c) {
    if (!r->ValidaXYVert(a, b, c, false) || b > c) return;
    uint16_t* p = r->GetShPtr(a, b);
    const uint16_t col = r->spanColor_;
    for (int32_t y = b; y <= c; ++y, p += r->stride_)
        *p = col;
}

TH_LineDirFunc TRasterizerZVK16::Calcula_pLineDir(bool horizontal, uint16_t color, int level, const TColor16PMAsh* pm,
                                                  bool fillMode, int style) {
    // The writers read their colour and flags from these members, so a returned writer is valid
    // only until the next selection on the same rasterizer.
    spanColor_ = color;
    // From here on 0 means opaque, so negative levels and those of 255 or more end up with the
    // plain writers.
    if (level >= 255 || level < 0) level = 0;
    if (level != 0) {
        if (pm)
            spanPM_ = *pm;
        else
            MultiplicaColorAlpha(color, level, spanPM_);
    }
    spanFillMode_ = fillMode;
    // A hollow brush fills nothing, translucent or not.
    if (fillMode && brushPattern_ == kPatronHueco) return TH_LineDirNULL;
    // The translucent writers blend every pixel and do not read spanSolid_, so it keeps its
    // earlier value for them.
    if (level == 0) {
        if (fillMode)
            spanSolid_ = brushPattern_ == nullptr;
        else
            spanSolid_ = EstiloSolido(style);
    }
    // The soft pens shape line runs only; fills keep the brush even while such a pen is selected.
    spanProfile_ = !fillMode && EstiloPerfil(lineStyle_);
    // The soft pen is tested before the level because its profile entries carry their own alpha,
    // so the level has no effect on it.
    if (horizontal) {
        if (spanProfile_) return TH_HorizLineDirPenAdv;
        return level != 0 ? TH_HorizLineDirAlphaPM : TH_HorizLineDir;
    }
    if (spanProfile_) return TH_VertLineDirPenAdv;
    return level != 0 ? TH_VertLineDirAlphaPM : TH_VertLineDir;
}

TH_LineDirFunc TRasterizerZVK16::Calcula_pLineDir2(bool horizontal, uint16_t color, int& level, bool fillMode,
                                                   int style) {
    // Must precede the premultiplication: 126, 129 and 130 would otherwise miss the averaging
    // mode, which MultiplicaColorAlpha sets only for 127 and 128.
    if (level >= 126 && level <= 130) level = 128;
    const TColor16PMAsh* pm = nullptr;
    TColor16PMAsh local;
    // Other levels leave pm null and are taken as opaque. Pointing at a local is enough, since
    // Calcula_pLineDir copies the colour into spanPM_ before returning.
    if (level >= 1 && level <= 254) {
        MultiplicaColorAlpha(color, level, local);
        pm = &local;
    }
    return Calcula_pLineDir(horizontal, color, level, pm, fillMode, style);
}
