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

    // Lines drawn smoothed where the drawing allows it.
    bool antialias_lineas = false;
    // 3D line drawings made during the current paint (the viewer resets it).
    int32_t lineas3D = 0;

private:
    uint16_t codigo_ = 0;
    float escala_ = 1.0f;
};
