// IDC: clipping at the horizon for 2D code that draws a 3D scene in software (see idc.h). Points behind
// the viewer have no screen position; they are moved onto the bottom row along the line toward a
// visible neighbour, so that outlines and segments stay closed on screen.
#include <cmath>

#include "graphics/idc.h"

void IDC::ClipToHorizon(TPointIG& p, const TPointIG& q, int y) {
    if (p.x == q.x) {
        p.y = y;
        return;
    }
    if (p.y == q.y) return;
    p.x = int32_t(float(q.x) + float(y - q.y) * float(p.x - q.x) / float(p.y - q.y));
    p.y = y;
}

bool IDC::ProjectSegment(const vector3D& a, const vector3D& b, TPointIG& outA, TPointIG& outB) const {
    if (!perspective3d) {
        outA = TPointIG(int32_t(a.x), int32_t(a.y));
        outB = TPointIG(int32_t(b.x), int32_t(b.y));
        return true;
    }
    // The homogeneous weight rides in z.
    if (a.z < 0 && b.z < 0) return false;
    if (a.z != 0) outA = TPointIG(int32_t(a.x / a.z), int32_t(a.y / a.z));
    if (b.z != 0) outB = TPointIG(int32_t(b.x / b.z), int32_t(b.y / b.z));
    const bool va = a.z > 0, vb = b.z > 0;
    if (!va && !vb) return false;
    const int fila = GetClientRect().bottom;
    if (!va) ClipToHorizon(outA, outB, fila);
    if (!vb) ClipToHorizon(outB, outA, fila);
    return true;
}

void IDC::ClipPolygonToHorizon(int& n, int y, bool closed, TPointIG* pts, uint8_t* visible, bool mayInsert) {
    if (n < 1 || !pts || !visible) return;
    if (!closed)
        for (int i = 0; i < n; ++i)
            if (visible[i] && pts[i].y > y) visible[i] = 0;
    bool insertado = false;
    for (int i = 0; i < n; ++i) {
        if (visible[i]) continue;
        const int prev = i > 0 ? i - 1 : (closed ? n - 1 : -1);
        const int next = i < n - 1 ? i + 1 : (closed ? 0 : -1);
        const bool vp = prev >= 0 && prev != i && visible[prev];
        const bool vn = next >= 0 && next != i && visible[next];
        if (vp && vn && closed) {
            TPointIG a = pts[i], b = pts[i];
            ClipToHorizon(a, pts[prev], y);
            ClipToHorizon(b, pts[next], y);
            if (mayInsert && !insertado) {
                insertado = true;
                for (int k = n; k > i + 1; --k) {
                    pts[k] = pts[k - 1];
                    visible[k] = visible[k - 1];
                }
                pts[i] = a;
                pts[i + 1] = b;
                visible[i + 1] = 0;
                ++n;
                ++i; // the inserted point is already on the row
            } else {
                pts[i] = TPointIG((a.x + b.x) / 2, (a.y + b.y) / 2);
            }
        } else if (vp) {
            ClipToHorizon(pts[i], pts[prev], y);
        } else if (vn) {
            ClipToHorizon(pts[i], pts[next], y);
        } else {
            pts[i].y = y;
        }
    }
}

void IDC::ProjectPointList(int& n, int y, bool closed) {
    if (n < 1 || n > bufPointsMax || n > bufAuxMax || !bufPoints || !bufAux) return;
    ClipPolygonToHorizon(n, y, closed, bufPoints.get(), bufAux.get(), closed && n < bufPointsMax && n < bufAuxMax);
}
