// The drawing context's pixels, lines and polylines with the extended line styles, rectangles, polygons,
// circles, arrows and dimension lines (see idc.h). Each operation picks the active 3D context, else the
// attached rasterizer, else the device (a rasterizer over the device's pixels with its pen and brush).
//
// Extended line styles are drawn by Polyline in passes of solid lines (a = the asked width, integer
// divisions):
//   6     pen colour a, then brush colour max(a / 2, a - 3)         (only when a > 2)
//   7     pen colour a, then brush colour a / 4                     (only when a > 2)
//   8     pen colour a, brush colour a / 2, then dashes             (only when a > 2)
//   9     pen colour a / 3, then ticks across the line
//   10    pen colour a, brush colour a / 2, then ticks across       (only when a > 2)
//   11    pen colour a / 3, then ticks on one side
//   1234  brush colour max(a - 4, a / 2)
// Decorations divide each segment at least max(a, 20) long on one axis into m = min(100, length / s)
// steps; ticks reach a to each side (one side for style 11).
#include <algorithm>
#include <cmath>

#include "graphics/gdi_objects.h"
#include "graphics/idc.h"
#include "graphics/idc_base3d.h"
#include "graphics/rasterizer16.h"
#include "platform/device_context.h"

namespace {

// Segments shorter than this on both axes get no decoration; at most this many steps per segment.
constexpr int kPasoMinDecoracion = 20;
constexpr int kPasosMaxDecoracion = 100;
// Half-angle of DobleFlecha's heads.
constexpr float kSemiAnguloFlecha = 0.25f;
// Dimension lines shorter than this draw nothing.
constexpr double kCotaMinima = 0.05;
// Text alignment of a dimension's text: bottom and centre.
constexpr int kAlineaCota = 14;
// Coordinates computed in doubles are held here before truncation: beyond, they are off any screen and
// an int conversion would not be defined.
constexpr double kCoordMax = 1 << 30;

// Non-finite values become 0 and large ones stop at 2^30 either way. The fraction is then cut
// towards zero, so 3.9 gives 3 and -3.9 gives -3.
TPointIG Trunca(const vector2D& v) {
    auto t = [](double d) { return int32_t(std::isfinite(d) ? std::clamp(d, -kCoordMax, kCoordMax) : 0.0); };
    return TPointIG(t(v.x), t(v.y));
}

vector2D Vec(const TPointIG& p) {
    return vector2D(p.x, p.y);
}

// Points in the circle buffer for a radius.
int PuntosRadio(int r) {
    // The result is a number of segments, and PuntosCirculo stores one point more to close the
    // ring. The first matching band wins: radius 300 gives 32 and radius 301 gives 128.
    if (r < 8) return 8;
    if (r < 16) return 16;
    if (r < 301) return 32;
    if (r < 601) return 128;
    return 256;
}

} // namespace

// ---- Pixels --------------------------------------------------------------------------------------------

void IDC::SetPixel(int x, int y, TColorIG colour) {
    // The OpenGL context draws single pixels through its own calls; the 3D interface has none.
    if (UsandoIDC3D()) return;
    if (rasterizer) {
        rasterizer->SetPixel(TPointIG(x, y), colour.Col16bits_565());
        return;
    }
    const TPointIG p(x, y);
    DibujaPuntosDispositivo(&p, 1, 0, [&](TRasterizerZVK16s& r) { r.SetPixel(p, colour.Col16bits_565()); });
}

void IDC::SetPixel(int x, int y, TColorIG colour, int alpha) {
    if (UsandoIDC3D()) return;
    if (rasterizer) {
        // Only the low eight bits of alpha are kept, with no clamping: 256 arrives as 0 and -1 as
        // 255.
        rasterizer->SetPixelAlpha(TPointIG(x, y), colour.Col16bits_565(), uint8_t(alpha & 0xFF));
        return;
    }
    // The device has no translucent pixels.
    SetPixel(x, y, colour);
}

TColorIG IDC::GetPixel(const TPointIG& p) {
    if (rasterizer) return rasterizer->GetPixel(p);
    TColorIG c;
    orvan_platform::DeviceSurface16 v;
    if (orvan_platform::LockDeviceSurface16(hdc, v)) {
        // The pitch is in bytes and a pixel takes two, hence the halving: with a pitch of 1280,
        // point (5, 2) is at index 2 * 640 + 5 = 1285. The row offset is computed in 64 bits so
        // that it cannot overflow.
        if (p.x >= 0 && p.y >= 0 && p.x < v.width && p.y < v.height)
            c.Lee16bits_565(v.pixels[int64_t(p.y) * (v.pitch / 2) + p.x]);
        // Outside the bounds test on purpose: a lock that succeeded must be released even when the
        // point lies off the surface.
        orvan_platform::UnlockDeviceSurface16(hdc, 0, 0, 0, 0);
    }
    // A point off the surface, or a surface that could not be locked, gives the
    // default-constructed colour, which callers cannot tell from a real pixel.
    return c;
}

// ---- Lines ---------------------------------------------------------------------------------------------

void IDC::MoveTo(const vector2D& p) {
    pen_pos = Trunca(p);
}

// Whichever target draws, the pen ends at p2. The style reaches the attached rasterizer alone, and
// just as zero or not zero.
void IDC::Line(const TPointIG& p1, const TPointIG& p2, int style) {
    if (UsandoIDC3D()) {
        idc3d->Line3D(vector3D(p1.x, p1.y, 0.0), vector3D(p2.x, p2.y, 0.0));
    } else if (rasterizer) {
        rasterizer->Line(p1, p2, style != 0);
    } else {
        const TPointIG pts[2] = {p1, p2};
        DibujaPuntosDispositivo(pts, 2, 0, [&](TRasterizerZVK16s& r) { r.Polyline(pts, 2, false, nullptr); });
    }
    pen_pos = p2;
}

void IDC::Line(const vector2D& a, const vector2D& b) {
    if (!UsandoIDC3D()) {
        Line(Trunca(a), Trunca(b), 0);
        return;
    }
    // The 3D context gets the coordinates with their fractions; the other targets get them
    // truncated.
    idc3d->Line3D(vector3D(a.x, a.y, 0.0), vector3D(b.x, b.y, 0.0));
    pen_pos = Trunca(b);
}

void IDC::LineTo(const TPointIG& p) {
    if (UsandoIDC3D()) {
        const TPointIG pts[2] = {pen_pos, p};
        idc3d->Polyline(pts, 2, nullptr, false);
    } else if (rasterizer) {
        rasterizer->Line(pen_pos, p, false);
    } else {
        // Line leaves pen_pos at its second argument, which here is the old position, so the
        // assignment below is what really moves the pen to p.
        Line(p, pen_pos, 0);
    }
    pen_pos = p;
}

void IDC::LineTo(const vector2D& p) {
    LineTo(Trunca(p));
}

// Chains segments from pos16, a start point separate from pen_pos: MoveTo does not set it, while
// the Line call here does move pen_pos to p as well.
void IDC::LineTo16(const vector2D& p) {
    Line(pos16, p);
    pos16 = p;
}

void IDC::LineAlpha(int x1, int y1, int x2, int y2, int alpha) {
    // Draws nothing with the 3D context active or without an attached rasterizer; there is no
    // opaque substitute as in SetPixel.
    if (!UsandoIDC3D() && rasterizer) rasterizer->LineAlpha(TPointIG(x1, y1), TPointIG(x2, y2), alpha);
}

void IDC::Cruz(const TPointIG& p, int a) {
    Line(TPointIG(p.x - a, p.y), TPointIG(p.x + a, p.y), 0);
    Line(TPointIG(p.x, p.y - a), TPointIG(p.x, p.y + a), 0);
}

// ---- Polylines -----------------------------------------------------------------------------------------

void IDC::PolylineDIR(const TPointIG* pts, int n, const TColorIG* colours, bool antialias) {
    if (UsandoIDC3D()) {
        idc3d->Polyline(pts, n, colours, antialias);
        return;
    }
    if (!pts || n < 1) return;
    if (!rasterizer) {
        // Colours and antialiasing are ignored on the device. Polyline deals with per-point
        // colours there itself, before it would get here.
        DibujaPuntosDispositivo(pts, n, 0, [&](TRasterizerZVK16s& r) { r.Polyline(pts, n, false, nullptr); });
    } else if (colours) {
        // Colours take precedence over antialiasing, and the rasterizer's pen stays on the first
        // colour afterwards.
        rasterizer->SetPenColor(colours[0]);
        rasterizer->Polyline(pts, n, false, colours);
    } else if (antialias) {
        rasterizer->PolylineAA(pts, n, false);
    } else {
        rasterizer->Polyline(pts, n, false, nullptr);
    }
}

// One solid pass of an extended style. It goes straight to PolylineDIR, because Polyline would
// apply the extended style again and count the line once more. The pen is left as this pass set
// it.
void IDC::PasadaPolyline(const TPointIG* pts, int n, TColorIG colour, int width, bool antialias) {
    SetPen(colour, width, 0, nullptr, false);
    PolylineDIR(pts, n, nullptr, antialias);
}

void IDC::DecoraPolyline(const TPointIG* pts, int n, int style, int a, TColorIG colour) {
    // The shortest step is a, but at least 20. The pen for dashes is two thirds of a and the one
    // for ticks a quarter: a = 10 gives 6 and 2.
    const int s = std::max(a, kPasoMinDecoracion);
    const int ancho = style == 8 ? int(a * 0.6666666666666666) : a / 4;
    SetPen(colour, ancho, 0, nullptr, false);
    for (int i = 1; i < n; ++i) {
        // Differences are taken in 64 bits, since two far apart 32-bit coordinates can differ by
        // more than an int holds.
        const int64_t dx = int64_t(pts[i].x) - pts[i - 1].x, dy = int64_t(pts[i].y) - pts[i - 1].y;
        // The test is made on each axis, not on the length: with s = 20 a segment of (15, 15) is
        // skipped although it is about 21 long.
        if (std::llabs(dx) < s && std::llabs(dy) < s) continue;
        const double largo = std::sqrt(double(dx) * double(dx) + double(dy) * double(dy));
        // Rounding down stretches the steps to fill the segment: length 90 with s = 20 gives 4
        // steps of 22.5. The cap does the same to long ones: length 5000 gives 100 steps of 50.
        const int m = int(std::min(double(kPasosMaxDecoracion), largo / s));
        // m is the divisor of the step vector below, so it must not be zero.
        if (m < 1) continue;
        const vector2D q0 = Vec(pts[i - 1]);
        const vector2D paso = vector2D(double(dx), double(dy)) / double(m);
        vector2D v = vector2D(double(dx), double(dy)).Perpendicular();
        v.SetLength(a);
        auto q = [&](int j) { return q0 + paso * double(j); };
        if (style == 8) {
            // Every other step is drawn. With m = 5 the dashes cover steps 0, 2 and 4 and reach
            // the end point; with m = 4 they cover 0 and 2 and the segment ends in a gap.
            for (int j = 0; j < m; j += 2)
                Line(Trunca(q(j)), Trunca(q(j + 1)), 0);
        } else if (style == 11) {
            // Ticks stand at the start of each step, so the segment's end point gets none; a
            // following decorated segment puts its own first tick there.
            for (int j = 0; j < m; ++j)
                Line(Trunca(q(j)), Trunca(q(j) + v), 0);
        } else {
            for (int j = 0; j < m; ++j)
                Line(Trunca(q(j) - v), Trunca(q(j) + v), 0);
        }
    }
}

// Counts the line, then draws it by one of three routes: the passes of an extended style, a pen
// per segment for colours on the device, or a single call to PolylineDIR. Fewer than two points
// draw nothing and are not counted.
void IDC::Polyline(const TPointIG* pts, int n, const TColorIG* colours, int a, bool antialias) {
    if (!pts || n < 2) return;
    ++polilineas;
    puntslinea += n;
    const int estilo = extended_line_style;
    // These styles need a width above 2; at 2 or less they fall through to the plain drawing
    // below.
    const bool soloAncho = estilo == 6 || estilo == 7 || estilo == 8 || estilo == 10;
    if (estilo != 0 && (a > 2 || !soloAncho)) {
        // Copied before the passes because each of them calls SetPen, and styles 8 and 10 need the
        // original pen colour again after the pass in brush colour. The colours array is not used
        // by any extended style.
        const TColorIG pluma = pen_color_cache, relleno = brush_color;
        switch (estilo) {
        case 6:
            PasadaPolyline(pts, n, pluma, a, antialias);
            // The larger of the two keeps the core visible on thin lines: a = 10 gives 7, leaving
            // 3 for the border, while a = 4 gives 2 where a - 3 would be 1.
            PasadaPolyline(pts, n, relleno, std::max(a / 2, a - 3), antialias);
            break;
        case 7:
            PasadaPolyline(pts, n, pluma, a, antialias);
            PasadaPolyline(pts, n, relleno, a / 4, antialias);
            break;
        case 8:
        case 10:
            PasadaPolyline(pts, n, pluma, a, antialias);
            PasadaPolyline(pts, n, relleno, a / 2, antialias);
            DecoraPolyline(pts, n, estilo, a, pluma);
            break;
        case 9:
        case 11:
            PasadaPolyline(pts, n, pluma, a / 3, antialias);
            DecoraPolyline(pts, n, estilo, a, pluma);
            break;
        default: // kEstiloBorde
            // For a = 12 this is 8, and for a = 6 it is 3, since a - 4 would be just 2. Any style
            // number without a case of its own also ends here.
            PasadaPolyline(pts, n, relleno, std::max(a - 4, a / 2), antialias);
            break;
        }
        // Puts back the style read on entry, so that the next call finds it whatever the SetPen
        // calls did to the field. The pen is not put back: the last one set stays in force.
        extended_line_style = estilo;
        return;
    }
    if (colours && !rasterizer && !UsandoIDC3D()) {
        MoveTo(pts[0]);
        for (int i = 1; i < n; ++i) {
            // The segment that ends at point i takes colours[i], so colours[0] is not used on this
            // route.
            SetPen(colours[i], a, 0, nullptr, false);
            LineTo(pts[i]);
        }
        return;
    }
    // The width a is not passed on: the line is drawn with the pen as it is.
    PolylineDIR(pts, n, colours, antialias);
}

void IDC::PolyPolyline(const TPointIG* pts, const int* counts, int k) {
    if (!pts || !counts || k < 1) return;
    // A negative count makes the whole list suspect: nothing is drawn.
    for (int i = 0; i < k; ++i)
        if (counts[i] < 0) return;
    int64_t desde = 0;
    for (int i = 0; i < k; ++i) {
        // Lists of 0 or 1 points draw nothing but still advance the offset: counts of 3, 1 and 4
        // start at 0, 3 and 4.
        Polyline(pts + desde, counts[i], nullptr, 1, false);
        desde += counts[i];
    }
}

void IDC::LineTrapezoid(const TPointIG& p1, int w1, const TPointIG& p2, int w2, bool antialias) {
    if (!UsandoIDC3D() && rasterizer) {
        rasterizer->LineaTrapz(p1, w1, p2, w2, 65536, antialias);
        return;
    }
    // Without a rasterizer the trapezoid is imitated by three lines of width w1 that fan out from
    // p1. The pen keeps that width afterwards.
    SetPen(pen_color_cache, w1, 0, nullptr, false);
    Line(p1, p2, 0);
    // Coincident points have no direction to widen across, so the line just drawn is all there is.
    if (p1 == p2) return;
    const double theta = std::atan2(double(p2.y) - p1.y, double(p2.x) - p1.x);
    // Half the difference of the widths, at right angles to the line. With w1 = 2 and w2 = 10 the
    // outer lines end 4 to each side of p2, and their own width of 2 brings the spread to about
    // 10.
    const vector2D d = vector2D(std::cos(theta + kPi / 2), std::sin(theta + kPi / 2)) * ((w2 - w1) / 2.0);
    Line(p1, Trunca(Vec(p2) + d), 0);
    Line(p1, Trunca(Vec(p2) - d), 0);
}

void IDC::PolylineTrapz(const TPointIG* pts, const int* widths, int n, bool antialias, int scale) {
    if (!pts || !widths || n < 2) return;
    if (!UsandoIDC3D() && rasterizer) {
        rasterizer->PolylineTrapz(pts, widths, n, scale, antialias);
        return;
    }
    // Each segment is drawn separately here, and scale has no effect; it counts for the rasterizer
    // alone.
    for (int i = 1; i < n; ++i)
        LineTrapezoid(pts[i - 1], widths[i - 1], pts[i], widths[i], antialias);
}

// ---- Rectangles ----------------------------------------------------------------------------------------

void IDC::Rectangle(const TRectIG& r) {
    if (UsandoIDC3D()) {
        idc3d->Rectangle(r, nullptr);
    } else if (rasterizer) {
        rasterizer->Rectangle(r);
    } else {
        const TPointIG pts[2] = {r.TopLeft(), r.BottomRight()};
        DibujaPuntosDispositivo(pts, 2, 0, [&](TRasterizerZVK16s& raster) {
            raster.Rectangle(r);
            TPointIG borde[5];
            // The outline is drawn after the fill and pulled in by one on the right and bottom: a
            // rectangle from 0 to 10 has its border on 0 and 9.
            TRectIG b(r.left, r.top, r.right - 1, r.bottom - 1);
            b.Exporta_Perimetro(borde, 5);
            raster.Polyline(borde, 5, false, nullptr);
        });
    }
}

void IDC::RectangleA(const TRectIG& r, int alpha) {
    if (UsandoIDC3D()) {
        // Alpha is set on a copy, so the context's brush colour stays as it was.
        TColorIG c = brush_color;
        c.SetAlpha(alpha);
        idc3d->Rectangle(r, &c);
    } else if (rasterizer) {
        rasterizer->RectangleA(r, alpha);
    }
}

void IDC::Rectangle_Vacio(const TRectIG& r) {
    TPointIG borde[5];
    r.Exporta_Perimetro(borde, 5);
    // Going through Polyline means the border counts as a polyline and follows the extended line
    // style as far as that applies at width 1. The rectangle is used as given, without the
    // one-pixel reduction Rectangle makes on the device.
    Polyline(borde, 5, nullptr, 1, false);
}

void IDC::Rectangle_Arrodonit(const TRectIG& r, int radius) {
    if (!UsandoIDC3D() && rasterizer) {
        rasterizer->Rectangle_Arrodonit(r, radius);
    } else if (!UsandoIDC3D()) {
        const TPointIG pts[2] = {r.TopLeft(), r.BottomRight()};
        DibujaPuntosDispositivo(pts, 2, 0, [&](TRasterizerZVK16s& raster) {
            // The fill goes first so that the outline lies on top of it.
            raster.Rectangle_Arrodonit(r, radius);
            raster.Rectangle_Arrodonit_Vacio(r, radius);
        });
    }
}

void IDC::Rectangle_Arrodonit_Alpha(const TRectIG& r, int radius, int alpha) {
    if (!UsandoIDC3D() && rasterizer) rasterizer->Rectangle_Arrodonit_Alpha(r, radius, alpha);
}

void IDC::Rectangle_Arrodonit_Vacio(const TRectIG& r, int radius) {
    if (UsandoIDC3D()) {
        // The 3D context gets square corners for the outline, whereas the filled rounded
        // rectangles draw nothing there.
        Rectangle_Vacio(r);
    } else if (rasterizer) {
        rasterizer->Rectangle_Arrodonit_Vacio(r, radius);
    } else {
        const TPointIG pts[2] = {r.TopLeft(), r.BottomRight()};
        DibujaPuntosDispositivo(pts, 2, 0,
                                [&](TRasterizerZVK16s& raster) { raster.Rectangle_Arrodonit_Vacio(r, radius); });
    }
}

void IDC::RectangleGradient(const TRectIG& r, bool direction, TColorIG top, TColorIG bottom) {
    if (UsandoIDC3D()) {
        // A fan coloured top to bottom whatever the direction.
        const TPointIG fan[4] = {r.TopLeft(), r.TopRight(), r.BottomRight(), r.BottomLeft()};
        const TColorIG colores[4] = {top, top, bottom, bottom};
        idc3d->Polygon(fan, 4, colores);
    } else if (rasterizer) {
        rasterizer->RectangleGradient(r, direction, top, bottom);
    }
}

void IDC::Clear(TColorIG colour) {
    if (UsandoIDC3D()) {
        // With a clip rectangle set, just that area is painted, as a filled rectangle, and the
        // brush and pen are left changed. Without one, the 3D context clears itself and both stay
        // as they were.
        if (clip_rect.EsVacio()) {
            idc3d->Clear(&colour);
        } else {
            SetBrush(colour);
            SetPen(colour, 1, 0, nullptr, false);
            Rectangle(clip_rect);
        }
    } else if (rasterizer) {
        rasterizer->Clear(colour);
    } else {
        Borra_Fondo(colour);
    }
}

void IDC::Borra_Fondo(TColorIG colour) {
    SetBrush(colour);
    // The pen takes the colour too, because Rectangle also draws an outline on the device and the
    // previous pen would leave a frame. Both brush and pen keep this colour afterwards.
    SetPen(colour, 1, 0, nullptr, false);
    Rectangle(GetClientRect());
}

// ---- Polygons ------------------------------------------------------------------------------------------

void IDC::CuentaPoligonos(const int* counts, int k) {
    // Callers check for negative counts first, so a rejected list changes neither total.
    poligonos += k;
    for (int i = 0; i < k; ++i)
        puntsgonos += counts[i];
}

int IDC::Polygon(const TPointIG* pts, int n, bool antialias) {
    if (!pts || n < 1) return 0;
    ++poligonos;
    puntsgonos += n;
    if (UsandoIDC3D()) {
        idc3d->Polygon(pts, n, nullptr);
    } else if (rasterizer) {
        if (antialias)
            rasterizer->PolygonAA(pts, n);
        else
            rasterizer->Polygon(pts, n);
    } else {
        DibujaPuntosDispositivo(pts, n, 0, [&](TRasterizerZVK16s& r) {
            r.Polygon(pts, n);
            // The closed outline is drawn over the fill with the pen. In this function only the
            // device route asks for it as a separate step.
            r.Polyline(pts, n, true, nullptr);
        });
    }
    return 1;
}

int IDC::AlphaBlend_Polygon_i(const TPointIG* pts, int n, int alpha, const void* data, int flag) {
    if (!pts || n < 1) return 0;
    ++poligonos;
    puntsgonos += n;
    if (UsandoIDC3D()) {
        // At 0 or below and at 255 or above, neither blending nor the colour is touched, and the
        // polygon is drawn with the 3D context's current state.
        const bool mezcla = alpha > 0 && alpha < 255;
        if (mezcla) {
            idc3d->SetBlend(true);
            TColorIG c = brush_color;
            c.SetAlpha(alpha);
            idc3d->SetColor(&c);
        }
        idc3d->PolygonTriangulated(pts, n, data, flag, nullptr);
        // Blending is switched off rather than returned to its earlier state, so a caller that had
        // it on must turn it on again. The colour set above also remains.
        if (mezcla) idc3d->SetBlend(false);
        return 1;
    }
    if (!rasterizer) return 0;
    TColorIG c = brush_color;
    // 255 is passed on as 0, and any other alpha loses its low three bits: 100 becomes 96. The
    // arguments data and flag matter to the 3D context alone.
    return rasterizer->PolygonY(pts, n, c.Col16bits_565(), false, alpha == 255 ? 0 : (alpha & 0xF8)) != 0 ? 1 : 0;
}

void IDC::AlphaBlend_PolyPolygon_i(const TPointIG* pts, const int* counts, int k, int alpha) {
    if (UsandoIDC3D() || !rasterizer || !pts || !counts || k < 1) return;
    for (int i = 0; i < k; ++i)
        if (counts[i] < 0) return;
    CuentaPoligonos(counts, k);
    rasterizer->PolyPolygonY(pts, counts, k, brush_color.Col16bits_565(), alpha);
}

void IDC::PolyPolygon(const TPointIG* pts, const int* counts, int k) {
    if (UsandoIDC3D() || !pts || !counts || k < 1) return;
    for (int i = 0; i < k; ++i)
        if (counts[i] < 0) return;
    if (rasterizer) {
        CuentaPoligonos(counts, k);
        rasterizer->PolyPolygonY(pts, counts, k, brush_color.Col16bits_565(), 255);
        return;
    }
    // Polygon keeps the totals itself on this route, so CuentaPoligonos is not called; doing so
    // would count each polygon twice.
    int64_t desde = 0;
    for (int i = 0; i < k; ++i) {
        Polygon(pts + desde, counts[i], false);
        desde += counts[i];
        // The first polygon is filled with the caller's brush and the later ones with white, which
        // also remains as the brush after the call.
        SetBrush(TColorIG(0x00FFFFFFu));
    }
}

// ---- Circles -------------------------------------------------------------------------------------------

TPointIG* IDC::PuntosCirculo(const TPointIG& c, float r, int& count) {
    const int radio = int(r);
    const int n = PuntosRadio(radio);
    TPointIG* p = SetBufferPoints(n + 1);
    if (!p) return nullptr;
    for (int i = 0; i <= n; ++i) {
        const double theta = i * 2.0 * kPi / n;
        // The offset is truncated before the centre is added, which keeps the circle symmetric:
        // with r = 10 the diagonal offsets of 7.07 become 7 and -7 on both sides.
        p[i] = Trunca(
            vector2D(double(c.x) + std::trunc(r * std::cos(theta)), double(c.y) + std::trunc(r * std::sin(theta))));
    }
    count = n + 1;
    return p;
}

void IDC::Circle(const TPointIG& c, float r) {
    // Written as a negated range so that a NaN radius, which fails both comparisons, is refused as
    // well.
    if (!(r >= 0.0f && r <= kRadioMaximo)) return;
    if (!UsandoIDC3D() && rasterizer) {
        rasterizer->Circle(c, int32_t(r));
        return;
    }
    int n = 0;
    if (TPointIG* p = PuntosCirculo(c, r, n)) Polyline(p, n, nullptr, 1, false);
}

void IDC::CircleSolid(const TPointIG& c, float r, bool antialias) {
    if (!(r >= 1.0f && r <= kRadioMaximo)) return;
    if (!UsandoIDC3D() && rasterizer) {
        if (antialias)
            rasterizer->CircleSolidAA(c, int32_t(r));
        else
            rasterizer->CircleSolid(c, int32_t(r));
        return;
    }
    int n = 0;
    if (TPointIG* p = PuntosCirculo(c, r, n)) Polygon(p, n, UsandoIDC3D() && antialias);
}

void IDC::Elipse(const TRectIG& r, bool antialias) {
    if (UsandoIDC3D() || !rasterizer) return;
    // Sums and differences are taken in 64 bits to avoid overflow, then halved with truncation:
    // left 0 and right 9 give centre 4 and half-width 4.
    const TPointIG centro(int32_t((int64_t(r.left) + r.right) / 2), int32_t((int64_t(r.top) + r.bottom) / 2));
    rasterizer->EllipseSolid(centro, int32_t((int64_t(r.right) - r.left) / 2), int32_t((int64_t(r.bottom) - r.top) / 2),
                             antialias);
}

// ---- Arrows and dimension lines ------------------------------------------------------------------------

void IDC::Flecha(const TPointIG& p1, const TPointIG& p2, int a, int, bool filled, int mode, int c, float x) {
    if (mode == 0) Line(p1, p2, 0);
    // Equal points give no direction, so no head is drawn.
    if (p1 == p2) return;
    const vector2D d = Vec(p2) - Vec(p1);
    const double theta = std::atan2(d.y, d.x);
    const vector2D dir(std::cos(theta), std::sin(theta));
    vector2D tip = Vec(p2);
    if (mode != 0) {
        // Mode 1 centres the head: with length 100 and a = 20, o is 40, so the head lies between
        // 40 and 60 from p1. Other modes make o negative, which pushes the tip a / 2 beyond p2.
        const double o = mode == 1 ? (d.Length() - a) * 0.5 : -double(a / 2);
        tip = Vec(p2) - dir * o;
        if (c > 0) Line(Trunca(tip), Trunca(tip - dir * std::min(double(c) + a, o)), 0);
    }
    const TPointIG t = Trunca(tip);
    const TPointIG ala1 = Trunca(tip - vector2D(std::cos(theta + x), std::sin(theta + x)) * double(a));
    const TPointIG ala2 = Trunca(tip - vector2D(std::cos(theta - x), std::sin(theta - x)) * double(a));
    if (filled) {
        // A filled head is a polygon in the brush colour and counts as one; an open head is two
        // pen lines from the tip.
        const TPointIG tri[3] = {t, ala1, ala2};
        Polygon(tri, 3, false);
    } else {
        Line(t, ala1, 0);
        Line(t, ala2, 0);
    }
}

void IDC::DobleFlecha(const TPointIG& p1, const TPointIG& p2, int size, int k, bool filled) {
    // Both calls use mode 0, so the shaft is drawn twice, once in each direction, and each call
    // adds the head at its own end.
    Flecha(p1, p2, size, k, filled, 0, -1, kSemiAnguloFlecha);
    Flecha(p2, p1, size, k, filled, 0, -1, kSemiAnguloFlecha);
}

void IDC::CotaLineal(const TPointIG& p1, const TPointIG& p2, int size, int k, bool filled, const char* text, int offset,
                     bool side) {
    const vector2D d = Vec(p2) - Vec(p1);
    const double largo = d.Length();
    // Also protects the division by largo below.
    if (largo < kCotaMinima) return;
    vector2D n(d.y, -d.x);
    // The perpendicular has the length of the line, so this scales it to offset. From (0, 0) to
    // (10, 0) with offset 5 it becomes (0, -5), or (0, 5) when side is false.
    n = n * (double(offset) / largo);
    if (!side) n = n * -1.0;
    const TPointIG w = Trunca(Vec(p1) + n), v = Trunca(Vec(p2) + n);
    DobleFlecha(w, v, size, k, filled);
    // The extension lines join the measured points to the ends of the displaced dimension line.
    Line(p1, w, 0);
    Line(p2, v, 0);
    // The alignment is not put back, so it also applies to text the caller draws later.
    SetTextAlign(kAlineaCota);
    TextOutA(Trunca((Vec(w) + Vec(v)) * 0.5), text, 0);
}
