// TVisorEdicion: the viewer's element editing, the part of TVisor_Orvandal_Comun that runs the editing group's
// commands: new waypoint and route files, a new route from the tapped point, point editing, moving an element
// in its parent, track segment and track operations, emptying an element and altitudes from the relief.
//
// Files: element_editing.cpp (the editing commands), route_from_point.cpp (a new route from the tapped point,
// point editing).
//
// Owned by its viewer (one each); it keeps no state of its own: each command finds the loaded object the
// command's element stands for, works through the data set and the element classes and ends with the data
// refresh. The viewer keeps the callers' names as forwarding methods (the command tables, the text answers,
// the device viewer's dispatch, the tests). What the commands ask of the viewer (the data set, the selection,
// questions, errors, the refresh and repaint, the receiver's transfers) they ask through the viewer, so the
// device viewer's overrides stand. User-interface thread.
#pragma once

class TCommandOrvandaladv;
class TElementoGPS;
class TVisor_Orvandal_Comun;

class TVisorEdicion {
public:
    explicit TVisorEdicion(TVisor_Orvandal_Comun& visor) : visor_(visor) {}
    TVisorEdicion(const TVisorEdicion&) = delete;
    TVisorEdicion& operator=(const TVisorEdicion&) = delete;

    // ---- Element editing commands (element_editing.cpp) ----
    // A new waypoint ("wpt") or route ("rte") file of the name in the first data folder, after
    // Confirma_Sobrescribir; it joins its collection marked modified and is selected (the waypoint file
    // is told with text H329). Null when refused, without a data folder or an empty name.
    TElementoGPS* Nuevo_Fichero_Balizas(const char* nombre);
    TElementoGPS* Nuevo_Fichero_Rutas(const char* nombre);
    // The commands of the editing group this viewer carries out; false for any other.
    bool Ejecuta_Comanda_Edicion(TCommandOrvandaladv& comanda);
    // Commands 2601 and 2602: the element moves one place up (-1) or down (+1) in its parent; the data is
    // refreshed with a fit when it moved. Whether it moved.
    bool Desplaza_Elemento(TElementoGPS* elemento, int paso);
    // Command 769: deletes the segment of the element's track holding the selected point, after text I215
    // asks (not with "/force=1"); nothing while "Tracks"/"TrackLegMode2" is not 0. Whether it deleted.
    bool Borra_Tramo_Track(TElementoGPS* elemento, const char* opciones);
    // Command 768: splits the element's track after the selected point (not when its signature forbids
    // editing); command 2215: reverses the track. Whether the track changed.
    bool Divide_Tramo_Seleccion(TElementoGPS* elemento);
    bool Invierte_Track(TElementoGPS* elemento);
    // Command 2206: the element's track drops the points where it stood still at its start and its end (a
    // flight's take-off and landing), then text I120 tells it. Nothing when its signature forbids editing.
    bool Operacion_Track_A(TElementoGPS* elemento);
    // A new track of the track files from the element's route, named "Track from <route>.trk", without a
    // file yet, modified and selected; none when the element stands for no route.
    TElementoGPS* Track_Desde_Ruta(TElementoGPS* elemento);
    // Command 2621: after text H545 is answered yes, the element is emptied keeping its file name.
    bool Vacia_Elemento(TElementoGPS* elemento);
    // Commands 795 and 796: the element's track segment is joined with the previous one, or the next one
    // with it. Whether the segments changed.
    bool Une_Tramo(TElementoGPS* segmento);
    bool Une_Tramo_Siguiente(TElementoGPS* segmento);
    // Commands 2202 and 2624: the altitudes of the element's track from the relief layers; the result is
    // told ({I117} or {H1191}) unless the options hold "/silent". Whether one altitude was set.
    bool Rellena_Alturas(TElementoGPS* elemento, const char* opciones);
    // Command 412: the waypoints of the current waypoint file take the relief's altitude where it has one.
    bool Alturas_Balizas();

    // ---- A new route from the tapped point (route_from_point.cpp) ----
    // A new route whose first point lies under the last tapped point: a copy of the element when it is a
    // waypoint of a loaded waypoint list, else a new waypoint there ("r" and a free number) at the
    // elevation models' altitude. With a name the route is the file "<name>.rte" of the first data folder,
    // saved automatically; replacing an existing file needs the user's yes (Confirma_Sobrescribir). The
    // route joins the data set's route files and is opened for point editing. Null when the file is
    // refused, the name holds a folder part ("/", "\\", "." or "..": refused with a message) or no ground
    // lies under the tapped point: nothing is made then.
    TElementoGPS* Nueva_Ruta_Desde_Punto(TElementoGPS* elemento, const char* nombre);
    // Command 868: with directo, the route at once (no name); else the user is asked for its name
    // (caption E256, prompt E1), pending request 53 (TVisor_Orvandal_Comun::kPeticionRutaDesdePunto) with the
    // element. Whether a route was made or asked.
    bool Pide_Nueva_Ruta_Desde_Punto(TElementoGPS* elemento, bool directo);
    // Point editing of an element: its loaded route (with its last point as sub-index), else the element
    // when it is a loaded waypoint list, else its nearest waypoint-list ancestor (sub-index -1); it is
    // selected, the map window state becomes point editing and the view repaints. False with none.
    bool Edita_Puntos_Elemento(TElementoGPS* elemento);

private:
    TVisor_Orvandal_Comun& visor_;
};
