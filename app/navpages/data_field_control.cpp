// The data-field value control (see data_field_control.h). Its inner element by field:
//
//   field              inner element
//   19                 an auto-fit label
//   47                 compass
//   98, 2103           an auto-fit label over a progress bar (a table of one column, two rows)
//   99                 speed-limit sign
//   313                go-to arrow
//   314, 319, 372      next-manoeuvre gadget of that field
//   318                next-street bar in its data-field mode
//   805, 1502, 1503    scale bar, without flex
//   any other          an auto-fit label whose smallest font is the control's
#include "app/navpages/data_field_control.h"

#include "app/application/sarvik_app.h"
#include "app/elements/auto_fit_label.h"
#include "app/elements/compass.h"
#include "app/elements/guidance_gadgets.h"
#include "app/elements/map_scale.h"
#include "app/elements/progress_bar.h"
#include "app/elements/widget_common.h"
#include "app/elements/widget_record.h"
#include "app/navpages/info_bars.h"
#include "app/navpages/speed_limit.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/element_base/record_stream.h"
#include "app/uiengine/skin/ui_xml.h"
#include "geodesy/units.h"
#include "graphics/color.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"

namespace {

// Neither id has a case in BuildInner, so both take the default label there, and Refresh returns
// before it writes to that label.
constexpr int kCampoGrafica = 66, kCampoGraficaPropia = 339;
// The level form: the label's smallest font and side paddings, the bar's start value, height and margins.
constexpr int kFuenteMinima = 12, kPadding = 2, kValorInicial = 50, kAltoBarra = 16, kMargenBarra = 5;
constexpr int kFuenteCalle = 16;

// Has to name the same fields as the label-over-bar case in BuildInner, because Refresh relies on
// it to treat the second child as the bar.
bool EsNivel(int f) {
    return f == CAMPO_BATERIA || f == CAMPO_PORCENTAJE_DESCARGA_MAPAS;
}

} // namespace

TUserControlPolivalentDataItem::TUserControlPolivalentDataItem(TSarvikApp& app)
    : TUserControlOrvan(app, "usercontrolPolivalentDataItem"), sarvik(app) {
    border[kStateNormal].width = 0;
    border[kStateNormal].style = kBorderNone;
}

// The base record goes first and the field number after it; LoadRecord reads in the same order, so
// the two must change together.
bool TUserControlPolivalentDataItem::SaveRecord(TFicheroZVK& file) {
    if (!TUserControlOrvan::SaveRecord(file)) return false;
    file << static_cast<int>(field);
    return true;
}

bool TUserControlPolivalentDataItem::LoadRecord(TFicheroZVK& file) {
    if (!TUserControlOrvan::LoadRecord(file)) return false;
    widgets::ReadRecordInt(file, field);
    return !RecordReadFailed(file);
}

bool TUserControlPolivalentDataItem::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                          TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node,
                                          TFicheroZVK* stream) {
    if (!TUserControlOrvan::Load(newEngine, newPage, newParent, node, stream)) return false;
    // The number has to be settled before BuildInner, which chooses the inner element by it. With
    // a stream the attribute is not consulted.
    if (!stream && node) field = node->GetAttributeNumber(kAtributoCampo, field);
    // While skins are being compiled no child is made: inner stays null and Refresh returns at
    // once.
    if (engine && engine->compilingSkins) return true;
    // A repeated Load keeps the existing children instead of adding a second set.
    if (!inner) BuildInner();
    return true;
}

// Most cases only create an element in e and leave the shared tail to attach it, stretch it and
// set inner. The level and scale cases attach their own children, set inner themselves and return
// early, since e is still null there.
void TUserControlPolivalentDataItem::BuildInner() {
    // Called for its effect on the font member, which the labels below copy and whose size becomes
    // the default label's minimum.
    GetFont();
    const TColorIG fg = foreground[kStateNormal];
    const float s = widgets::SkinScale();
    TPDAUIEngineElement* e = nullptr;
    switch (field) {
    case CAMPO_RUMBO_GPS_2: {
        auto* c = new TUserControlCompass(app);
        c->foreground[kStateNormal] = fg;
        c->minimumWidth = c->minimumHeight = c->minimumWidthWritten = c->minimumHeightWritten = 0;
        e = c;
        break;
    }
    case CAMPO_BATERIA:
    case CAMPO_PORCENTAJE_DESCARGA_MAPAS: {
        margin.Clear();
        auto* l = new TPDAUIEngineElementAutoFitLabel();
        l->label = "";
        l->foreground[kStateNormal] = fg;
        l->align = l->pack = kAlignCenter;
        l->font = font;
        l->minimumFontSize = kFuenteMinima;
        l->padding.leftPixels = l->padding.leftWritten = kPadding;
        l->padding.rightPixels = l->padding.rightWritten = kPadding;
        l->flex = 1;
        // The label must be added before the bar: Refresh looks for the bar at child index 1.
        AddChild(l);
        inner = l;
        auto* b = new TPDAUIEngineElementProgressBar();
        b->value = kValorInicial;
        b->flex = 1;
        b->image = "commonProgressBarFull";
        b->background[kStateNormal].kind = kBackgroundStretched;
        b->background[kStateNormal].image = "commonProgressBar";
        // Skin units are scaled and cut to whole pixels: at a scale of 1.5 the bar is at most 24
        // high and its margin is 7 (from 7.5).
        b->maximumHeight = b->maximumHeightWritten = int(kAltoBarra * s);
        const int m = int(kMargenBarra * s);
        b->margin.leftPixels = b->margin.topPixels = b->margin.rightPixels = b->margin.bottomPixels = m;
        b->margin.leftWritten = b->margin.topWritten = b->margin.rightWritten = b->margin.bottomWritten = m;
        AddChild(b);
        if (TPDAUIEngineResourceCache* cache = b->ResourceContext())
            b->background[kStateNormal].bitmap = cache->GetBitmap("commonProgressBar");
        layout = kLayoutTable;
        layoutColumns = 1;
        // Two rows is only the starting state; Refresh drops to one row when the bar is hidden.
        layoutRows = 2;
        return;
    }
    case CAMPO_VELOCIDAD: {
        auto* c = new TUserControlMaxVelocity(sarvik);
        c->id = "usercontrolMaxVelocity";
        c->minimumWidth = c->minimumHeight = c->minimumWidthWritten = c->minimumHeightWritten = 0;
        e = c;
        break;
    }
    case CAMPO_RUMBO_OBJETIVO:
        e = new TGadgetArrowGoto(app);
        e->foreground[kStateNormal] = fg;
        break;
    case CAMPO_IMAGEN_BALIZA:
    case CAMPO_INFO_BALIZA_ACTUAL:
    case CAMPO_IMAGEN_SEGUNDO_PUNTO:
        e = new TGadgetNextManuobre(app, field);
        e->foreground[kStateNormal] = fg;
        break;
    case CAMPO_COMENTARIO_SIGUIENTE: {
        auto* c = new TUserControlMapInfoNext(sarvik);
        c->font.size = kFuenteCalle;
        c->font.bold = true;
        c->dataFieldMode = true;
        c->background[kStateNormal].kind = kBackgroundColour;
        c->background[kStateNormal].alpha = 1;
        c->foreground[kStateNormal] = fg;
        e = c;
        break;
    }
    case CAMPO_MAPA_METROS_PIXEL:
    case CAMPO_ESCALA:
    case CAMPO_METROS_PIXEL: {
        auto* c = new TUserControlMapScale(app);
        AddChild(c);
        inner = c;
        // Leaves before the shared tail, so the scale bar is not given flex 1 and its own colour
        // stays.
        return;
    }
    default: {
        auto* l = new TPDAUIEngineElementAutoFitLabel();
        l->label = "";
        l->foreground[kStateNormal] = fg;
        l->font = font;
        // The text may not shrink below the control's own font size. The position field is exempt
        // and keeps the label's own minimum.
        if (field != CAMPO_POSICION) l->minimumFontSize = font.size;
        e = l;
        break;
    }
    }
    // The inner controls load fragments of their own: the sizes and colours set here come after.
    const TColorIG color = e->foreground[kStateNormal];
    AddChild(e);
    e->flex = 1;
    e->foreground[kStateNormal] = color;
    // Zeroed again although the cases above did it, because attaching the control can bring back
    // its fragment's minimum sizes.
    if (field == CAMPO_RUMBO_GPS_2 || field == CAMPO_VELOCIDAD)
        e->minimumWidth = e->minimumHeight = e->minimumWidthWritten = e->minimumHeightWritten = 0;
    inner = e;
}

// Runs before every paint, so it must be cheap when nothing has changed: a relayout is requested
// only when the row count or the unit text differs from last time.
void TUserControlPolivalentDataItem::Refresh() {
    if (!inner) return;
    TValCampo value;
    value.texto = "";
    sarvik.ReadGlobalField(field, value);
    // Any non-zero state gives red, whatever its sign; zero gives the control's normal colour.
    const TColorIG colour = value.reservado != 0 ? TColoresIG::F_LtRed() : foreground[kStateNormal];
    switch (field) {
    // For the fields listed here the inner element's label and colour are left alone.
    case CAMPO_RUMBO_GPS_2:
    case kCampoGrafica:
    case CAMPO_VELOCIDAD:
    case CAMPO_RUMBO_OBJETIVO:
    case CAMPO_IMAGEN_BALIZA:
    case CAMPO_COMENTARIO_SIGUIENTE:
    case CAMPO_INFO_BALIZA_ACTUAL:
    case kCampoGraficaPropia:
    case CAMPO_IMAGEN_SEGUNDO_PUNTO:
    case CAMPO_MAPA_METROS_PIXEL:
    case CAMPO_ESCALA:
    case CAMPO_METROS_PIXEL:
        return;
    default:
        break;
    }
    inner->label = value.AsString();
    inner->foreground[kStateNormal] = colour;
    if (EsNivel(field)) {
        auto* bar = GetChildCount() > 1 ? dynamic_cast<TPDAUIEngineElementProgressBar*>(ChildAt(1)) : nullptr;
        if (!bar) return;
        bar->value = int32_t(value.valor);
        const int antes = layoutRows;
        // The height is that of the last layout. With a value of 55, a height of 40 gives two rows
        // and a visible bar, while 31 gives the label alone.
        const bool conBarra = height >= kAltoMinimoBarra && value.valor > 0;
        layoutRows = conBarra ? 2 : 1;
        bar->visible = conBarra ? 1 : 0;
        if (layoutRows != antes) RequestRelayout();
        return;
    }
    // A negative unit number means no unit, and a null name is also turned into empty text.
    const char* nombre = value.unidad >= 0 ? Unidades().Nombre_Unidad(TEnumUnidades(value.unidad), false) : "";
    const DString unidad(nombre ? nombre : "");
    auto* p = dynamic_cast<TPDAUIEngineElementBox*>(parent);
    TPDAUIEngineElementBox* donde = p;
    // The nearest label wins: first the parent's dedicated one, then its "lblUnits", then the
    // grandparent's "lblUnits". donde follows the box searched, so the relayout goes to the one
    // holding the label.
    TPDAUIEngineElement* u = p ? p->FindElementById("lblPolivalentDataItemUnits", false) : nullptr;
    if (!u && p) u = p->FindElementById("lblUnits", false);
    if (!u && p) {
        donde = dynamic_cast<TPDAUIEngineElementBox*>(p->parent);
        u = donde ? donde->FindElementById("lblUnits", false) : nullptr;
    }
    if (u) {
        // An empty unit is written too, which clears the text left by an earlier value.
        if (!(u->label == unidad)) {
            u->label = unidad;
            ++unitRelayouts;
            if (donde) donde->RequestRelayout();
        }
    } else if (!unidad.IsEmpty()) {
        // With no units label the unit joins the value, as in "12 km". The label was rewritten
        // above in this same call, so units do not pile up from paint to paint.
        inner->label << " " << unidad;
    }
}

void TUserControlPolivalentDataItem::Paint(IDC& dc, int x, int y) {
    Refresh();
    TUserControlOrvan::Paint(dc, x, y);
}

void TUserControlPolivalentDataItem::OnContextMenu(int x, int y, bool& handled) {
    // Without a command, handled keeps whatever the caller put in it.
    if (onContextMenuCommand.IsEmpty()) return;
    // A local copy, so the name passed on does not depend on the member while the command runs.
    const DString nombre(onContextMenuCommand);
    RaiseCommand(nombre.c_str(), x, y, true, 0);
    handled = true;
}
