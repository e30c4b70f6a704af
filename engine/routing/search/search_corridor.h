// The search corridor: boxes along a guide route (TCorredorBusqueda) rastered level by level into a
// coarse grid of the globe (TZonaBusqueda) that the path search consults for each candidate node.
// Owned by the calculation object of the path search (path_search.h); used under the router's lock.
//
// Grid: one cell is 2^15 fixed-point units (0.0055 degrees); gx = (x + 2^30) >> 15 covers longitudes
// -180 to +180, gy = (y + 2^29) >> 15 latitudes -90 to +90. Tiles of 128 x 128 byte cells are made only
// where a box lies; a cell holds 0 (outside) or road level + 1.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "geodesy/point.h"

class TRuta;
class TTramosOnRoad;

struct TRectCaja {
    int32_t oeste = 0, sur = 0, este = 0, norte = 0; // fixed-point units
    int32_t ax = 0, ay = 0, bx = 0, by = 0;          // the segment's ends
    int32_t ancho = 0;                               // 2 x half width, fixed-point units
    uint8_t linea = 0;
};

class TCorredorBusqueda {
public:
    static constexpr int8_t kNivelLargo = 6; // level given to the long segments of a guide

    // Copies the guide's points and leg levels and builds the boxes (base width in degrees).
    void Construye(const TRuta& guia, float ancho_base);
    void Construye(const std::vector<TPuntoCoord>& puntos, const std::vector<int8_t>& niveles,
                   const std::vector<float>& longitudes, float ancho_base);
    // Replaces the boxes; with longitudes (metres per leg, may be empty) the winding factor applies.
    void ReconstruyeCajas(float ancho_base, bool ensancha, const std::vector<float>* longitudes);
    // The level a box is rastered at.
    int32_t NivelRaster(int32_t i) const;

    std::vector<TPuntoCoord> puntos;
    std::vector<TRectCaja> cajas;
    std::vector<int8_t> niveles;
};

class TZonaBusqueda {
public:
    static constexpr int32_t kColumnas = 512; // tiles west to east (360 degrees)
    static constexpr int32_t kFilas = 256;    // tiles south to north (180 degrees)
    static constexpr int32_t kLadoTesela = 128;
    // Bytes of the tile table and of one tile, as the memory count gives them.
    static constexpr int64_t kBytesTabla = int64_t(kColumnas) * kFilas * 4 + 16;
    static constexpr int64_t kBytesTesela = kLadoTesela * kLadoTesela + 4;

    TZonaBusqueda(int32_t x_inicio, int32_t y_inicio, int32_t x_fin, int32_t y_fin);

    // Rasters every box (levels 6, 0, 1, 2, 3, 4, later ones over earlier ones); the memory used.
    int64_t Rasteriza(const TCorredorBusqueda& corredor);
    // False when the point's cell is outside; else its level and grid distance from the start. The
    // level is set (to -1 for an empty cell) whenever the point's tile exists; 8 when it does not.
    bool Busca(int32_t x, int32_t y, int32_t& nivel, int32_t& distancia) const;
    void Libera();
    int32_t Teselas() const { return teselas_usadas; }

    static int64_t GridX(int32_t x) { return (int64_t(x) + (int64_t(1) << 30)) >> 15; }
    static int64_t GridY(int32_t y) { return (int64_t(y) + (int64_t(1) << 29)) >> 15; }

    int64_t gx_inicio, gy_inicio, gx_fin, gy_fin;

private:
    struct TTesela {
        std::array<uint8_t, kLadoTesela * kLadoTesela> celdas{};
        int32_t caja_minima = -1;
    };
    void Rellena(const TRectCaja& caja, int32_t indice, uint8_t valor);

    std::vector<std::unique_ptr<TTesela>> teselas;
    int32_t teselas_usadas = 0;
};
