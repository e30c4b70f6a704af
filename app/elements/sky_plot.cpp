// The satellite sky plot (see sky_plot.h).
#include "app/elements/sky_plot.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/elements/gadget_drawing.h"
#include "app/elements/widget_common.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/skin/resource_cache.h"
#include "graphics/dib.h"
#include "graphics/idc.h"

namespace {

// Draws satellites as numbered boxes over a sky image, turning elevation into distance from the
// centre and azimuth into direction. Load fetches the marker bitmap once, while Paint works out
// every position afresh from a list it only borrows. The satellite number alone gives the system,
// which together with the in-use flag picks the box colour. The owner must keep the list alive as
// long as the pointer is set; with a null pointer only the background is painted.
constexpr char kImagenSatelite[] = "pageSatellitesSkySatellite";
constexpr int kAnchoMedidaSkyPlot = 100;
constexpr uint32_t kBlanco = 0xFFFFFF;

// Both ends of a range belong to it, and tipo is also the index into kColorUsado, so a new kind
// needs a colour there.
struct Sistema {
    int desde, hasta, tipo;
};
constexpr Sistema kSistemas[] = {{1, 32, 1}, {33, 51, 3}, {65, 92, 2}, {193, 197, 4}};
// Box colours of a satellite in use, by kind; not in use every kind is white but SBAS, which keeps its blue.
constexpr uint32_t kColorUsado[] = {0x787878, 0xC7992B, 0x54C72A, 0x2B66C7, 0x6D2BC7};
constexpr int kTipoSbas = 3;

} // namespace

// Numbers in the gaps between ranges, such as 60, fall through to 0, which is a valid colour index
// too.
int TipoSatelite(int numero) {
    for (const Sistema& s : kSistemas)
        if (numero >= s.desde && numero <= s.hasta) return s.tipo;
    return 0;
}

TGadgetMapaSatelites::TGadgetMapaSatelites(TUserControlHost& app) : app(app) {}

TGadgetMapaSatelites::~TGadgetMapaSatelites() = default;

// Number 10 is kind 1: 0xC7992B in use, white otherwise. Number 40 is kind 3 and gets 0x2B66C7
// either way.
uint32_t TGadgetMapaSatelites::BoxColour(int numero, bool usado) {
    const int tipo = TipoSatelite(numero);
    if (usado || tipo == kTipoSbas) return kColorUsado[tipo];
    return kBlanco;
}

// 7 gives "07" and 120 gives "120"; negative numbers are not padded.
DString TGadgetMapaSatelites::Label(int numero) {
    DString text;
    if (numero >= 0 && numero < 10) text << "0";
    text << numero;
    return text;
}

bool TGadgetMapaSatelites::Load(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* parentElement,
                                const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (!TPDAUIEngineElementCanvas::Load(e, p, parentElement, node, stream)) return false;
    TPDAUIEngineResourceCache* cache = ResourceContext();
    // Falls back to the engine's own cache when the element has no resource context.
    if (!cache && engine) cache = &engine->resources;
    marker = cache ? cache->GetBitmap(kImagenSatelite) : nullptr;
    return true;
}

void TGadgetMapaSatelites::Paint(IDC& dc, int x, int y) {
    if (width <= 0 || height <= 0) return;
    const TRectIG outer = gadgets::OuterBox(*this, x, y);
    const TRectIG c = gadgets::ContentBox(*this, x, y);
    TPDAUIEngineElementCanvas::Paint(dc, x, y);
    const int ow = outer.right - outer.left, oh = outer.bottom - outer.top;
    if (imageBitmap && widgets::Drawable(*imageBitmap)) {
        int sw = imageBitmap->Width(), sh = imageBitmap->AHeight();
        // A vector image is treated as a square with the element's smaller side, in place of its
        // own dimensions.
        if (imageBitmap->es_Vect()) sw = sh = std::min(width, height);
        if (sw > 0 && sh > 0) {
            const float a = float(sw) / float(sh);
            int w, h;
            // The shorter side of the outer box is filled and the other follows the image's ratio.
            // A square image in a 300 by 200 box becomes 200 by 200, starting 50 pixels in.
            if (ow > oh) {
                h = oh;
                w = int(float(oh) * a);
            } else {
                w = ow;
                h = int(float(ow) / a);
            }
            const int l = outer.left + (ow - w) / 2, t = outer.top + (oh - h) / 2;
            gadgets::DrawPart(dc, TRectIG(l, t, l + w, t + h), TRectIG(0, 0, sw, sh), *imageBitmap);
        }
    }
    if (!satelites || !engine) return;
    const int R = std::min(c.right - c.left, c.bottom - c.top) / 2;
    const int cx = (outer.left + outer.right) / 2, cy = (outer.top + outer.bottom) / 2;
    for (const TSateliteCielo& sat : *satelites) {
        // Infinite or NaN angles would spoil the arithmetic below and have no position to show, so
        // the satellite is left out.
        if (!std::isfinite(sat.elevacion) || !std::isfinite(sat.azimut)) continue;
        // With R at 107, elevation 90 gives distance 0, 45 gives 50 and 0 gives 100.
        const double d = (90.0 - double(sat.elevacion)) * double(R - kMargenHorizonte) / 90.0;
        const double az = std::fmod(double(sat.azimut), 360.0) * std::numbers::pi / 180.0;
        const int px = gadgets::ToInt(cx + d * std::sin(az));
        // Screen y grows downwards, hence the minus: azimuth 0 points up and 90 points right.
        const int py = gadgets::ToInt(cy - d * std::cos(az));
        const DString label = Label(sat.numero);
        const TSizeIG size = engine->MeasureText(font, label, kAnchoMedidaSkyPlot, 0);
        // The label's measured size is halved so that the text is centred on the satellite's
        // position.
        const int q = px - size.cx / 2, m = py - size.cy / 2;
        if (marker && widgets::Drawable(*marker))
            gadgets::DrawPart(dc, TRectIG(q, m, q + marker->Width(), m + marker->AHeight()),
                              TRectIG(0, 0, marker->Width(), marker->AHeight()), *marker);
        const TColorIG box(BoxColour(sat.numero, sat.usado));
        dc.SetPen(box, 1);
        dc.SetBrush(box);
        dc.Rectangle(TRectIG(q, m, q + size.cx + 3, m + size.cy));
        TRectIG textBox(q + 1, m + 2, q + size.cx + 3, m + size.cy);
        // White text goes with the coloured box of a satellite in use, black with the white box of
        // most others.
        engine->DrawText(dc, font, TColorIG(sat.usado ? kBlanco : 0u), nullptr, label, textBox, 0, 1);
    }
}
