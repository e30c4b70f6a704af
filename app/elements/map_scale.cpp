// The scale bar, the status line and the control that slides between them (see map_scale.h).
#include "app/elements/map_scale.h"

#include <algorithm>
#include <cmath>

#include "app/elements/gadget_drawing.h"
#include "app/elements/progress_bar.h"
#include "app/elements/slider_box.h"
#include "app/elements/widget_common.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/text/font_manager.h"
#include "graphics/idc.h"
#include "settings/config.h"

namespace {

// Measuring width of the label.
constexpr int kAnchoMedida = 1024;
// New-style bar: backdrop shift, bracket shift and inset, bar below the text.
constexpr int kFondoDx = 5, kFondoDy = 5, kCorcheteDy = 3, kCorcheteMenos = 12, kBarraBaja = 10;
constexpr int kAlfaFondo = 128;
// The status bar's value while a message has no percentage.
constexpr int kBarraMensaje = 25;

// The bar of a percentage (0 for a value that is not finite).
int32_t Porcentaje(double v) {
    return gadgets::ToInt(v);
}

} // namespace

// ---- Scale bar

TUserControlMapScale::TUserControlMapScale(TUserControlHost& app) : TUserControlOrvan(app, "usercontrolMapScale") {}

// The result is both borders, the vertical paddings and one and a half times the text height, cut
// to a whole number, then passed through LimitHeight. With a border of 1, paddings of 2 and 2 and
// a text 20 high that is 2 + 4 + 30 = 36. An empty label is measured as "A" so that the control
// still asks for a line's height, and without an engine the font size stands in for the measured
// height.
int TUserControlMapScale::GetPreferredHeight(int) {
    const DString text = label.IsEmpty() ? DString("A") : label;
    const TSizeIG size = engine ? engine->MeasureText(font, text, kAnchoMedida, 0) : TSizeIG(0, font.size);
    const TPDAUIEngineBorder& b = border[kStateNormal];
    const int h = 2 * b.width + padding.topPixels + padding.bottomPixels + int(1.5 * size.cy);
    return widgets::LimitHeight(*this, h);
}

// Measures the label, not the distance text that Paint gets from ScaleData. Without an engine the
// text counts as zero wide, leaving only the paddings and borders.
int TUserControlMapScale::GetPreferredWidth(int) {
    const DString text = label.IsEmpty() ? DString("A") : label;
    const TSizeIG size = engine ? engine->MeasureText(font, text, kAnchoMedida, 0) : TSizeIG(0, 0);
    const TPDAUIEngineBorder& b = border[kStateNormal];
    return widgets::LimitWidth(*this, size.cx + padding.leftPixels + padding.rightPixels + 2 * b.width);
}

void TUserControlMapScale::Paint(IDC& dc, int x, int y) {
    // Both records are cleared before the first return, so a paint stopped by the setting, an
    // empty size or a refusal of ScaleData does not keep the values of the paint before it.
    shownText = DString();
    shownBar = TRectIG(0, 0, 0, 0);
    if (int(Config().Map_Scale_Roler) == 0) return;
    if (width <= 0 || height <= 0) return;
    const TRectIG e = gadgets::OuterBox(*this, x, y);
    PaintBackground(dc, e, nullptr, false);
    const TPDAUIEngineBorder& b = border[kStateNormal];
    const int L = e.left + b.LeftWidth() + padding.leftPixels;
    const int T = e.top + b.TopWidth() + padding.topPixels;
    const int Rt = e.right - b.RightWidth() - padding.rightPixels;
    // The span offered to ScaleData runs between the inner left and right edges, starting one font
    // size below the outer top. p1 is const and stays the anchor of the bar; p2 and the text come
    // back from the call.
    const TPointIG p1(L, e.top + font.size);
    TPointIG p2(Rt, e.bottom);
    DString text;
    if (!app.ScaleData(p1, p2, text)) return;
    // The engine moves p2 only horizontally; a point it left outside any sensible range draws nothing.
    if (p2.x < p1.x || p2.x - p1.x > 1000000) return;
    // Recorded before the cut to maximumWidth and before the shift to the right edge, so shownBar
    // starts at p1.x even where the drawn bar does not.
    shownText = text;
    shownBar = TRectIG(p1.x, p1.y, p2.x, p2.y);
    TRectIG bar(p1.x, p1.y, p2.x, p2.y - 1);
    if (bar.right - bar.left > maximumWidth) bar.right = p1.x + maximumWidth;
    const TColorIG fg = foreground[kStateNormal];
    if (!NewStyleSkin()) {
        // Moves the bar against the inner right edge without changing its length: with Rt = 110
        // and a bar from 10 to 80, dx is 30 and the bar runs from 40 to 110.
        const int dx = Rt - bar.right;
        bar.left += dx;
        bar.right += dx;
        bar.top = T + font.size;
        TRectIG textBox(bar.left, T, bar.right, T + font.size);
        if (!text.IsEmpty() && engine) {
            // The text takes the complement of the foreground colour, channel by channel: 0x20
            // becomes 0xDF.
            const TColorIG negative(0xFF - fg.Red(), 0xFF - fg.Green(), 0xFF - fg.Blue());
            engine->DrawText(dc, font, negative, nullptr, text, textBox, kTextCentre | kTextSingleLine, 1);
        }
        // In a low control the text row can push the bar's top past its bottom; then only the text
        // is drawn.
        if (bar.bottom < bar.top) return;
        dc.SetPen(TColoresIG::F_Black(), 1);
        dc.SetBrush(TColoresIG::F_Black());
        dc.Rectangle(bar);
        // A checkerboard of two rows and four columns, the last column reaching the bar's right edge.
        const int rowH = (bar.bottom - bar.top) / 2 + 1;
        // The division drops a remainder that the last column takes up: a bar 70 wide gives three
        // columns of 17 and a last one of 19.
        const int colW = (bar.right - bar.left) / 4;
        for (int row = 0; row < 2; ++row) {
            const int top = bar.top + row * rowH;
            // The second row is cut at the bar's end. With bottom - top = 8, rowH is 5, so the
            // rows cover 0 to 5 and 5 to 9 instead of running on to 10.
            const int bottom = std::min(top + rowH, bar.bottom + 1);
            for (int col = 0; col < 4; ++col) {
                const int left = bar.left + col * colW;
                const int right = col == 3 ? bar.right : left + colW;
                const TColorIG colour = ((row + col) % 2 == 0) ? TColorIG(kGrisOscuro) : fg;
                dc.SetPen(colour, 1);
                dc.SetBrush(colour);
                dc.Rectangle(TRectIG(left, top, right, bottom));
            }
        }
        dc.SetPen(TColorIG(kGrisOscuro), 1);
        // A frame of the bar's own pixels, its bottom one row lower (the frame's corners are inclusive).
        dc.Rectangle_Vacio(TRectIG(bar.left, bar.top, bar.right - 1, bar.bottom));
        return;
    }
    const int dx = Rt - bar.right;
    bar.left += dx;
    bar.right += dx;
    const TRectIG backdrop(p1.x + dx - kFondoDx, e.top + kFondoDy, p2.x + dx - kFondoDx, e.bottom + kFondoDy);
    // The bracket lies inside the backdrop. For p1.x = 10, p2.x = 110 and dx = 0 the backdrop
    // spans 5 to 105 and the bracket 10 to 98.
    const TRectIG bracket(p1.x + dx, p1.y + kCorcheteDy, p2.x - kCorcheteMenos + dx, p2.y - 1 + kCorcheteDy);
    // In this style bar.top is just the lower limit of the text box; the bar itself is drawn as
    // the bracket.
    bar.top = T + font.size + kBarraBaja;
    dc.SetPen(TColoresIG::F_Black(), 1);
    dc.SetBrush(TColoresIG::F_Black());
    dc.RectangleA(backdrop, kAlfaFondo);
    const TColorIG light(kGrisClaro);
    if (!text.IsEmpty() && engine) {
        TRectIG textBox(bar.left, backdrop.top + 1, bracket.right, bar.top);
        engine->DrawText(dc, font, light, nullptr, text, textBox, kTextCentre | kTextSingleLine, 1);
    }
    // One stroke down the left side, along the bottom and up the right side leaves the top open
    // for the text.
    dc.SetPen(light, 1);
    dc.MoveTo(bracket.left, bracket.top);
    dc.LineTo(bracket.left, bracket.bottom);
    dc.LineTo(bracket.right, bracket.bottom);
    dc.LineTo(bracket.right, bracket.top);
}

// ---- Status line

TUserControlMapStatus::TUserControlMapStatus(TUserControlHost& app) : TUserControlOrvan(app, "usercontrolMapStatus") {}

bool TUserControlMapStatus::Load(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* parentElement,
                                 const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // The names are bound only after the base has loaded. If it fails, both pointers keep their
    // earlier values; Update tests each of them before use.
    if (!TUserControlOrvan::Load(e, p, parentElement, node, stream)) return false;
    lblValue = Bind("lblValue");
    pgbProgressBar = Bind("pgbProgressBar");
    return true;
}

// Later sources override earlier ones. First comes the "{J27}" text or the loading message, with
// the fixed bar value; then a download percentage replaces both, or, failing that, the loading
// message's own percentage. With the J27 bits set, no download and a loading value of 60, the
// label shows the loading text and the bar 60.
bool TUserControlMapStatus::Update() {
    auto* bar = dynamic_cast<TPDAUIEngineElementProgressBar*>(pgbProgressBar);
    DString text;
    int32_t value = 0;
    const TValCampo bits = Field(CAMPO_ESTADO_VENTANA_MAPA);
    // All the bits must be set together: the mask is 0x16, so a field value of 0x06 still takes
    // the message branch.
    if ((gadgets::ToInt(bits.valor) & kBitsJ27) != kBitsJ27) {
        const TValCampo message = Field(CAMPO_PROGRESO_CARGA);
        if (!message.texto.IsEmpty()) {
            text = message.texto;
            value = kBarraMensaje;
        }
    } else {
        text = engine ? engine->TranslateText(DString("{J27}")) : DString("{J27}");
        value = kBarraMensaje;
    }
    const TValCampo percent = Field(CAMPO_PORCENTAJE_DESCARGA_MAPAS);
    // Exactly 0 and exactly 100 both count as no download in progress, which lets the loading
    // percentage be looked at instead.
    if (percent.valor != 0.0 && percent.valor != 100.0) {
        text = percent.AsString();
        value = Porcentaje(percent.valor);
    } else {
        const TValCampo message = Field(CAMPO_PROGRESO_CARGA);
        if (message.valor != 0.0 && message.valor != 100.0) {
            text = message.AsString();
            value = Porcentaje(message.valor);
        }
    }
    // Written even when there is nothing to report, so an old message is wiped and the bar returns
    // to 0.
    if (lblValue) lblValue->label = text;
    if (bar) bar->value = value;
    return !text.IsEmpty();
}

// ---- Scale or status

TUserControlMapScaleOrStatus::TUserControlMapScaleOrStatus(TUserControlHost& app)
    : TUserControlOrvan(app, "usercontrolMapScaleOrStatus") {}

bool TUserControlMapScaleOrStatus::Load(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* parentElement,
                                        const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (!TUserControlOrvan::Load(e, p, parentElement, node, stream)) return false;
    // Each cast leaves null when the bound element has another type; Paint and IsShowingScale
    // check for that.
    boxSliderBox = dynamic_cast<TPDAUIEngineElementSliderBox*>(Bind("boxSliderBox"));
    usercontrolMapScale = dynamic_cast<TUserControlMapScale*>(Bind("usercontrolMapScale"));
    usercontrolMapStatus = dynamic_cast<TUserControlMapStatus*>(Bind("usercontrolMapStatus"));
    return true;
}

bool TUserControlMapScaleOrStatus::IsShowingScale() const {
    // Without a slider box, or with a negative index, the scale bar counts as the card shown.
    return !boxSliderBox || boxSliderBox->GetSelectedIndex() <= 0;
}

void TUserControlMapScaleOrStatus::Paint(IDC& dc, int x, int y) {
    if (usercontrolMapStatus && boxSliderBox) {
        // The update runs before the base paints, so the label and bar drawn in this pass already
        // hold the current status.
        const bool message = usercontrolMapStatus->Update();
        const int card = boxSliderBox->GetSelectedIndex();
        // The selected card is checked so that the slide is asked for only from the opposite card.
        // Once the index is 1, further paints with a message leave the slider alone.
        if (message && card <= 0) {
            boxSliderBox->ShowNext();
        } else if (!message && card == 1) {
            boxSliderBox->ShowPrevious();
        }
    }
    TUserControlOrvan::Paint(dc, x, y);
}
