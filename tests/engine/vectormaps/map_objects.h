// What a written vector map holds, read back through the engine's reader for the map tests: the objects of
// a layer as rings of map units, their plane areas, the figures a peer's fixture states, and whether a point
// lies inside a set of rings.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "vectormaps/vector_map_fast.h"

namespace vmaptest {

using Anillo = std::vector<std::pair<double, double>>;

// Calls f(cell, object index) for every object of every cell of a level, cell by cell.
template <class F> void CadaObjeto(TMapaVectorialFast& mapa, size_t nivel, F&& f) {
    const TLevelVectorialFast& n = *mapa.niveles[nivel];
    for (int32_t fila = 0; fila < n.filas; ++fila)
        for (int32_t c = 0; c < n.columnas; ++c) {
            TDibVect celda;
            EXPECT_TRUE(mapa.Lee_Celda_Bloqueando(celda, n, fila, c)) << "cell " << fila << "," << c;
            for (int32_t i = 0; i < celda.NumObjetos(); ++i)
                f(celda, i);
        }
}

// The points of an object of a cell in map units.
inline Anillo PuntosDe(TDibVect& celda, int32_t i) {
    const TObjetoCelda& o = celda.Objeto(i);
    Anillo p;
    for (int32_t j = 0; j < o.NumPuntos(); ++j) {
        double x = 0, y = 0;
        celda.GetPuntoMapa(o.primer_punto + j, x, y);
        p.push_back({x, y});
    }
    return p;
}

// The objects of a layer on a level (the detailed one unless given): their points in map units, one list per
// object, cell by cell; their names in nombres when it is given.
inline std::vector<Anillo> ObjetosDeCapa(TMapaVectorialFast& mapa, int32_t capa,
                                         std::vector<std::string>* nombres = nullptr, size_t nivel = 0) {
    std::vector<Anillo> r;
    CadaObjeto(mapa, nivel, [&](TDibVect& celda, int32_t i) {
        if (celda.Objeto(i).Tipo() != capa) return;
        r.push_back(PuntosDe(celda, i));
        if (nombres) nombres->push_back(celda.GetNombre(i) ? celda.GetNombre(i) : "");
    });
    return r;
}

// The shoelace area of a ring in map units squared; signed: the even-odd ring of an area with holes sums its
// holes negatively.
inline double AreaPlana(const Anillo& p) {
    double s = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % p.size()];
        s += a.first * b.second - b.first * a.second;
    }
    return s / 2;
}

// Whether the point is inside the ring, by the even-odd rule.
inline bool DentroDeAnillo(const Anillo& r, double x, double y) {
    bool dentro = false;
    for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
        if ((r[i].second > y) != (r[j].second > y) &&
            x < (r[j].first - r[i].first) * (y - r[i].second) / (r[j].second - r[i].second) + r[i].first)
            dentro = !dentro;
    return dentro;
}

// The number after the key in a fixture of "key value" pairs (make_sea_fixture.sh's); 0 when it is not there.
inline double ValorFixture(const std::string& fichero, const std::string& clave) {
    std::ifstream in(fichero);
    std::string k;
    double v = 0;
    while (in >> k)
        if (k == clave) in >> v;
    return v;
}

} // namespace vmaptest
