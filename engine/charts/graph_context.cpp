// The linear mapping of the profile graphs' drawing context.
#include "charts/graph_context.h"

#include <cmath>

// Maps world points to pixels and back with one scale per axis and a vertical offset; the pixel
// form builds on the double one, and the drawing helpers convert their points first and draw even
// when the conversion reports a non-finite result.
bool IDCgraficas::cvar(const vector2D& p, vector2D& out) {
    out = vector2D(double(escalaX) * p.x, double(escalaY) * p.y + double(origenY));
    return std::isfinite(out.x) && std::isfinite(out.y);
}

bool IDCgraficas::cvar(const vector2D& p, TPointIG& out) {
    vector2D d;
    bool ok = cvar(p, d);
    out.x = APixel(d.x, ok);
    out.y = APixel(d.y, ok);
    return ok;
}

bool IDCgraficas::cvar_inv(const TPointIG& p, vector2D& out) {
    // A zero scale has no inverse; out is then left as it was.
    if (escalaX == 0.0f || escalaY == 0.0f) return false;
    out = vector2D(double(p.x) / double(escalaX), (double(p.y) - double(origenY)) / double(escalaY));
    return true;
}

void IDCgraficas::MoveToMundo(const vector2D& p) {
    TPointIG q;
    cvar(p, q);
    MoveTo(q);
}

void IDCgraficas::LineToMundo(const vector2D& p) {
    TPointIG q;
    cvar(p, q);
    LineTo(q);
}

void IDCgraficas::LineMundo(const vector2D& a, const vector2D& b) {
    TPointIG p, q;
    cvar(a, p);
    cvar(b, q);
    Line(p, q);
}
