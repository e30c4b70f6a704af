// TRasterizerZVK16s polygons: scan conversion row by row (PolygonY, PolyPolygonY) or column by
// column (PolygonX), even-odd rule, with optional edge antialiasing, translucency, brush pattern
// and the full-coverage shortcut that doubles as a coverage test (stencil mode 3).
//
// Method: every non-horizontal edge, oriented downwards, crosses row y at
// x0 * 1024 + (y - y0) * slope, slope = ((x1 - x0) << 10) / (y1 - y0) truncated, x with 10
// fraction bits. An edge counts on rows y0 <= y < y1, except on the last scanned row, where it
// counts when y0 < y <= y1 (so the bottom row of the polygon is drawn). The crossings of a row,
// sorted, are filled in pairs from xa >> 10 to xb >> 10, both ends included. Edges are kept in a
// table sorted by top row and an active list sorted by x, so a row costs only its own crossings.
//
// Limits: the arithmetic is 64-bit. Rings with coordinates beyond +-2^22 are first clipped to that
// square (Sutherland-Hodgman); inside it the even-odd fill is unchanged, and new vertices lie on its
// border, thousands of buffer widths away. Crossings are held to +-2^30 (+-2^20 pixels).
#include "graphics/rasterizer16.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int64_t kLimiteCoord = int64_t(1) << 22;
constexpr int64_t kLimiteCruce = int64_t(1) << 30;

struct TPunto64 {
    int64_t x, y;
};

// One Sutherland-Hodgman pass: keeps the side of the line coord(axis) = limit given by sign.
void RecortaPasada(const std::vector<TPunto64>& in, std::vector<TPunto64>& out, bool ejeX, int64_t limite, bool mayor) {
    out.clear();
    const size_t n = in.size();
    if (n == 0) return;
    auto dentro = [&](const TPunto64& p) {
        const int64_t v = ejeX ? p.x : p.y;
        return mayor ? v >= limite : v <= limite;
    };
    auto corte = [&](const TPunto64& a, const TPunto64& b) {
        const double va = double(ejeX ? a.x : a.y), vb = double(ejeX ? b.x : b.y);
        const double t = (double(limite) - va) / (vb - va);
        const double otro = double(ejeX ? a.y : a.x) + t * double(ejeX ? b.y - a.y : b.x - a.x);
        const int64_t o = std::llround(otro);
        return ejeX ? TPunto64{limite, o} : TPunto64{o, limite};
    };
    TPunto64 prev = in[n - 1];
    bool prevDentro = dentro(prev);
    for (size_t i = 0; i < n; ++i) {
        const TPunto64 cur = in[i];
        const bool curDentro = dentro(cur);
        if (curDentro) {
            if (!prevDentro) out.push_back(corte(prev, cur));
            out.push_back(cur);
        } else if (prevDentro) {
            out.push_back(corte(prev, cur));
        }
        prev = cur;
        prevDentro = curDentro;
    }
}

bool FueraDeLimites(const TPointIG* pts, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (std::llabs(pts[i].x) > kLimiteCoord || std::llabs(pts[i].y) > kLimiteCoord) return true;
    return false;
}

// True when a row's crossing pairs cover the buffer's whole width (the full-coverage shortcut).
// par holds nx sorted crossings, nx even.
bool FilaCubierta(const int32_t* par, int32_t nx, int32_t width) {
    if (nx < 2) return false;
    if (nx == 2) return par[0] < 1024 && (par[1] >> 10) >= width;
    int32_t tocan = 0;
    bool cubre = false;
    for (int32_t i = 0; i < nx; i += 2) {
        const int32_t xa = par[i], xb = par[i + 1];
        const bool derecha = (xa >> 10) >= width && (xb >> 10) >= width;
        const bool izquierda = xa < 0 && xb < 0;
        if (derecha || izquierda) continue;
        ++tocan;
        cubre = (xa >> 10) <= 0 && (xb >> 10) >= width;
    }
    return tocan == 1 && cubre;
}

} // namespace

int32_t TRasterizerZVK16s::ConstruyeAristas(const TPointIG* pts, const int32_t* counts, int32_t rings,
                                            bool transpuesto) {
    int64_t total = 0;
    for (int32_t k = 0; k < rings; ++k)
        total += std::max(counts[k], 0);
    TAristaPol* aristas = aristas_.Reserva(int32_t(std::min<int64_t>(total, INT32_MAX - 16)));
    int32_t nA = 0;
    auto anade = [&](int64_t xa, int64_t ya, int64_t xb, int64_t yb) {
        if (transpuesto) {
            std::swap(xa, ya);
            std::swap(xb, yb);
        }
        if (ya == yb) return;
        if (ya > yb) {
            std::swap(xa, xb);
            std::swap(ya, yb);
        }
        aristas[nA++] = TAristaPol{ya, yb, xa * 1024, ((xb - xa) * 1024) / (yb - ya)};
    };
    std::vector<TPunto64> recorte, tmp;
    const TPointIG* p = pts;
    for (int32_t k = 0; k < rings; ++k) {
        const int32_t n = std::max(counts[k], 0);
        if (n == 0) continue;
        if (!FueraDeLimites(p, n)) {
            for (int32_t i = 0; i < n; ++i) {
                const TPointIG& a = p[i];
                const TPointIG& b = p[i + 1 < n ? i + 1 : 0];
                anade(a.x, a.y, b.x, b.y);
            }
        } else {
            // Rare: far off-screen vertices at high zoom. The clipped ring has at most n + 4 vertices
            // per pass boundary crossed, so it may outgrow the table: grow it, keeping its edges.
            recorte.clear();
            for (int32_t i = 0; i < n; ++i)
                recorte.push_back(TPunto64{p[i].x, p[i].y});
            RecortaPasada(recorte, tmp, true, -kLimiteCoord, true);
            RecortaPasada(tmp, recorte, true, kLimiteCoord, false);
            RecortaPasada(recorte, tmp, false, -kLimiteCoord, true);
            RecortaPasada(tmp, recorte, false, kLimiteCoord, false);
            const int64_t necesarias = nA + int64_t(recorte.size()) + (total - (p - pts) - n);
            if (necesarias > aristas_.Capacidad()) {
                std::vector<TAristaPol> guardadas(aristas, aristas + nA);
                aristas = aristas_.Reserva(int32_t(necesarias));
                std::copy(guardadas.begin(), guardadas.end(), aristas);
            }
            const size_t m = recorte.size();
            for (size_t i = 0; i < m; ++i) {
                const TPunto64& a = recorte[i];
                const TPunto64& b = recorte[i + 1 < m ? i + 1 : 0];
                anade(a.x, a.y, b.x, b.y);
            }
        }
        p += n;
    }
    return nA;
}

template <class FnFila>
void TRasterizerZVK16s::EscaneaFilas(int32_t nAristas, int32_t yIni, int32_t yFin, FnFila&& fila) {
    TAristaPol* A = aristas_.Datos();
    std::sort(A, A + nAristas, [](const TAristaPol& a, const TAristaPol& b) { return a.ytop < b.ytop; });
    // Active edges with their running crossing in x, kept sorted by it; the row's crossings go to
    // the integer work buffer.
    TAristaPol* act = activas_.Reserva(nAristas);
    int32_t* xs = SetBufferAuxInt(nAristas);
    int32_t nAct = 0, sig = 0;
    for (int64_t y = yIni; y <= yFin; ++y) {
        const bool ultima = y == yFin;
        int32_t k = 0;
        for (int32_t i = 0; i < nAct; ++i)
            if (ultima ? act[i].ybot >= y : act[i].ybot > y) act[k++] = act[i];
        nAct = k;
        while (sig < nAristas && (ultima ? A[sig].ytop < y : A[sig].ytop <= y)) {
            const TAristaPol& e = A[sig++];
            if (ultima ? e.ybot >= y : e.ybot > y)
                act[nAct++] = TAristaPol{e.ytop, e.ybot, e.x + (y - e.ytop) * e.slope, e.slope};
        }
        // Insertion sort: the order of the previous row is nearly right.
        for (int32_t i = 1; i < nAct; ++i) {
            const TAristaPol e = act[i];
            int32_t j = i - 1;
            while (j >= 0 && act[j].x > e.x) {
                act[j + 1] = act[j];
                --j;
            }
            act[j + 1] = e;
        }
        for (int32_t i = 0; i < nAct; ++i) {
            xs[i] = int32_t(std::clamp(act[i].x, -kLimiteCruce, kLimiteCruce - 1));
            act[i].x += act[i].slope;
        }
        fila(int32_t(y), static_cast<const int32_t*>(xs), nAct);
    }
}

int TRasterizerZVK16s::PolygonY(const TPointIG* pts, int32_t n, uint16_t color, bool antialias, int alpha) {
    if (!pts || n <= 0) return 0;
    int32_t minX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
    for (int32_t i = 1; i < n; ++i) {
        minX = std::min(minX, pts[i].x);
        minY = std::min(minY, pts[i].y);
        maxY = std::max(maxY, pts[i].y);
    }
    brushOrgX_ = minX;
    brushOrgY_ = minY;
    const int32_t yIni = std::max(minY, 0), yFin = std::min(maxY, height_ - 1);
    if (yIni > yFin) return 1;
    if (alpha >= 255 || alpha < 0) alpha = 0;
    TH_LineDirFunc writer = Calcula_pLineDir2(true, color, alpha, true, lineStyle_);
    if (writer == TH_LineDirNULL) return 1; // hollow brush, antialiased edges included
    const int32_t nA = ConstruyeAristas(pts, &n, 1, false);
    const int level = alpha;
    const bool stencil = stencilMode_ == kStencilCobertura;
    bool candidato =
        yIni == 0 && yFin == height_ - 1 && insetPol_ == 0 && brushPattern_ == nullptr && !antialias && level == 0;
    auto escala = [level](int a) { return level != 0 ? (a * level) >> 8 : a; };
    // Solid spans are filled here, clipped as the writer clips them (ValidaXYHoriz), without a call per span.
    const bool liso = writer == TH_HorizLineDir && spanSolid_;
    const TRectIG clip = clipActivo_;

    EscaneaFilas(nA, yIni, yFin, [&](int32_t y, const int32_t* par, int32_t nx) {
        nx &= ~1;
        if (candidato) {
            if (FilaCubierta(par, nx, width_)) return;
            candidato = false;
            if (!stencil && y > 0) Rectangle(TRectIG(0, 0, width_, y), color);
        }
        if (insetPol_ != 0) insetPol_ += insetStepPol_;
        const int64_t ins = insetPol_ >> 10;
        if (!antialias) {
            if (stencil) return;
            if (liso) {
                if (y < clip.top || y >= clip.bottom) return;
                for (int32_t i = 0; i < nx; i += 2) {
                    const int64_t l = std::max<int64_t>((par[i] >> 10) + ins, clip.left);
                    const int64_t r = std::min<int64_t>((par[i + 1] >> 10) - ins, int64_t(clip.right) - 1);
                    if (l <= r) FillRun16(GetShPtr(int32_t(l), y), int32_t(r - l + 1), color);
                }
                return;
            }
            for (int32_t i = 0; i < nx; i += 2) {
                const int64_t l = (par[i] >> 10) + ins, r = (par[i + 1] >> 10) - ins;
                if (l <= r) writer(this, int32_t(l), int32_t(r + 1), y);
            }
            return;
        }
        for (int32_t i = 0; i < nx; i += 2) {
            const int64_t xa = int64_t(par[i]) + ins * 1024, xb = int64_t(par[i + 1]) - ins * 1024;
            const int32_t l = int32_t(xa >> 10), r = int32_t(xb >> 10);
            if (r >= l + 2) {
                PixelCobertura(l, y, color, escala(255 - int((xa >> 2) & 255)));
                PixelCobertura(r, y, color, escala(int((xb >> 2) & 255)));
                writer(this, l + 1, r, y);
            } else if (l <= r) {
                writer(this, l, r + 1, y);
            }
        }
    });

    if (!candidato) return 1;
    if (!stencil) Clear16(color);
    return 2;
}

int TRasterizerZVK16s::PolyPolygonY(const TPointIG* pts, const int32_t* counts, int32_t rings, uint16_t color,
                                    int alpha) {
    if (!pts || !counts || rings <= 0) return 0;
    int64_t total = 0;
    for (int32_t k = 0; k < rings; ++k)
        total += std::max(counts[k], 0);
    if (total == 0) return 0;
    int32_t minX = INT32_MAX, minY = INT32_MAX, maxY = INT32_MIN;
    for (int64_t i = 0; i < total; ++i) {
        minX = std::min(minX, pts[i].x);
        minY = std::min(minY, pts[i].y);
        maxY = std::max(maxY, pts[i].y);
    }
    brushOrgX_ = minX;
    brushOrgY_ = minY;
    const int32_t yIni = std::max(minY, 0), yFin = std::min(maxY, height_ - 1);
    if (yIni > yFin) return 1;
    if (alpha >= 255 || alpha < 0) alpha = 0;
    TH_LineDirFunc writer = Calcula_pLineDir2(true, color, alpha, true, lineStyle_);
    if (writer == TH_LineDirNULL) return 1;
    const int32_t nA = ConstruyeAristas(pts, counts, rings, false);
    EscaneaFilas(nA, yIni, yFin, [&](int32_t y, const int32_t* par, int32_t nx) {
        nx &= ~1;
        for (int32_t i = 0; i < nx; i += 2)
            writer(this, par[i] >> 10, (par[i + 1] >> 10) + 1, y);
    });
    return 1;
}

bool TRasterizerZVK16s::PolygonX(const TPointIG* pts, int32_t n, uint16_t color, bool antialias, int alpha) {
    if (!pts || n <= 0) return false;
    int32_t minX = pts[0].x, maxX = pts[0].x;
    for (int32_t i = 1; i < n; ++i) {
        minX = std::min(minX, pts[i].x);
        maxX = std::max(maxX, pts[i].x);
    }
    const int32_t xIni = std::max(minX, 0), xFin = std::min(maxX, width_ - 1);
    if (xIni > xFin) return true;
    if (alpha >= 255 || alpha < 0) alpha = 0;
    TH_LineDirFunc writer = Calcula_pLineDir2(false, color, alpha, true, lineStyle_);
    if (writer == TH_LineDirNULL) return true;
    const int32_t nA = ConstruyeAristas(pts, &n, 1, true);
    const int level = alpha;
    const int64_t ins = insetPol_ >> 10;
    auto escala = [level](int a) { return level != 0 ? (a * level) >> 8 : a; };
    EscaneaFilas(nA, xIni, xFin, [&](int32_t x, const int32_t* par, int32_t nx) {
        nx &= ~1;
        for (int32_t i = 0; i < nx; i += 2) {
            const int64_t ya = int64_t(par[i]) + ins * 1024, yb = int64_t(par[i + 1]) - ins * 1024;
            const int32_t t = int32_t(ya >> 10), b = int32_t(yb >> 10);
            if (antialias && b >= t + 3) {
                PixelCobertura(x, t, color, escala(255 - int((ya >> 2) & 255)));
                PixelCobertura(x, b, color, escala(int((yb >> 2) & 255)));
                writer(this, x, t + 1, b);
            } else if (t <= b) {
                writer(this, x, t, b + 1);
            }
        }
    });
    return true;
}

bool TRasterizerZVK16s::PolygonAA(const TPointIG* pts, int32_t n, uint16_t color) {
    if (n <= 2) return false;
    return PolygonY(pts, n, color, true, 0) != 0;
}

int TRasterizerZVK16s::Polygon(const TPointIG* pts, int32_t n, uint16_t color, bool antialias) {
    return PolygonY(pts, n, color, antialias, 0);
}

int TRasterizerZVK16s::Polygon(const TPointIG* pts, int32_t n) {
    return PolygonY(pts, n, brushColor_, false, 0);
}

bool TRasterizerZVK16s::PolygonAlpha(const TPointIG* pts, int32_t n, int alpha) {
    return PolygonY(pts, n, brushColor_, false, alpha) != 0;
}

bool TRasterizerZVK16s::PolygonAA(const TPointIG* pts, int32_t n) {
    return PolygonAA(pts, n, brushColor_);
}

int TRasterizerZVK16s::PolyPolygon(const TPointIG* pts, const int32_t* counts, int32_t rings) {
    return PolyPolygonY(pts, counts, rings, brushColor_, 255);
}

bool TRasterizerZVK16s::PolyPolygonAlpha(const TPointIG* pts, const int32_t* counts, int32_t rings, int alpha) {
    return PolyPolygonY(pts, counts, rings, brushColor_, alpha) != 0;
}
