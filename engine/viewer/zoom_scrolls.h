// TZoomScrolls: the pointer state machine of the map view. It turns pointer events into pans (with
// kinetic scrolling), zoom and selection rectangles, rotation, tilt and height drags, two-finger zoom
// and rotation and the joystick pan, and offers the zoom and scroll steps of the commands, keys and
// wheel. It acts on the view only through its virtual operations, which the map view context
// (map_view_context.h) implements; the viewer's pointer handlers call it.
//
// Times are milliseconds of the system tick (GetTickCountAdv), compared as unsigned differences; a tick
// that goes backwards counts as no time passed.
#pragma once

#include <cstdint>

#include "graphics/screen_types.h"
#include "graphics/vector_math.h"

class IDC;
class TDibIG;
class TColorIG;

// Owned by (a base of) the map view context; user-interface thread only.
class TZoomScrolls {
public:
    // Interaction modes.
    static constexpr int kModoNinguno = 0;
    static constexpr int kModoZoomRect = 1;
    static constexpr int kModoPan = 2;
    static constexpr int kModoSeleccion = 3;
    static constexpr int kModoRotacion = 5;
    static constexpr int kModoAltura = 6;
    static constexpr int kModoDosDedos = 7;
    static constexpr int kModoJoystick = 9;
    // x of dragStart when no drag is recorded.
    static constexpr double kSinArrastre = -10000.0;
    // Zoom rectangles smaller than this on either side are refused.
    static constexpr int kLadoMinimoZoom = 20;
    // Kinetic motion: starts above this release speed, is cut to the top speed (pixels per ms), stops
    // after this long without a step, and one step covers at most kPasoMaximoMs.
    static constexpr float kVelocidadFling = 0.1f;
    static constexpr float kVelocidadMaxima = 0.4f;
    static constexpr uint32_t kParadaSinPasoMs = 1000;
    static constexpr uint32_t kPasoMaximoMs = 300;
    // The zoom steps of ZoomIn and ZoomOut (rectangle size factors).
    static constexpr float kFactorZoomIn = 0.8f;
    static constexpr float kFactorZoomOut = 1.25f;

    TZoomScrolls() = default;
    virtual ~TZoomScrolls() = default;
    TZoomScrolls(const TZoomScrolls&) = delete;
    TZoomScrolls& operator=(const TZoomScrolls&) = delete;

    // ---- Operations on the view (empty here)
    virtual void OnBeforeZoom() {}
    virtual void OnZoomRectChanged(const TRectIG& /*r*/, bool /*grande*/) {}
    virtual void OnZoomRectDone(bool /*resultado*/) {}
    virtual void ScrollBy(const vector2D& /*d*/, bool /*flag*/, const uint8_t* /*opciones*/) {}
    virtual void ScrollBy3D(const vector3D& /*d*/, bool /*flag*/, const uint8_t* /*opciones*/) {}
    virtual void RotateBy(const vector2D& /*v*/, bool /*radianes*/) {}
    virtual void EndPan(bool /*repinta*/) {}
    virtual void PinchZoom(float /*factor*/, const vector2D& /*desplazamiento*/, float /*angulo*/) {}
    virtual void SetViewRect() {}
    virtual void UpdateContentRect() {}
    virtual void OnSelectionRectChanged(const TRectIG& /*r*/) {}
    virtual void OnSelectionRectDone(const TRectIG& /*r*/, const TPointIG& /*p*/) {}
    virtual void ZoomBy(float /*factor*/, const uint8_t* /*opciones*/) {}
    virtual void OnHook1() {}
    virtual void OnHook2() {}
    virtual bool ScreenToWorld(const vector2D& p, vector2D& out) = 0;
    virtual bool WorldToScreen(const vector2D& w, vector2D& out) = 0;
    virtual bool WorldToScreenRounded(const vector2D& w, TPointIG& out) = 0;
    virtual void OnZoomToRect(const TRectIG& /*r*/) {}
    virtual void SetView(const vector3D& /*w*/, const TPointIG* /*pantalla*/, float /*escala*/,
                         const uint8_t* /*opciones*/) {}
    virtual TDibIG* GetCenterImage() { return nullptr; }

    // ---- Gestures
    void OnMouseDown(int puntero, const TPointIG& p, int modo_forzado);
    // True when the view changed.
    bool OnMouseMove(int puntero, const TPointIG& p, bool pulsado, int modo_forzado, bool inercial);
    // True when the pointer moved beyond the tolerance or a kinetic motion started.
    bool OnMouseUp(int puntero, const TPointIG& p, int tolerancia, bool inercial);
    // The periodic step of the kinetic and joystick motions.
    void FlingStep(uint32_t ahora, uint32_t intervalo_minimo);
    void ComputeFlingVelocity();
    void GetPointerState(bool& pulsado, TPointIG& p, uint32_t& tick) const;

    // ---- Zoom and scroll steps
    bool ZoomToRect(const TRectIG& r, bool comprueba_tamanyo, bool llama_on_zoom_to_rect, const uint8_t* opciones,
                    bool llama_before);
    void ZoomAroundPoint(float factor, const TPointIG* p, bool llama_before);
    void ZoomIn(const TPointIG* p) { ZoomAroundPoint(kFactorZoomIn, p, true); }
    void ZoomOut(const TPointIG* p) { ZoomAroundPoint(kFactorZoomOut, p, true); }
    void ScrollPixels(int dx, int dy);
    void ScrollStep(float fraccion, float x, float y);
    // The rubber band and the joystick mark, while the pointer is down.
    void PaintOverlay(TColorIG color);
    void CallHooks(int bits);

    // ---- State
    int defaultMode = kModoNinguno;
    int pointerMode = kModoNinguno;
    bool pointerDown = false;
    bool flinging = false;
    bool reversalStop = false;
    vector2D dragStart{kSinArrastre, 0};
    vector2D lastPoint{0, 0};
    vector2D finger1{0, 0};
    vector2D finger2{0, 0};
    TPointIG anchor{0, 0};
    TRectIG zoomRect{0, 0, 0, 0};
    TRectIG selectionRect{0, 0, 0, 0};
    TRectIG contentRect{0, 0, 0, 0};
    TRectIG viewRect{0, 0, 0, 0};
    vector2D centreWorld{0, 0};
    vector2D velocity{0, 0};
    float speed = 0.0f;
    vector2D deceleration{0, 0};
    uint32_t lastStepTick = 0;
    uint32_t lastMoveTick = 0;
    uint32_t flingStartTick = 0;
    TPointIG samplePoint{0, 0};
    uint32_t sampleTick = 0;
    bool sampleDown = false;
    IDC* overlayDC = nullptr; // not owned
    bool drawRectDirect = false;

protected:
    bool HayArrastre() const { return dragStart.x != kSinArrastre; }
    // Moves contentRect by a movement (truncated).
    void MueveContenido(const vector2D& d);
    // Stops the kinetic motion and ends the pan.
    void ParaMovimiento();
};
