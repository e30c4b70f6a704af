// IDCgraficas: the drawing context of profile graphs, a linear world-to-pixel mapping with one scale per
// axis and a vertical offset. The profile painter (profile_graph.h) owns one and draws through it.
#pragma once

#include <cstdint>

#include "graphics/cvar_interface.h"

// World x maps to escalaX x; world y (growing downwards like screen rows) to escalaY y + origenY. There is
// no horizontal offset: callers add the left margin in world units. The layout fields are written by the
// painter during its layout. Owned by its painter; user-interface thread only.
class IDCgraficas : public IDCvector2D {
public:
    IDCgraficas() = default;

    using IDCvector2D::cvar;
    using IDCvector2D::cvar_inv;
    // Graphs do not use the projection interface's scale.
    float GetScale() override { return 0.0f; }
    // Computed in double precision; the pixel form truncates toward zero (clamped like every context).
    bool cvar(const vector2D& p, vector2D& out) override;
    bool cvar(const vector2D& p, TPointIG& out) override;
    // Pixel to world; the vertical offset is removed too, so that cvar_inv undoes cvar.
    bool cvar_inv(const TPointIG& p, vector2D& out) override;

    // Drawing in world units through cvar.
    void MoveToMundo(const vector2D& p);
    void LineToMundo(const vector2D& p);
    void LineMundo(const vector2D& a, const vector2D& b);

    int32_t ancho = 0; // drawing area, pixels (set by the owner)
    int32_t alto = 0;
    float escalaY = 1.0f; // pixels per world unit
    float escalaX = 1.0f;
    float origenY = 0.0f;     // pixel row of world y 0
    float escalaFija = 0.25f; // both scales when the painter does not fit the graph to the area
    int32_t altoLinea = 1;    // height of "W" in the current font
    int32_t filaNombres = 1;  // pixel row of the point names
    int32_t filaRegla = -1;   // pixel row of the double rule under the title (style 4)
};
