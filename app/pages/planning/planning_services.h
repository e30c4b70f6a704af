// What the location source chooser, the route planning page and the itinerary editor ask of the engine (the
// routable maps, the simulation of a route, the destination lists and the itinerary's legs, a new waypoint
// for typed coordinates), and the one way they read the place a picker page handed back. A table of calls
// that tests replace; the default table answers through the application's engine interface. UI thread only.
#pragma once

#include "base/dstring.h"

class TElementoGPS;
class TGeoCode;
class TListaGeoCodes;
class TPDAUIEngineElementPage;
class TSarvikApp;

struct TServiciosPlanificacion {
    // Whether a vector map with a road network is available (the chooser's address and POI rows).
    bool (*mapaRouting)(TSarvikApp& app) = nullptr;
    // Whether a loaded map allows road routing (the route planning page's sources).
    bool (*hayMapasRutables)(TSarvikApp& app) = nullptr;
    bool (*simula)(TSarvikApp& app, const TGeoCode& from, const TGeoCode& to) = nullptr;
    // The pair of the last simulation; false when there was none.
    bool (*ultimaSimulacion)(TSarvikApp& app, TGeoCode& from, TGeoCode& to) = nullptr;
    // The engine's destination list of a kind (0 favourites, 1 the itinerary); null without an engine.
    TListaGeoCodes* (*destinos)(TSarvikApp& app, int kind) = nullptr;
    // Saves the list of the kind; false with the reason in error.
    bool (*guardaDestinos)(TSarvikApp& app, int kind, DString& error) = nullptr;
    // Starts (cancel false) or stops (cancel true) the itinerary's leg calculation; a complaint in error.
    void (*refrescaItinerario)(TSarvikApp& app, int kind, DString& error, bool cancel) = nullptr;
    // Starts navigation along the itinerary.
    bool (*navegaItinerario)(TSarvikApp& app) = nullptr;
    // A new waypoint element (type 2) owned by the caller; null when none can be made.
    TElementoGPS* (*nuevaBaliza)(TSarvikApp& app) = nullptr;
    // The collection of waypoint files of the data set; null without one.
    TElementoGPS* (*coleccionBalizas)(TSarvikApp& app) = nullptr;
};
void SetServiciosPlanificacion(const TServiciosPlanificacion* servicios);
const TServiciosPlanificacion& ServiciosPlanificacion();

// The place a picker page chose, read from the page that just closed with 1 (the sender of its close
// command); null for a page that hands no place back. The address search, POI, POI name, location source,
// map point, course and distance, recent and favourite destination pages are known; other pickers register
// their reader by class name.
using TLectorLugar = const TGeoCode* (*)(TPDAUIEngineElementPage* page);
void RegistraLectorLugar(const char* pageClass, TLectorLugar reader);
const TGeoCode* LugarDePagina(TPDAUIEngineElementPage* page);
