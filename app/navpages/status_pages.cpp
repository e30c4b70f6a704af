// TPageStatus, the status page of the classic skins, and the makers of the status family's pages (see
// status_pages.h).
#include "app/navpages/status_pages.h"

#include <cstdlib>
#include <variant>

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/navpages/page_main.h"
#include "app/navpages/radars_page.h"
#include "app/navpages/satellites_page.h"
#include "app/navpages/status_common.h"
#include "app/navpages/trip_pages.h"
#include "app/uiengine/core/engine.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "model/interfaces/dispatch_numbers.h"
#include "settings/config.h"

using namespace status_pages;

namespace {

constexpr char kPaginaStatusPages[] = "pageStatus";
constexpr char kTitulo[] = "{E217}";
constexpr char kSeparadorTitulo[] = " - ";
constexpr char kPorCiento[] = " %";

// Ignores the page arguments, so a page made through it starts the same whatever the caller
// passes. A page that needs arguments has to have a maker of its own.
template <class P> TPDAUIEngineElementPage* Crea(TSarvikApp& app, const TArgsPagina&) {
    return new P(app);
}

} // namespace

// The pages are registered under plain strings, so the compiler can't catch a name that differs
// from the one a caller asks for.
void RegistraPaginasEstado() {
    RegistraCreadorPagina("TPageStatus", &Crea<TPageStatus>);
    RegistraCreadorPagina("TPageStatus3", &Crea<TPageStatus3>);
    RegistraCreadorPagina("TPageSatellites", &Crea<TPageSatellites>);
    RegistraCreadorPagina("TPageRadars", &Crea<TPageRadars>);
    RegistraCreadorPagina("TPageControl3", &Crea<TPageControl3>);
    RegistraCreadorPagina("TPageDestination3", &Crea<TPageDestination3>);
    RegistraCreadorPagina("TPageTriplog3", &Crea<TPageTriplog3>);
}

TPageStatus::TPageStatus(TSarvikApp& app) : TPaginaRefrescada(app, kPaginaStatusPages) {}

void TPageStatus::Prepara() {
    BuscaElementos({
        {&boxBattery, "boxBattery"},
        {&pgbBattery, "pgbBattery"},
        {&pgbVolume, "pgbVolume"},
        {&pgbBrightness, "pgbBrightness"},
        {&btnTrackRecord, "btnTrackRecord"},
        {&btnTrackPause, "btnTrackPause"},
        {&btnTrackStop, "btnTrackStop"},
        {&pgbSatellite, "pgbSatellite"},
        {&btnSatellite, "btnSatellite"},
        {&lblTitle, "lblTitle"},
        {&lblBattery, "lblBattery"},
        {&lblVolume, "lblVolume"},
        {&lblBrightness, "lblBrightness"},
        {&lblSatellite, "lblSatellite"},
        {&lblTrackStatus, "lblTrackStatus"},
        {&imgVolumeMuted, "imgVolumeMuted"},
        {&btnCancel, "btnCancel"},
        {&btnMap, "btnMap"},
        {&boxTrack, "boxTrack"},
        {&boxBrightness, "boxBrightness"},
    });
    // The device has a touch screen and a mouse, which chooses the cancel button over the satellites one.
    if (focusToFirstVisibleElementOnLoad && btnCancel) SetFocus(btnCancel, true);
    // The buttons depend on the page underneath. With the stack holding TPageMain and then this
    // page, at is 1 and below is entry 0, so the map button shows and cancel is hidden. Over the
    // radars page both are hidden.
    if (engine && engine->pages.Count() > 1) {
        const int at = engine->pages.Busca(this);
        // At position 0, or when the page isn't found in the stack, the top page stands in. That
        // may be this page itself, which the next line turns into null; a null below fails both
        // casts and ends in the last branch, with both buttons shown.
        TPDAUIEngineElementPage* below = at > 0 ? engine->pages[at - 1] : engine->TopPage();
        if (below == this) below = nullptr;
        if (dynamic_cast<TPageMain*>(below)) {
            Muestra(btnMap, true);
            Muestra(btnCancel, false);
        } else if (dynamic_cast<TPageRadars*>(below)) {
            Muestra(btnMap, false);
            Muestra(btnCancel, false);
        } else {
            Muestra(btnMap, true);
            Muestra(btnCancel, true);
        }
    }
    // Fills the values at once, so the page doesn't wait for its first timer tick.
    Refresh();
}

// Reads everything afresh from the settings, the engine and the fields and keeps no earlier
// reading, so the timer, a command or Prepara can call it at any moment.
void TPageStatus::Refresh() {
    TConfig& cfg = Config();
    // Battery: only for the battery kind the page knows.
    const bool bateria = cfg.BatteryType.GetValor() == 0;
    Muestra(boxBattery, bateria);
    if (bateria) {
        const TBateria b = LeeBateria(app);
        if (b.legible && b.externa) {
            // The bar animates by itself while charging.
            if (pgbBattery && !pgbBattery->timerRunning) pgbBattery->StartTimer();
        } else {
            // Level 255 counts as no reading: the bar goes to 0 and the label stays empty, while a
            // level of 80 gives a bar at 80 and "80 %". The animation is stopped before the fixed
            // value is set.
            if (pgbBattery) pgbBattery->StopTimer();
            PonValorBarra(pgbBattery, b.legible && b.nivel != 255 ? b.nivel : 0);
        }
        // Done for both power states, so the percentage also shows while the bar is animating.
        PonTexto(lblBattery, b.legible && b.nivel != 255 ? ConSufijo(b.nivel, kPorCiento) : DString());
    }
    // Volume and mute.
    const int volumen = engine ? Recorta(engine->GetSoundVolume(), 0, 100) : 0;
    PonValorBarra(pgbVolume, volumen);
    PonTexto(lblVolume, ConSufijo(volumen, kPorCiento));
    Muestra(imgVolumeMuted, engine && engine->GetSoundMute());
    // Brightness, when the program sets it.
    const bool brillo = cfg.UIBrightness.GetValor() == 0;
    Muestra(boxBrightness, brillo);
    if (brillo) {
        // -1 means no brightness reading. It has to be tested before the clamp, which would turn
        // it into 0 and show "0 %" instead of an empty label.
        const int b = engine ? engine->GetBrightness() : -1;
        if (b == -1) {
            PonValorBarra(pgbBrightness, 0);
            PonTexto(lblBrightness, DString());
        } else {
            PonValorBarra(pgbBrightness, Recorta(b, 0, 100));
            PonTexto(lblBrightness, ConSufijo(Recorta(b, 0, 100), kPorCiento));
        }
    }
    // Reception.
    TValCampo recepcion;
    // A reading that fails shows as 0 %, the same as no reception.
    const int r = LeeCampo(app, CAMPO_CALIDAD_SENAL, recepcion) ? Recorta(recepcion.valor, 0, 100) : 0;
    PonValorBarra(pgbSatellite, r);
    PonTexto(lblSatellite, ConSufijo(r, kPorCiento));
    // The track log, and its state in the title.
    const TVistaGrabacion* vista = nullptr;
    if (RefrescaFilaGrabacion(app, engine, {boxTrack, btnTrackRecord, btnTrackPause, btnTrackStop, lblTrackStatus},
                              &vista)) {
        // Views are compared by address, so this relies on VistaGrabacion giving the same pointer
        // for the same state.
        if (vista && vista != VistaGrabacion(-1) && btnTrackPause) btnTrackPause->pressed = 0;
        if (lblTitle) {
            // The title starts again from its translated text on each refresh; appending to the
            // current label would add the state once more every second. It comes after the
            // recording row's refresh so that it takes the status label as that call leaves it.
            DString titulo = Traduce(engine, kTitulo);
            if (lblTrackStatus && !lblTrackStatus->label.IsEmpty()) titulo << kSeparadorTitulo << lblTrackStatus->label;
            lblTitle->label = titulo;
        }
    }
    RequestRelayout();
    RequestRepaint();
}

void TPageStatus::OnTimer(uint32_t, uint32_t) {
    Refresh();
}

void TPageStatus::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    // Returning without clearing handled leaves the command counted as dealt with; only the last
    // branch clears it.
    if (n == "load") return;
    const struct {
        const char* nombre;
        int comanda;
    } paginas[] = {{"showPageBattery", COMANDA_OPCIONES_BATERIA},
                   {"showPageVolume", COMANDA_OPCIONES_AUDIO},
                   {"showPageBrightness", COMANDA_BRILLO_PANTALLA},
                   {"showPageSatellites", COMANDA_PAGINA_SATELITES}};
    for (const auto& p : paginas) {
        if (n == p.nombre) {
            // The reply is named "refresh", so when it reaches OnCommand the page reads again what
            // the opened page may have changed.
            TPDAUIEngineCommand reply(this, "refresh");
            app.ExecuteCommandById(p.comanda, &reply);
            return;
        }
    }
    // The condition does work: EjecutaComandoGrabacion is tried with each name that gets this far,
    // and when it accepts one the page refreshes.
    if (n == "refresh" || EjecutaComandoGrabacion(app, n)) {
        Refresh();
    } else if (n == "gotoMap") {
        // The root page switches its view before this page closes. Without a root page, the page
        // just closes.
        if (TPDAUIEngineElementPage* root = app.GetRootPage()) {
            TPDAUIEngineCommand c(this, "switchMapView");
            c.argument = "forceToolMode";
            root->OnCommand(c);
        }
        Close(1);
    } else if (n == "cancel") {
        Close(0);
    } else if (n == "showToolsMenu") {
        app.MuestraPagina(CreaPagina(app, "TPageToolsMenu", {int64_t(kFlagsHerramientas)}), nullptr, this, false,
                          false);
    } else if (n == "showDataPage") {
        Close(1);
        app.ExecuteCommandById(COMANDA_PAGINA_DATOS, nullptr, -1.0, nullptr, 1);
    } else if (n == "showMenu") {
        if (TPDAUIEngineElementPage* root = app.GetRootPage()) {
            TPDAUIEngineCommand c(this, "showMenu");
            root->OnCommand(c);
        }
    } else {
        command.handled = 0;
    }
}
