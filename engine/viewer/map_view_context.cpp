// The map view drawing context, its device form and the sky band painter (see map_view_context.h).
#include "viewer/map_view_context.h"

#include <algorithm>
#include <cmath>

#include "base/file_name.h"
#include "base/program_log.h"
#include "graphics/idc_opengl.h"
#include "graphics/image_format.h"
#include "platform/window_surface.h"
#include "model/interfaces/alt_server.h"
#include "settings/config.h"

// Keeps a map camera (target, distance, heading, pitch), derives from it the matrices between map
// and screen, moves it by zoom, pan, turn and timed animation, and paints the sky band. A change
// runs one way: scale and distance are matched, UpdateCamera places the camera from the target,
// RecomputeView rebuilds the matrices and the horizon rows, and InvalidateView asks for the
// repaint. The sky painter reads those rows and stores the ground colour that the fog of the 3D
// passes uses, so the background has to be painted before the passes.
const TRepaintOptions kRepaintOptionsDefecto{};

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDosPi = 2.0 * kPi;
// Pitch above which the view shows a horizon.
constexpr float kPitchHorizonte = 0.1f;
// The horizon is sought at max(1000 camera distances, 10 km) ahead; rows below it are ground.
constexpr double kFactorHorizonte = 1000.0;
constexpr double kHorizonteMinimo = 10000.0;
constexpr int kMargenHorizonte = 10;
// Fog bands begin above these camera heights and grow by 0.005 pixel per metre.
constexpr double kAlturaNiebla1 = 9000.0;
constexpr double kAlturaNiebla2 = 50000.0;
constexpr double kNieblaPorMetro = 0.005;
// A camera over terrain stays this far above the ground.
constexpr double kMargenSuelo = 5.0;
// Rotation beyond this is applied about the viewing axis.
constexpr float kRollMinimo = 0.01f;
// The stereo eyes stand this fraction of the camera distance apart from the middle.
constexpr double kSeparacionOjo = 0.01;
// 3D passes are fogged only while the horizon is on the screen (its row above this), from half the far
// plane's distance (fully clear nearer) to the far plane (fully the ground colour), linearly.
constexpr int kHorizonteNiebla = -10;
constexpr double kInicioNiebla = 0.5;
constexpr int kNieblaLineal = 2; // TFogIG::mode

// The third option byte, when not zero, cancels the repaint; null options mean a normal one.
bool Suprime(const uint8_t* o) {
    return o && o[2] != 0;
}

double Largo(const vector3D& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

TMatriz4 Escala(double x, double y, double z) {
    TMatriz4 m;
    m.m[0][0] = x;
    m.m[1][1] = y;
    m.m[2][2] = z;
    return m;
}

// The product applies b first and a second, so chains of Por are read from right to left.
TMatriz4 Por(const TMatriz4& a, const TMatriz4& b) {
    TMatriz4 r;
    TMatriz4::Multiply(a, r, b);
    return r;
}

// The perspective frustum of a field of view F (degrees) over the rectangle, its principal point moved
// onto the projection centre. False when the near plane is too close.
bool SetFrustum(const TRectIG& r, float fov, float n, float f, const TPointIG& centro, TMatriz4& out) {
    // The comparisons are negated so that a NaN plane is refused too.
    if (!(n >= 1e-6f) || !(f > n)) return false;
    // The aspect is the rectangle's width over its height. Taking its right and bottom edges instead (the
    // same for a rectangle at the origin) squashed the map drawn below a title bar.
    const double a = r.Height() < 2 ? 1.0 : double(r.Width()) / double(r.Height());
    // Half the height of the near plane: dividing by 360 instead of 180 halves the angle, so a
    // field of 90 degrees gives tan 45 = 1 times the near distance.
    const double t = double(n) * std::tan(double(fov) * kPi / 360.0);
    if (!(t > 0.0) || !std::isfinite(t)) return false;
    TMatriz4 p(0.0);
    p.m[0][0] = double(n) / (t * a);
    p.m[1][1] = double(n) / t;
    p.m[2][2] = -double(f + n) / double(f - n);
    p.m[2][3] = -2.0 * double(f) * double(n) / double(f - n);
    // This row makes w the distance in front of the eye, so a positive w means ahead of the
    // camera; the later tests on w rely on it.
    p.m[3][2] = -1.0;
    p.m[3][3] = 0.0;
    const double w = r.Width(), h = r.Height();
    // Shift in normalised coordinates: in a rectangle from 0 to 800, a centre at x = 600 gives 2 *
    // 200 / 800 = 0.5, which the viewport maps back to 600. The vertical one is negated because
    // screen rows grow downwards.
    const double tx = 2.0 * (centro.x - (r.left + r.right) / 2.0) / w;
    const double ty = -2.0 * (centro.y - (r.top + r.bottom) / 2.0) / h;
    out = Por(TMatriz4::Translation(vector3D(tx, ty, 0.0)), p);
    return true;
}

} // namespace

// ---- IDC_Orvandal -------------------------------------------------------------------------------------

IDC_Orvandal::IDC_Orvandal() {
    cameraDistance = 300.0f;
    overlayDC = this;
    mode = 0;
    recentreTime.Set_Ahora();
}

IDC_Orvandal::~IDC_Orvandal() = default;

TPointIG IDC_Orvandal::Medio() {
    const TRectIG r = GetDrawRect();
    return TPointIG((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void IDC_Orvandal::SetHeading(float a) {
    if (!std::isfinite(a)) return;
    // The heading is kept from 0 up to, but not including, a full turn. fmod keeps the sign, so
    // minus a quarter turn comes out negative and is folded to three quarters. The last check
    // catches a value just below the full turn that rounds up to it as a float.
    double h = std::fmod(double(a), kDosPi);
    if (h < 0.0) h += kDosPi;
    heading = float(h);
    if (heading >= float(kDosPi)) heading = 0.0f;
}

void IDC_Orvandal::TiltBy(float a) {
    if (!std::isfinite(a)) return;
    pitch += a;
    ClampPitch();
}

void IDC_Orvandal::ClampPitch() {
    // The negated comparison also catches NaN, which becomes 0 rather than the maximum.
    if (!(pitch <= kPitchMaximo)) pitch = std::isnan(pitch) ? 0.0f : kPitchMaximo;
    if (pitch < 0.0f) pitch = 0.0f;
}

void IDC_Orvandal::MarkUserChange(int tipo) {
    // A pan sets both low bits, other kinds just their own. Each change also moves the recentring
    // time forward again, so recentring counts from the last one; a setting of zero or less puts
    // it kRecentradoLejano away.
    userChanges |= tipo == kCambioPan ? 3 : tipo;
    const int t = Config().Time_To_Recenter;
    TTempsUTC ahora;
    ahora.Set_Ahora();
    recentreTime = ahora + TDifTemps(t > 0 ? double(t) : kRecentradoLejano);
}

bool IDC_Orvandal::IsPanning() {
    const bool panning = IDCcoord::IsPanning();
    // A flag left on by a lost release was cleared.
    if (TomaPanningForzado()) RegistraComun("IDC_Orvandal::IsPanning > 20 seg, force panning = false", true);
    return panning || pointerMode == kModoDosDedos || flinging;
}

// ---- Scale and camera ---------------------------------------------------------------------------------

void IDC_Orvandal::DistanceFromScale() {
    const float s = GetScale();
    if (!(s >= 1e-8f) || !std::isfinite(s)) return;
    const float d = DistanceForScale(s);
    if (!(d >= 1e-7f) || !std::isfinite(d)) return;
    cameraDistance = d;
    // Raising the distance to its minimum breaks its match with the scale, so the scale is derived
    // again from the raised distance. An unusable scale returned earlier and left the distance as
    // it was.
    if (cameraDistance < minCameraDistance) {
        cameraDistance = minCameraDistance;
        ScaleFromDistance();
    }
}

void IDC_Orvandal::ScaleFromDistance() {
    if (cameraDistance > 0.1f) {
        const float s = ScaleForDistance(cameraDistance);
        if (s > 0.0f) SetScale(s);
    }
}

void IDC_Orvandal::UpdateCamera() {
    const float zp = std::max(AjustesVista().zProportion, 1e-3f);
    effectiveHeading = heading - headingOffset;
    const double d = cameraDistance, p = pitch, h = effectiveHeading;
    // The camera stands behind the target by d * sin(pitch) and above it by d * cos(pitch). With
    // distance 300, heading 0 and pitch 0.5 it is about 144 lower in y and 263 higher; with pitch
    // 0 it is straight above. The height is divided by the vertical proportion because the view
    // matrix multiplies z by it again.
    const double o = d * std::sin(p);
    camera = target - vector3D(o * std::sin(-h), o * std::cos(-h), -d * std::cos(p) / zp);
    groundUnderCamera = 0.0f;
    // The lookup needs the camera's x and y, so it comes after the placement. Without an altitude
    // server, a projection or an altitude there, the camera keeps its computed height.
    if (mode == 2 && altServer && GetProyeccion()) {
        const double xy[2] = {camera.x, camera.y};
        TPuntoCoord suelo;
        int nivel = 0;
        if (GetProyeccion()->Desproyecta_XY(xy, suelo) && altServer->GetAltitude(suelo, nivel)) {
            groundUnderCamera = suelo.altitude;
            if (camera.z < groundUnderCamera + kMargenSuelo) camera.z = groundUnderCamera + kMargenSuelo;
        }
    }
    RecomputeView();
}

bool IDC_Orvandal::RecomputeView() {
    // Returns false on an empty rectangle, an unusable frustum or a matrix without inverse. W and
    // Wi are replaced together, after both inversions worked, so on failure the ground conversions
    // go on with the previous pair.
    filaProfundidadValida = false;
    const TRectIG r = GetDrawRect();
    if (r.Width() <= 0 || r.Height() <= 0) return false;
    if (mode == 0) pitch = 0.0f;
    // Outside mode 2 the ground is the plane z = 0, so a height left in the target by a 3D view
    // must not survive.
    if (mode != 2) {
        roll = 0.0f;
        target.z = 0.0;
        groundUnderCamera = 0.0f;
    }
    effectiveHeading = heading - headingOffset;
    const TAjustesVistaGeo aj = AjustesVista();
    const double zp = std::max(double(aj.zProportion), 1e-3);
    // A centre of (0, 0) counts as not set yet and becomes the middle of the rectangle.
    if (projectionCentre.x == 0 && projectionCentre.y == 0) projectionCentre = Medio();

    // Viewport: normalised device coordinates -1..1 onto the rectangle, y downwards.
    const double w = r.Width(), hgt = r.Height();
    // In an 800 x 600 rectangle at the origin the normalised corner (1, 1) lands on x = 400 + 400
    // and y = 300 - 300, the top right. The minus sign turns the upward axis into downward rows.
    TMatriz4 viewport = Escala(w / 2, -hgt / 2, w / 2);
    viewport.m[0][3] = (r.left + r.right) / 2.0;
    viewport.m[1][3] = (r.top + r.bottom) / 2.0;

    vector3D ojo = camera;
    // The shift goes into a local copy; applied to camera itself it would add up with each
    // recomputation.
    if (IsStereo3DDouble()) ojo.x -= kSeparacionOjo * cameraDistance * std::cos(effectiveHeading);
    // From right to left: move the eye to the origin, stretch the heights, turn by the heading,
    // then tilt. Tilting before the turn would incline the view about a map axis instead of the
    // screen's horizontal one.
    TMatriz4 vista = Por(TMatriz4::RotationAxis(0, -pitch), Por(TMatriz4::RotationAxis(2, -effectiveHeading),
                                                                Por(Escala(1, 1, zp), TMatriz4::Translation(-ojo))));
    if (std::fabs(roll) > kRollMinimo) vista = Por(TMatriz4::RotationAxis(2, roll), vista);
    TMatriz4 proyeccion;
    if (!SetFrustum(r, aj.fovPerspectiveAngle, nearPlane, farPlane, projectionCentre, proyeccion)) return false;
    viewMatrix = vista;
    projMatrix = proyeccion;

    const TMatriz4 pv = Por(proyeccion, vista);
    TMatriz4 total = Por(viewport, pv);
    // The whole transform is inverted before its normalisation: its determinant then depends on the
    // rectangle and the frustum alone, while the normalised one shrinks with the fourth power of the scale
    // and counted as singular once a plan view spanned some 100 km (the old transforms then stayed on).
    TMatriz4 inversa;
    if (!total.Inverse(inversa)) return false;
    // w of the target, its distance along the view. Dividing by it gives the target w = 1: seen
    // straight from above at distance 300, the factor is 1/300. The inverse is multiplied by the
    // same w so that both matrices stay inverse to each other. A target not in front of the eye
    // leaves them unscaled.
    const double wt = pv.m[3][0] * target.x + pv.m[3][1] * target.y + pv.m[3][2] * target.z + pv.m[3][3];
    normalisation = 1.0;
    if (wt > 1e-8) {
        normalisation = 1.0 / wt;
        for (auto& fila : total.m)
            for (double& v : fila)
                v *= normalisation;
        for (auto& fila : inversa.m)
            for (double& v : fila)
                v *= wt;
    }
    A = total;
    Ai = inversa;
    B = vista;
    // The ground plane z = 0: columns x, y and w of the rows x, y and w.
    TMatriz3 suelo;
    const int ix[3] = {0, 1, 3};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            suelo.m[i][j] = total.m[ix[i]][ix[j]];
    suelo.projective = mode != 0;
    // Seen from straight above, w is the same for the whole ground. Dividing by it makes it 1,
    // which is why ScreenToWorld and WorldToScreen can set w to 1 in mode 0.
    if (mode == 0 && suelo.m[2][2] > 1e-8) {
        const double k = suelo.m[2][2];
        for (auto& fila : suelo.m)
            for (double& v : fila)
                v /= k;
    }
    TMatriz3 suelo_inv;
    if (!suelo.Inverse(suelo_inv)) return false;
    suelo_inv.projective = suelo.projective;
    W = suelo;
    Wi = suelo_inv;
    SetTipo(mode == 2 ? kTipo3D : kTipoPlano);
    perspective3d = mode != 0;
    UpdateFastTransforms(false);

    // Horizon and fog bands.
    skyBandHeight = skyBandHeight2 = fogBand1 = fogBand2 = 0;
    // Without a horizon the row stays at -100, below kHorizonteNiebla, and Begin3DPass then leaves
    // the fog off.
    horizonRow_ = -100;
    if (mode != 0 && pitch > kPitchHorizonte) {
        // Gives the screen row of the ground point D ahead of the target along the heading. When
        // that point does not lie in front of the camera it returns false and leaves out
        // untouched.
        auto fila = [&](double D, int& out) {
            const double s = std::sin(effectiveHeading), c = std::cos(effectiveHeading);
            const vector3D g = W * vector3D(target.x - D * s, target.y + D * c, 1.0);
            if (!(g.z > 0.0) || !std::isfinite(g.y / g.z)) return false;
            // Near the horizon the quotient can be huge, and converting a double outside the range
            // of int is undefined, so it is clamped first.
            out = int(std::clamp(g.y / g.z, -1e6, 1e6));
            return true;
        };
        // A camera distance of 300 looks 300000 ahead; one of 5 would give 5000 and is raised to
        // 10000.
        const double D = std::max(kFactorHorizonte * cameraDistance, kHorizonteMinimo);
        int horizonte = 0;
        if (fila(D, horizonte)) {
            horizonRow_ = horizonte + kMargenHorizonte;
            skyBandHeight = std::max(horizonRow_, 0);
        }
        int h2 = 0;
        // In mode 2 this band is measured at the far plane; PintaFondo3D uses it there and
        // skyBandHeight in the other modes.
        if (fila(mode == 2 ? double(farPlane) : D, h2)) skyBandHeight2 = std::max(h2 + kMargenHorizonte, 0);
        if (camera.z > kAlturaNiebla1) {
            // A camera at 19000 gives (19000 - 9000) * 0.005 = 50 rows. The limits tie both bands
            // to the horizon row, and a result of zero or less is not painted.
            fogBand1 = int((camera.z - kAlturaNiebla1) * kNieblaPorMetro);
            if (fogBand1 > horizonRow_) fogBand1 = horizonRow_ + kMargenHorizonte;
        }
        if (camera.z > kAlturaNiebla2) {
            fogBand2 = int((camera.z - kAlturaNiebla2) * kNieblaPorMetro);
            if (fogBand2 > horizonRow_) fogBand2 = horizonRow_;
        }
    }
    UpdateRowScale();
    return true;
}

// ---- Zoom, pan and rotation ---------------------------------------------------------------------------

void IDC_Orvandal::ZoomBy(float factor, const uint8_t* opciones) {
    if (!std::isfinite(factor) || !(factor > 0.0f)) return;
    float s = GetScale() * factor;
    atZoomOutLimit = atZoomInLimit = false;
    if (clampZoom) {
        const float minimo = Config().Max_Zoom_Out, maximo = Config().Max_Zoom_In;
        // The negated test sends a NaN scale to the minimum as well.
        if (!(s >= minimo)) {
            s = minimo;
            atZoomOutLimit = true;
        }
        if (s > maximo) {
            s = maximo;
            atZoomInLimit = true;
        }
    }
    SetScale(s);
    // The order matters: the distance follows the scale, and the camera follows the distance.
    // DistanceFromScale may correct the scale at the minimum distance, so the scale reported at
    // the end is read again.
    DistanceFromScale();
    UpdateCamera();
    InvalidateView(opciones);
    OnScaleChanged(GetScale());
}

void IDC_Orvandal::ScrollBy(const vector2D& d, bool flag, const uint8_t* opciones) {
    ScrollBy3D(vector3D(d.x, d.y, 0.0), flag, opciones);
}

void IDC_Orvandal::ScrollBy3D(const vector3D& d, bool flag, const uint8_t* opciones) {
    const float s = GetScale();
    if (!(std::fabs(s) >= 1e-6f) || !std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z)) return;
    // Screen pixels become map units, turned by the heading, and are taken from the target so that
    // the map follows the finger. At scale 0.5 and heading 0, a drag of 100 pixels to the right
    // lowers the target's x by 200.
    const double mx = d.x / s, my = -d.y / s, mz = d.z / s;
    const double c = std::cos(effectiveHeading), sn = std::sin(effectiveHeading);
    target = target - vector3D(mx * c - my * sn, mx * sn + my * c, mz);
    UpdateCamera();
    SetPanning(flag);
    InvalidateView(opciones);
    bool cambio =
        std::fabs(d.x) > kArrastreCambio || std::fabs(d.y) > kArrastreCambio || std::fabs(d.z) > kArrastreCambio;
    // A slow drag arrives in steps that are each below the threshold, so the whole way since the
    // drag began is tested too.
    if (HayArrastre()) {
        const vector2D total = lastPoint - dragStart;
        cambio = cambio || std::fabs(total.x) > kArrastreCambio || std::fabs(total.y) > kArrastreCambio;
    }
    if (cambio) MarkUserChange(kCambioPan);
}

void IDC_Orvandal::RotateBy(const vector2D& v, bool radianes) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return;
    const vector2D a = radianes ? v : v * (1.0 / double(kPixelesPorRadian));
    RotateHeading(float(a.x));
    if (mode != 0) TiltBy(float(a.y));
    UpdateCamera();
    // A zoom by 1 keeps the scale but applies the zoom limits, asks for the repaint and reports
    // the scale.
    ZoomBy(1.0f, nullptr);
    MarkUserChange(kCambioRotacion);
}

void IDC_Orvandal::EndPan(bool repinta) {
    SetPanning(false);
    if (repinta) InvalidateView(kRepaintOptionsDefecto.Bytes());
    if (HayArrastre()) {
        const vector2D total = lastPoint - dragStart;
        // Marking the change again at release makes the recentring wait start from the end of the
        // drag.
        if (std::fabs(total.x) > kArrastreFinPan || std::fabs(total.y) > kArrastreFinPan) MarkUserChange(kCambioPan);
    }
}

void IDC_Orvandal::PinchZoom(float factor, const vector2D& /*desplazamiento*/, float /*angulo*/) {
    // Just the factor is applied; the gesture's shift and angle are unused here.
    ZoomBy(factor, kRepaintOptionsDefecto.Bytes());
    MarkUserChange(kCambioZoom);
}

void IDC_Orvandal::SetViewRect() {
    viewRect = GetDrawRect();
    vector2D c;
    // If the middle of the view has no ground position, as above the horizon, centreWorld keeps
    // its last value.
    if (ScreenToWorld(vector2D((viewRect.left + viewRect.right) / 2.0, (viewRect.top + viewRect.bottom) / 2.0), c))
        centreWorld = c;
}

void IDC_Orvandal::UpdateContentRect() {
    TPointIG a, b;
    if (extent.Rellenado() && GeoToScreen(extent.esquina1.A_PuntoCoord(), a) &&
        GeoToScreen(extent.esquina2.A_PuntoCoord(), b))
        contentRect = TRectIG(a, b);
    else
        contentRect = GetDrawRect();
}

bool IDC_Orvandal::ScreenToWorld(const vector2D& p, vector2D& out) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    vector3D h = Wi * vector3D(p.x, p.y, 1.0);
    if (mode == 0) h.z = 1.0;
    // This w is the inverse of the one WorldToScreen gets, so it is positive just for ground in
    // front of the camera. A pixel above the horizon fails here and out is not written.
    if (!(h.z > 0.0)) return false;
    out = vector2D(h.x / h.z, h.y / h.z);
    return std::isfinite(out.x) && std::isfinite(out.y);
}

bool IDC_Orvandal::WorldToScreen(const vector2D& w, vector2D& out) {
    vector3D h = W * vector3D(w.x, w.y, 1.0);
    if (mode == 0) h.z = 1.0;
    if (!(h.z > 0.0)) return false;
    out = vector2D(h.x / h.z, h.y / h.z);
    return std::isfinite(out.x) && std::isfinite(out.y);
}

bool IDC_Orvandal::WorldToScreenRounded(const vector2D& w, TPointIG& out) {
    vector2D q;
    const bool r = WorldToScreen(w, q);
    bool ok = true;
    // Adding 0.5 and taking the floor rounds halves upwards on both sides of zero: 2.5 gives 3 and
    // -2.5 gives -2. The output is written even when the result is false, so callers must check
    // the result.
    out = TPointIG(APixel(std::floor(q.x + 0.5), ok), APixel(std::floor(q.y + 0.5), ok));
    return r && ok;
}

void IDC_Orvandal::SetView(const vector3D& w, const TPointIG* pantalla, float escala, const uint8_t* opciones) {
    if (!std::isfinite(w.x) || !std::isfinite(w.y) || !std::isfinite(w.z)) return;
    target = w;
    // Setting a view takes up the end of any animation that a timed step had left pending;
    // CenterOnAnimated reads these flags before it calls here.
    moveEndPending = zoomEndPending = false;
    if (GetScale() == 0.0f) return;
    if (escala > 0.0f && std::isfinite(escala)) SetScale(escala);
    if (mode != 2) target.z = 0.0;
    // The target is shown at this screen point; null means the middle. It must be set before
    // UpdateCamera, which builds the frustum around it.
    projectionCentre = pantalla ? *pantalla : Medio();
    DistanceFromScale();
    UpdateCamera();
    if (Suprime(opciones)) return;
    InvalidateView(opciones);
}

void IDC_Orvandal::CenterOn(const TPuntoCoord& p, float escala) {
    vector3D w;
    if (!ProyectaPunto(p, w)) return;
    const TPointIG medio = Medio();
    SetView(vector3D(w.x, w.y, 0.0), &medio, escala, kRepaintOptionsDefecto.Bytes());
}

bool IDC_Orvandal::GetCentreAndScale(TPuntoCoord& p, float& escala) {
    if (!GetProyeccion()) return false;
    p = GetTargetGeo();
    escala = GetScale();
    return p.Rellenado();
}

// ---- Animations ---------------------------------------------------------------------------------------

bool IDC_Orvandal::AnimationStep() {
    // Read before stepping, so the step that finishes an animation can still report true and its
    // last position gets drawn.
    const bool animando = IsAnimating();
    const uint32_t ahora = GetTickCountAdv();
    if (zoomAnimDirection != 0) {
        const uint32_t dt = ahora - zoomAnimLastTick;
        // The unsigned difference survives the wrap of the tick counter, and the signed test drops
        // a start time that lies ahead of now.
        if (dt > 0 && int32_t(dt) > 0) {
            // The zoom changes by 0.1 % per millisecond of the step: 16 ms give a factor of 1.016,
            // multiplied going in and divided going out.
            const float f = 1.0f + 0.001f * float(dt);
            zoomAnimCurrent = zoomAnimDirection > 0 ? zoomAnimCurrent * f : zoomAnimCurrent / f;
            zoomAnimLastTick = ahora;
            if ((zoomAnimDirection > 0 && zoomAnimCurrent >= zoomAnimTarget) ||
                (zoomAnimDirection < 0 && zoomAnimCurrent <= zoomAnimTarget)) {
                zoomAnimCurrent = zoomAnimTarget;
                zoomAnimDirection = 0;
                zoomEndPending = true;
            }
        }
    }
    if (moveAnimating) {
        const uint32_t desde_inicio = ahora - moveStartTick;
        const uint32_t dt = ahora - moveLastTick;
        bool fin = int32_t(desde_inicio) >= int32_t(kDuracionMovimientoMs);
        if (!fin && int32_t(dt) > 0) {
            movePosition += moveVelocity * double(dt);
            moveLastTick = ahora;
            const vector2D resto = moveTarget - movePosition;
            // A negative product of the remaining way and the velocity means the point has passed
            // its target, so the glide ends even before its time is up.
            fin = resto.x * moveVelocity.x + resto.y * moveVelocity.y < 0.0;
        }
        if (fin) {
            movePosition = moveTarget;
            moveAnimating = false;
            moveEndPending = true;
        }
    }
    return animando;
}

void IDC_Orvandal::CenterOnAnimated(const TPuntoCoord& p, const TPointIG& pantalla, float escala,
                                    const uint8_t* opciones, int flags) {
    const uint32_t ahora = GetTickCountAdv();
    TPointIG punto = pantalla;
    // The glide moves the screen point at which the target is shown, not the target itself. Bit 1
    // of flags asks for it, and bit 2 asks for the gradual zoom.
    if (Config().Smooth_Camera_Pannings && (flags & 1)) {
        // A glide to this point ended by a timed step ends here: starting it again from where the view was
        // last set, the steps would end it unset again and the view never arrive.
        if (moveEndPending && moveTargetPoint.x == pantalla.x && moveTargetPoint.y == pantalla.y) {
            punto = pantalla;
        } else if (pantalla.x != projectionCentre.x || pantalla.y != projectionCentre.y) {
            // A new destination starts again from the current projection centre; the same one just
            // advances. SetView stores the intermediate point as the projection centre, so the
            // next call goes on from there.
            if (!moveAnimating || moveTargetPoint.x != pantalla.x || moveTargetPoint.y != pantalla.y) {
                moveAnimating = true;
                moveStartTick = moveLastTick = ahora;
                movePosition = vector2D(projectionCentre.x, projectionCentre.y);
                moveTarget = vector2D(pantalla.x, pantalla.y);
                moveTargetPoint = pantalla;
                moveVelocity = (moveTarget - movePosition) * (1.0 / double(kDuracionMovimientoMs));
            } else {
                AnimationStep();
            }
            punto = TPointIG(int32_t(std::lround(movePosition.x)), int32_t(std::lround(movePosition.y)));
        } else {
            moveAnimating = false;
        }
    }
    // A negative scale stops a running zoom, and SetView then keeps the present scale.
    if (escala < 0.0f) zoomAnimDirection = 0;
    // A zoom to this scale that a timed step already finished is not started again: the final
    // scale goes straight to SetView.
    if ((flags & 2) && escala > 0.01f && !(zoomEndPending && zoomAnimTarget == escala)) {
        if (std::fabs(GetScale() - escala) > 1e-4f) {
            if (zoomAnimDirection == 0 || zoomAnimTarget != escala) {
                zoomAnimLastTick = ahora;
                zoomAnimCurrent = GetScale();
                zoomAnimDirection = escala > GetScale() ? 1 : -1;
                zoomAnimTarget = escala;
            }
            AnimationStep();
            escala = zoomAnimCurrent;
        } else {
            zoomAnimDirection = 0;
        }
    }
    vector3D w;
    if (!ProyectaPunto(p, w)) return;
    SetView(vector3D(w.x, w.y, 0.0), &punto, escala, opciones);
}

// ---- Camera views -------------------------------------------------------------------------------------

bool IDC_Orvandal::SetCamera(int modo, const TPuntoCoord& camara, const TPuntoCoord& objetivo, float rumbo,
                             float inclinacion) {
    vector3D c, t;
    // Everything is checked before the first field changes, so a false result leaves the view as
    // it was.
    if (!GetProyeccion() || !ProyectaPunto(camara, c) || !ProyectaPunto(objetivo, t)) return false;
    if (modo < 0 || modo > 2) return false;
    pitch = std::isfinite(inclinacion) ? inclinacion : 0.0f;
    ClampPitch();
    mode = modo;
    SetHeading(rumbo);
    camera = c;
    target = t;
    // The two points fix the distance: 300 above and 400 aside give 500. UpdateCamera then places
    // the camera anew from target, distance, heading and pitch, so the position passed in serves
    // for the distance alone.
    cameraDistance = float(Largo(c - t));
    if (cameraDistance < minCameraDistance) cameraDistance = minCameraDistance;
    ScaleFromDistance();
    UpdateCamera();
    UpdateClientSize();
    RecomputeView();
    UpdateContentRect();
    InvalidateView(nullptr);
    OnScaleChanged(GetScale());
    return true;
}

void IDC_Orvandal::Exit3D(bool a_plano) {
    RegistraComun(kLogSalida3D, true);
    mode = a_plano ? 0 : 1;
    Config().Preferred_3Dmode = mode;
    // Camera and target go down together to keep their relative position: a target at 800 with its
    // camera at 1100 becomes 0 and 300.
    if (target.z > 0.0) {
        camera.z -= target.z;
        target.z = 0.0;
    }
    if (cameraDistance < minCameraDistance) cameraDistance = minCameraDistance;
    if (camera.z < minCameraDistance) camera.z = minCameraDistance;
    UpdateClientSize();
    RecomputeView();
}

// ---- 3D passes ----------------------------------------------------------------------------------------

bool IDC_Orvandal::Begin3DPass(float depthOffset, bool fogAllowed) {
    if (passBegun) {
        // An open pass with the same offset is reused. The sign bit is compared too because 0.0
        // and -0.0 are equal to ==; a different offset closes the open pass first.
        if (depthOffset == passDepthOffset && std::signbit(depthOffset) == std::signbit(passDepthOffset)) return true;
        End3DPass();
    }
    passDepthOffset = depthOffset;
    if (!Get3D() || !UsandoIDC3D()) return false;
    // The 3D context draws with the view's own transforms; its driver takes no matrices of ours.
    painting3D = 1;
    passBegun = true;
    if (IDCOpenGL* gl = dynamic_cast<IDCOpenGL*>(Get3D())) {
        const bool niebla = fogAllowed && int(Config().Use_3D_Fog) != 0 && horizonRow_ > kHorizonteNiebla;
        gl->SetFog(niebla, NieblaEnProfundidad(NieblaPasada()));
    }
    return true;
}

TFogIG IDC_Orvandal::NieblaEnProfundidad(const TFogIG& niebla) const {
    // The 3D draws load projection x view as the driver's model-view matrix (TCamaraGL), so the driver fogs
    // by the depth that product gives a point, not by its distance: the distances along the line of sight
    // become those depths.
    TMatriz4 pv;
    TMatriz4::Multiply(projMatrix, pv, viewMatrix);
    vector3D eje = target - camera;
    const double largo = Largo(eje);
    // With camera and target at one point there is no line of sight, and the distances are
    // returned unconverted.
    if (!(largo > 0.0)) return niebla;
    eje = eje * (1.0 / largo);
    TFogIG r = niebla;
    r.start = std::fabs((pv * (camera + eje * niebla.start)).z);
    r.end = std::fabs((pv * (camera + eje * niebla.end)).z);
    return r;
}

TFogIG IDC_Orvandal::NieblaPasada() const {
    TFogIG niebla;
    niebla.mode = kNieblaLineal;
    // The colour that PintaFondo3D stored, so distant terrain fades into the lower edge of the sky
    // band.
    niebla.color = groundColour;
    niebla.start = kInicioNiebla * double(farPlane);
    niebla.end = double(farPlane);
    return niebla;
}

void IDC_Orvandal::End3DPass(int /*a*/, int /*b*/) {
    // What is drawn after the pass (overlays, the 2D pages) is never fogged.
    if (passBegun)
        if (IDCOpenGL* gl = dynamic_cast<IDCOpenGL*>(Get3D())) gl->SetFog(false, TFogIG());
    // With no pass open, the call does no more than clear these flags.
    painting3D = 0;
    passBegun = false;
}

// ---- IDC_RazudiRAZ ------------------------------------------------------------------------------------

void IDC_RazudiRAZ::BindWindow(orvan_platform::Window* ventana, void* propietario) {
    hWnd = ventana;
    owner = propietario;
    if (ventana) Set_hDC_WIN(ventana, -1);
    defaultMode = kModoPan;
}

void IDC_RazudiRAZ::InvalidateView(const uint8_t* opciones) {
    if (Suprime(opciones)) return;
    if (pantallaApagada && pantallaApagada()) return;
    // The second option byte asks for a repaint at once; its time is noted below.
    const bool inmediato = opciones && opciones[1] != 0;
    if (invalidaVentana) invalidaVentana(inmediato);
    if (inmediato) lastImmediateRepaintTick = GetTickCountAdv();
}

void IDC_RazudiRAZ::UpdateClientSize() {
    // The window is asked only while no height is known; a size already held is kept.
    if (height > 1.0f || !hWnd) return;
    int32_t w = 0, h = 0;
    if (orvan_platform::GetWindowClientSize(hWnd, w, h)) {
        width = float(w);
        height = float(h);
    }
}

void IDC_RazudiRAZ::OnZoomRectChanged(const TRectIG& /*r*/, bool /*grande*/) {
    InvalidateView(kRepaintOptionsDefecto.Bytes());
}

// ---- TPintorFondo3D -----------------------------------------------------------------------------------

int TPintorFondo3D::Tipo() {
    // Night vision overrides the configured background kind.
    if (int(Config().Vision_Nocturna) != 0) return kNocturno;
    return Config().Tipo_Fondo_3D;
}

DString TPintorFondo3D::RutaImagen(const char* nombre) {
    TStringNomFitx n(nombre ? nombre : "");
    if (n.Path_Absoluto()) return DString(nombre);
    DString ruta = Config().Path_EXE.d_str();
    // The separator is added only when missing, so "/app" and "/app/" lead to the same file.
    if (!ruta.IsEmpty() && ruta.Ultimo_Caracter() != '/') ruta << "/";
    ruta << kCarpetaCielo << "/" << (nombre ? nombre : "");
    return ruta;
}

bool TPintorFondo3D::CargaImagen() {
    // The file is tried once and the outcome kept, so a missing image is not read again at each
    // paint.
    if (intentada_) return cargada_;
    intentada_ = true;
    const DString nombre = Config().Dibujo_Fondo_3D.d_str();
    if (nombre.IsEmpty()) return false;
    auto imagen = std::make_unique<TDibIGformat>();
    DString error;
    if (!imagen->Lee(TStringNomFitx(RutaImagen(nombre.c_str()).c_str()), error) || imagen->Es_Vacio()) return false;
    abajo_ = imagen->GetPixel(0, imagen->Height() - 1);
    arriba_ = imagen->GetPixel(0, 0);
    imagen_ = std::move(imagen);
    cargada_ = true;
    return true;
}

TColorIG TPintorFondo3D::ColorAbajo() {
    switch (Tipo()) {
    case kImagen:
        if (CargaImagen()) return abajo_;
        break;
    case kNocturno:
        return TColorIG(kColorNoche);
    default:
        break;
    }
    // An image that cannot be loaded falls back to the lower gradient colour, as does a kind
    // without a case of its own.
    return Config().Color_Degradado_Abajo4;
}

TColorIG TPintorFondo3D::ColorArriba() {
    switch (Tipo()) {
    case kDegradado:
        return Config().Color_Degradado_Arriba4;
    case kImagen:
        if (CargaImagen()) return arriba_;
        break;
    case kNocturno:
        return TColorIG(kColorNoche);
    default:
        break;
    }
    // The remaining kinds get the same colour as ColorAbajo, which makes the band plain.
    return Config().Color_Degradado_Abajo4;
}

void TPintorFondo3D::PintaFondo3D(IDC_Orvandal& dc) {
    const TColorIG suelo = ColorAbajo();
    // Stored before the early return, since the fog needs the colour even when no sky is visible.
    dc.groundColour = suelo;
    const int banda = dc.mode == 2 ? dc.skyBandHeight2 + 5 : dc.skyBandHeight;
    if (banda < 1) return;
    const TRectIG r = dc.GetDrawRect();
    const TRectIG zona(r.left, r.top, r.right, r.top + banda);
    const int tipo = Tipo();
    if (tipo == kDegradado) {
        dc.RectangleGradient(zona, true, ColorArriba(), suelo);
    } else if (tipo == kImagen && CargaImagen()) {
        const int ancho = zona.Width();
        // The image passes four times per full turn. At an eighth of a turn the fraction is 0.5,
        // so a band 800 wide is shifted by 400 pixels.
        double giro = 4.0 * double(dc.heading) / (2.0 * 3.14159265358979323846);
        giro -= std::floor(giro);
        const int desplazamiento = int(giro * ancho);
        const TRectIG origen(0, 0, imagen_->Width(), imagen_->Height());
        dc.StretchDIBits(TRectIG(zona.left + desplazamiento, zona.top, zona.right + desplazamiento, zona.bottom),
                         origen, *imagen_, IDC::kRopCopia);
        // The shifted copy leaves a gap on the left, which a second copy, one width further left,
        // fills.
        if (desplazamiento > 0)
            dc.StretchDIBits(
                TRectIG(zona.left + desplazamiento - ancho, zona.top, zona.left + desplazamiento, zona.bottom), origen,
                *imagen_, IDC::kRopCopia);
    } else {
        dc.SetBrush(suelo);
        dc.SetPen(suelo, 1);
        dc.Rectangle(zona);
    }
    if (dc.fogBand1 > 0)
        dc.RectangleGradient(TRectIG(zona.left, dc.fogBand1, zona.right, zona.bottom), true, TColoresIG::F_Black(),
                             ColorArriba());
    if (dc.fogBand2 > 0) {
        dc.SetBrush(TColoresIG::F_Black());
        dc.Rectangle(TRectIG(zona.left, zona.top, zona.right, std::min(dc.fogBand2, zona.bottom)));
    }
    if (dc.mode == 2 || int(Config().Mode3Dbutton3) == 4) return;
    const bool grande = dc.screen_scale > 1.9f;
    // The ground colour fades out over the rows just under the band, softening its edge: the
    // opacity falls from 239 to 15 in 15 rows, or from 247 to 7 in 31 rows on dense screens.
    const int lineas = grande ? 31 : 15, paso_alfa = grande ? 8 : 16;
    int alfa = 255 - paso_alfa;
    for (int i = 0; i < lineas && alfa > 0; ++i, alfa -= paso_alfa) {
        const int y = banda + i;
        if (y < r.top || y >= r.bottom) continue;
        dc.SetBrush(suelo);
        dc.RectangleA(TRectIG(r.left, y, r.right, y + 1), alfa);
    }
}
