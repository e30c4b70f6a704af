// The engine's answers to the menu pages (see menu_services.h). The map's menu is the viewer's popup menu for
// the selected element or the map; until the engine filters tools itself, a data field has no menu of its own
// and the tools are the whole tools command list.
#include "app/pages/menus/menu_services.h"

#include "app/application/sarvik_app.h"
#include "facade/command_lists.h"
#include "model/commands/commands.h"
#include "viewer/device_viewer.h"
#include "viewer/viewer_callbacks.h"

namespace {

TVectorComandas* ListaPrincipalMotor(TSarvikApp&) {
    return ComandasMenuPrincipal();
}

bool SinMapasRutables(TSarvikApp&) {
    return false;
}

TElementoGPS* SeleccionadoMotorMenuServices(TSarvikApp& app) {
    TVisor_OrvandalDuvari* visor = app.engineInterface.Visor();
    return visor ? visor->ObjetoSeleccionado() : nullptr;
}

void QuitaSeleccionMotor(TSarvikApp& app) {
    app.SelectObject(nullptr);
}

void MenuMapaMotor(TSarvikApp& app, TVectorComandas& list, uint32_t flags, TElementoGPS* selected) {
    app.engineInterface.GetContextMenuMapa(list, EFlagsContextMenuElemGPS(flags), selected);
}

void MenuCampoMotor(TSarvikApp&, TVectorComandas&, int) {}

void ToolsMotorMenuServices(TSarvikApp&, TVectorComandas& list, TElementoGPS*, uint32_t) {
    if (const TVectorComandas* tools = ComandasTools()) list.Anyade(*tools);
}

const TServiciosMenus kServiciosMotorMenuServices{
    &ListaPrincipalMotor, &SinMapasRutables, &SeleccionadoMotorMenuServices, &QuitaSeleccionMotor,
    &MenuMapaMotor,       &MenuCampoMotor,   &ToolsMotorMenuServices};
const TServiciosMenus* serviciosMenuServices = &kServiciosMotorMenuServices;

} // namespace

void SetServiciosMenus(const TServiciosMenus* nuevos) {
    serviciosMenuServices = nuevos ? nuevos : &kServiciosMotorMenuServices;
}

const TServiciosMenus& ServiciosMenus() {
    return *serviciosMenuServices;
}

TEstadoComandaMenu EstadoComandaMenu(TSarvikApp& app, const TItemComanda& entry, bool inverse) {
    TEstadoComandaMenu estado;
    TCommandOrvandaladv q(entry.command, entry.param.c_str());
    int valor = 0;
    if (!app.QueryCommandState(q, estado.estilo, valor, estado.visible, estado.enabled)) {
        estado.estilo = valor = 0;
        estado.visible = estado.enabled = true;
    }
    estado.marcado = (valor != 0) != inverse;
    return estado;
}
