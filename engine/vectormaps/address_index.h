// TIndiceGeoCodesMPVF: the address index of a fast vector map: its administrative areas with
// rectangles and postcodes, the streets of every municipality with the house numbers of their segments,
// the area and POI name trees (name_trees.h), and the searches over them (address_search.cpp). The
// vector map creates one while it reads its header and owns it.
// Files: address_index.cpp (the block, tables loaded on demand, areas), address_search.cpp (searches).
//
// Index block, little-endian, int32 unless told (fields with their first format version):
//   version (0-8) | compression (2) | reserved | block-table record size (36) | area-entry size (100
//   before 4, else 16) | byte 4 | 4 bytes | prefix count | suffix count (3) | area count | reserved |
//   block count | street data size | prefix list | suffix list (3) | area-name size, 4 floats index
//   rectangle (4) | compressed area-name size (6) | area table and area names | position P (5; the area
//   name tree lies before P) | postcode count, postcode-text size, postcode table, int16 keyboard length
//   and UTF-16 keyboard (4) | block table (36-byte records) | street data (zlib blocks)
// String lists: from 6 int32 plain size, int32 packed size and zlib data of zero-ended texts; before,
//   binary strings (uint16 length, bytes, NUL).
// Area entry from 4: uint32 name offset | int8 level | flags (bit 0 has sub-areas, bits 5-7 parent
//   bits 16-18 in tables of 65535 areas or more) | uint16 parent (0xFFFF / 0x7FFFF none) | 4 uint16
//   rectangle quantised over the index rectangle. Before 4: 80-byte name, int16 level, uint16 parent,
//   4 floats.
// Block record: 4 uint16 areas (key: the last non-zero) | byte used | 7 reserved | plain offset |
//   packed offset from the street data | plain size | packed size | street count.
// Street record: uint16 size | uint16 segments n | 4 uint16 areas | int16 prefix | int16 suffix |
//   n segments (int32 road key, int32 node, 2 int16 numbers; from 4 two sides of 2 int16) | name, NUL.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/dstring.h"
#include "base/threads.h"
#include "base/vectors.h"
#include "geodesy/point.h"
#include "geodesy/rect_coord.h"
#include "model/dataset/geocode_results.h"
#include "vectormaps/name_trees.h"

class TFicheroZVK;

// What the address index asks of the map's road data (filled by the routing subsystem's road networks
// once they are read; until then a map has none and house positions and crossings are not found).
class TDatosCarreteras {
public:
    virtual ~TDatosCarreteras() = default;
    // Number of road networks held.
    virtual int NumRedes() const = 0;
    // The polyline of a road object: inside the rectangle of two corners (mode 2) or near a point
    // (mode 1, the first corner); false when not found.
    virtual bool Polilinea(int32_t clave, int modo, const TPuntoCoord& a, const TPuntoCoord& b,
                           std::vector<TPuntoCoord>& puntos) = 0;
    // The position of a network node; false when unknown.
    virtual bool PosicionNodo(int32_t nodo, TPuntoCoord& p) = 0;
    // The node at the far end of a road object; false when unknown.
    virtual bool NodoFinal(int32_t clave, int32_t& nodo) = 0;
    // The names of the roads that meet at a node.
    virtual bool NombresEnNodo(int32_t nodo, std::vector<DString>& nombres) = 0;
};

// Gathers the road networks of the loaded maps with the given map's as the main one before a crossing
// search; filled by the routing subsystem. Until then crossings are not searched (count 0).
using TRecogeRedes = bool (*)(void* mapa);
void SetRecogeRedes(TRecogeRedes recoge);
TRecogeRedes RecogeRedes();

// The map's place locator: given an area's rectangle in fixed point, its name and a point, it may set
// the point and answers true.
using TLocalizaLugar = bool (*)(void* contexto, const TRectCoordI& rect, const char* nombre, TPuntoCoord& punto);

// The address index of one map. Owned by the vector map; searches from any thread, one at a time (the
// index's lock); every file read holds the file's lock.
class TIndiceGeoCodesMPVF {
public:
    static constexpr int32_t kVersionMaxima = 8;
    static constexpr int32_t kTamanyoRegistroBloque = 36;
    static constexpr uint8_t kByteTamanyo = 4;
    // A run of street blocks of one municipality stops growing at this many plain bytes.
    static constexpr int64_t kMaxRunBloques = 1000000;
    // Area numbers meaning "no parent" in small and large tables, and the size from which parents
    // take bits 16-18 from the flags.
    static constexpr uint32_t kSinPadre = 0xFFFF;
    static constexpr uint32_t kSinPadreGrande = 0x7FFFF;
    static constexpr int32_t kAreasGrandes = 65535;
    // Levels: a municipality, and the highest region level.
    static constexpr int kNivelMunicipio = 8;
    // Walks up the area tree stop after this many steps: a parent chain that loops ends there.
    static constexpr int kMaxPasosPadres = 64;
    // The largest plain size of a block or of the area names accepted (the data is zlib of a map).
    static constexpr int64_t kMaxTamanyoPlano = 256 * 1024 * 1024;

    // f is the map's open file (shared); bloqueo its lock (null: none); datos the map's road data
    // (may be null).
    TIndiceGeoCodesMPVF(TFicheroZVK& f, TCriticalSectionZVK* bloqueo, TDatosCarreteras* datos, int codepage,
                        const char* nombre_fichero, void* mapa);
    virtual ~TIndiceGeoCodesMPVF();
    TIndiceGeoCodesMPVF(const TIndiceGeoCodesMPVF&) = delete;
    TIndiceGeoCodesMPVF& operator=(const TIndiceGeoCodesMPVF&) = delete;

    // Reads the header at the file's position; false with "err2 v,8", "err3", "err5" or a short read.
    bool Lee(DString& error);

    // ---- Searches (address_search.cpp)
    // Cities, streets (with numbers and crossings) or POIs by the query; the number of matches (which
    // may exceed what is listed) or -1 when the query's city cannot be resolved or there are no POIs.
    int Busca(TGeoCode& query, VectorP<TGeoCode>& resultados, int flags, int n, DString& siguientes,
              const TPuntoCoord& referencia);
    bool Direccion_En(const TPuntoCoord& punto, int32_t clave, double fraccion, TGeoCode& g);
    bool Zona_En(const TPuntoCoord& punto, TGeoCode& g);

    // The keyboard layout for address entry (UTF-16).
    std::u16string GetTeclado() const;
    bool HayPOIs() const { return pos_pois >= 0; }
    int64_t MemoriaUsada() const;
    void LiberaCache();

    // ---- Tables and areas (address_index.cpp); callers hold the index's lock.
    bool Carga_Areas();
    bool Carga_Listas();
    bool Carga_Postales();
    // The plain data of block b from a run of municipality k's blocks; null when it cannot be loaded.
    const uint8_t* Carga_Bloque(int b, int k, int64_t* tamanyo = nullptr);
    void Libera_Bloques();
    int32_t NumAreas() const { return num_areas; }
    DString NombreArea(int i) const;
    int NivelArea(int i) const;     // stored level
    int NivelEfectivo(int i) const; // level 8 for a childless region from version 4
    int PadreArea(int i) const;     // -1 none
    DString PaisArea(int i) const;
    DString RutaArea(int i) const;
    DString SuperiorArea(int i) const;
    TRectCoordF RectArea(int i) const;
    // The first postcode entry of the area, -1 none; and whether the next one is the area's too.
    int PostalArea(int i, bool* varios = nullptr) const;
    DString TextoPostal(int e) const;
    int Zona_Siguiente(int s, const TPuntoCoord& p, int nivel_min, int nivel_max) const;
    void Rellena_Zona(int i, TGeoCode& g, bool con_posicion);
    // The key area of block b (the last non-zero of its four).
    int ClaveBloque(int b) const;
    int NumBloques() const { return num_bloques; }
    int CuentaBloque(int b) const;
    // Plain bytes of the run cached now, first and last block (-1 none).
    int PrimerBloqueCache() const { return cache_primero; }
    int UltimoBloqueCache() const { return cache_ultimo; }

    TLocalizaLugar localiza = nullptr;
    void* contexto_localiza = nullptr;
    int64_t pos_pois = -1;
    DString nombre_fichero;
    TArbolNombres arbol_pois;
    TArbolNombres arbol_areas;
    TDatosCarreteras* datos = nullptr;
    int codepage = 0;
    int32_t version = 6;
    int32_t compresion = 1;
    float rect[4] = {0, 0, 0, 0}; // lower lon, lower lat, upper lon, upper lat
    float escala_x = 0, escala_y = 0;
    void* mapa = nullptr;
    std::vector<DString> prefijos, sufijos;
    int32_t reservado = 16, tam_registro = 36, tam_area = 16, tam_postal = 0;
    int32_t num_areas = 0, reservado2 = 0, num_bloques = 0, num_prefijos = 0, num_sufijos = 0;
    bool listas_cargadas = false;
    int32_t num_postales = 0;
    int32_t tam_calles = 0;
    int32_t tam_nombres = 0;
    int32_t tam_nombres_comprimidos = 0;
    int64_t pos_calles = -1, pos_prefijos = -1, pos_sufijos = -1, pos_areas = -1, pos_postales = -1,
            pos_arbol_areas = -1;
    std::vector<uint8_t> bloques; // the block table
    std::vector<uint8_t> areas;   // the area table, loaded on demand
    std::vector<char> nombres;    // the area names
    std::vector<char> postales;   // postcode texts
    std::vector<int32_t> claves_postales;
    std::vector<uint8_t> cache;        // plain data of a run of blocks
    TCacheBloquesIndice bloques_arbol; // the file's blocks the name trees and POI records were read from
    int cache_primero = -1, cache_ultimo = -1;
    // The street names of the cached run as searched (upper case, accents simplified), by record offset.
    std::unordered_map<int64_t, DString> nombres_calles;
    std::unique_ptr<VectorP<TGeoCode>> cruces;
    std::u16string teclado;
    uint8_t flags_pois = 0;
    TCriticalSectionZVK seccion;

private:
    friend class TBloqueoFichero;
    int Busca_Poblaciones(TGeoCode& q, VectorP<TGeoCode>& r, int flags, int n, DString& siguientes);
    int Busca_Poblaciones_Lineal(TGeoCode& q, VectorP<TGeoCode>& r, int flags, int n, DString& siguientes);
    int Busca_Poblacion(const DString& pais, const DString& ciudad, const DString& postal);
    // Searches the area name tree for country C's names that begin with T (both normalised); with a
    // country, the areas that lie in none are searched too and join what was found.
    void Busca_Arbol_Areas(const DString& C, const DString& T, TBusquedaArbol& b);
    int Busca_Calles(TGeoCode& q, VectorP<TGeoCode>& r, int flags, int n, DString& siguientes, int k);
    // The steps of Busca_Calles (address_search.cpp).
    struct TColocacionCalle;
    void Separa_Tipo_Tecleado(int& P, DString& Q);
    static std::vector<TColocacionCalle> Colocaciones_Calle(const uint8_t* rec, int tr, int32_t version, int ns, int ts,
                                                            const TGeoCode& q, int flags);
    std::unique_ptr<TGeoCode> Resultado_Calle(const TGeoCode& q, const uint8_t* rec, int tr, const std::string& crudo,
                                              int pr, int su, int k, const TColocacionCalle& c);
    int Busca_Cruces(const uint8_t* registro, TGeoCode& q, VectorP<TGeoCode>& r, int n);
    int Busca_POIs(TGeoCode& q, VectorP<TGeoCode>& r, int n, DString& siguientes, int flags,
                   const TPuntoCoord& referencia);
    bool Posicion_Casa(const uint8_t* segmento, float fraccion, int k, TPuntoCoord& p);
    const uint8_t* EntradaArea(int i) const;

    TFicheroZVK& fichero_;
    TCriticalSectionZVK* bloqueo_;
};

// The searched form of a name of the address index, as the map writer keys its trees and as queries and
// street names are compared: upper case, the sharp s written "SS", accents folded (hyphens, apostrophes
// and underscores become spaces), upper case again. A text without a code page takes the given one.
DString ClaveDireccion(const DString& texto, int codepage);

// Flag of TIndiceGeoCodesMPVF::Busca beside bits 0 and 1: with bit 0, a house number that the street does
// not have is answered with the street's numbers next to it (each with its position) instead of nothing.
constexpr int kBuscaNumerosCercanos = 4;

// One side of a segment of a street record, as the searches walk them: the segment's place in the record
// and its road object key, the side (0 the first, 1 the second; the older form has one), its two numbers as
// stored, and whether it holds numbers (both 1 or more) with the lowest and highest it holds: a side of the
// newer form holds its first number's parity only (paso 2), so a last number of the other parity only bounds
// it; the older form's range holds every number between its ends (paso 1).
struct TLadoCalle {
    int segmento = 0;
    int32_t clave = 0;
    int lado = 0;
    int primero = 0, ultimo = 0;
    bool numerado = false;
    int bajo = 0, alto = 0, paso = 1;
    bool Tiene(int x) const { return numerado && x >= bajo && x <= alto && (x - bajo) % paso == 0; }
};
// Walks the sides of a street record's segments in the order the searches take them (segment by segment,
// the first side before the second) until visita answers false; segments that do not fit in tamanyo are not
// walked. version chooses the segment form.
void RecorreLados(const uint8_t* registro, int32_t tamanyo, int32_t version,
                  const std::function<bool(const TLadoCalle&)>& visita);

// The house-number segment of a street record for number x (1 or more): the index of the first segment
// one of whose ranges holds x, with the fraction along it; -1 when no range holds x (a number the street
// does not have, or a record without numbers). version chooses the segment form.
int Segmento_Numero(const uint8_t* registro, int32_t tamanyo, int32_t version, int x, float& fraccion);
// The numbers of a street record's ranges nearest to x, below and above it (0 when there is none), for
// offering in place of a number the street does not have.
void Numeros_Cercanos(const uint8_t* registro, int32_t tamanyo, int32_t version, int x, int& debajo, int& encima);
// The lowest and highest numbers that a street record's ranges hold (0 and 0 without numbers): a side of the
// newer form holds its first number's parity only, so a last number of the other parity is not one of them.
void Numeros_Extremos(const uint8_t* registro, int32_t tamanyo, int32_t version, int& minimo, int& maximo);
