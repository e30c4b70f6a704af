// The chart's extent, scales, zoom, pan, saved view and screen mapping (charts.h).
//
// All chart values are single-precision floats and every stored screen coordinate is truncated toward
// zero. A zoom is a selection rectangle in screen pixels stretched onto the plot area: the factor of an
// axis grows by plot / selection, and its pan moves so that the selection's corner lands on the plot's.
#include <cmath>

#include "charts/charts.h"

namespace {

// Start values of the extent: any point raises the maximum and lowers the minimum.
constexpr float kMaximoInicial = -9999999.0f;
// If no finite value is found, the maximum stays below the minimum. Their difference is then not
// zero, so calculaEscalas gets past its flat-extent checks and can answer 2 for a chart without
// curves.
constexpr float kMinimoInicial = 10000000000.0f;

// Truncation toward zero that holds a value far outside the screen instead of overflowing an int.
int Trunca(double v) {
    if (std::isnan(v)) return 0;
    if (v > TOrvanCharts::kLimitePantalla) return int(TOrvanCharts::kLimitePantalla);
    if (v < -TOrvanCharts::kLimitePantalla) return -int(TOrvanCharts::kLimitePantalla);
    return int(v);
}

} // namespace

// origenX is the minimum's distance from zero in unzoomed pixels. Taking it away puts the minimum
// on the plot's left edge while zoomX is 1 and desplX is 0.
int TOrvanCharts::pantallaX(double v) const {
    return Trunca(v * escalaX * zoomX + desplX + areaGrafica.left - origenX);
}

// Screen rows grow downwards and values upwards, so the value is subtracted from the bottom edge,
// and the origin is added where pantallaX subtracts it.
int TOrvanCharts::pantallaY1(double w) const {
    return Trunca(areaGrafica.bottom - w * escalaY1 * zoomY1 + origenY1 + desplY1);
}

int TOrvanCharts::pantallaY2(double w) const {
    return Trunca(areaGrafica.bottom - w * escalaY2 * zoomY2 + origenY2 + desplY2);
}

// The horizontal extent in x1 is that of valorX, so it has to be computed again when the axis
// changes; pintaMensaje calls this after changeAxisX. Gaps in the curve and point lists are
// skipped.
void TOrvanCharts::ReCalculateData() {
    maximos = TPuntoGraf::NoPunto();
    minimos = TPuntoGraf::NoPunto();
    maximos.x1 = maximos.y1 = maximos.x2 = maximos.y2 = kMaximoInicial;
    minimos.x1 = minimos.y1 = minimos.x2 = minimos.y2 = kMinimoInicial;
    for (int c = 0; c < Count(); c++) {
        if (!Existe(c)) continue;
        const Grafica* g = (*this)[c];
        for (int i = 0; i < g->puntos.Count(); i++) {
            if (!g->puntos.Existe(i)) continue;
            const TPuntoGraf& p = *g->puntos[i];
            float x = valorX(p);
            // Comparisons are strict; a value that is not finite never enters the extent.
            if (std::isfinite(x)) {
                if (x > maximos.x1) maximos.x1 = x;
                if (x < minimos.x1) minimos.x1 = x;
            }
            if (std::isfinite(p.y1)) {
                if (p.y1 > maximos.y1) maximos.y1 = p.y1;
                if (p.y1 < minimos.y1) minimos.y1 = p.y1;
            }
            if (std::isfinite(p.y2)) {
                if (p.y2 > maximos.y2) maximos.y2 = p.y2;
                if (p.y2 < minimos.y2) minimos.y2 = p.y2;
            }
        }
    }
    // pintaMensaje saves this flag before its call and puts it back, because it runs in the middle
    // of a paint.
    recalcular = true;
}

// Every refusal comes before the first assignment, so an answer of false leaves the scales, zoom
// and pan as they were.
bool TOrvanCharts::resetZoom(bool quitaZoom) {
    const TPuntoGraf& M = maximos;
    const TPuntoGraf& m = minimos;
    const bool segundoEje = magnitudEjeY2 != 0;
    if (M.x1 == -1.0f && m.x1 == -1.0f) return false;
    if (M.y1 == -1.0f && m.y1 == -1.0f) return false;
    if (M.x1 == 0.0f) return false;
    if (segundoEje && M.y2 == 0.0f) return false;
    if (M.x1 - m.x1 == 0.0f) return false;
    if (M.y1 - m.y1 == 0.0f) return false;
    if (segundoEje && M.y2 - m.y2 == 0.0f) return false;

    const float ancho = float(areaGrafica.right - areaGrafica.left);
    const float alto = float(areaGrafica.top - areaGrafica.bottom);
    escalaX = std::fabs(ancho / M.x1);
    escalaY1 = std::fabs(alto / M.y1);
    if (segundoEje) escalaY2 = std::fabs(alto / M.y2);
    factorX = M.x1 / (M.x1 - m.x1);
    factorY1 = M.y1 / (M.y1 - m.y1);
    if (segundoEje) factorY2 = M.y2 / (M.y2 - m.y2);
    zoomX = zoomY1 = zoomY2 = 1.0f;
    escalaX *= factorX;
    escalaY1 *= factorY1;
    escalaY2 *= factorY2;
    origenX = Trunca(escalaX * m.x1);
    origenY1 = Trunca(escalaY1 * m.y1);
    origenY2 = Trunca(escalaY2 * m.y2);
    desplX = desplY1 = desplY2 = 0;
    recalcular = true;
    // zoomToSelection passes false, so a reset caused by an empty selection leaves zoomActivo
    // unchanged.
    if (quitaZoom) zoomActivo = false;
    return true;
}

// OnPaint must set areaGrafica first. The codes are those pintaMensaje switches on, and the order
// of the checks decides which one wins when several apply. zoom and despl are not touched, so a
// zoomed view survives each repaint. With a code other than 0 the scales may be only partly
// updated.
int TOrvanCharts::calculaEscalas() {
    const TPuntoGraf& M = maximos;
    const TPuntoGraf& m = minimos;
    const bool segundoEje = magnitudEjeY2 != 0;
    if (M.y1 == 0.0f) return 7;
    if (segundoEje && M.y2 == 0.0f) return 8;
    if (M.x1 == 0.0f) return 4;
    const float ancho = float(areaGrafica.right - areaGrafica.left);
    const float alto = float(areaGrafica.bottom - areaGrafica.top);
    escalaX = std::fabs(ancho / M.x1);
    escalaY1 = std::fabs(alto / M.y1);
    if (segundoEje) escalaY2 = std::fabs(alto / M.y2);
    if (M.y1 - m.y1 == 0.0f) return 7;
    if (segundoEje && M.y2 - m.y2 == 0.0f) return 8;
    if (M.x1 - m.x1 == 0.0f) return 4;
    // The two steps together give plot size divided by extent. For x from 16 to 32 on 160 pixels:
    // 160 / 32 = 5, the factor is 32 / 16 = 2, the scale is 10 and origenX is 160. So 16 falls on
    // the left edge and 32 on the right.
    factorX = std::fabs(M.x1 / (M.x1 - m.x1));
    factorY1 = std::fabs(M.y1 / (M.y1 - m.y1));
    escalaX *= factorX;
    escalaY1 *= factorY1;
    if (segundoEje) {
        factorY2 = std::fabs(M.y2 / (M.y2 - m.y2));
        escalaY2 *= factorY2;
    }
    origenX = Trunca(escalaX * m.x1);
    origenY1 = Trunca(escalaY1 * m.y1);
    if (segundoEje) origenY2 = Trunca(m.y2 * escalaY2);
    if (Count() == 0) return 2;
    // Only the first curve is tested, and it needs a point at index 1, that is, a second one.
    if (!Existe(0) || !(*this)[0]->puntos.Existe(1)) return 3;
    return 0;
}

void TOrvanCharts::zoomToSelection() {
    const float xa = float(selIniPos[0] < selFinPos[0] ? selIniPos[0] : selFinPos[0]);
    const float xb = float(selIniPos[0] < selFinPos[0] ? selFinPos[0] : selIniPos[0]);
    const float ya = float(selIniPos[1] < selFinPos[1] ? selIniPos[1] : selFinPos[1]);
    const float yb = float(selIniPos[1] < selFinPos[1] ? selFinPos[1] : selIniPos[1]);
    const float W = float(areaGrafica.right - areaGrafica.left);
    const float H = float(areaGrafica.bottom - areaGrafica.top);
    const float ex = xb - xa, ey = yb - ya;
    // A selection without width or height cannot be stretched and would divide by zero below; it
    // takes the view back to the whole extent.
    if (ex == 0.0f || ey == 0.0f) {
        resetZoom(false);
        return;
    }
    // A selection smaller than the plot gives a factor above 1 and zooms in; a larger one, as
    // setZoom can build, zooms out.
    const float gx = W / ex, gy = H / ey;
    if (gx == 0.0f || gy == 0.0f) {
        resetZoom(false);
        return;
    }
    // These shortened origins serve the pan formulas below; calculaEscalas sets the full ones
    // again at the next paint. The multiplication by gx leaves one whole origin in the pan, to
    // offset the one pantallaX subtracts. With left 50, desplX 0, origenX 100, xa 100 and gx 2,
    // origenX becomes 50 and desplX -200, and the point at pixel 100 moves to 50.
    origenX = Trunca(float(origenX) - float(origenX) / gx);
    origenY1 = Trunca(float(origenY1) - float(origenY1) / gy);
    origenY2 = Trunca(float(origenY2) - float(origenY2) / gy);
    zoomX *= gx;
    zoomY1 *= gy;
    zoomY2 *= gy;
    desplX = Trunca(float(areaGrafica.left + desplX - origenX - xa) * gx);
    // The vertical pan is tied to the selection's lower edge yb, because values are measured up
    // from the plot's bottom.
    desplY1 = Trunca(float(origenY1 + areaGrafica.bottom + desplY1 - yb) * gy);
    desplY2 = Trunca(float(origenY2 + areaGrafica.bottom + desplY2 - yb) * gy);
    recalcular = true;
}

// The zoom is expressed as a selection: the plot rectangle grown by dx and dy on each side. On a
// plot 200 wide, dx -50 selects 100 pixels and doubles the zoom, while dx 50 selects 300 and zooms
// out. An active pivot takes precedence over centrado.
void TOrvanCharts::setZoom(float dx, float dy, bool centrado, int cx, int cy) {
    const int L = areaGrafica.left, T = areaGrafica.top, R = areaGrafica.right, B = areaGrafica.bottom;
    const int mx = L + (R - L) / 2, my = T + (B - T) / 2;
    auto seleccion = [&](float ox, float oy) {
        setSelIniPos(Trunca(float(L) - dx + ox), Trunca(float(T) - dy + oy));
        setSelFinPos(Trunca(float(R) + ox + dx), Trunca(oy + float(B) + dy));
    };
    if (pivotActivo) {
        // The pivot's screen position in single precision throughout.
        const float v = valorX(puntoPivot);
        const float px = v * escalaX * zoomX + float(desplX) + float(areaGrafica.left) - float(origenX);
        const float py =
            float(areaGrafica.bottom) - puntoPivot.y1 * escalaY1 * zoomY1 + float(origenY1) + float(desplY1);
        // The offset moves the selection's centre onto the pivot, so the zoom brings the pivot to
        // the middle of the plot.
        seleccion(float(Trunca(px)) - float(mx), float(Trunca(py)) - float(my));
    } else if (centrado) {
        seleccion(float(cx - mx), float(cy - my));
    } else {
        setSelIniPos(Trunca(float(L) - dx), Trunca(float(T) - dy));
        setSelFinPos(Trunca(float(R) + dx), Trunca(float(B) + dy));
    }
    zoomToSelection();
    // The first zoom left the point (cx, cy) in the middle of the plot. This second selection has
    // the plot's own size, so its factors stay at about 1 and it only slides the view, taking the
    // point back towards where it was.
    if (centrado && !pivotActivo) {
        const double s = double(escalaX) * 0.001 * double(dx);
        const double sy = double(escalaY1) * double(dy);
        setSelIniPos(Trunca(L - cx + mx + s), Trunca(T - cy + my - sy));
        setSelFinPos(Trunca(R - cx + mx + s), Trunca(B - cy + my - sy));
        zoomToSelection();
    }
    // The selection corners were borrowed for the calculation, so OnPaint must not draw them as a
    // rectangle.
    pintaSelect = false;
    recalcular = true;
    zoomActivo = true;
}

// The pan is in screen pixels, so the zoom does not scale it. Both vertical axes move together,
// and a positive dy moves the curves down.
void TOrvanCharts::setMove(int dx, int dy) {
    desplX += dx;
    desplY1 += dy;
    desplY2 += dy;
    zoomActivo = false;
    recalcular = true;
}

void TOrvanCharts::setZoomMode(int /*modo*/) {
    ReCalculateData();
}

void TOrvanCharts::getState(GraficasState& e) const {
    e.areaGrafica[0] = areaGrafica.left;
    e.areaGrafica[1] = areaGrafica.top;
    e.areaGrafica[2] = areaGrafica.right;
    e.areaGrafica[3] = areaGrafica.bottom;
    e.actualCoords[0] = actualCoords[0];
    e.actualCoords[1] = actualCoords[1];
    e.desplX = desplX;
    e.desplY1 = desplY1;
    e.desplY2 = desplY2;
    e.origenX = origenX;
    e.origenY1 = origenY1;
    e.origenY2 = origenY2;
    e.escalaX = escalaX;
    e.escalaY1 = escalaY1;
    e.escalaY2 = escalaY2;
    e.zoomX = zoomX;
    e.zoomY1 = zoomY1;
    e.zoomY2 = zoomY2;
    e.factorX = factorX;
    e.factorY1 = factorY1;
    e.factorY2 = factorY2;
}

// The next OnPaint lays out areaGrafica again and recomputes scales and origins from the current
// extent, so it is the zoom and pan that last. The pan is in pixels and fits a plot of the size it
// was saved with.
void TOrvanCharts::setState(const GraficasState& e) {
    areaGrafica = TRectIG(e.areaGrafica[0], e.areaGrafica[1], e.areaGrafica[2], e.areaGrafica[3]);
    actualCoords[0] = e.actualCoords[0];
    actualCoords[1] = e.actualCoords[1];
    desplX = e.desplX;
    desplY1 = e.desplY1;
    desplY2 = e.desplY2;
    origenX = e.origenX;
    origenY1 = e.origenY1;
    origenY2 = e.origenY2;
    escalaX = e.escalaX;
    escalaY1 = e.escalaY1;
    escalaY2 = e.escalaY2;
    zoomX = e.zoomX;
    zoomY1 = e.zoomY1;
    zoomY2 = e.zoomY2;
    factorX = e.factorX;
    factorY1 = e.factorY1;
    factorY2 = e.factorY2;
}
