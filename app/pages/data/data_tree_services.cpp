// The engine's answers to the data tree and object list pages (see data_tree_services.h).
#include "app/pages/data/data_tree_services.h"

#include <vector>

#include "app/application/sarvik_app.h"
#include "model/commands/commands.h"
#include "model/dataset/device_data_set.h"
#include "viewer/device_viewer.h"

namespace {

bool HijosMotor(TSarvikApp& app, TElementoGPS* elemento, TVectorElementosGPS& hijos, TObtenHijosParams* params,
                TVisor_Orvandal_Comun::TFuncFinHijos fin, void* usuario) {
    if (!elemento) return false;
    if (TVisor_OrvandalDuvari* visor = app.engineInterface.Visor()) {
        return visor->Tree_Obten_Hijos(elemento, hijos, params, fin, usuario);
    }
    elemento->ObtenHijos_Adv(hijos, params);
    return false;
}

void CerradaMotor(TSarvikApp& app, void* usuario) {
    if (TVisor_OrvandalDuvari* visor = app.engineInterface.Visor()) visor->Tree_Obten_Hijos_ClosedView(usuario);
}

// Walks the shown part of the tree: children of raiz and of every expanded element found. A branch that
// loads its children in the background is not asked (that would block the user interface).
void VivosMotor(TSarvikApp&, TElementoGPS* raiz, std::unordered_set<const TElementoGPS*>& vivos) {
    if (!raiz) return;
    vivos.insert(raiz);
    std::vector<TElementoGPS*> pendientes{raiz};
    while (!pendientes.empty()) {
        TElementoGPS* e = pendientes.back();
        pendientes.pop_back();
        if (e->CanDoObtenHijos_Adv_Delayed()) continue;
        TVectorElementosGPS hijos(10, 10, false);
        TObtenHijosParams params;
        e->ObtenHijos_Adv(hijos, &params);
        for (int i = 0; i < hijos.Count(); ++i) {
            TElementoGPS* c = hijos[i];
            if (!c || !vivos.insert(c).second) continue;
            if (c->TieneFlag(TElementoGPS::kFlagExpandido)) pendientes.push_back(c);
        }
    }
}

// The viewer cannot tell yet whether an element lives: every element counts as living, and the pages'
// checks of their root or owner take effect once it can.
bool ExisteMotor(TSarvikApp&, TElementoGPS* elemento) {
    return elemento != nullptr;
}

void EndListsMotor(TSarvikApp& app, TElementoGPS* raiz, int resultado, TElementoGPS* elegido, bool& mantener,
                   TFuncEvent* evento) {
    app.engineInterface.EndLists(raiz, resultado, elegido, mantener, evento);
}

bool ToolsMotor(TSarvikApp& app, TVectorComandas* lista, TElementoGPS* objeto, uint32_t flags) {
    return app.engineInterface.GetTools(lista, objeto, EFlagsTools(flags));
}

void MenuMotor(TSarvikApp& app, TVectorComandas& lista, uint32_t flags, TElementoGPS* elemento) {
    app.engineInterface.GetContextMenuMapa(lista, EFlagsContextMenuElemGPS(flags), elemento);
}

void MenuListaMotor(TSarvikApp& app, TVectorComandas& lista, int tipo, TElementoGPS* elemento) {
    if (TVisor_OrvandalDuvari* visor = app.engineInterface.Visor())
        visor->Get_Context_Menu_List(tipo, elemento, lista);
    else if (elemento)
        elemento->SetMenuPopup(lista, MENU_EN_LISTA, -1);
}

bool SinEscaneo(TSarvikApp&) {
    return false;
}

void SeleccionaMotor(TSarvikApp& app, TElementoGPS* elemento) {
    app.SelectObject(elemento);
}

TElementoGPS* SeleccionadoMotor(TSarvikApp& app) {
    TVisor_OrvandalDuvari* visor = app.engineInterface.Visor();
    return visor ? visor->ObjetoSeleccionado() : nullptr;
}

TElementoGPS* RaizMotor(TSarvikApp& app) {
    TVisor_OrvandalDuvari* visor = app.engineInterface.Visor();
    return visor ? static_cast<TElementoGPS*>(visor) : nullptr;
}

const TServiciosArbol kServiciosMotor{
    &HijosMotor,     &CerradaMotor, &VivosMotor,      &ExisteMotor,       &EndListsMotor, &ToolsMotor, &MenuMotor,
    &MenuListaMotor, &SinEscaneo,   &SeleccionaMotor, &SeleccionadoMotor, nullptr,        &RaizMotor};
const TServiciosArbol* servicios = &kServiciosMotor;

} // namespace

void SetServiciosArbol(const TServiciosArbol* nuevos) {
    servicios = nuevos ? nuevos : &kServiciosMotor;
}

const TServiciosArbol& ServiciosArbol() {
    return *servicios;
}
