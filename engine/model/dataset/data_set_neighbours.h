// What the data set (data_set.h) holds of the subsystems above this one, as the small bases it calls:
// the map set, the fleet of mobiles, the photo set, the banner controller and the usage reporter. Those
// subsystems make their own classes through the registries of model/interfaces/element_makers.h (the
// element factory by type code and the creators of the data set's embedded neighbours); until one has
// registered, the data set uses the bases here, which truthfully hold nothing. The bases derive from the
// element, so they lie with the data set, above the elements. All use is on the user-interface thread.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "base/file_name.h"
#include "geodesy/point.h"
#include "model/elements/element.h"
#include "model/interfaces/element_makers.h"
#include "model/interfaces/track_position.h"

class IDCcoord;
class TBaliza;
class TDatos_Orvandal;
class TGeoCode;
class TListaGeoCodes;
class TEventoGPSb;

// A map paint request, handed by the viewer to the map set, which gives the fields their meaning; the
// map set may leave a message for the caller in texto.
struct TParamsPintaMapas {
    bool flag1 = false;
    bool flag2 = false;
    int32_t numero1 = 0;
    bool flags3[3] = {true, true, true};
    int32_t numero2 = 2;
    int32_t numero3 = -1;
    int32_t numero4 = 255;
    int32_t numero5 = 0;
    DString texto;
};

// The set of loaded maps (type 25). The raster-map subsystem's TCjtoCharts derives from it
// (engine/maps fills it); this base holds no map, refuses to open one and answers as an empty set.
class TCjtoChartsBase : public TElementoGPS {
public:
    explicit TCjtoChartsBase(TElementoGPS* padre) : TElementoGPS(OBJ_MAPAS, padre) {}
    // Keeps the map, opens it and puts it among the maps in use; false with the error text when the
    // map cannot be opened (the caller still owns it then).
    virtual bool Anyade_Mapa(TElementoGPS* mapa, DString& error);
    // Brings the relief-layer set in line with the loaded maps.
    virtual void Sincroniza_Relieves() {}
    // No real map is loaded.
    virtual bool SinMapas() const { return true; }
    // Paints the maps in use into the view; the base paints nothing.
    virtual void Pinta_Mapas(IDCcoord& /*dc*/, TParamsPintaMapas& /*params*/) {}
    // The resolution value of the current map; 1.0 without one.
    virtual double ResolucionMapaActual() const { return 1.0; }
    // The loaded map that is the element or holds it; none.
    virtual TElementoGPS* Busca_Mapa(const TElementoGPS* /*elemento*/) const { return nullptr; }
    // The loaded map whose file name is the given one; none.
    virtual TElementoGPS* Busca_Mapa_Fichero(const TStringNomFitx& /*fichero*/) const { return nullptr; }
    // The map that owns a relief layer; none.
    virtual TElementoGPS* MapaDeRelieve(const TElementoGPS* /*relieve*/) const { return nullptr; }
    // A map in use carries elevation data.
    virtual bool TieneAltitud() const { return false; }
    virtual unsigned MemoriaMapas() const { return 0; }
    // Moves a loaded map to the front of the maps in use; nothing here.
    virtual void Activa_Mapa(TElementoGPS* /*mapa*/) {}
    // Reopens a map whose image is a tiled multi-layer raster; false (nothing done) otherwise.
    virtual bool Recarga_Multicapa(TElementoGPS* /*mapa*/) { return false; }
    // Removes a map from the set's lists, deleting it; false when it is not there.
    virtual bool Quita_Mapa(TElementoGPS* /*mapa*/) { return false; }
    // The loaded maps, in order.
    virtual int NumMapas() const { return 0; }
    virtual TElementoGPS* Mapa(int /*indice*/) const { return nullptr; }
    // The map index's file for a name it does not find as given (same main or companion name and
    // extension); false when the index has none.
    virtual bool BuscaFicheroMapa(TStringNomFitx& /*fichero*/) const { return false; }
    // Records a newly opened map file in the map index; nothing here.
    virtual void Indexa_Mapa(TElementoGPS* /*mapa*/, int /*argumento*/) {}
    // The map's identifier for usage reports; 0 when it has none.
    virtual int64_t IdMapa(const TElementoGPS* /*mapa*/) const { return 0; }
    // The detailed-route thread is computing a route; never here.
    virtual bool CalculandoDetallado() const { return false; }
    // The address of a place from the vector maps' address data, a new geocoding result (type of the
    // vector-map subsystem) that the caller owns; none here. May throw on damaged map data.
    virtual TElementoGPS* Coords_a_Geocode(const TPuntoCoord& /*lugar*/) { return nullptr; }

    // The relief-layer set and the map index, both the data set's (not owned).
    TElementoGPS* relieves = nullptr;
    TElementoGPS* indice = nullptr;
};

// The fleet of mobiles (the own live position, track replays, other devices). The GPS input
// subsystem's TControlFlota derives from it (engine/gps fills it); this base has no mobile and no
// position source.
class TControlFlotaBase : public TElementoGPS {
public:
    TControlFlotaBase(TElementoGPS* padre, TDatos_Orvandal* datos) : TElementoGPS(OBJ_SINGLETON, padre), datos(datos) {}
    // Some mobile is active.
    virtual bool EsActivo() const { return false; }
    // The GPS state code: 0 no source, 2 connecting, 3 not connected, 4 no fix, 5 a fix, 6 a replay.
    virtual int EstadoGPS() const { return 0; }
    // An element of the data is being deleted: whatever navigates towards it forgets it.
    virtual void Elemento_Destruido(const TElementoGPS* /*elemento*/) {}
    // Stops a position source kind (all when negative) and deactivates its mobiles.
    virtual void ParaFuente(int /*tipo*/) {}
    // Stops the real-time reader thread of a source kind (all when negative), waiting for it.
    virtual void ParaTiempoReal(int /*tipo*/, int /*bandera*/) {}
    // Whether the position source of the kind runs; none here.
    virtual bool FuenteActiva(int /*tipo*/) const { return false; }
    // Stops a position source kind with the caller's drawing context (the fleet redraws through it).
    virtual void ParaFuente(int tipo, IDCcoord* /*dc*/) { ParaFuente(tipo); }
    // Starts the position source of the kind, posting to the sink with the source options; with
    // inicia false only the pending choice of a source is cleared. False when nothing was started.
    virtual bool ActivaFuente(int /*tipo*/, TEventoGPSb* /*evento*/, int /*opciones*/, bool /*inicia*/) {
        return false;
    }
    // The mobile that is the element or whose track is the element; none.
    virtual TElementoGPS* MovilDeElemento(const TElementoGPS* /*elemento*/) const { return nullptr; }
    // The track of a mobile; none.
    virtual TElementoGPS* TrackDeMovil(const TElementoGPS* /*movil*/) const { return nullptr; }
    // Paints the mobiles on the map view; nothing here.
    virtual void PintaMoviles(IDCcoord& /*dc*/) {}
    // Answers the external interface's queries "2", "3" and "8" (the whole query text); false, reply
    // untouched, without mobiles.
    virtual bool ApiQuery(const char* /*consulta*/, DString& /*respuesta*/) { return false; }
    // The navigation target waypoints of the mobiles that have one.
    virtual void ObjetivosMoviles(TVectorElementosGPS& /*objetivos*/) const {}
    // The current mobile's navigation target when the place lies within its alarm radius (its own, or
    // the configured default when that is below 1), with the distance in metres; none here.
    virtual TElementoGPS* ObjetivoEnAlarma(const TPuntoCoord& /*lugar*/, float& /*distancia*/) const { return nullptr; }
    // The mobile with the name; none for an empty name or without mobiles.
    virtual TElementoGPS* MovilPorNombre(const char* /*nombre*/) const { return nullptr; }

    // ---- Track replays (the data set's replay timer drives them) ----
    // The replay mobile of an element: got or created when crear, else only looked up; none here.
    virtual TElementoGPS* MovilReplay(TElementoGPS* /*elemento*/, bool /*crear*/) { return nullptr; }
    // What a replay mobile keeps of its replay; null for every other mobile.
    virtual TEstadoMovilReplay* EstadoReplay(TElementoGPS* /*movil*/) { return nullptr; }
    // Stops every track replay.
    virtual void ParaAnimaciones() {}
    virtual TElementoGPS* MovilActual() const { return nullptr; }
    virtual void SetMovilActual(TElementoGPS* /*movil*/) {}
    // Stores the current mobile's trip totals in the settings; nothing without mobiles.
    virtual void GuardaTotales() {}
    // Whether a track replay animation runs; none here.
    virtual bool AnimacionActiva() const { return false; }
    // The current mobile's index in the fleet; -1 none.
    virtual int IndiceMovilActual() const { return -1; }
    // The mobile at an index; none outside the list.
    virtual TElementoGPS* MovilEnIndice(int /*indice*/) const { return nullptr; }
    // What the live position path reads of a mobile's latest fix: its position and course, and its source
    // kind (0 to 2 the port slots, 3 a track replay). False for no mobile.
    virtual bool FixMovil(TElementoGPS* /*movil*/, TPuntoCoord& /*punto*/, float& /*rumbo*/, int& /*fuente*/) {
        return false;
    }
    // The current mobile's position, on the road when it navigates an on-road route, else its last
    // position; false (point untouched) without a current mobile.
    virtual bool PosicionMovilActualCorregida(TPuntoCoord& /*punto*/) const { return false; }
    // Marks the mobile's latest fix as processed; true when it was not yet (its first processing).
    virtual bool MarcaFixProcesado(TElementoGPS* /*movil*/) { return false; }
    // Clears the mark, so that the latest fix is processed again.
    virtual void DesmarcaFixProcesado(TElementoGPS* /*movil*/) {}
    // The pending replay mobile that simulates the navigation; none.
    virtual TElementoGPS* MovilSimulacion() const { return nullptr; }
    // Starts the own mobile's navigation along an element from a point index (null: no target).
    virtual void IniciaNavegacion(TElementoGPS* /*elemento*/, int /*indice*/) {}
    // Updates a replay mobile's own values from the position record.
    virtual void ActualizaReplay(TElementoGPS* /*movil*/, const TPosicionTrack& /*posicion*/) {}
    // Hands a replayed fix to the simulated serial input (port kind -104) as an NMEA GGA sentence, which
    // the GPS reader then reads as if a receiver had sent it; false when there is no such input.
    virtual bool EnviaNMEASimulado(const TPosicionTrack& /*fix*/) { return false; }
    // The mobile's speed, metres per second; negative when unknown (always here).
    virtual float VelocidadMovil(const TElementoGPS* /*movil*/) const { return -1.0f; }
    // Whether the mobile at the index counts as stopped (its last fix slower than 1 m/s) with the time it
    // stopped at (seconds since 1970 on the device clock); false when moving, unknown or none.
    virtual bool ParadoDesde(int /*indice*/, double& /*desde*/) const { return false; }
    // Ends the current mobile's navigation (target and followed element); nothing here.
    virtual void ParaNavegacion() {}
    // The current mobile's goto waypoint when it is not one the mobile or the fleet holds itself (its current
    // target point, its home, the history destination); none here. SueltaBalizaGoto drops it (the mobile keeps
    // navigating without it).
    virtual TElementoGPS* BalizaGotoAjena() const { return nullptr; }
    virtual void SueltaBalizaGoto() {}
    // Marks the navigation as restarted and has the own and the simulation mobile compute their navigation
    // again; the simulation mobile's answer (1 computed, 0 failed or no such mobile); 0 here.
    virtual int ReiniciaNavegacion() { return 0; }

    // ---- Destinations (the engine interface, the navigate-to addresses and the external interface) ----
    // The destination history: adds a place (an entry within 50 m is updated and moved to the top
    // instead), its most recent entry as a geocode or as a waypoint; none here.
    virtual void AnyadeHistorico(const TGeoCode& /*geocode*/) {}
    virtual TGeoCode* GeocodeHistorico() { return nullptr; }
    virtual TBaliza* UltimoHistorico() { return nullptr; }
    virtual TListaGeoCodes* ListaHistorico() { return nullptr; }
    // Starts the current mobile's navigation to a waypoint; nothing here.
    virtual void IniciaNavegacionWaypoint(TBaliza* /*baliza*/) {}
    // The saved destinations of a kind (the itinerary for its kind), the home place, their saving; the
    // destination of the current navigation; the itinerary's preparation and check.
    virtual TListaGeoCodes* GetListaFavoritos(int /*tipo*/) { return nullptr; }
    virtual TGeoCode* GetHome() { return nullptr; }
    virtual void SetHome(const TGeoCode& /*geocode*/) {}
    virtual bool GuardaMisDestinos(DString& /*error*/) { return false; }
    virtual bool GeocodeDestino(TGeoCode& /*geocode*/) { return false; }
    virtual void PreparaItinerario() {}
    virtual void RefrescaItinerario(int /*tipo*/, DString& /*texto*/) {}
    // The training mode of the current mobile (or the first one): 0 or -1 none, else the mode's number;
    // false without mobiles.
    virtual bool ModoEntrenamiento(int& /*modo*/) const { return false; }
    // The current mobile sets its training and lap alarms anew from the settings (after the track-leg
    // settings changed); nothing without one.
    virtual void ReiniciaAlarmasEntrenamiento() {}

    TDatos_Orvandal* datos; // not owned
};

// The set of photo folders (type 34). The waypoint subsystem's TCjtoFotos derives from it (engine/
// waypoints fills it); this base keeps what it is given: geotagged photos (type 36) in its photo list
// and watched folders (type 35) in its folder list, both owned.
class TCjtoFotosBase : public TElementoGPS {
public:
    explicit TCjtoFotosBase(TElementoGPS* padre) : TElementoGPS(OBJ_FOTOS, padre) {}
    ~TCjtoFotosBase() override;
    // Adds a photo and makes it a child; false for anything else.
    virtual bool Anyade_Foto(TElementoGPS* foto);
    // Appends a photo folder and makes it a child; false for anything else.
    virtual bool Anyade_Carpeta(TElementoGPS* carpeta);
    int NumCarpetas() const { return carpetas_.Count(); }
    // The photo or folder with the file name; none.
    TElementoGPS* Busca_Por_Nombre(const TStringNomFitx& fichero) const;

    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    int TieneHijos() const override { return fotos_.Count() + carpetas_.Count(); }
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override;
    bool Incre_Extremos(TRectCoord& rect) override;
    // Takes a photo or folder of the lists out without destroying it; false when it is not there.
    bool Saca_Hijo(TElementoGPS* hijo) override;

protected:
    virtual bool EsFoto(const TElementoGPS* e) const { return e != nullptr && e->Tipo_Obj() == OBJ_FOTO; }
    virtual bool EsCarpeta(const TElementoGPS* e) const { return e != nullptr && e->Tipo_Obj() == OBJ_CARPETA_FOTOS; }

private:
    TVectorElementosGPS fotos_{10, 10, true};
    TVectorElementosGPS carpetas_{10, 10, true};
};

// The banner controller of the online services (engine/online fills it with InAppAdsController).
class InAppAdsControllerBase {
public:
    virtual ~InAppAdsControllerBase() = default;
    // Cancels the pending banner downloads; the data set calls it before deleting the controller.
    virtual void CancelDownload() = 0;
};

// The usage-event reporter (engine/online/usage_reports.h: TReportadorUso, installed by the engine interface):
// "MapOpened" with a small JSON text, "FTPServerStarted" without.
class TReportadorUsoBase {
public:
    virtual ~TReportadorUsoBase() = default;
    virtual void Reporta(const char* evento, const char* datos) = 0;
};
