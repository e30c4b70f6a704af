// TOrvandalEngineInterface: the one object through which the program (app/) starts, drives and stops the
// engine. Files: engine_interface.cpp (object, handshake, warnings, shutdown), engine_startup.cpp (the
// start-up stages), program_log_gps.* (log and version texts), upper_layers.* (stages of the folders
// above the facade).
//
// Start-up order, all on the user-interface thread: constructor, Inicializa0, Inicializa2_hWnd,
// Inicializa (the handshake, which runs Inicializa1), Inicializa2, the callback setters,
// InicializaHWSettings; at the end Close, then the destructor, which deletes the viewer, the data set and
// the engine's singletons (they are not made again: one start per process).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/dstring.h"
#include "base/time_values.h"
#include "base/vectors.h"
#include "model/dataset/device_data_set.h"
#include "model/dataset/geocode_results.h"
#include "model/elements/field_alarms.h"
#include "facade/route_planning.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "viewer/device_viewer.h"

class TBaliza;
class TGeoCode;
class TListaGeoCodes;
class TRegistraGPS;
class TVectorComandas;
namespace orvan_platform {
class ColaMensajesUI;
}

// The class sizes that the program and the engine must agree on: a program built against other headers
// than the engine's is refused by the handshake.
struct TTamanyosInterfaz {
    uint32_t datos = 0;
    uint32_t visor = 0;
    uint32_t interfaz = 0;
    uint32_t temps_utc = 0;
    uint32_t config = 0;
};

// The build-option mask of the engine as compiled (the program compiles its own from this header).
int32_t CalcMaskDefineC();

class TOrvandalEngineInterface {
public:
    // The build-option mask both sides compile.
    static constexpr int32_t kMaskDefineC = 282;
    // The version tag and build number the program was compiled with.
    static constexpr const char* kVersionApp = "_Version__3.0";
    static constexpr const char* kBuildNumber = "5442K0";
    // The resources library of the program folder.
    static constexpr const char* kLibreriaRecursos = "OrvanResources.so";
    // Before this size of available memory (MB) the raster cache keeps its setting; above it it takes
    // the memory less kMemoriaReservadaMb.
    static constexpr uint64_t kMemoriaMinimaMb = 20;
    static constexpr uint64_t kMemoriaReservadaMb = 18;
    // Log size limit when "Mode_Verbosity_Logs" is above kVerbosidadNormal.
    static constexpr int kVerbosidadNormal = 5;
    static constexpr int32_t kMaxLogVerboso = 1000000;
    // Years at or before this mean the clock was never set.
    static constexpr int kAnyoRelojSinPoner = 2008;
    // Time a newly inserted card is given before its folders are looked at.
    static constexpr int kEsperaTarjetaMs = 2000;

    TOrvandalEngineInterface();
    ~TOrvandalEngineInterface();
    TOrvandalEngineInterface(const TOrvandalEngineInterface&) = delete;
    TOrvandalEngineInterface& operator=(const TOrvandalEngineInterface&) = delete;

    // Settings, log, night vision: see engine_startup.cpp.
    void Inicializa0();
    // Records the main window (the queue of its messages), the program instance and the application
    // window.
    void Inicializa2_hWnd(orvan_platform::ColaMensajesUI* ventana, void* instancia, void* ventana_app);

    // The handshake, compiled into the caller: the class sizes, mask, version and build the caller was
    // built with are compared with the engine's; when they agree Inicializa1 runs. False with the error
    // text ("sizeof error dll", "Incorrect dll-exe versions. Version", "... Build ") otherwise.
    bool Inicializa(DString& error) {
        TTamanyosInterfaz t;
        t.datos = sizeof(TDatos_Orvandal);
        t.visor = sizeof(TVisor_OrvandalDuvari);
        t.interfaz = sizeof(TOrvandalEngineInterface);
        t.temps_utc = sizeof(TTempsUTC);
        t.config = sizeof(TConfig);
        return Comprueba_Inicializa(t, kMaskDefineC, kVersionApp, kBuildNumber, error);
    }
    // The engine's side of the handshake (exported): compares, logs a size mismatch, runs Inicializa1.
    bool Comprueba_Inicializa(const TTamanyosInterfaz& llamante, int32_t mascara, const char* version,
                              const char* build, DString& error);
    // The sizes as compiled into the engine.
    const TTamanyosInterfaz& TamanyosMotor() const { return tamanyos_; }

    // Languages, datums, projections, time zone, the viewer and the data set, the resources library.
    bool Inicializa1(DString& error);
    // Windows to the data set and viewer, colour ramp, plug-ins, line styles, PNG test, memory, online.
    bool Inicializa2(DString& error);
    // Loads every "OrvanPlugIn_*" library of the program folder into the plug-in list (a later call loads
    // them afresh). Libraries that cannot be loaded are named in one system message box, titled with the
    // program's name and shown as an error; start-up goes on without them.
    void InitPlugIns();
    // The hardware settings at the end of the start: commands 167 and 168 through the viewer.
    void InicializaHWSettings();
    // A storage card was removed (quitada true) or inserted (false): the program's card message, whose
    // wparam is 1 for a card that came, so the program passes wparam == 0. The data set forgets its folder
    // listings; a card removed drops the loaded files that went with it; a card inserted is given
    // kEsperaTarjetaMs to mount, then the data folders are checked and the map folders indexed again.
    void SD_Changed(bool quitada);
    // The engine's own window messages, handed over by the program's window procedure on the UI thread. A
    // live position (WM_POSTIEMPOREAL: wparam its kind, lparam the port, or for a status a record the window
    // queue still owns, copied here for the viewer) runs the viewer's real-time step. False for a message
    // that is not the engine's; vista_cambiada says whether the viewer asks the pages to redraw what shows
    // the view (never without a viewer).
    bool MensajeMotor(uint32_t mensaje, uint64_t wparam, int64_t lparam, bool& vista_cambiada);
    // The end of the run: "Tracks" / "ReengancharConElAnterior" off, the settings flushed.
    void Close(int no_usado = 0);

    // ---- Services the program's start and hooks call (engine_services.cpp) ----
    // Language text n of sections E, H and R; the empty text when missing.
    const char* Get_Idioma_GPS(int n) const;
    const char* Get_Idioma_Menu(int n) const;
    const char* Get_Idioma_Movingmap(int n) const;
    int GetIdioma_IsRightToLeft() const;
    int GetIdioma_Codepage() const;
    // The keyboard layout of the current country: none is known yet, the empty text.
    std::u16string GetCountryKeyboard() const;
    // "Windows" / "UIElementCanShowContextMenu".
    bool CanShowContextMenu() const;
    // Stored, clamped to 0..100, as the night brightness while night vision is on, else the day one.
    void SetBrightness(int valor);
    void SetVideoPower(bool /*no_usado*/, bool power) { video_power_ = power; }
    // The volume (0..100) and mute of the engine's sounds (sound_volume.h).
    bool GetSoundMute() const;
    void SetSoundMute(bool on);
    int GetSoundVolume() const;
    void SetSoundVolume(int volumen);
    // Wakes the display unless the video power is recorded; true when it was off.
    bool WakeUpClick();
    void Log(const char* texto, bool stamp);

    // ---- Callbacks into the program (engine_callbacks.cpp): valid after Inicializa1; each replaces its pair ----
    void SetCallbackMessageBox(TDatos_Orvandal::TFuncMessageBox f, void* app);
    void SetCallBackAlertPopup(TDatos_Orvandal::TFuncAlertPopup f, void* app);
    void SetCallbackProperties(TCbProperties f, void* app);
    void SetCallbackListas(TCbListas f, void* app);
    void SetCallbackFileOpen(TCbFileOpen f, void* app);
    void SetCallbackInputText(TCbInputText f, void* app);
    void SetCallbackInputTime(TCbInputTime f, void* app);
    void SetCallbackAskRadio(TCbAskRadio f, void* app);
    void SetCallbackAskGeoCode(TCbAskGeoCode f, void* app);
    void SetCallbackActuChecks(TCbVoid f, void* app);
    void SetCallbackObjetoSelecc(TCbVoid f, void* app);
    void SetCallbackActuScreen(TCbVoid f, void* app);
    void SetCallbackInvalidate(TCbInvalidate f, void* app);
    void SetCallbackDatosModif(TCbDatosModif f, void* app);
    void SetCallbackUpdateGraph(TCbVoid f, void* app);
    void SetCallbackShowTools(TCbShowTools f, void* app);
    void SetCallbackQuit(TCbVoid f, void* app);
    void SetCallbackClosePage(TCbClosePage f, void* app);
    void SetCallbackFotoViews(TCbFotoViews f, void* app);
    void SetCallbackTextViews(TCbTextViews f, void* app);
    void SetCallbackSkinChanged(TCbVoid f, void* app);
    void SetCallbackLanguageChanged(TCbVoid f, void* app);
    void SetCallbackGetUIEngineMemoryUsed(TCbMemoria f, void* app);
    void SetCallBackChangeUITheme(TCbTema f, void* app);
    void SetCallBackEjecutaComanda(TCbEjecutaComanda f, void* app);
    void SetCallBackEqueueAttachment(TCbAttachment f, void* app);
    void SetCallBackCPU100mode(TCbCPU100 f, void* app);
    void SetCallBackZoomToItModal(TCbZoomToItModal f, void* app);
    void SetCallBackWakeUp(TCbBool f, void* app);
    void SetCallBack_IsAppVisible(TCbBool f, void* app);
    void SetCallBack_IsMainMapVisible(TCbBool f, void* app);
    void SetCallBackAlertDownload(TCbAlertDownload f, void* app);

    // ---- Completions (engine_callbacks.cpp): the program's page answered a request ----
    // Each hands the answer to the device viewer at once (nothing before Inicializa1 or after the end).
    void EndProperties(TElementoGPS* elemento, int resultado, TFuncEvent* continuacion);
    // cerrar_pagina (out): the program closes the list page as well.
    void EndLists(TElementoGPS* raiz, int resultado, TElementoGPS* elegido, bool& cerrar_pagina,
                  TFuncEvent* continuacion);
    void EndFileOpen(int resultado, const char* fichero, int tipo);
    void EndMessageBox(int boton);
    void EndInputText(int resultado, const char* texto, TFuncEvent* continuacion);
    void EndAskRadio(int resultado, int elegida, TFuncEvent* continuacion);
    void EndAskGeoCode(int resultado, TGeoCode& geocode);

    // ---- The map view (engine_view_services.cpp): nothing (false, 0) before Inicializa1 ----
    // The wheel's steps zoom at the screen point with the default factor.
    void ZoomWheel(int pasos, const TPointIG& punto);
    // Metres per pixel of the view.
    double GetEscalaMPix() const;
    // The scale bar from p1 towards p2: the distance text with its unit, p2 moved so that the bar shows
    // the rounded distance, the rounded value in that unit. False when a point does not convert or the
    // points are less than 0.1 mm apart.
    bool DatosEscala(const TPointIG& p1, TPointIG& p2, DString& texto, double& valor) const;
    // The screen points the followed position is drawn at, normal and ahead.
    void SetPixelPosMobile(const TPointIG& normal, const TPointIG& adelantado);
    void PauseMovingMapCentering(bool pausa);
    bool IsOkToRepaint() const;

    // ---- The map page's queries (interface_services.cpp): the answers without a viewer are stated there ----
    // The view's 3D mode: 0 plan, 1 plan in perspective, 2 3D.
    int Get3DMode() const;
    // Whether the current mobile is navigating to a target.
    bool Navegacion_Activada() const;
    // Whether fleet control is active.
    bool ControlFlota_EsActivo() const;
    // 1 when the map view needs OpenGL, -1 otherwise: render mode 1 never, 2 always, any other the setting
    // "General" / "View2DOpenGL".
    int RequieresOpenGL() const;
    // Reads the tool bar, main menu, keys and tools lists again from their command files, in that order; the
    // main menu into a new list (Relee_Menu_Principal), the old one kept until the next data notice.
    void ReloadMenus();

    // ---- Menus, tools and context menus (menu_services.cpp) ----
    // The tool bar, main menu and key lists back to their default files; the user's tools list stays.
    void ResetMenus();
    // The tools of an element (or, without one, of the map) for the flags: items of the tools list whose
    // element-type code (TItemComanda::command) is the element's type (below 256) or shares a bit with
    // the flags, and whose kind (TItemComanda::toolgroup) fits flag bits 31 (kind 1) and 30 (kind 2).
    // Without a list: whether one such item has commands, building nothing. With one: the items'
    // commands appended, the list named from the first matching label (with the element's name). A
    // calculated road route has no tools.
    static constexpr uint32_t kBitToolsContexto = 1u << 31;
    static constexpr uint32_t kBitToolsTipo2 = 1u << 30;
    static constexpr int kMaxTipoTools = 256;
    bool GetTools(TVectorComandas* lista, TElementoGPS* elemento, EFlagsTools flags);
    // The context menu: the element's context tools, else (or for a mark of type 68) the map's popup
    // menu. Always true.
    static constexpr int kTipoSinTools = 68;
    bool GetContextMenu(TVectorComandas& lista, EFlagsContextMenuElemGPS flags, TElementoGPS* elemento);
    // The viewer's popup menu for the element (or the map); the list takes the element's name.
    void GetContextMenuMapa(TVectorComandas& lista, EFlagsContextMenuElemGPS flags, TElementoGPS* elemento);
    // The context menu of a data field of the profile graph; the list takes the field's name.
    void GetContextMenuPolivData(TVectorComandas& lista, TEnumCampo campo);

    // ---- Geocoding, destinations, itineraries and files (destination_services.cpp) ----
    // Nothing (false, null, 0) before Inicializa1. The destination lists are the fleet's.
    bool HayMapasGeocodes() const;
    int GetAdvGeocodingCaps() const;
    bool GetCountryList(std::vector<DString>& paises, int& indice) const;
    bool SetDefaultCountry(const char* pais);
    std::u16string GetCountryMapKeyboard() const;
    // The geocode of a kind: 0 the current mobile's position, 4 the newest history entry, 5 home, 6 the
    // current navigation's destination; false for any other kind or when there is none.
    bool GetGeocode(TGeoCode& geocode, TGeoCodeKind tipo) const;
    TGeoCode* GetHomeGeocode() const;
    // A place with a coordinate becomes the home place; with confirma the user is told (R106).
    static constexpr int kTextoCasaFijada = 106;
    void SetHomePosition(const TGeoCode& geocode, bool confirma);
    TListaGeoCodes* GetListaBalizasHistorics() const;
    // The list of the kind as held in memory (0 my destinations, 1 the itinerary), loaded from its file on
    // first use; the same list at every call, edits included, until the engine ends. Itinerary legs that
    // the routing thread has finished since the last call are written into its entries first.
    static constexpr int kListaMisDestinos = 0;
    static constexpr int kListaItinerario = 1;
    TListaGeoCodes* GetMyDestinations(int tipo) const;
    // Writes the list of the kind to its own file ("MyDestinations.gwpt" or "Itinerary.gwpt") through a
    // temporary copy that replaces the old file only once complete: a failed save keeps the old file and
    // says why in error. True on success.
    bool SaveMyDestinations(int tipo, DString& error);
    void PrepareItinerary();
    // With cancelar: stops a running leg calculation of the itinerary. Without: checks the destinations of
    // the kind (the complaint goes to error) and starts the calculation of the legs on the routing thread
    // from the current position (else the newest history entry); the entries' times read -1 until their
    // leg is done, -2 for the first leg that failed.
    void RefreshItinerary(int tipo, DString& error, bool cancelar);
    // Starts navigation along the itinerary's stops (the viewer's Navega_Itinerario): the data set's
    // itinerary route through the stops, from the current position when automatic routing can lay the road
    // to the first stop. False without a viewer or without a stop with a position.
    bool Moving_Map_Goto_Itinerary();
    // Plans the route between two places (kind 0: the current position; 5: home) on the roads and replays
    // it as the simulated drive (the viewer's Simula_Ruta: the route "SimulatedRoute.rte", the pair kept in
    // the settings). False when either end has no position or no road route was found (the user is told).
    bool Simulate(const TGeoCode& desde, const TGeoCode& hasta);
    // The two places of the last simulation (kept in the settings); false when there was none.
    bool GetLastSimulateGeocodes(TGeoCode& desde, TGeoCode& hasta) const;
    // The viewer's route recalculation towards the current destination (Recalcula_Ruta); nothing without a
    // viewer.
    void RecalculaRutaRouting();
    // When the live position reads a device, its reading is stopped and started again through the viewer;
    // whether there was one.
    bool ReconnectGPS();
    // Whether a loaded map in use has a road network to route on. Carga_Mapa_Vectorial_Routing answers
    // the same: the maps the start-up and the automatic loading opened are the ones there are (the kind and
    // name are not looked at).
    bool HayMapasRutablesOnRoad() const;
    bool Carga_Mapa_Vectorial_Routing(int tipo, const char* nombre);
    // Navigation to a place or a waypoint: the place goes into the destination history and the current
    // mobile navigates to it.
    void Moving_Map_Goto_Geocode(const TGeoCode& geocode);
    void Moving_Map_Goto_Waypoint(TBaliza* baliza);
    // The current mobile's position in degrees; false (0, 0) without one.
    bool GetCoords(float& lon, float& lat) const;
    // The point reached from inicio along a course (radians clockwise from north) for a distance (metres)
    // on the sphere of radius 6371000 m, the longitude not wrapped (course_services.cpp). The result is
    // unset when the start is unset or the course or the distance is not a finite number.
    void GetPointByCourseAndDistance(const TPuntoCoord& inicio, TPuntoCoord& resultado, double rumbo,
                                     double distancia) const;
    // Opens the files through the viewer (fitting the view as zoom asks); true when something opened.
    bool Abre_Archivos(const VectorS<DString>& ficheros, const TPointIG* punto, int zoom);

    // ---- Address and POI searches over the loaded maps (geocode_services.cpp); nothing before Inicializa1 ----
    // Flags of Geocode_a_Coords: complete a known place; search around the query's own coordinate.
    static constexpr int kGeocodeCompleta = 1;
    static constexpr int kGeocodeCentroPropio = 8;
    // Flags of GetProximityPOIS: at once on the calling thread, only each map's "POIs" node, maps only.
    static constexpr int kPOIsAlMomento = 4;
    static constexpr int kPOIsSoloRaiz = 16;
    static constexpr int kPOIsSoloMapas = 32;
    // Addresses, places or POIs matching the query, appended to resultados (which takes them), with the
    // characters that may follow the typed text ("*" any). A query of kind 0 answers itself at the current
    // position. The query's map name (fuente) chooses the map; else every vector map in use is asked until
    // one finds something. The number of matches, which may exceed the results; 0 none.
    int Geocode_a_Coords(TGeoCode& query, VectorP<TGeoCode>& resultados, int flags, int n, DString& siguientes);
    // The geocode's coordinate from its address (the first completed match); false when none is found.
    bool ReCalcula_Coord_Geocode(TGeoCode& geocode);
    // The address at a point from the vector maps covering it (flags as the vector map's point query);
    // false when none is found.
    bool Coords_a_Geocode(const TPuntoCoord& punto, float radio, TGeoCode& direccion, int flags, int reservado,
                          double escala, double rumbo);
    // The viewer's POI search (TVisor_Orvandal_Comun::Busca_POIs), at once with kPOIsAlMomento, else as a slow
    // process. Without a category: the category roots of the maps (each map's "POIs" layer, or its whole layer
    // set when it has none) into elementos. With one: the POIs of that layer around the centre (kind 0 the
    // current position, 1 the navigation's destination, 2 the geocode's coordinate; unset falls back to the
    // current position, then the middle of the view), nearest first, at most 50, into resultados. A map name
    // limits the maps ("/routingmap" the routing map). Always true.
    bool GetProximityPOIS(int flags, TElementoGPS* categoria, int centro, const TGeoCode& geocode, const char* mapa,
                          std::vector<TElementoGPS*>& elementos, VectorP<TGeoCode>& resultados);
    // The same with a category number, carried by a temporary layer.
    bool GetProximityPOIS(int flags, int32_t categoria, int centro, const TGeoCode& geocode, const char* mapa,
                          std::vector<TElementoGPS*>& elementos, VectorP<TGeoCode>& resultados);
    // Frees the raster cells not in use, and the address indexes' cached blocks.
    void ClearRasterCache();
    void ClearGeocodeCache();

    // ---- Languages, texts, the 3D view, fields and training (language_services.cpp) ----
    int GetIdioma_Count() const;
    // The name of language n; the empty text when there is none.
    const char* GetIdioma_Name(int n) const;
    // Stores n in "General" / "num_idioma", then the viewer switches language.
    void CambiaIdioma(int n);
    int IsCodePage_RigtToLeft(int codepage) const;
    const char* NomCurtIdioma2() const;
    void Sustituye_Id_Idioma(DString& texto) const;
    void GetExtraVersionInfo(DString& texto) const { texto = ""; }
    // Command 269 with the mode number as its text.
    void Set3DMode(int modo);
    bool IsReal3DPosible() const;
    // Whether the speed-radar bar is shown; refreshes the viewer's record of it (the viewer's SpeedGadget).
    bool SpeedRadarBar_Visible();
    // One line to the program log; marca as the log's time-stamp flag.
    void RegistraGPS2(DString texto, bool marca);
    // A global field of the viewer, with the options {si, con_unidad, false, true, false}.
    bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool si, bool con_unidad);
    // The element after the given one (by paso).
    TElementoGPS* ElementoGPS_Siguiente_Elem(TElementoGPS* elemento, int paso);
    // Whether the element has neighbours to step to: its "position/count" among its siblings appended to the
    // text and whether a previous and a next one exist; false (flags cleared) without them.
    bool ElementoGPS_Siguientes_Info(TElementoGPS* elemento, DString& texto, bool& anterior, bool& siguiente);
    // A property page's write of a field: the element's own write; false with its error text when it refused.
    bool Modifica_Campo_Global3(TElementoGPS* elemento, TEnumCampo campo, const TValCampo& valor, DString& error);
    // The setting that holds the data fields of the current mobile's training mode (no training: the free
    // mode's); null without mobiles or for an unknown mode.
    TstringConfig* GetTrainingConfig() const;

    // ---- Periodic work (periodic_work.cpp): the program's periodic check calls these ----
    // Below this much available memory the memory report is written (and at every check from then on).
    static constexpr uint64_t kMemoriaBajaBytes = 3145728;
    // The memory is checked every this many beats; the trip totals are stored this often.
    static constexpr uint32_t kLatidosMemoria = 128;
    static constexpr uint32_t kIntervaloTotalesMs = 60000;
    // One housekeeping beat: the device viewer's timer step, the trip totals, the memory report, the
    // purge of the data set's delayed deletions. A beat that starts inside another does nothing.
    void OnTimerBeat();
    // The screen step of the periodic check: false with the video power flag set, otherwise the device
    // viewer's screen policy (whether it ran).
    bool Actu_Pantalla();
    // With "GravarTrack_MovingMap" 1, checks the live position's field alarms against the current mobile.
    void Comprobar_Alarmas();
    // The live position's field alarms (made and loaded on first use).
    TListaAlarmas& Alarmas();
    // Beats completed since the library loaded, and whether the memory report was written once.
    static uint32_t LatidosCompletados();
    static bool MemoriaBajaVista();

    TVisor_OrvandalDuvari* Visor() const { return visor_; }
    TDatos_Orvandal_Duvari* Datos() const { return datos_; }
    bool VideoPower() const { return video_power_; }
    void* VentanaApp() const { return ventana_app_; }

    // The engine's one interface object (null outside its life).
    static TOrvandalEngineInterface* Instancia();

    // The available memory, virtual and physical, in bytes (the system's unless a test gives its own).
    using TLectorMemoria = void (*)(uint64_t& virtual_disponible, uint64_t& fisica_disponible);
    static void SetLectorMemoria(TLectorMemoria lector);

private:
    // The program-wide warning receiver: posts the text to the viewer for the user.
    static void sdOnWarningRel(void* usuario, int codigo, const char* texto, int tipo);
    void Memoria_Cache_Raster();
    void Vision_Nocturna_Automatica();

    TVisor_OrvandalDuvari* visor_ = nullptr;  // owned
    TDatos_Orvandal_Duvari* datos_ = nullptr; // owned
    TConfig* config_;                         // the engine's table
    TTamanyosInterfaz tamanyos_;
    bool video_power_ = false;
    std::unique_ptr<TListaAlarmas> alarmas_;
    void* ventana_app_ = nullptr;
    void* recursos_ = nullptr; // handle of the resources library
    bool registro_avisos_ = false;
    // Route planning and itinerary legs (destination_services.cpp): made at the first need.
    TPlanificadorRutas* Planificador() const;
    mutable std::unique_ptr<TPlanificadorRutas> planificador_;
    std::vector<TPuntoCoord> paradas_calculadas_; // the stops of the last leg calculation started
};
