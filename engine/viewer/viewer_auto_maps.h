// TMapasAutomaticosVisor: the viewer's automatic maps, the part of TVisor_Orvandal_Comun that picks from the map
// index the map or elevation file for a place (the live position, the view centre, a tapped point, the view's
// corners, a country), opens it through the open path and keeps the view where it was or brings it to the new
// map's scale; also the order of the maps on screen as the user sets it, and the commands 323, 330, 331 and 351.
//
// Files: auto_maps_loading.cpp.
//
// Owned by its viewer (one each), which keeps the callers' names as forwarding methods (the command tables, the
// routing commands, the live position's hooks, the user profiles, the files part's kept view, the tile switch,
// the tests). The data set, the map view context, whether the view shows anything, the open path, the flag of a
// list being opened, the main-map-visible hook, the pointer-down point, the view's centre and scale, repaints
// and data notices are asked of the viewer, so the device viewer's overrides stand. No state of its own but the
// process's flag of a selection under way, which keeps a second call (from any thread) out. User-interface
// thread only.
#pragma once

#include "base/dstring.h"
#include "geodesy/point.h"
#include "graphics/screen_types.h"

class TCommandOrvandaladv;
class TElementoGPS;
class TVisor_Orvandal_Comun;

class TMapasAutomaticosVisor {
public:
    explicit TMapasAutomaticosVisor(TVisor_Orvandal_Comun& visor) : visor_(visor) {}
    TMapasAutomaticosVisor(const TMapasAutomaticosVisor&) = delete;
    TMapasAutomaticosVisor& operator=(const TMapasAutomaticosVisor&) = delete;

    // Selection modes: the map preference values 1 to 8 ("TiempoReal"/"AutomapasPreference"), and 10, any
    // map. Mode 2 looks for the map closest to the view's scale, 3 for the next more detailed map than the
    // current one at the place, 4 for the next less detailed one; the others for the most detailed map.
    static constexpr int kModoAutomapasImagen = 1;
    static constexpr int kModoAutomapasEscalaVista = 2;
    static constexpr int kModoAutomapasMasDetalle = 3;
    static constexpr int kModoAutomapasMenosDetalle = 4;
    static constexpr int kModoAutomapasDirecciones = 6;
    static constexpr int kModoAutomapasCualquiera = 10;

    // The view as a map change must keep it: centre, scale, heading and pitch.
    struct TEstadoVista {
        bool valido = false;
        TPuntoCoord centro;
        float escala = 0.0f;
        float rumbo = 0.0f;
        float inclinacion = 0.0f;
    };
    // False (nothing kept) while the view shows nothing.
    bool GuardaEstadoVista(TEstadoVista& estado);
    void RestauraEstadoVista(const TEstadoVista& estado);

    // Loads the best map of the index for the place in the mode (see above); with marca the map is flagged
    // as opened automatically, with todos (modes 7 and 8) the first qualifying entry not yet loaded is
    // opened. The file name in nombre (when given). True when a map was loaded or made current. Nothing
    // while another call runs (from any thread). Entries whose file gives no map are excluded and dropped
    // from the index.
    bool Carga_Mapa_Automatico(const TPuntoCoord& lugar, bool marca, DString* nombre, int modo, bool todos);
    // The map of the index that holds both points (the corners of the view); without one the best map at a
    // in mode 1. True when a map was opened.
    bool Carga_Mapa_Indice(const TPuntoCoord& a, const TPuntoCoord& b);
    // Command 323: the index map that holds the whole view.
    bool Carga_Mapa_Vista();
    // Opens the index's elevation file for the place unless a loaded one covers it. True when one opened.
    bool Carga_Relieve_Automatico(const TPuntoCoord& lugar, bool marca);
    // Mode 1 at a screen point; a loaded map goes to the recent-files list.
    bool Carga_Mapa_Punto(const TPointIG& punto);
    // Commands 330 and 331: modes 3 and 4 at the view centre (nothing while the view shows nothing).
    bool Carga_Mapas_Centro();
    bool Carga_Mapas_Centro_Todas();
    // The live position left the loaded maps: relief layers and maps of the index that cover it are loaded
    // (the user's preference first, then any map) and the view brought to the map's scale. Always 0.
    int Automapas_Posicion(const TPuntoCoord& posicion, TElementoGPS* movil, bool sin_verificar_visible);
    // A country by name: the current map's, or the index's map for it opened; it becomes "Mapa"/
    // "DefaultCountry". False when no map serves it or the map does not open.
    bool Abre_Pais(const char* nombre);
    // Makes the map current keeping the view where it is.
    void Activa_Mapa_Vista(TElementoGPS* mapa);
    // The map holding the element goes to the front (after the other maps the user chose) or to the back
    // of the maps on screen; it is flagged as chosen by the user and excluded from the automatic choice.
    void Mapa_Al_Frente(TElementoGPS* elemento);
    void Mapa_Al_Fondo(TElementoGPS* elemento);
    // The commands of the automatic maps (323, 330, 331, 351); false for any other number.
    bool Ejecuta_Comanda_Automapas(TCommandOrvandaladv& comanda);

private:
    TVisor_Orvandal_Comun& visor_;
};
