// The data-field item gadget (see data_field_item.h). Its content by field id:
//
//   field                  content
//   313                    go-to arrow
//   314, 319, 372          next-manoeuvre gadget of that field
//   47                     compass
//   351                    distance to the next speed camera
//   318                    next-street bar in its data-field mode, inside a scrolling box
//   66                     profile chart sharing the moving-map page's chart
//   339                    profile chart with a chart of its own
//   373                    profile chart of the shared chart's first track, when there is one
//   21                     speed control (the big one with large style)
//   379                    satellites control
//   98 with large style    battery control
//   805, 1502, 1503        map scale
//   2103                   a value label over a progress bar
//   19                     a value label of up to two lines
//   any other              a one-line value label
//
// The speed and satellites controls come from the user-control factory; while they have no class of their
// own the factory makes a plain control from the skin's fragment, and the gadget puts the value's text into
// its "lblValue" so that the field still shows.
#include "app/navpages/data_field_item.h"

#include <typeinfo>

#include "app/application/sarvik_app.h"
#include "app/elements/auto_fit_label.h"
#include "app/elements/compass.h"
#include "app/elements/guidance_gadgets.h"
#include "app/elements/map_scale.h"
#include "app/elements/progress_bar.h"
#include "app/elements/user_controls.h"
#include "app/elements/widget_common.h"
#include "app/navpages/info_bars.h"
#include "app/navpages/page_map.h"
#include "app/navpages/profile_chart.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/element_base/user_control.h"
#include "charts/chart_facade.h"
#include "geodesy/units.h"
#include "graphics/color.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "settings/config.h"
#include "tracks/tracks.h"

namespace {

// Alarm states of a value.
constexpr int kAlarmaAlta = 1, kAlarmaBaja = -1;
// The progress form: the label's smallest font and side paddings, the bar's start value, height and margins
// (skin units).
constexpr int kFuenteMinimaProgreso = 12, kPaddingProgreso = 2, kValorInicialBarra = 50;
constexpr int kAltoBarraDataFieldItem = 16, kMargenBarraDataFieldItem = 5;
constexpr char kImagenBarraLlena[] = "commonProgressBarFull";
constexpr char kImagenBarra[] = "commonProgressBar";
// The next-street bar's font.
constexpr int kFuenteCalleDataFieldItem = 16;
// Profile chart view modes: without and with zoom buttons.
constexpr int kVistaSimple = 0, kVistaInteractiva = 1;
// Value labels: lines of the position field and of every other field.
constexpr int kLineasPosicion = 2, kLineasValor = 1;
// Where the groups of a grid reference start.
constexpr int kGruposRejilla[] = {0, 3, 5, 10};
// Very large sizes for the battery control.
constexpr int kMaximoAltoBateria = 99999, kMaximoAnchoBateria = 9999;

void Para(TPDAUIEngineElement& e, int s, TColorIG c) {
    e.foreground[s] = c;
}

// No minimum size: the control takes the room the item gives it.
void SinMinimos(TPDAUIEngineElement& e) {
    e.minimumWidth = e.minimumHeight = e.minimumWidthWritten = e.minimumHeightWritten = 0;
}

// The first child of a box, or null.
TPDAUIEngineElement* Primero(const TPDAUIEngineElementBox& b) {
    return b.GetChildCount() > 0 ? b.ChildAt(0) : nullptr;
}

// A plain user control made from its fragment: the class that will show the field is not there yet.
bool EsControlProvisional(const TPDAUIEngineElement* e) {
    return e && typeid(*e) == typeid(TPDAUIEngineElementUserControl);
}

TUserControlGraficas_2011B* GraficaMapa(TSarvikApp& app) {
    auto* mapa = dynamic_cast<TPageMap*>(app.mapPage);
    return mapa ? dynamic_cast<TUserControlGraficas_2011B*>(mapa->usercontrolGraficas_2011B) : nullptr;
}

} // namespace

TGadgetPolivalentDataItem::TGadgetPolivalentDataItem(TSarvikApp& app, int field, bool large, int titleLabel)
    : app(app), field(field), large(large), titleLabel(titleLabel) {
    typeName = "box";
    border[kStateNormal].width = 1;
    border[kStateNormal].style = 1;
}

bool TGadgetPolivalentDataItem::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                     TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (!TPDAUIEngineElementBox::Load(newEngine, newPage, newParent, node, stream)) return false;
    if (GetChildCount() == 0) BuildContent();
    loadedBackgroundKind = background[kStateNormal].kind;
    loadedBackgroundColour = background[kStateNormal].colour.col;
    return true;
}

TPDAUIEngineElement* TGadgetPolivalentDataItem::AddValueLabel(int lines, bool minimumIsFont) {
    auto* l = new TPDAUIEngineElementAutoFitLabel();
    l->label = "";
    l->flex = 1;
    l->font = font;
    Para(*l, kStateNormal, foreground[kStateNormal]);
    l->maxLines = lines;
    l->autoCalculateMaxLines = 0;
    if (minimumIsFont) l->minimumFontSize = font.size;
    AddChild(l);
    return l;
}

void TGadgetPolivalentDataItem::BuildProgress() {
    const float s = widgets::SkinScale();
    margin.Clear();
    auto* l = new TPDAUIEngineElementAutoFitLabel();
    l->label = "";
    Para(*l, kStateNormal, foreground[kStateNormal]);
    l->align = kAlignCenter;
    l->pack = kAlignCenter;
    l->flex = 1;
    l->font = font;
    l->minimumFontSize = kFuenteMinimaProgreso;
    l->padding.leftPixels = l->padding.leftWritten = kPaddingProgreso;
    l->padding.rightPixels = l->padding.rightWritten = kPaddingProgreso;
    AddChild(l);
    auto* b = new TPDAUIEngineElementProgressBar();
    b->value = kValorInicialBarra;
    b->flex = 1;
    b->image = kImagenBarraLlena;
    b->background[kStateNormal].kind = kBackgroundStretched;
    b->background[kStateNormal].image = kImagenBarra;
    b->maximumHeight = b->maximumHeightWritten = int(kAltoBarraDataFieldItem * s);
    const int m = int(kMargenBarraDataFieldItem * s);
    b->margin.leftPixels = b->margin.topPixels = b->margin.rightPixels = b->margin.bottomPixels = m;
    b->margin.leftWritten = b->margin.topWritten = b->margin.rightWritten = b->margin.bottomWritten = m;
    AddChild(b);
    if (TPDAUIEngineResourceCache* cache = b->ResourceContext())
        b->background[kStateNormal].bitmap = cache->GetBitmap(kImagenBarra);
    layout = kLayoutTable;
    layoutColumns = 1;
    layoutRows = 2;
}

void TGadgetPolivalentDataItem::BuildContent() {
    GetFont(); // the labels take the gadget's font as resolved for the skin
    const TColorIG fg = foreground[kStateNormal];
    switch (field) {
    case CAMPO_RUMBO_OBJETIVO: {
        auto* a = new TGadgetArrowGoto(app);
        a->flex = 1;
        Para(*a, kStateNormal, fg);
        AddChild(a);
        return;
    }
    case CAMPO_IMAGEN_BALIZA:
    case CAMPO_INFO_BALIZA_ACTUAL:
    case CAMPO_IMAGEN_SEGUNDO_PUNTO: {
        auto* g = new TGadgetNextManuobre(app, field);
        g->flex = 1;
        Para(*g, kStateNormal, fg);
        AddChild(g);
        return;
    }
    case CAMPO_RUMBO_GPS_2:
    case CAMPO_DISTANCIA_RADAR: {
        TPDAUIEngineElement* c = field == CAMPO_RUMBO_GPS_2
                                     ? static_cast<TPDAUIEngineElement*>(new TUserControlCompass(app))
                                     : new TUserControlDistNextRadar(app);
        AddChild(c);
        // After the load: the control's fragment sets sizes and colours of its own.
        Para(*c, kStateNormal, fg);
        c->flex = 1;
        SinMinimos(*c);
        return;
    }
    case CAMPO_COMENTARIO_SIGUIENTE: {
        auto* caja = new TPDAUIEngineElementBox();
        caja->layout = kLayoutVerticalScroll;
        caja->flex = 1;
        AddChild(caja);
        auto* c = new TUserControlMapInfoNext(app);
        c->font.size = kFuenteCalleDataFieldItem;
        c->font.bold = true;
        Para(*c, kStateNormal, fg);
        c->flex = 1;
        c->dataFieldMode = true;
        c->background[kStateNormal].kind = kBackgroundColour;
        c->background[kStateNormal].alpha = 1;
        caja->AddChild(c);
        return;
    }
    case kCampoGrafica: {
        TUserControlGraficas_2011B* mapa = GraficaMapa(app);
        AddChild(
            new TUserControlGraficas_2011B(app, nullptr, kVistaInteractiva, titleLabel, mapa ? mapa->chart : nullptr));
        return;
    }
    case kCampoGraficaPropia:
        AddChild(new TUserControlGraficas_2011B(app, nullptr, kVistaSimple, 0, nullptr));
        return;
    case CAMPO_GRAFICO_PERFIL: {
        TUserControlGraficas_2011B* mapa = GraficaMapa(app);
        if (!mapa || !mapa->chart) return;
        VectorS<TElementoGPS*> tracks;
        mapa->chart->chart().getVuelos(tracks);
        if (tracks.Count() == 0 || !*tracks[0]) return;
        auto* track = dynamic_cast<TTrackRutaBase*>(*tracks[0]);
        const int vista = page != app.mapPage ? kVistaInteractiva : kVistaSimple;
        AddChild(new TUserControlGraficas_2011B(app, track, vista, titleLabel, mapa->chart));
        return;
    }
    case CAMPO_VELOCIDAD_MOVIL: {
        TPDAUIEngineElementUserControl* c = app.CreateUserControlByName(large ? "usercontrol/usercontrolVelocityBig"
                                                                              : "usercontrol/usercontrolVelocity");
        if (!c) return;
        AddChild(c);
        c->flex = 1;
        if (large)
            SinMinimos(*c);
        else
            Para(*c, kStateNormal, fg);
        return;
    }
    case kCampoSatelites: {
        TPDAUIEngineElementUserControl* c = app.CreateUserControlByName("usercontrol/usercontrolSatellites");
        if (!c) return;
        AddChild(c);
        c->id = "usercontrolSatellites";
        return;
    }
    case CAMPO_MAPA_METROS_PIXEL:
    case CAMPO_ESCALA:
    case CAMPO_METROS_PIXEL: {
        auto* c = new TUserControlMapScale(app);
        AddChild(c);
        c->flex = 0;
        return;
    }
    case CAMPO_PORCENTAJE_DESCARGA_MAPAS:
        BuildProgress();
        return;
    case CAMPO_POSICION:
        AddValueLabel(kLineasPosicion, false);
        return;
    default:
        if (field == CAMPO_BATERIA && large) {
            auto* c = new TUserControlBattery(app);
            AddChild(c);
            c->id = "usercontrolBattery";
            c->maximumHeight = c->maximumHeightWritten = kMaximoAltoBateria;
            c->maximumWidth = c->maximumWidthWritten = kMaximoAnchoBateria;
            SinMinimos(*c);
            return;
        }
        AddValueLabel(kLineasValor, true);
        return;
    }
}

DString TGadgetPolivalentDataItem::GroupGridReference(const DString& text) {
    const std::string t = text.c_str();
    std::string out;
    for (size_t g = 0; g < 4; ++g) {
        const size_t desde = size_t(kGruposRejilla[g]);
        if (desde >= t.size()) break;
        const size_t hasta = g + 1 < 4 ? size_t(kGruposRejilla[g + 1]) : t.size();
        if (g > 0) out += ' ';
        out += t.substr(desde, hasta - desde);
    }
    return DString(out.c_str());
}

TPDAUIEngineElement* TGadgetPolivalentDataItem::FindUnitsLabel(TPDAUIEngineElement** where) const {
    auto* p = dynamic_cast<TPDAUIEngineElementBox*>(parent);
    if (!p) return nullptr;
    TPDAUIEngineElement* l = p->FindElementById("lblPolivalentDataItemUnits", false);
    if (!l) l = p->FindElementById("lblUnits", false);
    if (l) {
        if (where) *where = p;
        return l;
    }
    auto* pp = dynamic_cast<TPDAUIEngineElementBox*>(p->parent);
    l = pp ? pp->FindElementById("lblUnits", false) : nullptr;
    if (l && where) *where = pp;
    return l;
}

void TGadgetPolivalentDataItem::RefreshProgress(const TValCampo& value, TColorIG colour) {
    TPDAUIEngineElement* l = Primero(*this);
    auto* bar = GetChildCount() > 1 ? dynamic_cast<TPDAUIEngineElementProgressBar*>(ChildAt(1)) : nullptr;
    if (!l || !bar) return;
    l->label = value.AsString();
    for (int s : {kStateNormal, kStatePressed, kStateFocus, kStateHover})
        Para(*l, s, colour);
    bar->value = int32_t(value.valor);
    const int antes = layoutRows;
    const bool alto = height >= kAltoMinimoBarra;
    const bool conBarra = alto && value.valor > 0;
    layoutRows = conBarra ? 2 : 1;
    bar->visible = conBarra ? 1 : 0;
    if (layoutRows != antes) RequestRelayout();
}

void TGadgetPolivalentDataItem::Refresh() {
    TValCampo value;
    value.texto = "";
    app.ReadGlobalField(field, value);
    TColorIG colour = foreground[kStateNormal];
    if (value.reservado == kAlarmaAlta) {
        colour = TColoresIG::F_LtRed();
    } else if (value.reservado == kAlarmaBaja) {
        colour = TColoresIG::F_LtBlue();
    } else {
        foreground[kStatePressed] = foreground[kStateNormal];
    }
    switch (field) {
    case CAMPO_RUMBO_GPS_2:
    case kCampoGrafica:
    case CAMPO_RUMBO_OBJETIVO:
    case CAMPO_IMAGEN_BALIZA:
    case CAMPO_COMENTARIO_SIGUIENTE:
    case CAMPO_INFO_BALIZA_ACTUAL:
    case kCampoGraficaPropia:
    case CAMPO_DISTANCIA_RADAR:
    case CAMPO_IMAGEN_SEGUNDO_PUNTO:
    case CAMPO_MAPA_METROS_PIXEL:
    case CAMPO_ESCALA:
    case CAMPO_METROS_PIXEL:
        return;
    case CAMPO_VELOCIDAD_MOVIL: {
        // Until the speed control has its class, its fragment's label shows the value.
        TPDAUIEngineElement* c = Primero(*this);
        auto* provisional = EsControlProvisional(c) ? static_cast<TPDAUIEngineElementBox*>(c) : nullptr;
        TPDAUIEngineElement* l = provisional ? provisional->FindElementById("lblValue", false) : nullptr;
        if (!l) return;
        l->label = value.AsString();
        Para(*l, kStateNormal, colour);
        return;
    }
    case CAMPO_PORCENTAJE_DESCARGA_MAPAS:
        RefreshProgress(value, colour);
        return;
    case CAMPO_POSICION: {
        TPDAUIEngineElement* l = Primero(*this);
        if (!l) return;
        const DString t = value.AsString();
        l->label = int(Config().Sistema) == kSistemaRejilla ? GroupGridReference(t) : t;
        return;
    }
    default:
        break;
    }
    if (field == CAMPO_BATERIA && large) return;
    TPDAUIEngineElement* l = Primero(*this);
    if (!l) return;
    // The gadget's font size is known once the skin has resolved it: the label never shrinks below it.
    if (auto* ajustable = dynamic_cast<TPDAUIEngineElementAutoFitLabel*>(l)) ajustable->minimumFontSize = font.size;
    DString texto = value.AsString();
    Para(*l, kStateNormal, colour);
    for (int s : {kStatePressed, kStateDisabled, kStateFocus, kStateHover})
        Para(*l, s, foreground[s]);
    const char* nombre = value.unidad >= 0 ? Unidades().Nombre_Unidad(TEnumUnidades(value.unidad), false) : "";
    const DString unidad(nombre ? nombre : "");
    TPDAUIEngineElement* donde = nullptr;
    if (TPDAUIEngineElement* u = FindUnitsLabel(&donde)) {
        if (!(u->label == unidad)) {
            u->label = unidad;
            ++unitRelayouts;
            if (donde) donde->RequestRelayout();
            if (TPDAUIEngineElementPage* p = GetPage()) p->RequestRelayout();
        }
    } else if (!unidad.IsEmpty()) {
        texto << " " << unidad;
    }
    l->label = texto;
    if (EsControlProvisional(l)) {
        if (TPDAUIEngineElement* v = static_cast<TPDAUIEngineElementBox*>(l)->FindElementById("lblValue", false))
            v->label = l->label;
    }
}

void TGadgetPolivalentDataItem::Paint(IDC& dc, int x, int y) {
    Refresh();
    TPDAUIEngineElementBox::Paint(dc, x, y);
}

TPDAUIEngineElement* TGadgetPolivalentDataItem::HitTest(int x, int y) {
    if (TPDAUIEngineElement* hit = TPDAUIEngineElementBox::HitTest(x, y)) return hit;
    return x >= left && x < left + width && y >= top && y < top + height ? this : nullptr;
}

void TGadgetPolivalentDataItem::OnContextMenu(int x, int y, bool& handled) {
    if (onContextMenuCommand.IsEmpty()) {
        handled = false;
        return;
    }
    contextMenuPending = true;
    const TRectIG r = GetScreenRect();
    const DString nombre(onContextMenuCommand);
    RaiseCommand(nombre.c_str(), x + r.left, y + r.top, true, 0);
    handled = true;
}
