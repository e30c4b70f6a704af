// IDC_Orvandal: the map view drawing context. Every element paints through it, and it holds the whole
// view state of the map: scale, rotation, 3D camera, view mode, pan and zoom animations, the record of
// what the user changed by hand and the repaint request path. It is a geographic context (IDCcoord,
// geodesy/idc_coord.h) and the pointer state machine (TZoomScrolls, zoom_scrolls.h), whose operations it
// implements. IDC_RazudiRAZ is the device's form, bound to the main window. The sky band painter
// TPintorFondo3D sits beside them.
//
// The camera: the target is the point looked at (projected metres); the camera stands at the camera
// distance from it, turned by the heading (0 looks north) and tilted by the pitch (0 looks straight
// down). Scale and camera distance are one zoom: distance = (H / 2) / scale / tan(F / 2), with H the
// drawing rectangle's height and F the field of view. Every camera change rebuilds the transforms
// (RecomputeView), so screen conversions always answer the current view.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "base/time_values.h"
#include "geodesy/idc_coord.h"
#include "graphics/dib.h"
#include "viewer/zoom_scrolls.h"

struct TFogIG;

namespace orvan_platform {
class Window;
}

// Repaint options, three bytes passed by pointer (null: all defaults): byte 0 unused here, byte 1
// immediate (paint synchronously now), byte 2 suppress (record the change, request no paint).
struct TRepaintOptions {
    uint8_t unused = 1;
    uint8_t immediate = 0;
    uint8_t suppress = 0;
    const uint8_t* Bytes() const { return &unused; }
};
// The options most callers pass.
extern const TRepaintOptions kRepaintOptionsDefecto;

// Owned by the viewer; user-interface thread only.
class IDC_Orvandal : public IDCcoord, public TZoomScrolls {
public:
    // The pitch's upper limit (radians from the vertical), the nearest camera and a drag's pixels per
    // radian of rotation.
    static constexpr float kPitchMaximo = 1.39f;
    static constexpr float kDistanciaMinimaCamara = 10.0f;
    static constexpr float kPixelesPorRadian = 300.0f;
    // Drags of up to this many pixels are no user change; pans over kArrastreFinPan count at their end.
    static constexpr double kArrastreCambio = 5.0;
    static constexpr double kArrastreFinPan = 20.0;
    // Smooth centring takes this long; a zoom animation grows the scale by 0.1 % per millisecond.
    static constexpr uint32_t kDuracionMovimientoMs = 3000;
    // "Time_To_Recenter" of 0 or less means this many seconds.
    static constexpr double kRecentradoLejano = 100000.0;
    // The user-change bits of a pan (kind 1), a zoom and a rotation or tilt.
    static constexpr int kCambioPan = 1;
    static constexpr int kCambioZoom = 2;
    static constexpr int kCambioRotacion = 12;
    // Log line of Exit3D.
    static constexpr const char* kLogSalida3D = "---> Salimos del modo 3D";
    static constexpr uint32_t kPanningMaximoMs = 20000;

    IDC_Orvandal();
    ~IDC_Orvandal() override;
    IDC_Orvandal(const IDC_Orvandal&) = delete;
    IDC_Orvandal& operator=(const IDC_Orvandal&) = delete;

    using IDCcoord::cvar;
    using IDCcoord::IsPanning;

    // ---- Main table
    // Opens a 3D pass; on the OpenGL context it is fogged when fogAllowed, the setting "Use_3D_Fog" is on and
    // the horizon is on the screen (NieblaPasada), else fog is switched off. End3DPass switches it off.
    bool Begin3DPass(float depthOffset, bool fogAllowed) override;
    void End3DPass(int a = 0, int b = 0) override;
    // The fog of a 3D pass: linear, in the ground colour, from half the far plane's distance to the far plane.
    TFogIG NieblaPasada() const;
    // That fog with its distances along the line of sight turned into the depths by which the OpenGL driver
    // fogs what the view draws.
    TFogIG NieblaEnProfundidad(const TFogIG& niebla) const;
    float GetPitch() override { return pitch; }
    TRectIG GetDrawRect() override { return fixedRectOn ? fixedRect : GetClientRectV(); }
    virtual void UpdateClientSize() {}
    virtual void CenterOn(const TPuntoCoord& p, float escala);
    virtual void OnScaleChanged(double escala) { scaleCopy = escala; }
    bool IsPanning() override;
    float GetHeading() { return heading; }

    // ---- View state
    bool CanZoomIn() const { return !atZoomInLimit; }
    bool CanZoomOut() const { return !atZoomOutLimit; }
    void SetHeading(float a);
    void RotateHeading(float a) { SetHeading(heading + a); }
    void TiltBy(float a);
    void RollBy(float a) { roll += a; }
    void ClampPitch();
    void SetProjectionCentre(const TPointIG& p) { projectionCentre = p; }
    void MarkUserChange(int tipo);
    bool IsAnimating() const { return moveAnimating || zoomAnimDirection != 0; }
    bool AnimationStep();
    void CenterOnAnimated(const TPuntoCoord& p, const TPointIG& pantalla, float escala, const uint8_t* opciones,
                          int flags);
    bool GetCentreAndScale(TPuntoCoord& p, float& escala);
    bool SetCamera(int modo, const TPuntoCoord& camara, const TPuntoCoord& objetivo, float rumbo, float inclinacion);
    void Exit3D(bool a_plano);
    bool RecomputeView();
    void RefreshView() {
        UpdateClientSize();
        RecomputeView();
    }
    void UpdateCamera();
    void ScaleFromDistance();
    void DistanceFromScale();
    // The screen row of the horizon of the last RecomputeView (-100 when looking down steeply).
    int HorizonRow() const { return horizonRow_; }
    // Centres the view on a geographic rectangle at the scale that shows it whole (times 0.9 with the
    // margin); nothing for a rectangle without centre or of less than a metre each way (view_fitting.cpp).
    void ZoomToRectCoord(const TRectCoord& rect, bool margen);

    // ---- The pointer state machine's operations
    void ScrollBy(const vector2D& d, bool flag, const uint8_t* opciones) override;
    void ScrollBy3D(const vector3D& d, bool flag, const uint8_t* opciones) override;
    void RotateBy(const vector2D& v, bool radianes) override;
    void EndPan(bool repinta) override;
    void PinchZoom(float factor, const vector2D& desplazamiento, float angulo) override;
    void SetViewRect() override;
    void UpdateContentRect() override;
    void ZoomBy(float factor, const uint8_t* opciones) override;
    bool ScreenToWorld(const vector2D& p, vector2D& out) override;
    bool WorldToScreen(const vector2D& w, vector2D& out) override;
    bool WorldToScreenRounded(const vector2D& w, TPointIG& out) override;
    void SetView(const vector3D& w, const TPointIG* pantalla, float escala, const uint8_t* opciones) override;

    // ---- State
    bool clampZoom = true;
    bool atZoomOutLimit = false;
    bool atZoomInLimit = false;
    float heading = 0.0f;
    float headingOffset = 0.0f;
    float effectiveHeading = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    float minCameraDistance = kDistanciaMinimaCamara;
    TPointIG projectionCentre{0, 0};
    bool fixedRectOn = false;
    TRectIG fixedRect{0, 0, 0, 0};
    double scaleCopy = 1.0;
    TRectCoord extent;
    bool moveAnimating = false;
    uint32_t moveStartTick = 0;
    uint32_t moveLastTick = 0;
    vector2D moveVelocity{0, 0};
    vector2D movePosition{0, 0};
    vector2D moveTarget{0, 0};
    TPointIG moveTargetPoint{0, 0};
    int zoomAnimDirection = 0;
    float zoomAnimTarget = 0.0f;
    float zoomAnimCurrent = 0.0f;
    uint32_t zoomAnimLastTick = 0;
    // A glide or zoom that a timed step (AnimationStep) ended after the view was last set: the view has not
    // been given its end yet. The next CenterOnAnimated to the same point or scale sets it there.
    bool moveEndPending = false;
    bool zoomEndPending = false;
    int userChanges = 0;
    TTempsUTC recentreTime;
    bool passBegun = false;
    float passDepthOffset = 0.0f;
    // The factor the full transform was normalised by (1 / w of the target).
    double normalisation = 1.0;

private:
    // The middle of the drawing rectangle.
    TPointIG Medio();
    int horizonRow_ = -100;
};

// The device's map view context, bound to the main window. The window is invalidated through
// invalidaVentana (immediate: paint synchronously now), which its owner sets; pantallaApagada
// answers whether the screen is off (repaints are dropped then).
class IDC_RazudiRAZ : public IDC_Orvandal {
public:
    IDC_RazudiRAZ() = default;

    void BindWindow(orvan_platform::Window* ventana, void* propietario);
    orvan_platform::Window* Window() const { return hWnd; }
    void* Owner() const { return owner; }

    void InvalidateView(const uint8_t* opciones) override;
    void RepaintView(const uint8_t* opciones) override { InvalidateView(opciones); }
    void UpdateClientSize() override;
    void OnScaleChanged(double) override {}
    void OnZoomRectChanged(const TRectIG& r, bool grande) override;

    std::function<void(bool inmediato)> invalidaVentana;
    std::function<bool()> pantallaApagada;
    uint32_t lastImmediateRepaintTick = 0;

private:
    orvan_platform::Window* hWnd = nullptr; // not owned
    void* owner = nullptr;                  // not owned
};

// The sky band above the 3D horizon; held by the viewer, painted before the map in views 1 and 2.
class TPintorFondo3D {
public:
    // Background kinds.
    static constexpr int kSolido = 0;
    static constexpr int kDegradado = 1;
    static constexpr int kImagen = 2;
    static constexpr int kNocturno = 3;
    // The night colour (blue 50) and the sky images' folder under the program folder.
    static constexpr uint32_t kColorNoche = 3276800;
    static constexpr const char* kCarpetaCielo = "symbols/sky";

    int Tipo();
    // The image file the setting names: an absolute name as it is, else in the sky folder.
    static DString RutaImagen(const char* nombre);
    // Loads the image once; false when it cannot be read.
    bool CargaImagen();
    TColorIG ColorAbajo();
    TColorIG ColorArriba();
    void PintaFondo3D(IDC_Orvandal& dc);
    bool ImagenCargada() const { return cargada_; }

private:
    std::unique_ptr<TDibIG> imagen_;
    bool cargada_ = false;
    bool intentada_ = false;
    TColorIG abajo_;
    TColorIG arriba_;
};
