// IDCcoord: the geographic drawing context. Its world is the plane of one stock projection
// (projection.h); geographic points go through that projection and then through the world-to-screen
// transform of TInterfaceGraficoCVAR (graphics/cvar_interface.h). The map viewer derives its map
// contexts from it and sets the projection, the scale and the transforms; polylines, waypoints and
// the other data objects draw on it.
#pragma once

#include <cstdint>

#include "geodesy/point.h"
#include "geodesy/projection.h"
#include "graphics/cvar_interface.h"

// Owned by the viewer (or a test); one thread at a time.
class IDCcoord : public IDCvar {
public:
    IDCcoord() = default;
    ~IDCcoord() override = default;
    using IDCvar::cvar;

    // The view's projection: a code of the stock registry, 0 none.
    void SetProyeccion(uint16_t codigo);
    virtual uint16_t GetProyeccionId() { return codigo_; }
    // Pixels per metre of the view (per world unit); the viewer keeps its own.
    float GetScale() override { return escala_; }
    void SetScale(float escala) { escala_ = escala; }

    // A geographic point to the screen: projected into the view's plane, then converted; false when
    // there is no projection, the projection fails or the conversion does.
    bool cvar(const TPuntoCoord& p, TPointIG& out);

    // A geographic point to an integer screen point; false when it cannot be projected. No flag
    // changes the answer yet.
    bool GeoToScreen(const TPuntoCoord& p, TPointIG& out, int /*flags*/ = 0) { return cvar(p, out); }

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
    void SetPanning(bool on);
    // The screen row whose scale a whole file is judged by: the middle row.
    int FilaReferencia() const { return int(GetClientRect().Height() / 2); }

    // Lines drawn smoothed where the drawing allows it.
    bool antialias_lineas = false;
    // 3D line drawings made during the current paint (the viewer resets it).
    int32_t lineas3D = 0;

private:
    uint16_t codigo_ = 0;
    float escala_ = 1.0f;
    int tipo_ = kTipoPlano;
    float factor_resolucion_ = 1.0f;
    bool modo_rapido_ = false;
    bool panning_ = false;
    uint32_t inicio_panning_ = 0; // tick of the start of the panning
};
