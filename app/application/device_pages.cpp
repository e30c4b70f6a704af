// The power-key and volume pages (see device_pages.h).
#include "app/application/device_pages.h"

#include <cstdlib>
#include <cstring>
#include <variant>

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/bottom_bar.h"
#include "app/elements/progress_bar.h"
#include "app/elements/track_bar.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/scroll_bar_base.h"
#include "model/elements/element.h"
#include "model/fields/field_values.h"
#include "model/interfaces/dispatch_numbers.h"
#include "settings/config.h"

namespace {

// Each page name here serves twice: the constructor hands it to the base page, and Load passes the
// same text to LoadPage.
constexpr char kPaginaApagado[] = "pageShutdown";
constexpr char kPaginaVolumen[] = "pageVolume";
constexpr char kPorCiento[] = " %";
constexpr int kMinimo = 0, kMaximo = 100;
// A message box's kind that warns.
constexpr int kCajaAviso = 1;

// Both ends of the range are allowed values: 105 gives 100, -5 gives 0, and 0 and 100 come back
// unchanged.
int Limita(int v) {
    return v < kMinimo ? kMinimo : v > kMaximo ? kMaximo : v;
}

void Muestra(TPDAUIEngineElement* e, bool visible) {
    if (e) e->visible = visible ? 1 : 0;
}

void Habilita(TPDAUIEngineElement* e, bool enabled) {
    if (e) e->enabled = enabled ? 1 : 0;
}

// Null comes back for a null element, an element that is no box, or a box without a scroll bar, so
// callers test the result before use.
TPDAUIEngineScrollBarBase* BarraDe(TPDAUIEngineElement* box) {
    auto* b = dynamic_cast<TPDAUIEngineElementBox*>(box);
    return b ? b->scrollBar : nullptr;
}

DString ConPorCiento(int v) {
    DString t;
    t << v << kPorCiento;
    return t;
}

// Argument i as a pointer. A short list or an argument of another type gives null, where a bare
// std::get would throw.
const void* Ptr(const TArgsPagina& a, size_t i) {
    return i < a.size() && std::holds_alternative<const void*>(a[i]) ? std::get<const void*>(a[i]) : nullptr;
}

TPDAUIEngineElementPage* CreaApagado(TSarvikApp& app, const TArgsPagina&) {
    return new TPageShutdown(app);
}

// Arguments: the auto-close flag, the property item (the field number as a pointer-sized value, none for
// the device volume) and the settings group element.
TPDAUIEngineElementPage* CreaVolumen(TSarvikApp& app, const TArgsPagina& a) {
    // A missing first argument, or one that is no integer, counts as no auto-close.
    const bool autoClose = !a.empty() && std::holds_alternative<int64_t>(a[0]) && std::get<int64_t>(a[0]) != 0;
    // The field number travels in the pointer itself, which is never dereferenced: null becomes 0.
    const intptr_t campo = reinterpret_cast<intptr_t>(Ptr(a, 1));
    auto* grupo = static_cast<TElementoGPS*>(const_cast<void*>(Ptr(a, 2)));
    // Values outside the int range fall back to 0, which the constructor takes as "device volume"
    // (hasItem false).
    const int field = campo > 0 && campo < INT32_MAX ? int(campo) : 0;
    return new TPageVolume(app, autoClose, field, grupo);
}

} // namespace

// The makers above are local to this file, so this registration is what lets other code reach them
// by name.
void RegistraPaginasDispositivo() {
    RegistraCreadorPagina("TPageShutdown", &CreaApagado);
    RegistraCreadorPagina("TPageVolume", &CreaVolumen);
}

// ---- Shutdown

TPageShutdown::TPageShutdown(TSarvikApp& app) : TPDAUIEngineElementPage(kPaginaApagado), app(app) {}

// The slider holds the brightness; the page keeps no copy. Without a slider the value reads 0.
int TPageShutdown::Value() const {
    return tkbTrackBar ? tkbTrackBar->value : 0;
}

bool TPageShutdown::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                         const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // Given a node or a stream, the base class does the whole load: none of the lookups below run,
    // and the child pointers keep their null start values.
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaApagado);
    auto busca = [&](const char* id) { return FindElementById(id, true); };
    lblTitle = busca("lblTitle");
    boxBody = busca("boxBody");
    btnBlock = busca("btnBlock");
    btnShutdown = busca("btnShutdown");
    btnBrightnessUp = busca("btnBrightnessUp");
    btnBrightnessDown = busca("btnBrightnessDown");
    pgbBrightness = busca("pgbBrightness");
    lblBrightness = busca("lblBrightness");
    // An element with this id but of another class gives null, and is then treated like a missing
    // one.
    tkbTrackBar = dynamic_cast<TPDAUIEngineElementTrackBar*>(busca("tkbTrackBar"));
    bottomBar = dynamic_cast<TUserControlBottomBar*>(busca("usercontrolBottomBar"));
    // The scroll buttons are made in code, not looked up. Without a bottom bar they stay null,
    // which Muestra and Paint allow for.
    if (bottomBar) {
        bottomBar->AddTool("", "cancel", "commonGoBack");
        btnScrollUp = bottomBar->AddTool("", "scrollUp", "commonScrollUp");
        btnScrollDown = bottomBar->AddTool("", "scrollDown", "commonScrollDown");
    }
    Muestra(tkbTrackBar, true);
    Muestra(pgbBrightness, false);
    if (tkbTrackBar) {
        // The engine's brightness is read into the slider only when this setting is 0; otherwise
        // the slider keeps the value it has after LoadPage.
        if (Config().UIBrightness.GetValor() == 0) {
            // No engine and an engine answer of -1 both put the slider at 0.
            const int b = engine ? engine->GetBrightness() : -1;
            tkbTrackBar->value = b == -1 ? 0 : Limita(b);
        }
        // Slider changes thus reach the same OnCommand branch as the two buttons, told apart there
        // by the sender's id.
        tkbTrackBar->onCommand = "brightnessChanged";
    }
    Refresh();
    return loaded;
}

// Rebuilds the label and buttons from the slider, so the slider's value must be set first. At 100
// the up button is disabled, at 0 the down button.
void TPageShutdown::Refresh() {
    const int v = Value();
    if (lblBrightness) lblBrightness->label = ConPorCiento(v);
    Habilita(btnBrightnessUp, v < kMaximo);
    Habilita(btnBrightnessDown, v > kMinimo);
    // On the UI thread this calls the pages at once, this one too if it is on the stack. Its
    // OnCommand leaves the notice unhandled; answering it with Refresh would recurse without end.
    app.BroadcastDataModified(nullptr, 0);
    RequestRepaint();
}

void TPageShutdown::Paint(IDC& dc, int x, int y) {
    if (btnScrollUp && btnScrollUp->visible) UpdateScrollButtons(btnScrollUp, btnScrollDown, BarraDe(boxBody));
    TPDAUIEngineElementPage::Paint(dc, x, y);
}

// The first base pass settles whether the body's scroll bar shows. The scroll buttons follow that
// bar, and showing or hiding them changes the layout, hence the second pass.
void TPageShutdown::Relayout() {
    TPDAUIEngineElementPage::Relayout();
    TPDAUIEngineScrollBarBase* bar = BarraDe(boxBody);
    const bool overflow = bar && bar->visible;
    Muestra(btnScrollUp, overflow);
    Muestra(btnScrollDown, overflow);
    TPDAUIEngineElementPage::Relayout();
}

void TPageShutdown::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load" || n == "pageSizeChanged") {
        Relayout();
    } else if (n == "ok") {
        Close(1);
    } else if (n == "cancel") {
        Close(0);
    } else if (n == "block") {
        // Neither this branch nor the shutdown one closes the page itself; that is left to the
        // command.
        app.ExecuteCommandById(COMANDA_BLOQUEO_PANTALLA_APAGADA);
    } else if (n == "shutdown") {
        app.ExecuteCommandById(COMANDA_SALIR);
    } else if (n == "brightnessChanged") {
        if (!tkbTrackBar) return;
        // The slider's own command keeps its value as it stands, while a button moves it by kPaso:
        // from 95, up gives 105 and then 100 after Limita.
        int v = tkbTrackBar->value;
        if (command.sender && command.sender->id == "btnBrightnessUp")
            v = Limita(v + kPaso);
        else if (command.sender && command.sender->id == "btnBrightnessDown")
            v = Limita(v - kPaso);
        v = Limita(v);
        tkbTrackBar->value = v;
        if (engine) engine->SetBrightness(v);
        // The value is stored in one of two settings, chosen by whether night vision is on; the
        // other keeps its own brightness.
        TConfig& cfg = Config();
        if (cfg.Vision_Nocturna.GetValor() != 0)
            cfg.BrightnessNight = v;
        else
            cfg.Brightness = v;
        Refresh();
    } else if (std::strncmp(n.c_str(), "scroll", 6) == 0) {
        // The test covers the first six letters, so any command starting with "scroll" goes on to
        // the body's bar, and is dropped when there is none.
        if (TPDAUIEngineScrollBarBase* bar = BarraDe(boxBody)) bar->OnCommand(command);
    } else {
        command.handled = 0;
    }
}

// ---- Volume

TPageVolume::TPageVolume(TSarvikApp& app, bool autoClose, int field, TElementoGPS* settings)
    : TPDAUIEngineElementPage(kPaginaVolumen), app(app), autoClose(autoClose), hasItem(field > 0), field(field),
      settings(settings) {
    // The field's text is read once, here, and Load turns it into the slider's number. With a
    // field but no settings element hasItem is still true, yet SetValue then stores nothing beyond
    // valueText.
    if (hasItem && settings) {
        TValCampo v;
        if (settings->Retorna_Val_Campo_Global2(TEnumCampo(field), v, TParamsRetValCampo())) valueText = v.AsString();
    }
}

TPageVolume::~TPageVolume() {
    StopTimer();
}

int TPageVolume::Value() const {
    return tkbTrackBarVolume ? tkbTrackBarVolume->value : 0;
}

bool TPageVolume::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                       const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // As on the shutdown page, a node or stream leaves everything to the base class: no lookups,
    // no slider value and no timer start below.
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaVolumen);
    auto busca = [&](const char* id) { return FindElementById(id, true); };
    lblTitle = busca("lblTitle");
    btnVolumeUp = busca("btnVolumeUp");
    btnVolumeDown = busca("btnVolumeDown");
    btnVolumeIcon = busca("btnVolumeIcon");
    pgbVolumne = busca("pgbVolumne");
    tkbTrackBarVolume = dynamic_cast<TPDAUIEngineElementTrackBar*>(busca("tkbTrackBarVolume"));
    bottomBar = dynamic_cast<TUserControlBottomBar*>(busca("usercontrolBottomBar"));
    if (bottomBar) btnBack = bottomBar->AddTool("", "cancel", "commonGoBack");
    Muestra(tkbTrackBarVolume, true);
    Muestra(pgbVolumne, false);
    if (tkbTrackBarVolume) {
        // atoi reads the leading number, so "35" gives 35 and a text without one gives 0; Limita
        // then holds it in range.
        const int inicial = hasItem ? std::atoi(valueText.c_str()) : (engine ? engine->GetSoundVolume() : 0);
        tkbTrackBarVolume->value = Limita(inicial);
        // For a settings field the slider is an input. For the device volume it is disabled and
        // just shows the level, which the volumeUp and volumeDown commands change.
        if (hasItem) {
            tkbTrackBarVolume->onCommand = "trackBarValueChanged";
        } else {
            tkbTrackBarVolume->enabled = 0;
        }
    }
    // Refresh shows these buttons again only when hasItem is set, so for the device volume they
    // stay hidden.
    if (!hasItem) {
        Muestra(btnVolumeUp, false);
        Muestra(btnVolumeDown, false);
    }
    Refresh();
    // The progress bar is hidden but still carries the step: OnCommand reads it from here and
    // falls back to kPaso when the bar is missing.
    if (auto* bar = dynamic_cast<TPDAUIEngineElementProgressBar*>(pgbVolumne)) bar->increment = kPaso;
    timerInterval = kIntervalo;
    if (autoClose) {
        Muestra(bottomBar, false);
        StartTimer();
    }
    // The closing time counts from here, at the end of loading. A tick handled before this line
    // would measure from 0 and could close the page at once.
    referenceTime = engine ? engine->GetTime() : 0;
    return loaded;
}

// Muted, the page shows the silence text and hides slider and buttons; unmuted, it shows the
// percentage and brings the slider back. Visibility changes here, so the mute command follows this
// with Relayout.
void TPageVolume::Refresh() {
    const bool mudo = engine && engine->GetSoundMute();
    if (btnVolumeIcon) btnVolumeIcon->pressed = mudo ? 1 : 0;
    if (mudo) {
        if (btnVolumeIcon)
            btnVolumeIcon->label = engine ? engine->TranslateText(DString(kTextoSilencio)) : DString(kTextoSilencio);
        Muestra(btnVolumeUp, false);
        Muestra(btnVolumeDown, false);
        Muestra(tkbTrackBarVolume, false);
    } else {
        if (btnVolumeIcon) btnVolumeIcon->label = ConPorCiento(Value());
        Muestra(tkbTrackBarVolume, true);
        if (hasItem) {
            Muestra(btnVolumeUp, true);
            Muestra(btnVolumeDown, true);
            Habilita(btnVolumeUp, Value() < kMaximo);
            Habilita(btnVolumeDown, Value() > kMinimo);
        }
    }
    RequestRepaint();
}

// Clamps, moves the slider, then stores: the device volume goes to the engine, a field goes to
// valueText and the settings element.
void TPageVolume::SetValue(int value) {
    const int v = Limita(value);
    if (tkbTrackBarVolume) tkbTrackBarVolume->value = v;
    if (!hasItem) {
        if (engine) engine->SetSoundVolume(v);
        return;
    }
    // The << operator appends, so the old text is cleared first: otherwise 35 followed by 40 would
    // read 3540.
    valueText = "";
    valueText << v;
    if (!settings) return;
    TValCampo valor;
    valor.SetDouble(double(v));
    DString error;
    // The box appears only when the change is refused with an error text; a refusal without text
    // passes silently. The slider keeps the new value in both cases.
    if (!settings->Modifica_Campo_Global2(TEnumCampo(field), valor, error) && !error.IsEmpty())
        app.MuestraPagina(CreaPagina(app, "TPageMessageBox", ArgsCajaMensaje(kCajaAviso, error.c_str())), nullptr,
                          nullptr, false, false);
}

void TPageVolume::Relayout() {
    TPDAUIEngineElementPage::Relayout();
    FitPopupHeight();
    TPDAUIEngineElementPage::Relayout();
}

void TPageVolume::OnTimer(uint32_t, uint32_t) {
    // Strictly more than kCierreMs: at 1000 ms the page stays, at 1001 it closes. Each volume key
    // moves referenceTime forward.
    if (engine && engine->GetTime() - referenceTime > kCierreMs) Close(1);
}

void TPageVolume::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") {
        Relayout();
    } else if (n == "mute") {
        if (engine) engine->SetSoundMute(!engine->GetSoundMute());
        Refresh();
        Relayout();
    } else if (n == "volumeUp" || n == "volumeDown") {
        // The countdown restarts before the mute test, so a key pressed while muted keeps the page
        // open although the volume does not change.
        referenceTime = engine ? engine->GetTime() : 0;
        if (engine && engine->GetSoundMute()) return;
        auto* bar = dynamic_cast<TPDAUIEngineElementProgressBar*>(pgbVolumne);
        // SetValue clamps the sum, so the step may overshoot: 97 plus 5 gives 102 and ends at 100.
        const int paso = bar && bar->increment > 0 ? bar->increment : kPaso;
        SetValue(Value() + (n == "volumeUp" ? paso : -paso));
        Refresh();
    } else if (n == "trackBarValueChanged") {
        // Commands sent during a drag are ignored, so the settings field is not written for every
        // position passed on the way.
        if (tkbTrackBarVolume && tkbTrackBarVolume->dragState == TPDAUIEngineElementTrackBar::kDragging) return;
        SetValue(Value());
        if (hasItem && settings) {
            DString texto;
            // GetComandaCampo fills texto, the command's argument; -1 means the field has no
            // command. It runs after SetValue, so the new value has already been offered to the
            // settings element.
            const int comanda = settings->GetComandaCampo(TEnumCampo(field), texto);
            if (comanda != -1) app.ExecuteCommandById(comanda, nullptr, -1.0, texto.c_str());
        }
        Refresh();
    } else if (n == "cancel") {
        Close(1);
    } else {
        command.handled = 0;
    }
}
