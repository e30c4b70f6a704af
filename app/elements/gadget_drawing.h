// Drawing helpers the compass, the guidance gadgets and the sky plot share: rectangles of an element's
// box, a bitmap's size and a bitmap drawn scaled and turned about its centre. Header only; UI thread.
#pragma once

#include <cmath>

#include "app/uiengine/element_base/element.h"
#include "graphics/dib.h"
#include "graphics/idc.h"
#include "graphics/matrix.h"

namespace gadgets {

// The element's rectangle for a paint at the parent's origin (x, y).
inline TRectIG OuterBox(const TPDAUIEngineElement& e, int x, int y) {
    return TRectIG(x + e.left, y + e.top, x + e.left + e.width, y + e.top + e.height);
}

// The outer box less the border and the paddings on each side.
inline TRectIG ContentBox(const TPDAUIEngineElement& e, int x, int y) {
    const TRectIG o = OuterBox(e, x, y);
    const TPDAUIEngineBorder& b = e.border[kStateNormal];
    return TRectIG(o.left + b.LeftWidth() + e.padding.leftPixels, o.top + b.TopWidth() + e.padding.topPixels,
                   o.right - b.RightWidth() - e.padding.rightPixels,
                   o.bottom - b.BottomWidth() - e.padding.bottomPixels);
}

inline int BitmapWidth(const TDibIG& b) {
    return b.Width();
}

inline int BitmapHeight(const TDibIG& b) {
    return b.AHeight();
}

// A finite number, else the fallback (field values may be NaN or infinite).
inline double Finite(double v, double fallback = 0.0) {
    return std::isfinite(v) ? v : fallback;
}

// A double brought into the range of int (truncated toward zero).
inline int ToInt(double v) {
    if (!std::isfinite(v)) return 0;
    if (v > 2e9) return 2000000000;
    if (v < -2e9) return -2000000000;
    return int(v);
}

// Draws the whole bitmap scaled into dst, turned by angle radians about dst's centre, opaque.
inline void DrawRotated(IDC& dc, const TRectIG& dst, TDibIG& bitmap, float angle) {
    const int w = BitmapWidth(bitmap), h = BitmapHeight(bitmap);
    if (w <= 0 || h <= 0 || dst.right <= dst.left || dst.bottom <= dst.top || !std::isfinite(angle)) return;
    const TRectIG src(0, 0, w, h);
    TMatriz3RodAdv rotation(dst, src, angle);
    TAdvStetchDIBitsData data;
    data.flags = TAdvStetchDIBitsData::kAlpha;
    data.alpha = 255;
    data.matrix = &rotation;
    dc.StretchDIBits_Adv(dst, src, bitmap, &data);
}

// Copies part of a bitmap into dst (plain copy, scaled).
inline void DrawPart(IDC& dc, const TRectIG& dst, const TRectIG& src, TDibIG& bitmap) {
    if (dst.right <= dst.left || dst.bottom <= dst.top || src.right <= src.left || src.bottom <= src.top) return;
    dc.StretchDIBits(dst, src, bitmap, IDC::kRopCopia);
}

} // namespace gadgets
