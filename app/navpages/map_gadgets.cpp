// The map page's data-field gadget (see map_gadgets.h).
#include "app/navpages/map_gadgets.h"

#include "app/application/sarvik_app.h"
#include "model/fields/field_values.h"

namespace {

// Shows one global field as a label's text, with a placeholder when the field cannot be read or is
// empty.
constexpr const char* kSinValor = "--";

} // namespace

TGadgetPolivalentDataItem::TGadgetPolivalentDataItem(TSarvikApp& app, int field, bool large, int titleLabel)
    : app(app), field(field), large(large ? 1 : 0), titleLabel(titleLabel) {
    label = kSinValor;
}

TGadgetPolivalentDataItem::~TGadgetPolivalentDataItem() = default;

DString TGadgetPolivalentDataItem::FieldText() {
    TValCampo valor;
    if (!app.ReadGlobalField(field, valor)) return DString(kSinValor);
    DString texto = valor.AsString();
    return texto.IsEmpty() ? DString(kSinValor) : texto;
}

void TGadgetPolivalentDataItem::Paint(IDC& dc, int x, int y) {
    // The text is read before the base paints, so each paint draws the current value.
    label = FieldText();
    TPDAUIEngineElementLabel::Paint(dc, x, y);
}
