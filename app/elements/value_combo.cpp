// The self-drawn value combo box (see value_combo.h).
#include "app/elements/value_combo.h"

#include "app/elements/gadget_drawing.h"
#include "app/uiengine/core/engine.h"
#include "geodesy/units.h"
#include "graphics/idc.h"
#include "model/elements/element.h"
#include "model/fields/field_catalogue.h"

namespace {

// Side and top margins of a sample when the field has a "none" value; EntryRect takes them off
// both ends, so a row of 200 by 30 leaves a sample of 120 by 20.
constexpr int kMargenAncho = 40, kMargenAlto = 5;
constexpr char kTextoNinguno[] = "{E54}";

// The list's label hook: every visible entry is drawn by the gadget.
int PintaEntrada(void* context, IDC& dc, const TRectIG& rect, int, int index, bool selected, bool, bool, bool,
                 TFontIG*) {
    // The context is the gadget that Load stored in hookContext, cast back unchecked. PaintItem's
    // answer goes straight to the list: 1 means the entry is dealt with, 0 leaves its label to the
    // list.
    return static_cast<TGadgetElementoGPSAutoPintable*>(context)->PaintItem(dc, rect, index, selected, false);
}

} // namespace

TGadgetElementoGPSAutoPintable::TGadgetElementoGPSAutoPintable(TUserControlHost& app, TElementoGPS* object, int field)
    : app(app), object(object), field(field) {}

TGadgetElementoGPSAutoPintable::~TGadgetElementoGPSAutoPintable() = default;

bool TGadgetElementoGPSAutoPintable::Load(TPDAUIEngine* e, TPDAUIEngineElementPage* p,
                                          TPDAUIEngineElement* parentElement, const TPDAUIEngineXml* node,
                                          TFicheroZVK* stream) {
    if (!TPDAUIEngineElementComboBox::Load(e, p, parentElement, node, stream)) return false;
    if (list) {
        list->labelHook = &PintaEntrada;
        list->hookContext = this;
    }
    return true;
}

int TGadgetElementoGPSAutoPintable::Magnitude() const {
    // The object's own magnitude wins over the field catalogue's; without an object the catalogue
    // answers.
    return object ? int(object->Magnitud_Campo(TEnumCampo(field))) : int(Magnitud_Campo(TEnumCampo(field)));
}

TRectIG TGadgetElementoGPSAutoPintable::EntryRect(const TRectIG& r) const {
    if (Magnitude() == kMagnitudConNinguno)
        return TRectIG(r.left + kMargenAncho, r.top + kMargenAlto, r.right - kMargenAncho, r.bottom - kMargenAlto);
    return TRectIG(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
}

void TGadgetElementoGPSAutoPintable::Paint(IDC& dc, int x, int y) {
    // The base class writes value as text, so it is emptied during the base paint and put back
    // afterwards. Without this the text would lie under the sample.
    const DString kept = value;
    value.Vacia();
    TPDAUIEngineElementComboBox::Paint(dc, x, y);
    value = kept;
    if (!object || width <= 0 || height <= 0) return;
    TRectIG c = gadgets::ContentBox(*this, x, y);
    // A strip as wide as the control is high stays free of the sample at the right end.
    c.right -= height;
    if (Magnitude() == kMagnitudConNinguno) {
        TValCampo current;
        object->Retorna_Val_Campo_Global1(TEnumCampo(field), current, false, false);
        if (current.valor == -1.0) {
            // The "none" case paints the base a second time, now with the text as value; the early
            // return keeps the object from drawing a sample over it.
            value = engine ? engine->TranslateText(DString(kTextoNinguno)) : DString(kTextoNinguno);
            TPDAUIEngineElementComboBox::Paint(dc, x, y);
            value = kept;
            return;
        }
    }
    if (c.right <= c.left || c.bottom <= c.top) return;
    object->PintaPropiedad(dc, c, TColorIG(kColorFondoMuestra), foreground[kStateNormal], TEnumCampo(field), nullptr,
                           true);
}

bool TGadgetElementoGPSAutoPintable::DrawsSamples() const {
    const int m = Magnitude();
    return m != MAG_ICONO_3D && m != MAG_HIPSOMETRICO;
}

int TGadgetElementoGPSAutoPintable::PaintItem(IDC& dc, const TRectIG& rect, int index, bool selected, bool extra) {
    // A 3D model or a colour ramp has no sample the object draws: the list writes the entry's name instead of
    // leaving it blank.
    if (!DrawsSamples()) return 0;
    // Answering 1 without drawing leaves the row blank, where 0 would make the list write a label.
    if (!object || index < 0 || index >= values.Count()) return 1;
    const TValCampo* v = values[index];
    if (!v) return 1;
    const TRectIG r = EntryRect(rect);
    // With the 40 pixel margins a row of 80 pixels or less has no room left for a sample.
    if (r.right <= r.left || r.bottom <= r.top) return 1;
    const TColorIG back = background[selected ? kStatePressed : kStateNormal].colour;
    object->PintaPropiedad(dc, r, back, dc.GetTextColor(), TEnumCampo(field), v, extra);
    return 1;
}
