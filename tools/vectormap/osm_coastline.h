// The sea of an OpenStreetMap extract as areas for the map writer (osm_vector_map.cpp), made from its
// coastline ways (natural=coastline). Header only.
//
// The data's convention: a coastline way has the land on its left and the sea on its right, so an island
// is a closed chain that turns counter-clockwise and a sea closed in by land (a lagoon mapped as coast) one
// that turns clockwise. Method, in degrees on the extract's box:
// - ways are joined into chains head to tail by their shared end nodes (a way drawn the wrong way round
//   stays a chain of its own);
// - an open chain whose end lies inside the box (the extract cut the coast there, or the data has a gap) is
//   taken straight to the nearest point of the box's edge; an end farther in than a twentieth of the box's
//   smaller side is counted as broken, for the writer's summary;
// - chains are clipped to the box (a closed chain that leaves the box is cut like an open one): each piece
//   runs from the edge to the edge with the sea on its right; the sea's rings follow the edge
//   counter-clockwise from a piece's start to the nearest piece end, then that piece backwards, until the
//   ring comes back to its first piece (pieces that do not pair up still give closed rings, never a loop);
// - with no piece in the box the coast around it decides: the smallest closed chain around the box's centre
//   (clockwise: the box lies at sea), else the largest closed chain inside the box (an island: the box
//   lies at sea around it);
// - islands inside the box are holes of the sea ring that holds them, lagoons seas of their own.
// An extract without coastline gets no sea: a box wholly at sea holds no coastline either and cannot be told
// from a box on land, so it stays land. Distances are measured with the longitude scaled by the cosine of
// the box's middle latitude; the rings' sides along the box's edge are straight in degrees (the writer adds
// points along them before projecting). Joining is linear in the ways; pairing the pieces is quadratic in
// the pieces that cross the edge (few); an island goes to the one sea whose box holds it without more ado
// (an island on land, against the convention, would then show as sea), and is tested against the seas'
// rings only when several boxes hold it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "osm_geometry.h"
#include "osm_multipolygon.h"

namespace orvan_osm {

// The box (degrees) the sea is made in, and positions along its edge.
struct CajaCosta {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double k = 1; // metres of a degree of longitude over those of a degree of latitude

    bool Dentro(const P& p) const { return p.first > x0 && p.first < x1 && p.second > y0 && p.second < y1; }
    // Distance to the edge of a point inside, in degrees of latitude.
    double AlBorde(const P& p) const {
        return std::min({(p.first - x0) * k, (x1 - p.first) * k, p.second - y0, y1 - p.second});
    }
    // The nearest point of the edge to a point inside.
    P Proyecta(const P& p) const {
        const double d[4] = {p.second - y0, (x1 - p.first) * k, y1 - p.second, (p.first - x0) * k};
        switch (int(std::min_element(d, d + 4) - d)) {
        case 0:
            return {p.first, y0};
        case 1:
            return {x1, p.second};
        case 2:
            return {p.first, y1};
        default:
            return {x0, p.second};
        }
    }
    // The place of an edge point, counter-clockwise from the lower left corner: 0-1 the bottom, 1-2 the
    // right side, 2-3 the top, 3-4 the left side.
    double Lugar(const P& p) const {
        const double w = std::max(x1 - x0, 1e-12), h = std::max(y1 - y0, 1e-12);
        const double d[4] = {std::fabs(p.second - y0), std::fabs(x1 - p.first) * k, std::fabs(y1 - p.second),
                             std::fabs(p.first - x0) * k};
        switch (int(std::min_element(d, d + 4) - d)) {
        case 0:
            return std::clamp((p.first - x0) / w, 0.0, 1.0);
        case 1:
            return 1 + std::clamp((p.second - y0) / h, 0.0, 1.0);
        case 2:
            return 2 + std::clamp((x1 - p.first) / w, 0.0, 1.0);
        default:
            return std::fmod(3 + std::clamp((y1 - p.second) / h, 0.0, 1.0), 4.0);
        }
    }
    P Esquina(int c) const {
        switch (((c % 4) + 4) % 4) {
        case 0:
            return {x0, y0};
        case 1:
            return {x1, y0};
        case 2:
            return {x1, y1};
        default:
            return {x0, y1};
        }
    }
    Anillo Anillo4() const { return {Esquina(0), Esquina(1), Esquina(2), Esquina(3)}; }
};

struct ResultadoMar {
    std::vector<Poligono> mares; // in degrees (longitude, latitude): each sea with its islands as holes
    size_t cadenas = 0;          // chains of coastline ways
    size_t islas = 0;            // islands inside the box made holes of a sea
    size_t rotas = 0;            // chain ends found far inside the box (taken straight to its edge)
};

// Joins coastline ways (node lists) head to tail into chains; a chain that closes repeats its first node.
inline std::vector<std::vector<int64_t>> UneCostas(const std::vector<const std::vector<int64_t>*>& vias) {
    std::unordered_multimap<int64_t, size_t> por_inicio, por_fin;
    std::vector<char> usada(vias.size(), 0);
    for (size_t k = 0; k < vias.size(); ++k) {
        if (!vias[k] || vias[k]->size() < 2) {
            usada[k] = 1;
            continue;
        }
        por_inicio.emplace(vias[k]->front(), k);
        por_fin.emplace(vias[k]->back(), k);
    }
    auto toma = [&](std::unordered_multimap<int64_t, size_t>& tabla, int64_t nodo, size_t& k) {
        auto [a, b] = tabla.equal_range(nodo);
        for (auto it = a; it != b; ++it)
            if (!usada[it->second]) {
                k = it->second;
                usada[k] = 1;
                return true;
            }
        return false;
    };
    std::vector<std::vector<int64_t>> cadenas;
    for (size_t k = 0; k < vias.size(); ++k) {
        if (usada[k]) continue;
        usada[k] = 1;
        std::vector<int64_t> c = *vias[k];
        size_t s = 0;
        while (c.front() != c.back() && toma(por_inicio, c.back(), s))
            c.insert(c.end(), vias[s]->begin() + 1, vias[s]->end());
        while (c.front() != c.back() && toma(por_fin, c.front(), s))
            c.insert(c.begin(), vias[s]->begin(), vias[s]->end() - 1);
        cadenas.push_back(std::move(c));
    }
    return cadenas;
}

// The sea of the box from the coastline ways; grados gives a node's (longitude, latitude), false when the
// extract lacks it.
template <class Grados>
ResultadoMar MarDeCostas(const std::vector<const std::vector<int64_t>*>& vias, Grados&& grados, const CajaCosta& caja) {
    ResultadoMar r;
    const double margen = std::min((caja.x1 - caja.x0) * caja.k, caja.y1 - caja.y0) / 20;
    const std::vector<std::vector<int64_t>> cadenas = UneCostas(vias);
    r.cadenas = cadenas.size();

    std::vector<std::vector<P>> piezas; // from the edge to the edge, the sea on the right
    std::vector<Anillo> islas, lagunas; // closed chains inside the box
    Anillo alrededor;                   // the smallest closed chain around the box's centre
    double area_alrededor = 0;
    const P centro{(caja.x0 + caja.x1) / 2, (caja.y0 + caja.y1) / 2};
    auto recorta = [&](const std::vector<P>& linea) {
        for (auto& t : RecortaLinea(linea, caja.x0, caja.y0, caja.x1, caja.y1))
            if (t.size() >= 2) piezas.push_back(std::move(t));
    };
    for (const std::vector<int64_t>& c : cadenas) {
        std::vector<P> pts;
        pts.reserve(c.size());
        P p;
        for (int64_t id : c)
            if (grados(id, p) && (pts.empty() || pts.back() != p)) pts.push_back(p);
        const bool cerrada = c.size() >= 4 && c.front() == c.back();
        if (cerrada) {
            if (pts.size() >= 2 && pts.front() == pts.back()) pts.pop_back();
            if (pts.size() < 3) continue;
            const auto afuera = std::find_if(pts.begin(), pts.end(), [&](const P& q) { return !caja.Dentro(q); });
            if (afuera == pts.end()) {
                (DobleArea(pts) > 0 ? islas : lagunas).push_back(std::move(pts));
                continue;
            }
            // Cut from a point outside the box, so that every piece starts and ends on its edge.
            std::rotate(pts.begin(), afuera, pts.end());
            pts.push_back(pts.front());
            const size_t antes = piezas.size();
            recorta(pts);
            if (piezas.size() == antes) {
                pts.pop_back();
                const double a = Area(pts);
                if (DentroAnillo(pts, centro) && (alrededor.empty() || a < area_alrededor)) {
                    alrededor = std::move(pts);
                    area_alrededor = a;
                }
            }
            continue;
        }
        if (pts.size() < 2) continue;
        // Ends inside the box go straight to its edge.
        if (caja.Dentro(pts.front())) {
            r.rotas += caja.AlBorde(pts.front()) > margen;
            pts.insert(pts.begin(), caja.Proyecta(pts.front()));
        }
        if (caja.Dentro(pts.back())) {
            r.rotas += caja.AlBorde(pts.back()) > margen;
            pts.push_back(caja.Proyecta(pts.back()));
        }
        recorta(pts);
    }

    std::vector<Anillo> mares;
    if (!piezas.empty()) {
        const size_t n = piezas.size();
        std::vector<double> entrada(n), salida(n);
        for (size_t i = 0; i < n; ++i) {
            entrada[i] = caja.Lugar(piezas[i].front());
            salida[i] = caja.Lugar(piezas[i].back());
        }
        auto avance = [](double desde, double hasta) {
            const double d = hasta - desde;
            return d < 0 ? d + 4 : d;
        };
        std::vector<char> usada(n, 0);
        for (size_t primera = 0; primera < n; ++primera) {
            if (usada[primera]) continue;
            Anillo anillo{piezas[primera].front()};
            double t = entrada[primera];
            for (size_t paso = 0; paso < n; ++paso) {
                // The nearest unused piece end counter-clockwise. A first piece that ends where it starts (a
                // closed chain that touches the edge) is an island a whole turn on, a lagoon at once.
                size_t elegida = primera;
                double mejor = avance(t, salida[primera]);
                if (mejor == 0 && DobleArea(piezas[primera]) > 0) mejor = 4;
                for (size_t q = 0; q < n; ++q) {
                    if (usada[q] || q == primera) continue;
                    const double d = avance(t, salida[q]);
                    if (d < mejor) mejor = d, elegida = q;
                }
                for (int c = int(std::floor(t)) + 1; c < t + mejor; ++c)
                    anillo.push_back(caja.Esquina(c));
                anillo.insert(anillo.end(), piezas[elegida].rbegin(), piezas[elegida].rend());
                usada[elegida] = 1;
                if (elegida == primera) break;
                t = entrada[elegida];
            }
            usada[primera] = 1;
            if (anillo.size() >= 2 && anillo.front() == anillo.back()) anillo.pop_back();
            if (anillo.size() >= 3 && Area(anillo) > 0) mares.push_back(std::move(anillo));
        }
    } else if (!alrededor.empty()) {
        if (DobleArea(alrededor) < 0) mares.push_back(caja.Anillo4());
    } else if (!islas.empty() || !lagunas.empty()) {
        double mayor_isla = 0, mayor_laguna = 0;
        for (const Anillo& a : islas)
            mayor_isla = std::max(mayor_isla, Area(a));
        for (const Anillo& a : lagunas)
            mayor_laguna = std::max(mayor_laguna, Area(a));
        if (mayor_isla > mayor_laguna) mares.push_back(caja.Anillo4());
    }
    for (Anillo& l : lagunas)
        mares.push_back(std::move(l));
    if (mares.empty()) return r;

    for (Anillo& m : mares)
        r.mares.push_back(Poligono{std::move(m), {}});
    std::vector<Caja> cajas;
    std::vector<double> areas;
    for (const Poligono& m : r.mares) {
        cajas.push_back(CajaDe(m.exterior));
        areas.push_back(Area(m.exterior));
    }
    for (Anillo& isla : islas) {
        const P& q = isla[0];
        const double a = Area(isla);
        std::vector<size_t> candidatos; // the seas whose boxes hold the island, smallest first
        for (size_t k = 0; k < r.mares.size(); ++k) {
            const Caja& c = cajas[k];
            if (areas[k] > a && q.first >= c.x0 && q.first <= c.x1 && q.second >= c.y0 && q.second <= c.y1)
                candidatos.push_back(k);
        }
        std::sort(candidatos.begin(), candidatos.end(), [&](size_t i, size_t j) { return areas[i] < areas[j]; });
        // One sea around it (the common case, where a long coast makes one ring of many points): taken without
        // the inside test, which would make placing many islands quadratic.
        int destino = candidatos.size() == 1 ? int(candidatos[0]) : -1;
        for (size_t k = 0; destino < 0 && k < candidatos.size(); ++k)
            if (DentroAnillo(r.mares[candidatos[k]].exterior, q)) destino = int(candidatos[k]);
        if (destino < 0) continue; // an island on land: the data contradicts itself there
        r.mares[size_t(destino)].huecos.push_back(std::move(isla));
        ++r.islas;
    }
    return r;
}

} // namespace orvan_osm
