// The go-to arrow and the next-manoeuvre gadget (see guidance_gadgets.h).
#include "app/elements/guidance_gadgets.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/elements/gadget_drawing.h"
#include "app/elements/widget_common.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/skin/image_filters.h"
#include "app/uiengine/skin/resource_cache.h"
#include "graphics/dib.h"
#include "graphics/idc.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "settings/config.h"

namespace {

// Paints two guidance elements from global fields, the direction arrow and the manoeuvre icon,
// each reading its fields afresh at every paint. The manoeuvre gadget owns an arrow element and
// forwards Load and SetBounds to it. It calls the arrow's Paint itself when there is no icon or
// the icon goes into the corner. The arrow picks its bitmap in Load and chooses in Paint between
// that bitmap, a red copy of it and a line arrow, so without a successful Load it has no skin
// bitmap to turn.
constexpr char kImagenFlecha[] = "commonArrowGoto";
// The vector arrow: half its length is 5/12 of the content's smaller side; its head.
constexpr double kMitadFlecha = 5.0 / 12.0;
constexpr int kCabeza = 10;
constexpr float kMedioAngulo = 0.25f;
// An icon without alpha is drawn this much smaller on every side, and moved right.
constexpr int kMargenSinAlfa = 4, kDesvioSinAlfa = 3;
// The large icon keeps its natural size up to this much above the content's height.
constexpr int kHolguraAlto = 20;
// Content narrower or lower than this leaves the natural-size layout, and the icon is then scaled
// up or down to fit.
constexpr int kMinimoLado = 32;

// Null means "no usable bitmap" and sends Paint to the line arrow.
TDibIG* Flecha(TPDAUIEngineElement& e) {
    return e.imageBitmap && widgets::Drawable(*e.imageBitmap) ? e.imageBitmap : nullptr;
}

} // namespace

// ---- Go-to arrow

TGadgetArrowGoto::TGadgetArrowGoto(TUserControlHost& app) : app(app) {
    typeName = "canvas";
    // The scale is truncated, so 1.5 still gives a padding of 1.
    const int p = int(widgets::SkinScale());
    padding.leftPixels = padding.topPixels = padding.rightPixels = padding.bottomPixels = p;
}

TGadgetArrowGoto::~TGadgetArrowGoto() = default;

bool TGadgetArrowGoto::Load(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* parentElement,
                            const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (!TPDAUIEngineElement::Load(e, p, parentElement, node, stream)) return false;
    // The element's own resource context comes first; the engine's cache serves only when there is
    // none.
    TPDAUIEngineResourceCache* cache = ResourceContext();
    if (!cache && engine) cache = &engine->resources;
    // Set after the base load, so it replaces any image name the page node gave. A null bitmap
    // does not fail the load.
    image = kImagenFlecha;
    imageBitmap = cache ? cache->GetBitmap(kImagenFlecha) : nullptr;
    return true;
}

void TGadgetArrowGoto::Paint(IDC& dc, int x, int y) {
    if (width <= 0 || height <= 0) return;
    const TRectIG outer = gadgets::OuterBox(*this, x, y);
    // The background comes before the field test, so an invalid or non-finite target leaves an
    // empty box and no stale arrow.
    PaintBackground(dc, outer, nullptr, false);
    TValCampo v;
    if (!app.ReadGlobalField(CAMPO_RUMBO_OBJETIVO, v) || !v.valido || !std::isfinite(v.valor)) return;
    if (TDibIG* bitmap = Flecha(*this)) {
        // A wide box is narrowed to a centred square: 100 x 60 gives inset 20 and a 60 x 60
        // target. A box taller than wide is used whole.
        const int ow = outer.right - outer.left, oh = outer.bottom - outer.top;
        const int inset = ow > oh ? (ow - oh) / 2 : 0;
        const TRectIG dst(outer.left + inset, outer.top, outer.right - inset, outer.bottom);
        // This replaces the constructor's side paddings and stays in the element after the paint,
        // so ContentBox sees it from then on.
        padding.leftPixels = padding.rightPixels = inset;
        // Degrees when the value says so, else radians; one turn at most, so that huge values stay exact.
        const float angle = float(v.unidad == kUnidadGrados ? std::fmod(v.valor, 360.0) * std::numbers::pi / 180.0
                                                            : std::fmod(v.valor, 2 * std::numbers::pi));
        TValCampo alert;
        app.ReadGlobalField(CAMPO_DISTANCIA_FUERA_LINEA, alert);
        // The comparison is strict, so 50 itself keeps the normal colours. Vector images skip the
        // red path, which filters pixels.
        if (std::isfinite(alert.valor) && alert.valor > kAlertaRoja && !bitmap->es_Vect()) {
            // The filter works on a copy, so the skin bitmap keeps its own colours for the paints
            // after the alert ends.
            TDibIG red;
            if (bitmap->Copia_Trozo(red, TRectIG(0, 0, bitmap->Width(), bitmap->AHeight()))) {
                PrepareBitmapForFilters(red);
                TPDAUIEngineImageFilterColorizeRed().Apply(&red);
                FinishBitmapAfterFilters(red);
                gadgets::DrawRotated(dc, dst, red, angle);
            }
            // Outside the copy test on purpose of flow: if the copy fails, this paint shows the
            // background alone.
            return;
        }
        // Converts the element's bitmap itself, not a copy; the depth test spares one that already
        // has 16 bits.
        if (!bitmap->es_Vect() && bitmap->Bits_Per_Pixel() != 16) bitmap->ConvertDIB_16xAlpha(false);
        gadgets::DrawRotated(dc, dst, *bitmap, angle);
        return;
    }
    const TRectIG c = gadgets::ContentBox(*this, x, y);
    const int cw = c.right - c.left, ch = c.bottom - c.top;
    if (cw <= 0 || ch <= 0) return;
    const int cx = (c.left + c.right) / 2, cy = (c.top + c.bottom) / 2;
    const double s = kMitadFlecha * std::min(cw, ch);
    // The added quarter turn makes 0 vertical: a = 90 degrees puts p1 at cy + s and p2 at cy - s,
    // as y grows downward. A value of 90 puts p2 to the right, so the turn is clockwise.
    const double a = (std::fmod(v.valor, 360.0) + 90.0) * std::numbers::pi / 180.0;
    const TPointIG p1(cx + int(s * std::cos(a)), cy + int(s * std::sin(a)));
    const TPointIG p2(cx - int(s * std::cos(a)), cy - int(s * std::sin(a)));
    const TColorIG fg = foreground[kStateNormal];
    dc.SetBrush(fg);
    dc.SetPen(fg, 1);
    dc.Flecha(p1, p2, kCabeza, kCabeza, true, 0, -1, kMedioAngulo);
}

// ---- Next manoeuvre

TGadgetNextManuobre::TGadgetNextManuobre(TUserControlHost& app, int field)
    : arrow(std::make_unique<TGadgetArrowGoto>(app)), app(app), field(field) {
    typeName = "canvas";
    padding.leftPixels = padding.topPixels = padding.rightPixels = padding.bottomPixels = 0;
    minimumWidth = minimumHeight = 64;
    // Paint tests align: centred keeps the icon's proportions, another value stretches it over the
    // content.
    align = pack = kAlignCenter;
}

TGadgetNextManuobre::~TGadgetNextManuobre() = default;

bool TGadgetNextManuobre::Load(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* parentElement,
                               const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (!TPDAUIEngineElement::Load(e, p, parentElement, node, stream)) return false;
    // The arrow gets no page node, and its result does not decide this gadget's load.
    arrow->Load(e, p, this);
    return true;
}

void TGadgetNextManuobre::SetBounds(int x, int y, int w, int h) {
    TPDAUIEngineElement::SetBounds(x, y, w, h);
    // Same bounds and same parent origin: Paint can hand its x and y to the arrow unchanged.
    arrow->SetBounds(x, y, w, h);
}

void TGadgetNextManuobre::Paint(IDC& dc, int x, int y) {
    if (width <= 0 || height <= 0) return;
    TValCampo v;
    app.ReadGlobalField(field, v);
    // Overwritten at every paint, so an icon the field no longer supplies is not drawn again.
    imageBitmap = v.bitmap;
    TDibIG* icon = imageBitmap && widgets::Drawable(*imageBitmap) ? imageBitmap : nullptr;
    // A finite negative value forces the corner layout even with AutoRouting on; NaN does not
    // count as negative.
    const bool negative = std::isfinite(v.valor) && v.valor < 0;
    const TRectIG c = gadgets::ContentBox(*this, x, y);
    const int W = c.right - c.left, H = c.bottom - c.top;
    if (!bool(Config().AutoRouting) || negative) {
        if (!icon) {
            arrow->Paint(dc, x, y);
            return;
        }
        // Icons of 48 pixels or wider fall through to the large layout unless the value is
        // negative. The corner is the top right third: content of 90 x 60 gives a 30 x 20 icon.
        if (icon->Width() < kAnchoIconoGrande || negative) {
            const TRectIG corner(c.right - W / 3, c.top, c.right, c.top + H / 3);
            gadgets::DrawPart(dc, corner, TRectIG(0, 0, icon->Width(), icon->AHeight()), *icon);
            arrow->Paint(dc, x, y);
            return;
        }
    }
    // Reached without an icon only while AutoRouting is on; then neither icon nor arrow is drawn.
    if (!icon || H <= 0 || W <= 0) return;
    const int iw = icon->Width(), ih = icon->AHeight();
    if (iw <= 0 || ih <= 0) return;
    const double r = double(iw) / double(ih);
    TRectIG dst;
    if (W >= kMinimoLado && H >= kMinimoLado && ih <= H + kHolguraAlto) {
        if (align != kAlignCenter) {
            const int narrow = W > H ? (W - H) / 2 : 0;
            dst = TRectIG(c.left + narrow, c.top, c.right - narrow, c.bottom);
        } else {
            // Shrinks but never enlarges. An icon of 100 x 80 in content of 90 x 64 becomes 80 x
            // 64, centred with 5 pixels free on each side. Height is limited first, and the width
            // limit can only lower it further.
            int w = iw, h = ih;
            if (h > H) {
                h = H;
                w = int(H * r);
            }
            if (w > W) {
                w = W;
                h = int(W / r);
            }
            const int l = c.left + (W - w) / 2, t = c.top + (H - h) / 2;
            dst = TRectIG(l, t, l + w, t + h);
        }
    } else {
        // Fits the icon to the tighter side. A 48 x 48 icon in 24 x 30 has r = 1 against 0.8, so
        // the width decides: 24 x 24, placed 3 pixels down.
        int w, h;
        if (r < double(W) / double(H)) {
            h = H;
            w = int(H * r);
        } else {
            w = W;
            h = int(W / r);
        }
        const int l = c.left + (W - w) / 2, t = c.top + (H - h) / 2;
        dst = TRectIG(l, t, l + w, t + h);
    }
    // A 64 x 64 target at 0 becomes 7..63 by 4..60. A target of 8 pixels or less ends up empty,
    // and DrawPart then draws nothing.
    if (!icon->es_Vect() && !icon->Tiene_Alphas())
        dst = TRectIG(dst.left + kMargenSinAlfa + kDesvioSinAlfa, dst.top + kMargenSinAlfa,
                      dst.right - kMargenSinAlfa + kDesvioSinAlfa, dst.bottom - kMargenSinAlfa);
    gadgets::DrawPart(dc, dst, TRectIG(0, 0, iw, ih), *icon);
}
