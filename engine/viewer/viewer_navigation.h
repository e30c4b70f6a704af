// TNavegacionVisor: the viewer's navigation, the part of TVisor_Orvandal_Comun that heads the own mobile for
// its targets: places (a waypoint, with a road route from the live position when automatic routing is on, a
// place of the address search or the history, a point, the last pressed point of the map, home, another
// mobile or a friend) and elements (a route or track from a point, its next or previous point), the
// navigation's start, its recalculation, home set, the track-log commands and the trackback (command 2485).
//
// Files: navigation_targets.cpp (the targets, the commands that step, stop and recalculate, home, the track
// log, the navigation's start), place_navigation.cpp (the navigation to a place), trackback.cpp.
//
// Owned by its viewer (one each), which keeps the callers' names as forwarding methods (the command tables,
// the pages' answers, the route simulation, the device viewer, the engine interface, the tests). Owns the
// re-entry guard of the navigation's start. The element a road route took the place of is the viewer's (the
// route simulation and the element's removal read it); the modal overview, the track log's switch, the
// preview, the stop of a navigation and everything shared (the data set, the settings, the pages' callbacks,
// repaints) are asked of the viewer, so the device viewer's overrides stand. User-interface thread only.
#pragma once

#include <cstdint>

class TBaliza;
class TCommandOrvandaladv;
class TElementoGPS;
class TGeoCode;
class TPuntoCoord;
class TVisor_Orvandal_Comun;

class TNavegacionVisor {
public:
    explicit TNavegacionVisor(TVisor_Orvandal_Comun& visor) : visor_(visor) {}
    TNavegacionVisor(const TNavegacionVisor&) = delete;
    TNavegacionVisor& operator=(const TNavegacionVisor&) = delete;

    // ---- The navigation to a place (place_navigation.cpp) ----
    // The file name of the route navigation calculates (the route collection's kRutaNavegacion).
    static const char* NombreRutaNavegacion();
    // The own mobile navigates to the waypoint: along a loaded route from the point, by a road route from the
    // live position, else straight (viewer.h says how). The message's answer for a waypoint without a
    // position, 0 after a failure, else 1.
    int Moving_Map_Goto_Waypoint(TBaliza* baliza, const TGeoCode* lugar, bool silencioso, int32_t aviso,
                                 bool mantiene_ruta);
    // The own mobile navigates straight to the waypoint, which (unless it is in the data set) becomes the
    // newest history destination first, with the place's details unless the place is of kind 2 or a bare
    // coordinate (kind 10). The moving map is switched on first when no mobile is active; the trip
    // accumulators' update runs (command 2467) and the navigation start's steps follow (Inicio_Navegacion).
    void Navega_A_Baliza(TBaliza* baliza, const TGeoCode* lugar);
    // A place with a position becomes the newest history destination and is navigated to; false without a
    // data set, a mobile or a position.
    bool Navega_A_Geocode(const TGeoCode& lugar);
    // A place of kind 10 at the point with the name.
    bool Navega_A_Lugar(const TPuntoCoord& punto, const char* nombre);
    // Command 288: the last pressed point of the map (its position and altitude) is navigated to.
    bool Navega_A_Punto_Pulsado();

    // ---- The trackback (trackback.cpp) ----
    // The file name of the reversed copy of the track log, in the first data folder.
    static constexpr const char* kNombreTrackBack = "trackback1";
    // Command 2485: while the track log records, its GPX copy "trackback1.GPX" is written, opened in place of
    // an earlier one, reversed, saved and navigated from its first point (the last recorded position). Track
    // logs in other formats are not copied. The opened track; null when nothing was done.
    TElementoGPS* TrackBack();

    // ---- The targets and the navigation's start (navigation_targets.cpp) ----
    // Commands of this part; false for any other number.
    bool Ejecuta_Comanda_Destinos(TCommandOrvandaladv& comanda);
    // The current mobile navigates (the command state of 291 reads it).
    bool MovilActualNavega();
    // The track-log commands: 290 records, 291 stops, 292 pauses (resumes while paused), 293 continues the
    // last track log after telling so; 202 passes its argument to the track log's switch.
    void Comanda_Track_Log(int comanda, const char* argumento);
    // Removes the route files the navigation calculated ("NavigationRoute.rte"), last first.
    void Cierra_Rutas_Navegacion();
    // Steps the current mobile's navigation to the next (+1) or previous (-1) point.
    bool Navega_Siguiente(int paso);
    // The element (a route or track) is navigated from the point of that index (viewer.h says how).
    bool Moving_Map_Goto_Ruta(TElementoGPS* elemento, int indice, bool confirma);
    // The steps that follow a navigation's start (viewer.h says which). Whether the caller may go on.
    bool Inicio_Navegacion(bool iniciada, bool saliendo);
    // Command 853: the element's loaded route, else its loaded track, from its first point.
    bool Navega_A_Elemento(TElementoGPS* elemento);
    // Command 854: the element's loaded route is reversed and reported modified. False without one.
    bool InvierteRutaElemento(TElementoGPS* elemento);
    // Command 453: a waypoint of a loaded waypoint list is navigated to as it is; any other one first becomes
    // the newest history destination (Moving_Map_Goto_Waypoint's answer; 0 for no waypoint).
    int Navega_A_Waypoint(TElementoGPS* elemento);
    // Command 286: navigates to the last position of the element's mobile; 3223 to the mobile of a friend.
    int Navega_A_Movil(TElementoGPS* elemento);
    int Navega_A_Amigo(TElementoGPS* elemento);
    // Command 271: navigates to the home place; without one the user is told (text R120). False then.
    bool Navega_A_Casa();
    // The place, resolved, becomes home in the saved destinations; with avisa the user is shown it (R106).
    // False when it cannot be resolved.
    bool Fija_Casa(const TGeoCode& lugar, bool avisa);
    // Commands 263 and 267: home at the current mobile's last position; 277: home at the navigation's
    // destination. False without a mobile, a position or a destination.
    bool Casa_En_Posicion_Actual();
    bool Casa_En_Destino();
    // Commands 2462 and 2538: the route to the newest history destination calculated anew.
    int Recalcula_Ruta();

private:
    TVisor_Orvandal_Comun& visor_;
    // Set while the navigation's start runs: a start from within it does nothing.
    bool en_inicio_navegacion_ = false;
};
