// Multipolygon relations of an OpenStreetMap extract as areas for the map writer (osm_vector_map.cpp):
// member ways joined into rings by their shared end nodes, rings nested into outer rings and their holes.
// Header only.
//
// Rings are joined whatever the members' roles say (roles are often missing or wrong in the data); which
// ring is a hole follows from the nesting instead: a ring inside an odd number of other rings is a hole of
// the smallest ring around it. An extract cuts relations at its edge: a chain of member ways that does not
// close is left out and counted, the closed rings of the same relation are kept, and a relation with no
// closed ring yields nothing. Joining is linear in the members (end nodes looked up in a hash table);
// nesting compares each ring with the larger rings whose boxes hold it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "osm_geometry.h"

namespace orvan_osm {

// One area of a relation: its outer ring and holes, projected.
struct Poligono {
    Anillo exterior;
    std::vector<Anillo> huecos;
};

struct ResultadoMultipoligono {
    std::vector<Poligono> poligonos;
    int abiertos = 0; // chains of member ways that do not close
};

// Joins way node lists into closed rings (first node repeated last) and open chains.
inline void UneEnAnillos(std::vector<std::vector<int64_t>> trozos, std::vector<std::vector<int64_t>>& cerrados,
                         std::vector<std::vector<int64_t>>& abiertos) {
    std::unordered_multimap<int64_t, size_t> extremos;
    std::vector<char> usado(trozos.size(), 0);
    for (size_t k = 0; k < trozos.size(); ++k) {
        if (trozos[k].size() < 2) {
            usado[k] = 1;
            continue;
        }
        extremos.emplace(trozos[k].front(), k);
        extremos.emplace(trozos[k].back(), k);
    }
    // An unused piece that ends at the node, taken out of the table.
    auto toma = [&](int64_t nodo, size_t& k) {
        auto [a, b] = extremos.equal_range(nodo);
        for (auto it = a; it != b; ++it)
            if (!usado[it->second]) {
                k = it->second;
                usado[k] = 1;
                return true;
            }
        return false;
    };
    for (size_t k = 0; k < trozos.size(); ++k) {
        if (usado[k]) continue;
        usado[k] = 1;
        std::vector<int64_t> c = std::move(trozos[k]);
        if (c.front() != c.back()) {
            // Forward from the end, then backward from the start.
            size_t s = 0;
            while (c.front() != c.back() && toma(c.back(), s)) {
                const std::vector<int64_t>& t = trozos[s];
                if (t.front() == c.back())
                    c.insert(c.end(), t.begin() + 1, t.end());
                else
                    c.insert(c.end(), t.rbegin() + 1, t.rend());
            }
            std::vector<int64_t> delante;
            while (c.front() != c.back() && toma(c.front(), s)) {
                const std::vector<int64_t>& t = trozos[s];
                std::vector<int64_t> pieza = t;
                if (t.front() == c.front()) std::reverse(pieza.begin(), pieza.end());
                pieza.pop_back();
                c.insert(c.begin(), pieza.begin(), pieza.end());
            }
        }
        (c.size() >= 4 && c.front() == c.back() ? cerrados : abiertos).push_back(std::move(c));
    }
}

// The areas of a relation from its member ways' node lists; punto projects a node (false when the extract
// lacks it).
template <class Proyecta>
ResultadoMultipoligono ArmaMultipoligono(const std::vector<const std::vector<int64_t>*>& miembros, Proyecta&& punto) {
    ResultadoMultipoligono r;
    std::vector<std::vector<int64_t>> trozos, cerrados, abiertos;
    for (const auto* m : miembros)
        if (m && m->size() >= 2) trozos.push_back(*m);
    UneEnAnillos(std::move(trozos), cerrados, abiertos);
    r.abiertos = int(abiertos.size());

    struct AnilloArea {
        Anillo puntos;
        Caja caja;
        double area = 0;
        int padre = -1, profundidad = 0;
    };
    std::vector<AnilloArea> anillos;
    for (const auto& c : cerrados) {
        AnilloArea a;
        P p;
        for (size_t i = 0; i + 1 < c.size(); ++i)
            if (punto(c[i], p)) a.puntos.push_back(p);
        if (a.puntos.size() < 3) continue;
        a.area = Area(a.puntos);
        if (a.area <= 0) continue;
        a.caja = CajaDe(a.puntos);
        anillos.push_back(std::move(a));
    }
    std::sort(anillos.begin(), anillos.end(), [](const AnilloArea& a, const AnilloArea& b) { return a.area > b.area; });
    // The smallest larger ring around each ring (rings of one relation do not cross).
    for (size_t i = 0; i < anillos.size(); ++i) {
        const P& q = anillos[i].puntos[0];
        for (size_t j = i; j-- > 0;) {
            const Caja& c = anillos[j].caja;
            if (q.first < c.x0 || q.first > c.x1 || q.second < c.y0 || q.second > c.y1) continue;
            if (!DentroAnillo(anillos[j].puntos, q)) continue;
            anillos[i].padre = int(j);
            anillos[i].profundidad = anillos[j].profundidad + 1;
            break;
        }
    }
    std::vector<int> indice(anillos.size(), -1);
    for (size_t i = 0; i < anillos.size(); ++i) {
        if (anillos[i].profundidad % 2 == 0) {
            indice[i] = int(r.poligonos.size());
            r.poligonos.push_back(Poligono{std::move(anillos[i].puntos), {}});
        } else {
            const int padre = anillos[i].padre;
            if (padre >= 0 && indice[size_t(padre)] >= 0)
                r.poligonos[size_t(indice[size_t(padre)])].huecos.push_back(std::move(anillos[i].puntos));
        }
    }
    return r;
}

} // namespace orvan_osm
