// The status controls of the map pages (see map_status_controls.h).
#include "app/navpages/map_status_controls.h"

#include <algorithm>
#include <cmath>

#include "app/application/sarvik_app.h"
#include "app/elements/auto_fit_label.h"
#include "app/elements/gadget_drawing.h"
#include "app/elements/image_box.h"
#include "app/elements/slider_box.h"
#include "app/navpages/element_map_services.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/text/font_manager.h"
#include "geodesy/units.h"
#include "graphics/color.h"
#include "graphics/idc.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "settings/config.h"

namespace {

// A value read through the services; its defaults when the engine gives none.
TValCampo Lee(TSarvikApp& app, int field) {
    // Callers use the text, value and unit without testing for failure, so a failed read is
    // replaced by a fresh value in case the call had already filled in part of v.
    TValCampo v;
    if (!ServiciosMapaElemento().Campo(app, field, v)) v = TValCampo();
    return v;
}

// The skin image of that name (null when the skin lacks it), through the element's page cache.
TDibIG* ImagenSkin(TPDAUIEngineElement& e, const char* name) {
    TPDAUIEngineResourceCache* cache = e.ResourceContext();
    // An element without a cache of its own falls back to the engine's shared one; with neither,
    // the result is null, which callers have to test.
    if (!cache && e.engine) cache = &e.engine->resources;
    return cache ? cache->GetBitmap(name) : nullptr;
}

// Inverted rectangles count as empty too, for example left 10 and right 8, which is what padding
// wider than the element can leave behind.
bool Vacio(const TRectIG& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// Pages whose small speed value is bold, one line and fitted.
constexpr const char* kPaginasAjustadas[] = {"pagepolivalentdata", "pagemap"};

} // namespace

// ---- Speed

TUserControlVelocity::TUserControlVelocity(TSarvikApp& app) : TUserControlVelocity(app, "usercontrolVelocity") {}

// The derived big form comes through here with its own type name, so it gets a different skin
// fragment while sharing the members and helpers.
TUserControlVelocity::TUserControlVelocity(TSarvikApp& app, const char* type)
    : TUserControlOrvan(app, type), sarvik(app) {}

bool TUserControlVelocity::Load(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* parentElement,
                                const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (!TUserControlOrvan::Load(e, p, parentElement, node, stream)) return false;
    lblValue = Bind("lblValue");
    // The page the control was loaded into (an inner page's own name, not its host's).
    DString nombre = page ? page->pageName : DString();
    // The table holds lower-case names, so the page name is folded before the exact comparison; a
    // new entry must be written in lower case too.
    nombre.A_Minusculas();
    bool ajustada = false;
    for (const char* n : kPaginasAjustadas)
        ajustada = ajustada || nombre == n;
    if (ajustada && lblValue) {
        lblValue->font.bold = true;
        if (auto* fit = dynamic_cast<TPDAUIEngineElementAutoFitLabel*>(lblValue)) {
            // The smallest size comes from the control's own font, not the label's, so the skin
            // sets how far a long value may shrink through the control.
            fit->minimumFontSize = font.size;
            fit->maxLines = 1;
            fit->autoCalculateMaxLines = 1;
        }
    }
    return true;
}

// The limit test comes first and overrides the alert state. With limit 90, speed 95 and alert 2
// the result is 1; at speed 90 the comparison is strict, so the 2 is returned. A limit of 0, or a
// value that is not finite, also leaves the alert state as it is.
int TUserControlVelocity::Highlight(double speed, int alert, double limit) {
    if (std::isfinite(limit) && std::isfinite(speed) && limit > 0.0 && speed > limit) return 1;
    return alert;
}

// Looks the label up again at each call and keeps no pointer. The nearest match wins, and the
// grandparent is tried only for "lblUnits". Null means that there is no such label or that the
// parent is not a box.
TPDAUIEngineElement* TUserControlVelocity::UnitsLabel() {
    auto* padre = dynamic_cast<TPDAUIEngineElementBox*>(parent);
    if (!padre) return nullptr;
    if (TPDAUIEngineElement* u = padre->FindElementById("lblPolivalentDataItemUnits", false)) return u;
    if (TPDAUIEngineElement* u = padre->FindElementById("lblUnits", false)) return u;
    auto* abuelo = dynamic_cast<TPDAUIEngineElementBox*>(padre->parent);
    return abuelo ? abuelo->FindElementById("lblUnits", false) : nullptr;
}

void TUserControlVelocity::Paint(IDC& dc, int x, int y) {
    const TValCampo speed = Lee(sarvik, CAMPO_VELOCIDAD_MOVIL);
    const TValCampo limit = Lee(sarvik, CAMPO_VELOCIDAD_BALIZA_ACTUAL);
    if (!lblValue) return TUserControlOrvan::Paint(dc, x, y);
    lblValue->label = speed.texto;
    // The unit comes from the speed value itself, so text and unit belong to the same reading. A
    // null name becomes an empty string, and then nothing is appended below.
    const char* unidad = Unidades().Nombre_Unidad(TEnumUnidades(speed.unidad));
    const DString nombreUnidad(unidad ? unidad : "");
    if (TPDAUIEngineElement* units = UnitsLabel()) {
        units->label = nombreUnidad;
    } else if (!nombreUnidad.IsEmpty()) {
        // Units do not pile up from paint to paint, because the label was assigned afresh from
        // speed.texto above.
        lblValue->label << " " << nombreUnidad.c_str();
    }
    lastHighlight = Highlight(speed.valor, speed.reservado, limit.valor);
    if (lastHighlight == 0) return TUserControlOrvan::Paint(dc, x, y);
    // The highlight colour is lent to the label only while the base class paints. Without the
    // restore, the next highlighted paint would save the warning colour as the normal one, and the
    // label would stay coloured after the warning ended.
    const TColorIG antes = lblValue->foreground[kStateNormal];
    lblValue->foreground[kStateNormal] = TColorIG(lastHighlight == 1 ? kRojoAviso : kAzul);
    TUserControlOrvan::Paint(dc, x, y);
    lblValue->foreground[kStateNormal] = antes;
}

TUserControlVelocityBig::TUserControlVelocityBig(TSarvikApp& app)
    : TUserControlVelocity(app, "usercontrolVelocityBig") {}

bool TUserControlVelocityBig::Load(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* parentElement,
                                   const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // Calls the common base directly and skips the small form's Load, so the bold, one-line
    // fitting tied to page names is not applied here.
    if (!TUserControlOrvan::Load(e, p, parentElement, node, stream)) return false;
    lblValue = Bind("lblValue");
    return true;
}

void TUserControlVelocityBig::Paint(IDC& dc, int x, int y) {
    const TValCampo speed = Lee(sarvik, CAMPO_VELOCIDAD_MOVIL);
    const TValCampo limit = Lee(sarvik, CAMPO_VELOCIDAD_BALIZA_ACTUAL);
    if (!lblValue) return TUserControlOrvan::Paint(dc, x, y);
    lblValue->label = speed.texto;
    const int h = Highlight(speed.valor, speed.reservado, limit.valor);
    // All alert states are reduced to 0 or 1: a state of 2, blue in the small form, is stored as 1
    // and painted red here.
    lastHighlight = h != 0 ? 1 : 0;
    const char* unidad = Unidades().Nombre_Unidad(TEnumUnidades(speed.unidad));
    if (TPDAUIEngineElement* units = UnitsLabel()) {
        // The units label is set in both cases instead of being restored afterwards. Its normal
        // look is copied from lblValue, so this block must run before lblValue is given the
        // warning colour and border below.
        units->foreground[kStateNormal] = lastHighlight ? TColorIG(kRojoAviso) : lblValue->foreground[kStateNormal];
        units->font.bordered = lastHighlight ? true : lblValue->font.bordered;
        units->label = unidad ? unidad : "";
    }
    if (!lastHighlight) return TUserControlOrvan::Paint(dc, x, y);
    // Colour and border are saved together and put back after the base paint, since the units
    // label copies both from lblValue at the next paint.
    const TColorIG antes = lblValue->foreground[kStateNormal];
    const bool borde = lblValue->font.bordered;
    lblValue->foreground[kStateNormal] = TColorIG(kRojoAviso);
    lblValue->font.bordered = true;
    TUserControlOrvan::Paint(dc, x, y);
    lblValue->foreground[kStateNormal] = antes;
    lblValue->font.bordered = borde;
}

// ---- Signpost

TUserControlSignpost::TUserControlSignpost(TSarvikApp& app) : TUserControlOrvan(app, "usercontrolSignpost") {
    // The inner padding enters both the preferred height and the drawing calls, so the space
    // reserved and the space drawn use the same gap.
    padding.Clear();
    padding.innerPixels = 2;
    padding.innerWritten = 2;
}

// Measures a dummy text of lineCount lines, by default five of "*", instead of the current label.
// The height therefore stays the same when the signpost text changes, and the page does not shift.
// A negative lineCount counts as 0.
int TUserControlSignpost::GetPreferredHeight(int availableWidth) {
    DString lineas;
    for (int i = 0; i < std::clamp(lineCount, 0, 999); ++i)
        lineas << "*\n";
    int alto = 0;
    if (engine) {
        // Padding wider than the offered space would give a zero or negative width, so at least
        // one pixel is measured.
        const int ancho = std::max(1, availableWidth - padding.leftPixels - padding.rightPixels);
        alto = engine->MeasureText(font, lineas, ancho, kTextWordBreak).cy;
    }
    alto += padding.innerPixels + padding.bottomPixels + padding.topPixels;
    // Without an engine only the paddings remain, so minimumHeight is often what decides the
    // result then.
    return std::max(alto, minimumHeight);
}

void TUserControlSignpost::Paint(IDC& dc, int x, int y) {
    if (!visible) return;
    const TRectIG r = gadgets::ContentBox(*this, x, y);
    // The font is created for this device first, because stockFont is read on the next line and
    // may still be null before that.
    font.CreateFont(&dc);
    if (font.stockFont) dc.SetFont(*font.stockFont);
    const float scale = engine && engine->skin.scale > 0.0f ? engine->skin.scale : 1.0f;
    // The scaled size is cut to a whole number: size 13 at scale 1.5 gives 19. The same value goes
    // to both the building and the drawing of the signpost, which keeps the two consistent.
    const int tam = int(float(font.size) * scale);
    const TColorIG color = foreground[kStateNormal];
    if (!label.IsEmpty())
        painter.NewSignPost(dc, label.c_str(), nullptr, tam, font.bold, color, 999, padding.innerPixels);
    if (Vacio(r) || painter.Partes().empty()) return;
    const bool caja = background[kStateNormal].alpha != 0;
    // Signpost parts that exceed the content box are cut off. The push must be matched by the pop
    // below, so no return may be placed between them.
    dc.PushClipRect(r);
    painter.Pinta(dc, TPointIG(r.left, r.top), false, caja, tam, font.bold, color, lineCount, padding.innerPixels);
    dc.PopClipRect();
}

// ---- Radar bar

TUserControlRadarBar::TUserControlRadarBar(TSarvikApp& app)
    : TUserControlOrvan(app, "usercontrolRadarBar"), sarvik(app) {}

bool TUserControlRadarBar::Load(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* parentElement,
                                const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (!TUserControlOrvan::Load(e, p, parentElement, node, stream)) return false;
    // Paint uses the images without null tests and relies on this flag. One missing or zero-sized
    // image among the five leaves the whole bar undrawn, yet Load still succeeds.
    ready = true;
    for (int i = 0; i < 5; ++i) {
        images[i] = ImagenSkin(*this, kImagenes[i]);
        ready = ready && images[i] && gadgets::BitmapWidth(*images[i]) > 0 && gadgets::BitmapHeight(*images[i]) > 0;
    }
    return true;
}

// Larger values lie further down. For a content box from 100 to 300 the centre is 200 and a unit
// is 2 pixels; with reference 50, value 80 gives 260, and value 120 would give 340 but is held at
// 300. Before the first drawn paint the limits are both 0, and so is the result.
int TUserControlRadarBar::Position(int64_t value) const {
    const double p = double(centre) + double(value - reference) * double(pixelsPerUnit);
    return std::clamp(gadgets::ToInt(p), topLimit, bottomLimit);
}

void TUserControlRadarBar::Paint(IDC& dc, int x, int y) {
    // Cleared before the early returns, so a paint that draws nothing does not leave the
    // rectangles of an earlier one.
    pointerRect = markerRect = textRect = TRectIG(0, 0, 0, 0);
    drewPointer2 = false;
    TRegistroBarraRadar r;
    if (!ServiciosMapaElemento().BarraRadar(sarvik, r) || !ready || !visible) return;
    const TRectIG c = gadgets::ContentBox(*this, x, y);
    if (Vacio(c)) return;
    // The scale must be stored before the pointer and the marker are placed, since Position reads
    // these members. The empty-box test above also ensures top is below bottom, as the clamp
    // needs.
    topLimit = c.top;
    bottomLimit = c.bottom;
    centre = (topLimit + bottomLimit) / 2;
    reference = r.referencia;
    pixelsPerUnit = float(bottomLimit - topLimit) * 0.01f;
    // Base strip: the base image stretched with fixed corners over the content's height.
    TDibIG& base = *images[0];
    TPDAUIEngineBackground fondo;
    fondo.kind = kBackgroundNineSlice;
    fondo.image = kImagenes[0];
    fondo.bitmap = &base;
    // Only the height is stretched; the strip keeps the bitmap's own width. It is painted first,
    // so the pointer, marker and text box lie over it.
    fondo.Paint(dc, TRectIG(c.left, c.top, c.left + gadgets::BitmapWidth(base), c.bottom), 255);
    // Pointer.
    drewPointer2 = r.puntero > r.referencia;
    // A value equal to the reference takes the first pointer image; only a larger one takes the
    // second.
    TDibIG& puntero = *images[drewPointer2 ? 3 : 2];
    // Position limits the centre of the image, not its edges, so at either end of the scale half
    // of the pointer reaches past the content box.
    const int py = Position(r.puntero) - gadgets::BitmapHeight(puntero) / 2;
    pointerRect = TRectIG(c.left - 6, py, c.left + gadgets::BitmapWidth(puntero), py + gadgets::BitmapHeight(puntero));
    gadgets::DrawPart(dc, pointerRect, TRectIG(0, 0, gadgets::BitmapWidth(puntero), gadgets::BitmapHeight(puntero)),
                      puntero);
    // Marker and its text.
    TDibIG& marca = *images[4];
    const int my = Position(r.marca) - gadgets::BitmapHeight(marca) / 2;
    // The marker's right edge is pinned 16 pixels from the content's left. A bitmap 20 wide starts
    // 4 pixels left of the content box, and the text box begins where the marker ends.
    markerRect = TRectIG(c.left + 16 - gadgets::BitmapWidth(marca), my, c.left + 16, my + gadgets::BitmapHeight(marca));
    gadgets::DrawPart(dc, markerRect, TRectIG(0, 0, gadgets::BitmapWidth(marca), gadgets::BitmapHeight(marca)), marca);
    textRect = TRectIG(markerRect.right, markerRect.top, markerRect.right + 40, markerRect.top + 40);
    dc.SetBrush(TColoresIG::F_Yellow());
    dc.SetPen(TColoresIG::F_Yellow(), 1);
    dc.Rectangle(textRect);
    // The yellow box is drawn even when the text is empty; only the text depends on this test.
    if (engine && !r.texto.IsEmpty()) {
        // DrawText works on a copy, so textRect still describes the box that was filled.
        TRectIG t = textRect;
        engine->DrawText(dc, font, foreground[kStateNormal], nullptr, r.texto, t, kTextWordBreak, -1);
    }
}

// ---- Satellites

TUserControlSatellites::TUserControlSatellites(TSarvikApp& app)
    : TUserControlOrvan(app, "usercontrolSatellites"), sarvik(app) {}

bool TUserControlSatellites::Load(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* parentElement,
                                  const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (!TUserControlOrvan::Load(e, p, parentElement, node, stream)) return false;
    // An element of another type gives null here; the level then shows only through imlSatellite3,
    // and the recording overlay is not drawn.
    imlSatellite = dynamic_cast<TPDAUIEngineElementImageList*>(Bind("imlSatellite"));
    imlSatellite3 = Bind("imlSatellite3");
    // Sets the first image at load time. After that the timer only asks for a repaint, and Paint
    // reads the level again.
    Refresh();
    timerInterval = kIntervalo;
    StartTimer();
    return true;
}

void TUserControlSatellites::Refresh() {
    level = Lee(sarvik, CAMPO_ESTADO_GPS).AsInteger();
    if (imlSatellite) imlSatellite->SetSelectedIndex(level);
    if (imlSatellite3) {
        DString nombre(kPrefijoImagen);
        // Level 3, for example, gives "GPS_Status/pagemainSatelliteLevel3"; a skin needs one image
        // for each level it wants to show.
        nombre << level;
        SetSkinImage(imlSatellite3, nombre.c_str());
        Show(imlSatellite3, true);
    }
    // The image list stays hidden, but it is still needed: Paint takes the recording overlay from
    // its strip.
    Show(imlSatellite, false);
}

void TUserControlSatellites::Paint(IDC& dc, int x, int y) {
    // Must come before the overlay test, which relies on the level read here.
    Refresh();
    overlayDrawn = false;
    if (imlSatellite3) imlSatellite3->height = height;
    TUserControlOrvan::Paint(dc, x, y);
    constexpr int kCelda = 32, kDecima = 9;
    const bool tercera = engine && engine->skin.svgImages != 0;
    // The overlay needs recording switched on, level 5, a skin without SVG images and the image
    // list; if one of these is absent, the base paint is all that shows.
    if (int(Config().GravarTrack_MovingMap) != 1 || level != 5 || tercera || !imlSatellite) return;
    TDibIG* tira =
        imlSatellite->imageBitmap ? imlSatellite->imageBitmap : ImagenSkin(*imlSatellite, imlSatellite->image.c_str());
    // The tenth cell covers x 288 to 320, so a strip smaller than 320 by 32 has no such cell and
    // is skipped.
    if (!tira || gadgets::BitmapWidth(*tira) < (kDecima + 1) * kCelda || gadgets::BitmapHeight(*tira) < kCelda) return;
    // Drawn after the base paint so that it covers the level image, and scaled to the control's
    // outer box.
    gadgets::DrawPart(dc, gadgets::OuterBox(*this, x, y), TRectIG(kDecima * kCelda, 0, (kDecima + 1) * kCelda, kCelda),
                      *tira);
    overlayDrawn = true;
}

void TUserControlSatellites::OnTimer(uint32_t, uint32_t) {
    RequestRepaint();
}

// ---- Track log

TUserControlTriplog::TUserControlTriplog(TSarvikApp& app) : TUserControlOrvan(app, "usercontrolTriplog") {}

bool TUserControlTriplog::Load(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* parentElement,
                               const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (!TUserControlOrvan::Load(e, p, parentElement, node, stream)) return false;
    imgTriplog = Bind("imgTriplog");
    Refresh();
    return true;
}

// Reads the setting at each call, so a change of state appears at the next repaint. This control
// has no timer and depends on others to repaint it.
void TUserControlTriplog::Refresh() {
    const char* nombre = nullptr;
    switch (int(Config().GravarTrack_MovingMap)) {
    case 0:
        nombre = "Triplog_Status/stop";
        break;
    case 1:
        nombre = "Triplog_Status/rec";
        break;
    case -1:
        nombre = "Triplog_Status/pause";
        break;
    default:
        // An unknown state keeps the image that was set last.
        return;
    }
    SetSkinImage(imgTriplog, nombre);
}

void TUserControlTriplog::Paint(IDC& dc, int x, int y) {
    Refresh();
    // The image follows the control's height at each paint, so a new layout needs no extra step.
    if (imgTriplog) imgTriplog->height = height;
    TUserControlOrvan::Paint(dc, x, y);
}

// ---- Banner

TUserControlSarvikAds::TUserControlSarvikAds(TSarvikApp& app) : TUserControlOrvan(app, "usercontrolSarvikAds") {}

bool TUserControlSarvikAds::Load(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* parentElement,
                                 const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (!TUserControlOrvan::Load(e, p, parentElement, node, stream)) return false;
    imgbTemplate = Bind("imgbTemplate");
    sliderBoxContainer = Bind("sliderBoxContainer");
    if (auto* slider = dynamic_cast<TPDAUIEngineElementSliderBox*>(sliderBoxContainer)) {
        // The skin's own children are removed first, so the default banner is the only entry and
        // index 0 below refers to it.
        slider->RemoveAllChildren();
        auto* imagen = new TPDAUIEngineElementImageBox;
        SetSkinImage(imagen, "defaultBanner");
        imagen->visible = 1;
        imagen->maintainAspect = 1;
        imagen->maximizeImageSize = 1;
        imagen->flex = 1;
        imagen->SetAttribute("align", "Center");
        slider->AddChild(imagen);
        slider->SetSelectedIndex(0);
    }
    defaultBanner = true;
    bannerTime = engine ? engine->GetTime() : 0;
    bannerIndex = -1;
    // The interval is set before the timer starts. OnTimer stops the timer on its first call, so
    // the banner runs for a single period of 3600000 ms, one hour.
    timerInterval = kDuracion;
    StartTimer();
    RequestRelayout();
    RequestRepaint();
    return true;
}

// Returns 1 for every press, whatever its position or button, and does not pass it to the base
// class.
int TUserControlSarvikAds::OnMouseDown(int, int, int, int, int) {
    return 1;
}

void TUserControlSarvikAds::OnTimer(uint32_t, uint32_t) {
    StopTimer();
    // Hiding alone would not free the space, so a new layout is requested for the control and for
    // its page, which can then give the room to other elements.
    visible = 0;
    RequestRelayout();
    RequestRepaint();
    if (TPDAUIEngineElementPage* pagina = GetPage()) {
        pagina->RequestRelayout();
        pagina->RequestRepaint();
    }
}

void TUserControlSarvikAds::OnCommand(TPDAUIEngineCommand& command) {
    // Marks every command as not handled and does not forward it to the base class.
    command.handled = 0;
}

void TUserControlSarvikAds::Detach() {
    // The timer is stopped before the base class detaches, so that no tick reaches a control that
    // has already left its page.
    StopTimer();
    TUserControlOrvan::Detach();
}
