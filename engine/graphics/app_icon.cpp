// The application icon's badge (see app_icon.h).
#include "graphics/app_icon.h"

#include <algorithm>

#include "graphics/idc.h"

namespace {

// The badge's font is 13/16 of the smaller side, computed in single precision.
constexpr float kFuenteBadge = 0.0625f * 13.0f;
// The circle's radius is this part of the half-diagonal of the text.
constexpr float kRadioBadge = 0.9f;
constexpr int kBkTransparente = 1;
const char kCaraBadge[] = "Arial";

} // namespace

TAppIcon& TAppIcon::GetThis() {
    static TAppIcon icono;
    return icono;
}

void TAppIcon::Pinta_IconoBadgeNumber(IDC& dc, const TRectIG& rect, const char* text, TColorIG colour, bool smooth) {
    const int s = std::min(rect.Width(), rect.Height());
    dc.SetTextColor(TColorIG(255, 255, 255));
    dc.SetBkColor(colour);
    dc.SetBkMode(kBkTransparente);
    dc.SetFont(kCaraBadge, int(float(s) * kFuenteBadge), 0, 0, 0, 1, false, false, 0.0f);
    const TSizeIG t = dc.GetTextExtent(text ? text : "", -1, 0);
    TRectIG caja = rect;
    caja.Resize_Center(t.cx, t.cy);
    const TPointIG centro = caja.Centro();
    const int radio = int(kRadioBadge * float(TPointIG(t.cx / 2, t.cy / 2).LengthInt()));
    DrawCircle(dc, centro, radio, colour, smooth);
    dc.DrawTextA(text, -1, caja, 0, 0);
}

void TAppIcon::DrawCircle(IDC& dc, const TPointIG& centre, int radius, TColorIG colour, bool smooth) {
    dc.SetBrush(colour);
    dc.CircleSolid(centre, float(radius), smooth);
}
