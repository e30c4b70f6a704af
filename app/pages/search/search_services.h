// What the address and POI search pages ask of the engine (address and name searches, POIs around a point,
// the country list, the mode actions) and the small pieces they share: the recent-city entries, the second
// line of a result row and the distance text. A table of calls that tests replace; the default table
// answers through the application's engine interface. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/dstring.h"
#include "base/vectors.h"

class TElementoGPS;
class TGeoCode;
class TPDAUIEngine;
class TPDAUIEngineElementPage;
class TPuntoCoord;
class TSarvikApp;
class TVisor_OrvandalDuvari;

struct TServiciosBusqueda {
    // Matching places for the query into the owning vector; the number of matches (0 none) and the
    // characters that may follow the typed text.
    int (*geocodeACoords)(TSarvikApp& app, TGeoCode& query, VectorP<TGeoCode>& results, int flags, int count,
                          DString& next) = nullptr;
    // The geocode's coordinate from its address; false when it cannot be found.
    bool (*reCalculaCoord)(TSarvikApp& app, TGeoCode& geocode) = nullptr;
    // The address at a point; false when none.
    bool (*coordsAGeocode)(TSarvikApp& app, const TPuntoCoord& point, TGeoCode& address) = nullptr;
    bool (*setDefaultCountry)(TSarvikApp& app, const char* country) = nullptr;
    // The keyboard layouts of the address map ("|" between them), UTF-8.
    DString (*tecladoPais)(TSarvikApp& app) = nullptr;
    int (*capacidades)(TSarvikApp& app) = nullptr;
    bool (*listaPaises)(TSarvikApp& app, std::vector<DString>& countries, int& current) = nullptr;
    // The mode actions: navigate to, make home, answer the engine's geocode question.
    void (*navegaA)(TSarvikApp& app, const TGeoCode& place) = nullptr;
    void (*fijaCasa)(TSarvikApp& app, const TGeoCode& place) = nullptr;
    void (*respondePregunta)(TSarvikApp& app, int result, TGeoCode& place) = nullptr;
    void (*liberaRaster)(TSarvikApp& app) = nullptr;
    void (*liberaGeocodes)(TSarvikApp& app) = nullptr;
    // POIs around a point by category element (null: the category roots) or by category number.
    bool (*poisCategoria)(TSarvikApp& app, int flags, TElementoGPS* category, int centre, const TGeoCode& reference,
                          const char* map, std::vector<TElementoGPS*>& found, VectorP<TGeoCode>& results) = nullptr;
    bool (*poisNumero)(TSarvikApp& app, int flags, int32_t category, int centre, const TGeoCode& reference,
                       const char* map, std::vector<TElementoGPS*>& found, VectorP<TGeoCode>& results) = nullptr;
    // The geocode of a kind (0 the position, 6 the navigation's destination); false when there is none.
    bool (*geocodeDeTipo)(TSarvikApp& app, TGeoCode& geocode, int kind) = nullptr;
    // Selects a copy of the place on the map; the copy belongs to this module and outlives the page.
    void (*seleccionaEnMapa)(TSarvikApp& app, const TGeoCode& place) = nullptr;
    // The place the location source chooser page accepted, or null (the chooser is another page's; until
    // it lands the placeholder page gives none).
    const TGeoCode* (*lugarElegido)(TPDAUIEngineElementPage* chooser) = nullptr;
    // Whether "Rutas"/"Show_Route_Overview" is on.
    bool (*vistaGeneralRuta)(TSarvikApp& app) = nullptr;
};
void SetServiciosBusqueda(const TServiciosBusqueda* servicios);
const TServiciosBusqueda& ServiciosBusqueda();
// What the default seleccionaEnMapa does with the viewer: it selects a copy of the place that this module
// keeps until a later selection has taken the viewer's pointer off it.
void SeleccionaCopiaEnVisor(TVisor_OrvandalDuvari& visor, const TGeoCode& place);

// ---- Recent cities: "country\city\index\postcode\district\region", or a city alone without "\".
// The geocode of one stored entry; false for an empty entry (parts past the sixth are ignored).
bool GeocodeDeEntradaReciente(const DString& entry, TGeoCode& geocode);
// The entry stored for a chosen city: the six parts with a country, else the city alone.
DString EntradaReciente(const TGeoCode& city);

// The distance in the user's units ("1.2 km"); empty for -1 (unknown).
DString TextoDistancia(double metres);
// The second line of a result row: the distance (when known), the info text and, with a match count above
// 1, "(count)", joined by ", ".
DString SegundaLinea(const TGeoCode& result, bool withMatchCount);
// The UTF-8 text of one character code; empty for codes that are no character (0, surrogates, beyond
// U+10FFFF).
std::string TextoDeCodigo(long code);
// The decimal code after "key" in a keyboard command; -1 when it is no whole number.
long CodigoDeTecla(const DString& command);
// Whether the loaded skin is one of the newer presentation (known by its name).
bool TercerDisenyo(const TPDAUIEngine* engine);
