// The transparency page (see page_transp_opacity.h).
#include "app/application/page_transp_opacity.h"

#include <cstdlib>
#include <variant>

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/bottom_bar.h"
#include "app/elements/track_bar.h"
#include "app/uiengine/core/engine.h"
#include "model/elements/element.h"
#include "model/fields/field_values.h"

namespace {

// Edits one field of a data element as a percentage and writes each change to the element at once.
// The constructor turns the stored value into percent text; Load finds the controls and copies
// that text into the slider, which holds the current value from then on. The less, more and slider
// commands go through SetPercent, which updates text, slider and field, and then through
// "refresh", which sets the buttons and the label from Value().
constexpr char kPaginaPageTranspOpacity[] = "pageTranspOpacity";
constexpr int kMinimo = 0, kMaximo = 100;
// A message box's kind that warns.
constexpr int kCajaAviso = 1;

void HabilitaPageTranspOpacity(TPDAUIEngineElement* e, bool enabled) {
    if (e) e->enabled = enabled ? 1 : 0;
}

const void* Ptr(const TArgsPagina& a, size_t i) {
    return i < a.size() && std::holds_alternative<const void*>(a[i]) ? std::get<const void*>(a[i]) : nullptr;
}

// Arguments: the property item (the field number as a pointer-sized value), the element that owns the
// field, the inverted flag.
TPDAUIEngineElementPage* CreaTransparencia(TSarvikApp& app, const TArgsPagina& a) {
    const intptr_t campo = reinterpret_cast<intptr_t>(Ptr(a, 0));
    auto* elemento = static_cast<TElementoGPS*>(const_cast<void*>(Ptr(a, 1)));
    const bool invertido = a.size() > 2 && std::holds_alternative<int64_t>(a[2]) && std::get<int64_t>(a[2]) != 0;
    // A number outside 1 to INT32_MAX - 1 becomes field 0, with which the page opens at 0 % and
    // writes nothing.
    return new TPageTranspOpacity(app, campo > 0 && campo < INT32_MAX ? int(campo) : 0, elemento, invertido);
}

} // namespace

void RegistraPaginaTransparencia() {
    RegistraCreadorPagina("TPageTranspOpacity", &CreaTransparencia);
}

// Truncates: 50 % gives 50 × 255 / 100 = 127, or 255 - 127 = 128 when inverted. The rounding in
// PorCientoDe makes up for the lost fraction, so a percent from 0 to 100 survives the round trip.
int TPageTranspOpacity::ValorGuardado(int percent, bool inverted) {
    const int v = percent * kEscala / kMaximo;
    return inverted ? kEscala - v : v;
}

// Clamps the stored value to the scale, undoes the inversion, then adds half the scale (127)
// before dividing, to round to the nearest percent. 127 gives (12700 + 127) / 255 = 50; inverted,
// 128 first becomes 127 and gives 50 too.
int TPageTranspOpacity::PorCientoDe(int stored, bool inverted) {
    const int v = stored < 0 ? 0 : stored > kEscala ? kEscala : stored;
    return ((inverted ? kEscala - v : v) * kMaximo + kEscala / 2) / kEscala;
}

TPageTranspOpacity::TPageTranspOpacity(TSarvikApp& app, int field, TElementoGPS* element, bool inverted)
    : TPDAUIEngineElementPage(kPaginaPageTranspOpacity), app(app), element(element), inverted(inverted), field(field) {
    int percent = 0;
    if (element && field > 0) {
        TValCampo v;
        if (element->Retorna_Val_Campo_Global2(TEnumCampo(field), v, TParamsRetValCampo()))
            percent = PorCientoDe(int(v.valor), inverted);
    }
    valueText << percent;
}

// The slider wins once Load has found it; before that, or in a layout without one, the text is the
// value. SetPercent therefore keeps both in step.
int TPageTranspOpacity::Value() const {
    return tkbTrackBar ? tkbTrackBar->value : std::atoi(valueText.c_str());
}

bool TPageTranspOpacity::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                              const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // With a node or a stream the base class does the loading, and none of the set-up below runs.
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageTranspOpacity);
    auto busca = [&](const char* id) { return FindElementById(id, true); };
    pgbProgressBar = busca("pgbProgressBar");
    btnLess = busca("btnLess");
    btnMore = busca("btnMore");
    TransparencyPercent = busca("TransparencyPercent");
    tkbTrackBar = dynamic_cast<TPDAUIEngineElementTrackBar*>(busca("tkbTrackBar"));
    bottomBar = dynamic_cast<TUserControlBottomBar*>(busca("usercontrolBottomBar"));
    if (bottomBar) bottomBar->AddTool("", "cancel", "commonGoBack");
    if (tkbTrackBar) {
        tkbTrackBar->visible = 1;
        tkbTrackBar->value = std::atoi(valueText.c_str());
        tkbTrackBar->onCommand = "trackBarValueChanged";
    }
    if (pgbProgressBar) pgbProgressBar->visible = 0;
    TPDAUIEngineCommand refresh(this, "refresh");
    OnCommand(refresh);
    return loaded;
}

// Text and slider change first and the field last, so without an element or a field the page still
// moves but writes nothing. The percent is not clamped here: "less" and "more" clamp it before the
// call.
void TPageTranspOpacity::SetPercent(int percent) {
    valueText = "";
    valueText << percent;
    if (tkbTrackBar) tkbTrackBar->value = percent;
    if (!element || field <= 0) return;
    TValCampo valor;
    valor.SetDouble(double(ValorGuardado(percent, inverted)));
    DString error;
    if (!element->Modifica_Campo_Global2(TEnumCampo(field), valor, error) && !error.IsEmpty())
        app.MuestraPagina(CreaPagina(app, "TPageMessageBox", ArgsCajaMensaje(kCajaAviso, error.c_str())), nullptr,
                          nullptr, false, false);
}

void TPageTranspOpacity::Relayout() {
    TPDAUIEngineElementPage::Relayout();
    FitPopupHeight();
    TPDAUIEngineElementPage::Relayout();
}

void TPageTranspOpacity::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    auto refresca = [this] {
        TPDAUIEngineCommand c(this, "refresh");
        OnCommand(c);
    };
    if (n == "load") {
        Relayout();
    } else if (n == "less") {
        const int v = Value();
        HabilitaPageTranspOpacity(btnLess, v >= kPaso + 1);
        // Steps down by 2 but stops at 0: 3 gives 1, while 2 and 1 give 0.
        SetPercent(v >= kPaso + 1 ? v - kPaso : kMinimo);
        refresca();
    } else if (n == "more") {
        // Steps up by 2 and stops at 100: 97 gives 99, while 99 gives 101, which turns the button
        // off and is cut to 100.
        const int v = Value() + kPaso;
        HabilitaPageTranspOpacity(btnMore, v < kMaximo);
        SetPercent(v > kMaximo ? kMaximo : v);
        refresca();
    } else if (n == "trackBarValueChanged") {
        // Changes during a drag are ignored, so the element is not rewritten at each position on
        // the way.
        if (tkbTrackBar && tkbTrackBar->dragState == TPDAUIEngineElementTrackBar::kDragging) return;
        SetPercent(Value());
        if (element && field > 0) {
            DString texto;
            // The field can name a command to run after a slider change, with texto as its
            // argument; -1 means it has none.
            const int comanda = element->GetComandaCampo(TEnumCampo(field), texto);
            if (comanda != -1) app.ExecuteCommandById(comanda, nullptr, -1.0, texto.c_str());
        }
        refresca();
    } else if (n == "refresh") {
        const int v = Value();
        // Between the ends both buttons are on. At an end just the blocked one goes off, and the
        // other keeps its state.
        if (v > kMinimo && v < kMaximo) {
            HabilitaPageTranspOpacity(btnLess, true);
            HabilitaPageTranspOpacity(btnMore, true);
        }
        if (v >= kMaximo) HabilitaPageTranspOpacity(btnMore, false);
        if (v <= kMinimo) HabilitaPageTranspOpacity(btnLess, false);
        if (TransparencyPercent) {
            DString t;
            t << v << " %";
            TransparencyPercent->label = t;
        }
        RequestRepaint();
    } else if (n == "cancel") {
        Close(0);
    } else {
        command.handled = 0;
    }
}
