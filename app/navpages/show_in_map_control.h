// The small live map of one element: TUserControlShowInMap, the form skins embed in any page (type
// "usercontrol/usercontrolShowInMap"), and the steps it shares with the show-in-map page of the dialog pages
// (app/pages/places/page_show_in_map.h): the viewer's show-in-map state, centring on the element, the zoom buttons'
// states, the map's context menu and the commands of its items. Everything reaches the engine through the
// element map services (element_map_services.h). Owned by its parent box; UI thread only.
#pragma once

#include "app/elements/user_controls.h"
#include "model/interfaces/dispatch_numbers.h"

class TElementoGPS;
class TGadgetVisor2D;
class TSarvikApp;

namespace mapa_elemento {

// The viewer's window-map state while an element is shown on its own map, and the commands used.
constexpr int kEstadoMostrar = 20;
constexpr int kEstadoNormal = 0;
constexpr int kTeclaEnter = 13;
constexpr const char* kArgumentoAnimado = "forceAnimation";

// Whether the key cursor (command 130) is on.
bool Comanda130Activa(TSarvikApp& app);
// The zoom buttons' enabled flags from the states of commands 101 and 102 (either may be missing).
void EstadoBotonesZoom(TSarvikApp& app, TPDAUIEngineElement* acerca, TPDAUIEngineElement* aleja);
// Creates the map gadget in its host box (the box owns it): flex 1, the long-press command
// "showContextMenu" and the click command given (none: no click command).
TGadgetVisor2D* CreaMapa(TSarvikApp& app, TPDAUIEngineElement* host, const char* clickCommand);
// The long press: focus under the pointer, map centring paused, the map's context menu pushed with the
// close command "showContextMenuEnd" sent by sender. Nothing when "Windows"/"UIPageMapCanShowContextMenu" is
// off. Answers the menu page shown (null when none).
TPDAUIEngineElement* AbreMenuContexto(TSarvikApp& app, TPDAUIEngineElement* sender);
// A menu item's command entry runs with the reply "menuItemClickedEnd" sent by sender.
void EjecutaItemMenu(TSarvikApp& app, TPDAUIEngineElement* sender, TPDAUIEngineCommand& command);

} // namespace mapa_elemento

class TUserControlShowInMap : public TUserControlOrvan {
public:
    // The factory makes it without an element; a host may construct it with one.
    explicit TUserControlShowInMap(TSarvikApp& app, TElementoGPS* element = nullptr);
    ~TUserControlShowInMap() override;
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    int OnMouseWheel(int x, int y, int amount) override;
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    // Leaving the page (closed from above, rebuilt): the viewer goes back to the plain map if this control
    // put it into the show-in-map state and nothing has put it back yet.
    void Detach() override;
    bool IsCommand130Checked();

    TSarvikApp& sarvik;
    TElementoGPS* element = nullptr; // not owned
    TPDAUIEngineElement *boxGadgetVisor2D = nullptr, *btnZoomIn = nullptr, *btnZoomOut = nullptr, *btnCancel = nullptr,
                        *ctmContextMenu = nullptr;
    TGadgetVisor2D* map = nullptr; // owned by boxGadgetVisor2D
    bool centringPending = true;
    // The control put the viewer into the show-in-map state and has not put it back.
    bool stateSet = false;
    // The context menu this control opened (compared only; the stack owns it) while the centring is paused.
    TPDAUIEngineElement* contextMenu = nullptr;

private:
    // Viewer state 0, when this control set state 20.
    void LeaveState();
    // Lifts the centring pause once the context menu left the stack without its close command reaching here.
    void ContextMenuGone();
};
