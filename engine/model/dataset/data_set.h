// TDatos_Orvandal, the data set: the one object that owns every loaded data element of the engine (maps,
// track, waypoint, POI and route files, relief layers, the fleet, photos, element sets, the online
// services' objects) and the GPS event sink; creates elements by type code; adds and removes them; tells
// the viewer and the engine interface which loaded object an element is or belongs to; and carries the
// application's message-box and alert-popup callbacks. The engine interface creates the one instance,
// always the device variant TDatos_Orvandal_Duvari (device_data_set.h), and deletes it at shutdown.
//
// Element tree: the loaded-elements node hangs under the parent given to the constructor; the map set
// and the track, waypoint and route collections hang under that node. The collections keep two lists
// (file_collection.h): what they own and every file in order (also the members of element sets);
// every count, list and search walks the second. Neighbours from higher subsystems are made through
// the creators of data_set_neighbours.h. Everything here runs on the user-interface thread; the data
// set takes no lock of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/dstring.h"
#include "base/file_name.h"
#include "geodesy/point.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/elements/element.h"
#include "model/elements/element_lifetime.h"
#include "model/elements/element_set.h"
#include "model/dataset/file_collection.h"
#include "model/dataset/gps_events.h"
#include "model/interfaces/gps_transfers.h"
#include "model/dataset/loaded_elements.h"

class IDCcoord;
class TCallbackOrvan;
struct TPointIG;
class TMonitorProc;

class TDatos_Orvandal {
public:
    // The application's message box: (context, text, caption, flags, a, continuation) -> button.
    using TFuncMessageBox = int (*)(void* contexto, const char* texto, const char* titulo, uint32_t flags, int a,
                                    TCallbackOrvan* continuacion);
    // The application's alert pop-up: (context, three texts, an integer) -> integer.
    using TFuncAlertPopup = int (*)(void* contexto, const char* a, const char* b, const char* c, int d);
    // Called when a replayed track reaches a new point or changes speed: the point index, the position
    // record and the speed (m/s); set by the viewer.
    using TFuncReplay = void (*)(void* contexto, int indice, const TPosicionTrack& posicion, float velocidad);

    // Texts of Crea_Elemento_Fichero's failures.
    static constexpr const char* kErrorCrea = "Fallo en DatosC->CreaElementoGPS";
    static constexpr const char* kErrorAnyade = "Fallo en  DatosC->Anyade_Objeto";

    // The whole tree hangs under padre (the viewer's element part).
    explicit TDatos_Orvandal(TElementoGPS* padre);
    virtual ~TDatos_Orvandal();
    TDatos_Orvandal(const TDatos_Orvandal&) = delete;
    TDatos_Orvandal& operator=(const TDatos_Orvandal&) = delete;

    // ---- Virtual operations ----
    // Logs and shows a message through the callback (the system box without one); see MENSAJE_SIN_CAJA.
    virtual int MessageBox(const char* texto, const char* titulo, uint32_t flags, int a = 0,
                           TCallbackOrvan* continuacion = nullptr);
    virtual int AlertPopup(const char* a, const char* b, const char* c, int d);
    // After data were added: the view recomputes the rectangle of all data.
    virtual int Actu_Rect_Datos(int a, int b) = 0;
    virtual void Repinta(int a, int b) = 0;
    virtual void Repinta2(int a, int b) = 0;
    // The map scale ratio and the metres per pixel of the view.
    virtual double GetEscala() { return 1.0; }
    virtual double GetMetrosPixel() { return 1.0; }
    // Whether the element is part of the loaded data (never null, never the POI collection itself).
    virtual bool ContainsElement(const TElementoGPS* elemento) const;
    // An external command the data set's own vocabulary does not know; false.
    virtual bool EjecutaComandoApiExtra(const char* /*comando*/, DString& /*respuesta*/) { return false; }

    // ---- Making and adding elements ----
    // A new element of the type code under the parent (may be null), by the registered makers: 0
    // track, 1 route, 2 waypoint, 3 waypoint list, 6 relief layer, 7 polyline, 35 photo folder, 36
    // photo, 73 attached file. Every other code (maps among them) gives null.
    static TElementoGPS* CreaElementoGPS(int tipo, TElementoGPS* padre);
    // Adds an element to the collection of its type; false (the caller keeps it) for a type without a
    // collection or an element of the wrong class. The error text is touched only by the map set.
    bool Anyade_Objeto(TElementoGPS* elemento, DString& error);
    // Creates an element of the type, reads the file into it and adds it; null with the error text
    // when any step fails (the half-built element is deleted). A read error text is kept.
    TElementoGPS* Crea_Elemento_Fichero(int tipo, const TStringNomFitx& fichero, const char* opciones, DString& error,
                                        TMonitorProc* monitor);
    // Lists the members of an element set in the collections' file lists (the set keeps owning them).
    void Registra_Conjunto(TElementoGPS* conjunto);
    // Removes an element (or the members of a set) from the collections without deleting it.
    bool Desregistra_Elemento(TElementoGPS* elemento);
    // Appends a waypoint list unless one with the same file name is there (then false).
    bool AddWaypointListIfNew(TElementoGPS* lista);
    // Parks an element for its late deletion (the viewer's GarbageDelete); false for null.
    bool Aparca(TElementoGPS* elemento) { return garbage_.Aparca(elemento); }

    // ---- Opening and saving files (data_opening.cpp) ----
    // The option that keeps a newly opened map out of the map index.
    static constexpr const char* kOpcionSinIndice = "/noindex";
    // Opens a map file into the map set (under the map index's name for it when the name fails); null
    // with the first read's error text when it cannot be read or added. Reports "MapOpened".
    TElementoGPS* Abrir_Archivo_Chart(const TStringNomFitx& fichero, DString& error, int argumento,
                                      const char* opciones);
    // Brings a loaded map forward and reloads a tiled multi-layer one.
    void Reactiva_Mapa(TElementoGPS* elemento);
    // Opens a GPX, KML, KMZ, TCX or CRS file: a file of one element gives that element (named after
    // the file, unmodified, added to its collection); a file of several gives a new element set holding
    // them. Null with the error text when nothing could be read or added.
    TElementoGPS* Abre_Fichero_XML(const TStringNomFitx& fichero, DString& error, int32_t argumento_lector = 0,
                                   int argumento = 0);
    // The track log kept in the file: the loaded one with that name, or a new one (read from the file
    // when it exists) that is added to the track collection, with anyadido set.
    TElementoGPS* GetTrackLog(const TStringNomFitx& fichero, bool& anyadido);
    // Renames the element's file to nuevo (name and extension; a file of its own keeps its extension
    // when nuevo has none). An existing target is replaced only on the user's yes.
    bool Renombra_Fichero(TElementoGPS* elemento, const char* nuevo);
    // Appends the loaded waypoint lists, tracks (not track logs), routes and maps that are modified.
    void GetElemParaGuardar(TVectorElementosGPS& elementos);
    // Saves the elements through the element saver: one by one (asking names, stopping at the first
    // failure) or all as one slow process.
    bool Guarda_Elementos(TVectorElementosGPS& elementos, bool uno_a_uno);
    // Saves the modified elements marked for automatic saving (flag bit 1); false with none.
    bool Guarda_Elementos_autoguardar();
    // Drops the loaded files that no longer exist on disk (a storage card went).
    void Quita_Ficheros_Perdidos();
    // Forgets the cached folder listings of the track, waypoint and route collections.
    void Vacia_Listas_Carpetas();
    // Who forgets those listings: the folder managers register here (none: nothing to forget).
    using TFuncVaciaListas = void (*)(void* contexto, TDatos_Orvandal* datos);
    void SetVaciaListasCarpetas(TFuncVaciaListas funcion, void* contexto) {
        funcion_vacia_listas_ = funcion;
        contexto_vacia_listas_ = contexto;
    }

    // ---- Callbacks ----
    // Also hands the pair to the element saver for its own questions.
    void SetCallbackMessageBox(TFuncMessageBox funcion, void* contexto);
    void SetCallBackAlertPopup(TFuncAlertPopup funcion, void* contexto);
    void SetCallbackReplay(TFuncReplay funcion, void* contexto);

    // ---- Lookups (null when nothing matches) ----
    TElementoGPS* TrackOfElement(const TElementoGPS* elemento) const;
    TElementoGPS* RouteOfElement(const TElementoGPS* elemento) const;
    TElementoGPS* TrackOrRouteOfElement(const TElementoGPS* elemento) const;
    // The element when it is a loaded waypoint list (or one inside an element set).
    TElementoGPS* LoadedElement(const TElementoGPS* elemento) const;
    // The waypoint when it lies in a loaded list, route or track (or an element set).
    TElementoGPS* WaypointListOfElement(const TElementoGPS* baliza) const;
    TElementoGPS* ReliefOfElement(const TElementoGPS* elemento) const;
    TElementoGPS* Busca_Elemento(const TElementoGPS* elemento) const;
    TElementoGPS* Busca_Elemento_O_Relieve(const TElementoGPS* elemento) const;
    TElementoGPS* MobileOfElement(const TElementoGPS* elemento) const;
    // Maps, relief layers, tracks, waypoint lists, routes, photos, element sets, in that order.
    TElementoGPS* Busca_Por_Fichero(const TStringNomFitx& fichero) const;
    // The waypoint collection's working list; a message that comes with it is shown.
    TElementoGPS* GetBalizasActual();

    // ---- Collections ----
    // Appends the tracks (0), routes (1) or waypoint lists (3) of the collections and element sets.
    void CollectElementsOfType(TVectorElementosGPS& v, int tipo) const;
    void CollectTracks(TVectorElementosGPS& v) const;
    // The files of a visible collection: kind 0 tracks, 1 routes, 3 waypoint lists.
    void CollectShown(int tipo, TVectorElementosGPS& v) const;
    void Cambia_Datums_Todo(int desde, int hasta);
    // Grows the extent by the data the "Vistas"/"Centrar_*" settings name (all of it when
    // solo_configurado is false), then the element sets, photos and fleet; an extent still empty
    // takes the unfiltered pass, then the relief layers and waypoint lists; a tiny one gets a margin.
    void Incre_Extremos(TRectCoord& rect, bool solo_configurado);
    // Names the collections in the current language (after the viewer took the data set).
    void Actualiza_Textos();

    // ---- Map queries (data_set_queries.cpp) ----
    // The route under a tapped screen point: a point of any visible route within the pick tolerance
    // beats every leg (points are searched over all routes first); else the nearest straight leg.
    // mejor is the distance in screen pixels (-1 none); the point or leg index is -1 when the other
    // one answered. Null when nothing is near.
    TElementoGPS* Busca_Punto_Ruta(const TPuntoCoord& lugar, float& mejor, int& indice_punto, const TPointIG& pantalla,
                                   int& indice_tramo, IDCcoord& dc);
    // The waypoint of a loaded list within the pick tolerance of the screen point; null when none.
    TElementoGPS* Busca_Baliza(const TPointIG& pantalla, const TPuntoCoord& lugar, float& mejor, IDCcoord& dc);
    // The outline of an indexed map under the screen point: index -1 and distance -1 when none is
    // near or the outlines are not drawn ("Mapa"/"Pintar_RecuadrosMapas").
    void Busca_Marco_Mapa(const TPointIG& pantalla, float& mejor, int& indice, IDCcoord& dc);
    // The outlines of the indexed maps inside "Directorios"/"Dir_Mapas_Marcos" (all when it is empty), when
    // the context has a projection, "Mapa"/"Pintar_RecuadrosMapas" is on and the index is not being rebuilt.
    void Pinta_Marcos_Mapas(IDCcoord& dc);
    // The address of a place from the map set (a new geocoding result the caller owns); null when there
    // is none, and when the search fails (warning 12001).
    static constexpr int kWarningGeocode = 12001;
    TElementoGPS* Coords_a_Geocode(const TPuntoCoord& lugar);
    // Bit 0: the routing map has address data; bit 1: a relief layer is loaded.
    static constexpr uint32_t kGeocodingDirecciones = 1u << 0;
    static constexpr uint32_t kGeocodingRelieve = 1u << 1;
    uint32_t GetAdvGeocodingCaps() const;
    // The countries of the map index with the position of "Mapa"/"DefaultCountry" among them; when it
    // is not there the position is -1 and the setting is emptied. False for an empty list.
    bool GetCountryList(std::vector<DString>& lista, int& posicion);
    // The language's on-screen keyboard layout and writing direction; the routing map's keyboard
    // (none loaded yet: the built-in country layouts).
    const char16_t* GetKeyboard();
    const char16_t* GetCountryMapKeyboard();
    bool IsRightToLeft() const;

    // ---- Proximity alarms (data_set_queries.cpp) ----
    // The waypoint whose proximity alarm covers the place (its radius plus margen metres), with the
    // distance in metres: a POI first (under "TiempoReal"/"PlayRADAR_alert"), else the current mobile's
    // navigation target, else a point of the waypoint lists; null when none.
    TElementoGPS* Baliza_Alarma_En(const TPuntoCoord& lugar, float margen, float& distancia);
    // The same search collecting: a POI found ends it; then the fleet's target; then the points of the
    // waypoint lists (every list under "TiempoReal"/"InfoCurrentMultiple", else the first that has
    // any). True when the list is not empty; distancia is the first one's.
    bool Balizas_Alarma_En(const TPuntoCoord& lugar, float margen, float& distancia, TVectorElementosGPS& lista);

    // ---- Altitudes from the relief layers (data_set_queries.cpp) ----
    // Altitudes at or below these count as missing: a relief answer for a track point, a waypoint.
    static constexpr float kSinAlturaTrack = -998.0f;
    static constexpr float kSinAlturaBaliza = -9998.0f;
    // The index of the relief layer that gives an altitude at the place (visible layers only unless
    // todas), also stored in indice; -1 when none.
    int RelieveEnPunto(const TPuntoCoord& lugar, bool todas, int& indice);
    // The altitude of the place from the first relief layer that has one; defecto when none does.
    // con_progreso marks the long queries of whole tracks (the level asked of the layers is extra).
    float Altura_DEM(const TPuntoCoord& lugar, bool con_progreso, float defecto, float extra);
    // Gives every point of the loaded track that is or holds the element the relief altitude where
    // there is one, marks the track modified when asked, and recalculates it either way. True with the
    // text {I117} when some point got an altitude; false with {H1191} otherwise (also with no track).
    bool Alturas_Track_DEM(TElementoGPS* elemento, DString& texto, bool marca_modificado);
    // The same for the points of a waypoint list; the list is marked modified when one changed.
    bool Alturas_Balizas_DEM(TElementoGPS* lista);

    // ---- Track replay (track_replay.cpp) ----
    // Replayed seconds per real second: "Play"/"Velocidad" over the speed divisor, 20 times faster
    // while winding (negative when rewinding), 0 while paused.
    float VelocidadAnimacion() const;
    // The replayed track or route; one that is no longer loaded is forgotten first.
    TElementoGPS* GetAnimationTrack();
    // The replay mobile of the replayed element (got or created by the fleet); with todos, every loaded
    // track gets its replay mobile and the replayed one becomes the fleet's current mobile.
    TElementoGPS* Prepara_Animacion(bool todos);
    // One tick of the viewer's timer for a replay mobile: advances the replay clock by the elapsed
    // milliseconds and fills the fix with the element's position at the new time. The fix goes to the
    // simulated serial input when the first GPS port is the simulated one; else fix_listo and actualiza
    // are set and the caller takes the fix as the mobile's live position. A replayed route that has
    // passed its end stops (actualiza set, false); a track starts again. False when paused or when the
    // mobile replays nothing (every replay is stopped then).
    bool Ev_Timer_Animador(TElementoGPS* movil, int ms, bool& actualiza, TPosicionTrack& fix, bool& fix_listo);

    // ---- External interface (external_commands.cpp) ----
    // Answers a query of the external interface: the word before the first "," chooses the question,
    // the rest is its argument. An unknown word goes to EjecutaComandoApiExtra, then answers
    // "Error:Wrong command". Returns the reply's text.
    const char* EjecutaComandoApi(const char* consulta, DString& respuesta);
    // A numbered external command that concerns the data set: 12 adds, 13 deletes and 16 moves a
    // waypoint of the current list, 18 shows a message box, 25 closes the main window, 31 gives a
    // mobile of the fleet an icon. Unknown numbers and malformed arguments do nothing. No reply.
    void Ejecuta_Comando_Externo(int numero, const char* argumento);
    // Who closes the application's main window for command 25 (the application registers it).
    using TFuncCierraVentana = void (*)(void* contexto);
    void SetCallbackCierraVentana(TFuncCierraVentana funcion, void* contexto) {
        funcion_cierra_ = funcion;
        contexto_cierra_ = contexto;
    }

    // ---- The data set's own fields (data_set_fields.cpp) ----
    // Where free memory and the battery state are read (the system's by default; tests set exact ones).
    struct TFuentesSistema {
        uint64_t (*memoria_libre)() = nullptr;                // free physical memory in bytes
        bool (*bateria)(bool& ac, int& porcentaje) = nullptr; // false when the state cannot be read
        uint64_t (*memoria_proceso)() = nullptr;              // memory the process holds, bytes
    };
    void SetFuentesSistema(const TFuentesSistema& fuentes) { fuentes_ = fuentes; }
    // Fills the value of a field the data set itself answers (free memory, battery, view scale, memory
    // in use, the map set's and the fleet's fields, the data position's coordinates and altitude);
    // false for any other field.
    bool Retorna_Val_Campo(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params);

    // ---- State ----
    bool IsEmpty() const;
    // Only the default empty waypoint list is loaded.
    bool OnlyDefaultData() const;
    bool HasAltitudeData() const;
    bool HasPhotos() const;
    unsigned MemoriaUsada() const;

    // ---- Members other subsystems reach ----
    TCjtoChartsBase& Mapas() const { return *mapas_; }
    TListaFicheros& Tracks() const { return *tracks_; }
    TListaFicheros& Balizas() const { return *balizas_; }
    TListaFicheros& POIs() const { return *pois_; }
    TListaFicheros& Rutas() const { return *rutas_; }
    TRelieves& Relieves() { return relieves_; }
    const TRelieves& Relieves() const { return relieves_; }
    TControlFlotaBase& Flota() const { return *flota_; }
    TConjuntoElemsGPS& Conjuntos() { return conjuntos_; }
    const TConjuntoElemsGPS& Conjuntos() const { return conjuntos_; }
    TCjtoFotosBase* Fotos() const { return fotos_.get(); }
    TElementoGPS& Indice() const { return *indice_; }
    TElementoGPS& ListaPOIsInfo() const { return *lista_pois_info_; }
    TDatosNavigationPreview& NavigationPreview() { return preview_; }
    TLoadedElements* LoadedElements() const { return cargados_.get(); }
    TGarbage_TElementoGPS& Garbage() { return garbage_; }
    TEventoGPSb* EventoGPS() const { return evento_.get(); }
    // The element list that other subsystems fill; its items count as part of the data set.
    TVectorElementosGPS& Elementos() { return elementos_; }
    // Tracks and routes that other subsystems fill (owned).
    TVectorElementosGPS& TracksRutas() { return tracks_rutas_; }
    // The point whose coordinates the data set's own fields report.
    TPuntoCoord posicion;

    // Owned services the viewer and the engine's initialisation hand over (null: none).
    TElementoGPS* Friends() const { return friends_.get(); }
    void SetFriends(std::unique_ptr<TElementoGPS> friends) { friends_ = std::move(friends); }
    TElementoGPS* RemoteData() const { return remote_.get(); }
    void SetRemoteData(std::unique_ptr<TElementoGPS> remoto) { remote_ = std::move(remoto); }
    void SetBanners(std::unique_ptr<InAppAdsControllerBase> banners) { banners_ = std::move(banners); }
    void SetReportadorUso(std::unique_ptr<TReportadorUsoBase> r) { reportador_ = std::move(r); }
    // The usage-event reporter; null when none was installed.
    TReportadorUsoBase* ReportadorUso() const { return reportador_.get(); }
    // Reports the usage event "FTPServerStarted".
    void StatusInformationFTPServerStarted();
    // Reports the usage event "MySarvikRegistration" (a new web account).
    void ReportaEvento_Registration();

    // The one data set, for the coordinate form's address lookups; null when none exists.
    static TDatos_Orvandal* Instancia();

    // The replay state of the track replay timer.
    struct TEstadoReplay {
        double tiempo = 0.0; // seconds since 1970
        bool pausado = false;
        bool rebobina = false;
        bool avanza = false;
        TElementoGPS* elemento = nullptr; // the replayed track or route, not owned
        float divisor = 1.0f;
    };
    TEstadoReplay replay;

protected:
    // Gives the base's sink (the device variant installs its window's).
    void SetEventoGPS(std::unique_ptr<TEventoGPSb> evento) { evento_ = std::move(evento); }
    void BorraEventoGPS() { evento_.reset(); }

private:
    // The data set's bare element of type 255 without parent.
    class TElementoVacio : public TElementoGPS {
    public:
        TElementoVacio() : TElementoGPS(OBJ_SINGLETON, nullptr) {}
    };

    bool EnConjuntos(const TElementoGPS* elemento) const { return conjuntos_.Busca_Elemento_GPS(elemento); }
    static int MensajeSaver(void* contexto, const char* texto, const char* titulo, uint32_t tipo, int, int);

    // Members in the order they are built; the destructor releases the owned ones in its own order.
    std::unique_ptr<TCjtoChartsBase> mapas_;
    std::unique_ptr<TListaFicheros> tracks_;
    std::unique_ptr<TListaFicheros> balizas_;
    std::unique_ptr<TListaFicheros> pois_;
    std::unique_ptr<TListaFicheros> rutas_;
    std::unique_ptr<TEventoGPSb> evento_;
    TRelieves relieves_;
    std::unique_ptr<TControlFlotaBase> flota_;
    TConjuntoElemsGPS conjuntos_;
    std::unique_ptr<TCjtoFotosBase> fotos_;
    std::unique_ptr<TElementoGPS> friends_;
    std::unique_ptr<TElementoGPS> remote_;
    std::unique_ptr<InAppAdsControllerBase> banners_;
    std::unique_ptr<TElementoGPS> indice_;
    TElementoVacio vacio_;
    std::unique_ptr<TElementoGPS> lista_pois_info_;
    TDatosNavigationPreview preview_;
    std::unique_ptr<TLoadedElements> cargados_;
    std::unique_ptr<TReportadorUsoBase> reportador_;
    TVectorElementosGPS tracks_rutas_{3, 3, true};
    TVectorElementosGPS elementos_{3, 3, true};
    TGarbage_TElementoGPS garbage_;

    TFuncReplay funcion_replay_ = nullptr;
    void* contexto_replay_ = nullptr;
    TFuncMessageBox funcion_mensaje_ = nullptr;
    void* contexto_mensaje_ = nullptr;
    TFuncAlertPopup funcion_alerta_ = nullptr;
    void* contexto_alerta_ = nullptr;
    TFuncVaciaListas funcion_vacia_listas_ = nullptr;
    void* contexto_vacia_listas_ = nullptr;
    TFuentesSistema fuentes_;
    TFuncCierraVentana funcion_cierra_ = nullptr;
    void* contexto_cierra_ = nullptr;

public:
    // ---- GPS transfers, position sources and mail (gps_transfers.cpp) ----
    // Sends the first visible waypoint list (else the first list); a list without points is told to
    // the user instead. Answers the transfer's result, or the message's.
    int Envia_Balizas_GPS();
    // Sends the loaded tracks in one job, asking first when there are several; 0 when nothing went.
    int Envia_Tracks_GPS();
    // Sends the loaded routes one by one, asking first when there are several; the last answer.
    int Envia_Rutas_GPS();
    int Envia_Ruta_GPS(TElementoGPS* ruta);
    // Identifies the receiver and shows what it said; always 0.
    int Identifica_GPS();
    // Mails the file with the subject "Orvandal Files"; a failure shows the sender's error text.
    bool Envia_Por_Mail(const char* fichero);
    // Stops the position source of the kind when it runs; else (after the link check when inicia is
    // set and sin_comprobar is not) starts it with the GPS event sink, or with inicia false only clears
    // the fleet's pending choice.
    void Conmuta_Movil(int opciones_fuente, bool inicia, IDCcoord* opciones_parada, bool sin_comprobar, int tipo);
    // The transfer jobs: the registered maker's (made on first use), or the ones a test sets.
    TTrabajosGPS* TrabajosGPS();
    void SetTrabajosGPS(std::unique_ptr<TTrabajosGPS> trabajos) { trabajos_gps_ = std::move(trabajos); }

    // ---- Conversions (route_conversion.cpp) ----
    // A new modified route, owned by the route collection, built from the element's points by the
    // route builder; null when no route can be made.
    TElementoGPS* Crea_Ruta_De(TElementoGPS* elemento, int modo, int n, int otra);
    // Replaces the track's points by points made from the route (see route_conversion.cpp); false,
    // nothing changed, when either is not what it should be.
    bool Convierte_Ruta_A_Track(TElementoGPS* ruta, TElementoGPS* track);

private:
    std::unique_ptr<TTrabajosGPS> trabajos_gps_;
};
