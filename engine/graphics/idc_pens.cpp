// The drawing context's pens, brushes, text colours and modes, and the device's drawing with them (see
// idc.h). The device draws its shapes with a rasterizer over its pixels set to the selected device pen
// and brush; with none selected it draws as a new device does, with a black one-pixel pen and a white
// brush.
#include <algorithm>

#include "graphics/gdi_objects.h"
#include "graphics/idc.h"
#include "graphics/idc_base3d.h"
#include "graphics/line_styles.h"
#include "graphics/rasterizer16.h"
#include "platform/device_text.h"

namespace {

// Doubles as the "no colour" value of the brush: RestorePen puts it in the pen cache and
// RestoreBrush in brush_color.
constexpr uint32_t kSinColorPluma = 0xFFFFFFFFu;
// Quick grey level up to which a colour moved off the transparent colour is lightened, not darkened.
constexpr int kGrisClaro = 128;
constexpr int kAclarado = 50;
constexpr float kOscurecido = 0.8f;

bool EsExtendido(int style) {
    return (style >= IDC::kEstiloExtendidoMin && style <= IDC::kEstiloExtendidoMax) || style == IDC::kEstiloBorde;
}

} // namespace

// Keeps a drawn colour from coinciding with the transparent one. Only the low 24 bits are
// compared, so with transparent_color 0x000000FF a colour of 0xFF0000FF still counts as equal and
// is moved. A transparent_color of -1 means there is none, and the colour passes unchanged.
TColorIG IDC::GetValidColor(TColorIG colour, bool check) const {
    if (!check || transparent_color == -1) return colour;
    if ((uint32_t(transparent_color) & 0x00FFFFFFu) != (colour.col & 0x00FFFFFFu)) return colour;
    if (colour.MediaGrisQuick() <= kGrisClaro)
        colour.SumaPor(kAclarado);
    else
        colour.MultiplicaPor(kOscurecido);
    return colour;
}

// ---- Pens ----------------------------------------------------------------------------------------------

void IDC::SetPen(TColorIG colour, int width, int style, TDibIG* pattern, bool flag) {
    if (style == 0 && !pattern_cache) colour = GetValidColor(colour, true);
    bool extendido;
    // Without a 3D context an extended style is set aside, except kEstiloDobleAlterno over a
    // rasterizer, which is passed on as an ordinary line style. With a 3D context only the first
    // two of the range are set aside, and only when the caller asks through flag.
    if (!UsandoIDC3D())
        extendido = EsExtendido(style) && !(style == TRasterizerZVK16::kEstiloDobleAlterno && rasterizer);
    else
        extendido = flag && (style == kEstiloExtendidoMin || style == kEstiloExtendidoMin + 1);
    // From here on an extended pen is a style 0 pen: the minimum width, the cache and the drawing
    // target all see 0, and only extended_line_style remembers what was asked.
    if (extendido) {
        extended_line_style = style;
        style = 0;
    } else {
        extended_line_style = 0;
    }
    width = std::max(width, TStandardIDCStyles::GetInstance().GetStyleMinWidth(style));
    // The comparison uses the reduced style and the raised width, as the cache stores them.
    // extended_line_style is already updated by now, so a change between two extended styles
    // survives this return. A 3D context is given its pen again on each call.
    if (!UsandoIDC3D() && colour == pen_color_cache && width == pen_width_cache && style == pen_style_cache &&
        pattern == pattern_cache)
        return;
    pen_color_cache = colour;
    pen_width_cache = width;
    pen_style_cache = style;
    pattern_cache = pattern;
    if (UsandoIDC3D()) {
        // The standard bitmap replaces only the local pointer. pattern_cache was filled before and
        // keeps what the caller passed.
        if (!pattern && style != 0) pattern = TStandardIDCStyles::GetInstance().GetStyleBitmap(style, width);
        idc3d->SetPen(colour, width, style, pattern, brush_color);
    } else if (rasterizer) {
        rasterizer->SetPenColor(colour);
        rasterizer->SetLineWidth(width);
        rasterizer->SetLineStyle(style);
    } else {
        RestorePenDispositivo();
        // Without a device the pen could not be selected: it is not kept.
        if (!hdc) return;
        pen_own = std::make_unique<TDevicePen>(colour, width, style);
        pen_sel = pen_own.get();
    }
}

// A 3D context or rasterizer gets the pen's values through the other SetPen, and its fill as a
// brush. On the device the pen object's own device_pen is selected without taking ownership, so
// that object must outlive the selection.
void IDC::SetPen(TPenIG& pen, int) {
    if (UsandoIDC3D() || rasterizer) {
        SetPen(pen.color, pen.width, pen.style, pen.pattern, pen.extended_style);
        if (pen.HasFill()) SetBrush(pen.fill_color);
        return;
    }
    pen.Prepare();
    if (pen.device_pen.get() == pen_sel) return;
    RestorePenDispositivo();
    if (hdc) pen_sel = pen.device_pen.get();
}

// pen_sel may point at pen_own, so both go together. The caches are left alone because SetPen has
// already stored the new pen there when it calls this.
void IDC::RestorePenDispositivo() {
    pen_sel = nullptr;
    pen_own.reset();
}

// Besides dropping the device pen, this spoils the cache, so that the next SetPen is not taken for
// a repeat and skipped.
void IDC::RestorePen() {
    if (rasterizer) rasterizer->SetLineStyle(0);
    RestorePenDispositivo();
    pen_color_cache = TColorIG(kSinColorPluma);
    pen_style_cache = -1;
    pen_width_cache = -1;
    pattern_cache = nullptr;
}

// ---- Brushes -------------------------------------------------------------------------------------------

void IDC::SetBrush(TColorIG colour, int) {
    colour = GetValidColor(colour, true);
    if (UsandoIDC3D()) {
        brush_color = colour;
        idc3d->SetBrushPattern(&colour, nullptr, 0);
    } else if (rasterizer) {
        brush_color = colour;
        rasterizer->SetBrushColor(colour);
        rasterizer->SetBrushPattern(nullptr);
    } else {
        // The colour alone is not enough: brush_color is also set while a rasterizer or 3D context
        // is in use, and without a device, when no device brush gets selected.
        if (colour == brush_color && brush_sel) return;
        RestoreBrushDispositivo();
        brush_color = colour;
        if (!hdc) return;
        brush_own = std::make_unique<TDeviceBrush>(colour);
        brush_sel = brush_own.get();
    }
}

void IDC::SetHatchBrush(TColorIG colour, int style) {
    if (UsandoIDC3D()) {
        brush_color = style == 0 ? GetValidColor(colour, true) : colour;
        idc3d->SetBrushPattern(&brush_color, PatronTrama(style), style);
        return;
    }
    SetBrush(colour);
    if (style != 0 && rasterizer) {
        // SetBrush may have moved the colour off the transparent one and has cleared the pattern.
        // A hatch takes the colour as given, so it is set again before the pattern.
        rasterizer->SetBrushColor(colour);
        rasterizer->SetBrushPattern(PatronTrama(style));
    }
}

// Only a solid brush, style 0, has its colour moved off the transparent one. On the device the
// brush object keeps ownership of device_brush, which must stay alive while selected.
void IDC::SetBrush(TBrushIG& brush, int) {
    TColorIG c = brush.style == 0 ? GetValidColor(brush.color, true) : brush.color;
    if (UsandoIDC3D()) {
        brush_color = c;
        idc3d->SetBrushPattern(&c, brush.Pattern(), brush.style);
    } else if (rasterizer) {
        brush_color = c;
        rasterizer->SetBrushColor(c);
        rasterizer->SetBrushPattern(brush.Pattern());
    } else {
        brush.Prepare();
        if (brush.device_brush == brush_sel) return;
        RestoreBrushDispositivo();
        if (!hdc) return;
        brush_sel = brush.device_brush;
        brush_color = c;
        // Set straight on the device, so neither bk_opaque nor a rasterizer's background mode
        // changes with it.
        if (brush.style != 0) orvan_platform::SetBkMode(hdc, orvan_platform::kBkTransparent);
    }
}

void IDC::SetBrushOrg(const TPointIG& p) {
    if (!UsandoIDC3D() && rasterizer) rasterizer->SetBrushOrg(p);
}

void IDC::SetBkColor_from_Brush() {
    SetBkMode(orvan_platform::kBkOpaque);
    SetBkColor(brush_color);
}

// As with the pen, brush_sel may point at brush_own, so the two are cleared together; brush_color
// stays.
void IDC::RestoreBrushDispositivo() {
    brush_sel = nullptr;
    brush_own.reset();
}

void IDC::RestoreBrush() {
    if (rasterizer) rasterizer->SetBrushPattern(nullptr);
    RestoreBrushDispositivo();
    brush_color = TColorIG(kSinColorPluma);
}

// ---- Colours and modes ---------------------------------------------------------------------------------

void IDC::SetTextColor(TColorIG colour) {
    text_color = colour;
    // The 3D context takes its text colour with each text the font renderer draws.
    if (!UsandoIDC3D()) orvan_platform::SetTextColor(hdc, colour.col);
}

// Unlike the text colour, this reaches the device even when a 3D context is in use.
void IDC::SetBkColor(TColorIG colour) {
    bk_color = colour;
    if (rasterizer) rasterizer->SetBkColor(colour);
    orvan_platform::SetBkColor(hdc, colour.col);
}

// The result is the device's own; bk_opaque follows the mode only while a font draw callback is
// installed.
int IDC::SetBkMode(int mode) {
    if (rasterizer) rasterizer->SetBKTransparent(mode == orvan_platform::kBkTransparent);
    if (font_callbacks.draw) bk_opaque = mode != orvan_platform::kBkTransparent;
    return orvan_platform::SetBkMode(hdc, mode);
}

void IDC::SetTextAlign(int flags) {
    text_align = flags;
    if (!UsandoIDC3D()) orvan_platform::SetTextAlign(hdc, uint32_t(flags));
}

// ---- Drawing on the device -----------------------------------------------------------------------------

void IDC::PreparaRasterDispositivo(TRasterizerZVK16s& r) const {
    if (pen_sel) {
        r.SetPenColor(pen_sel->color);
        // A pen of width 0 still draws a one-pixel line.
        r.SetLineWidth(std::max(pen_sel->width, 1));
        r.SetLineStyle(pen_sel->style);
    } else {
        r.SetPenColor(TColorIG(0u));
    }
    if (brush_sel && brush_sel->hollow) {
        // A hollow brush is expressed as a special pattern, so no brush colour is needed.
        r.SetBrushPattern(TRasterizerZVK16::kPatronHueco);
    } else {
        r.SetBrushColor(brush_sel ? brush_sel->color : TColorIG(0x00FFFFFFu));
        r.SetBrushPattern(nullptr);
    }
}

// Draws through a rasterizer limited to the area the points can touch: their bounding box widened
// by the margin, the pen width and two pixels. An empty list draws nothing, and a negative margin
// counts as 0.
void IDC::DibujaPuntosDispositivo(const TPointIG* pts, int n, int margin,
                                  const std::function<void(TRasterizerZVK16s&)>& draw) {
    if (!pts || n < 1) return;
    // The bounds are kept in 64 bits so that adding the margin to extreme coordinates cannot
    // overflow.
    int64_t l = pts[0].x, t = pts[0].y, r = l, b = t;
    for (int i = 1; i < n; ++i) {
        l = std::min<int64_t>(l, pts[i].x);
        t = std::min<int64_t>(t, pts[i].y);
        r = std::max<int64_t>(r, pts[i].x);
        b = std::max<int64_t>(b, pts[i].y);
    }
    const int64_t m = int64_t(std::max(margin, 0)) + (pen_sel ? pen_sel->width : 1) + 2;
    // Half the 32-bit range on each side keeps the width and height of the rectangle within an
    // int32_t too.
    auto limita = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
    // For points (10,20) and (30,25), margin 0 and a pen of width 3, m is 5 and the rectangle is
    // 5,15,36,31.
    TRectIG changed(limita(l - m), limita(t - m), limita(r + m + 1), limita(b + m + 1));
    DibujaEnDispositivo(changed, [&](TRasterizerZVK16s& raster) {
        // The selected pen and brush go in first, so the draw callback can still override them.
        PreparaRasterDispositivo(raster);
        draw(raster);
    });
}
