// What the menu pages (main, context, tools, bottom-button and list menus) ask of the engine beyond the
// application object: the main command list, the context menus and tools it builds, whether on-road maps
// are loaded, the selection and whether the engine is quitting. A table of calls that tests replace; the
// default table answers through the application's engine interface. UI thread only.
#pragma once

#include <cstdint>

class TElementoGPS;
class TItemComanda;
class TSarvikApp;
class TVectorComandas;

struct TServiciosMenus {
    // The engine's main command list ("SvMenuMAIN.qxml"); null before the lists are made.
    TVectorComandas* (*listaPrincipal)(TSarvikApp& app) = nullptr;
    // Whether a vector map with an on-road network is loaded (the on-road button is enabled by it).
    bool (*hayMapasRutablesOnRoad)(TSarvikApp& app) = nullptr;
    // The data set's selected element, or null; and clearing it.
    TElementoGPS* (*seleccionado)(TSarvikApp& app) = nullptr;
    void (*quitaSeleccion)(TSarvikApp& app) = nullptr;
    // Appends the map's context menu for the flags and the selected element (null: the map itself).
    void (*contextMenuMapa)(TSarvikApp& app, TVectorComandas& list, uint32_t flags, TElementoGPS* selected) = nullptr;
    // Appends the context menu of a data field.
    void (*contextMenuPolivData)(TSarvikApp& app, TVectorComandas& list, int field) = nullptr;
    // Appends the tools for the object (null: none) and the tool flags.
    void (*getTools)(TSarvikApp& app, TVectorComandas& list, TElementoGPS* object, uint32_t flags) = nullptr;
};
void SetServiciosMenus(const TServiciosMenus* servicios);
const TServiciosMenus& ServiciosMenus();

// A menu entry's command as the viewer states it (TSarvikApp::QueryCommandState): its style (1: it shows a
// check mark), whether it is checked (its value, turned over for an inverse entry), visible and enabled. A
// query that fails gives style 0, unchecked, visible and enabled.
struct TEstadoComandaMenu {
    int estilo = 0;
    bool marcado = false;
    bool visible = true;
    bool enabled = true;
};
TEstadoComandaMenu EstadoComandaMenu(TSarvikApp& app, const TItemComanda& entry, bool inverse);
