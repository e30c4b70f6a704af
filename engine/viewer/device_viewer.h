// TVisor_OrvandalDuvari: the device viewer, the one viewer the engine makes (engine/facade's Inicializa1)
// and destroys at shutdown. It binds the common viewer (viewer.h) to the device data set and the main
// window, and answers what the device data set and the element trees ask of the viewer.
//
// Files: the class's own methods are defined in 19 files of this folder; the section of the class below that
// declares a family names its file.
//   The object: device_viewer.cpp (construction, the data set, storage cards, data folders and the map index,
//     the data-field menu), device_viewer_commands.cpp (the command entry), device_viewer_dispatch.cpp (the device
//     viewer's own commands), device_viewer_api.cpp (the external programming interface), auto_open.cpp (the
//     start-up's automatic opening and thread), options_pages.cpp (options pages, language change, settings
//     reset), clear_all.cpp (the end of closing everything).
//   The map view: device_viewer_paint.cpp (painting in timed stages, real-time messages), view3d_paint.cpp
//     (background, sky, visible ground), speed_radar_bar.cpp, moving_map_state.cpp (the moving map, the GPS
//     power-saving cycle, GPS messages, the screen policy), device_viewer_files.cpp (the view of opened files
//     and workspaces), map_view_operations.cpp (the tile refresh), viewer_selection.cpp (selection notices),
//     point_picking.cpp.
//   The program's pages: viewer_answers.cpp (the pages' answers, the End* completions), front_end_pages.cpp
//     (element lists, context menus, the friends and photo pages), navigate_to.cpp (navigate-to addresses and
//     target texts), track_editing.cpp (editing and following tracks).
// The methods it inherits are mapped in viewer.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/file_name.h"
#include "base/time_values.h"
#include "model/dataset/device_data_set.h"
#include "model/fields/field_ids.h"
#include "model/interfaces/dispatch_numbers.h"
#include "viewer/map_view_context.h"
#include "viewer/screen_keeper.h"
#include "viewer/speed_gadget.h"
#include "viewer/viewer.h"

class TConfigManagerMain;
class TListaAlarmas;
class TEspacioTrabajo;
class TFuncEvent;
class TThreadStart;
class TGeoCode;
class TMonitorProc;
class TVectorComandas;
class TValCampo;
class TCampos;
class TParamsRetValCampo;

// Owned by the engine interface; user-interface thread, but for the element notices of the common
// viewer. While it lives it is the registered root of the element trees (SetVisorRaiz).
class TVisor_OrvandalDuvari : public TVisor_Orvandal_Comun, public TVisorDatos {
public:
    // The workspace file kept in the application-data folder.
    static constexpr const char* kFicheroWorkspace = "default.cjt";
    // Language text {E1}, the program's name: the viewer's element name.
    static constexpr int kTextoNombre = 1;
    // The theme asked for with an empty name.
    static constexpr const char* kTemaPorDefecto = "green";
    // Pending request of the question "create the missing data folders?" (answered by EndMessageBox).
    static constexpr int kPeticionCarpetasDatos = 90;
    // Language texts {H235} (ask), {H236} (created), {H237} (left missing) of the data-folder check, and
    // {K54}, the progress text of the map index scan.
    static constexpr int kTextoPreguntaCarpetas = 235;
    static constexpr int kTextoCarpetasCreadas = 236;
    static constexpr int kTextoCarpetasNoCreadas = 237;
    static constexpr int kTextoIndiceMapas = 54;

    TVisor_OrvandalDuvari();
    ~TVisor_OrvandalDuvari() override;

    // Attaches the device data set (not owned): the viewer answers its questions from then on.
    void SetDatos(TDatos_Orvandal* datos) override;
    TDatos_Orvandal_Duvari* DatosDevice() const { return datos_device_; }
    // The application window (not owned).
    void SetWindow(void* ventana) { ventana_ = ventana; }
    void* Window() const { return ventana_; }

    const TStringNomFitx& FicheroWorkspace() const { return workspace_; }
    int ModoVistaGuardado() const { return modo_vista_guardado_; }

    // ---- The device viewer's callbacks into the program (device_viewer.cpp) ----
    TCallbacksVisorDevice& CallbacksDevice() { return callbacks_device_; }
    // Switches the program's theme by name; an empty name asks for "green". Nothing unregistered.
    void CambiaTemaUI(const char* tema);
    // Bytes the program's user-interface engine uses; 0 unregistered.
    int MemoriaUIEngine();
    // Hands a command to the program's executor: at once when asked on the user-interface thread, else
    // queued there by the program. False unregistered.
    bool Ejecuta_Comanda_UI(TCommandOrvandaladv& comanda, bool inmediato);
    bool Comanda_A_Programa(TCommandOrvandaladv& comanda) override { return Ejecuta_Comanda_UI(comanda, true); }
    // Data changed: the program's handler (which queues calls from other threads).
    void Post_DatosModificados(TElementoGPS* elemento, EFlgaDatosModificados tipo) override;

    // Runs a command record from the program's executor (Ejecuta_Comanda_Elemento). False when no
    // executor knows the command.
    bool ExecuteCommand(TCommandOrvandaladv& comanda) { return Ejecuta_Comanda_Elemento(comanda); }

    // ---- Command dispatch (device_viewer_commands.cpp) ----
    // Logged as "command:" and its number (but 676) and stamped; the device's own commands answer true,
    // the others the common viewer's executor. An exception is logged ("UEx: EC-") and passed on.
    bool Ejecuta_Comanda(TCommandOrvandaladv& comanda) override;
    // Stamped; the device's element commands answer true, the others the common viewer's element
    // executor; the command's state is evaluated once after. Exceptions logged ("UEx: ECO-").
    bool Ejecuta_Comanda_Elemento(TCommandOrvandaladv& comanda) override;
    using TVisor_Orvandal_Comun::Ejecuta_Comanda;
    bool VistaPreparada() const override { return !SinPosicionViva(); }
    // The map view's zoom limits (the settings Max_Zoom_In and Max_Zoom_Out) decide the zoom commands.
    bool PuedeAcercar() const override { return contexto_ && contexto_->CanZoomIn(); }
    bool PuedeAlejar() const override { return contexto_ && contexto_->CanZoomOut(); }
    // When the last command reached the viewer (UTC; see MarcaComanda and ComandaVista).
    const TTempsUTC& UltimaComanda() const { return tiempo_comanda_; }

    // ---- Global fields and the data-field menu (device_viewer.cpp) ----
    // The viewer's own global fields (29, 319, 352, 374, 554-556, 831, 2213, 2706); the data set answers
    // the others.
    bool Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override;
    // The context menu of a data field: 2464, the field's alarm (234) for fields with a magnitude, the
    // separator and 240, then the field's own entries.
    void Menu_Contexto_Campo(TVectorComandas& lista, TEnumCampo campo);
    // The values answered as global fields 554 to 556 (no engine operation writes them yet).
    uint8_t valores_externos[3] = {0, 0, 0};

    // ---- The viewer as the data tree's root (device_viewer.cpp) ----
    // The data set's containers, in this order: the map set, the track files, the waypoint files, the POI
    // files, the route files and the relief set. Answers the vector's count.
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    int TieneHijos() const override { return datos_device_ ? 1 : 0; }

    // ---- Storage cards, data folders and the map index (device_viewer.cpp) ----
    // A card was inserted: after espera_ms (on the user-interface thread, from the deferred-call queue)
    // the data folders are checked without creating them and the map index is loaded again.
    void Reindexa_Tras_Tarjeta(int espera_ms);
    // The first data folder, the POI folder, the first map folder and the speed-camera folder: nothing
    // when they all exist. With crear the missing ones are made and the user is told ({H236}); without,
    // the user is asked ({H235}); yes runs the check again with crear, no tells {H237}.
    void Comprueba_Carpetas_Datos(bool crear);
    // ---- Answers of the program's pages, the engine interface's End* completions (viewer_answers.cpp) ----
    // A continuation with a target (callback or dispatcher) takes the answer code (and, for text input,
    // the text) and is fired on the user-interface thread; the pending request is not looked at then.
    // Otherwise the pending request's own handler acts; a kind with no handler here is left as it is.
    // Properties: data changed, settings flushed; the friends' form left open is answered.
    void Respuesta_Propiedades_UI(TElementoGPS* elemento, int resultado, TFuncEvent* continuacion);
    void Respuesta_Listas(TElementoGPS* raiz, int resultado, TElementoGPS* elegido, bool& cerrar_pagina,
                          TFuncEvent* continuacion);
    void Respuesta_Fichero(int resultado, const char* fichero, int tipo);
    void Respuesta_Texto(int resultado, const char* texto, TFuncEvent* continuacion);
    void Respuesta_Opcion(int resultado, int elegida, TFuncEvent* continuacion);
    void Respuesta_GeoCode(int resultado, TGeoCode& geocode);
    // The answer to a message box the viewer asked: its own pending request kinds.
    void Respuesta_MessageBox(int boton);
    // Loads the map index of the map folders: nothing when it is loaded and not forced. With a monitor the
    // scan runs at once (a data-modified notice follows unless stopped); without one as a slow process.
    void Carga_Indice_Mapas(TMonitorProc* monitor, bool forzar, int argumento);
    bool IndiceMapasCargado() const { return indice_mapas_cargado_; }
    // Index loads done since construction.
    int CargasIndiceMapas() const { return cargas_indice_; }

    void Repinta_Visor() override { Repinta(1, 0); }
    // Repaint requests since construction.
    int PeticionesRepintado() const { return peticiones_repintado_; }

    // ---- TVisorDatos (device_viewer.cpp) ----
    // The data set's refresh: a (force fit) and c (flags) go to the common viewer's data refresh.
    int Actu_Rect_Datos(int a, int b, int c) override;
    using TVisor_Orvandal_Comun::Actu_Rect_Datos;
    void Repinta(int a, int b) override;
    bool SinPosicionViva() const override { return SinPosicionVista(); }
    float FactorZoom() const override { return 1.0f; }
    float EscalaMetros() const override { return 1.0f; }
    TElementoGPS* ElementoVisor() override { return this; }

    // ---- The map view: painting, real-time messages, full-processor mode (device_viewer_paint.cpp) ----
    // A paint longer than this writes a "SlowPaints" line; the content flags itself slow above
    // kContenidoLento; the map message shows for kDuracionMensajeMapa.
    static constexpr uint32_t kPinturaLentaMs = 3000;
    static constexpr uint32_t kContenidoLentoMs = 800;
    static constexpr uint32_t kDuracionMensajeMapaMs = TCursorVisor::kDuracionMensajeMs;
    // The command-seen flag clears this long after the last command; the full-processor mode goes
    // off this long after the view came to rest.
    static constexpr double kComandaVistaSegundos = 30.0;
    static constexpr uint32_t kApagaCPU100Ms = 1000;
    // Paint stages in their order of painting.
    static constexpr int kEtapas = 10;

    IDC_RazudiRAZ& Contexto() { return *contexto_; }
    IDC_Orvandal* ContextoMapa() override { return contexto_.get(); }
    // The map window states in which the view is drawn as a plan (19 picking an address, 20 showing an
    // element, 24 picking a bearing, 25): entering one keeps the view mode and shows the plan; going back
    // to state 0 from one brings the kept 3D mode back (point_picking.cpp).
    void SetEstado(int estado) override;
    // Paints the view into the target (its rectangle when given). Returns 0.
    int RepintateI(IDC& destino, const TRectIG* rect, bool panning);
    // Paints the whole view into the own drawing context.
    void Pinta_Vista(bool panning);
    // The playback timer beat of the engine's periodic work: in the full-processor mode, more than
    // kPausaTimerPlayMs after the last paint, the live view step and a repaint, and a running track replay's
    // current mobile is processed as a new fix.
    static constexpr uint32_t kPausaTimerPlayMs = 2000;
    static constexpr int kFuenteReplayMovil = 3; // the source kind of a replay mobile
    void Msg_Timer_Play();
    // The real-time message: the live view step, then the common viewer's handling.
    int MsgTiempoReal(int tipo, intptr_t parametro) override;
    // The program's answer (app_visible); true when it has not registered one.
    bool Ventana_Visible() override;
    void Invalida_Mapa() override { Repinta(1, 0); }
    bool EnciendeCPU100() override;
    // True in the point-editing state (22).
    bool Navegando_Ruta_Vista() override;
    // True in every map window state but the normal one (0) and the two plan states (24, 25).
    bool Ventana_Mapa_Especial(int modo) override;
    // Off after ms (0: at once); a running delay keeps its end.
    void ApagaCPU100(uint32_t ms);
    bool Modo_CPU100() const override { return cpu100_; }
    // What kept the view moving at its last timed step, as kMovimiento* bits (0: nothing); for the log and
    // for a test that waits for the view to come to rest.
    enum : uint32_t {
        kMovimientoInclinacion = 1,
        kMovimientoGiro = 2,
        kMovimientoLanzado = 4,
        kMovimientoVuelo = 8,
        kMovimientoAnimacion = 16,
        kMovimientoReproduccion = 32,
        kMovimientoComanda = 64,
    };
    uint32_t MotivosMovimiento() const { return motivos_movimiento_; }
    uint32_t FinCPU100() const { return fin_cpu100_; }
    // The live view step: the timed view step of the view's motions.
    void PasoVivo(bool& repinta);
    // A command reached the viewer now (at cuando when given).
    void MarcaComanda(const TTempsUTC* cuando = nullptr);
    bool ComandaVista() const { return comanda_vista_; }
    // Whether the map message (the click information, TVisor_Orvandal_Comun::SetMensajeMapa) is drawn now.
    bool MensajeMapaVisible();
    uint32_t TiempoEtapa(int etapa) const { return etapas_[etapa - 1]; }

    // ---- Selection notices (viewer_selection.cpp) ----
    // The program's selection callback.
    void Notifica_Objeto_Seleccionado() override;
    // The program's check-mark refresh callback.
    void Actu_Checks() override;
    // ---- Start-up: the automatic opening (auto_open.cpp) and the start-up thread (startup_thread.h) ----
    // The workspace of the application-data folder opened at start instead of the viewer's own.
    static constexpr const char* kWorkspaceInicio = "start.cjt";
    // The friends push notification's marker in the start parameters.
    static constexpr const char* kMarcaPush = "/zPosNot=";
    // The values from which down a stored command runs once.
    static constexpr int kComandaUnaVez = -10;
    // The first stage, in the splash page's start-up steps: takes the file the start parameters name (opened
    // by the second stage), checks the data folders, reopens the last workspace ("Cargar_Ultimos_Objetos")
    // unless a file was named, and makes the default waypoint file. True when the navigate-to text started a
    // navigation (Navega_A_Direccion).
    bool Carga_AutoOpen1(const char* parametros, int ancho, int alto, const char* navegar);
    // The second stage, when the root page has been shown: the file the start parameters name is opened at
    // the next timer beat as a slow process with its progress (a large file no longer holds the map page
    // back), then the stored start command and the start-up thread.
    void Carga_AutoOpen2();
    // The file of the start parameters that the second stage is to open; empty when none is waiting.
    const DString& FicheroArranque() const { return fichero_arranque_; }
    // 1 during the first stage, 2 during the second, 0 otherwise; the start-up thread sets it to 0 at its end.
    int EtapaArranque() const { return etapa_arranque_.load(); }
    void SetEtapaArranque(int etapa) { etapa_arranque_ = etapa; }
    const DString& ParametrosArranque() const { return parametros_arranque_; }
    // The value of the push marker: the text after it up to the first blank; empty without one.
    static DString ValorPush(const char* parametros);
    // The start-up thread (null before the second stage and after its release); its progress 0 to 100.
    TThreadStart* ThreadArranque() const { return thread_arranque_; }
    float ProgresoArranque() const;
    // Deletes the start-up thread when present (its stop waits at most 4 s), then forgets it.
    void Libera_Thread_Arranque();
    // The start-up thread's work: the map index, all maps once ("LoadAllMaps"), the routing map, the data
    // set's start data; each stop request ends it (start-up stage 0).
    void Trabajo_Arranque(TMonitorProc* monitor);
    // Set by the start-up work: NMEA input is accepted; navigation to a lost target resumes.
    std::atomic<bool> nmea_aceptado{false};
    std::atomic<bool> reanuda_objetivo{false};
    // Start data loads done by the start-up work (the data set has no start data of its own yet).
    int CargasDatosArranque() const { return cargas_datos_arranque_.load(); }

    // ---- The view of opened files and workspaces (device_viewer_files.cpp) ----
    void Aplica_Proyeccion_Vista() override;
    void Encuadra_Rect_Datos(const TRectCoord& rect, double margen) override;
    void Restaura_Vista_Workspace(const TEspacioTrabajo& espacio) override;
    bool Rellena_Vista_Workspace(TEspacioTrabajo& espacio) override;
    void Tras_Quitar_Relieve() override;

    // The picture view callback shows the picture (speed-camera elements in view kind 2); a name that is
    // not a web address must be an existing file.
    bool Muestra_Foto(TElementoGPS* elemento, TStringNomFitx& fichero, DString& error, const char* titulo,
                      int modo) override;
    // The text view callback shows the file's text (HTML converted to the program's rich text); a file that
    // is not there gives {E50} with its name. True without a callback.
    bool Muestra_Texto(TElementoGPS* elemento, TStringNomFitx& fichero, DString& error, const char* titulo,
                       int modo) override;
    // Posts a message (number and two words) to the main window's queue, the data set's window; false when
    // there is none or it no longer takes messages.
    virtual bool Post_Mensaje_Ventana(uint32_t mensaje, uint64_t wparam, intptr_t lparam);

    // ---- Questions and answers (viewer_answers.cpp) ----
    // Pending kinds the device viewer asks itself.
    static constexpr int kPeticionOpciones = 2;        // the options page (a settings group)
    static constexpr int kPeticionBaliza = 3;          // properties of a new waypoint
    static constexpr int kPeticionBalizaRespuesta = 4; // properties of a waypoint made for an answer
    static constexpr int kPeticionRenombrar = 7;       // the new name of a file (text)
    static constexpr int kPeticionDistanciaFlota = 23; // 23 to 25: the fleet's three distances (text)
    static constexpr int kPeticionIdioma = 36;         // the language page
    static constexpr int kPeticionListaFicheros = 56;  // a list of a file container
    static constexpr int kPeticionTrackDerivado = 74;  // properties of a derived track
    static constexpr int kPeticionPerfilNuevo = 76;    // the options page of a new profile
    static constexpr int kPeticionDemo = 49;           // demonstration data choice: kept by properties
    // A fleet distance below this is not taken.
    static constexpr double kDistanciaFlotaMinima = 1.0;
    // The three distances the user types for the fleet (metres), each with whether it was set; the fleet
    // control reads them.
    struct TDistanciaFlota {
        double metros = 0.0;
        bool fijada = false;
    };
    TDistanciaFlota distancias_flota[3];
    // How the waypoint chooser lists the waypoint files (1 for the geocache chooser, 0 normally).
    int modo_lista_balizas = 0;
    // The popup menu: the device's own flags, then the common viewer's menu.
    void BuildPopupMenu(TVectorComandas& lista, int flags, TElementoGPS* elemento) override;
    bool Es_Elemento_Vivo(const TElementoGPS* elemento, int indice) const override;
    // The device viewer reads waypoints and routes from the receiver.
    bool Tiene_Funcion(int funcion) const override { return funcion == kFuncionRecibeGPS; }
    // Commands for the program go to its executor (at once on the user-interface thread).
    bool Ejecuta_Comanda_Programa(TCommandOrvandaladv& comanda) override;

    // ---- Options pages, language change and settings reset (options_pages.cpp) ----
    // The element of the options model that the command opens: the section (empty: the whole model;
    // command 1013 with none: "GPS"), after reading "options.qxml" once. Null with the error text when
    // the file cannot be read or has no such section; the model is then dropped and read again next time.
    TElementoGPS* GetConfigManager(DString& error, int comanda, const char* seccion);
    // Answers true once after an options page changed "General"/"Advanced_Level".
    bool RefreshMenu();
    // The model (null before the first call and after a failure) and how many times the file was read.
    TElementoGPS* ModeloOpciones() const;
    int LecturasOpciones() const { return lecturas_opciones_; }
    // The language change: texts reloaded as a slow process, then what depends on them.
    void Cambia_Idioma(int idioma);
    void Cambia_Idioma_Visor(int idioma) override { Cambia_Idioma(idioma); }
    // Every setting back to the defaults file (gps.default of the first data folder, after asking at an
    // advanced level) or to the built-in defaults; the default profiles are made again.
    void Reset_Configuracion();
    // The options page closed: acts on the settings that changed since it opened.
    void Cambios_Opciones();
    // The settings the viewer writes through the options model (TServiciosOpciones); registered by the
    // constructor while this viewer lives.
    class TServiciosOpcionesVisor;

    // ---- The external programming interface (device_viewer_api.cpp) ----
    // The message codes are named in model/interfaces/dispatch_numbers.h (API_*).
    // One numbered message of another program of the same user: the code, the parameter word (the
    // channel its reply goes to; for code 15 also the packet's) and the text the message carries. Logs
    // the code, acts, replies through the transport (viewer/external_api.h). User-interface thread.
    void Ejec_Orvandal_API(uint32_t codigo, uint32_t parametro, const char* texto);
    // Also stops outside NMEA input until code 2 asks for it again.
    void Clear_All(bool apagando) override;
    // NMEA sentences from outside: into the simulated serial input, read as a receiver's.
    void LeeNuevoPunto_NMEA(const char* texto, bool externo);
    // NMEA texts taken from outside since construction.
    int SentenciasApi() const { return sentencias_api_; }

    // ---- Navigate-to addresses and navigation target texts (navigate_to.cpp) ----
    // Starts the navigation a navigate-to address names ("sarvik://navigateto/?lat=..&lon=.." with
    // optional vehicle, mode and description); false, nothing changed, for anything else.
    bool Navega_A_Direccion(const char* direccion);
    // Set once an address started a navigation; the start-up skips its resume question then.
    bool NavegaA() const { return navega_a_; }
    // The navigation target text of command 2480 ("#HISTORIC", "N", "N>W|T|R", "a>b>file[>name]"); an
    // empty argument or "/start" takes "TiempoReal" / "Default_Navigation".
    void Navega_Objetivo(const char* argumento);

    // ---- The moving map's state and the GPS power-saving cycle (moving_map_state.cpp) ----
    // The replay state code: 3 without a running replay; with one, 2 paused and 3 otherwise while the
    // full-processor mode is off; else 0 during a tilt animation, 5 rewinding, 2 paused, 4 winding forward,
    // 1 playing.
    int Estado_GPS() override;
    // Mode 1 on, 0 off, -1 toggles. Refused unless Estado_GPS is 0 or 3. With a position source running, 1
    // does nothing and 0 or -1 cancel the moving map; without one, 0 does nothing and the others start the
    // own mobile's source. With actu_checks the tool bars' marks are refreshed.
    void Set_MovingMap(int modo, bool actu_checks) override;
    // Stops the GPS link's source (kind 0) and repaints.
    void CancelMovingMap();
    // After a transfer that stopped the GPS link: the moving map toggles back and the power-saving cycle
    // forgets its times.
    bool Reanuda_MovingMap() override;
    // One step of the GPS power-saving cycle (every timer beat). From "Com"/"Modo_Precision_GPS" 10 up
    // ("Windows"/"KeepGPSRunningHomeButton" while in the background): "StopGPS_After_Start" seconds after
    // the first fix the moving map goes off, "StartGPS_After_Stop" seconds later on again. Below 10 the
    // moving map the cycle stopped goes on again.
    void Ciclo_Ahorro_GPS();
    static constexpr int kModoAhorroGPS = 10;
    uint32_t ParadaAhorroGPS() const { return parada_ahorro_; }
    uint32_t ArranqueAhorroGPS() const { return arranque_ahorro_; }
    // The program runs in the background (the program sets it).
    bool en_segundo_plano = false;

    // ---- GPS messages and the screen policy (moving_map_state.cpp), the tile refresh (map_view_operations.cpp) ----
    // With a position source running the moving map is cancelled; then, unless an error box is open, the
    // text is shown ({E1}, style 16) and error_gps_mostrado is set.
    void Muestra_Error_GPS(const char* texto) override;
    // Cancels the moving map; unless the question is open, plays "gpsdsc" of the current voice pack and asks
    // whether to connect again ({R131}); yes switches the moving map back on.
    void Muestra_Aviso_GPS(const char* texto) override;
    // The display's keep-on and timeouts from "Windows"/"KeepLightOn", "ScreenSaveBatsTimer",
    // "LightOnIfPlugged" and "BacklightSaveBatsTimer", at most once a second: true when it ran.
    bool PoliticaPantalla();
    // After map tiles changed: the map index is read again at the next load, the data are refreshed, each
    // loaded map's tile list is read anew and the listing generation moves on.
    void Refresca_Tiles();
    // The keeper the screen policy drives (not owned; null: none).
    void SetGuardaPantalla(TGuardaPantalla* guarda) { guarda_pantalla_ = guarda; }
    static constexpr uint32_t kPeriodoPoliticaPantallaMs = 1000;
    static constexpr const char* kSonidoAvisoGPS = "gpsdsc";

    // ---- The device viewer's own commands (device_viewer_dispatch.cpp) ----
    // Commands of this part; false for any other number.
    bool Ejecuta_Comanda_Dispositivo(TCommandOrvandaladv& comanda);
    // Command 207, while the fleet is active: a new waypoint ("wpt" and a free number) of the current
    // waypoint list at the current mobile's position, shown in the properties page (kind 6, pending
    // request 3). Nothing is made without a properties page. The new waypoint, or null.
    TElementoGPS* NuevoWaypointMovil();
    // Command 450: the same at the ground under the last tap since the map window state was set (the key
    // cursor's point while it is on), with the symbol of "Balizas"/"Simbolo", the elevation models' altitude
    // and the address there as its description (properties kind 9). Nothing without such a point.
    TElementoGPS* NuevoWaypointPunto();
    // The properties page of the element (elements of type 77: kind 8, the pending request left alone);
    // the pending request is set before the page opens. False without an element or a properties page.
    bool Muestra_Propiedades_Disp(TElementoGPS* elemento, int tipo, int peticion, TElementoGPS* elemento_peticion);
    // The lists page on the element's children; peticion -1 leaves the pending request alone.
    bool Muestra_Lista_Disp(TElementoGPS* raiz, int tipo, int flags, const char* titulo, int peticion);
    // The program's geocoding question; the pending request (with the element) is set first.
    bool Pregunta_Geocode_Disp(const char* texto, int tipo, const char* otro, int peticion, TElementoGPS* elemento);
    // The demonstration drives' notices (1513 on-road, 1511 and 1515 off-road) wait as these requests; their
    // answer goes on here: the pages close, the demonstration workspace opens, and the on-road drive
    // navigates to its destination, the off-road one along the first loaded route. Nothing after the notice
    // without the program's close-page callback.
    // The field alarms the fleet checks (not owned; the engine interface hands its list over at start).
    // Command 234 opens the alarm of the field its argument names; nothing without a list.
    void SetListaAlarmas(TListaAlarmas* lista) { lista_alarmas_ = lista; }
    static constexpr int kPeticionDemoCarretera = 26;
    static constexpr int kPeticionDemoTodoterreno = 33;
    void Continua_Demo(int peticion);

    // ---- Closing everything (clear_all.cpp) ----
    // The end of commands 503 and 2613: Clear_All, the map window state 0, two repaints of the whole view,
    // then the data extent refreshed.
    void Cierra_Todo_Final() override;
    // The road route calculation of the live position (the registered steps') is cancelled.
    void Para_Calculos_Ruta() override;

private:
    // The parts of Ejecuta_Comanda_Dispositivo (device_viewer_dispatch.cpp).
    TElementoGPS* Nueva_Baliza_Disp(const TPuntoCoord& punto, int tipo_propiedades, const TGeoCode* lugar);
    TElementoGPS* Nueva_Baliza_GPS_Disp();
    TElementoGPS* Nueva_Ruta_Vacia_Disp();
    void Centra_Casa_Disp();
    void Conmuta_Movil_Propio_Disp();
    void Conmuta_Moviles_Disp();
    void Distancia_Flota_Disp(int n);
    void Medio_Giro_Disp();
    void Conmuta_Herramienta_Disp();
    void Busqueda_Geocode_Disp(int comanda, const char* argumento);
    bool Ejecuta_Comanda_Elemento_Disp(TCommandOrvandaladv& comanda);
    // Data of this part, kept here so that the part stays in one section.
    TListaAlarmas* lista_alarmas_ = nullptr; // not owned

public:
    // ---- Editing and following tracks (track_editing.cpp) ----
    // Pending requests answered here: the name of a new track at the pointer (text, element command 2214)
    // and the place of a new waypoint of a list (geocoding, element commands 408 and 856).
    static constexpr int kPeticionTrackEnPunto = 54;
    static constexpr int kPeticionBalizaGeocode = 41;
    // Command 762: the element's loaded track becomes the element being edited (ElementoNavegacion) and the
    // selection with its last point; map window state 22 and a repaint. False when it stands for no track.
    bool Edita_Track(TElementoGPS* elemento);
    // Command 805: the edited element's track is recalculated, the automatic save runs, state 0, repaint.
    void Fin_Edita_Track();
    // Command 853: the element's loaded route, else its loaded track, recalculated and navigated from its
    // first point (the user confirms). False when it stands for neither or the navigation did not start.
    bool Sigue_Ruta(TElementoGPS* elemento);
    // The popup menu while a point of the edited element is selected in state 22: 805 moved to the end
    // (value 0) and the step back 1609 (value 1) after it.
    void Menu_Edicion_Puntos(TVectorComandas& lista);
    // The answer of pending request 54 (element command 2214): a new track of one point on the ground under
    // the last pointer-down (the elevation models' altitude unless the element is a waypoint of a loaded
    // list), named by the text as a "trk" file of the first data folder (replacing a file needs the user's
    // yes; a name with a folder part is refused) and opened for editing (Edita_Track). Null when nothing was
    // made.
    TElementoGPS* Nuevo_Track_En_Punto(TElementoGPS* elemento, const char* texto);
    // The answer of a geocoding question of pending request 41: a new waypoint in the element when the data
    // set holds it as a waypoint list, else in the current one; from the place when given (else "r" and a
    // number in a route, "wpt" and a number elsewhere, with the "Balizas"/"Simbolo" symbol), at the point
    // when set; shown in the properties page (kind 9, pending request 4). Nothing without a properties
    // page. Answers -1.
    int Nueva_Baliza_Respuesta(TElementoGPS* elemento, const TGeoCode* lugar, const TPuntoCoord* punto);

    // ---- Pages and lists of the program (front_end_pages.cpp) ----
    // Kinds of Get_Lista_Elems and Get_Lista_Elems_Campos: the maps under the view centre (all with
    // "Mapa"/"Show_All_Maps"), the loaded track files, the current waypoint file's waypoints, the loaded
    // routes, the fleet's elements.
    static constexpr int kListaElemsMapas = 0;
    static constexpr int kListaElemsTracks = 1;
    static constexpr int kListaElemsBalizas = 2;
    static constexpr int kListaElemsRutas = 3;
    static constexpr int kListaElemsFlota = 4;
    // Appends the elements of the list kind, each marked listed; other kinds append nothing.
    void Get_Lista_Elems(int tipo, TVectorElementosGPS& elementos);
    // The data fields and the title of an element list page of the kind; other kinds change neither.
    void Get_Lista_Elems_Campos(int tipo, TCampos& campos, DString& titulo);
    // The context menu of the program's list pages (kinds 0 to 3; any other: the element's own entries).
    void Get_Context_Menu_List(int tipo, TElementoGPS* elemento, TVectorComandas& lista);
    // With fijo set nothing happens; else the element moves by pasos among its siblings. Whether it moved.
    bool Desplaza_Orden_Elements(bool fijo, TElementoGPS* elemento, int pasos);
    // A text, XHTML or HTML file (also inside an open pack) read as plain text; false with {E50} naming the
    // file when it does not exist.
    bool Convierte_Texto_Enriquecido(const char* fichero, DString& texto, DString& error);
    // Opens the first data folder as elements, unless the photo import runs. Whether it opened.
    bool OpenPhotoFolder();
    // The main window handle (null before the program gives it).
    void* Get_hWnd() const { return ventana_; }
    // An empty text becomes text 54 of the section "Comunicaciones".
    void Completa_Texto_Vacio(DString& texto) override;
    // The data set's refresh with 0, 1, 1: the maps of the view are chosen again.
    void Recarga_Mapas_Vista(int argumento) override;
    // The friends list page (lists flags 0x880, title {H783}) when the data set has a friends list; else the
    // friends service's data tree.
    void Muestra_Amigos(int argumento) override;
    // The element in the lists page (flags 131; 135 for the file lists of request 56); the pending request is
    // recorded first. False without a lists page.
    bool Muestra_Elemento_Lista(TElementoGPS* elemento, int peticion) override;

private:
    // The power-saving cycle's stop and restart ticks (0: unset).
    uint32_t parada_ahorro_ = 0;
    uint32_t arranque_ahorro_ = 0;
    // One GPS error box and one GPS warning question at a time.
    bool caja_error_gps_ = false;
    bool pregunta_aviso_gps_ = false;
    // The last run of the screen policy (0 with ran false: never).
    uint32_t tick_politica_pantalla_ = 0;
    bool politica_pantalla_hecha_ = false;
    TGuardaPantalla* guarda_pantalla_ = nullptr;
    // The content paint: layers with stage timings, the pointer cross and the mobiles.
    int Pinta_Contenido();
    void Pinta_Capas();
    void Pinta_Mensaje_Mapa();
    // Ends a stage: its time since the last mark.
    void Marca_Etapa(int etapa);
    // The timed view step: kinetic motion and animations; true while the view moves.
    bool Paso_Vista_Temporizado(uint32_t transcurrido, bool& repinta);

    std::unique_ptr<IDC_RazudiRAZ> contexto_;
    TPintorFondo3D fondo3D_;
    uint32_t inicio_pintado_ = 0;
    uint32_t marca_etapa_ = 0;
    uint32_t etapas_[kEtapas] = {};
    bool apaisado_ = false;
    bool comanda_vista_ = false;
    TTempsUTC tiempo_comanda_;
    bool cpu100_ = false;
    uint32_t fin_cpu100_ = 0;
    uint32_t motivos_movimiento_ = 0;
    // A fit asked before the first paint told the view its rectangle (the window's size stood for it): done
    // again at that paint in the rectangle the map really has, unless the view moved in between.
    struct TEncuadrePendiente {
        bool activo = false;
        TRectCoord rect;
        double margen = 0.0;
        TPuntoCoord centro;
        float escala = 0.0f;
    } encuadre_pendiente_;
    uint32_t tick_paso_vivo_ = 0;
    // The last paint drew the map message: the playback timer repaints once it has run out.
    bool mensaje_pintado_ = false;
    std::vector<std::string> errores_contenido_;

    // The deferred step of Reindexa_Tras_Tarjeta.
    void Tarjeta_Insertada(void*);
    // The deferred notice that the missing data folders were made.
    void Aviso_Carpetas_Creadas(void*);
    // The start-up work's last look at the navigation, on the user-interface thread: the current mobile
    // heads straight for a waypoint of no list (a place named before the position was known) while a map
    // offers road routing; reanuda_objetivo is set and the next fix navigates there again, by road.
    void Marca_Reanuda_Objetivo(void*);
    // Opens the file of the start parameters (deferred by the second start-up stage).
    void Abre_Fichero_Arranque(void*);
    // The scan of the map folders with the monitor (null: none).
    void Escanea_Indice_Mapas(TMonitorProc* monitor, int argumento);
    static bool Proceso_Indice_Mapas(void* visor, DString& error, TMonitorProc* monitor);

    TDatos_Orvandal_Duvari* datos_device_ = nullptr; // not owned
    void* ventana_ = nullptr;                        // not owned
    TStringNomFitx workspace_;
    int modo_vista_guardado_ = -1;
    int peticiones_repintado_ = 0;
    bool indice_mapas_cargado_ = false;
    int cargas_indice_ = 0;
    TCallbacksVisorDevice callbacks_device_;
    // Start-up (auto_open.cpp).
    DString parametros_arranque_;
    DString fichero_arranque_; // named by the start parameters, waiting for the second stage
    std::atomic<int> etapa_arranque_{0};
    // The data folders were made during the first start-up stage: the notice waits for the second.
    bool aviso_carpetas_pendiente_ = false;
    TThreadStart* thread_arranque_ = nullptr; // owned: deleted by Libera_Thread_Arranque
    std::atomic<int> cargas_datos_arranque_{0};
    // Options pages (options_pages.cpp): the model, the values of the watched settings when a page opened.
    std::unique_ptr<TConfigManagerMain> opciones_;
    std::vector<DString> copias_opciones_;
    bool refresca_menu_ = false;
    bool vehiculo_cambiado_ = false;
    int lecturas_opciones_ = 0;
    std::unique_ptr<TServiciosOpcionesVisor> servicios_opciones_;
    void Registra_Servicios_Opciones();
    void Desregistra_Servicios_Opciones();
    // The answers' parts (viewer_answers.cpp).
    bool Respuesta_Propiedades_Kind(TElementoGPS* elemento, int resultado);
    // The answer to a navigation element shown (a calculated route's page, the overview): "go to the map"
    // recentres on the mobile; "accept" replays a route that is driven; anything else is a cancel, told to
    // the overview that waits for it: the view recentres and the navigation ends, with the calculated route
    // that was driven taken out of the data set.
    void Respuesta_Elemento_Navegacion(int resultado);
    void Respuesta_Texto_Kind(int resultado, const char* texto);
    // The external interface's parts (device_viewer_api.cpp).
    void Ejec_Paquete_Api(uint32_t canal);
    void Consulta_Api(const char* argumento, DString& respuesta);
    bool Campo_Api(TEnumCampo campo, TValCampo& valor);
    void Tras_NMEA_Api();
    int sentencias_api_ = 0;
    bool navega_a_ = false;

public:
    // ---- 3D view paint operations (view3d_paint.cpp) ----
    // Fills the whole view with the map background colour (black in night vision).
    void BorraFondo();
    // Paints the sky band above the horizon; nothing in the plan view.
    void PintaCielo();
    // The visible ground of the view and the pan state's content rectangle; over terrain (view mode 2 with
    // elevation models loaded) the ground is bounded by the lowest and highest elevations in sight. False
    // when the view shows no ground.
    bool ActualizaSueloVisible();
    // The 3D camera's refresh before a paint: the view follows the followed element, the view is rebuilt,
    // then the visible ground; in view mode 2 the view once more when the near or far plane moved.
    void Refresca_Vista_3D();

    // ---- The speed-radar bar (speed_radar_bar.cpp) ----
    // Refreshes the radars ahead on the navigated route, then, with a current mobile, fills the speed
    // gadget from the mobile's fields 21, 99, 352 and 351 (text and value) and lets it beep when due.
    void RellenaSpeedGadget();
    // Whether the speed-radar bar is shown ("TiempoReal"/"UseSpeedGadget_p", never while an address is
    // picked); refreshes the gadget unless the bar is off and no point-of-interest type is chosen.
    bool Barra_Velocidad_Visible();
    // The record the bar draws.
    const TSpeedGadgetZVK& SpeedGadget() const { return speed_gadget_; }

    // ---- Settings page marks (options_pages.cpp) ----
    // The settings page changed a setting that needs the GPS link restarted: read when the page closes.
    void Marca_Reinicio_GPS();

private:
    TSpeedGadgetZVK speed_gadget_;
};
