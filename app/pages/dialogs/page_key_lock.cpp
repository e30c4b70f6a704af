// The key-lock and brightness pages (see page_key_lock.h).
#include "app/pages/dialogs/page_key_lock.h"

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/track_bar.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/uiengine/core/engine.h"
#include "model/elements/element.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"

namespace {

// Shows the key-lock notice and the brightness control. The lock page does its work while loading:
// its kind selects the text, the engine's input flags and the screen power, and then a timer
// closes it. The brightness page keeps its current value in the track bar, which Valor reads and
// PonValor writes, and Refresh derives the percentage and the button states from it. The "less"
// and "more" buttons set the engine's brightness directly, while a move of the track bar goes
// through the settings group and the command tied to its field.
constexpr char kPaginaBloqueo[] = "pageBlocker";
constexpr char kPaginaBrillo[] = "pageBrightness";
constexpr uint32_t kVidaBloqueoMs = 1000;
// The message box kind of the field's refusal: a warning.
constexpr int kCajaAviso = 1;

// A new text may need another size, hence the relayout request. A null element is accepted, so a
// label missing from the page needs no test at the call.
void PonTextoKeyLock(TPDAUIEngineElement* e, const DString& text) {
    if (!e) return;
    e->label = text;
    e->RequestRelayout();
}

} // namespace

// ---- Blocker

TPageBlocker::TPageBlocker(TSarvikApp& app, int kind, const DString& lockText, const DString& reminderText,
                           const DString& unlockText)
    : TPaginaDialogo(kPaginaBloqueo), app(app), kind(kind), lockText(lockText), reminderText(reminderText),
      unlockText(unlockText) {}

// Stops the ticks before the page goes away, so that none reaches a destroyed object.
TPageBlocker::~TPageBlocker() {
    StopTimer();
}

bool TPageBlocker::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                        const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    // A repeated load must not leave the earlier timer running while the page is built again.
    StopTimer();
    const bool loaded = LoadPage(newEngine, nullptr, kPaginaBloqueo);
    Enlaza({
        {"lblTitle", lblTitle},
        {"imgLock", imgLock},
        {"lblText", lblText},
        {"lblSubtext", lblSubtext},
    });
    if (lblSubtext) lblSubtext->visible = 0;
    if (lblTitle && lblTitle->label.IsEmpty() && engine) PonTextoKeyLock(lblTitle, engine->skin.productName);

    // A text given by the caller wins; an empty one is replaced by the translated standard text.
    auto texto = [&](const DString& own, const char* fallback) {
        return own.IsEmpty() ? Traduce(*this, fallback) : own;
    };
    // The page's own subtext survives in one case, a key pressed while locked with the standard
    // reminder. Every other case empties it further down.
    bool keepsSubtext = false;
    switch (kind) {
    case kBloqueo:
    case kBloqueoPantallaApagada:
        PonTextoKeyLock(lblText, texto(lockText, "{R205}"));
        if (engine) {
            // Kind 0 sets the two flags to 1 and 0, kind 1 sets both to 1, and the unlocking kinds
            // set both back to 0.
            engine->inputBlocked = 1;
            engine->inputBlockMode = kind == kBloqueoPantallaApagada ? 1 : 0;
        }
        // The engine stops its screen updates while the screen is off.
        if (kind == kBloqueoPantallaApagada) app.engineInterface.SetVideoPower(false, true);
        break;
    case kTeclaBloqueada:
        // Only the text changes here. The flags are left alone, so the keys stay locked while the
        // reminder is on the screen.
        PonTextoKeyLock(lblText, texto(reminderText, "{R203}"));
        keepsSubtext = reminderText.IsEmpty();
        break;
    case kDesbloqueo:
    case kDesbloqueoPantallaEncendida:
        PonTextoKeyLock(lblText, texto(unlockText, "{R214}"));
        if (engine) engine->inputBlocked = engine->inputBlockMode = 0;
        if (kind == kDesbloqueoPantallaEncendida) {
            // The repaint is asked for before the screen gets power; in the opposite order an old
            // picture could show for a moment.
            if (engine) engine->Repaint(1);
            app.engineInterface.SetVideoPower(true, false);
        }
        break;
    default:
        break;
    }
    if (lblSubtext && !keepsSubtext) lblSubtext->label = "";
    if (kind == kDesbloqueoPantallaEncendida) RequestRelayout();
    timerInterval = kVidaBloqueoMs;
    StartTimer();
    // Must follow the line that may empty the label, because the visibility is taken from the
    // final text.
    if (lblSubtext) lblSubtext->visible = lblSubtext->label.IsEmpty() ? 0 : 1;
    return loaded;
}

void TPageBlocker::OnTimer(uint32_t, uint32_t) {
    // A tick that arrives while the page is already closing must not close it a second time.
    if (closing) return;
    StopTimer();
    Close(1);
}

void TPageBlocker::Relayout() {
    ReglaPopupSimple(*this);
}

void TPageBlocker::OnCommand(TPDAUIEngineCommand& command) {
    if (command.name == "load") {
        Relayout();
        return;
    }
    command.handled = 0;
}

// ---- Brightness

TPageBrightness::TPageBrightness(TSarvikApp& app, TElementoGPS* group, int field)
    : TPaginaDialogo(kPaginaBrillo), app(app), group(group), field(field) {}

int TPageBrightness::LeeBrillo() {
    // A missing engine is treated like a missing reading, so both end as 0; a reading of 130 would
    // end as 100.
    const int v = engine ? engine->GetBrightness() : -1;
    return v < kMinimo ? kMinimo : v > kMaximo ? kMaximo : v;
}

int TPageBrightness::Valor() const {
    return tkbTrackBar ? tkbTrackBar->value : 0;
}

// Moves the bar only. Callers that want the device to follow call SetBrightness themselves.
void TPageBrightness::PonValor(int value) {
    if (tkbTrackBar) {
        tkbTrackBar->value = value;
        tkbTrackBar->RequestRepaint();
    }
}

bool TPageBrightness::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                           const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaBrillo);
    Enlaza({
        {"pgbProgressBar", pgbProgressBar},
        {"btnLess", btnLess},
        {"btnMore", btnMore},
        {"BrightnessPercent", BrightnessPercent},
        {"tkbTrackBar", tkbTrackBar},
        {"usercontrolBottomBar", usercontrolBottomBar},
    });
    AnyadeHerramienta(*this, usercontrolBottomBar, "{B1}", "cancel", "commonGoBack");
    Muestra(tkbTrackBar, true);
    Muestra(pgbProgressBar, false);
    if (tkbTrackBar) {
        // The limits are set before PonValor puts the first value into the bar.
        tkbTrackBar->minimumValue = kMinimo;
        tkbTrackBar->maximumValue = kMaximo;
        tkbTrackBar->onCommand = "trackBarValueChanged";
    }
    PonValor(LeeBrillo());
    Refresh();
    return loaded;
}

// Has to run after the value has changed, since all it shows comes from Valor. At 0 "less" is
// disabled, at 100 "more" is, and at 40 both work and the label reads "40 %".
void TPageBrightness::Refresh() {
    DString texto;
    texto << Valor() << " %";
    PonTextoKeyLock(BrightnessPercent, texto);
    if (btnLess) btnLess->enabled = Valor() > kMinimo ? 1 : 0;
    if (btnMore) btnMore->enabled = Valor() < kMaximo ? 1 : 0;
    RequestRepaint();
}

void TPageBrightness::Relayout() {
    // The first pass gives the elements the sizes from which the popup height is fitted, and the
    // second places them within that height.
    TPDAUIEngineElementPage::Relayout();
    FitPopupHeight();
    TPDAUIEngineElementPage::Relayout();
}

void TPageBrightness::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") {
        Relayout();
        // A night theme may bring its own brightness: the page shows and sets what the device has now.
        if (engine && engine->skin.theme.strstr("night") >= 0) {
            PonValor(LeeBrillo());
            engine->SetBrightness(Valor());
            Refresh();
        }
        return;
    }
    if (n == "more" || n == "less") {
        const int v = Valor();
        int nuevo;
        // The track bar can leave values that are not multiples of the step, so the ends are
        // tested first: 95 goes up to 100 and 7 goes down to 0, while 35 becomes 45 or 25.
        if (n == "more")
            nuevo = v >= kMaximo - kPaso ? kMaximo : v + kPaso;
        else
            nuevo = v <= kMinimo + kPaso ? kMinimo : v - kPaso;
        PonValor(nuevo);
        if (engine) engine->SetBrightness(nuevo);
        Refresh();
        return;
    }
    if (n == "trackBarValueChanged") {
        // The bar already holds the new value when this command arrives. A refusal opens a warning
        // only if the group gave an error text.
        if (group) {
            TValCampo valor;
            valor.SetDouble(double(Valor()));
            DString error;
            if (!group->Modifica_Campo_Global2(TEnumCampo(field), valor, error) && !error.IsEmpty()) {
                app.MuestraPagina(CreaPagina(app, "TPageMessageBox", ArgsCajaMensaje(kCajaAviso, error.c_str())),
                                  nullptr, nullptr, false, false);
            }
            DString texto;
            const int comanda = group->GetComandaCampo(TEnumCampo(field), texto);
            // A result of -1 means that the field has no command to run; otherwise the text filled
            // in by the group goes along with the command.
            if (comanda != -1) app.ExecuteCommandById(comanda, nullptr, -1.0, texto.c_str());
        }
        Refresh();
        return;
    }
    if (n == "cancel") {
        Close(0);
        return;
    }
    command.handled = 0;
}
