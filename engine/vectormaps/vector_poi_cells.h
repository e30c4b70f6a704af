// The point objects of the finest level's cells of one fast vector map, kept for its POI searches
// (vector_searches.cpp): a search around a point visits up to 181 cells in rings, more than the shared
// cell cache keeps decoded, so each cell it visits is reduced once to what a POI search asks of its
// point objects (layer, type, names, geographic position) and kept here. A warm search then reads no
// cell and projects no point.
//
// Bounded: a kept cell weighs its points plus one (empty cells count too), at most kMaxPeso over all
// kept cells (about 6 MB), the least recently used cells dropped first; a cell heavier than the bound is
// still handed to the search that read it, then not kept. A map's cells do not change while it is open;
// the owner drops everything when it closes.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "base/dstring.h"
#include "geodesy/point.h"

// One point object of a cell.
struct TPuntoCeldaPOI {
    int32_t capa = 0;          // the layer's id
    bool bajo_lugares = false; // the layer is the named places' layer or one of its sub-layers
    int32_t tipo = 0;          // the object's type
    DString nombre, descripcion, calle;
    TPuntoCoord coord; // working datum
};
using TPuntosCeldaPOI = std::vector<TPuntoCeldaPOI>;

// Thread-safe; one per map.
class TCachePOIsCeldas {
public:
    static constexpr int64_t kMaxPeso = 50000;

    // The kept points of the cell, null when not kept.
    std::shared_ptr<const TPuntosCeldaPOI> Busca(int32_t fila, int32_t columna);
    // Keeps the points of a cell just read; gives them back (kept or not).
    std::shared_ptr<const TPuntosCeldaPOI> Guarda(int32_t fila, int32_t columna, TPuntosCeldaPOI puntos);
    void Vacia();
    int NumCeldas();
    int64_t NumPuntos();
    int64_t Peso();

private:
    struct TEntrada {
        std::shared_ptr<const TPuntosCeldaPOI> puntos;
        uint64_t sello = 0;
    };
    static uint64_t Clave(int32_t fila, int32_t columna) { return uint64_t(uint32_t(fila)) << 32 | uint32_t(columna); }

    std::mutex cerrojo_;
    std::unordered_map<uint64_t, TEntrada> celdas_;
    uint64_t reloj_ = 0;
    int64_t puntos_ = 0;
    int64_t peso_ = 0;
};
