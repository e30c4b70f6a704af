// TVisor_Orvandal_Comun: the map viewer core, the viewer object itself (the root of the shown
// element trees, its selection and pending-request words, deferred errors) and the part of it that runs
// commands on elements without a map view: the friends commands on appointments and shared expenses, the
// image picker, and the switch of a map's tile display. The engine facade makes the one viewer (the
// device viewer, device_viewer.h) and passes it the commands of menus and pages.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

#include "base/deferred_calls.h"
#include "base/dstring.h"
#include "base/file_name.h"
#include "base/vectors.h"
#include "graphics/screen_types.h"
#include "model/interfaces/alt_server.h"
#include "model/elements/element.h"
#include "model/elements/element_root.h"
#include "model/dataset/commands.h"
#include "model/dataset/file_types_table.h"
#include "viewer/user_profiles.h"
#include "viewer/viewer_callbacks.h"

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
class TServicioAmigosVisor;

// Owned by the engine facade; user-interface thread only, but for ShowError_Diferido and the element
// notices (GarbageDelete, Destroying), which any thread may send. It does not own the data set, the
// front end or the friends service, which outlive it.
//
// The viewer is the root element (type OBJ_VISOR) of the data set's tree: an element that dies tells it
// through Destroying, and every word of the viewer that points at that element is cleared then, so no
// word is ever compared later with an address that a new element may have taken.
class TVisor_Orvandal_Comun : public TBasePostExecute, public TAltServer, public TElementoGPS, public TVisorRaiz {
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
    // enabled state: the target's own answer, else the viewer's rules. User-interface thread.
    virtual bool GetCommandState(const TCommandOrvandaladv& comanda, int& tipo, int& valor, bool& visible,
                                 bool& habilitado);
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
    virtual bool CursorMapaVisible() const { return false; }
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
    virtual void SetEstado(int estado) { estado_win_mapa_ = estado; }
    // Pending input kind of the debug command's text.
    static constexpr int kPeticionDebug = 44;
    // Command 566: "section|key" negates the setting's number, "section|key|v" sets v, "section|key|a|b"
    // alternates between a and b. Nothing for fewer parts or a setting the file does not bind.
    void Conmuta_Ajuste_Comanda(const char* argumento);
    // Fits the view to the element (scale -1: from its extent), animated when asked; the map view fills it.
    virtual void Zoom_To_Elemento_Ex(TElementoGPS* elemento, double escala, double margen, bool animado);
    // Command 3208: sends the text to the element's friend; false with the error text.
    virtual bool Envia_Mensaje(TElementoGPS* elemento, const char* texto, DString& error);
    // What the state rules ask of the data, the fleet and the maps; false until their parts answer.
    enum class TConsultaEstado { kFlotaActiva, kHayTracks, kMapaReal };
    virtual bool Ejecuta_Consulta_Estado(TConsultaEstado consulta) const;
    // The rules of the commands whose state the fleet, maps, waypoint files, replay and photos decide
    // (their parts fill it); the defaults stand until then.
    virtual void Ejecuta_Estado_Grupo(const TCommandOrvandaladv& comanda, int& tipo, int& valor, bool& visible,
                                      bool& habilitado);
    // Whether the main GPS protocol can run the command; hay_protocolo false when none is configured.
    virtual bool Protocolo_Principal_Puede(int32_t comanda, bool& hay_protocolo) const;

    // The selected element: the default target of a picked image.
    void SetObjetoSeleccionado(TElementoGPS* elemento, int subindice);
    TElementoGPS* ObjetoSeleccionado() const { return seleccionado_; }
    // The element pointed on the map and its sub-indexes.
    void SetObjetoSenyalado(TElementoGPS* elemento, int sub1, int sub2);
    TElementoGPS* ObjetoSenyalado() const { return senyalado_; }
    // The element under the pointer while dragging.
    void SetCapturado(TElementoGPS* elemento) { capturado_ = elemento; }
    TElementoGPS* Capturado() const { return capturado_; }
    // The element of the last proximity alert.
    void SetElementoProximidad(TElementoGPS* elemento) { proximidad_ = elemento; }
    TElementoGPS* ElementoProximidad() const { return proximidad_; }
    // The request to the user interface whose answer is awaited: its kind (0 none) and elements.
    void SetPeticionPendiente(int tipo, TElementoGPS* elemento, TElementoGPS* elemento2 = nullptr);
    int PeticionPendiente() const { return peticion_tipo_; }
    TElementoGPS* ElementoPeticion() const { return peticion_elemento_; }
    TElementoGPS* ElementoPeticion2() const { return peticion_elemento2_; }
    // Forgets the selection, the pointed and captured elements and the pending request; repaints unless
    // sin_repintar.
    virtual void Clear_All(bool sin_repintar);
    // Asks for a repaint of the map view (nothing without a map view).
    virtual void Repinta_Visor() {}

    // ---- Callbacks into the program ----
    TCallbacksVisorComun& Callbacks() { return callbacks_; }
    // A text input page for the pending request kind on the element: false (no call, nothing pending)
    // without the program's callback.
    bool PideTexto(int tipo_peticion, TElementoGPS* elemento, const char* titulo, const char* texto,
                   const char* inicial, TFuncEvent* continuacion = nullptr);

    // ---- The root of the element trees (TVisorRaiz and TElementoGPS) ----
    // Parks the element in the data set for its late deletion; false without a data set.
    bool GarbageDelete(TElementoGPS* elemento) override;
    // An element dies: every word of the viewer that points at it is cleared.
    void Destroying(TElementoGPS* elemento) override;
    void Post_DatosModificados(TElementoGPS* elemento, EFlgaDatosModificados tipo) override;
    bool GetCoordProximityCenter(TPuntoCoord& centro) override;
    bool GetCurrentBearing(float& rumbo) override;
    // No elevation layers are served yet.
    bool GetAltitude(TPuntoCoord& punto, int& nivel) override;

    // ---- Errors for the user ----
    // "noerror" shows nothing, a leading "@" shows the rest as information, an empty text is only logged.
    virtual void ShowError(const char* texto);
    // From any thread: the text is queued and shown by ShowError on the user-interface thread; dropped
    // while another deferred error is being shown. Nothing with ignora.
    void ShowError_Diferido(const char* texto, bool ignora);
    // Deferred errors waiting for the user-interface thread.
    int ErroresDiferidosPendientes() const;

    // ---- Friends: appointments, expenses and pictures ----
    // Sends a message to the friend (to the service without one); an empty text with a friend sends
    // nothing. The new message, selected; null (the error shown) on failure.
    TElementoGPS* Friends_SendMessage(TElementoGPS* amigo, const char* texto, int tipo, const char* fichero,
                                      TElementoGPS* existente, const char* parametros);
    // Commands 3210 and 3225: the appointment or expense form for the element's friend.
    void Click_Command_Friends_Send_Cita(TElementoGPS* elemento, int tipo);
    // Command 3231: the expense form prefilled from a received expense message.
    void Click_Command_Friends_ModifyGasto(TElementoGPS* elemento);
    // The form was accepted: compose and send. False keeps the page open (the error was shown).
    bool Click_Command_Friends_Send_Cita_paso2();
    // Command 3226: the friend's list of expenses.
    void Click_Command_Friends_Gastos(TElementoGPS* elemento);
    // The end of a property page left open: accepted or not. False when the page must stay open.
    bool Respuesta_Propiedades(bool aceptada);
    int RespuestaEsperada() const { return respuesta_esperada_; }

    // The image picker: kind 2 asks the application's file dialog and hands the file to EndImagePicker;
    // any other kind names the next free "foto%d.jpg" of the first data folder for the camera.
    virtual void PideFoto(int tipo, TElementoGPS* elemento);
    // The picked image goes to the target (the selected element when null): a new attachment of an
    // attachment manager, the user's own picture, or the expense photo.
    void EndImagePicker(const char* fichero, TElementoGPS* elemento);
    // The image picker's remembered file name (process-wide, empty at start).
    static TStringNomFitx& FicheroImagen();

    // ---- User profiles (user_profiles.cpp) ----
    TPerfilesUsuario& Perfiles() { return *perfiles_; }
    // Rescans the profile files of the application-data folder.
    void Recarga_Perfiles() { perfiles_->Recarga_Perfiles(); }
    // Makes sure each profile of "DefaultProfiles" exists (position k, from 1, is profile k with the
    // activity of its word): a missing defaults file is made from the activity's template, the profile's
    // "ProfileId" set. The active profile stays the same; the list is rescanned. With recarga every
    // listed profile file is deleted first.
    void InitDefaultProfiles(bool recarga);
    // Deletes the data and defaults files of every listed profile.
    void Borra_Ficheros_Perfiles();
    // The template of an activity: its own when it exists, else its family's, else template 4.
    static int Plantilla_Actividad(int actividad);

    // ---- Maps ----
    // The tile display of the map the element lies in: mode -1 switches the setting
    // [Mapa] Draw_Map_File_Tiles, 0 sets it off, any other on; while it is on the map's tile list reads
    // its entries. Nothing when the element lies in no map.
    void Dibuja_Tiles_Mapa(TElementoGPS* elemento, int modo);

    // ---- Opening files and views (viewer_files_open.cpp) ----
    // Show flags of the open path: 1 fit the view to what was opened, 2 fit to the first element later,
    // 4 its property page, 8 the open view (2 for maps and elevation files, else 4).
    static constexpr int kMostrarRect = 1;
    static constexpr int kMostrarZoomDiferido = 2;
    static constexpr int kMostrarPropiedades = 4;
    static constexpr int kMostrarVista = 8;
    // Opens one file (options "/closeIfOpen" alone: closes it instead when it is open). The first opened
    // element, or null. User-interface thread.
    TElementoGPS* Abre_Archivo(const char* fichero, const TPointIG* punto, const char* opciones, int mostrar,
                               int tipo);
    // Opens a list of files as one slow process; errors are collected into one message (a leading "@"
    // when something was opened). The first opened element, or null.
    TElementoGPS* Abre_Archivos(const VectorS<DString>& ficheros, const TPointIG* punto, int mostrar, int tipo,
                                const char* opciones);
    // Opens one file by its kind (the caller's when not -1); null with the error text. Programs and
    // libraries are never run or loaded: such files are refused. Any thread (the per-file step).
    TElementoGPS* Abre_Archivo_Tipo(const char* fichero, DString& error, const TPointIG* punto, TMonitorProc* monitor,
                                    const char* opciones, int tipo);
    TElementoGPS* Abre_Archivo_SinThread(const char* fichero, const char* opciones);
    // Opens the element's file again.
    TElementoGPS* Reabre_Elemento(TElementoGPS* elemento);
    // Opens entry n (from 1) of the recent-files list; nothing for an empty entry.
    TElementoGPS* Abre_Reciente(int n, const char* tipo);
    // With a name opens it (true when something opened); without, asks the application's file chooser
    // (pending request 9) and answers false.
    bool Abre_Dialogo_Fichero(const char* fichero, int modo, const char* titulo);
    // The chooser's answer to Abre_Dialogo_Fichero: the chosen names, separated by "|".
    void Respuesta_Abre_Dialogo(int resultado, const char* ficheros);
    // The request Abre_Dialogo_Fichero sent, kept until its answer; null when none waits.
    TOpenFileNameOrvan* PeticionAbrir() const { return peticion_abrir_.get(); }
    static constexpr int kPeticionAbrir = 9;
    static constexpr int kTipoFicheroAbrir = 0;
    static constexpr int kTextoTituloAbrir = 138; // {H138}
    // Reads a workspace file and opens what it names (everything closed first with limpiar).
    bool Abre_Workspace(const char* fichero, DString& error, TMonitorProc* monitor, bool limpiar);
    bool Abre_Contenido_Workspace(TEspacioTrabajo& espacio);
    // Opens a file with the program the desktop associates with it (xdg-open), after the user confirms:
    // an http/https address or an existing regular file. False with the error text otherwise.
    virtual bool Abre_Fichero_Externo(const char* fichero, DString& error);
    // Shows a text or HTML file (kind 15) and a picture (kind 36) through the program; false when it has
    // no viewer for them.
    virtual bool Muestra_Texto_Fichero(const char* fichero);
    virtual bool Muestra_Foto_Fichero(const char* fichero);
    // The saved view of a workspace (mode, camera, heading and pitch); the map view fills it.
    virtual void Restaura_Vista_Workspace(const TEspacioTrabajo& /*espacio*/) {}
    // The view takes the current map's projection (or "PrimaryProjection" in primary map mode 3).
    virtual void Aplica_Proyeccion_Vista() {}
    // After the map set changed: the view projection, then the saved view or a fit to all data.
    virtual void Restaura_Vista_Mapas(bool vista_guardada, bool refresca);
    // The view fits the rectangle (a small one widened by margen metres); the map view fills it.
    virtual void Encuadra_Rect_Datos(const TRectCoord& /*rect*/, double /*margen*/) {}
    // While a list of files is being opened (the data refresh waits for its end).
    bool AbriendoFicheros() const { return abriendo_ficheros_.load(); }
    // The log line of every opening.
    static constexpr const char* kLogAbreArchivo = "---> Abre Archivo : ";
    // Text {K24} of an unrecognised file, {H769} and {E82} the progress texts.
    static constexpr int kTextoNoReconocido = 24;
    static constexpr int kTextoAbriendo = 769;
    static constexpr int kTextoAbriendoUno = 82;

    // ---- Saving, renaming and deleting (viewer_files_save.cpp) ----
    // Writes the open files and the view into a workspace file; false (nothing written) without a view.
    bool Guarda_Workspace(const char* fichero, DString& error);
    // Fills a workspace record from the open files and the view; false without a valid view.
    bool Rellena_Workspace(TEspacioTrabajo& espacio);
    // The view part of it (rectangle, 3D mode, camera, angles); false without a valid view. The map view
    // fills it.
    virtual bool Rellena_Vista_Workspace(TEspacioTrabajo& /*espacio*/) { return false; }
    // The workspace the viewer saves at the end and opens at the start.
    virtual TStringNomFitx FicheroWorkspaceViewer() const;
    // "Cargar_Ultimos_Objetos" on: the viewer's workspace, then the data set's automatic save.
    bool Guarda_Elementos_autoguardar();
    // Takes the element out of the view and the data set (late deletion); false for no element, one
    // without parent or one its parent refuses. An element that is no longer alive: true, nothing done.
    bool Elimina_Objeto(TElementoGPS* elemento, TElementoGPS* segundo, bool quita_indice);
    // Deletes the element's file from the disk after asking (argument "/force=1": without asking;
    // "/file:" and a name, possibly quoted: that file instead). Protected elements are refused.
    bool Borra_Fichero_Disco(TElementoGPS* elemento, const char* argumento);
    // A new file name for the element (protected elements refused).
    bool Renombra_Elemento(TElementoGPS* elemento, const char* nuevo);
    // Removing the last elevation data in view mode 2 turns the view to mode 1 unless "Mode3Dbutton3" is 4.
    virtual void Tras_Quitar_Relieve() {}
    // Warning numbers of the saving and removing paths.
    static constexpr int kWarningSinPadre = 33002;
    static constexpr int kWarningWorkspace = 33004;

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
    // The screen points the followed position is placed at, normally and when following ahead.
    void Pon_Anclas_Movil(const TPointIG& normal, const TPointIG& adelantado);
    // The full-processor mode (none without a device viewer).
    virtual bool EnciendeCPU100() { return false; }

    // ---- The live position path (viewer_live.cpp) ----
    // The fix processing steps that belong to the automatic maps, the proximity alerts and the routing.
    // Their subsystem registers them (SetPasosPosicionViva); until then each step does nothing.
    class TPasosPosicionViva {
    public:
        virtual ~TPasosPosicionViva() = default;
        // Automatic maps at the follow position (first processing of a fix only).
        virtual void Automapas_Posicion(const TPuntoCoord& posicion, bool sin_verificar_visible) = 0;
        // The proximity update: several waypoints (multiple) or the single-waypoint alert.
        virtual void Proximidad(const TPuntoCoord& fix, TElementoGPS* movil, bool multiple) = 0;
        // The routing update of the mobile, the last step of every processed fix.
        virtual void Actu_Thread_Routing(TElementoGPS* movil) = 0;
    };
    // Not owned; null unregisters.
    static void SetPasosPosicionViva(TPasosPosicionViva* pasos);
    // Repeated re-entries log at most this many lines.
    static constexpr int kMaxLineasReentrada = 50;
    // Repaints after a fix wait this many times the last paint's duration.
    static constexpr float kFactorRepintadoFix = 1.5f;
    // The text {E1} of "DezorOZI", the title of the status messages, and their message style.
    static constexpr int kTextoTituloEstado = 1;
    static constexpr uint32_t kEstiloMensajeEstado = 16;
    // The real-time message of the GPS readers (kind 1 status with a TMensajeEstadoGPS the viewer takes
    // over, 4 new fix, 5 state changed; parameter the port slot). Always 0; never throws.
    virtual int MsgTiempoReal(int tipo, intptr_t parametro);
    // Processes the latest fix of the mobile when it is the current one.
    int NuevoPuntoGPS(TElementoGPS* movil, bool usa_fix, bool sin_verificar_visible);
    // Whether the application window is in front (the device viewer asks the program).
    virtual bool Ventana_Visible() { return true; }
    // A repaint that invalidates the map window at once.
    virtual void Invalida_Mapa() { Repinta_Visor(); }
    // The process-wide re-entry count of MsgTiempoReal.
    static int ReentradasTiempoReal();
    // The status text of a reader's message: "GPS #n " before the text for slots 1 to 9, "GPS #n " alone
    // for slots from 10; empty for an empty text.
    static DString TextoEstadoGPS(int puerto, const char* texto);
    // Map window state (TEnumEstadoWinMapa): 0 the plain map.
    int estado_ventana_mapa = 0;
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
    // The followed position's screen anchors: normal and ahead.
    TPointIG anclas_movil[2] = {TPointIG(-1000, 0), TPointIG(-1000, 0)};
    // Taps on the map that were no pan (the click information is not kept yet).
    int Clicks() const { return clicks_; }

    // ---- Clients of the online services ----
    // The web account client, the cloud-storage client and the social-network element. Their classes
    // live above the viewer (engine/online): the online code makes them on first use, with their
    // deleters, and deletes them at logout; the viewer deletes what is left when it goes.
    // User-interface thread.
    std::unique_ptr<MySarvikClient, void (*)(MySarvikClient*)> cuenta_web{nullptr, nullptr};
    std::unique_ptr<TDropBoxClient, void (*)(TDropBoxClient*)> cliente_nube{nullptr, nullptr};
    std::unique_ptr<TFacebookElem, void (*)(TFacebookElem*)> elemento_social{nullptr, nullptr};

protected:
    // A data-modified notice for the element (for no particular element when null).
    static void Notifica(TElementoGPS* elemento);
    // The friends list of the data set; null without one.
    TElementoGPS* Amigos() const;

private:
    // The deferred call of ShowError_Diferido, on the user-interface thread.
    void Muestra_Error_Diferido(void*);

    // Prepares the form and opens its page (commands 3210, 3225, 3231).
    void Abre_Cita(TElementoGPS* amigo, TElementoGPS* mensaje, int tipo, const char* titulo);

    TDatos_Orvandal* datos_;                          // not owned; may be null
    TFrontEndVisor* front_end_ = nullptr;             // not owned
    TServicioAmigosVisor* servicio_amigos_ = nullptr; // not owned
    TElementoGPS* seleccionado_ = nullptr;            // not owned
    TElementoGPS* senyalado_ = nullptr;               // not owned
    int senyalado_sub_[2] = {-1, -1};
    TElementoGPS* capturado_ = nullptr;  // not owned
    TElementoGPS* proximidad_ = nullptr; // not owned
    int peticion_tipo_ = 0;
    TElementoGPS* peticion_elemento_ = nullptr;  // not owned
    TElementoGPS* peticion_elemento2_ = nullptr; // not owned
    int respuesta_esperada_ = kSinRespuesta;
    bool destruyendo_ = false;
    // Command execution state (viewer_commands.cpp).
    bool benchmark_pintado_ = false;
    bool redibujado_ = false;
    int estado_win_mapa_ = 0;
    DString error_comanda_;
    TItemComanda item_estado_; // the record as the target's state operation takes it, reused
    TCallbacksVisorComun callbacks_;
    std::unique_ptr<TPerfilesUsuario> perfiles_;
    // Deferred errors: queued by any thread, taken by the user-interface thread.
    mutable std::mutex mutex_errores_;
    std::deque<DString> errores_diferidos_;
    bool mostrando_error_diferido_ = false;
    // Pointer input: the down point and flag, the last pointer position, taps.
    TPointIG punto_pulsado_{0, 0};
    bool pulsado_ = false;
    TPointIG punto_puntero_{0, 0};
    int clicks_ = 0;
    // Opening files (viewer_files_open.cpp): the per-file loop's flag (set on the worker) and the
    // deferred display of texts, pictures and other programs' files opened off the user-interface thread.
    std::atomic<bool> abriendo_ficheros_{false};
    std::unique_ptr<TOpenFileNameOrvan> peticion_abrir_;
    void Abre_Diferido(void* copia);
};
