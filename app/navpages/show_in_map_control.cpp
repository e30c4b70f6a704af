// The show-in-map control and the steps it shares with the page (see show_in_map_control.h).
#include "app/navpages/show_in_map_control.h"

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/menu.h"
#include "app/navpages/element_map_services.h"
#include "app/navpages/gadget_visor2d.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/page.h"
#include "model/commands/commands.h"
#include "model/interfaces/dispatch_numbers.h"
#include "settings/config.h"

namespace mapa_elemento {

// True needs both an answer from the service and a non-zero value. A query that answers false
// therefore counts as the key cursor being off, whatever it left in valor.
bool Comanda130Activa(TSarvikApp& app) {
    int valor = 0;
    bool habilitado = true;
    return ServiciosMapaElemento().EstadoComanda(app, COMANDA_CURSOR_TECLAS, valor, habilitado) && valor != 0;
}

// Index i pairs a command with its button: 0 is zoom in, 1 is zoom out. A missing button only
// skips its own assignment, so the other one is still updated.
void EstadoBotonesZoom(TSarvikApp& app, TPDAUIEngineElement* acerca, TPDAUIEngineElement* aleja) {
    const int comandas[2] = {COMANDA_ACERCAR, COMANDA_ALEJAR};
    TPDAUIEngineElement* botones[2] = {acerca, aleja};
    for (int i = 0; i < 2; ++i) {
        int valor = 0;
        // Reset for each command, so a query that writes nothing leaves the button enabled and the
        // first command's answer can't carry over to the second.
        bool habilitado = true;
        ServiciosMapaElemento().EstadoComanda(app, comandas[i], valor, habilitado);
        if (botones[i]) botones[i]->enabled = habilitado ? 1 : 0;
    }
}

TGadgetVisor2D* CreaMapa(TSarvikApp& app, TPDAUIEngineElement* host, const char* clickCommand) {
    // The cast also gives null for a null host. In that case no gadget is created, so callers must
    // cope with a null map.
    auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(host);
    if (!caja) return nullptr;
    auto* mapa = new TGadgetVisor2D(app);
    mapa->id = "gadgetVisor2D";
    mapa->flex = 1;
    mapa->onContextMenuCommand = "showContextMenu";
    if (clickCommand) mapa->onCommand = clickCommand;
    // From here the box owns the gadget. The pointer returned is only for use while the box lives
    // and must not be deleted by the caller.
    caja->AddChild(mapa);
    return mapa;
}

TPDAUIEngineElement* AbreMenuContexto(TSarvikApp& app, TPDAUIEngineElement* sender) {
    if (!bool(Config().UIPageMapCanShowContextMenu)) return nullptr;
    TServiciosMapaElemento& s = ServiciosMapaElemento();
    s.FocoEnPuntero(app);
    s.PausaCentrado(app, true);
    TPDAUIEngineElementPage* menu = CreaPagina(app, "TPageContextMenu", {int64_t(1), int64_t(-1), int64_t(0)});
    if (!menu) return nullptr;
    TPDAUIEngineCommand reply(sender, "showContextMenuEnd");
    app.MuestraPagina(menu, &reply, nullptr, false, false);
    return menu;
}

void EjecutaItemMenu(TSarvikApp& app, TPDAUIEngineElement* sender, TPDAUIEngineCommand& command) {
    // The command must come from a menu item that carries a command entry. Another sender, a null
    // one or an item without an entry ends here with nothing run and no reply.
    auto* item = dynamic_cast<TPDAUIEngineElementMenuItem*>(command.sender);
    const TItemComanda* comanda = item ? item->GetCommandItem() : nullptr;
    if (!comanda) return;
    TPDAUIEngineCommand reply(sender, "menuItemClickedEnd", item);
    app.ExecuteCommandById(comanda->command, &reply, -1.0, comanda->param.c_str(), item->value1, item->value2, nullptr,
                           0);
}

} // namespace mapa_elemento

using namespace mapa_elemento;

TUserControlShowInMap::TUserControlShowInMap(TSarvikApp& app, TElementoGPS* element)
    : TUserControlOrvan(app, "usercontrolShowInMap"), sarvik(app), element(element) {}

// Covers a control destroyed without Detach. After a Detach the flag in LeaveState is already
// clear and this does nothing.
TUserControlShowInMap::~TUserControlShowInMap() {
    LeaveState();
}

bool TUserControlShowInMap::Load(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* parentElement,
                                 const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // The base load comes first: if it fails, the viewer's state has not been touched and there is
    // nothing to undo.
    if (!TUserControlOrvan::Load(e, p, parentElement, node, stream)) return false;
    boxGadgetVisor2D = Bind("boxGadgetVisor2D");
    btnZoomIn = Bind("btnZoomIn");
    btnZoomOut = Bind("btnZoomOut");
    btnCancel = Bind("btnCancel");
    ctmContextMenu = Bind("ctmContextMenu");
    map = CreaMapa(sarvik, boxGadgetVisor2D, nullptr);
    TServiciosMapaElemento& s = ServiciosMapaElemento();
    s.EstadoVisor(sarvik, kEstadoMostrar);
    // Records that the viewer was switched by this control, which is what lets LeaveState switch
    // it back later.
    stateSet = true;
    s.ComandaElemento(sarvik, COMANDA_MOSTRAR_ELEMENTO, element, "");
    // Without a touch screen the map is worked with the key cursor, so it is turned on here. The
    // same command also turns it off (see "cancel"), hence the check that it isn't on already.
    if (engine && !engine->HasHardwareMouseTouchScreen() && !engine->HasHardwareMouseTouchScreenDouble() &&
        !IsCommand130Checked())
        s.ComandaVisor(sarvik, COMANDA_CURSOR_TECLAS);
    const bool zoom = bool(Config().UIPageMapShowZoomButtons);
    Show(btnZoomIn, zoom);
    Show(btnZoomOut, zoom);
    return true;
}

bool TUserControlShowInMap::IsCommand130Checked() {
    return Comanda130Activa(sarvik);
}

// Runs its effect once per Load: the flag is cleared before the call, so "ok", Detach and the
// destructor can each call it in turn and the viewer is reset a single time.
void TUserControlShowInMap::LeaveState() {
    if (!stateSet) return;
    stateSet = false;
    ServiciosMapaElemento().EstadoVisor(sarvik, kEstadoNormal);
}

// Called at each paint. A menu still on the stack (index 0 or more) leaves the pause alone. Once
// it is no longer found, or there is no engine, the pointer is dropped and centring resumes.
void TUserControlShowInMap::ContextMenuGone() {
    if (!contextMenu) return;
    if (engine && engine->pages.Busca(static_cast<TPDAUIEngineElementPage*>(contextMenu)) >= 0) return;
    contextMenu = nullptr;
    ServiciosMapaElemento().PausaCentrado(sarvik, false);
}

// The pause is lifted here without looking at the stack, because after leaving the page there may
// be no further paint to do it in ContextMenuGone.
void TUserControlShowInMap::Detach() {
    LeaveState();
    if (contextMenu) {
        contextMenu = nullptr;
        ServiciosMapaElemento().PausaCentrado(sarvik, false);
    }
    TUserControlOrvan::Detach();
}

void TUserControlShowInMap::Paint(IDC& dc, int x, int y) {
    ContextMenuGone();
    // Must precede the base paint, so that the buttons are drawn with the enabled flags of this
    // moment.
    EstadoBotonesZoom(sarvik, btnZoomIn, btnZoomOut);
    TUserControlOrvan::Paint(dc, x, y);
    // Starts true, so the first paint repeats the centring asked for in Load, this time after the
    // map has been through a paint. "refresh" sets it again for the same reason; otherwise later
    // paints leave the map where the user moved it.
    if (centringPending) {
        ServiciosMapaElemento().ComandaElemento(sarvik, COMANDA_MOSTRAR_ELEMENTO, element, "");
        centringPending = false;
    }
}

int TUserControlShowInMap::OnMouseWheel(int x, int y, int amount) {
    return map ? map->OnMouseWheel(x, y, amount) : 0;
}

void TUserControlShowInMap::OnKeyDown(int key, bool& handled, bool& suppressed) {
    // Enter is taken only while the key cursor is off, to turn it on. With the cursor on, Enter
    // goes to the base class like the other keys.
    if (key == kTeclaEnter && !IsCommand130Checked()) {
        ServiciosMapaElemento().ComandaVisor(sarvik, COMANDA_CURSOR_TECLAS);
        handled = true;
        return;
    }
    TUserControlOrvan::OnKeyDown(key, handled, suppressed);
}

void TUserControlShowInMap::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    TServiciosMapaElemento& s = ServiciosMapaElemento();
    if (n == "load") return;
    if (n == "zoomIn" || n == "zoomOut") {
        sarvik.OnZoomButton(command);
        RequestRepaint();
    } else if (n == "showContextMenu") {
        // The pointer is replaced only when a menu was really shown, so a refused request doesn't
        // forget an earlier one.
        if (TPDAUIEngineElement* menu = AbreMenuContexto(sarvik, this)) contextMenu = menu;
    } else if (n == "showContextMenuEnd") {
        // Cleared along with the pause, so the next paint's ContextMenuGone finds nothing left to
        // do.
        contextMenu = nullptr;
        s.PausaCentrado(sarvik, false);
    } else if (n == "menuItemClicked") {
        EjecutaItemMenu(sarvik, this, command);
    } else if (n == "menuItemClickedEnd") {
        if (command.result) RequestRepaint();
    } else if (n == "gotoMap") {
        LeaveState();
        if (engine) engine->ClosePagesAbove(0, nullptr);
        s.FinPropiedades(sarvik, element, 2);
    } else if (n == "ok") {
        LeaveState();
    } else if (n == "cancel") {
        // Cancel works in two steps: with the key cursor on, the first one only turns it off and
        // stays here. The next one, with the cursor off, restores the viewer.
        if (IsCommand130Checked()) {
            s.ComandaVisor(sarvik, COMANDA_CURSOR_TECLAS);
            return;
        }
        LeaveState();
        if (int(Config().Show_Route_Overview) != 0) s.FinPropiedades(sarvik, element, 0);
    } else if (n == "refresh") {
        // The centring waits for the paint requested below, so it happens after the new layout
        // rather than with the old map size.
        centringPending = true;
        if (TPDAUIEngineElementPage* pagina = GetPage()) pagina->Relayout();
        RequestRepaint();
    } else {
        // Marks the names not listed above as not handled here.
        command.handled = 0;
    }
}
