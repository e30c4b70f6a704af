// The POI and area name trees of a fast vector map's address index: ternary search trees searched in
// place in the map file (never loaded), with the wildcards "?" (any one byte) and "*" (the rest of the
// key), and the POI records they point to. TIndiceGeoCodesMPVF (address_index.h) runs the searches.
//
// Tree block: int32 absolute position of the root node (negative: empty tree). A node is a bit field
// read least significant bit first from little-endian 32-bit words:
//   8 character (signed byte of the key) | 1 has equal child | 1 has lower child | 1 has higher child |
//   26 lower child (position relative to the root; with its flag) | 26 higher child (likewise)
// 2, 5 or 8 bytes. Character 0 ends a key and its item list follows the node; otherwise the equal child
// follows the node. Lower and higher children hold keys whose byte here is smaller or larger (signed).
// Item list, plain (index versions up to 6): uint16 count, count int32. Packed (7 and later): count
// (14 bits POIs, 16 areas), 1 bit series; with it 15 bits of total length in bytes and an unsigned
// integer series; without it count values of 30 (POIs) or 20 (areas) bits.
// POI record: binary string name | uint16 n points | n x (x bits, y bits) packed points.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "base/dstring.h"
#include "geodesy/point.h"

class TFicheroZVK;

// The stored form of one kind of tree item.
class TreeIdx {
public:
    virtual ~TreeIdx() = default;
    virtual int BytesItem() const = 0;
    virtual int BitsItem() const = 0;
    virtual int BitsContador() const = 0;
};
// Items that are absolute file positions of POI records.
class POIIdx : public TreeIdx {
public:
    int BytesItem() const override { return 4; }
    int BitsItem() const override { return 30; }
    int BitsContador() const override { return 14; }
};
// Items that are area numbers of the address index.
class AreaIdx : public TreeIdx {
public:
    int BytesItem() const override { return 4; }
    int BitsItem() const override { return 20; }
    int BitsContador() const override { return 16; }
};

// One key found in a tree with its items.
struct TstItem {
    // At most this many items of a list are kept (the stored count stays whole).
    static constexpr int kMaxItems = 100;
    DString clave;
    std::vector<int32_t> items;
    int64_t pos_lista = -1;
    uint16_t cuenta = 0; // the count stored in the file
};

// Blocks of a map file kept for the searches of its address index, which walk the name trees in place a
// node at a time: a warm search reads its nodes, item lists and POI records from memory. Bounded: at most
// kMaxBloques blocks of kBloque bytes, the least recently used replaced; a read longer than a block goes
// to the file. The map file does not change while open. Used under the index's lock and, on a miss, the
// file's lock the caller holds.
class TCacheBloquesIndice {
public:
    static constexpr int kBloque = 4096;
    static constexpr int kMaxBloques = 64;

    // Up to n bytes at pos (fewer at the end of the file); the count copied, 0 when none can be read.
    int Lee(TFicheroZVK& f, int64_t pos, uint8_t* buffer, int n);
    // The file's size, taken once.
    int64_t Tamanyo(TFicheroZVK& f);
    void Vacia();
    int NumBloques() const { return int(bloques_.size()); }
    int64_t Memoria() const { return int64_t(bloques_.size()) * kBloque; }
    // Reads from the file so far.
    int Lecturas() const { return lecturas_; }

private:
    struct TBloque {
        int64_t numero = -1;
        uint32_t sello = 0;
        std::vector<uint8_t> datos;
    };
    const TBloque* Bloque(TFicheroZVK& f, int64_t numero);

    std::vector<TBloque> bloques_;
    size_t ultimo_ = 0;
    uint32_t reloj_ = 0;
    int lecturas_ = 0;
    int64_t tamanyo_ = -1;
};

// One search: its limits, what it found and the characters that may follow the typed text. Lives for
// one search on the caller's thread; the file is the map's, held locked by the caller.
class TBusquedaArbol {
public:
    // A search reads at most this many nodes and recurses at most this deep: a damaged tree whose
    // children loop ends the search instead of running forever.
    static constexpr int64_t kMaxNodos = 1000000;
    static constexpr int kMaxProfundidad = 2000;

    TBusquedaArbol(TFicheroZVK& f, const TreeIdx& tipo, int limite, int codepage)
        : fichero(f), tipo(tipo), limite(limite), codepage(codepage) {}

    TFicheroZVK& fichero;
    const TreeIdx& tipo;
    int limite;        // the most prefix results kept
    int codepage;      // of the keys
    int64_t total = 0; // stored counts of every matching key
    int exactos = 0;
    std::set<std::string> siguientes; // next characters, sorted, no duplicates
    std::vector<TstItem> prefijos;
    std::vector<TstItem> exactas;
    bool danyado = false;                 // the walk met a node or list it could not read, or hit a limit
    int64_t tamanyo = -1;                 // the file's size, taken once per search
    TCacheBloquesIndice* cache = nullptr; // the index's blocks; null: every node is read from the file

    // The next characters joined in their order.
    DString Siguientes() const;
};

// A tree of the index: where its root is and the pattern of the current search.
class TArbolNombres {
public:
    // Searches the tree whose block starts at the file's current position for texto + "*".
    void Busca_Prefijo(const char* texto, TBusquedaArbol& b, bool empaquetado);
    // Searches it for a pattern with "?" and "*" (the latter only last).
    void Busca_Patron(const char* patron, TBusquedaArbol& b, bool empaquetado);

    int64_t raiz = -1;
    int longitud_patron = 0;

private:
    void Busca_En_Arbol(TBusquedaArbol& b, int64_t nodo, int p, int d, const std::string& clave, int nivel);
    std::string patron_;
    bool empaquetado_ = false;
    int64_t nodos_ = 0;
};

// Reads an item list. With solo_tamanyo: notes the list's position in the entry and steps over it.
// With volver: reads at the entry's noted position and puts the file back afterwards. Both flags at
// once throw the DString "Bad call". The list's length in bytes; -1 when it cannot be read.
int64_t Lee_Lista(TstItem& entrada, TFicheroZVK& f, const TreeIdx& tipo, bool empaquetado, bool solo_tamanyo,
                  bool volver, int maximo);

// A POI record: its name and points.
struct TRegistroPOI {
    DString nombre;
    int32_t num_puntos = 0;
    std::vector<TPuntoCoord> puntos;
    int64_t posicion = -1;
};
// The POI block's coordinate packing.
struct TCodigoPuntosPOI {
    int bits_x = 0, bits_y = 0, desplazamiento = 0;
    int32_t base_lon = 0, base_lat = 0;
};
// Size of the map file and moves in it, for files on disk and in memory alike.
int64_t TamanyoFicheroIndice(TFicheroZVK& f);
bool SituaFicheroIndice(TFicheroZVK& f, int64_t pos);

// Reads a POI record at the file's position (or, with todos, again at the record's noted position with
// every point); false when it cannot be read.
bool Lee_Registro(TRegistroPOI& r, TFicheroZVK& f, const TCodigoPuntosPOI& codigo, bool todos);
