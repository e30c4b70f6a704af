// The status pages' shared readings and setters (see status_common.h).
#include "app/navpages/status_common.h"

#include <cmath>
#include <cstring>

#include "app/application/sarvik_app.h"
#include "app/elements/progress_bar.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/box.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/element_base/scroll_bar_base.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"

namespace status_pages {

namespace {

// What an unreadable battery's text is.
constexpr char kSinLectura[] = "--";

// Indexed by the GPS state, 0 to 6. States 0 and 1 share one text.
constexpr const char* kIdsEstadoGPS[] = {"{E225}", "{E225}", "{E221}", "{E219}", "{R61}", "{Q3}", "{R193}"};

// The three views are constants whose members follow the order of TVistaGrabacion: status text,
// pause text, colour, icon. The colour is pasted into a resource name by PonFondosBoton, so it
// must match the skin's spelling.
constexpr TVistaGrabacion kParada{"{H1110}", "{H1014}", "Green", "Triplog_Status/stop"};
constexpr TVistaGrabacion kPausada{"{H1109}", "{H1218}", "Yellow", "Triplog_Status/pause"};
constexpr TVistaGrabacion kGrabando{"{H1108}", "{H9}", "Yellow", "Triplog_Status/rec"};

} // namespace

bool LeeCampo(TSarvikApp& app, int field, TValCampo& value) {
    return app.ReadGlobalField(field, value);
}

TBateria LeeBateria(TSarvikApp& app) {
    TBateria b;
    TValCampo v;
    // A missing or non-finite value returns the defaults, with legible false and level 0. Callers
    // must check legible to tell this from an empty battery.
    if (!LeeCampo(app, CAMPO_BATERIA, v) || !std::isfinite(v.valor)) return b;
    // Both conditions are needed: a 0 with another text is a real empty battery and stays
    // readable.
    if (v.valor == 0.0 && v.texto == kSinLectura) return b;
    b.legible = true;
    b.externa = v.valor < 0.0;
    // The sign has served its purpose, so the level uses the size alone: -80 gives external power
    // and 80. A value of 130 is cut to 100, while 255 passes through uncut.
    const double nivel = std::fabs(v.valor);
    // 255 stays as the sources' "no reading"; anything else is a percentage.
    b.nivel = std::trunc(nivel) == 255.0 ? 255 : Recorta(nivel, 0, 100);
    return b;
}

int Recorta(double v, int lo, int hi) {
    // NaN is tested by name because it fails both comparisons and would reach the cast, which is
    // undefined for it. With limits 0 and 100, 99.9 gives 99 and 100.4 gives 100.
    if (std::isnan(v) || v <= lo) return lo;
    if (v >= hi) return hi;
    return int(v);
}

const char* IdEstadoGPS(int state) {
    // The range test guards the table index, so it must change together with the number of entries
    // in kIdsEstadoGPS.
    return state >= 0 && state <= 6 ? kIdsEstadoGPS[state] : nullptr;
}

bool TextoEstadoGPS(TPDAUIEngine* engine, int state, DString& text) {
    const char* id = IdEstadoGPS(state);
    if (!id) return false;
    text = Traduce(engine, id);
    return true;
}

// The pointers refer to constants that last for the whole program, so callers may keep them and
// must not free them.
const TVistaGrabacion* VistaGrabacion(int state) {
    switch (state) {
    case 0:
        return &kParada;
    case -1:
        return &kPausada;
    case 1:
        return &kGrabando;
    default:
        return nullptr;
    }
}

void PonImagen(TPDAUIEngineElement* element, const char* name) {
    if (!element) return;
    // The element's own resource context comes first and the engine's serves as fallback. With
    // neither, the name is still stored but the bitmap is null.
    TPDAUIEngineResourceCache* cache = element->ResourceContext();
    if (!cache && element->engine) cache = &element->engine->resources;
    element->image = name ? name : "";
    // Set on each call, so an empty or null name also drops the bitmap of the previous image.
    element->imageBitmap = cache && name && *name ? cache->GetBitmap(name) : nullptr;
}

void PonFondosBoton(TPDAUIEngineElement* element, const char* colour) {
    if (!element) return;
    // In nine slices: the rounded button picture fills the whole button, its corners kept (scaled whole and
    // centred it was a small tag in a wide button, its label running over its edges).
    const DString base = DString("=commonButton") << colour;
    element->SetAttribute("background", base.c_str());
    // Appending changes the string on the left, so each variant starts from a fresh copy of base.
    // For "Green" this one is "=commonButtonGreenFocused", used for both focus and hover.
    const DString foco = DString(base) << "Focused";
    element->SetAttribute("backgroundFocus", foco.c_str());
    element->SetAttribute("backgroundHover", foco.c_str());
    element->SetAttribute("backgroundPressed", (DString(base) << "Pressed").c_str());
    element->SetAttribute("backgroundDisabled", (DString(base) << "Disabled").c_str());
}

// The value is stored as given, with no range check; limit it beforehand, for instance with
// Recorta.
void PonValorBarra(TPDAUIEngineElement* element, int value) {
    if (auto* bar = dynamic_cast<TPDAUIEngineElementProgressBar*>(element)) bar->value = value;
}

int ValorBarra(TPDAUIEngineElement* element) {
    auto* bar = dynamic_cast<TPDAUIEngineElementProgressBar*>(element);
    // An element that isn't a progress bar, or a null one, reads as 0, the same as a bar at 0.
    return bar ? bar->value : 0;
}

void Muestra(TPDAUIEngineElement* element, bool visible) {
    if (element) element->visible = visible ? 1 : 0;
}

void PonTexto(TPDAUIEngineElement* element, const DString& text) {
    if (element) element->label = text;
}

DString Traduce(TPDAUIEngine* engine, const char* text) {
    return engine ? engine->TranslateText(DString(text)) : DString(text);
}

DString ConSufijo(int n, const char* suffix) {
    DString t;
    t << n << suffix;
    return t;
}

TPDAUIEngineScrollBarBase* BarraDe(TPDAUIEngineElement* box) {
    auto* b = dynamic_cast<TPDAUIEngineElementBox*>(box);
    return b ? b->scrollBar : nullptr;
}

void PasaABarra(TPDAUIEngineElement* box, TPDAUIEngineCommand& command) {
    if (TPDAUIEngineScrollBarBase* bar = BarraDe(box)) bar->OnCommand(command);
}

void ReglaConBarra(TPDAUIEngineElementPage& page, TPDAUIEngineElement* box, TPDAUIEngineElement* up,
                   TPDAUIEngineElement* down) {
    // The qualified call goes to the base layout even when the page overrides Relayout, so an
    // override can call this function without recursing.
    page.TPDAUIEngineElementPage::Relayout();
    TPDAUIEngineScrollBarBase* bar = BarraDe(box);
    // Read after the first layout, which settles whether the bar is needed. Without a bar both
    // buttons are hidden.
    const bool overflow = bar && bar->visible;
    Muestra(up, overflow);
    Muestra(down, overflow);
    // Showing or hiding the buttons changes the space left for the rest, so the layout is done
    // once more with their final visibility.
    page.TPDAUIEngineElementPage::Relayout();
}

void BotonesScroll(TPDAUIEngineElementPage& page, TPDAUIEngineElement* box, TPDAUIEngineElement* up,
                   TPDAUIEngineElement* down) {
    // ReglaConBarra shows or hides both buttons together, so the upper one stands for the pair.
    // While it is hidden there is nothing to update.
    if (up && up->visible) page.UpdateScrollButtons(up, down, BarraDe(box));
}

void CierraHastaRaiz(TPDAUIEngine* engine) {
    if (engine) engine->ClosePagesAbove(0, "");
}

// The answer tells whether the name was recognised, not whether something ran: "trackStop" with
// the log already stopped runs nothing and still gives true.
bool EjecutaComandoGrabacion(TSarvikApp& app, const DString& name) {
    if (name == "trackRecord") {
        // Checked with the same "0" parameter as the command that follows, so both refer to the
        // same thing.
        if (!app.CommandChecked(COMANDA_TRACKLOG_GRABAR, "0"))
            app.ExecuteCommandById(COMANDA_TRACKLOG_GRABAR, nullptr, -1.0, "0");
    } else if (name == "trackPause") {
        app.ExecuteCommandById(COMANDA_TRACKLOG_PAUSAR);
    } else if (name == "trackStop") {
        if (!app.CommandChecked(COMANDA_TRACKLOG_PARAR, "0"))
            app.ExecuteCommandById(COMANDA_TRACKLOG_PARAR, nullptr, -1.0, "0");
    } else {
        return false;
    }
    return true;
}

bool RefrescaFilaGrabacion(TSarvikApp& app, TPDAUIEngine* engine, const TFilaGrabacion& row,
                           const TVistaGrabacion** vista) {
    TConfig& cfg = Config();
    // On this path vista is not written, so a caller that passes it must give its pointer a value
    // first or heed the false answer.
    if (cfg.UIPageStatusHideTrackLogButtons) {
        Muestra(row.box, false);
        return false;
    }
    Muestra(row.box, true);
    if (row.stop) row.stop->enabled = app.CommandChecked(COMANDA_TRACKLOG_PARAR, "0") ? 0 : 1;
    // Clears the pause button's picture, leaving its text and the coloured backgrounds set below.
    PonImagen(row.pause, "");
    const TVistaGrabacion* v = VistaGrabacion(cfg.GravarTrack_MovingMap.GetValor());
    // An unknown state keeps the texts and backgrounds of the last refresh, though the enabled
    // flags further down are still updated.
    if (v) {
        PonTexto(row.status, Traduce(engine, v->estado));
        PonTexto(row.pause, Traduce(engine, v->pausa));
        PonFondosBoton(row.pause, v->color);
    }
    // Depends on the recording mode alone, not on the state, so both buttons can be disabled even
    // while the view says recording.
    const bool graba = cfg.Modo_Intervalo_Grabacion.GetValor() != kModoSinGrabacion;
    if (row.record) row.record->enabled = graba ? 1 : 0;
    if (row.pause) row.pause->enabled = graba ? 1 : 0;
    if (vista) *vista = v;
    return true;
}

bool EsComandoScroll(const DString& name) {
    // Compares just the first six characters, with case: "scroll" alone matches, as does a longer
    // name starting with it, while a shorter name fails at its terminator.
    return std::strncmp(name.c_str(), "scroll", 6) == 0;
}

} // namespace status_pages
