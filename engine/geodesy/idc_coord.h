// IDCcoord: the geographic drawing context. It owns the view's projection (projection.h) and the 3D
// camera fields; geographic points go through that projection into projected metres and then through
// the world-to-screen transforms of TInterfaceGraficoCVAR (graphics/cvar_interface.h), which the map
// view context (viewer/map_view_context.h) builds from the camera. It also answers the per-row and
// per-point scales of a perspective view, the visibility of geographic rectangles, the part of the
// ground the view shows and the moving map's automatic scale. Polylines, waypoints, tracks and the
// other data objects draw on it.
//
// Method and limits: the plan view (mode 0) maps the projected plane affinely; the perspective view
// (mode 1) maps the ground plane z = 0 projectively (3x3 W); the 3D view (mode 2) maps 3D points
// through the 4x4 A. Screen positions are doubles; integer positions are rounded as the interface's
// integer conversions round (v + 0.5 toward zero), and a result that is not finite or lies beyond
// +-2^30 pixels is clamped to that range and answered false. The per-row
// scale is linear in the row between the sky band and the bottom row, measured once per view change
// on two 100-pixel spans (great-circle metres), so it carries the projection's scale factor too.
#pragma once

#include <cstdint>
#include <memory>

#include "base/vectors.h"
#include "geodesy/geodesy_settings.h"
#include "geodesy/point.h"
#include "geodesy/projection.h"
#include "geodesy/rect_coord.h"
#include "graphics/cvar_interface.h"
#include "graphics/matrix.h"

class TAltServer; // model/interfaces/alt_server.h: the viewer's altitude provider
class TDibIG;

// Owned by the viewer (or a test); user-interface thread only.
class IDCcoord : public IDCvar {
public:
    // Sentinels of failed conversions.
    static constexpr double kPantallaFallida = -10000.0;
    // Replaced projections kept alive for objects that still refer to them.
    static constexpr int kMaxProyeccionesAnteriores = 10;
    // Rows the visible-ground search moves down when a far corner misses the ground.
    static constexpr int kPasoBusquedaSuelo = 10;
    // The largest pixels-per-metre a 3D point may have, and the floor of the scales.
    static constexpr float kEscalaPuntoMaxima = 3.0f;
    static constexpr float kEscalaPuntoMinima = 1e-6f;
    static constexpr float kEscalaFilaMinima = 1e-5f;

    IDCcoord();
    ~IDCcoord() override;
    using IDCvar::cvar;

    // ---- Projection
    // The projection when set and defined, else null.
    TProyeccion* GetProyeccion();
    // The projection's short code; 0 when none or undefined.
    virtual uint16_t GetProyeccionId() { return GetProyeccion() ? codigo_ : 0; }
    // Nothing when equal to the current one; else a copy (lat/long in metres) becomes the projection
    // and the replaced one is kept (the oldest kept one deleted first when ten are kept).
    void SetProyeccion(const TProyeccion& p);
    // The same with an entry of the stock registry.
    void SetProyeccion(uint16_t codigo);
    void BorraProyeccion();
    int ProyeccionesAnteriores() const { return anteriores_.Count(); }
    // Kept projection i, oldest first (null outside the list).
    const TProyeccion* ProyeccionAnterior(int i) const { return anteriores_.Existe(i) ? anteriores_[i] : nullptr; }
    // Projected metres of a geographic point; false when the point is unset or there is no projection.
    bool ProyectaPunto(const TPuntoCoord& p, vector3D& out);

    // ---- Geographic to screen and back
    bool GeoToScreenReal(const TPuntoCoord& p, double& x, double& y);
    bool GeoToScreenE(const TPuntoCoordE& p, double& x, double& y);
    // Rounded to whole pixels (clamped, see above). No flag changes the answer.
    bool GeoToScreen(const TPuntoCoord& p, TPointIG& out, int flags = 0);
    bool cvar(const TPuntoCoord& p, TPointIG& out) { return GeoToScreen(p, out); }
    // Homogeneous screen point (x, y, w) before the division; on failure (-10000, -10000, 1).
    bool GeoToScreenD(const TPuntoCoord& p, vector3D& out);
    // The ground point under a screen point: within 200 degrees of longitude and 92 of latitude, else
    // false with the point unset.
    bool ScreenToGeoD(double x, double y, TPuntoCoord& out);
    bool ScreenToGeo(const TPointIG& p, TPuntoCoord& out) { return ScreenToGeoD(p.x, p.y, out); }
    // The camera target unprojected; unset without a projection.
    TPuntoCoord GetTargetGeo();

    // ---- Scales
    float GetScale() override { return escala_; }
    void SetScale(float escala) { escala_ = escala; }
    // 1 / GetScale, or 0 when the scale is below 1e-5.
    float GetInverseScale();
    // Plan view: the scale; else the row scale at the point's row, -1 when it cannot be placed.
    float GetScaleAt(const TPuntoCoord& p);
    float GetScaleAt(int /*x*/, int y) override { return GetRowScale(y); }
    int GetMetresPer256Px(int row);
    float GetRowScale(int row) override;
    int32_t GetRowScaleFx(int row) override;
    uint32_t GetRowScaleFxU(int row) override;
    int GetRowScaleShift() override { return rowScaleShift; }
    float GetPointScale(double x, double y, double z, int row) override;
    int32_t GetMetresPerPixelFx(double x, double y, double z, int row, int& shift) override;
    // Pixels per metre that puts the camera at distance d, and back (see the top of the file).
    float ScaleForDistance(float d);
    float DistanceForScale(float s);
    // The moving map's scale for a speed (m/s), -1 when none applies; flight is set in the flight
    // modes far from the target. d1..d3 are the follow's candidate distances.
    float AutoZoomScale(float speed, bool& flight, float d1, float d2, float d3, float escalaMapa);
    // Recomputes the per-row scale parameters from the current transforms.
    void UpdateRowScale();

    // ---- Visibility and the visible ground
    bool IsRectVisible(const TRectCoord& r);
    bool UpdateVisibleGround();
    bool UpdateVisibleGroundRange(float a, float b);

    // ---- Drawing helpers
    // Draws the bitmap scaled by "Wpt_Icon_Scale" and the screen scale, centred on the point; returns
    // the drawn width.
    int PintaIconoEscalado(IDC& dc, const TPointIG& p, TDibIG& bmp, bool limita32, int minimo);

    // ---- Filled by the map view context
    virtual float GetPitch() { return 0.0f; }
    virtual void InvalidateView(const uint8_t* /*opciones*/) {}
    virtual void RepaintView(const uint8_t* /*opciones*/) {}
    // The rectangle the view is computed in: the client rectangle here.
    virtual TRectIG GetDrawRect() { return GetClientRectV(); }
    // The view settings (read once per view change by the context).
    TAjustesVistaGeo AjustesVista() { return AjustesGeodesia().AjustesVista(); }

    // Kinds of context: plain, and the 3D one whose elements are fitted to the ground and whose drawing
    // passes are bracketed by Inicia_Pasada3D and Termina_Pasada3D.
    static constexpr int kTipoPlano = 0;
    static constexpr int kTipo3D = 2;
    int Tipo() const { return tipo_; }
    void SetTipo(int tipo) { tipo_ = tipo; }
    virtual void Inicia_Pasada3D() {}
    virtual void Termina_Pasada3D() {}
    // Pixel sizes of symbols, labels and circles are multiplied by it (large screens, prints).
    float GetResolutionFactor() const { return factor_resolucion_; }
    void SetResolutionFactor(float f) { factor_resolucion_ = f; }
    // The view's quick drawing (while zooming) and its panning state, set by the viewer; busy data
    // elements draw less or nothing while they are on.
    bool ModoRapido() const { return modo_rapido_; }
    void SetModoRapido(bool on) { modo_rapido_ = on; }
    // Panning counts as over kPanningMaximoMs after it began, whatever the viewer says (a lost release).
    static constexpr uint32_t kPanningMaximoMs = 20000;
    bool IsPanning() override;
    virtual void SetPanning(bool on);
    // The screen row whose scale a whole file is judged by: the middle row.
    int FilaReferencia() const { return int(GetClientRect().Height() / 2); }

    // Lines drawn smoothed where the drawing allows it.
    bool antialias_lineas = false;
    // 3D line drawings made during the current paint (the viewer resets it).
    int32_t lineas3D = 0;
    // The single-pass switch of vector map painting: 0 both passes; 1 areas only, in one pass; 2 lines
    // and the areas of layers with area flags.
    int una_pasada = 0;
    // The view's zoom factor: vector map painting multiplies the view's ground distance per pixel by it
    // before choosing a level (1.0 plain).
    float factor_zoom = 1.0f;
    // The cache-only state: while on, map cells are taken from the caches only and never read from
    // their files (vector map painting then tries a coarser level when none is cached).
    bool solo_cache = false;
    virtual bool SoloCeldasCache(int32_t /*fila*/, int32_t /*columna*/) const { return solo_cache; }

    // ---- Camera and view (written by the map view context)
    TAltServer* altServer = nullptr; // not owned
    vector3D camera{0, 0, 0};
    vector3D target{0, 0, 0};
    float groundUnderCamera = 0.0f;
    float cameraDistance = 0.0f;
    float farPlane = 1000.0f;
    float nearPlane = 1.0f;
    TColorIG groundColour;
    int skyBandHeight = 0;
    int skyBandHeight2 = 0;
    int fogBand1 = 0;
    int fogBand2 = 0;
    // The view matrix (camera space, its third row the depth) and the projection matrix.
    TMatriz4 viewMatrix;
    TMatriz4 projMatrix;
    // Visible ground: far-left, far-right, near-right, near-left world points.
    vector2D groundQuad[4];
    TRectIGd groundQuadBox;
    TRectCoord visibleArea;
    vector3D groundBottomCentre{0, 0, 0};
    float groundRangeA = 0.0f;
    float groundRangeB = 0.0f;
    // Per-row scale: pixels per metre at row y = base + y x step.
    float rowScaleBase = 0.0f;
    float rowScaleStep = 0.0f;
    int rowScaleShift = 16;
    int32_t rowScaleBaseFx = 0;
    int32_t rowScaleStepFx = 0;
    float focal = 0.0f;
    float inverseFocal = 0.0f;
    int32_t inverseFocalFx = 0;

protected:
    // True once after IsPanning cleared a panning flag that was on too long.
    bool TomaPanningForzado() {
        const bool r = panning_forzado_;
        panning_forzado_ = false;
        return r;
    }
    // Near and far planes from the camera height above the base elevation (modes 1 and 2).
    void UpdateNearFar(float base);
    // The quad's box and its geographic area.
    void GuardaCajaSuelo();

private:
    // Screen point of projected metres (z used in mode 2); false and -10000 on failure.
    bool MundoAPantalla(const vector3D& w, double& x, double& y);
    // Homogeneous screen point (x, y, w) of projected metres; false when not finite.
    bool GeoToScreenHomogeneo(const vector3D& w, vector3D& h);
    // World ground point under a screen point.
    bool PantallaASuelo(double x, double y, vector2D& out);

    std::unique_ptr<TProyeccion> proyeccion_;
    VectorP<TProyeccion> anteriores_{kMaxProyeccionesAnteriores, kMaxProyeccionesAnteriores};
    uint16_t codigo_ = 0;
    float escala_ = 1.0f;
    int tipo_ = kTipoPlano;
    float factor_resolucion_ = 1.0f;
    bool modo_rapido_ = false;
    bool panning_ = false;
    uint32_t inicio_panning_ = 0; // tick of the start of the panning
    bool panning_forzado_ = false;
};
