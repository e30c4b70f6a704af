// TEstadoComandasVisor: the viewer's command state, the part of TVisor_Orvandal_Comun that answers a command
// item's check mark, visibility and enabled state: the target's own answer, else the viewer's rules, read
// fresh on every call from the settings, the view and the data (viewer_command_state.cpp).
//
// Owned by its viewer (one each); the viewer's GetCommandState (which a viewer may override) runs it, and the
// menus, pages and tests ask the viewer. What the rules read of the view and the data (the view's readiness,
// pointer and view modes, zoom limits, the state queries and the group rules) they read through the viewer,
// so the device viewer's answers stand. User-interface thread.
#pragma once

#include "model/commands/commands.h"
#include "viewer/viewer_callbacks.h"

class TVisor_Orvandal_Comun;

class TEstadoComandasVisor {
public:
    explicit TEstadoComandasVisor(TVisor_Orvandal_Comun& visor) : visor_(visor) {}
    TEstadoComandasVisor(const TEstadoComandasVisor&) = delete;
    TEstadoComandasVisor& operator=(const TEstadoComandasVisor&) = delete;

    // A command item's check mark (kind 0 none, 1 the value, 2 an argument missing), visibility and enabled
    // state. Always true.
    bool GetCommandState(const TCommandOrvandaladv& comanda, int& tipo, int& valor, bool& visible, bool& habilitado);

private:
    TVisor_Orvandal_Comun& visor_;
    TItemComanda item_estado_; // the record as the target's state operation takes it, reused
};
