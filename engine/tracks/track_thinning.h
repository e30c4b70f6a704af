// Thinning before conversion, for the track painter (track_drawing.cpp). In the plan view the
// world-to-screen transform is affine (converted here inline, as IDCvar::cvar does), so a point whose plane position
// lies close enough to the plane position of the last drawn point is certain to land, on screen, within the thinning
// spacing of it: such points are passed over without being converted or checked one by one. The bound leaves room for
// the rounding of screen pixels, so a point passed over is always one the point-by-point thinning would have dropped,
// and the drawn pixels are the same.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "geodesy/idc_coord.h"
#include "tracks/track_point.h"

// The bound of one plan view and thinning spacing (squared pixels d2).
class TSaltoPlano {
public:
    // Active for the plan view's plain 2D transform only (no perspective, no 3D paint).
    TSaltoPlano(IDCcoord& dc, int d2) {
        const TMatriz3& w = dc.W;
        if (dc.Tipo() != IDCcoord::kTipoPlano || dc.mode != 0 || dc.painting3D != 0 || w.projective != 0) return;
        a_ = w.m[0][0], b_ = w.m[0][1], c_ = w.m[0][2];
        d_ = w.m[1][0], e_ = w.m[1][1], f_ = w.m[1][2];
        const double det = a_ * e_ - b_ * d_;
        // The largest stretch of the linear part (its spectral norm).
        const double s = a_ * a_ + b_ * b_ + d_ * d_ + e_ * e_;
        const double norma = std::sqrt(0.5 * (s + std::sqrt(std::max(0.0, s * s - 4.0 * det * det))));
        const double radio = std::sqrt(double(d2)) - kErrorRedondeo;
        if (!std::isfinite(det) || std::fabs(det) < 1e-300 || !(norma > 0.0) || !std::isfinite(norma) || radio <= 0.0)
            return;
        inv_det_ = 1.0 / det;
        const double r = radio / norma;
        radio2_ = r * r;
        activo_ = true;
    }
    bool Activo() const { return activo_; }
    // The plane position of screen point q.
    void Centro(const TPointIG& q) {
        const double x = double(q.x) - c_, y = double(q.y) - f_;
        cx_ = (e_ * x - b_ * y) * inv_det_;
        cy_ = (a_ * y - d_ * x) * inv_det_;
    }
    // Whether point p is certain to be thinned away next to the centre's screen point.
    bool Cerca(const TPuntVol& p) const {
        const double dx = double(p.x) - cx_, dy = double(p.y) - cy_;
        return dx * dx + dy * dy < radio2_;
    }
    // The screen position the point-by-point conversion gives (same arithmetic as IDCvar::cvar).
    TPointIG Pantalla(const TPuntVol& p) const {
        TPointIG q;
        Convierte(p, q);
        return q;
    }
    // IDCvar::cvar of the point in this view, without the virtual call: the same screen position and the
    // same answer (false when a coordinate is not finite or lies beyond the pixel limit).
    bool Convierte(const TPuntVol& p, TPointIG& q) const {
        bool ok = true;
        const double x = double(p.x), y = double(p.y);
        q = TPointIG(Pixel(a_ * x + b_ * y + c_ + 0.5, ok), Pixel(d_ * x + e_ * y + f_ + 0.5, ok));
        return ok;
    }

private:
    // TInterfaceGraficoCVAR::APixel inline: truncated toward zero, clamped to the pixel limit, 0 for NaN;
    // ok becomes false when clamped or NaN.
    static int32_t Pixel(double v, bool& ok) {
        constexpr double kLimite = double(TInterfaceGraficoCVAR::kLimitePixel);
        if (v >= -kLimite && v <= kLimite) return int32_t(v);
        ok = false;
        if (std::isnan(v)) return 0;
        return v > 0.0 ? TInterfaceGraficoCVAR::kLimitePixel : -TInterfaceGraficoCVAR::kLimitePixel;
    }
    // Most a converted point can be off its exact position (under 1.5 pixels on each axis: v + 0.5
    // truncated toward zero), with room.
    static constexpr double kErrorRedondeo = 2.5;
    bool activo_ = false;
    double a_ = 0, b_ = 0, c_ = 0, d_ = 0, e_ = 0, f_ = 0;
    double inv_det_ = 0;
    double radio2_ = 0;
    double cx_ = 0, cy_ = 0;
};
