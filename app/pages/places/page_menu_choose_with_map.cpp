// The map point chooser page (see page_menu_choose_with_map.h); the map gadget and the key cursor are the
// show-in-map control's (app/navpages/show_in_map_control.h), the engine is reached through the element map
// services, the search services (navigate, home) and the place-picking services.
#include "app/pages/places/page_menu_choose_with_map.h"

#include <cmath>

#include "app/application/sarvik_app.h"
#include "app/elements/button.h"
#include "app/navpages/element_map_services.h"
#include "app/navpages/gadget_visor2d.h"
#include "app/navpages/show_in_map_control.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/pages/places/place_pick_services.h"
#include "app/pages/search/search_services.h"
#include "app/uiengine/core/engine.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "model/interfaces/dispatch_numbers.h"
#include "settings/config.h"

using namespace mapa_elemento;

namespace {

// Runs a live map as a picker. Load creates the map with "coordSelected" as its command and
// switches the viewer's state; a tap, or Enter with the key cursor on, leads to CoordSelected,
// which stores the point and enables OK. Ok then applies the point or reads the bearing, answers
// the opener and closes. The state belongs to the application's viewer and outlives the page, so
// stateSet records the change and LeaveState undoes it once, whether reached from Ok, cancel,
// Unload or the destructor.
constexpr char kPaginaPageMenuChooseWithMap[] = "pageMenuChooseWithMap";
constexpr char kComandaPunto[] = "coordSelected";
// The point's kind once chosen: a point of the map.
constexpr int32_t kTipoPuntoMapa = 2;

// Either kind of touch or mouse input counts; without an engine the answer is no.
bool HayPuntero(TPDAUIEngine* engine) {
    return engine && (engine->HasHardwareMouseTouchScreen() || engine->HasHardwareMouseTouchScreenDouble());
}

} // namespace

TPageMenuChooseWithMap::TPageMenuChooseWithMap(TSarvikApp& app, const DString& title, int mode)
    : TPaginaDialogo(kPaginaPageMenuChooseWithMap), app(app), title(title), mode(mode) {}

// Catches a page destroyed without Unload; after an earlier LeaveState the call does nothing.
TPageMenuChooseWithMap::~TPageMenuChooseWithMap() {
    LeaveState();
}

bool TPageMenuChooseWithMap::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                  TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // This path creates no map and leaves stateSet false, so such a page does not touch the
    // viewer's state.
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageMenuChooseWithMap);
    Enlaza({
        {"boxGadgetVisor2D", boxGadgetVisor2D},
        {"lblTitle", lblTitle},
        {"lblPosition", lblPosition},
        {"btnZoomIn", btnZoomIn},
        {"btnZoomOut", btnZoomOut},
        {"btnOk", btnOk},
        {"btnCancel", btnCancel},
        {"btnAutoCenter", btnAutoCenter},
        {"usercontrolBottomBar", usercontrolBottomBar},
    });
    AnyadeHerramientas(
        {
            {nullptr, "", "cancel", "commonCancel"},
            {&barOk, "", "ok", "commonOKgreen"},
            {nullptr, "", "", ""},
            {nullptr, "", "", ""},
        },
        usercontrolBottomBar);
    if (barOk) barOk->enabled = 0;
    // Places the buttons down the page by its height in whole pixels: a height of 500 gives 166
    // for zoom in, 332 for zoom out and 250 for auto-centre.
    const int tercio = height / 3;
    if (btnZoomIn) btnZoomIn->margin.topPixels = tercio;
    if (btnZoomOut) btnZoomOut->margin.topPixels = 2 * tercio;
    if (btnAutoCenter) btnAutoCenter->margin.topPixels = height / 2;
    map = CreaMapa(app, boxGadgetVisor2D, kComandaPunto);
    // A long press picks a point like a tap; the map's context menu has no place here.
    if (map) map->onContextMenuCommand = "";
    if (btnOk) btnOk->enabled = 0;
    if (!title.IsEmpty() && lblTitle) lblTitle->label = title;
    TServiciosMapaElemento& s = ServiciosMapaElemento();
    s.EstadoVisor(app, mode == kModoRumbo ? kEstadoElegirRumbo : kEstadoElegirPunto);
    stateSet = true;
    // A bearing is read from its field when OK is pressed, so no tap is needed first.
    if (mode == kModoRumbo) EnableOk(true);
    // Without a pointer the key cursor is the way to pick. The same command switches it on and
    // off, so its state is tested first; sending it blindly could turn an active cursor off.
    if (!HayPuntero(engine) && !Comanda130Activa(app)) s.ComandaVisor(app, COMANDA_CURSOR_TECLAS);
    const bool zoom = bool(Config().UIPageMapShowZoomButtons);
    Muestra(btnZoomIn, zoom);
    Muestra(btnZoomOut, zoom);
    return loaded;
}

void TPageMenuChooseWithMap::LeaveState() {
    if (!stateSet) return;
    // Cleared before the call, so a second way out finds nothing to do.
    stateSet = false;
    ServiciosMapaElemento().EstadoVisor(app, kEstadoNormal);
}

void TPageMenuChooseWithMap::Unload() {
    // The viewer is put back before the base class unloads the page.
    LeaveState();
    TPDAUIEngineElementPage::Unload();
}

void TPageMenuChooseWithMap::EnableOk(bool on) {
    if (btnOk) btnOk->enabled = on ? 1 : 0;
    // The bottom bar's button follows only in the third design; elsewhere it stays disabled, as
    // Load left it.
    if (barOk && TercerDisenyo(engine)) barOk->enabled = on ? 1 : 0;
}

// Brings the auto-centre and zoom buttons up to date before the base class draws, so each paint
// shows the viewer's present state.
void TPageMenuChooseWithMap::Paint(IDC& dc, int x, int y) {
    if (btnAutoCenter) {
        const bool antes = btnAutoCenter->visible != 0;
        bool ver = false;
        if (HayPuntero(engine)) {
            int valor = 0;
            bool habilitado = true;
            // The button shows the command's state while the viewer can answer for it.
            ver = ServiciosMapaElemento().EstadoComanda(app, COMANDA_RECENTRAR_GPS, valor, habilitado);
            if (auto* b = dynamic_cast<TPDAUIEngineElementButton*>(btnAutoCenter)) b->held = valor != 0 ? 1 : 0;
            btnAutoCenter->enabled = habilitado ? 1 : 0;
        }
        // The zoom buttons' setting governs this button too, whatever the command's state says.
        if (!bool(Config().UIPageMapShowZoomButtons)) ver = false;
        btnAutoCenter->visible = ver ? 1 : 0;
        // Asked for only on a change; otherwise each paint would ask for another layout.
        if (ver != antes) RequestRelayout();
    }
    EstadoBotonesZoom(app, btnZoomIn, btnZoomOut);
    TPDAUIEngineElementPage::Paint(dc, x, y);
}

int TPageMenuChooseWithMap::OnMouseWheel(int x, int y, int amount) {
    // An open popup gets the wheel through the base class; otherwise it goes straight to the map.
    if (popups.Count() > 0 || !map) return TPDAUIEngineElementPage::OnMouseWheel(x, y, amount);
    return map->OnMouseWheel(x, y, amount);
}

void TPageMenuChooseWithMap::OnKeyDown(int key, bool& handled, bool& suppressed) {
    if (key != kTeclaEnter) {
        TPDAUIEngineElementPage::OnKeyDown(key, handled, suppressed);
        return;
    }
    // With the key cursor on, Enter acts as a tap at it; with it off, Enter first brings it up, so
    // picking then takes a second press.
    if (Comanda130Activa(app)) {
        TPDAUIEngineCommand c(this, kComandaPunto);
        OnCommand(c);
    } else {
        ServiciosMapaElemento().ComandaVisor(app, COMANDA_CURSOR_TECLAS);
    }
    handled = true;
}

void TPageMenuChooseWithMap::CoordSelected() {
    if (mode == kModoRumbo) {
        EnableOk(true);
        if (lblPosition) lblPosition->RequestRepaint();
        return;
    }
    TGeoCode elegido;
    // A tap that gives no point disables OK again, even if an earlier one had enabled it.
    if (!ServiciosElegirLugar().posicionElegida(app, elegido)) {
        EnableOk(false);
        return;
    }
    point = elegido;
    if (lblPosition) {
        DString texto = point.calle;
        const bool antes = lblPosition->visible != 0;
        // Judged on the street alone, before the number is added. "Calle Mayor" with 12 shows
        // "Calle Mayor, 12", and with -1 just the street; an empty street or "..." hides the label
        // whatever the number.
        const bool ver = !texto.IsEmpty() && texto != "...";
        if (point.numero != -1) texto << ", " << int(point.numero);
        lblPosition->label = texto;
        lblPosition->visible = ver ? 1 : 0;
        if (ver != antes && lblPosition->parent) lblPosition->parent->RequestRelayout();
        lblPosition->RequestRepaint();
    }
    EnableOk(true);
}

void TPageMenuChooseWithMap::Ok() {
    // A skin without the caption's button leaves the bottom bar's to say whether a point was taken.
    const TPDAUIEngineElement* boton = btnOk ? btnOk : barOk;
    // The command can arrive without the button, so the button's state is tested again here.
    if (!boton || !boton->enabled) return;
    point.tipo_geocode = kTipoPuntoMapa;
    const TServiciosBusqueda& busqueda = ServiciosBusqueda();
    if (mode == kModoNavegar) {
        busqueda.navegaA(app, point);
    } else if (mode == kModoCasa) {
        busqueda.fijaCasa(app, point);
    } else if (mode == kModoRumbo) {
        TValCampo v;
        const bool hay = ServiciosMapaElemento().Campo(app, CAMPO_RUMBO_GPS_2, v);
        const double grados = v.AsDouble();
        // A bearing the field cannot give (none, not a number, out of the integer's range) reads as 0.
        bearing = hay && std::isfinite(grados) && std::fabs(grados) < 2147483647.0 ? int32_t(grados) : 0;
    }
    if (closeCommand.sender && !closeCommand.name.IsEmpty()) {
        // Saved first, because the next lines make this page the sender. The opener casts that
        // sender to read point or bearing.
        TPDAUIEngineElement* opener = closeCommand.sender;
        result = 1;
        closeCommand.sender = this;
        TPDAUIEngineCommand reply = closeCommand;
        reply.result = 1;
        // The opener has its answer: the engine does not deliver it again when the page leaves.
        closeCommand.name.Vacia();
        // Delivered before Close, so the page is still open while the opener reads it.
        opener->OnCommand(reply);
    }
    Close(1);
    // Does nothing if closing has already run Unload.
    LeaveState();
}

void TPageMenuChooseWithMap::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") return;
    if (n == "zoomIn" || n == "zoomOut") {
        app.OnZoomButton(command);
        RequestRepaint();
    } else if (n == kComandaPunto) {
        CoordSelected();
    } else if (n == "ok") {
        Ok();
    } else if (n == "cancel") {
        // With the key cursor on, the first cancel only switches it off; the next one closes the
        // page.
        if (Comanda130Activa(app)) {
            ServiciosMapaElemento().ComandaVisor(app, COMANDA_CURSOR_TECLAS);
            return;
        }
        Close(0);
        LeaveState();
    } else if (n == "changeAutoCenter") {
        if (app.ExecuteCommandById(COMANDA_RECENTRAR_GPS)) RequestRepaint();
    } else {
        // Marks the command as not taken here.
        command.handled = 0;
    }
}
