// The geographic drawing context (see idc_coord.h).
#include "geodesy/idc_coord.h"

#include <algorithm>
#include <cmath>

#include "base/time_values.h"
#include "graphics/dib.h"

namespace {

constexpr double kPiCoord = 3.14159265358979323846;
// Screen spans measured by the per-row scale, in pixels.
constexpr int kSpanEscalaFila = 100;
// Latitude and longitude magnitudes a picked ground point may have.
constexpr double kLongitudPlausible = 200.0;
constexpr double kLatitudPlausible = 92.0;
// The depth limit of the visible ground is this many camera heights, the height at least 100 m.
constexpr float kProfundidadPorAltura = 20.0f;
constexpr float kAlturaMinima = 100.0f;
// The speed-based automatic scale reaches its 100 km/h value at 100 km/h (m/s x 3.6 / 100).
constexpr float kFactorVelocidad = 3.6f * 0.01f;
// Metres per pixel at 100 km/h, used when the setting is below 0.001.
constexpr float kValor100KmhDefecto = 2.77777f;
// Margin of the window taken off its smaller side by the flight modes' scale.
constexpr int kMargenVentanaVuelo = 24;

// Truncation into 32 bits, saturating; 0 for NaN.
int32_t Satura(double v) {
    // NaN has to be caught first because it fails both comparisons below, and converting NaN or an
    // out-of-range double to an integer is undefined in C++.
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return int32_t(v);
}

bool Finito(double x, double y) {
    return std::isfinite(x) && std::isfinite(y);
}

// Dividing by 360 instead of 180 halves the angle: a 60 degree field gives tan(30 degrees) =
// 0.577.
double TanMediaFov(float grados) {
    return std::tan(double(grados) * kPiCoord / 360.0);
}

} // namespace

IDCcoord::IDCcoord() = default;

IDCcoord::~IDCcoord() {
    proyeccion_.reset();
    anteriores_.Vacia(true);
}

// ---- Projection ---------------------------------------------------------------------------------------

TProyeccion* IDCcoord::GetProyeccion() {
    // An empty projection counts as none, so callers need to test for null only.
    if (!proyeccion_ || proyeccion_->Es_Vacia()) return nullptr;
    return proyeccion_.get();
}

// Keeps a private copy of p. If it equals the current projection, the current object stays;
// otherwise the old one moves to anteriores_, so a pointer obtained earlier from GetProyeccion
// outlives the change for as long as the list holds its object.
void IDCcoord::SetProyeccion(const TProyeccion& p) {
    auto nueva = std::make_unique<TProyeccion>(p);
    // Set before comparing, because the stored projection went through the same call and a
    // difference in this setting alone could make equal projections look different.
    nueva->SetParamLatLon(true);
    if (proyeccion_ && proyeccion_->Igual(*nueva)) return;
    if (proyeccion_) {
        if (anteriores_.Count() >= kMaxProyeccionesAnteriores) anteriores_.Elimina(0);
        anteriores_.Inserta(proyeccion_.release());
    }
    proyeccion_ = std::move(nueva);
    codigo_ = proyeccion_->Es_Vacia() ? 0 : proyeccion_->GetCodigo();
}

void IDCcoord::SetProyeccion(uint16_t codigo) {
    if (codigo == 0) {
        BorraProyeccion();
        return;
    }
    const TProyeccionStock stock(codigo);
    if (stock.Es_Vacia()) {
        BorraProyeccion();
        return;
    }
    SetProyeccion(static_cast<const TProyeccion&>(stock));
}

// Destroys the projection at once instead of moving it to anteriores_, so a pointer obtained from
// GetProyeccion must not be used after this call. SetProyeccion(codigo) also ends here for code 0
// or a code whose stock projection is empty.
void IDCcoord::BorraProyeccion() {
    proyeccion_.reset();
    codigo_ = 0;
}

bool IDCcoord::ProyectaPunto(const TPuntoCoord& p, vector3D& out) {
    TProyeccion* pr = GetProyeccion();
    if (!pr || !p.Rellenado()) return false;
    double xy[2] = {0.0, 0.0};
    if (!pr->Proyecta_Punto(p, xy) || !Finito(xy[0], xy[1])) return false;
    // A point without an altitude (the no-altitude value, or none that is finite) lies on the ground: taken
    // as -9999 m, the 3D view would put it ten kilometres under the map.
    const bool sin_altitud = !std::isfinite(p.altitude) || p.altitude <= kAltitudNula;
    out = vector3D(xy[0], xy[1], sin_altitud ? 0.0 : double(p.altitude));
    return true;
}

// ---- Geographic to screen -----------------------------------------------------------------------------

bool IDCcoord::MundoAPantalla(const vector3D& w, double& x, double& y) {
    // Does the perspective division. The negated test rejects points at or behind the camera plane
    // and NaN alike; on failure both coordinates get kPantallaFallida.
    vector3D h;
    if (!GeoToScreenHomogeneo(w, h) || !(h.z > 0.0)) {
        x = y = kPantallaFallida;
        return false;
    }
    x = h.x / h.z;
    y = h.y / h.z;
    // A very small positive h.z can still overflow the quotient.
    if (!Finito(x, y)) {
        x = y = kPantallaFallida;
        return false;
    }
    return true;
}

// Leaves the result undivided: h.z is the divisor, not a depth, which is why the third row of the
// 4x4 matrix is skipped. The division belongs to the caller.
bool IDCcoord::GeoToScreenHomogeneo(const vector3D& w, vector3D& h) {
    if (mode == 2 || (painting3D != 0 && points3DThrough4x4 != 0)) {
        const TMatriz4& m = A;
        h = vector3D(m.m[0][0] * w.x + m.m[0][1] * w.y + m.m[0][2] * w.z + m.m[0][3],
                     m.m[1][0] * w.x + m.m[1][1] * w.y + m.m[1][2] * w.z + m.m[1][3],
                     m.m[3][0] * w.x + m.m[3][1] * w.y + m.m[3][2] * w.z + m.m[3][3]);
    } else {
        // The 3x3 matrix maps the ground plane, so the point's altitude has no effect on this
        // path.
        h = W * vector3D(w.x, w.y, 1.0);
        // Without perspective the divisor is exactly 1, so nothing in the matrix's last row can
        // shift or scale the result.
        if (mode == 0 && !W.projective) h.z = 1.0;
    }
    return std::isfinite(h.x) && std::isfinite(h.y) && std::isfinite(h.z);
}

bool IDCcoord::GeoToScreenReal(const TPuntoCoord& p, double& x, double& y) {
    vector3D w;
    if (!ProyectaPunto(p, w)) {
        x = y = kPantallaFallida;
        return false;
    }
    return MundoAPantalla(w, x, y);
}

bool IDCcoord::GeoToScreenE(const TPuntoCoordE& p, double& x, double& y) {
    TProyeccion* pr = GetProyeccion();
    vector3D w;
    // Written as a negated comparison so that a NaN x is refused together with the huge ones.
    if (!pr || !(std::fabs(p.x) < 1e300) || !pr->Proyecta_PuntoE(p, w) || !Finito(w.x, w.y)) {
        x = y = kPantallaFallida;
        return false;
    }
    return MundoAPantalla(w, x, y);
}

bool IDCcoord::GeoToScreen(const TPuntoCoord& p, TPointIG& out, int /*flags*/) {
    double x, y;
    const bool r = GeoToScreenReal(p, x, y);
    // Rounded as the interface's integer conversions round (v + 0.5 toward zero), so that what a painter
    // places with it meets what it draws through cvar.
    bool ok = true;
    // After a failed projection this still writes a pixel, made from kPantallaFallida, so callers
    // must go by the return value.
    out = TPointIG(APixel(x + 0.5, ok), APixel(y + 0.5, ok));
    return r && ok;
}

// Gives undivided coordinates and does not test the sign of z, so a point behind the camera can
// return true; callers must check z before dividing. The failure value has z = 1, so dividing it
// still yields kPantallaFallida.
bool IDCcoord::GeoToScreenD(const TPuntoCoord& p, vector3D& out) {
    vector3D w;
    if (!ProyectaPunto(p, w) || !GeoToScreenHomogeneo(w, out)) {
        out = vector3D(kPantallaFallida, kPantallaFallida, 1.0);
        return false;
    }
    return true;
}

// ---- Screen to geographic -----------------------------------------------------------------------------

bool IDCcoord::PantallaASuelo(double x, double y, vector2D& out) {
    // Intersects the pixel's ray with the plane z = 0 through the inverse matrix. A divisor that
    // is not positive means the pixel has no ground in front of it, such as one above the horizon.
    if (!Finito(x, y)) return false;
    vector3D h = Wi * vector3D(x, y, 1.0);
    if (mode == 0 && !Wi.projective) h.z = 1.0;
    if (!(h.z > 0.0)) return false;
    out = vector2D(h.x / h.z, h.y / h.z);
    return Finito(out.x, out.y);
}

bool IDCcoord::ScreenToGeoD(double x, double y, TPuntoCoord& out) {
    // Cleared first and assigned only at the end, so a failed call leaves an empty point.
    out = TPuntoCoord();
    TProyeccion* pr = GetProyeccion();
    vector2D w;
    if (!pr || !PantallaASuelo(x, y, w)) return false;
    const double xy[2] = {w.x, w.y};
    TPuntoCoord r;
    if (!pr->Desproyecta_XY(xy, r) || !r.Rellenado()) return false;
    // The limits are a little wider than the globe, so a pixel just past its edge still converts:
    // longitude 185 passes, latitude 93 does not.
    if (std::fabs(r.Longitud()) > kLongitudPlausible || std::fabs(r.Latitud()) > kLatitudPlausible) return false;
    out = r;
    return true;
}

TPuntoCoord IDCcoord::GetTargetGeo() {
    TPuntoCoord r;
    TProyeccion* pr = GetProyeccion();
    if (!pr) return r;
    const double xy[2] = {target.x, target.y};
    // Reset because a failed conversion may already have written to r; callers then get an empty
    // point, as they do without a projection.
    if (!pr->Desproyecta_XY(xy, r)) r = TPuntoCoord();
    return r;
}

// ---- Scales -------------------------------------------------------------------------------------------

float IDCcoord::GetInverseScale() {
    // Metres per pixel from pixels per metre: 0.5 gives 2. A scale that is tiny, NaN or infinite
    // gives 0, which callers must treat as no scale.
    const float s = GetScale();
    if (!(s >= 1e-5f) || !std::isfinite(s)) return 0.0f;
    return 1.0f / s;
}

float IDCcoord::GetScaleAt(const TPuntoCoord& p) {
    if (mode == 0) return GetScale();
    double x, y;
    if (!GeoToScreenReal(p, x, y)) return -1.0f;
    // The line fitted by UpdateRowScale, evaluated at the point's own screen row. It has no lower
    // limit here, unlike GetRowScale, and -1 means the point could not be placed on the screen.
    return float(double(rowScaleStep) * y + double(rowScaleBase));
}

int IDCcoord::GetMetresPer256Px(int row) {
    if (mode == 0) return Satura(256.0 * double(GetInverseScale()));
    // The divisor is at least kEscalaFilaMinima in this mode, which bounds the quotient for rows
    // near the horizon.
    return Satura(256.0 / double(GetRowScale(row)));
}

float IDCcoord::GetRowScale(int row) {
    if (mode == 0) return rowScaleBase > 1e-4f ? rowScaleBase : GetScale();
    const float s = float(row) * rowScaleStep + rowScaleBase;
    return s >= kEscalaFilaMinima ? s : kEscalaFilaMinima; // also NaN
}

int32_t IDCcoord::GetRowScaleFx(int row) {
    if (mode == 0) return rowScaleBaseFx > 1 ? rowScaleBaseFx : Satura(double(GetScale()) * 65536.0);
    // Fixed-point form of the same line, with rowScaleShift fraction bits. The sum is taken in 64
    // bits because row times step can exceed 32, and the result is kept between 1 and INT32_MAX so
    // it can be used as a divisor.
    const int64_t v = int64_t(rowScaleBaseFx) + int64_t(row) * int64_t(rowScaleStepFx);
    if (v <= 0) return 1;
    return v > INT32_MAX ? INT32_MAX : int32_t(v);
}

uint32_t IDCcoord::GetRowScaleFxU(int row) {
    return uint32_t(GetRowScaleFx(row));
}

float IDCcoord::GetPointScale(double x, double y, double z, int row) {
    if (mode != 2) return GetRowScale(row);
    const TMatriz4& v = viewMatrix;
    // Depth along the view axis, negative in front of the camera. As focal is negative too,
    // visible points get a positive scale: -800 / -400 is 2 pixels per metre. Points behind the
    // camera give a negative quotient and end at the minimum.
    const double profundidad = v.m[2][0] * x + v.m[2][1] * y + v.m[2][2] * z + v.m[2][3];
    if (!std::isfinite(profundidad) || std::fabs(profundidad) < 1e-7) return kEscalaPuntoMinima;
    const double s = double(focal) / profundidad;
    if (!(s >= 0.0)) return kEscalaPuntoMinima;
    return s > kEscalaPuntoMaxima ? kEscalaPuntoMaxima : float(s);
}

int32_t IDCcoord::GetMetresPerPixelFx(double x, double y, double z, int row, int& shift) {
    // The result is metres per pixel with 8 fraction bits, the same number as metres per 256
    // pixels, so each path below returns the same unit.
    shift = 8;
    if (mode != 2) return GetMetresPer256Px(row);
    // Converting a non-finite or huge double to int64_t is undefined, so such points take the
    // floating-point path at the end.
    if (filaProfundidadValida && Finito(x, y) && std::isfinite(z) && std::fabs(x) < 1e12 && std::fabs(y) < 1e12 &&
        std::fabs(z) < 1e12) {
        const int64_t d = int64_t(filaProfundidad[0]) * int64_t(x) + int64_t(filaProfundidad[1]) * int64_t(y) +
                          int64_t(filaProfundidad[2]) * int64_t(z) + int64_t(filaProfundidad[3]);
        if (d == 0) return 0;
        // Both factors are negative in front of the camera; the product is 2^16 x 256 x metres/pixel.
        const double producto = double(d) * double(inverseFocalFx);
        // Also catches the negative products of points behind the camera. With focal -800,
        // inverseFocalFx is -81; a depth of -400 makes d -102400, the product 8294400 and the
        // result 126, about 0.49 metres per pixel.
        if (producto < 65536.0) return 1;
        return Satura(producto / 65536.0);
    }
    return Satura(256.0 / double(GetPointScale(x, y, z, row)));
}

float IDCcoord::ScaleForDistance(float d) {
    const int h = GetDrawRect().Height();
    // At distance d, half the window's height spans tan(half the field) x d metres. With 600 rows,
    // 60 degrees and 1000 m that is 300 / 577.35 = 0.52 pixels per metre. The field of view is cut
    // to whole degrees, as in DistanceForScale, its inverse.
    const double t = TanMediaFov(float(int(AjustesVista().fovPerspectiveAngle))) * double(d);
    if (!(t > 1e-6)) return 0.0f;
    return float(double(h / 2) / t);
}

float IDCcoord::DistanceForScale(float s) {
    const int h = GetDrawRect().Height();
    const double t = TanMediaFov(float(int(AjustesVista().fovPerspectiveAngle)));
    if (!(s > 0.0f) || !std::isfinite(s) || !(std::fabs(t) > 1e-12)) return 0.0f;
    return float((double(h) * 0.5 / double(s)) / t);
}

// Measures the ground scale at the top and bottom rows and fits a straight line between them,
// which the row scale methods then evaluate. The projection, the inverse matrix and, in 3D,
// skyBandHeight must already be up to date.
void IDCcoord::UpdateRowScale() {
    const TAjustesVistaGeo aj = AjustesVista();
    const TRectIG r = GetDrawRect();
    if (mode != 0) {
        const double t = TanMediaFov(aj.fovPerspectiveAngle);
        // Focal length in pixels, negative to match the negative depths in front of the camera:
        // 600 rows at 60 degrees give -600 / 1.1547 = -519.6.
        focal = std::fabs(t) > 1e-12 ? float(-double(r.Height()) / (2.0 * t)) : 0.0f;
        inverseFocal = focal != 0.0f ? 1.0f / focal : 0.0f;
        inverseFocalFx = Satura(double(inverseFocal) * 65536.0);
    }
    const int cx = (r.left + r.right) / 2;
    const int yb = 2 * ((r.top + r.bottom) / 2);
    const int yt = mode == 0 ? 0 : skyBandHeight;
    // If one of the four pixels misses the ground or a span has no length, both ends keep the
    // general scale and the line is flat.
    float arriba = GetScale(), abajo = GetScale();
    TPuntoCoord a, b, c, d;
    if (ScreenToGeoD(cx, yb, a) && ScreenToGeoD(cx + kSpanEscalaFila, yb, b) && ScreenToGeoD(cx, yt, c) &&
        ScreenToGeoD(cx + kSpanEscalaFila, yt, d)) {
        // Method 1 is the great circle. Each span is 100 pixels wide, so 50 metres between its
        // ends means 2 pixels per metre.
        const double dabajo = a.Distancia(b, 1);
        const double darriba = c.Distancia(d, 1);
        if (dabajo > 1e-6 && darriba > 1e-6) {
            arriba = float(kSpanEscalaFila / darriba);
            abajo = float(kSpanEscalaFila / dabajo);
        }
    }
    // For example 0.1 at row 100 and 1.1 at row 600 give a step of 0.002 and a base, the value at
    // row 0, of -0.1; row 350 then yields 0.6.
    rowScaleStep = yb > yt ? (abajo - arriba) / float(yb - yt) : 0.0f;
    rowScaleBase = arriba - float(yt) * rowScaleStep;
    // Small steps need more fraction bits to keep their precision. With 24 bits a 32-bit value
    // holds scales below 128, with 20 bits below 2048; Satura clips anything larger.
    rowScaleShift = rowScaleStep < 0.001f ? 24 : 20;
    const double f = std::ldexp(1.0, rowScaleShift);
    rowScaleStepFx = Satura(f * double(rowScaleStep));
    rowScaleBaseFx = Satura(f * double(rowScaleBase));
}

// Returns pixels per metre, or -1 when no automatic scale applies. Modes 2 to 4 fit a distance
// into the window, and fall through to the speed rule when that distance is not above
// flightModeDistance2.
float IDCcoord::AutoZoomScale(float speed, bool& flight, float d1, float d2, float d3, float escalaMapa) {
    flight = false;
    const TAjustesVistaGeo aj = AjustesVista();
    const float S = screen_scale;
    const int modo = aj.autozoomMovingMap;
    if (modo == 5) return aj.autozoomScaleUser != 0.0f ? 1.0f / aj.autozoomScaleUser : -1.0f;
    if (modo == 6) return escalaMapa;
    // Written so that a NaN speed is refused as well. Speeds slightly below zero pass and end at
    // the minimum scale further down.
    if (modo == 0 || !(speed > -0.5f)) return -1.0f;
    if (modo >= 2 && modo <= 4) {
        const float distancia = modo == 3 ? d1 : (modo == 2 ? d2 : d3);
        if (distancia > float(aj.flightModeDistance2)) {
            // The distance must fit in half the smaller window side. A 1024 x 624 window leaves
            // 600, half of it 300, so 3000 m needs 10 metres per pixel.
            const int lado = std::min(aj.uiWindowsHeight, aj.uiWindowsWidth) - kMargenVentanaVuelo;
            const int medio = lado / 2;
            float m = medio > 0 ? distancia / float(medio) : aj.autozoomScaleUser;
            // The user's scale is the closest zoom allowed here; the negated test also replaces a
            // NaN.
            if (!(m >= aj.autozoomScaleUser)) m = aj.autozoomScaleUser;
            if (aj.flightModeDistance2 > 0) flight = true;
            return m > 0.0f ? S / m : -1.0f;
        }
    }
    const bool tres_d = mode == 1 || mode == 2;
    const float v0 = tres_d ? aj.autozoomScale0Kmh3D : aj.autozoomScale0Kmh2D;
    const float v100 = tres_d ? aj.autozoomScale100Kmh3D : aj.autozoomScale100Kmh2D;
    // Metres per pixel grow in proportion to speed: 13.89 m/s (50 km/h) times 0.036 is 0.5, half
    // of the 100 km/h value. The 0 km/h value then acts as the lower limit.
    float m = (v100 < 0.001f ? kValor100KmhDefecto : v100) * speed * kFactorVelocidad;
    const float minimo = v0 < 0.001f ? 1.0f : v0;
    if (!(m >= minimo)) m = minimo;
    return S / m;
}

// ---- Visibility ---------------------------------------------------------------------------------------

bool IDCcoord::IsRectVisible(const TRectCoord& r) {
    if (!r.Rellenado()) return false;
    if (UsandoIDC3D()) return true;
    const TPuntoCoord a = r.esquina1.A_PuntoCoord(), b = r.esquina2.A_PuntoCoord();
    TPuntoCoord esquinas[4];
    esquinas[0].De_Enteros(a.lon, a.lat);
    esquinas[1].De_Enteros(b.lon, a.lat);
    esquinas[2].De_Enteros(b.lon, b.lat);
    esquinas[3].De_Enteros(a.lon, b.lat);
    TPointIG p[4];
    int convertidas = 0;
    for (int i = 0; i < 4; ++i) {
        if (a.Rellenado() && b.Rellenado() && GeoToScreen(esquinas[i], p[i]))
            ++convertidas;
        else
            p[i] = TPointIG(0, 0);
    }
    // In the other modes one corner that converts is enough, with no comparison against the
    // window.
    if (mode != 0) return convertidas > 0;
    const TRectIG c = GetDrawRect();
    // True when the four corners all lie beyond the same edge. Corners beyond different edges do
    // not exclude the rectangle, because it may still cross the window.
    auto todas = [&](auto fuera) {
        for (const TPointIG& q : p)
            if (!fuera(q)) return false;
        return true;
    };
    if (todas([&](const TPointIG& q) { return q.x >= c.right; })) return false;
    if (todas([&](const TPointIG& q) { return q.x <= c.left; })) return false;
    if (todas([&](const TPointIG& q) { return q.y <= c.top; })) return false;
    if (todas([&](const TPointIG& q) { return q.y >= c.bottom; })) return false;
    return true;
}

void IDCcoord::GuardaCajaSuelo() {
    // Here y1 collects the largest y and y2 the smallest, the order in which the box takes them.
    // Call this after each change to groundQuad, or visibleArea no longer matches it.
    double x1 = groundQuad[0].x, x2 = x1, y1 = groundQuad[0].y, y2 = y1;
    for (const vector2D& v : groundQuad) {
        x1 = std::min(x1, v.x), x2 = std::max(x2, v.x);
        y1 = std::max(y1, v.y), y2 = std::min(y2, v.y);
    }
    groundQuadBox = TRectIGd(x1, x2, y1, y2);
    TProyeccion* pr = GetProyeccion();
    if (!pr || !pr->Desproyecta_Rect(groundQuadBox, visibleArea)) visibleArea.Vacia();
}

bool IDCcoord::UpdateVisibleGround() {
    if (!GetProyeccion()) return false;
    const TRectIG r = GetDrawRect();
    int fila = r.top;
    // Starts just below the sky band, or one step above the bottom when the band reaches the whole
    // window.
    if (mode != 0) fila = skyBandHeight < r.bottom ? skyBandHeight : r.bottom - kPasoBusquedaSuelo;
    vector2D izq, der;
    // Moves down until both window edges see the ground. The step is clamped, so the bottom row
    // itself is tried before giving up.
    while (!(PantallaASuelo(r.left, fila, izq) && PantallaASuelo(r.right, fila, der))) {
        if (fila >= r.bottom) return false;
        fila = std::min(fila + kPasoBusquedaSuelo, int(r.bottom));
    }
    vector2D cerca_der, cerca_izq, centro;
    if (!PantallaASuelo(r.right, r.bottom, cerca_der) || !PantallaASuelo(r.left, r.bottom, cerca_izq)) return false;
    if (!PantallaASuelo((r.left + r.right) / 2, r.bottom, centro)) centro = (cerca_der + cerca_izq) * 0.5;
    // The order is far left, far right, near right, near left. UpdateNearFar depends on it,
    // pairing corner i with corner 3 - i.
    groundQuad[0] = izq;
    groundQuad[1] = der;
    groundQuad[2] = cerca_der;
    groundQuad[3] = cerca_izq;
    groundBottomCentre = vector3D(centro.x, centro.y, 0.0);
    GuardaCajaSuelo();
    UpdateNearFar(0.0f);
    return true;
}

// Moves the far corners to height a and the near ones to height b along their camera rays. It
// takes the corners to lie at z = 0 and overwrites them, so UpdateVisibleGround must run before
// each call.
bool IDCcoord::UpdateVisibleGroundRange(float a, float b) {
    groundRangeA = a;
    groundRangeB = b;
    // Near ground higher than the ground under the camera is replaced by the mean: a = 100 and b =
    // 500 use 300. groundRangeB keeps the value passed in.
    if (b > groundUnderCamera) b = (a + b) / 2.0f;
    // The ray from the camera through a ground point (z = 0) meets the plane z = e at t = (C.z - e) / C.z.
    auto corta = [&](const vector2D& q, float e, vector2D& out) {
        // A plane at or above the camera cannot be met by a ray going down, so the point stays
        // where it was.
        if (!(camera.z > double(e)) || !(camera.z > 0.0)) return;
        // With the camera at 1000 m and e = 200, t is 0.8: a corner 5000 m away horizontally moves
        // to 4000 m.
        const double t = (camera.z - double(e)) / camera.z;
        out = vector2D(camera.x + t * (q.x - camera.x), camera.y + t * (q.y - camera.y));
    };
    corta(groundQuad[0], a, groundQuad[0]);
    corta(groundQuad[1], a, groundQuad[1]);
    corta(groundQuad[2], b, groundQuad[2]);
    corta(groundQuad[3], b, groundQuad[3]);
    vector2D c(groundBottomCentre.x, groundBottomCentre.y);
    corta(c, b, c);
    groundBottomCentre = vector3D(c.x, c.y, double(b));
    GuardaCajaSuelo();
    // Measuring from the lower of the two heights gives the larger camera height, and so the
    // longer depth limit.
    UpdateNearFar(std::min(groundUnderCamera, a));
    return true;
}

void IDCcoord::UpdateNearFar(float base) {
    if (mode != 1 && mode != 2) return;
    // The 100 m minimum keeps the depth limit at 2000 m or more when the camera is close to the
    // ground.
    const float h = std::max(float(camera.z) - base, kAlturaMinima);
    const double limite = double(kProfundidadPorAltura * h);
    bool acortado = false;
    for (int i = 0; i < 2; ++i) {
        const vector2D& cerca = groundQuad[3 - i];
        const vector2D lado = groundQuad[i] - cerca;
        const double largo = std::sqrt(lado.x * lado.x + lado.y * lado.y);
        if (largo > limite && largo > 0.0) {
            // Pulls the far corner along its own side, keeping the direction: a 25000 m side with
            // a limit of 10000 is scaled by 0.4.
            groundQuad[i] = cerca + lado * (limite / largo);
            acortado = true;
        }
    }
    // The box must follow the shortened corners, and the far plane below is measured from them as
    // well.
    if (acortado) GuardaCajaSuelo();
    if (mode != 2) {
        farPlane = 1000.0f;
        nearPlane = 1.0f;
        return;
    }
    const float hh = std::max(h, cameraDistance);
    double profundidad = 0.0;
    for (const vector2D& q : groundQuad) {
        const vector3D d(q.x - camera.x, q.y - camera.y, -camera.z);
        profundidad = std::max(profundidad, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
    }
    // Reaches the farthest corner, and at least twice the larger of the camera's height and its
    // distance setting, so a view straight down still has depth.
    farPlane = float(std::max(profundidad, 2.0 * double(hh)));
    const vector3D ab = groundBottomCentre - camera;
    float cerca = float(std::sqrt(ab.x * ab.x + ab.y * ab.y + ab.z * ab.z) / 2.0);
    const vector3D ct = target - camera;
    const float dt = float(std::sqrt(ct.x * ct.x + ct.y * ct.y + ct.z * ct.z));
    // Keeps the near plane in front of the target, at 80 % of its distance at most, so that what
    // is drawn there is not clipped.
    if (dt > 10.0f) cerca = std::min(cerca, 0.8f * dt);
    nearPlane = std::isfinite(cerca) ? std::max(cerca, 0.05f) : 0.05f;
}

// ---- Drawing helpers ----------------------------------------------------------------------------------

int IDCcoord::PintaIconoEscalado(IDC& dc, const TPointIG& p, TDibIG& bmp, bool limita32, int minimo) {
    // An empty bitmap is measured as 32 x 32 and not drawn, yet the scaled width is still
    // returned. The limit and the minimum each set both sides, so an icon they change becomes
    // square: 48 x 40 limited to 32 and scaled by 1.5 is 48 x 48.
    const bool vacio = bmp.Es_Vacio();
    int w = vacio ? 32 : bmp.Width(), h = vacio ? 32 : bmp.Height();
    if (limita32 && (w > 32 || h > 32)) w = h = 32;
    if (minimo > 0 && w < minimo) w = h = minimo;
    const float f = AjustesVista().wptIconScale * screen_scale;
    w = Satura(double(w) * double(f));
    h = Satura(double(h) * double(f));
    if (!vacio && w > 0 && h > 0) {
        // The right and bottom edges are built from the left and top ones, so odd sizes keep their
        // full extent: a width of 33 runs from p.x - 16 to p.x + 17.
        const TRectIG destino(p.x - w / 2, p.y - h / 2, p.x - w / 2 + w, p.y - h / 2 + h);
        dc.StretchDIBits(destino, TRectIG(0, 0, bmp.Width(), bmp.Height()), bmp, IDC::kRopCopia);
    }
    return w;
}

// ---- Panning state ------------------------------------------------------------------------------------

void IDCcoord::SetPanning(bool on) {
    // The start time is taken only on the change from off to on, so repeated calls with true do
    // not extend the time limit.
    if (on && !panning_) inicio_panning_ = GetTickCountAdv();
    panning_ = on;
}

bool IDCcoord::IsPanning() {
    // The limit is checked when the state is asked for, not by a timer. panning_forzado_ records
    // that panning ended by timeout rather than through SetPanning(false).
    if (panning_ && GetTickCountAdv() - inicio_panning_ > kPanningMaximoMs) {
        panning_ = false;
        panning_forzado_ = true;
    }
    return panning_;
}
