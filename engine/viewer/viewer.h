// TVisor_Orvandal_Comun: the map viewer core, the viewer object itself (the root of the shown
// element trees, its selection and pending-request words, deferred errors) and the part of it that runs
// commands on elements without a map view, such as the switch of a map's tile display. The engine facade
// makes the one viewer (the device viewer, device_viewer.h) and passes it the commands of menus and pages.
//
// Parts: families that own their state live in classes of their own, each made by the viewer with a
// reference to it, with a header that says what it owns: the online services and friends (TVisorEnLinea,
// viewer_online.h), the command state (TEstadoComandasVisor, viewer_command_state.h), the held buttons
// (TRepeticionVisor, repeating_commands.h), element editing (TVisorEdicion, element_editing.h), the files
// opened and saved (TVisorFicheros, viewer_files.h), the status report (TInformeEstadoVisor, status_report.h),
// the user profiles (TVisorPerfiles, user_profiles.h), the questions and answers (TPreguntasVisor,
// viewer_questions.h), the selection (TSeleccionVisor, viewer_selection.h), the view (TVistaVisor,
// viewer_view.h), the live position (TPosicionVivaVisor, viewer_live.h), the camera follow (TSeguimientoVisor,
// viewer_follow.h), the key cursor with the click information (TCursorVisor, viewer_cursor.h), the
// proximity alerts with the radars ahead on the route (TProximidadVisor, viewer_proximity.h), the
// navigation (TNavegacionVisor, viewer_navigation.h) and the automatic maps (TMapasAutomaticosVisor,
// viewer_auto_maps.h). The viewer keeps the names its callers use as one-line forwarders; a part asks the
// viewer for anything shared, so the device viewer's overrides answer. docs/architecture.md lists who calls
// each part.
//
// Files: the methods of the class and of its parts are defined in 55 files of this folder, one family each;
// the section of the class below that declares a family (or forwards it to its part) names its file.
//   The object and its commands: viewer.cpp (construction, the root's notices, deferred errors, the tile
//     switch), viewer_commands.cpp (the general and element command tables), viewer_command_state.cpp (check
//     marks, visibility, enabled state: the command state part, TEstadoComandasVisor in
//     viewer_command_state.h), general_commands.cpp (map, list, setting and account commands),
//     service_commands.cpp (transfers, sharing, online services), training_commands.cpp (trip counters,
//     training, the live track's segments), transfer_commands.cpp (attachments, element files, publishing),
//     routing_commands.cpp (route options, programming-interface codes, the 3D view), repeating_commands.cpp
//     (held buttons: the held-button part, TRepeticionVisor in repeating_commands.h).
//   Questions and answers: the questions part, TPreguntasVisor (viewer_questions.h: text_input.cpp, the
//     pending request and the text requests, whose common answer handler stays the viewer's; ask_to_save.cpp,
//     the dialog chain and the quit that asks, whose setting writes, close lists and message-box answers stay
//     the viewer's), which owns the pending request and the dialog steps; element_closing.cpp (small
//     questions, closing elements, popup menus).
//   Files and data: the files part, TVisorFicheros (viewer_files.h: viewer_files_open.cpp, opening files and
//     views, chosen file lists, attachments, whose displays a viewer overrides stay the viewer's;
//     viewer_files_save.cpp, the workspace, removing, renaming, deleting; linked_files.cpp), which owns the
//     chooser's waiting request and the flag of a list being opened; element_saving.cpp, element_deleting.cpp,
//     clear_all.cpp, data_tree.cpp (the data tree's children), front_end_pages.cpp (the current list, the
//     data tree page).
//   The status report and the user profiles: parts of their own, TInformeEstadoVisor (status_report.h:
//     status_report.cpp, no state) and TVisorPerfiles (user_profiles.h: user_profiles.cpp), which owns the
//     list of the profiles; the viewer keeps their methods' names as one-line forwarders.
//   Maps and the view: auto_maps_loading.cpp (the automatic maps part, TMapasAutomaticosVisor in
//     viewer_auto_maps.h, no state of its own), altitude_service.cpp (TAltServer),
//     view_fitting.cpp (the data refresh's fit), viewer_view.cpp (fits of the view to elements,
//     rectangles and all the data, and the camera flight: the view part, TVistaVisor in viewer_view.h, which
//     owns the followed element, the flight with its ends, the fit flag and the rotation animation; the
//     mobile's track fit and the view centre stay the viewer's), view_commands.cpp, viewer_follow.cpp (the camera
//     follow's step, anchors and commands: the follow part, TSeguimientoVisor in viewer_follow.h),
//     map_view_operations.cpp (small map-view operations), viewer_pointer.cpp (pointer input, repaint pacing),
//     hit_test.cpp, viewer_selection.cpp (selection and focus: the selection part, TSeleccionVisor in
//     viewer_selection.h, which owns the selected, pointed and dragged elements and the focus point),
//     point_picking.cpp, view3d_paint.cpp, poi_search.cpp, viewer_cursor.cpp (the key cursor, the arrow keys'
//     pan and the click information: the cursor part, TCursorVisor in viewer_cursor.h, which owns the cursor,
//     the last tap's text and place and the count of taps).
//   The live position and navigation: viewer_live.cpp (a fix's path: the live position part,
//     TPosicionVivaVisor in viewer_live.h, no state of its own), proximity_alerts.cpp (the alerts around the
//     position) and route_radars.cpp (the radars ahead on the navigated element): the proximity part,
//     TProximidadVisor in viewer_proximity.h, no state of its own (the last alert's element and the
//     waypoints in range stay the viewer's); navigation_commands.cpp, navigation_targets.cpp (the targets and
//     the navigation's start), place_navigation.cpp (the navigation to a place), trackback.cpp (the navigation
//     part, TNavegacionVisor in viewer_navigation.h, which owns the re-entry guard of the navigation's start;
//     the modal overview and the element a road route replaced stay the viewer's), replay_commands.cpp,
//     navsim_routes.cpp (a route between two places and its simulation), device_transfer.cpp (transfers with
//     the receiver of slot 0).
//   Element editing: a part of its own, TVisorEdicion (element_editing.h: element_editing.cpp, whose reading of
//     the receiver's waypoints, routes and tracks and list order test stay the viewer's, and
//     route_from_point.cpp); the viewer keeps its methods' names as one-line forwarders.
//   Online services and friends: a part of its own, TVisorEnLinea (viewer_online.h: viewer_friends.cpp,
//     online_requests.cpp, sharing_downloads.cpp, broadcast_channels.cpp, demo_data.cpp,
//     friend_notifications.cpp), which owns its state (the awaited property-page answer, the cancelled
//     login); the viewer keeps its methods' names as one-line forwarders. navsim_services.cpp (race results,
//     messages and small services of the navigation; its time request is the questions part's).
// What the viewer asks of the folders above it (its hooks, the front end, the friends service) is declared in
// viewer_services.h.
#pragma once

#include <atomic>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base/deferred_calls.h"
#include "base/dstring.h"
#include "base/file_name.h"
#include "geodesy/rect_coord.h"
#include "base/vectors.h"
#include "graphics/screen_types.h"
#include "model/interfaces/alt_server.h"
#include "model/elements/element.h"
#include "model/elements/element_root.h"
#include "model/commands/commands.h"
#include "model/dataset/file_types_table.h"
#include "viewer/element_editing.h"
#include "viewer/repeating_commands.h"
#include "viewer/status_report.h"
#include "viewer/user_profiles.h"
#include "viewer/viewer_auto_maps.h"
#include "viewer/viewer_callbacks.h"
#include "viewer/viewer_command_state.h"
#include "viewer/viewer_cursor.h"
#include "viewer/viewer_files.h"
#include "viewer/viewer_follow.h"
#include "viewer/viewer_live.h"
#include "viewer/viewer_navigation.h"
#include "viewer/viewer_online.h"
#include "viewer/viewer_proximity.h"
#include "viewer/viewer_questions.h"
#include "viewer/viewer_selection.h"
#include "viewer/viewer_services.h"
#include "viewer/viewer_view.h"
#include "model/interfaces/dispatch_numbers.h"

class IDC_Orvandal;
class MySarvikClient;
class TDatos_Orvandal;
class TDropBoxClient;
class TElementoGPS;
class TEspacioTrabajo;
class TFacebookElem;
class TMonitorProc;
class TRectCoord;
class TFrontEndVisor;
class TBaliza;
class TGeoCode;
class TRuta;
class TServicioAmigosVisor;
class TTransicionador3D;
class TElementoGPSLoading;
class TVectorComandas;

// Owned by the engine facade; user-interface thread only, but for ShowError_Diferido and the element
// notices (GarbageDelete, Destroying), which any thread may send. It does not own the data set, the
// front end or the friends service, which outlive it.
//
// The viewer is the root element (type OBJ_VISOR) of the data set's tree: an element that dies tells it
// through Destroying, and every word of the viewer that points at that element is cleared then, so no
// word is ever compared later with an address that a new element may have taken.
class TVisor_Orvandal_Comun : public TBasePostExecute,
                              public TAltServer,
                              public TElementoGPS,
                              public TVisorRaiz,
                              public TServiciosVisor {
public:
    // Message kinds of the friends service (ETypeMsgFr).
    static constexpr int kMensajeCita = 3;
    static constexpr int kMensajeGasto = 5;
    // Awaited answers: none, and the appointment or expense property page.
    static constexpr int kSinRespuesta = 0;
    static constexpr int kRespuestaCita = 61;
    // Kinds of PideFoto: 2 the file dialog; any other a numbered name for the camera.
    static constexpr int kFotoFichero = 2;
    // The file dialog's mode for images and the image file kind.
    static constexpr int kModoDialogoImagen = 50;
    static constexpr int kTipoFicheroImagen = 36;
    // Language text {H755}, the title of the image picker.
    static constexpr int kTextoTituloImagen = 755;
    // Object types the commands look for above an element.
    static constexpr int kTipoAmigo = 68;

    explicit TVisor_Orvandal_Comun(TDatos_Orvandal* datos);
    ~TVisor_Orvandal_Comun() override;
    TVisor_Orvandal_Comun(const TVisor_Orvandal_Comun&) = delete;
    TVisor_Orvandal_Comun& operator=(const TVisor_Orvandal_Comun&) = delete;

    // The last viewer made (null once it is deleted): for code with no viewer at hand.
    static TVisor_Orvandal_Comun* Viewer_Actual();

    // Attaches the data set (not owned) and clears the selection.
    virtual void SetDatos(TDatos_Orvandal* datos);
    TDatos_Orvandal* Datos() const { return datos_; }

    void SetFrontEnd(TFrontEndVisor* front_end) { front_end_ = front_end; }
    void SetServicioAmigos(TServicioAmigosVisor* servicio) { servicio_amigos_ = servicio; }

    // Runs a command on an element (may be null) through Ejecuta_Comanda_Elemento; false when no
    // executor knows it.
    bool Ejecuta_Comanda(int comanda, TElementoGPS* elemento, const char* argumento);
    // The check mark of a command.
    bool Comanda_Marcada(int comanda) const;

    // ---- Command execution and command state (viewer_commands.cpp, viewer_command_state.cpp) ----
    // Commands on the map, the view, the settings, the live position and the data set as a whole: true
    // when the command is one of the general table's (205, 214 and 249: the handler's own answer);
    // false, with nothing changed, for any other number.
    virtual bool Ejecuta_Comanda(TCommandOrvandaladv& comanda);
    // Commands on the record's target: without a target as Ejecuta_Comanda; a number outside the element
    // table goes to Ejecuta_Comanda. User-interface thread.
    virtual bool Ejecuta_Comanda_Elemento(TCommandOrvandaladv& comanda);
    // A command item's check mark (kind 0 none, 1 the value, 2 an argument missing), visibility and
    // enabled state: the target's own answer, else the viewer's rules (the command state part,
    // viewer_command_state.h). User-interface thread.
    virtual bool GetCommandState(const TCommandOrvandaladv& comanda, int& tipo, int& valor, bool& visible,
                                 bool& habilitado) {
        return estado_comandas_.GetCommandState(comanda, tipo, valor, visible, habilitado);
    }
    // The handler groups of the command tables that other parts of the viewer own. Each answers whether
    // it acted (the commands 205, 214 and 249 return it); until a part fills its group the command is
    // logged as not available and answers false.
    enum class TGrupoComanda {
        kVista,         // zoom steps, pointer modes, rotation, night vision, 3D angles
        kAjuste,        // fitting the view, the map cursor and panning, the map heading
        kSeguimiento,   // centring and following elements and the moving map
        kFicheros,      // opening, saving, closing and deleting files and lists
        kNavegacion,    // navigation, routing, destinations and replays
        kMovil,         // the current mobile's track, trip values and replay state
        kEdicion,       // creating and editing waypoints, tracks and routes; text requests
        kOnline,        // sharing, downloads, friends, accounts and remote providers
        kEntrenamiento, // trainings and laps
        kPerfiles,      // user profiles
        kSonido,        // mute and test sounds
        kVisor,         // the viewer's own operations (clear all, reset, status report, demo data)
        kAjustes,       // setting commands with their effect (track colouring, leg mode)
        kSeleccion,     // property pages and the selection
        kCierre,        // closing elements
        kDatos,         // the data set's own operations (GPS transfers, waypoint at the position)
        kMapas,         // the raster caches and the map list
    };
    virtual bool Ejecuta_Grupo_Comanda(TGrupoComanda grupo, TCommandOrvandaladv& comanda);
    // What the command state rules read of the view; the map view fills them.
    virtual bool VistaPreparada() const { return false; }
    virtual int ModoPuntero() const { return 0; }
    virtual int ModoVista() const { return 0; }
    virtual bool PuedeAcercar() const { return false; }
    virtual bool PuedeAlejar() const { return false; }
    // Whether the key cursor is shown: command 130's check mark, which the pages read to switch it off.
    virtual bool CursorMapaVisible() const { return cursor_.CursorTeclas().activo; }
    // The view's state changed / data changed (no element: all): the front end redraws its checks.
    virtual void Actu_Checks() {}
    // Opens an address with the system's shell; false when nothing can open it.
    virtual bool Abre_URL(const char* direccion);
    // The viewer's paint-benchmark request (176) and redraw request (143).
    bool PeticionBenchmark() const { return benchmark_pintado_; }
    bool PeticionRedibujado() const { return redibujado_; }
    void SetPeticionRedibujado(bool si) { redibujado_ = si; }
    // The map window state (TEnumEstadoWinMapa).
    int EstadoWinMapa() const { return estado_win_mapa_; }
    // Every change of state forgets the pointer-down point (GetSelectedPos answers from a new tap only) and
    // the pointer map point.
    virtual void SetEstado(int estado) {
        estado_win_mapa_ = estado;
        puntero_fijado_ = false;
        punto_mapa_puntero_ = TPuntoCoord();
    }
    // The map point of the last pointer-down while picking an address (map window state 19); unset
    // (not Rellenado) otherwise. The map view marks it with a cross.
    const TPuntoCoord& PuntoMapaPuntero() const { return punto_mapa_puntero_; }
    // The point the user picked on the map while a page asks for one (map window state 19): the key
    // cursor's point while the cursor is on, else the ground under the last pointer-down since the state
    // was set, with the address the vector maps give there (point_picking.cpp). False when no point was
    // picked or the screen point has no ground under it.
    bool GetSelectedPos(TGeoCode& geocode);
    // Pending input kind of the debug command's text.
    static constexpr int kPeticionDebug = 44;
    // Command 566: "section|key" negates the setting's number, "section|key|v" sets v, "section|key|a|b"
    // alternates between a and b; then the view is repainted, the command states refreshed and the data
    // extent refreshed. Nothing for fewer parts or a setting the file does not bind.
    void Conmuta_Config(const char* argumento);
    // Fits the view to the element (scale -1: from its extent), animated when asked; the map view fills it.
    virtual void Zoom_To_Elemento_Ex(TElementoGPS* elemento, double escala, double margen, bool animado);
    // Command 3208: a message of kind 2 with an empty body for the element, to its friend when the element is
    // one (an empty body to a friend sends nothing), else to the service; nothing without an element. False
    // with the error text when the sending failed.
    virtual bool Envia_Mensaje(TElementoGPS* elemento, const char* texto, DString& error);
    // What the state rules ask of the data set: some mobile of the fleet is active, the track collection
    // holds tracks, the map set holds a real map. False without a data set.
    enum class TConsultaEstado { kFlotaActiva, kHayTracks, kMapaReal };
    virtual bool Ejecuta_Consulta_Estado(TConsultaEstado consulta) const;
    // The rules of the commands whose state the fleet, maps, waypoint files, replay and photos decide
    // (their parts fill it); the defaults stand until then.
    virtual void Ejecuta_Estado_Grupo(const TCommandOrvandaladv& comanda, int& tipo, int& valor, bool& visible,
                                      bool& habilitado);
    // Whether the main GPS protocol can run the command; hay_protocolo false when none is configured.
    virtual bool Protocolo_Principal_Puede(int32_t comanda, bool& hay_protocolo) const;

    // The selected element: the default target of a picked image. Selected with notification.
    void SetObjetoSeleccionado(TElementoGPS* elemento, int subindice) {
        SetObjetoSeleccionado(elemento, subindice, true);
    }
    TElementoGPS* ObjetoSeleccionado() const { return seleccion_.ObjetoSeleccionado(); }
    // The element pointed on the map and its sub-indexes (the selection part, viewer_selection.h).
    void SetObjetoSenyalado(TElementoGPS* elemento, int sub1, int sub2) {
        seleccion_.SetObjetoSenyalado(elemento, sub1, sub2);
    }
    TElementoGPS* ObjetoSenyalado() const { return seleccion_.ObjetoSenyalado(); }
    // The element under the pointer while dragging.
    void SetCapturado(TElementoGPS* elemento) { seleccion_.SetCapturado(elemento); }
    TElementoGPS* Capturado() const { return seleccion_.Capturado(); }
    // The element of the last proximity alert.
    void SetElementoProximidad(TElementoGPS* elemento) { proximidad_ = elemento; }
    TElementoGPS* ElementoProximidad() const { return proximidad_; }
    // The request to the user interface whose answer is awaited: its kind (0 none) and elements (the
    // questions part, viewer_questions.h).
    void SetPeticionPendiente(int tipo, TElementoGPS* elemento, TElementoGPS* elemento2 = nullptr) {
        preguntas_.SetPeticionPendiente(tipo, elemento, elemento2);
    }
    int PeticionPendiente() const { return preguntas_.PeticionPendiente(); }
    TElementoGPS* ElementoPeticion() const { return preguntas_.ElementoPeticion(); }
    TElementoGPS* ElementoPeticion2() const { return preguntas_.ElementoPeticion2(); }
    // Closes everything (apagando: for the end of the program). A live position that runs outside a replay
    // stops first (its mobiles reset and dropped) unless "Com"/"ActivateMovingMap_at_Start" is on; the
    // focus, the selection, the pointed and captured elements and the pending request are forgotten; then
    // Clear_All_2. When the live position had run and this is no shutdown, Datos_Modificados (no element)
    // and Para_Calculos_Ruta follow. Modified files are emptied with the rest: callers ask first
    // (Cierra_Todo, Sale_Preguntando_Guardar, the workspace opening).
    virtual void Clear_All(bool apagando);
    // Empties the data set: at shutdown the real-time readers stop; the extra elements, the fleet (which
    // writes the tracks its mobiles record) and the live tracks go; at shutdown with
    // "Windows"/"Cargar_Ultimos_Objetos" on, the open files and the view are saved to the viewer's workspace
    // (FicheroWorkspaceViewer; a failure with a text is warned, 33004); the view drops its projection; under
    // the busy indicator the maps, waypoint, route and track files, relief layers, remote data and element
    // sets empty and the proximity alerts are forgotten; unless files are being opened or this is a
    // shutdown, the view refreshes its data extent, tells its hooks and repaints.
    void Clear_All_2(bool apagando);
    // Stops the road route calculations of the live position (the device viewer's; nothing here).
    virtual void Para_Calculos_Ruta() {}
    // Asks for a repaint of the map view (nothing without a map view).
    virtual void Repinta_Visor() {}

    // ---- Callbacks into the program (viewer.cpp) ----
    TCallbacksVisorComun& Callbacks() { return callbacks_; }
    // A text input page for the pending request kind (the questions part, viewer_questions.h).
    bool PideTexto(int tipo_peticion, TElementoGPS* elemento, const char* titulo, const char* texto,
                   const char* inicial, TFuncEvent* continuacion = nullptr) {
        return preguntas_.PideTexto(tipo_peticion, elemento, titulo, texto, inicial, continuacion);
    }

    // ---- The root of the element trees (TVisorRaiz and TElementoGPS; viewer.cpp) ----
    // Parks the element in the data set for its late deletion; false without a data set.
    bool GarbageDelete(TElementoGPS* elemento) override;
    // An element dies: every word of the viewer that points at it is cleared.
    void Destroying(TElementoGPS* elemento) override;
    void Post_DatosModificados(TElementoGPS* elemento, EFlgaDatosModificados tipo) override;
    bool GetCoordProximityCenter(TPuntoCoord& centro) override;
    bool GetCurrentBearing(float& rumbo) override;
    // The first relief layer's altitude (altitude_service.cpp).
    bool GetAltitude(TPuntoCoord& punto, int& pendiente) override;

    // ---- Errors for the user (viewer.cpp) ----
    // "noerror" shows nothing, a leading "@" shows the rest as information, an empty text is only logged.
    virtual void ShowError(const char* texto);
    // From any thread: the text is queued and shown by ShowError on the user-interface thread; dropped
    // while another deferred error is being shown. Nothing with ignora.
    void ShowError_Diferido(const char* texto, bool ignora);
    // Deferred errors waiting for the user-interface thread.
    int ErroresDiferidosPendientes() const;

    // ---- Online services and friends (the online part, viewer_online.h) ----
    // The part that talks to the friends service and the web hosts. The methods below forward to it: the
    // command tables, the pages' answers, the online folder and the program call them on the viewer.
    TVisorEnLinea& EnLinea() { return en_linea_; }
    const TVisorEnLinea& EnLinea() const { return en_linea_; }
    // Friends: appointments, expenses and pictures (viewer_friends.cpp).
    TElementoGPS* Friends_SendMessage(TElementoGPS* amigo, const char* texto, int tipo, const char* fichero,
                                      TElementoGPS* existente, const char* parametros) {
        return en_linea_.Friends_SendMessage(amigo, texto, tipo, fichero, existente, parametros);
    }
    void Click_Command_Friends_Send_Cita(TElementoGPS* elemento, int tipo) {
        en_linea_.Click_Command_Friends_Send_Cita(elemento, tipo);
    }
    void Click_Command_Friends_ModifyGasto(TElementoGPS* elemento) {
        en_linea_.Click_Command_Friends_ModifyGasto(elemento);
    }
    void Click_Command_Friends_Gastos(TElementoGPS* elemento) { en_linea_.Click_Command_Friends_Gastos(elemento); }
    bool Respuesta_Propiedades(bool aceptada) { return en_linea_.Respuesta_Propiedades(aceptada); }
    int RespuestaEsperada() const { return en_linea_.RespuestaEsperada(); }
    // The image picker (TVisorEnLinea::PideFoto); a viewer may ask otherwise.
    virtual void PideFoto(int tipo, TElementoGPS* elemento) { en_linea_.PideFoto(tipo, elemento); }
    void EndImagePicker(const char* fichero, TElementoGPS* elemento) { en_linea_.EndImagePicker(fichero, elemento); }
    static TStringNomFitx& FicheroImagen() { return TVisorEnLinea::FicheroImagen(); }

    // ---- User profiles (the profiles part, user_profiles.h) ----
    // The command tables, the pages' answers, the option pages, the engine's start-up and the tests call these.
    TPerfilesUsuario& Perfiles() { return perfiles_.Perfiles(); }
    void Recarga_Perfiles() { perfiles_.Recarga_Perfiles(); }
    void InitDefaultProfiles(bool recarga) { perfiles_.InitDefaultProfiles(recarga); }
    static int Plantilla_Actividad(int actividad) { return TVisorPerfiles::Plantilla_Actividad(actividad); }

    // ---- Maps (viewer.cpp) ----
    // The tile display of the map the element lies in: mode 2 switches the map's own tile drawing on, -1
    // switches the setting [Mapa] Draw_Map_File_Tiles, 0 sets it off, any other on; while either is on the
    // map becomes current (the view kept) and goes to the front, and its tile list reads its entries.
    // Nothing when the element lies in no map.
    void Dibuja_Tiles_Mapa(TElementoGPS* elemento, int modo);
    static constexpr int kTilesDelMapa = 2;

    // ---- Automatic maps from the map index (the automatic maps part, viewer_auto_maps.h) ----
    // The command tables, the routing commands, the live position's hook, the user profiles, the files part's
    // kept view, the tile switch and the tests call these.
    static constexpr int kModoAutomapasImagen = TMapasAutomaticosVisor::kModoAutomapasImagen;
    using TEstadoVista = TMapasAutomaticosVisor::TEstadoVista;
    bool Carga_Mapa_Automatico(const TPuntoCoord& lugar, bool marca, DString* nombre, int modo, bool todos) {
        return mapas_automaticos_.Carga_Mapa_Automatico(lugar, marca, nombre, modo, todos);
    }
    bool Carga_Mapa_Vista() { return mapas_automaticos_.Carga_Mapa_Vista(); }
    bool Carga_Mapa_Punto(const TPointIG& punto) { return mapas_automaticos_.Carga_Mapa_Punto(punto); }
    bool Carga_Mapas_Centro() { return mapas_automaticos_.Carga_Mapas_Centro(); }
    bool Carga_Mapas_Centro_Todas() { return mapas_automaticos_.Carga_Mapas_Centro_Todas(); }
    int Automapas_Posicion(const TPuntoCoord& posicion, TElementoGPS* movil, bool sin_verificar_visible) {
        return mapas_automaticos_.Automapas_Posicion(posicion, movil, sin_verificar_visible);
    }
    bool Abre_Pais(const char* nombre) { return mapas_automaticos_.Abre_Pais(nombre); }
    void Activa_Mapa_Vista(TElementoGPS* mapa) { mapas_automaticos_.Activa_Mapa_Vista(mapa); }
    void Mapa_Al_Frente(TElementoGPS* elemento) { mapas_automaticos_.Mapa_Al_Frente(elemento); }
    void Mapa_Al_Fondo(TElementoGPS* elemento) { mapas_automaticos_.Mapa_Al_Fondo(elemento); }
    bool Ejecuta_Comanda_Automapas(TCommandOrvandaladv& comanda) {
        return mapas_automaticos_.Ejecuta_Comanda_Automapas(comanda);
    }
    bool GuardaEstadoVista(TEstadoVista& estado) { return mapas_automaticos_.GuardaEstadoVista(estado); }
    void RestauraEstadoVista(const TEstadoVista& estado) { mapas_automaticos_.RestauraEstadoVista(estado); }

    // ---- Opening files and views (the files part, viewer_files.h; viewer_files_open.cpp) ----
    // Show flags of the open path: 1 fit the view to what was opened, 2 fit to the first element later,
    // 4 its property page, 8 the open view (2 for maps and elevation files, else 4).
    static constexpr int kMostrarRect = 1;
    static constexpr int kMostrarZoomDiferido = 2;
    static constexpr int kMostrarPropiedades = 4;
    static constexpr int kMostrarVista = 8;
    // The files part (viewer_files.h) opens and saves; the command tables, the pages' answers, the automatic
    // maps, the folders above and the tests call these.
    TVisorFicheros& Ficheros() { return ficheros_; }
    TElementoGPS* Abre_Archivo(const char* fichero, const TPointIG* punto, const char* opciones, int mostrar,
                               int tipo) {
        return ficheros_.Abre_Archivo(fichero, punto, opciones, mostrar, tipo);
    }
    TElementoGPS* Abre_Archivos(const VectorS<DString>& ficheros, const TPointIG* punto, int mostrar, int tipo,
                                const char* opciones) {
        return ficheros_.Abre_Archivos(ficheros, punto, mostrar, tipo, opciones);
    }
    TElementoGPS* Abre_Archivo_SinThread(const char* fichero, const char* opciones) {
        return ficheros_.Abre_Archivo_SinThread(fichero, opciones);
    }
    TElementoGPS* Abre_Reciente(int n, const char* opciones) { return ficheros_.Abre_Reciente(n, opciones); }
    bool Abre_Dialogo_Fichero(const char* fichero, int tipo_fichero, const char* titulo) {
        return ficheros_.Abre_Dialogo_Fichero(fichero, tipo_fichero, titulo);
    }
    bool Ejecuta_Comanda_Abrir(TCommandOrvandaladv& comanda) { return ficheros_.Ejecuta_Comanda_Abrir(comanda); }
    void Respuesta_Abre_Dialogo(int resultado, const char* ficheros) {
        ficheros_.Respuesta_Abre_Dialogo(resultado, ficheros);
    }
    TOpenFileNameOrvan* PeticionAbrir() const { return ficheros_.PeticionAbrir(); }
    // The open request's pending kind, the chooser's file kind and open mode (file_types_table.h) and title.
    static constexpr int kPeticionAbrir = 9;
    static constexpr int kTipoFicheroAbrir = 0;
    static constexpr int kAperturaAbrir = 0;
    static constexpr int kTextoTituloAbrir = 138; // {H138}
    bool Abre_Workspace(const char* fichero, DString& error, TMonitorProc* monitor, bool limpiar) {
        return ficheros_.Abre_Workspace(fichero, error, monitor, limpiar);
    }
    // Opens a file with the program the desktop associates with it (xdg-open), after the user confirms:
    // an http/https address or an existing regular file. False with the error text otherwise.
    virtual bool Abre_Fichero_Externo(const char* fichero, DString& error);
    // Shows a text or HTML file (kind 15) and a picture (kind 36) through the program; false when it has
    // no viewer for them.
    virtual bool Muestra_Texto_Fichero(const char* fichero);
    virtual bool Muestra_Foto_Fichero(const char* fichero);
    // Shows a text, picture or other program's file that the files part opened off the user-interface thread
    // (a deferred call; the value is its owned copy).
    void Abre_Diferido(void* copia);
    // Shows a picture file or web address for an element (may be null) through the program's picture
    // view, with a title and a view kind; false here (no picture view), with the reason in error.
    virtual bool Muestra_Foto(TElementoGPS* elemento, TStringNomFitx& fichero, DString& error, const char* titulo,
                              int modo);
    // Shows a text or HTML file for an element (may be null) through the program's text view, with a title
    // and a display mode (kModoTextoModal when the attachment asked for it, else kModoTextoNormal); false
    // here (no text view), with the reason in error.
    virtual bool Muestra_Texto(TElementoGPS* elemento, TStringNomFitx& fichero, DString& error, const char* titulo,
                               int modo);
    static constexpr int kModoTextoNormal = 1;
    static constexpr int kModoTextoModal = 4;
    bool Ejecuta_Adjunto(TContenedor* contenedor, TStringNomFitx& fichero, DString& texto, bool entrega,
                         int argumento_sonido, const TDifTemps* tiempo, const char* titulo) {
        return ficheros_.Ejecuta_Adjunto(contenedor, fichero, texto, entrega, argumento_sonido, tiempo, titulo);
    }
    bool Reproduce_Contenedor(TContenedor* contenedor, int modo, DString& texto, int indice, const TDifTemps* tiempo,
                              const char* nombre, bool entrega) {
        return ficheros_.Reproduce_Contenedor(contenedor, modo, texto, indice, tiempo, nombre, entrega);
    }
    // Whether the list the element belongs to is sorted by the field the text holds as a number.
    bool OrdenadoPor(TElementoGPS* elemento, const char* texto);
    // The saved view of a workspace (mode, camera, heading and pitch); the map view fills it.
    virtual void Restaura_Vista_Workspace(const TEspacioTrabajo& /*espacio*/) {}
    // The view takes the current map's projection (or "PrimaryProjection" in primary map mode 3).
    virtual void Aplica_Proyeccion_Vista() {}
    // After the map set changed: the view projection, then the saved view or a fit to all data.
    virtual void Restaura_Vista_Mapas(bool vista_guardada, bool refresca);
    // The view fits the rectangle (a small one widened by margen metres); the map view fills it.
    virtual void Encuadra_Rect_Datos(const TRectCoord& /*rect*/, double /*margen*/) {}
    bool AbriendoFicheros() const { return ficheros_.AbriendoFicheros(); }
    // The log line of every opening.
    static constexpr const char* kLogAbreArchivo = "---> Abre Archivo : ";
    // Text {K24} of an unrecognised file, {H769} and {E82} the progress texts.
    static constexpr int kTextoNoReconocido = 24;
    static constexpr int kTextoAbriendo = 769;
    static constexpr int kTextoAbriendoUno = 82;

    // ---- Saving, renaming and deleting (the files part, viewer_files.h; viewer_files_save.cpp) ----
    bool Guarda_Workspace(const char* fichero, DString& error) { return ficheros_.Guarda_Workspace(fichero, error); }
    // The view part of a workspace (rectangle, 3D mode, camera, angles); false without a valid view. The map
    // view fills it.
    virtual bool Rellena_Vista_Workspace(TEspacioTrabajo& /*espacio*/) { return false; }
    // The workspace the viewer saves at the end and opens at the start.
    virtual TStringNomFitx FicheroWorkspaceViewer() const;
    bool Elimina_Objeto(TElementoGPS* elemento, TElementoGPS* segundo, bool quita_indice) {
        return ficheros_.Elimina_Objeto(elemento, segundo, quita_indice);
    }
    bool Borra_Fichero_Disco(TElementoGPS* elemento, const char* argumento) {
        return ficheros_.Borra_Fichero_Disco(elemento, argumento);
    }
    bool Renombra_Elemento(TElementoGPS* elemento, const char* nuevo) {
        return ficheros_.Renombra_Elemento(elemento, nuevo);
    }
    // Removing the last elevation data in view mode 2 turns the view to mode 1 unless "Mode3Dbutton3" is 4.
    virtual void Tras_Quitar_Relieve() {}
    // Warning numbers of the saving and removing paths.
    static constexpr int kWarningSinPadre = 33002;
    static constexpr int kWarningWorkspace = 33004;

    // ---- Saving elements, the save dialog chain and the file commands (element_saving.cpp) ----
    // Saves the element under its own name through its file type; an element without a name (or never saved)
    // goes to Guarda_Como. With quitar it is removed after a successful save. The dialog chain goes on after
    // it; a failed save drops the chain's close-all steps, so nothing is closed over unsaved data.
    bool Guarda_Elemento(TElementoGPS* elemento, bool quitar);
    // Asks the application's file page for a name (save mode 3, answered through Respuesta_Fichero): the
    // pending request becomes 19 with quitar, else 17, with the page's filter list as its text. False when
    // no page is registered or the element has no file type to save as.
    bool Guarda_Como(TElementoGPS* elemento, bool quitar);
    // The page's answer to Guarda_Como (tipo: the chosen type, counted from 1). OK saves under the chosen
    // name (the chosen type's extension added when it has none); a failed save keeps the old name. Any other
    // answer ends the chain.
    void Respuesta_Guarda_Como(int resultado, const char* fichero, int tipo);
    // Saves the elements the data set lists as modified (but those marked for the automatic save), one after
    // another through the dialog chain.
    void Guarda_Marcados();
    // Command 752: the element's loaded track, when there is one, is saved to its file.
    void Guarda_Elemento_Comanda(TElementoGPS* elemento);
    // Hook run before a save command (empty).
    virtual void Antes_De_Guardar() {}
    // Asks the file page (synchronously) for a workspace name and saves the workspace there; a failure is
    // shown. Nothing without a valid view.
    void Guarda_Workspace_Como();
    // The file commands of the general and element tables that save, rename and delete (374, 452, 502, 581,
    // 582, 598, 599, 752, 860, 866, 902, 2617); false for any other number.
    bool Ejecuta_Comanda_Ficheros(TCommandOrvandaladv& comanda);
    static constexpr int kWarningGuardaNoFichero = 33100;
    // Dialog steps that close everything: for the shutdown (then the quit callback), and plainly.
    static constexpr int kPasoCierraSalir = 20;
    static constexpr int kPasoCierraTodo = 21;
    // Dialog step: open the file the step's text names.
    static constexpr int kPasoAbreFichero = 32;

    // ---- Deleting elements and waypoints (element_deleting.cpp) ----
    // The delete command: waypoints go to Borra_Baliza, file elements to Borra_Fichero_Disco, anything else
    // is removed after asking (not with "/force=1"). False when nothing was deleted.
    bool Borra_Elemento(TElementoGPS* elemento, const char* opciones);
    // Deletes a waypoint of a loaded list, or the route point at the selected point index when the element
    // is a loaded route; asks first unless the options hold "/force=1". False when nothing was deleted.
    bool Borra_Baliza(TElementoGPS* elemento, const char* opciones);
    // An element asks to be deleted (mode 1: maps and relief layers are closed as command 353 closes them).
    // Off the user-interface thread the call is posted there and answers false.
    bool DeleteElement(TElementoGPS* elemento, int modo) override;
    static constexpr int kWarningTextoBorrarBaliza = 33005;
    // The deferred DeleteElement of another thread (the value is its owned request).
    void Borra_Diferido(void* valor);

    // ---- The status report (the status report part, status_report.h) ----
    // The command table and the tests call these.
    TStringNomFitx Crea_Informe_Estado() { return informe_.Crea_Informe_Estado(); }
    static DString Nombre_Informe_Estado(const std::tm& hora) {
        return TInformeEstadoVisor::Nombre_Informe_Estado(hora);
    }
    using TFuncRelojInforme = TInformeEstadoVisor::TFuncRelojInforme;
    static void SetRelojInforme(TFuncRelojInforme reloj) { TInformeEstadoVisor::SetRelojInforme(reloj); }

    // ---- Linked files (the files part, viewer_files.h: linked_files.cpp) ----
    TElementoGPS* Abre_Fichero_Link(const char* fichero, TElementoGPS* abierto, const char* opciones,
                                    TElementoGPS* enlazar) {
        return ficheros_.Abre_Fichero_Link(fichero, abierto, opciones, enlazar);
    }

    // ---- The map view: pointer input and repaint pacing (viewer_pointer.cpp) ----
    // The map drawing context; null without a map view.
    virtual IDC_Orvandal* ContextoMapa() { return nullptr; }
    // Pointer handlers of the map gadget. Button flags: 1 first pointer or left button, 2 right
    // button, 16 middle button, 64 added for the second pointer.
    void MouseDown(int x, int y, int flags, uint32_t tiempo);
    void MouseMove(int x, int y, int flags, uint32_t tiempo);
    void MouseUp(int x, int y, int flags);
    void MouseDblClick(int x, int y);
    // Zooms at a screen point (about the centre without one): direction times "Wheel_Scale" steps, in
    // for 1 and more; a negative factor is 0.8.
    void ZoomEnPunto(const TPointIG* punto, int direccion, float factor);
    // Whether the live position may repaint now.
    bool PuedeRepintar();
    // The screen points the followed position is placed at, normally and when following ahead (the follow
    // part, viewer_follow.h).
    void Pon_Anclas_Movil(const TPointIG& normal, const TPointIG& adelantado) {
        seguimiento_.Pon_Anclas_Movil(normal, adelantado);
    }
    // The full-processor mode (none without a device viewer).
    virtual bool EnciendeCPU100() { return false; }

    // ---- The live position path (the live position part, viewer_live.h; viewer_live.cpp) ----
    // The steps of a fix that belong to the layers above (TPasosPosicionViva) are hooks: viewer_services.h.
    // Repeated re-entries log at most this many lines.
    static constexpr int kMaxLineasReentrada = 50;
    // Repaints after a fix wait this many times the last paint's duration.
    static constexpr float kFactorRepintadoFix = 1.5f;
    // The text {E1} of "DezorOZI", the title of the status messages.
    static constexpr int kTextoTituloEstado = 1;
    // The real-time message of the GPS readers and the fix processing: the live position part
    // (viewer_live.h). A viewer that overrides the message calls this one for the common steps.
    virtual int MsgTiempoReal(int tipo, intptr_t parametro) { return posicion_viva_.MsgTiempoReal(tipo, parametro); }
    int NuevoPuntoGPS(TElementoGPS* movil, bool usa_fix, bool sin_verificar_visible) {
        return posicion_viva_.NuevoPuntoGPS(movil, usa_fix, sin_verificar_visible);
    }
    // Whether the application window is in front (the device viewer asks the program).
    virtual bool Ventana_Visible() { return true; }
    // A repaint that invalidates the map window at once.
    virtual void Invalida_Mapa() { Repinta_Visor(); }
    // An error and a warning of the GPS path (a reader that failed, a receiver standing still too long): the
    // device viewer stops the moving map and shows them, one box at a time; the common viewer nothing.
    virtual void Muestra_Error_GPS(const char* /*texto*/) {}
    virtual void Muestra_Aviso_GPS(const char* /*texto*/) {}
    // The moving map: 1 on, 0 off, -1 toggles (the device viewer starts and stops the own mobile's position
    // source); nothing here.
    virtual void Set_MovingMap(int /*modo*/, bool /*actu_checks*/) {}
    void Desconecta_GPS_Parado(int indice) { posicion_viva_.Desconecta_GPS_Parado(indice); }
    // Set once a GPS error was shown.
    bool error_gps_mostrado = false;
    static int ReentradasTiempoReal() { return TPosicionVivaVisor::ReentradasTiempoReal(); }
    static DString TextoEstadoGPS(int puerto, const char* texto) {
        return TPosicionVivaVisor::TextoEstadoGPS(puerto, texto);
    }
    // The application paused the follow of the live position.
    bool movingMapPaused = false;
    // Paint bookkeeping written by the paint: durations in ms, the tick of the last content paint.
    uint32_t duracion_ultimo_pintado = 0;
    uint32_t duracion_contenido = 0;
    uint32_t tick_ultimo_pintado = 0;
    bool pintado_lento = false;
    bool pintado = false;
    bool test_lineas = false;
    bool peticion_redibujo = false;
    DString texto_estado;
    // Taps on the map that were no pan (the cursor part, viewer_cursor.h).
    int Clicks() const { return cursor_.Clicks(); }

    // ---- Clients of the online services ----
    // The web account client, the cloud-storage client and the social-network element. Their classes
    // live above the viewer (engine/online): the online code makes them on first use, with their
    // deleters, and deletes them at logout; the viewer deletes what is left when it goes.
    // User-interface thread.
    std::unique_ptr<MySarvikClient, void (*)(MySarvikClient*)> cuenta_web{nullptr, nullptr};
    std::unique_ptr<TDropBoxClient, void (*)(TDropBoxClient*)> cliente_nube{nullptr, nullptr};
    std::unique_ptr<TFacebookElem, void (*)(TFacebookElem*)> elemento_social{nullptr, nullptr};

    // ---- Selection and focus (the selection part, viewer_selection.h) ----
    // Warning 26001, raised when a selected or pointed element is found gone.
    static constexpr int kWarningPunteroMalo = 26001;
    // Map window states: route editing, picking an address, point editing.
    static constexpr int kEstadoEdicionRutas = 12;
    static constexpr int kEstadoBuscaDireccion = 19;
    static constexpr int kEstadoEdicionPuntos = 22;
    // CoordenadaFoco takes the edited point when the focus lies closer than this many pixels to it.
    static constexpr double kDistanciaFocoPunto = 8.0;
    // The selection, the pointed element and the focus point; the commands, the hit test, the pointer, the
    // paint, the pages, the device viewer and the tests call these.
    void SetObjetoSeleccionado(TElementoGPS* elemento, int subindice, bool notifica) {
        seleccion_.SetObjetoSeleccionado(elemento, subindice, notifica);
    }
    void SetObjetoSenyalado(TElementoGPS* elemento, int64_t subindice) {
        seleccion_.SetObjetoSenyalado(elemento, subindice);
    }
    int64_t SubSeleccionado() const { return seleccion_.SubSeleccionado(); }
    void SetSubSeleccionado(int64_t sub) { seleccion_.SetSubSeleccionado(sub); }
    int SubSenyalado(int i) const { return seleccion_.SubSenyalado(i); }
    bool SetFocus_Objeto_Coords(const TPointIG& punto, bool toque) {
        return seleccion_.SetFocus_Objeto_Coords(punto, toque);
    }
    const TPointIG& PuntoFoco() const { return seleccion_.PuntoFoco(); }
    void SetPuntoFoco(const TPointIG& punto) { seleccion_.SetPuntoFoco(punto); }
    bool BorraPuntoActual() { return seleccion_.BorraPuntoActual(); }
    bool CoordenadaFoco(TPuntoCoord& punto, TElementoGPS*& elemento, int64_t& subindice, bool forzar) {
        return seleccion_.CoordenadaFoco(punto, elemento, subindice, forzar);
    }
    bool EsTipoSeleccionado0() const { return ObjetoSeleccionado() && ObjetoSeleccionado()->Tipo_Obj() == OBJ_TRACK; }
    bool EsTipoSeleccionado2() const { return ObjetoSeleccionado() && ObjetoSeleccionado()->Tipo_Obj() == OBJ_BALIZA; }
    bool Objeto_Senyalado() { return seleccion_.Objeto_Senyalado(); }
    // The element the view follows (null: none; the view part, viewer_view.h).
    TElementoGPS* ElementoFoco() const { return vista_.ElementoFoco(); }
    void SetElementoFoco(TElementoGPS* elemento) { vista_.SetElementoFoco(elemento); }
    // Called after a selection with notification: the device viewer tells the program.
    virtual void Notifica_Objeto_Seleccionado() {}
    // The data changed (the element, or all when null; flags as the program's data-modified notice).
    virtual void Datos_Modificados(TElementoGPS* elemento, int flags);

    // ---- The hit test (hit_test.cpp) ----
    // The element under a screen point and its sub-index pair (packed, low word first; -1 none). toque
    // is set when the test serves a tap. Timed: the duration is kept in UltimoHitTestUs.
    TElementoGPS* Busca_Elemento_Punto(const TPointIG& punto, int64_t& subindice, bool toque);
    // The device's searches in their order (see hit_test.cpp).
    virtual TElementoGPS* Busca_Elemento_Punto_Duvari(const TPointIG& punto, int64_t& subindice, bool toque);
    int64_t UltimoHitTestUs() const { return duracion_hit_test_us_; }
    // The pick radius in pixels: "UIWindowsScale" x 5 + 10, as the data set computed it when built.
    static float RadioSeleccion();

    // ---- Altitudes from the relief layers (altitude_service.cpp) ----
    bool HasAltitudeData() override;
    bool FillAltitude(vector3D& punto, int ignorado, int* pendiente) override;
    bool GetAltitudeAtScreenPoint(const TPointIG& pantalla, TPuntoCoord& out) override;
    bool GetReliefImage(TDibIG& imagen, const TMatriz3& matriz, int ancho, int alto, int paso, int desplazamiento,
                        uint32_t& reintento, int& espaciado) override;
    bool FillMeshAltitudes(int cuantos, const uint8_t* vertices, int16_t* alturas, const TMatriz3& matriz,
                           uint16_t proyeccion, int inferior, int superior, int desplazamiento,
                           uint32_t& reintento) override;
    // Whether the view has nothing to show: no projection, or no live position source and no map.
    virtual bool SinPosicionVista() const;

    // ---- Fitting the view to the data (view_fitting.cpp) ----
    // Refreshes the data extent and fits the view to it when asked or when nothing is shown; otherwise
    // the view stays. Nothing while files are being opened.
    void Actu_Rect_Datos(bool forzar, TElementoGPS* elemento, int flags);
    void Ajusta_Vista_Rect(const TRectCoord& rect, bool forzar, TElementoGPS* elemento, int flags);
    // While set (a list of files is opening) the data refresh does nothing.
    void SetAbriendoFicheros(bool si) { ficheros_.SetAbriendoFicheros(si); }
    // Set by every fit of the data refresh and at a flight's arrival (the view part, viewer_view.h).
    bool VistaReajustada() const { return vista_.VistaReajustada(); }
    // Hooks run before a refit (empty).
    virtual void Antes_Ajuste_Vista() {}
    virtual void Antes_Ajuste_Vista2() {}
    // The placeholder chart's pixels when the view has no size yet.
    static constexpr int kLadoChartVacia = 500;
    // The empty placeholder chart laid over the data while no map is loaded: it gives the view its
    // projection and counts as a map for whether the view shows anything.
    struct TChartVacia {
        bool activa = false;
        TRectCoord rect;
        int ancho = 0;
        int alto = 0;
    };
    const TChartVacia& ChartVacia() const { return chart_vacia_; }
    // Warning of a placeholder chart that cannot be set up.
    static constexpr int kWarningChartVacia = 330123;

    // ---- View commands (view_commands.cpp) ----
    void ZoomInCmd(const TPointIG* punto, bool mantiene, float factor, float velocidad);
    void ZoomOutCmd(const TPointIG* punto, bool mantiene, float factor, float velocidad);
    // The view at ratio x the current map's resolution (pixels per metre), about the centre.
    void EscalaAlMapa(double ratio);
    // Projected metres per pixel that fit the rectangle (grown by minimo when narrower); 1e-7 without a
    // drawing rectangle or projection.
    static float MetrosPorPixelRect(const TRectCoord& rect, IDC_Orvandal& dc, float minimo);
    void CentraEnCoordenada(const TPuntoCoord& punto);
    bool RectanguloVisible(TRectCoord& rect, float margen);
    void ActualizaExtension(TRectCoord& rect, bool visibles);
    // Turns, tilts, rolls or raises the view by one step of the command (see view_commands.cpp).
    void GiraVista(int comanda, int cantidad);
    void IniciaGiroAnimado(float rumbo);
    // The animated rotation: step per timer beat (radians; 0: none) and its target heading (the view part,
    // viewer_view.h); the device viewer's timed view step turns it.
    float PasoGiro() const { return vista_.PasoGiro(); }
    float RumboObjetivo() const { return vista_.RumboObjetivo(); }
    void SetGiro(float paso, float rumbo) { vista_.SetGiro(paso, rumbo); }
    void FinGiro() { vista_.FinGiro(); }
    void NorteArriba();
    void HerramientaZoomRect();
    void HerramientaPan();
    void HerramientaGiro();
    // The pointer tool goes back to the device's default (pan).
    virtual void Reset_Herramienta();
    virtual void Notifica_Herramienta() {}
    virtual void Para_Animacion() {}
    void ConmutaAutozoom();
    void ConmutaSombreado();
    void ConmutaRelieve(const char* texto);
    void ModoRender3D(const char* texto);
    void ProporcionZ3D(const char* texto);
    void VisionNocturna(const char* texto);
    void ReaplicaVisionNocturna();
    int ModoVista3D();
    // The commands of the view and fitting groups; false for a number they do not hold.
    bool Ejecuta_Comanda_Vista(TCommandOrvandaladv& comanda);
    bool Ejecuta_Comanda_Ajuste(TCommandOrvandaladv& comanda);

    // ---- Fitting the view to elements and the camera flight (the view part, viewer_view.h); the key cursor
    // and the click information (the cursor part, viewer_cursor.h) ----
    bool Zoom_To_Elemento_Ex(TElementoGPS* elemento, float metros_pixel, float margen, bool animado, bool norte) {
        return vista_.Zoom_To_Elemento_Ex(elemento, metros_pixel, margen, animado, norte);
    }
    bool Click_Command_Popup_Vistas_Zoom_To_It(TElementoGPS* elemento, bool animado, bool norte) {
        return Zoom_To_Elemento_Ex(elemento, -1.0f, 100.0f, animado, norte);
    }
    void Zoom_To_Elemento(TElementoGPS* elemento) { Zoom_To_Elemento_Ex(elemento, -1.0f, 100.0f, false, false); }
    bool Vuela_A_Punto(const TPuntoCoord& punto, float escala, float rumbo) {
        return vista_.Vuela_A_Punto(punto, escala, rumbo);
    }
    // One step of a running camera flight (the live view step calls it); true while it flies.
    bool Paso_Transicion() { return vista_.Paso_Transicion(); }
    TTransicionador3D* Transicion() const { return vista_.Transicion(); }

    // ---- The camera follow (the follow part, viewer_follow.h; the followed element and the flight: the view
    // part) ----
    static constexpr int kWarningSinObjetoCamara = TSeguimientoVisor::kWarningSinObjetoCamara;
    static constexpr int kWarningObjetoCamaraPerdido = TSeguimientoVisor::kWarningObjetoCamaraPerdido;
    void EnfocaElemento(TElementoGPS* elemento, bool animado, int duracion) {
        vista_.EnfocaElemento(elemento, animado, duracion);
    }
    // Whether a camera flight is under way.
    bool Volando() const { return vista_.Volando(); }
    void Verifica_Camara_Exclava() { seguimiento_.Verifica_Camara_Exclava(); }
    bool Recenter_CamaraExaclava() { return seguimiento_.Recenter_CamaraExaclava(); }
    void Camara_Sigue_Movil_Actual(bool animado) { seguimiento_.Camara_Sigue_Movil_Actual(animado); }
    void Sigue_Flota() { seguimiento_.Sigue_Flota(); }
    void Click_Command_MovingMap_CenterGPS_Recenter() { seguimiento_.Click_Command_MovingMap_CenterGPS_Recenter(); }
    void Sigue_Movil(TElementoGPS* movil) { seguimiento_.Sigue_Movil(movil); }
    void Centra_Elemento(TElementoGPS* elemento) { seguimiento_.Centra_Elemento(elemento); }
    bool Ejecuta_Comanda_Seguimiento(TCommandOrvandaladv& comanda) {
        return seguimiento_.Ejecuta_Comanda_Seguimiento(comanda);
    }
    TElementoGPS* DestinoTransicion() const { return vista_.DestinoTransicion(); }
    TElementoGPS* FocoAntesTransicion() const { return vista_.FocoAntesTransicion(); }
    bool Encuadra_Rectangulo(const TRectCoord& rect, float margen, bool animado) {
        return vista_.Encuadra_Rectangulo(rect, margen, animado);
    }
    void Ajusta_Vista_Datos(bool marca, bool animado) { vista_.Ajusta_Vista_Datos(marca, animado); }
    // The key cursor and the click information (the cursor part, viewer_cursor.h); the fitting commands, the
    // pointer, the program's map cursor and the tests call these.
    void Conmuta_Cursor_Teclas() { cursor_.Conmuta_Cursor_Teclas(); }
    void Tecla_Cursor(int tecla, int tecla2, int cantidad) { cursor_.Tecla_Cursor(tecla, tecla2, cantidad); }
    const TCursorTeclas& CursorTeclas() const { return cursor_.CursorTeclas(); }
    void Describe_Punto_Click(DString& texto, TPuntoCoord punto) { cursor_.Describe_Punto_Click(texto, punto); }
    const DString& TextoClick() const { return cursor_.TextoClick(); }
    const TPuntoCoord& PuntoClick() const { return cursor_.PuntoClick(); }
    uint32_t TiempoClick() const { return cursor_.TiempoClick(); }
    // The map message shown at a place for TCursorVisor::kDuracionMensajeMs from now, in the click
    // information's stead (the next tap replaces it).
    void SetMensajeMapa(const char* texto, const TPuntoCoord& lugar) { cursor_.SetMensaje(texto, lugar); }
    double Ratio_Escala_Mapa();
    bool Centro_Vista(TPuntoCoord& centro);
    void Zoom_Movil_Actual(int comanda);
    // Whether the view navigates a route (the key cursor then leaves the selection alone).
    virtual bool Navegando_Ruta_Vista() { return false; }
    // Whether the map window is in a special state for the follow mode given (the view then does not follow
    // ahead of the focus element).
    virtual bool Ventana_Mapa_Especial(int /*modo*/) { return false; }

    // ---- Questions to the user and their answers (the questions part, viewer_questions.h; text_input.cpp) ----
    // Pending request kinds that the common viewer asks and answers.
    static constexpr int kPeticionReduccion = 10;       // number of points of a track (text)
    static constexpr int kPeticionRutaDesdeTrack = 11;  // route points from a track (text)
    static constexpr int kPeticionGuardar = 17;         // dialog step: save without removal
    static constexpr int kPeticionGuardarPregunta = 18; // dialog step: ask to save before closing
    static constexpr int kPeticionGuardarQuitar = 19;   // save, then remove
    static constexpr int kPeticionGiro = 28;            // a heading in degrees (text)
    static constexpr int kPeticionVelocidad = 34;       // a constant speed for a track's times (text)
    static constexpr int kPeticionNombreBalizas = 38;   // the name of a new waypoint file (text)
    static constexpr int kPeticionNombreRuta = 39;      // the name of a new route file (text)
    static constexpr int kPeticionAlarmaCampo = 47;     // properties of a field alarm
    static constexpr int kPeticionGuardarCerrar = 52;   // the ask-to-save question of a closing
    static constexpr int kPeticionAmigosA = 65;         // the friends list choice: kept by text answers
    static constexpr int kPeticionRutaMostrada = 22;    // a shown calculated route's property page
    static constexpr int kPeticionVistaGeneral = 55;    // the overview of what is navigated
    // Text input modes of PideTexto: text, number with a unit, whole number.
    static constexpr int kEntradaTexto = 0;
    static constexpr int kEntradaUnidad = 1;
    static constexpr int kEntradaEntero = 2;
    // A route from a track has at least this many points.
    static constexpr int kMinPuntosRuta = 3;
    // The text requests; the command tables, the pages' answers and the tests call these.
    bool PideTextoModo(int tipo_peticion, TElementoGPS* elemento, const char* titulo, const char* texto,
                       const char* inicial, const char* unidad, int modo) {
        return preguntas_.PideTextoModo(tipo_peticion, elemento, titulo, texto, inicial, unidad, modo);
    }
    bool Pide_Reduccion_Puntos(TElementoGPS* elemento) { return preguntas_.Pide_Reduccion_Puntos(elemento); }
    bool Pide_Ruta_Desde_Track(TElementoGPS* elemento) { return preguntas_.Pide_Ruta_Desde_Track(elemento); }
    bool Pide_Nombre_Fichero_Balizas() { return preguntas_.Pide_Nombre_Fichero_Balizas(); }
    // The common answer of a text input (ok 1: confirmed): the operation of the pending kind.
    virtual void Fin_Pide_Texto(int ok, const char* texto);
    // The pending request's text (the save chain's filters, the friends' message).
    const DString& TextoPeticion() const { return preguntas_.TextoPeticion(); }
    void SetTextoPeticion(const char* texto) { preguntas_.SetTextoPeticion(texto); }

    // ---- Errors, closing and element menus (element_closing.cpp) ----
    // Warning of an empty error text.
    static constexpr int kWarningErrorVacio = 33011;
    // The menu switches that restrict BuildPopupMenu to the element's own entries.
    static constexpr int kMenuRestringido = MENU_EN_LISTA | MENU_MINIMO | MENU_SIN_COMANDAS | MENU_SOLO_PROPIEDADES;
    // The map window state of point editing, in which the popup has no edit submenu.
    static constexpr int kEstadoSinSubmenu = 22;
    // Notice that the program must be restarted ({E317}, system-modal).
    void Aviso_Reinicio_Programa();
    void ShowError_Callback(const char* texto) { ShowError(texto); }
    // True when the file may be written: no element uses it and it does not exist, or the user said yes
    // (an element that used it is taken out of the view first).
    bool Confirma_Sobrescribir(const char* fichero);
    // True when the element is saved in its file (saved now when it was not).
    bool Asegura_Guardado(TElementoGPS* elemento);
    // Asks whether to save the modified element before it closes (pending kind 52).
    void Pregunta_Guardar_Al_Cerrar(TElementoGPS* elemento);
    // Closes an element: 1 closed (or the friends service left), 0 nothing closed or a question asked.
    virtual int Cierra_Elemento(TElementoGPS* elemento, int modo);
    // Whether the element is one the viewer or its data set still holds (the device viewer's answer).
    virtual bool Es_Elemento_Vivo(const TElementoGPS* elemento, int indice) const;
    // The popup menu of the element (null: the map) with the menu flags.
    virtual void BuildPopupMenu(TVectorComandas& lista, int flags, TElementoGPS* elemento);
    bool SetMenuRaro(TVectorComandas& comandas, const char* menu, const char* opciones, bool flag) const override;
    // The closing commands 281, 353 and 403 and the close-all commands; false for any other number.
    bool Ejecuta_Comanda_Cierre(TCommandOrvandaladv& comanda);
    // The close-all command of a mobile (281).
    void Cierra_Movil(TElementoGPS* elemento);

    // ---- Setting writes, closing lists and ask-to-save answers (ask_to_save.cpp) ----
    // Writes a setting from text and applies its effect; false when the store refuses the key.
    virtual bool SetValorConfig(const char* seccion, const char* clave, const char* valor);
    // Closes the elements of the list; true when nothing waits for the user.
    bool Comanda_Elementos_Cerrar(TVectorElementosGPS& lista);
    bool Cierra_Mapas(TElementoGPS* elemento);
    bool Cierra_Listas_Waypoints(TElementoGPS* elemento);
    bool Cierra_Tracks(TElementoGPS* elemento);
    bool Cierra_Rutas(TElementoGPS* elemento);
    bool Cierra_Capas(TElementoGPS* elemento);
    bool Cierra_Otros_Tracks(TElementoGPS* elemento);
    void Guarda_Listas_Waypoints(TElementoGPS* elemento);
    // The quit that asks about unsaved files (the questions part, viewer_questions.h).
    void Sale_Preguntando_Guardar() { preguntas_.Sale_Preguntando_Guardar(); }
    // The answer to a message box the common viewer asked (6 yes, 7 no, 2 cancel).
    virtual void Respuesta_MessageBox_Comun(int boton);
    // The dialog step stack (the questions part, viewer_questions.h): steps {kind, element, text} run one
    // after another.
    using TElemPilaDlgStats = TPreguntasVisor::TElemPilaDlgStats;
    void Empuja_Paso_Dialogo(int tipo, TElementoGPS* elemento, const char* texto) {
        preguntas_.Empuja_Paso_Dialogo(tipo, elemento, texto);
    }
    int PasosDialogo() const { return preguntas_.PasosDialogo(); }
    TElementoGPS* Continua_Pila_Dialogos() { return preguntas_.Continua_Pila_Dialogos(); }
    // Every loaded track is recalculated and coloured again; how many times since construction.
    void Recalcula_Tracks();
    int RecalculosTracks() const { return recalculos_tracks_; }
    // Hands a command to the program's executor (the device viewer's); false when none takes it.
    virtual bool Ejecuta_Comanda_Programa(TCommandOrvandaladv& comanda);
    // The view's 3D mode from a text (the 3D view commands fill it: until then the request is logged).
    virtual void Aplica_Modo_3D(const char* texto, bool animado);

    // ---- User profiles (the profiles part, user_profiles.h) ----
    void Crea_Perfil(const char* argumento) { perfiles_.Crea_Perfil(argumento); }
    void Selecciona_Perfil(const char* argumento) { perfiles_.Selecciona_Perfil(argumento); }
    void Borra_Perfil(const char* argumento, bool pregunta) { perfiles_.Borra_Perfil(argumento, pregunta); }
    bool Ejecuta_Comanda_Perfiles(TCommandOrvandaladv& comanda) { return perfiles_.Ejecuta_Comanda_Perfiles(comanda); }

    // ---- The data tree (data_tree.cpp) ----
    // The page's end function: (user data, element, result).
    using TFuncFinHijos = void (*)(void* usuario, TElementoGPS* elemento, int resultado);
    // Warnings of the data tree's loads: slow, placeholder not pending, page closed.
    static constexpr int kWarningCargaLenta = 33006;
    static constexpr int kWarningCargaPerdida = 33007;
    static constexpr int kWarningCargaSinPagina = 33008;
    // A load longer than this is logged.
    static constexpr uint32_t kCargaLentaMs = 1000;
    // The children of an element for the data tree: true when a placeholder was given (the page's end
    // function runs on the user-interface thread when the real children are ready), false when the
    // children were given at once.
    bool Tree_Obten_Hijos(TElementoGPS* elemento, TVectorElementosGPS& hijos, TObtenHijosParams* params,
                          TFuncFinHijos fin, void* usuario);
    // A page closes: its pending loads will not call it.
    void Tree_Obten_Hijos_ClosedView(void* usuario);
    // Loads waiting for their end (the data set's pending placeholders).
    int CargasPendientes() const { return int(cargas_.size()); }
    // ---- Routing options, programming-interface codes and the 3D view (routing_commands.cpp) ----
    // Commands 2501-2507, 2510, 2511 and 2530-2536 on the route settings; any other number does nothing.
    void Comanda_Opciones_Routing(int comanda, const char* argumento);
    void Conmuta_AutoRouting(); // 2542
    void Conmuta_TMC();         // 2538
    // After a switch between off-road and on-road navigation: the program's skin, then the maps of the mode.
    // Going on-road with "AutomapasON", a current mobile with a position and no road map in use, the map
    // index's road map at that position loads (marked as automatic); the others follow the position.
    virtual void Cambia_Modo_OnRoad();
    // Set by the routing option commands, cleared when the route is recalculated.
    bool OpcionesRoutingCambiadas() const { return opciones_routing_cambiadas_; }
    void SetOpcionesRoutingCambiadas(bool si) { opciones_routing_cambiadas_ = si; }
    // A numbered command of the external programming interface (see routing_commands.cpp for the codes).
    int Ejecuta_Comanda_API(int codigo, const char* argumento);
    // The switch between the plan (0), perspective (1) and 3D (2) views: the next in the cycle, or the
    // number the text gives; commands 112 and 269.
    void Cambia_Modo_3D(const char* modo, bool anima);
    // Whether the 3D view over the terrain can be had here (relief layers are loaded).
    bool Permite_Modo_3D_Relieve();
    // The tilt animation: 1 entering a view mode, -1 leaving it, 0 none (the timed view step ends it).
    float velocidad_inclinacion = 0.0f;
    static constexpr float kSinInclinacion = 0.0001f;
    // Hands a command to the program's executor; false when there is no program (the device viewer has one).
    virtual bool Comanda_A_Programa(TCommandOrvandaladv& /*comanda*/) { return false; }
    // The commands of the navigation and training groups that the viewer runs itself; false for others.
    bool Ejecuta_Comanda_Navegacion(TCommandOrvandaladv& comanda);

    // ---- Waypoint proximity alerts (the proximity part, viewer_proximity.h); the live position's routing
    // step and the tests call these ----
    static constexpr const char* kFicheroBalizasActuales = TProximidadVisor::kFicheroBalizasActuales;
    void Aviso_Waypoint_Moving_Map(const TPuntoCoord& fix, TElementoGPS* movil) {
        alertas_.Aviso_Waypoint_Moving_Map(fix, movil);
    }
    void Actu_Proximidad_Moving_Map(const TPuntoCoord& fix, TElementoGPS* movil) {
        alertas_.Actu_Proximidad_Moving_Map(fix, movil);
    }
    int Entra_Proximidad_Moving_Map(TElementoGPS* movil, TElementoGPS* baliza) {
        return alertas_.Entra_Proximidad_Moving_Map(movil, baliza);
    }
    int Sale_Proximidad_Moving_Map(TElementoGPS* baliza) { return alertas_.Sale_Proximidad_Moving_Map(baliza); }
    // The waypoints in range at the last fix (not owned; an element is taken out as it dies).
    const std::vector<TElementoGPS*>& ListaProximidad() const { return lista_proximidad_; }
    void SetListaProximidad(const std::vector<TElementoGPS*>& lista) { lista_proximidad_ = lista; }
    static bool Sobrevelocidad(int codigo, float velocidad_ms, float margen_kmh) {
        return TProximidadVisor::Sobrevelocidad(codigo, velocidad_ms, margen_kmh);
    }
    static DString Texto_Alerta(int codigo, bool radar, const char* nombre) {
        return TProximidadVisor::Texto_Alerta(codigo, radar, nombre);
    }
    static TStringNomFitx Fichero_Sonido_Alarma(bool radar) { return TProximidadVisor::Fichero_Sonido_Alarma(radar); }
    // The media of the waypoint's alert; the device viewer plays them (the common viewer has no player).
    // modo 11 radar, 2 otherwise; secuencia -2 over speed, -4 asked first, -1 plain.
    virtual void Reproduce_Adjuntos(TElementoGPS* contenedor, int modo, int secuencia, const char* texto,
                                    bool /*no_radar*/) {
        alertas_.Reproduce_Adjuntos(contenedor, modo, secuencia, texto);
    }
    // The media shown for the last alert are put away (the device viewer stops its player).
    virtual void Limpia_Visor_Fotos() {}
    virtual void Limpia_Visor_Textos() {}
    virtual void Para_Medios() {}

    // ---- Navigation, track log and training commands (navigation_commands.cpp) ----
    // The track log switch: no text toggles (1 to -1, anything else to 1); a number sets the mode (2 means 1;
    // 1 recording, -1 paused, 0 stopped). A stop with "NavigateStopWhenTriplogStop" off leaves the
    // navigation running. With interactivo the user is told and the program's follow-up commands run.
    void Set_GravaTrack(const char* texto, bool interactivo);
    // Ends the current navigation: a replay of the navigated element stops, the road route calculation in
    // flight is cancelled and, with simuladas, the simulator's routes leave the data set; with para_track_log
    // the track log stops. The calculated navigation route stays for the next navigation to reuse.
    void Para_Navegacion(bool simuladas, bool para_track_log);
    // Command 2488: "0" a plain free navigation (the track log goes on), else free training.
    void Entrenamiento_Libre(const char* argumento);
    // The training goal answers: kind 69 time ("[-]h:m[:s]", seconds), 70 distance (the user's unit,
    // metres), 71 calories (a whole number). False for a text that is no such value.
    static bool Lee_Objetivo_Entrenamiento(int tipo, const char* texto, double& valor);
    static constexpr int kPeticionObjetivoTiempo = 69;
    static constexpr int kPeticionObjetivoDistancia = 70;
    static constexpr int kPeticionObjetivoCalorias = 71;
    // The usage event of a navigation start ("StartNavigating" with the activity name); nothing without a
    // reporter.
    void Reporta_Inicio_Navegacion(const char* actividad);

    // ---- Navigation to a place (the navigation part, viewer_navigation.h: place_navigation.cpp) ----
    // The own mobile navigates to the waypoint. A point of a loaded route (unless silencioso) is navigated
    // along that route from the point. Otherwise, with "AutoRouting" on, a map in use with a road network, a
    // registered live routing and a known position, the route "NavigationRoute.rte" (reused, else made)
    // runs from the position to the waypoint, is navigated and its road route is searched off the
    // user-interface thread (Calcula_Ruta_Movil), replacing the straight line once found; otherwise the
    // navigation goes straight to the waypoint (Navega_A_Baliza). lugar (may be null) is the place the
    // waypoint stands for: it becomes the newest history destination. Without a current mobile the fleet
    // starts its own mobile straight to the waypoint. The message's answer for a waypoint without a
    // position, 0 after a failure, else 1. A failure midway (an exception) is logged, the navigation it
    // started stops, its route leaves the data set and the user is told. aviso (above 0) is the kind the
    // road route's end takes, as the calculation between two places passes it to the search. The search runs
    // on the live routing's thread so that the interface never waits for it: no overview of the route is
    // shown when it arrives. Once the road route is navigated (the moving map switched on first when no
    // mobile is active), the navigation start's steps follow (Inicio_Navegacion, its preview unless the
    // route overview is on) unless mantiene_ruta (the caller's navigation goes on and runs them itself).
    int Moving_Map_Goto_Waypoint(TBaliza* baliza, const TGeoCode* lugar, bool silencioso, int32_t aviso,
                                 bool mantiene_ruta) {
        return navegacion_.Moving_Map_Goto_Waypoint(baliza, lugar, silencioso, aviso, mantiene_ruta);
    }
    // A place with a position becomes the newest history destination and is navigated to
    // (Moving_Map_Goto_Waypoint); false without a data set, a mobile or a position.
    bool Navega_A_Geocode(const TGeoCode& lugar) { return navegacion_.Navega_A_Geocode(lugar); }
    // A place without a usable position (or, with automatic routing on, without any text) is looked up
    // with the address search of the maps; the first result replaces it (a house number not found: the
    // street alone). True when the place had a position or the search found it.
    bool Resuelve_Geocode(TGeoCode& lugar);
    // A place of kind 10 at the point with the name (Navega_A_Geocode).
    bool Navega_A_Lugar(const TPuntoCoord& punto, const char* nombre) {
        return navegacion_.Navega_A_Lugar(punto, nombre);
    }
    // Command 288: the last pressed point of the map (its position and altitude) is navigated to.
    bool Navega_A_Punto_Pulsado() { return navegacion_.Navega_A_Punto_Pulsado(); }
    // The file name of the route navigation calculates (the route collection's kRutaNavegacion).
    static const char* NombreRutaNavegacion() { return TNavegacionVisor::NombreRutaNavegacion(); }

    // ---- Trackback (the navigation part, viewer_navigation.h: trackback.cpp) ----
    // Command 2485: while the track log records, its GPX copy "trackback1.GPX" is written, opened in place of
    // an earlier one, reversed, saved and navigated from its first point (the last recorded position).
    // Track logs in other formats are not copied. The opened track; null when nothing was done.
    TElementoGPS* TrackBack() { return navegacion_.TrackBack(); }

    // ---- Device transfers (device_transfer.cpp) ----
    // Stops the fleet's GPS link source (slot 0); whether it was running. With actu_checks the check
    // marks are refreshed.
    virtual bool ParaGPS(bool actu_checks);
    // After a transfer that stopped the GPS link: the device viewer switches the moving map back on.
    virtual bool Reanuda_MovingMap() { return true; }
    // Commands 454, 855 and 756: the element's waypoint (alone, in a list of its own), its loaded route
    // or its loaded track to the receiver of slot 0; false when there is nothing to send or it failed.
    // The live reading is stopped meanwhile and resumed on every way out.
    bool Envia_Balizas_GPS(TElementoGPS* elemento);
    bool Envia_Ruta_GPS(TElementoGPS* elemento);
    bool Envia_Track_GPS(TElementoGPS* elemento);
    // Whether this viewer offers a function; kFuncionRecibeGPS lets it read waypoints and routes from the
    // receiver. The common viewer offers none.
    virtual bool Tiene_Funcion(int /*funcion*/) const { return false; }
    static constexpr int kFuncionRecibeGPS = 6;
    // Commands 1002 and 1003, with the plain map only, after Reset_Herramienta: the receiver's waypoints (one
    // new list) and routes join the data set's waypoint and route files, marked modified, and the view fits
    // them. The live reading is stopped meanwhile and resumed on every way out. With exactly one waypoint
    // file and that one unmodified, it is closed first (nothing unsaved is lost). False when the viewer
    // lacks the function, the transfer failed (the jobs told the user) or nothing was received.
    bool Recibe_Balizas_GPS();
    bool Recibe_Rutas_GPS();
    // Command 1001: the receiver's track log joins the data set's track files, each track marked
    // modified; the live reading is paused meanwhile when it ran. False when nothing was received.
    bool Recibe_Tracks_GPS();

    // ---- Element editing (the editing part, element_editing.h) ----
    // The command tables, the text answers, the device viewer's dispatch and the tests call these.
    TVisorEdicion& Edicion() { return edicion_; }
    TElementoGPS* Nuevo_Fichero_Balizas(const char* nombre) { return edicion_.Nuevo_Fichero_Balizas(nombre); }
    TElementoGPS* Nuevo_Fichero_Rutas(const char* nombre) { return edicion_.Nuevo_Fichero_Rutas(nombre); }
    // The pending request kind of the new route's name (text).
    static constexpr int kPeticionRutaDesdePunto = 53;
    TElementoGPS* Nueva_Ruta_Desde_Punto(TElementoGPS* elemento, const char* nombre) {
        return edicion_.Nueva_Ruta_Desde_Punto(elemento, nombre);
    }
    bool Pide_Nueva_Ruta_Desde_Punto(TElementoGPS* elemento, bool directo) {
        return edicion_.Pide_Nueva_Ruta_Desde_Punto(elemento, directo);
    }
    bool Edita_Puntos_Elemento(TElementoGPS* elemento) { return edicion_.Edita_Puntos_Elemento(elemento); }
    bool Ejecuta_Comanda_Edicion(TCommandOrvandaladv& comanda) { return edicion_.Ejecuta_Comanda_Edicion(comanda); }
    bool Desplaza_Elemento(TElementoGPS* elemento, int paso) { return edicion_.Desplaza_Elemento(elemento, paso); }
    bool Borra_Tramo_Track(TElementoGPS* elemento, const char* opciones) {
        return edicion_.Borra_Tramo_Track(elemento, opciones);
    }
    bool Divide_Tramo_Seleccion(TElementoGPS* elemento) { return edicion_.Divide_Tramo_Seleccion(elemento); }
    bool Operacion_Track_A(TElementoGPS* elemento) { return edicion_.Operacion_Track_A(elemento); }
    TElementoGPS* Track_Desde_Ruta(TElementoGPS* elemento) { return edicion_.Track_Desde_Ruta(elemento); }
    bool Une_Tramo(TElementoGPS* segmento) { return edicion_.Une_Tramo(segmento); }
    bool Une_Tramo_Siguiente(TElementoGPS* segmento) { return edicion_.Une_Tramo_Siguiente(segmento); }
    bool Rellena_Alturas(TElementoGPS* elemento, const char* opciones) {
        return edicion_.Rellena_Alturas(elemento, opciones);
    }

    // ---- Sharing, downloads, online requests, broadcast channels, demonstration data and friend
    // notifications: forwarded to the online part (viewer_online.h) ----
    bool Show_File_Explorer(const char* ruta) { return en_linea_.Show_File_Explorer(ruta); }
    bool Cache_Mapas_Track(TElementoGPS* elemento, DString& error) {
        return en_linea_.Cache_Mapas_Track(elemento, error);
    }
    bool Tiempo_Punto(const char* argumento, double latitud, double longitud) {
        return en_linea_.Tiempo_Punto(argumento, latitud, longitud);
    }
    static bool Lee_Respuesta_Tiempo(const std::string& respuesta) {
        return TVisorEnLinea::Lee_Respuesta_Tiempo(respuesta);
    }
    static DString Url_Tiempo_Punto(double latitud, double longitud) {
        return TVisorEnLinea::Url_Tiempo_Punto(latitud, longitud);
    }
    static std::vector<int> Entradas_A_Reproducir(const std::vector<std::pair<int, std::string>>& entradas, int t,
                                                  int a) {
        return TVisorEnLinea::Entradas_A_Reproducir(entradas, t, a);
    }
    void Descarga_Fuente_Idioma(const char* argumento) { en_linea_.Descarga_Fuente_Idioma(argumento); }
    // The online commands (TVisorEnLinea::Ejecuta_Comanda_Online).
    virtual bool Ejecuta_Comanda_Online(TCommandOrvandaladv& comanda) {
        return en_linea_.Ejecuta_Comanda_Online(comanda);
    }
    // The friends position server and the broadcast (TVisorEnLinea::Conecta_Servidor_Amigos); a viewer may
    // connect otherwise.
    virtual void Conecta_Servidor_Amigos(int tipo) { en_linea_.Conecta_Servidor_Amigos(tipo); }
    bool Login_Cuenta_Web(const char* opciones) { return en_linea_.Login_Cuenta_Web(opciones); }
    bool LoginCancelado() const { return en_linea_.LoginCancelado(); }
    void Mensaje_A_Amigo(TElementoGPS* elemento) { en_linea_.Mensaje_A_Amigo(elemento); }
    static constexpr int kPeticionMensajeAmigo = 60;
    // The friends service's kind of a plain text message.
    static constexpr int kMensajeTexto = 1;
    bool WaitForRemoteDataDownloaded() { return en_linea_.WaitForRemoteDataDownloaded(); }
    bool Espera_Datos_Remotos(TMonitorProc* monitor) { return en_linea_.Espera_Datos_Remotos(monitor); }
    static constexpr int kPasosEsperaRemota = TVisorEnLinea::kPasosEsperaRemota;
    using TPausaEspera = TVisorEnLinea::TPausaEspera;
    static void SetPausaEspera(TPausaEspera pausa) { TVisorEnLinea::SetPausaEspera(pausa); }
    static constexpr const char* kErrorSinCuentaWeb = "No web account client is available";
    void Canales_Broadcast() { en_linea_.Canales_Broadcast(); }
    static constexpr int kPeticionCanal = 48;
    static constexpr int kPeticionClaveCanal = 27;
    void Respuesta_Canal(int resultado, int indice) { en_linea_.Respuesta_Canal(resultado, indice); }
    void Respuesta_Clave_Canal(int resultado, const char* clave) { en_linea_.Respuesta_Clave_Canal(resultado, clave); }
    using TRelojCanales = TVisorEnLinea::TRelojCanales;
    static void SetRelojCanales(TRelojCanales reloj) { TVisorEnLinea::SetRelojCanales(reloj); }
    void Lista_Datos_Demo() { en_linea_.Lista_Datos_Demo(); }
    static constexpr int kPeticionDatosDemo = 49;
    bool Respuesta_Datos_Demo(int resultado, int indice) { return en_linea_.Respuesta_Datos_Demo(resultado, indice); }
    bool Descarga_Datos_Demo(const std::string& tipo, DString& error) {
        return en_linea_.Descarga_Datos_Demo(tipo, error);
    }
    void Notificacion_Amigo(const char* texto) { en_linea_.Notificacion_Amigo(texto); }
    // The maps in use at the view (the map view fills it; none here).
    virtual void Mapas_En_Uso(TVectorElementosGPS& /*mapas*/) const {}
    // Caches the remote tiles of a map around a point at a level (the map view fills it; nothing here).
    virtual void Cachea_Tiles_Punto(TElementoGPS* /*mapa*/, const TPuntoCoord& /*punto*/, int /*nivel*/) {}
    // Switches the viewer's language (the device viewer reloads the texts; here only the setting changes).
    virtual void Cambia_Idioma_Visor(int idioma);

    // ---- Held buttons (the held-button part, repeating_commands.h) and small map-view operations
    // (repeating_commands.cpp) ----
    // The program's buttons press and release, the device viewer's timed view step repeats.
    void StartComandaRepetitiva(int comanda, int32_t dato) { repeticion_.StartComandaRepetitiva(comanda, dato); }
    static constexpr uint32_t kPulsacionCortaMs = TRepeticionVisor::kPulsacionCortaMs;
    void Repite_Comanda() { repeticion_.Repite_Comanda(); }
    int ComandaRepetida() const { return repeticion_.ComandaRepetida(); }
    // What a repetition with a data word fires (set by the program).
    TFuncEvent continuacion_repetida;
    // Whether the element's centre lies away from the view's camera target: more than 1 px (squared
    // screen distance above 2). False without a map view, an extent or a plausible target.
    bool isObjectCentered(TElementoGPS* elemento);
    // Asks the program's list page for the element's children. Kind -1 takes 136 for mode 2 and 131
    // otherwise. False when the program registered no list page.
    virtual bool Muestra_Lista(TElementoGPS* elemento, const char* titulo, int modo, int tipo,
                               TFuncEvent* continuacion);

    // ---- Map-view operations (map_view_operations.cpp; the follow-ahead test: the follow part) ----
    bool Sigue_Adelantado(int modo) { return seguimiento_.Sigue_Adelantado(modo); }
    // Command 2816: the map that holds the element empties its tile list; false when the element lies in
    // no map or the map has no tile list.
    bool Vacia_Tiles_Mapa(TElementoGPS* elemento);
    // Asks the program to choose one of the options; respondida says whether a page was there to ask. 0.
    int Pregunta_Opcion(VectorS<DString>* opciones, int elegida, const char* titulo, const char* texto,
                        bool& respondida, bool flag, TFuncEvent* continuacion);
    // Whether the track painter draws the track: a track of a mobile, while "Select_Pintar_Track_MovingMap"
    // is 1 and the fleet has a current mobile, only when it is that mobile's track; any other track (and
    // that one otherwise) when its visible flag is set.
    bool Pinta_Track_Visible(TElementoGPS* track);
    // Command 228: offers the route collection to choose the route to navigate (lists kind 4242 with
    // waypoints, else 4226); the choice answers pending request 5. The usage event "StartNavigating" is
    // queued with "GoToPlaceRoute" even without a list page.
    void GoToPlaceRoute(bool con_balizas);
    static constexpr int kTipoListaDestinosConBalizas = 4242;
    static constexpr int kTipoListaDestinos = 4226;
    static constexpr int kPeticionDestinoRuta = 5;
    // Commands of this part (228, 2816); false for any other number.
    bool Ejecuta_Comanda_Operaciones(TCommandOrvandaladv& comanda);

    // ---- Navigation to places and along elements, and the track log (the navigation part,
    // viewer_navigation.h: navigation_targets.cpp) ----
    // Commands of this part; false for any other number.
    bool Ejecuta_Comanda_Destinos(TCommandOrvandaladv& comanda) {
        return navegacion_.Ejecuta_Comanda_Destinos(comanda);
    }
    // The current mobile navigates (the command state of 291 reads it).
    bool MovilActualNavega() { return navegacion_.MovilActualNavega(); }
    // The track-log commands: 290 records, 291 stops, 292 pauses (resumes while paused), 293 continues the
    // last track log after telling so; 202 passes its argument to Set_GravaTrack.
    void Comanda_Track_Log(int comanda, const char* argumento) { navegacion_.Comanda_Track_Log(comanda, argumento); }
    // The current mobile steps to the next (+1) or previous (-1) point of what it navigates, after asking
    // when "AskForChangeWaypoint" is on; a followed element is navigated anew from the new point. False
    // when it cannot step or the user said no.
    bool Navega_Siguiente(int paso) { return navegacion_.Navega_Siguiente(paso); }
    // The own mobile navigates along the route or track from the point (an index outside its points: 0); the
    // element's file and the point become the newest history destination. With automatic routing, confirma
    // and an element not laid on the roads, a mobile with a position is first led to the point by a road
    // route (Moving_Map_Goto_Waypoint), the element being remembered as the one that route replaced. With
    // "Rutas"/"Show_Route_Overview" on off the roads the element is selected and shown: 1 through the
    // program's modal zoom (a cancelled overview answers false), 2 as its file's text. With the virtual
    // partner ("Play"/"Virtual_Partner_Mode") on and no automatic routing, a track with times is replayed from
    // its start beside the mobile (the value 2 asks for that once and goes back to 0). Then the steps of a
    // started navigation (Inicio_Navegacion). False without points.
    bool Moving_Map_Goto_Ruta(TElementoGPS* elemento, int indice, bool confirma) {
        return navegacion_.Moving_Map_Goto_Ruta(elemento, indice, confirma);
    }
    // What follows a navigation's start (iniciada) or a navigation left for another (saliendo): with iniciada
    // and "Windows"/"UIShowPagePreview" on the navigation preview is shown, and when it is refused the track
    // log stops and the answer is false; with iniciada the pages close and the pending request is cleared;
    // without saliendo, while the own mobile records a live track, a new track log may begin
    // ("Tracks"/"Default_Naming_Track" 5: "TiempoReal"/"TripLog_NewNavigationAction" 0 no, 1 yes, 2 asks; any
    // other naming: only 1 begins one); with "TriplogStartWhenNavigate2" on (or the track log mode -3) the
    // track log records (stopped first with saliendo); after a shown preview of a running navigation the
    // program opens its data page (193, "Windows"/"UIPagePolivalentDataIndex" -1); the update-graph callback
    // last. Whether the caller may go on: false when re-entered, when a new track log began or when nothing
    // ran.
    bool Inicio_Navegacion(bool iniciada, bool saliendo) { return navegacion_.Inicio_Navegacion(iniciada, saliendo); }
    // Command 277: home at the navigation's destination. False without one.
    bool Casa_En_Destino() { return navegacion_.Casa_En_Destino(); }
    // The element selected and shown through the program's modal zoom (pending 55): false when the answer
    // to a page shown modally cancelled it (a page that is not modal answers later by itself). The viewer's
    // own (navigation_targets.cpp): the navigation and the route simulation show their routes so.
    bool Vista_General_Modal(TElementoGPS* elemento);
    // The element a road route to one of its points took the place of, with that point's index and the
    // mobile it was for (null, null, -1: none); the navigation sets it, the route simulation reads it.
    void SetReemplazado(TElementoGPS* elemento, TElementoGPS* movil, int indice) {
        reemplazado_ = elemento;
        movil_reemplazado_ = movil;
        indice_reemplazado_ = indice;
    }

    // ---- POI search (poi_search.cpp) ----
    // Flags of the POI search: run at once on the calling thread; only the first map's category root.
    static constexpr int kBuscaPOIsAlMomento = 4;
    static constexpr int kBuscaPOIsSoloRaiz = 16;
    // Centres of the POI search: the current mobile, its navigation's destination, the place given.
    static constexpr int kCentroPOIsMovil = 0;
    static constexpr int kCentroPOIsDestino = 1;
    static constexpr int kCentroPOIsLugar = 2;
    // With kBuscaPOIsAlMomento the search below runs at once; otherwise as a slow process ("Searching
    // POIs....."). True.
    bool Busca_POIs(int flags, TElementoGPS* capa, int centro, const TGeoCode& lugar, const char* texto,
                    std::vector<TElementoGPS*>& elementos, VectorP<TGeoCode>& resultados);
    // Without a layer: the category roots of the maps into elementos (each map's "POIs" layer, or its whole
    // layer set when it has none). With a POI layer: its POIs around the centre (see Centro_Busca_POIs) into
    // resultados, nearest first, at most TGeoCode::kMaxResultados. texto names a map (else every vector map
    // in use that covers the centre). The number of entries added.
    int Busca_POIs_Punto(int flags, TElementoGPS* capa, int centro, const TGeoCode& lugar, const char* texto,
                         std::vector<TElementoGPS*>& elementos, VectorP<TGeoCode>& resultados);
    // The centre of a POI search by its kind; a place without a position is looked up by its texts. Unset,
    // it falls back to the current mobile's position, then to the middle of the view. False when none is set.
    bool Centro_Busca_POIs(int centro, const TGeoCode& lugar, TPuntoCoord& punto);
    // Commands 2462 and 2538: clears the routing-options-changed flag and, when the current mobile navigates
    // with automatic routing on, calculates the route to the newest history destination anew
    // (Moving_Map_Goto_Waypoint's answer; 0 when nothing was done).
    int Recalcula_Ruta() { return navegacion_.Recalcula_Ruta(); }

    // ---- Track replay (replay_commands.cpp) ----
    // Commands of this part; false for any other number.
    bool Ejecuta_Comanda_Reproduccion(TCommandOrvandaladv& comanda);
    // The replay state code: 3 without a running replay, else 2 paused and 3 playing (the common viewer has
    // no full-processor mode; the device viewer tells its animation states apart).
    virtual int Estado_GPS();
    // Whether the full-processor mode, in which a replay plays, is on; never in the common viewer.
    virtual bool Modo_CPU100() const { return false; }
    // Replays the element from now on: its replay time is now, the own mobile navigates along it.
    bool Reproduce_Elemento(TElementoGPS* elemento);
    // Resumes the replay, or starts the first loaded track's from its start; false without a loaded track or
    // when that track has no time.
    bool Reanuda_Reproduccion();
    // Commands 714 and 715: the first and second fast modes toggle (the replay starts first when the
    // full-processor mode is off); true when a replay runs.
    bool Conmuta_Reproduccion_A();
    bool Conmuta_Reproduccion_B();
    // Replays the element's track from the selected point (text {R233} when it has no times).
    void Reproduce_Desde_Punto(TElementoGPS* elemento);
    // Replays the element's track from its first point (text {R233} when it has no times).
    void Reproduce_Track(TElementoGPS* elemento);
    // Stops every replay, clears the replay state and ends the navigation.
    void Para_Reproduccion();
    // Command 707: the pause toggles (both fast modes cleared) unless a tilt animation runs.
    void PausaReproduccion(TCommandOrvandaladv& comanda);
    // Command 2481: the simulation mobile takes the own mobile's distance along its track and the replay time
    // becomes the time of the track point there.
    void SincronizaReproduccion();
    // Starts following a replay that was just set: flags cleared, the replay mobile made and followed, the
    // full-processor mode on (its answer).
    bool Inicia_Seguimiento_Reproduccion();
    // A new fix of a mobile: added to it (acepta: even close in time to the last); a live mobile's fix is then
    // processed as a new position (procesa). The add's answer; false without a mobile.
    bool Nuevo_Punto_Moving_Map(TElementoGPS* movil, const struct TPosicionTrack& fix, bool acepta, bool procesa);
    // Commands 716 and 717: the replay time moves to the next or previous timed point of the replayed track,
    // and the replay mobile is shown there. False when no track is replayed or there is no such point.
    bool Paso_Punto_Reproduccion(int paso);
    // The replay steps of the timed view step: the simulation mobile synchronised once with the own mobile,
    // the current mobile's position moved between fixes, and every replay mobile advanced by the elapsed
    // time. True while the replay moves.
    bool Paso_Reproduccion(uint32_t transcurrido, bool& repinta);
    // Set once the simulation mobile was synchronised with the own mobile; cleared when a replay starts to be
    // followed (data of this part kept here so that the sections stay apart).
    bool reproduccion_sincronizada = true;

    // ---- Training, trip counters and the live track's segments (training_commands.cpp) ----
    // Commands of this part; false for any other number.
    bool Ejecuta_Comanda_Entrenamiento(TCommandOrvandaladv& comanda);
    // The trip counter a reset command clears (0..16); -1 for any other number.
    static int Contador_De_Comanda(int comanda);
    // Command 2466: every trip counter, the fleet's stopwatch and the three maxima of the current mobile.
    void Reinicia_Todos_Contadores();
    // The current mobile's live track split at its last point into a new track, shown with mostrar; the
    // new track (null without a current mobile whose live track holds points).
    TElementoGPS* Corta_Track_Vivo(bool mostrar);
    // The current segment of the current mobile's live track closed; with mostrar the closed lap is shown.
    TElementoGPS* Ultimo_Tramo_Vivo(bool mostrar);
    // Command 215: a waypoint named by the text at the current mobile's position in the current waypoint
    // list; false without a mobile with a position or without a list.
    bool Marca_En_Movil(const char* nombre);
    // Trainings: by time, distance, calories, against a track, going to a track.
    void Entrenamiento_Por_Tiempo();
    void Entrenamiento_Por_Distancia();
    void Entrenamiento_Por_Calorias();
    void Entrenamiento_Contra_Track();
    void Ir_A_Track(bool lista, bool carrera);
    // The answer to a training goal question (pending kinds 69, 70, 71); false for a text that is no
    // such value (nothing changes then).
    bool Respuesta_Objetivo_Entrenamiento(int tipo, const char* texto);
    // A training's navigation start: with entrenamiento the fleet's training starts (training flag,
    // arrival alarms); the track log is left as it is.
    void Inicio_Navegacion_Entrenamiento(bool entrenamiento);
    // Run by the goal and partner alarms.
    void Objetivo_Alcanzado();
    void Companero_Llega();
    // The lap alarm of a field (248), or the segments of the live track computed again (249, 250).
    void Cambio_Vuelta(const char* campo);
    // The trip counters reset for a new track log; with parar the log stops first.
    void Nuevo_Track_Log(bool parar);
    // A volume sample of a sound command (2430..2433); false for other numbers.
    static bool Fichero_Sonido_Prueba(int comanda, TStringNomFitx& fichero, int& tipo);
    bool SonidoPrueba(int comanda);
    // The pending request of the race against a track, and the race state (0 none, 1 racing, 2 the own
    // mobile arrived first, 3 that result shown, 4 the partner arrived first). Kept here, public, beside
    // this part's operations.
    static constexpr int kPeticionCarrera = 72;
    static constexpr int kCarreraNinguna = 0, kCarreraEnCurso = 1, kCarreraGanada = 2, kCarreraMostrada = 3,
                         kCarreraPerdida = 4;
    int estado_carrera = kCarreraNinguna;

    // ---- Map, list, setting and account commands (general_commands.cpp) ----
    // Commands of this part; false for any other number.
    bool Ejecuta_Comanda_General(TCommandOrvandaladv& comanda);
    // The property page of the element (the selected one when null) through the program's properties
    // callback: kind 8 for elements of type 77, 1 with marca, else the given kind; the pending request is
    // cleared unless the kind is 8. True without effect when there is no element or no callback; else the
    // callback's answer.
    bool Muestra_Propiedades(TElementoGPS* elemento, bool marca, int tipo);
    // Command 116: asks for the map heading in degrees (pending request 28); false when nothing was asked.
    static constexpr int kPeticionGiroGrados = 28;
    bool Pide_Giro_Grados();
    // Command 304: the tool reset, then the current map selected and its property page shown.
    void Propiedades_Mapa_Actual();
    // Command 335: the current map's opacity switches between 128 and 255.
    void ConmutaTransparenciaMapa();
    // Track colouring: "Campos"/"Colorear" names the field the tracks are coloured by (-1 none); from leg
    // mode 2 with "Colores"/"Color_autoLeg_Mode" the legs alternate their colours.
    // The colour scale fitted to the loaded tracks' values of the colouring field; nothing without tracks.
    void Rango_Colores_Tracks();
    // Every track gets the colour scale (or none) and, with one, colours its points again.
    void Aplica_Colores_Tracks();
    // The viewer's colour scale of the tracks (process-wide: the tracks keep a pointer to it).
    static class TColorVariableParams& RampaTracks();
    // Commands 711/772 and 732: a non-empty text sets the colouring field / the leg mode (a leg mode equal
    // to the current one changes nothing; another clears the selection and recalculates the tracks); then
    // the data extent is refreshed.
    void Set_Color_Campo(const char* texto);
    void Set_TrackLegMode(const char* texto);
    // The anchor: a waypoint of the viewer with the symbol "anchor" put on a point. Without foco it only
    // becomes the followed element; with foco the view is brought to it, the user's view changes are
    // forgotten and the view repainted.
    void Pon_Ancla(const TPuntoCoord& punto, bool foco);
    // Paints the anchor while it is followed (or while a camera flight leads to it); the layer paint calls it.
    void Pinta_Ancla(IDCcoord& dc);
    // The anchor waypoint (null until the first Pon_Ancla).
    TElementoGPS* Ancla() const { return ancla_.get(); }
    // The anchor, owned here with no parent (so its death tells nobody); kept public in this part.
    std::unique_ptr<TElementoGPS> ancla_;

    // ---- Transfers, sharing, online services and friends (service_commands.cpp) ----
    // Commands of this part; false for any other number.
    bool Ejecuta_Comanda_Servicios(TCommandOrvandaladv& comanda);
    // Commands 1005, 1006, 1014 (send the data set's waypoints, routes, tracks), 1010 (identify the
    // receiver) and 1012 (Hora_Desde_GPS: set the clock from the receiver's fix): the live GPS reading is
    // stopped first and resumed afterwards on every way out. The answer is the transfer's, or the
    // resumption's when the reading had run.
    bool Transferencia_GPS(int comanda);
    bool Hora_Desde_GPS();
    // Command 1025: searches the ports for the receiver of slot 0 and shows what the search found.
    bool Detecta_Puerto_GPS();
    // Command 407: the element when it is loaded on its own, else the current waypoint list, saved under a
    // name asked from the user (its foreign-format mark cleared first).
    bool Guarda_Balizas_Como(TElementoGPS* elemento);
    // Command 2639: makes sure the element's file is saved; nothing is handed to another program.
    bool Comparte_Fichero(TElementoGPS* elemento, const char* argumento);
    // Command 2619: the element's file (saved first), or without an element the argument's "/fitx="
    // parameter, uploaded into the cloud-storage folder "General" / "DropBoxPath".
    bool Sube_Fichero_Nube(TElementoGPS* elemento, const char* argumento);
    // Command 684: asks, then replaces the speed-camera data from the data set's remote data.
    void Descarga_Radares();
    // Commands 3304 and 3305: a post of the bitmap to the social network, and its page; failures shown.
    // The bitmap goes without a caption: no text of ours is published in the user's name, and while no
    // working client is built the element refuses the post with its own error text.
    void Click_Command_Facebook_ScreenshotWall(TDibIG* imagen);
    void Pagina_Red_Social();
    // Commands 50003 and 50004: the web account client's two requests with the argument.
    bool Cuenta_Peticion(const char* argumento);
    bool Cuenta_Peticion2(const char* argumento);
    // Command 3067: logs out of the named service; a remote-data provider element forgets its data.
    void Cierra_Sesion_Servicio(TElementoGPS* elemento, const char* servicio);

    // ---- Closing everything (clear_all.cpp) ----
    // Command 503: every unmodified file closes at once; each modified one is asked about in turn (yes saves
    // it, no drops it, cancel stops with the file open); once all are answered Cierra_Todo_Final runs.
    void Cierra_Todo();
    // The end of command 503: Clear_All, then Actu_Checks (the device viewer also resets the map window
    // state, repaints and refreshes the data extent).
    virtual void Cierra_Todo_Final();
    // The modified files of the data set (waypoint lists, tracks, routes, maps), after the automatic saves.
    void Ficheros_Modificados(TVectorElementosGPS& lista);
    // Told after a new element (or none) was pointed on the map; nothing here.
    virtual void Notifica_Objeto_Senyalado(TElementoGPS* /*elemento*/) {}
    // A received file (kind 58) is taken; false: nothing here takes one.
    virtual bool Recibe_Fichero_Externo(const char* /*fichero*/) { return false; }
    // Whether a closing step (kind 21) ends command 503 (Cierra_Todo_Final) rather than only emptying.
    static bool Paso_Cierre_Completo(const DString& texto);

    // ---- Transfers, attachments and element files (transfer_commands.cpp) ----
    // The element commands of this part (368, 580, 753, 787, 2000, 2002, 2003, 2609, 2631, 2634); false for
    // any other number.
    bool Ejecuta_Comanda_Transferencias(TCommandOrvandaladv& comanda);
    // Command 753: the element's loaded track saved under a name asked from the user.
    bool Guarda_Track_Como(TElementoGPS* elemento);
    // The current mobile's live track: its laps computed again and its file written, the newest
    // "ViewTrackRecordingPoints" + 4 points kept whole. A failed write keeps the file as it was and gives
    // warning 33010 with the reason. The recent track files are read again afterwards. False when nothing
    // was written (no live track, or the write failed).
    bool Guarda_Track_Vivo();
    // Command 368: the element's map (or relief layer) read again from its file; a failure is shown.
    bool Recarga_Mapa(TElementoGPS* elemento);
    // Command 787: the laps of the element's loaded track in the list page; text {H1107} without laps.
    bool Muestra_Vueltas(TElementoGPS* elemento);
    // Command 580: the element's file (saved first) as a mail attachment; a failure is shown.
    bool Envia_Fichero_Mail(TElementoGPS* elemento, const char* argumento);
    // Command 2631: the element's file (saved first) shared with the friends; the outcome is shown.
    bool Comparte_Con_Amigos(TElementoGPS* elemento, const char* argumento);
    // Command 2609: the argument's path, then the element's file, shown in the file explorer.
    void Abre_Ruta_Fichero_Elemento(TElementoGPS* elemento, const char* argumento);
    // Command 2000: an attachment played from its container, a file element opened with its program.
    bool Abre_Adjunto_Contenedor(TElementoGPS* elemento);
    // Command 2003: the attachments of an attachment manager's object in the all-attachments page.
    bool Lista_Adjuntos(TElementoGPS* elemento);
    // Command 2002: a file picked by the user attached to the element (field 2851 + its attachments).
    bool Adjunta_Fichero(TElementoGPS* elemento);
    // Command 2634: the element's own text; nothing further is done with it.
    void Texto_Elemento(TElementoGPS* elemento, int comanda);
    // Commands 2601 and 2602: the element one place up or down among its parent's children.
    bool Sube_Elemento(TElementoGPS* elemento, const char* argumento);
    bool Baja_Elemento(TElementoGPS* elemento, const char* argumento);
    // The waypoint alarm's sound ("Nombre_Fitx_Alarma_Radar" for a speed camera, else
    // "Nombre_Fitx_Alarma2"), when "Waypoint_Alarm" is on and the name is a WAV file.
    void SonidoAlarma(bool radar);
    // The file's text in the current language: "_" and the language's short code added to the name (before
    // its extension); the text is left as it was when that file cannot be read.
    static bool LeeTextoIdioma(TStringNomFitx& fichero, DString& texto);
    // The viewer lets go of an element that goes away: the pointed, selected (told to the program with
    // notifica) and followed element, the fleet's references, a camera flight to it (stopped), and as the last
    // alert waypoint its media queued in the program (withdrawn through the attachment callback).
    void Olvida_Elemento(TElementoGPS* elemento, bool notifica);
    // A waypoint at the own mobile's corrected position in the current waypoint list, which is then marked for
    // the automatic save and written at once; null while the fleet is not active or has no position.
    TElementoGPS* Nueva_Baliza_GPS_Simple();
    // The list sorted by distance (field 713) around the point: a waypoint list through the waypoint sort
    // settings and the waypoint files, any other list by itself (the friends list also keeps the friends sort
    // settings). False without a list.
    bool Ordena_Lista_Distancia(TElementoGPS* lista, const TPuntoCoord& punto, int tipo_posicion);
    // After the options page changed the first map folder ("Maps2") or the first data folder ("Data"): the
    // view's maps are loaded again from the map folders, and the cached listings of the data folders are
    // forgotten so that they are read again.
    void Cambios_Carpetas_Opciones(bool mapas, bool datos);
    // Warning of a live track that could not be written.
    static constexpr int kWarningTrackVivo = 33010;
    // The error preset of command 2631 for an element that is no file to share.
    static constexpr const char* kErrorCompartirAmigos = "You can only share files with friends.";

    // ---- Route simulation and navigation entries (navsim_routes.cpp) ----
    // The file name of the route a simulation replays.
    static constexpr const char* kRutaSimulador = "SimulatedRoute.rte";
    // The replay state code of a replay that plays (Estado_GPS).
    static constexpr int kEstadoReproduciendo = 1;
    // The road route between two places into ruta (emptied first; style value 8 and the routing colour): the
    // navigation stops, the activity's routing bits are set (ActualizaParamsRuta), and the search runs as a
    // slow process over the registered road search (navsim_routing.h), a place without a position (or marked
    // to be named) being looked up first. A failure is shown with its message and logged (Log_Error_Routing);
    // on success the places take what the calculation made of them, the route is put on the ground and, with
    // vista_general and "Show_Route_Overview" on, shown through the program's modal zoom. valor (legs detailed
    // at once), tipo (the kind of the route's end), opciones (0 forbids the search's looser passes) and the
    // start's heading (inicio.rumbo) go to the search, which reads the routing settings itself. A route that
    // only a looser pass found is kept only when the user answers yes to "keep this route?".
    bool Calcula_Ruta_Geocodes(TGeoCode& inicio, TGeoCode& fin, TRuta* ruta, int32_t valor, int32_t tipo,
                               int32_t opciones, bool vista_general);
    // A new simulator route from inicio to fin (an earlier one is removed), calculated with the options
    // (opciones) and, with nombres, the nameless places looked up for a name; the places are kept in
    // "Rutas"/"Simulator_Starts" and "Simulator_Ends" and the end joins the history. With muestra the route
    // is named {J38} and its property page shown, else it is replayed from now as the simulated drive. The
    // route, or null after a failure (the route is removed).
    TRuta* Simula_Ruta(TGeoCode& inicio, TGeoCode& fin, bool muestra, bool opciones, bool nombres);
    // Whether a simulated route is being driven: the replay plays (state 1) a loaded route the current mobile
    // navigates.
    bool Simulando_Ruta();
    // The two places of the last simulation from the settings; true only when both read.
    bool GeocodesSimulador(TGeoCode& inicio, TGeoCode& fin);
    // The fleet's home place; false without one.
    bool GeocodeCasa(TGeoCode& casa);
    // Bits 8 and 0x20 of "Params_Shortest_Route": set for the activities 4 to 9 and 25, else cleared.
    void ActualizaParamsRuta();
    // "Error Routing: " and the message to the program log.
    static void Log_Error_Routing(const char* mensaje);
    // The itinerary's stops (the fleet's favourites of kind 1), each resolved, become the itinerary route,
    // navigated from its first point. False without a stop with a position.
    bool Navega_Itinerario();
    // Command 289: the current mobile's position as a nameless place to navigate to; false without one.
    bool Navega_A_Posicion_Actual();
    // After an on-road or off-road change, the navigating current mobile's navigation starts again: with
    // automatic routing recalculated; on the roads towards its destination (along its element from the
    // point it heads for); off the roads a calculated route is left for the element it replaced, from the
    // point it led to, while the data set still holds that element, else for the newest history
    // destination, straight.
    void Reanuda_Navegacion();
    // Removes every route of the simulator's file name.
    void Quita_Rutas_Simulador();

    // ---- Race result and message services (navsim_services.cpp) ----
    // The result text of a race against a recorded track: left as it is in race state 0; "arrived first"
    // (state 2 moves to 3) or "the partner arrived first" followed by the own time, the partner's and their
    // difference as h:m:s lines; "no result" in any other state.
    void TextoResultadoCarrera(DString& texto);
    // The data set's message box (no continuation); its answer, 0 without a data set.
    int MuestraMensaje(const char* texto, const char* titulo, int estilo);
    // The data-modified notice for the element, then a repaint.
    void DatosModificadosRepinta(TElementoGPS* elemento);
    // The time request (the questions part, viewer_questions.h).
    bool PideHora(const char* titulo, const char* texto, const char* inicial) {
        return preguntas_.PideHora(titulo, texto, inicial);
    }
    // The on-road legs of the route that are not laid on the roads yet are detailed off the user-interface
    // thread by the registered live position steps; false when there is nothing to detail, the thread is
    // busy or no road routing is registered.
    bool Start_Thread_Detallado(TRuta* ruta);
    // Cancels the detailing and waits for it; nothing when none runs.
    void Stop_Thread_Detallado();
    // Whether the data set holds nothing (no map, track, route, relief, waypoint, photo or element set, and
    // the fleet inactive); true without a data set. The value is the caller's and changes nothing here.
    bool DatosVacios(int valor);
    // A further text of the viewer for the program: none here (the text is emptied, false).
    virtual bool Obten_Texto_Extra(DString& texto);
    // The navigation preview: the current mobile (the own one when none is chosen) becomes the preview's
    // mobile and the preview's property page is shown; false without a mobile or when the page was refused.
    bool MuestraPrevisualizacion();
    // The current mobile's goto waypoint, when it is not one of its own and no longer alive, is dropped with
    // a line in the program log; the mobile keeps navigating without it. Not run at each fix: the fleet
    // already unlinks deleted elements from its mobiles (its ElementoEliminado).
    void ValidaBalizaGoto();
    // The fleet marks its navigation as restarted and the own and simulation mobiles compute their
    // navigation again; the simulation mobile's answer (0 without one or without a data set).
    int Reinicia_Navegacion_Flota();

    // ---- The element being edited, the current waypoint list and pages (track_editing.cpp,
    // front_end_pages.cpp) ----
    // The data set's current navigation element: the track or route whose points are edited (map window
    // state 22). Not owned; forgotten when it dies. Removing it (Elimina_Objeto) leaves state 22 first.
    TElementoGPS* ElementoNavegacion() const { return elemento_navegacion_; }
    void SetElementoNavegacion(TElementoGPS* elemento) { elemento_navegacion_ = elemento; }
    // Command 418: a loaded top-level element becomes the waypoint collection's current list; the
    // collection is reported modified. False for any other element.
    bool HazListaActual(TElementoGPS* elemento);
    // Command 903: the newest search results (the waypoint file of the general search) are reported
    // modified and their first waypoint selected. False when there is none.
    bool SeleccionaPrimeroNuevos();
    // The property page of the element (the selected one when null), marked, of no particular kind.
    bool MuestraPropiedades(TElementoGPS* elemento) { return Muestra_Propiedades(elemento, true, -1); }
    // The data tree page of the friends service ("nolist": the friends list is prepared without a page).
    // False without a friends service or when it could not start.
    virtual bool Muestra_Arbol_Datos(TElementoGPS* elemento, const char* opciones);
    // The friends list page; the common viewer has none (the device viewer shows it).
    virtual void Muestra_Amigos(int /*argumento*/) {}
    // An element shown in the lists page as a list of the pending kind; the common viewer has no page.
    virtual bool Muestra_Elemento_Lista(TElementoGPS* /*elemento*/, int /*peticion*/) { return false; }
    // Gives an empty text its default; the common viewer leaves it as it is.
    virtual void Completa_Texto_Vacio(DString& /*texto*/) {}
    // The maps of the view read again; nothing in the common viewer.
    virtual void Recarga_Mapas_Vista(int /*argumento*/) {}
    // The screen point of the last pointer-down.
    const TPointIG& PuntoPulsado() const { return punto_pulsado_; }

    // A data-modified notice for the element (for no particular element when null).
    static void Notifica(TElementoGPS* elemento);
    // The friends list of the data set; null without one.
    TElementoGPS* Amigos() const;
    // The front end and the friends service the viewer was given (null until then).
    TFrontEndVisor* FrontEnd() const { return front_end_; }
    TServicioAmigosVisor* ServicioAmigos() const { return servicio_amigos_; }

private:
    // The deferred call of ShowError_Diferido, on the user-interface thread.
    void Muestra_Error_Diferido(void*);

    TDatos_Orvandal* datos_;                          // not owned; may be null
    TFrontEndVisor* front_end_ = nullptr;             // not owned
    TServicioAmigosVisor* servicio_amigos_ = nullptr; // not owned
    // The selection, the pointed and the dragged element, the focus point (viewer_selection.h).
    TSeleccionVisor seleccion_{*this};
    TElementoGPS* proximidad_ = nullptr; // not owned
    // The pending request and the dialog chain (viewer_questions.h).
    TPreguntasVisor preguntas_{*this};

    // The element being edited (not owned).
    TElementoGPS* elemento_navegacion_ = nullptr;
    bool destruyendo_ = false;
    // Command execution state (viewer_commands.cpp).
    bool benchmark_pintado_ = false;
    bool redibujado_ = false;
    int estado_win_mapa_ = 0;
    DString error_comanda_;
    TCallbacksVisorComun callbacks_;
    // The user profiles (user_profiles.h) and the status report (status_report.h).
    TVisorPerfiles perfiles_{*this};
    TInformeEstadoVisor informe_{*this};
    // Deferred errors: queued by any thread, taken by the user-interface thread.
    mutable std::mutex mutex_errores_;
    std::deque<DString> errores_diferidos_;
    bool mostrando_error_diferido_ = false;
    // Pointer input: the down point and flag, the last pointer position.
    TPointIG punto_pulsado_{0, 0};
    bool pulsado_ = false;
    TPointIG punto_puntero_{0, 0};
    // A pointer-down came since the last change of the map window state (punto_pulsado_ holds it).
    bool puntero_fijado_ = false;
    TPuntoCoord punto_mapa_puntero_;
    int64_t duracion_hit_test_us_ = 0;
    // The key cursor and the click information (viewer_cursor.h).
    TCursorVisor cursor_{*this};
    TChartVacia chart_vacia_;
    // Where FillMeshAltitudes stopped in the list it was last given (compared, never read through).
    const uint8_t* malla_vertices_ = nullptr;
    int malla_cuantos_ = 0;
    int malla_siguiente_ = 0;
    // The followed element, the camera flight and its ends (viewer_view.h).
    TVistaVisor vista_{*this};
    // The live position (viewer_live.h).
    TPosicionVivaVisor posicion_viva_{*this};
    // The camera follow: the screen anchors, the tick of the previous heading step (viewer_follow.h).
    TSeguimientoVisor seguimiento_{*this};
    // The navigation: the re-entry guard of its start (viewer_navigation.h).
    TNavegacionVisor navegacion_{*this};
    // The automatic maps (viewer_auto_maps.h).
    TMapasAutomaticosVisor mapas_automaticos_{*this};
    // The save-as request Guarda_Como sent, kept until its answer (element_saving.cpp).
    std::unique_ptr<TOpenFileNameOrvan> peticion_guardar_;
    // How many times Recalcula_Tracks ran (ask_to_save.cpp).
    int recalculos_tracks_ = 0;
    // The data tree's pending loads (placeholders owned here until their end runs).
    std::vector<std::unique_ptr<TElementoGPSLoading>> cargas_;
    void Fin_Carga_Hijos(void* carga);
    friend class TElementoGPSLoading;
    // Routing options (routing_commands.cpp).
    bool opciones_routing_cambiadas_ = false;
    // The waypoints in range at the last fix (not owned; cleared of an element as it dies); the proximity
    // part reads and sets them.
    std::vector<TElementoGPS*> lista_proximidad_;
    // The proximity alerts and the radars ahead: no state of their own (viewer_proximity.h).
    TProximidadVisor alertas_{*this};
    // The online services and friends (viewer_online.h).
    TVisorEnLinea en_linea_{*this};
    // The command state (viewer_command_state.h) and the held buttons (repeating_commands.h).
    TEstadoComandasVisor estado_comandas_{*this};
    TRepeticionVisor repeticion_{*this};
    // Element editing (element_editing.h).
    TVisorEdicion edicion_{*this};
    // Opening and saving files (viewer_files.h).
    TVisorFicheros ficheros_{*this};

public:
    // ---- 3D view and the drawing of tracks and routes (view3d_paint.cpp) ----
    // The steepest tilt of a 3D view (radians from the vertical): the animated entry stops there and a 3D
    // view entered without animation starts there.
    static float Inclinacion_Maxima() { return 0.95f; }
    // Style flags of a track's paint (TTrack::TParamsPintaTrack::flags).
    static constexpr uint32_t kEstiloTrackActual = 5;    // the selected element
    static constexpr uint32_t kEstiloTrackEditado = 13;  // the element being edited
    static constexpr uint32_t kEstiloTrackSenyalado = 2; // the pointed element
    static constexpr uint32_t kEstiloTrackEstado22 = 8;  // the selected element in map window state 22
    static constexpr uint32_t kEstiloTrackNavegado = 16; // the track the current mobile navigates
    // The style flags of the track for this paint (editado: the element being edited, or null).
    uint32_t Flags_Estilo_Track(const TElementoGPS* track, const TElementoGPS* editado) const;
    // Draws every track of the data set that the live-track filter keeps, each in its style for this paint
    // (selection, pointed point, edited, navigated); a rejected track forgets its screen positions. Nothing
    // while a replay runs with "Play"/"Modo_Animacion" 1. The number of tracks drawn.
    int Prepara_Pinta_Tracks(IDCcoord& dc, TElementoGPS* editado, int bandera);
    // Draws every route of the data set, the selected one marked as such (and the pointed one as pointed).
    void Pinta_Rutas(IDCcoord& dc);

    // ---- Chosen file lists (the files part, viewer_files.h) ----
    static void Filtra_Lista_Ficheros(VectorS<DString>& lista) { TVisorFicheros::Filtra_Lista_Ficheros(lista); }

    // ---- Publishing an element (transfer_commands.cpp) ----
    // Command 780: the element goes to the web provider of the share text, through the online services;
    // false (logged) when the program runs without them or nothing was posted.
    bool PublicaElemento(TElementoGPS* elemento, const char* texto);

    // ---- Radars ahead on the navigated route (the proximity part, viewer_proximity.h); the speed gadget's
    // radar bar and the tests call it ----
    void Actu_Radares_Ruta() { alertas_.Actu_Radares_Ruta(); }

protected:
    // Set when the answer to a shown navigation element (pending 22 or 55) cancelled it: the modal
    // overviews read it to answer false.
    bool vista_cancelada_ = false;

private:
    // The places the next route calculation looks up for a name (start, end), set by Simula_Ruta.
    bool nombra_lugares_[2] = {false, false};
    // The element a road route to one of its points took the place of, with that point's index, and the
    // mobile it was for; null when none. Only compared until the data set is seen to hold it.
    TElementoGPS* reemplazado_ = nullptr;
    TElementoGPS* movil_reemplazado_ = nullptr;
    int indice_reemplazado_ = -1;
};
