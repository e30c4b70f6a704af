// TGeoCode: the one record every address and place search produces and consumes (an address, a place or
// POI, a saved destination, home, a point taken from a waypoint), always with a coordinate. The address
// index and the POI searches of vector maps fill it; the viewer, the engine interface and the search
// pages read it. Geocode lists ("gwpt" files) are TListaGeoCodes in vectormaps/geocode_list.h.
//
// "wptg" line: one geocode, every field followed by "|":
//   0 coordinate (degrees, " " between) | 1 kind | 2 country | 3 city | 4 street (empty when street_short
//   is set) | 5 prefix | 6 street_short | 7 suffix | 8 postcode | 9 place | 10 description |
//   11 streetnum (-1 none) | 12 name | 13 source (optional) | 14 label (optional)
// A field may not hold "|", ";" (the list reader cuts comments there) or a line end: the writer puts a
// blank in their place.
#pragma once

#include <cstdint>

#include "base/vectors.h"
#include "model/dataset/geocode_place.h"

class TDibIG;

// Kinds of geocode the system tells apart (TGeoCode::tipo_geocode).
enum TGeoCodeKind : int32_t {
    kGeoCodeMovil = 0,      // the current position of the mobile
    kGeoCodeResultado = 1,  // an ordinary search result
    kGeoCodeHistorico = 4,  // an entry of the history of destinations
    kGeoCodeCasa = 5,       // home
    kGeoCodeDestino = 6,    // the destination of the current navigation
    kGeoCodeBaliza = 7,     // made from a waypoint
    kGeoCodeTextoCorto = 11 // parsed from a short text of city, street and number
};

// A search result or saved place; plain data owned by the list that holds it. One thread at a time.
class TGeoCode : public TGeoCodeBase {
public:
    // The most results a list keeps after sorting by distance.
    static constexpr int kMaxResultados = 50;
    // Fields of a "wptg" line: the least a reader accepts, and all of them.
    static constexpr int kCamposMinimosWptg = 13;
    static constexpr int kCamposWptg = 15;
    // Language text of home's display name (section "MovingMap").
    static constexpr int kTextoCasa = 109;

    TGeoCode();
    // A copy of object type -1 (255).
    TGeoCode(const TGeoCode& otro);
    TGeoCode& operator=(const TGeoCode& otro);
    // Same coordinate words.
    bool operator==(const TGeoCode& otro) const { return coord == otro.coord; }

    // ---- Element operations
    bool Incre_Extremos(TRectCoord& rect) override;
    void Hint_Elemento(THintElementoParams& params) override;
    // The name member; home answers its language text.
    void Nom__Elemento(DString& texto) const override;
    void Vacia() override;
    TDibIG* GetIcon(int& indice, TStringNomFitx& fichero) override;

    // ---- Texts
    // The full one-line text: country, city (with district and postcode), street, number or number
    // range (with con_rango), kilometre post, place; else the name; else the coordinate. True when not
    // empty. separador null: two blanks.
    bool A_StrTot(DString& texto, bool con_rango, const char* separador) const override;
    // A_StrTot without the number range, with the default separator.
    DString A_StrCurt() const;
    // The kilometre-post text ("12+045", or kilometres with decimals below 1 km); false when none.
    bool A_StrPk(DString& texto) const;
    // The street member, else prefix, street_short and suffix joined by blanks.
    void GetCompleteStreet(DString& texto) const;
    // The symbol of the kind from "symbols/geocodes.zip", looked up once; null when there is none.
    TDibIG* CalculaSimbolo();
    // City, street and number from "city|street|number" (also ";" "," or line ends); kind 11 with a street.
    bool ParseString(const DString& texto);
    // Fills the geocode from a "wptg" line; false (nothing changed) with fewer than 13 fields.
    bool Lee_Str_wptg(const DString& linea);
    // Appends the "wptg" line, without its line end.
    void Guarda_Str_wptg(DString& texto) const;
    // Empties the geocode and fills the address from "key=value" pairs split at ";" and line ends.
    void Lee_StrParams(const DString& texto);
    // Takes from a newer geocode of the same place every non-empty text and every positive number.
    void Fusiona(const TGeoCode& nuevo);

    int32_t tipo_geocode = kGeoCodeResultado;
    DString pais;
    DString ciudad;
    DString ruta_zonas; // the areas above the city, top first, joined by " > "
    DString distrito;
    DString calle; // the full street: prefix, name, suffix
    DString codigo_postal;
    DString prefijo;
    DString calle_corta; // the street's own name
    DString sufijo;
    DString lugar;       // name of a POI or place
    DString descripcion; // second name text of a map object
    DString fuente;      // the map or file that produced the result
    DString nombre;      // display name
    DString etiqueta;    // the name of the waypoint the geocode was made from
    DString texto_categoria;
    DString cruce; // the crossing street of an intersection
    int32_t id_enlace = -1;
    int32_t num_ciudad = -1; // area number of the city in the map's address index
    int32_t kilometro = -1;
    int32_t numero = -1; // house number
    int32_t numero_minimo = 0;
    int32_t numero_maximo = 0;
    float metros = -1.0f;
    double distancia = -1.0; // metres from a reference, or cumulative along an itinerary
    int32_t tiempo = -1;     // seconds of an itinerary leg
    double velocidad_maxima = -1.0;
    double rumbo = -1.0; // degrees: the direction of the road object at the result's position; -1 none
    float numero_en_via = -1.0f;
    TDibIG* icono = nullptr; // not owned (the bitmap cache keeps it)
    bool icono_buscado = false;
    int32_t categoria = -1;
    int32_t puntos = -1;
    uint8_t bandera = 0;
    uint8_t tunel = 0;
    uint8_t sentido_unico = 0; // 1 along the points, 255 against them
    int32_t ultimo_valor = 0;
};

// Sorts the results by distance, nearest first (equal distances keep their order), and drops all but
// the first kMaxResultados (destroying them when the list owns its items).
void Ordena_Y_Corta_GeoCodes(VectorP<TGeoCode>& lista);
// The same for a list of copies.
void Ordena_Por_Distancia(VectorS<TGeoCode>& lista);
