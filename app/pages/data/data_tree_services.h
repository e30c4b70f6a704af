// What the data tree and object list pages (page_data_tree.h, page_object_list.h) ask of the engine: a
// table of calls that tests replace; the default table answers through the application's engine interface
// and the viewer. Calls the viewer does not offer yet answer here with the least the pages need (stated per
// entry). UI thread only.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "viewer/viewer.h"

class TElementoGPS;
class TFuncEvent;
class TSarvikApp;
class TVectorComandas;
struct TObtenHijosParams;

struct TServiciosArbol {
    // The children of an element for the tree: true when a placeholder was given and the real children
    // come later through fin (with usuario). Default: the viewer's Tree_Obten_Hijos; without a viewer the
    // element's children at once.
    bool (*hijos)(TSarvikApp& app, TElementoGPS* elemento, TVectorElementosGPS& hijos, TObtenHijosParams* params,
                  TVisor_Orvandal_Comun::TFuncFinHijos fin, void* usuario) = nullptr;
    // A page goes: its pending child loads no longer call it.
    void (*cerrada)(TSarvikApp& app, void* usuario) = nullptr;
    // The elements still in the engine's data that a tree on raiz can show: raiz, its children and the
    // children of every expanded element below it. Default: asked of the elements themselves; a branch that
    // loads in the background is put in without its children (its rows count while it does).
    void (*vivos)(TSarvikApp& app, TElementoGPS* raiz, std::unordered_set<const TElementoGPS*>& vivos) = nullptr;
    // Whether an element (a page's root or owner) is still in the engine's data. Default: any element (the
    // viewer does not tell it yet).
    bool (*existe)(TSarvikApp& app, TElementoGPS* elemento) = nullptr;
    // Answers the engine's list request (cerrar: the engine keeps the page open when it sets it).
    void (*endLists)(TSarvikApp& app, TElementoGPS* raiz, int resultado, TElementoGPS* elegido, bool& mantener,
                     TFuncEvent* evento) = nullptr;
    // Appends the tools of an object (without a list: whether it has any); true when it has any. Default:
    // the engine interface's GetTools.
    bool (*tools)(TSarvikApp& app, TVectorComandas* lista, TElementoGPS* objeto, uint32_t flags) = nullptr;
    // Appends the context menu of an element for the flags. Default: the engine interface's
    // GetContextMenuMapa (the viewer's popup menu).
    void (*contextMenu)(TSarvikApp& app, TVectorComandas& lista, uint32_t flags, TElementoGPS* elemento) = nullptr;
    // Appends the object list's menu of an element (menu kind). Default: the viewer's list menu of the kind
    // (without a viewer the element's own entries).
    void (*contextMenuLista)(TSarvikApp& app, TVectorComandas& lista, int tipo, TElementoGPS* elemento) = nullptr;
    // Whether maps are being scanned. Default: false (no scan reports itself yet).
    bool (*escaneandoMapas)(TSarvikApp& app) = nullptr;
    // Makes an element the view's selected one.
    void (*selecciona)(TSarvikApp& app, TElementoGPS* elemento) = nullptr;
    // The data set's selected element, or null.
    TElementoGPS* (*seleccionado)(TSarvikApp& app) = nullptr;
    // Plays what a container element holds (the view's "play" of a selected container). Default: nothing
    // (the viewer does not offer it yet).
    void (*play)(TSarvikApp& app, TElementoGPS* elemento) = nullptr;
    // The viewer's root element (the main page's tree), or null.
    TElementoGPS* (*raizVisor)(TSarvikApp& app) = nullptr;
};
void SetServiciosArbol(const TServiciosArbol* servicios);
const TServiciosArbol& ServiciosArbol();
