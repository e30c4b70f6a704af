// The engine interface's answers to the map page: the view's 3D mode, navigation and fleet states, whether
// the map needs OpenGL, and the reload of the command lists (see engine_interface.h).
#include "base/program_log.h"
#include "facade/command_lists.h"
#include "facade/engine_interface.h"
#include "model/commands/commands.h"
#include "model/dataset/data_set.h"

namespace {

// "3D" / "3DRenderMode": the render modes that decide OpenGL whatever the 2D setting says.
constexpr int kRenderSoftware = 1;
constexpr int kRenderOpenGL = 2;

} // namespace

int TOrvandalEngineInterface::Get3DMode() const {
    return visor_ ? visor_->Contexto().mode : 0;
}

bool TOrvandalEngineInterface::Navegacion_Activada() const {
    // The current mobile follows a route, a track or heads for a waypoint (the fleet's navigation hooks).
    return visor_ && visor_->MovilActualNavega();
}

bool TOrvandalEngineInterface::ControlFlota_EsActivo() const {
    return visor_ && visor_->Datos() && visor_->Datos()->Flota().EsActivo();
}

int TOrvandalEngineInterface::RequieresOpenGL() const {
    const int modo = config_->_3DRenderMode;
    if (modo == kRenderSoftware) return -1;
    if (modo == kRenderOpenGL) return 1;
    return bool(config_->View2DOpenGL) ? 1 : -1;
}

void TOrvandalEngineInterface::ReloadMenus() {
    RegistraComun("TOrvandalEngineInterface::ReloadMenus\n", false);
    if (TVectorComandas* lista = ComandasToolBar()) lista->Lee();
    // The main list is replaced, not read in place: open menus hold its entries until the next data notice.
    Relee_Menu_Principal();
    for (TVectorComandas* lista : {ComandasTeclas(), ComandasTools()})
        if (lista) lista->Lee();
}
