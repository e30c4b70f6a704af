// The show-in-map page (see page_show_in_map.h); the steps it shares with the embeddable control are in
// app/navpages/show_in_map_control.h.
#include "app/pages/places/page_show_in_map.h"

#include <cstring>

#include "app/application/sarvik_app.h"
#include "app/navpages/element_map_services.h"
#include "app/navpages/gadget_visor2d.h"
#include "app/navpages/show_in_map_control.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/pages/search/search_services.h"
#include "app/uiengine/core/engine.h"
#include "model/interfaces/dispatch_numbers.h"
#include "settings/config.h"

using namespace mapa_elemento;

namespace {

// Shows one element on an embedded live map and turns buttons, wheel and keys into zoom, centring
// and viewer commands. Load builds the map, notes whether the engine knows the element and puts
// the viewer into its show-in-map state. LeaveState undoes that state and is called from the
// closing commands, Unload and the destructor. Paint checks that the element still exists before
// using it, and sends a waiting centring request only after the page has been drawn.
constexpr char kPaginaPageShowInMap[] = "pageShowInMap";
// The map's click command, which the page leaves unhandled.
constexpr char kComandaClick[] = "asd";

} // namespace

TPageShowInMap::TPageShowInMap(TSarvikApp& app, TElementoGPS* element)
    : TPaginaDialogo(kPaginaPageShowInMap), app(app), element(element) {}

TPageShowInMap::~TPageShowInMap() {
    LeaveState();
}

bool TPageShowInMap::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                          const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // Given a node or a stream, the base loader does the whole job: no map is made and the viewer
    // state is not touched.
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageShowInMap);
    boxGadgetVisor2D = FindElementById("boxGadgetVisor2D", true);
    boxCaption = FindElementById("boxCaption", true);
    btnZoomIn = FindElementById("btnZoomIn", true);
    btnZoomOut = FindElementById("btnZoomOut", true);
    btnCancel = FindElementById("btnCancel", true);
    ctmContextMenu = FindElementById("ctmContextMenu", true);
    btnAutoCenter = FindElementById("btnAutoCenter", true);
    if (TercerDisenyo(engine)) {
        usercontrolBottomBar = FindElementById("usercontrolBottomBar", true);
        AnyadeHerramientas(
            {
                {nullptr, "", "cancel", "commonGoBack"},
                {nullptr, "", "", ""},
                {nullptr, "", "", ""},
                {nullptr, "", "gotoMap", "MainMenu/pageMenuIcon342"},
            },
            usercontrolBottomBar);
        // The buttons are spread by integer division: a height of 500 puts zoom in at 166, zoom
        // out at 332 and the centring button at 250.
        const int tercio = height / 3;
        if (btnZoomIn) btnZoomIn->margin.topPixels = tercio;
        if (btnZoomOut) btnZoomOut->margin.topPixels = 2 * tercio;
        if (btnAutoCenter) btnAutoCenter->margin.topPixels = height / 2;
    }
    map = CreaMapa(app, boxGadgetVisor2D, kComandaClick);
    TServiciosMapaElemento& s = ServiciosMapaElemento();
    elementTracked = s.ExisteElemento(app, element);
    s.EstadoVisor(app, kEstadoMostrar);
    stateSet = true;
    s.ComandaElemento(app, COMANDA_MOSTRAR_ELEMENTO, element, "");
    // Without a touch screen the map is worked with the cursor keys. "cancel" sends this same
    // command while command 130 is checked, so here it goes out only when that is unchecked.
    if (engine && !engine->HasHardwareMouseTouchScreen() && !engine->HasHardwareMouseTouchScreenDouble() &&
        !IsCommand130Checked())
        s.ComandaVisor(app, COMANDA_CURSOR_TECLAS);
    const bool zoom = bool(Config().UIPageMapShowZoomButtons);
    Muestra(btnZoomIn, zoom);
    Muestra(btnZoomOut, zoom);
    return loaded;
}

bool TPageShowInMap::IsCommand130Checked() {
    return Comanda130Activa(app);
}

void TPageShowInMap::LeaveState() {
    if (!stateSet) return;
    // The flag is cleared before the call, so the several ways out can each come here, in any
    // order, and the viewer is reset once.
    stateSet = false;
    ServiciosMapaElemento().EstadoVisor(app, kEstadoNormal);
}

void TPageShowInMap::Unload() {
    LeaveState();
    TPDAUIEngineElementPage::Unload();
}

// For an untracked element the answer is simply whether the page is still open. For a tracked one
// that has gone, the pointer is dropped before closing so that nothing later passes on a dead
// address.
bool TPageShowInMap::ElementLives() {
    if (!elementTracked || closing) return !closing;
    if (ServiciosMapaElemento().ExisteElemento(app, element)) return true;
    element = nullptr;
    Close(0);
    LeaveState();
    return false;
}

void TPageShowInMap::Paint(IDC& dc, int x, int y) {
    if (!ElementLives()) return;
    TServiciosMapaElemento& s = ServiciosMapaElemento();
    if (btnAutoCenter) {
        const bool antes = btnAutoCenter->visible != 0;
        bool ver = false;
        if (engine && (engine->HasHardwareMouseTouchScreen() || engine->HasHardwareMouseTouchScreenDouble()))
            ver = s.Descentrado(app, element);
        // The zoom button setting governs the centring button as well: with it off, the button
        // stays hidden even when the map is off centre.
        if (!bool(Config().UIPageMapShowZoomButtons)) ver = false;
        btnAutoCenter->visible = ver ? 1 : 0;
        // A relayout is requested only when the visibility flips; asking on each paint would keep
        // the page laying itself out.
        if (ver != antes) RequestRelayout();
    }
    EstadoBotonesZoom(app, btnZoomIn, btnZoomOut);
    TPDAUIEngineElementPage::Paint(dc, x, y);
    // The flag starts true, so the first paint centres without animation. It is cleared after
    // sending, so one request gives one command.
    if (centringPending) {
        s.ComandaElemento(app, COMANDA_MOSTRAR_ELEMENTO, element, animatedCentring ? kArgumentoAnimado : "");
        centringPending = false;
    }
}

int TPageShowInMap::OnMouseWheel(int x, int y, int amount) {
    // While a popup is open the wheel goes to the base page, so that the map underneath does not
    // zoom.
    if (popups.Count() > 0 || !map) return TPDAUIEngineElementPage::OnMouseWheel(x, y, amount);
    return map->OnMouseWheel(x, y, amount);
}

void TPageShowInMap::OnKeyDown(int key, bool& handled, bool& suppressed) {
    // Enter starts cursor-key mode, except on skins with this text in their name or when command
    // 130 is already checked; the key then goes to the base page.
    const bool zunda = engine && std::strstr(engine->skin.name.c_str(), "zunda");
    if (key == kTeclaEnter && !zunda && !IsCommand130Checked()) {
        ServiciosMapaElemento().ComandaVisor(app, COMANDA_CURSOR_TECLAS);
        handled = true;
        return;
    }
    TPDAUIEngineElementPage::OnKeyDown(key, handled, suppressed);
}

void TPageShowInMap::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    TServiciosMapaElemento& s = ServiciosMapaElemento();
    if (n == "load") return;
    if (n == "orvanEngine_datosModificados") {
        ElementLives();
        // Left unhandled although the check has run, so the notice is not used up by this page.
        command.handled = 0;
        return;
    }
    if (n == "zoomIn" || n == "zoomOut") {
        app.OnZoomButton(command);
        RequestRepaint();
    } else if (n == "showContextMenu") {
        AbreMenuContexto(app, this);
    } else if (n == "showContextMenuEnd") {
        s.PausaCentrado(app, false);
    } else if (n == "menuItemClicked") {
        EjecutaItemMenu(app, this, command);
    } else if (n == "menuItemClickedEnd") {
        if (command.result) RequestRepaint();
    } else if (n == "gotoMap") {
        LeaveState();
        Close(1);
        // This page may lie on top of others, so the pages above index 0 are closed as well to
        // reach the main map.
        if (engine) engine->ClosePagesAbove(0, nullptr);
        s.FinPropiedades(app, element, 2);
    } else if (n == "ok") {
        Close(1);
        LeaveState();
    } else if (n == "cancel") {
        // While command 130 is checked, cancel only sends the cursor-key command and the page
        // stays open; a cancel with it unchecked closes the page.
        if (IsCommand130Checked()) {
            s.ComandaVisor(app, COMANDA_CURSOR_TECLAS);
            return;
        }
        Close(0);
        LeaveState();
        if (int(Config().Show_Route_Overview) != 0) s.FinPropiedades(app, element, 0);
    } else if (n == "changeAutoCenter") {
        // Nothing is sent from here: the next Paint sees the flags and sends the command with the
        // animated argument.
        centringPending = true;
        animatedCentring = true;
        RequestRepaint();
    } else {
        command.handled = 0;
    }
}
