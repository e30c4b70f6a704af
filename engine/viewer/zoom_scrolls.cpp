// The map view's pointer state machine (see zoom_scrolls.h).
#include "viewer/zoom_scrolls.h"

#include <algorithm>
#include <cmath>

#include "base/time_values.h"
#include "graphics/color.h"
#include "graphics/dib.h"
#include "graphics/idc.h"
#include "settings/config.h"

namespace {

// Milliseconds from antes to ahora; 0 when the tick went backwards.
uint32_t Transcurrido(uint32_t ahora, uint32_t antes) {
    // The unsigned subtraction survives the counter's wrap: from 0xFFFFFFFB to 5 gives 10.
    // Differences of 2^31 or more read as negative and count as 0.
    const uint32_t d = ahora - antes;
    return int32_t(d) < 0 ? 0u : d;
}

double Largo(const vector2D& v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

double Producto(const vector2D& a, const vector2D& b) {
    return a.x * b.x + a.y * b.y;
}

vector2D Vec(const TPointIG& p) {
    return vector2D(p.x, p.y);
}

// Speed samples are taken over more than this many milliseconds.
constexpr uint32_t kMuestraMinimaMs = 5;
// Sample directions: a cosine below 0 is a reversal, below 0.5 a turn.
constexpr double kCosenoGiro = 0.5;
// Joystick: one hundredth of the finger's offset per millisecond, against it.
constexpr double kFactorJoystick = -0.01;
// Deceleration per friction unit: 4 (F + 50) 1e-6 pixels per ms squared.
constexpr double kDeceleracionPorFriccion = 4e-6;
// Keeps a fling slowing down even with a friction setting of 0: 4e-6 * 50 = 2e-4 pixels per ms
// squared.
constexpr int kFriccionBase = 50;
// Repaint options that record the change without painting.
constexpr uint8_t kOpcionesSuprimeZoomScrolls[3] = {0, 0, 1};
// Light colours of the rubber band and the joystick mark.
constexpr TColorIG kAzulClaro(173, 216, 230);
constexpr TColorIG kGrisClaro(211, 211, 211);
constexpr int kAlfaBanda = 51;
constexpr float kRadioJoystick = 24.0f;
constexpr int kPlumaJoystick = 8;
// The most pixels one move shifts the content: far past any screen, well inside int.
constexpr double kMovimientoMaximo = 1 << 24;

} // namespace

void TZoomScrolls::MueveContenido(const vector2D& d) {
    // A move that is not a number or past any screen's size (a bad pointer position) moves nothing that far.
    auto pixeles = [](double v) {
        // The clamp comes before the conversion because converting a double outside int's range is
        // undefined.
        return std::isfinite(v) ? int(std::clamp(v, -kMovimientoMaximo, kMovimientoMaximo)) : 0;
    };
    const int dx = pixeles(d.x), dy = pixeles(d.y);
    contentRect = TRectIG(contentRect.left + dx, contentRect.top + dy, contentRect.right + dx, contentRect.bottom + dy);
}

// Ends a movement from within FlingStep. Speed is cleared together with velocity, since speed must
// stay the length of velocity for the divisions that use it.
void TZoomScrolls::ParaMovimiento() {
    flinging = false;
    velocity = vector2D(0, 0);
    speed = 0.0f;
    EndPan(true);
}

// ---- Gestures -----------------------------------------------------------------------------------------

void TZoomScrolls::OnMouseDown(int puntero, const TPointIG& p, int modo_forzado) {
    const uint32_t ahora = GetTickCountAdv();
    // A forced mode of 0 means none, and the default mode applies.
    pointerMode = modo_forzado != 0 ? modo_forzado : defaultMode;
    // A press catches a running fling: the motion state is cleared before the new gesture sets its
    // own.
    velocity = vector2D(0, 0);
    speed = 0.0f;
    flinging = false;
    reversalStop = false;
    pointerDown = true;
    // The second finger turns any gesture into a pinch. The first finger is taken to be where
    // lastPoint last saw it.
    if (puntero == 1) {
        finger1 = lastPoint;
        finger2 = Vec(p);
        pointerMode = kModoDosDedos;
    }
    switch (pointerMode) {
    case kModoPan:
    case kModoRotacion:
    case kModoAltura:
        // Later moves are measured from lastPoint and the whole drag from dragStart. OnMouseUp
        // writes kSinArrastre into dragStart.x when the drag is over.
        dragStart = lastPoint = Vec(p);
        lastMoveTick = sampleTick = ahora;
        samplePoint = p;
        break;
    case kModoZoomRect:
    case kModoSeleccion:
        anchor = p;
        if (defaultMode == kModoSeleccion) selectionRect = TRectIG(p.x, p.y, p.x, p.y);
        break;
    case kModoJoystick:
        anchor = p;
        // The joystick moves through FlingStep from the press on, with zero velocity until the
        // finger leaves the anchor.
        flinging = true;
        lastStepTick = ahora;
        velocity = vector2D(0, 0);
        break;
    default:
        break;
    }
}

bool TZoomScrolls::OnMouseMove(int puntero, const TPointIG& p, bool pulsado, int modo_forzado, bool inercial) {
    const uint32_t ahora = GetTickCountAdv();
    pointerDown = pulsado;
    // The mode falls back to the default on each move, so a forced mode lasts only while the
    // caller keeps passing it. A pinch is exempt until a finger is lifted.
    if (pointerMode != kModoDosDedos) pointerMode = defaultMode;
    if (modo_forzado != 0) pointerMode = modo_forzado;
    const vector2D q = Vec(p);
    // A second finger first seen in a move only records both positions. The next move has
    // something to compare them with.
    if (puntero == 1 && pointerMode != kModoDosDedos) {
        finger1 = lastPoint;
        finger2 = q;
        pointerMode = kModoDosDedos;
        return true;
    }
    switch (pointerMode) {
    case kModoDosDedos: {
        const vector2D a = finger2 - finger1;
        vector2D f1 = finger1, f2 = finger2;
        (puntero == 0 ? f1 : f2) = q;
        const vector2D b = f2 - f1;
        // With the fingers less than a pixel apart the ratio and the angle mean nothing, and a
        // zero distance would be a division by zero. Otherwise a distance growing from 100 to 150
        // pixels gives a scale of 1.5.
        if (Largo(a) >= 1.0) {
            const double giro = std::atan2(b.y, b.x) - std::atan2(a.y, a.x);
            const vector2D desplazamiento = (f1 + f2) * 0.5 - (finger1 + finger2) * 0.5;
            PinchZoom(float(Largo(b) / Largo(a)), desplazamiento, float(giro));
            RotateBy(vector2D(giro, 0.0), true);
        }
        // The positions are stored even when the step was skipped, so each move applies only the
        // change since the one before.
        finger1 = f1;
        finger2 = f2;
        // Only pointer 0 updates lastPoint, because a new pinch reads it as the first finger's
        // position.
        if (puntero == 0) lastPoint = q;
        return true;
    }
    case kModoPan: {
        if (!pulsado || !HayArrastre()) return false;
        const vector2D d = q - lastPoint;
        lastPoint = q;
        // Without inertia, or after a reversal stopped it, the content follows the pointer at
        // once. With inertia the move only records lastPoint, and FlingStep derives the speed from
        // it and does the scrolling.
        if (!inercial || reversalStop) {
            MueveContenido(d);
            ScrollBy(d, true, nullptr);
            lastMoveTick = ahora;
            return true;
        }
        lastMoveTick = ahora;
        if (!flinging) {
            // The step clock starts now; an old lastStepTick would look like a long stall and make
            // FlingStep stop the movement.
            flinging = true;
            lastStepTick = flingStartTick = ahora;
        }
        return false;
    }
    case kModoRotacion:
        if (!pulsado) return false;
        RotateBy(q - lastPoint, false);
        lastPoint = q;
        return true;
    case kModoAltura: {
        if (!pulsado) return false;
        const vector2D d = q - lastPoint;
        lastPoint = q;
        // Screen y grows downwards, so the sign is turned: dragging up 10 pixels passes +10 as the
        // height change.
        ScrollBy3D(vector3D(0, 0, -d.y), true, nullptr);
        return true;
    }
    case kModoZoomRect:
        if (!pulsado || !overlayDC) return false;
        zoomRect = TRectIG(anchor, p);
        if (drawRectDirect) {
            overlayDC->SetPen(TColoresIG::F_Black(), 1);
            overlayDC->Rectangle_Vacio(zoomRect);
        }
        // The flag tells the hook whether both sides reach kLadoMinimoZoom, the least that
        // ZoomToRect accepts on release.
        OnZoomRectChanged(zoomRect, zoomRect.Height() > kLadoMinimoZoom - 1 && zoomRect.Width() > kLadoMinimoZoom - 1);
        return true;
    case kModoSeleccion:
        if (!pulsado || !overlayDC) return false;
        selectionRect = TRectIG(anchor, p);
        OnSelectionRectChanged(selectionRect);
        return true;
    case kModoJoystick:
        if (!pulsado) return false;
        // Velocity is set from the offset to the anchor, not from the last move, so holding the
        // finger still keeps scrolling. 50 pixels to the right gives -0.5 pixels per ms.
        velocity = (q - Vec(anchor)) * kFactorJoystick;
        flinging = true;
        return true;
    default:
        return false;
    }
}

bool TZoomScrolls::OnMouseUp(int /*puntero*/, const TPointIG& p, int tolerancia, bool inercial) {
    pointerDown = false;
    bool r = false;
    switch (pointerMode) {
    case kModoPan:
        // A running fling outlives the release: only pointerDown has changed, and FlingStep slows
        // the content down and ends the pan through ParaMovimiento.
        if (inercial && flinging && !reversalStop) return false;
        if (HayArrastre()) {
            const vector2D total = Vec(p) - dragStart;
            // One axis past the tolerance is enough to make it a drag. With a tolerance of 3, a
            // shift of 4 in x counts and one of 3 doesn't.
            if (std::fabs(total.x) > tolerancia || std::fabs(total.y) > tolerancia) {
                r = true;
                if (inercial && !flinging && !reversalStop && speed > kVelocidadFling) {
                    lastStepTick = flingStartTick = GetTickCountAdv();
                    flinging = true;
                    ComputeFlingVelocity();
                    return true;
                }
            }
            EndPan(r);
            dragStart.x = kSinArrastre;
        }
        break;
    case kModoDosDedos:
        // OnMouseMove holds on to the two-finger mode as long as it is set, so it has to be
        // cleared here for the next move to return to the default mode. Lifting either finger ends
        // the pinch.
        pointerMode = kModoNinguno;
        EndPan(true);
        break;
    case kModoZoomRect:
        if (overlayDC) overlayDC->Borra_Over1();
        // The size check is on, so a rectangle that is too small zooms nothing and the hook
        // receives false.
        OnZoomRectDone(ZoomToRect(TRectIG(anchor, p), true, true, nullptr, true));
        break;
    case kModoSeleccion:
        if (overlayDC) overlayDC->Borra_Over1();
        selectionRect = TRectIG(anchor, p);
        OnSelectionRectDone(selectionRect, p);
        break;
    case kModoJoystick:
        pointerMode = kModoNinguno;
        flinging = false;
        break;
    default:
        break;
    }
    return r;
}

// One timer beat of a fling or joystick movement. While the pointer is down it first refreshes the
// velocity from the pointer's path, then applies deceleration and moves the content by velocity
// times elapsed time. The joystick skips both the sampling and the deceleration.
void TZoomScrolls::FlingStep(uint32_t ahora, uint32_t intervalo_minimo) {
    if (!flinging) return;
    // sampleDown still holds the previous sample's state, so one more sample is taken after the
    // release and the last stretch of the drag counts.
    if (pointerMode != kModoJoystick && (pointerDown || sampleDown)) {
        uint32_t dt = Transcurrido(ahora, sampleTick);
        // Raising a short interval to the minimum keeps it from inflating the speed: 20 pixels
        // after 2 ms with a minimum of 10 count as 2 pixels per ms, not 10.
        if (dt < intervalo_minimo) dt = intervalo_minimo;
        if (dt > kMuestraMinimaMs) {
            const vector2D movimiento = lastPoint - Vec(samplePoint);
            samplePoint = TPointIG(int32_t(lastPoint.x), int32_t(lastPoint.y));
            sampleTick = ahora;
            sampleDown = pointerDown;
            const double largo = Largo(movimiento);
            if (largo > 0.0) {
                // A movement of (30, 40) in 10 ms has length 50, giving a sample of (3, 4) and a
                // speed of 5 pixels per ms.
                const vector2D muestra = movimiento * (1.0 / double(dt));
                const double rapidez = largo / double(dt);
                bool giro = false;
                // The direction is compared only when there is a previous one; the test also keeps
                // the division by speed away from zero.
                if (speed > 0.001f) {
                    const double coseno = Producto(muestra * (1.0 / rapidez), velocity * (1.0 / double(speed)));
                    // More than 90 degrees from the current direction is a reversal. The fling
                    // ends, and reversalStop makes OnMouseMove scroll directly until the next
                    // press.
                    if (coseno < 0.0) {
                        flinging = false;
                        reversalStop = true;
                        return;
                    }
                    giro = coseno < kCosenoGiro;
                }
                // A slower sample in roughly the same direction is ignored, leaving the slowing to
                // the deceleration. A turn of more than 60 degrees replaces the velocity even if
                // it is slower.
                if (rapidez > speed || giro) {
                    velocity = muestra;
                    speed = float(rapidez);
                    ComputeFlingVelocity();
                }
            }
        }
    }
    const uint32_t desde_paso = Transcurrido(ahora, lastStepTick);
    // After a long gap between steps the movement ends instead of jumping ahead by all the missed
    // time.
    if (desde_paso > kParadaSinPasoMs) {
        ParaMovimiento();
        return;
    }
    // Covers two calls within the same tick and a tick that went backwards. lastStepTick stays, so
    // no time is lost.
    if (desde_paso == 0) return;
    const double dt = double(desde_paso < kPasoMaximoMs ? desde_paso : kPasoMaximoMs);
    if (pointerMode != kModoJoystick) {
        const vector2D antes = velocity;
        velocity += deceleration * dt;
        speed = float(Largo(velocity));
        // The deceleration keeps its direction, so once the velocity has been used up it would
        // push the content backwards. A product that is negative or nearly zero (about 0.003
        // pixels per ms) marks that point.
        if (Producto(velocity, antes) < 1e-5) {
            ParaMovimiento();
            return;
        }
    }
    const vector2D d = velocity * dt;
    MueveContenido(d);
    // The scroll is recorded without painting.
    ScrollBy(d, true, kOpcionesSuprimeZoomScrolls);
    lastStepTick = ahora;
}

// Caps the velocity and sets the deceleration opposite to it. It must run again whenever the
// velocity takes a new direction, or the deceleration would pull it sideways.
void TZoomScrolls::ComputeFlingVelocity() {
    // Written as a negation so that a speed that is not a number also ends here, before the
    // division.
    if (!(speed > 0.0f) || !std::isfinite(speed)) {
        velocity = vector2D(0, 0);
        speed = 0.0f;
        deceleration = vector2D(0, 0);
        return;
    }
    const vector2D direccion = velocity * (1.0 / double(speed));
    if (speed > kVelocidadMaxima) {
        velocity = direccion * double(kVelocidadMaxima);
        speed = kVelocidadMaxima;
    }
    const int friccion = Config().Friction_Inertial_Panning;
    // A friction setting of 50 gives 4e-4 pixels per ms squared, so a fling at 2 pixels per ms
    // lasts about 5000 ms.
    deceleration = direccion * (-kDeceleracionPorFriccion * double(friccion + kFriccionBase));
}

void TZoomScrolls::GetPointerState(bool& pulsado, TPointIG& p, uint32_t& tick) const {
    pulsado = pointerDown;
    p = TPointIG(int32_t(lastPoint.x), int32_t(lastPoint.y));
    tick = lastMoveTick;
}

// ---- Zoom and scroll steps ----------------------------------------------------------------------------

bool TZoomScrolls::ZoomToRect(const TRectIG& r, bool comprueba_tamanyo, bool llama_on_zoom_to_rect,
                              const uint8_t* opciones, bool llama_before) {
    SetViewRect();
    if (comprueba_tamanyo && (r.Width() < kLadoMinimoZoom || r.Height() < kLadoMinimoZoom)) return false;
    TRectIG q = r;
    if (viewRect.Width() > 0 && viewRect.Height() > 0) q.Crece_Copiando_Aspecto(viewRect);
    // The width is the divisor of the zoom factor below.
    if (q.Width() <= 1) return false;
    if (llama_before) OnBeforeZoom();
    if (llama_on_zoom_to_rect) OnZoomToRect(q);
    vector2D mundo;
    // The world point under the rectangle's centre has to be read before ZoomBy changes the scale.
    if (!ScreenToWorld(vector2D((q.left + q.right) * 0.5, (q.top + q.bottom) * 0.5), mundo)) return false;
    // A rectangle 200 wide in a view of 800 zooms by 4. Painting is suppressed here because
    // SetView follows with the caller's own options.
    ZoomBy(float(double(viewRect.Width()) / double(q.Width())), kOpcionesSuprimeZoomScrolls);
    const TPointIG medio((viewRect.left + viewRect.right) / 2, (viewRect.top + viewRect.bottom) / 2);
    SetView(vector3D(mundo.x, mundo.y, 0.0), &medio, -1.0f, opciones);
    return true;
}

// The factor scales the visible part, so 0.5 shows half as much and zooms in twice. Zero, negative
// and non-finite factors are ignored.
void TZoomScrolls::ZoomAroundPoint(float factor, const TPointIG* p, bool llama_before) {
    SetViewRect();
    if (!(factor > 0.0f) || !std::isfinite(factor)) return;
    if (p) {
        const vector2D centro_vista((viewRect.left + viewRect.right) * 0.5, (viewRect.top + viewRect.bottom) * 0.5);
        // Places the rectangle so that p keeps its relative position. In a view of 800 x 600 with
        // p at (200, 150) and factor 0.5 the centre is (300, 225) and x runs from 100 to 500: p
        // lies a quarter of the way in, as before.
        const vector2D c = Vec(*p) + (centro_vista - Vec(*p)) * double(factor);
        const double w = viewRect.Width() * double(factor), h = viewRect.Height() * double(factor);
        const TRectIG r(int32_t(std::lround(c.x - w / 2)), int32_t(std::lround(c.y - h / 2)),
                        int32_t(std::lround(c.x + w / 2)), int32_t(std::lround(c.y + h / 2)));
        ZoomToRect(r, false, false, nullptr, llama_before);
        return;
    }
    if (llama_before) OnBeforeZoom();
    // Without a point the view's scale changes directly; the inverse turns the visible part's
    // factor into a magnification.
    ZoomBy(1.0f / factor, nullptr);
}

// A complete pan in one call, which is why it closes with EndPan itself.
void TZoomScrolls::ScrollPixels(int dx, int dy) {
    const vector2D d(dx, dy);
    MueveContenido(d);
    ScrollBy(d, true, nullptr);
    EndPan(true);
}

void TZoomScrolls::ScrollStep(float fraccion, float x, float y) {
    SetViewRect();
    if (fraccion < 0.0f) fraccion = 0.25f;
    // The step is a share of the mean of the view's sides: 800 x 600 with 0.25 gives 175 pixels,
    // which x and y then scale and sign.
    const float paso = float(viewRect.Width() + viewRect.Height()) / 2.0f * fraccion;
    ScrollPixels(int(x * paso), int(y * paso));
}

void TZoomScrolls::PaintOverlay(TColorIG color) {
    if (!pointerDown || !overlayDC) return;
    if (defaultMode == kModoZoomRect) {
        // A rectangle still too small to zoom gets a thin outline and no fill, so the user sees
        // when releasing will take effect.
        const bool grande = zoomRect.Width() >= kLadoMinimoZoom && zoomRect.Height() >= kLadoMinimoZoom;
        if (grande && overlayDC->AdvRenderizer_Enabled()) {
            overlayDC->SetBrush(kAzulClaro);
            overlayDC->RectangleA(zoomRect, kAlfaBanda);
        }
        overlayDC->SetPen(color, grande ? 2 : 1);
        overlayDC->Rectangle_Vacio(zoomRect);
    }
    if (pointerMode == kModoJoystick) {
        if (TDibIG* imagen = GetCenterImage()) {
            const int w = imagen->Width(), h = imagen->Height();
            // The right and bottom edges are computed from the left and top ones, so an odd size
            // isn't lost to the halving and the image is drawn unscaled.
            overlayDC->StretchDIBits(
                TRectIG(anchor.x - w / 2, anchor.y - h / 2, anchor.x - w / 2 + w, anchor.y - h / 2 + h),
                TRectIG(0, 0, w, h), *imagen, IDC::kRopCopia);
        } else {
            overlayDC->SetPen(kGrisClaro, kPlumaJoystick);
            overlayDC->Circle(anchor, kRadioJoystick);
        }
    }
}

// The bits are independent: 3 calls both hooks, the first one first, and higher bits are ignored.
void TZoomScrolls::CallHooks(int bits) {
    if (bits & 1) OnHook1();
    if (bits & 2) OnHook2();
}
