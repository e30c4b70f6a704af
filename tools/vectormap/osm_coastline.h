// The sea of an OpenStreetMap extract as areas for the map writer (osm_vector_map.cpp), made from its
// coastline ways (natural=coastline). Header only.
//
// The data's convention: a coastline way has the land on its left and the sea on its right, so an island
// is a closed chain that turns counter-clockwise and a sea closed in by land (a lagoon mapped as coast) one
// that turns clockwise. Method, in degrees on the extract's box:
// - ways are joined into chains head to tail by their shared end nodes (a way drawn the wrong way round
//   stays a chain of its own);
// - gaps: a chain end inside the box within kHuecoCostaMetros of the start of a chain (itself included)
//   is joined to it by a straight side, shortest gaps first, each end and start once. Data gaps are a
//   missing segment or way, metres to a few hundred; an extract's cut leaves ends kilometres apart or on
//   the box's edge, which are not joined;
// - an open chain whose end still lies inside the box (the extract was cut there, along a border that is
//   not the box) goes straight to the box's edge, to one of its four sides: of those whose course crosses
//   no coast, the one that puts the fewest points of the extract's land features (the caller's: nodes of
//   buildings, roads, railways, land use) at sea within a tenth of the box's smaller side of the end; among
//   equals the one whose course turns least from the coast's own. Beyond the cut the extract holds only
//   the ways that cross it, so those ways are what tells the land there: the nearest side alone floods a
//   town cut off by the border, and a coast turned back towards a side behind it leaves the sea a sliver.
//   The sea near an end is the sector between the coast's last course and the course to the edge, turning
//   clockwise from the sea side. An end farther in than a twentieth of the box's smaller side is counted
//   as broken, for the writer's summary;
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
// the box's middle latitude (metres from degrees of latitude at kMetrosGrado); the rings' sides along the
// box's edge are straight in degrees (the writer adds points along them before projecting). Joining is
// linear in the ways; closing gaps is quadratic in the chain ends inside the box, choosing an end's side
// linear in the land points and the coast's segments, pairing the pieces quadratic in the pieces that cross
// the edge (all few); an island goes to the one sea whose box holds it without more ado (an island on land,
// against the convention, would then show as sea), and is tested against the seas' rings only when several
// boxes hold it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "osm_geometry.h"
#include "osm_multipolygon.h"

namespace orvan_osm {

// The box (degrees) the sea is made in, and positions along its edge (k: see BordeCaja).
struct CajaCosta : BordeCaja {
    bool Dentro(const P& p) const { return p.first > x0 && p.first < x1 && p.second > y0 && p.second < y1; }
    // Distance to the edge of a point inside, in degrees of latitude.
    double AlBorde(const P& p) const {
        return std::min({(p.first - x0) * k, (x1 - p.first) * k, p.second - y0, y1 - p.second});
    }
    Anillo Anillo4() const { return {Esquina(0), Esquina(1), Esquina(2), Esquina(3)}; }
};

struct ResultadoMar {
    std::vector<Poligono> mares; // in degrees (longitude, latitude): each sea with its islands as holes
    size_t cadenas = 0;          // chains of coastline ways
    size_t islas = 0;            // islands inside the box made holes of a sea
    size_t rotas = 0;            // chain ends found far inside the box (taken straight to its edge)
    size_t huecos = 0;           // gaps between chain ends closed
};

// The longest gap between coastline chain ends that is closed.
constexpr double kHuecoCostaMetros = 1000;
// Metres of a degree of latitude (the mean; the distances above need no better).
constexpr double kMetrosGrado = 111320;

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

namespace detalle_costa {

// Whether the segments a-b and c-d cross at a point inside both (touching or overlapping is no crossing).
inline bool Cruzan(const P& a, const P& b, const P& c, const P& d) {
    auto giro = [](const P& o, const P& p, const P& q) {
        const double v = (p.first - o.first) * (q.second - o.second) - (p.second - o.second) * (q.first - o.first);
        return (v > 0) - (v < 0);
    };
    return giro(a, b, c) * giro(a, b, d) < 0 && giro(c, d, a) * giro(c, d, b) < 0;
}

// The clockwise turn from the direction a to the direction b (radians, 0 to 2 pi).
inline double GiroHorario(double a, double b) {
    const double d = std::fmod(a - b, 2 * M_PI);
    return d < 0 ? d + 2 * M_PI : d;
}

} // namespace detalle_costa

// The sea of the box from the coastline ways; grados gives a node's (longitude, latitude), false when the
// extract lacks it; tierra holds points (degrees) of the extract's land features, which decide where a coast
// that ends inside the box goes.
template <class Grados>
ResultadoMar MarDeCostas(const std::vector<const std::vector<int64_t>*>& vias, Grados&& grados, const CajaCosta& caja,
                         const std::vector<P>& tierra = {}) {
    using detalle_costa::GiroHorario;
    ResultadoMar r;
    const double lado_menor = std::min((caja.x1 - caja.x0) * caja.k, caja.y1 - caja.y0);
    const double margen = lado_menor / 20, radio = lado_menor / 10;
    const double hueco = kHuecoCostaMetros / kMetrosGrado;
    const std::vector<std::vector<int64_t>> ids = UneCostas(vias);
    r.cadenas = ids.size();
    auto distancia = [&](const P& a, const P& b) {
        return std::hypot((b.first - a.first) * caja.k, b.second - a.second);
    };
    auto rumbo = [&](const P& a, const P& b) { return std::atan2(b.second - a.second, (b.first - a.first) * caja.k); };

    // The chains in degrees; a closed one without its repeated first point.
    struct Cadena {
        std::vector<P> pts;
        bool cerrada = false;
    };
    std::vector<Cadena> cadenas;
    for (const std::vector<int64_t>& c : ids) {
        Cadena cad;
        cad.pts.reserve(c.size());
        P p;
        for (int64_t id : c)
            if (grados(id, p) && (cad.pts.empty() || cad.pts.back() != p)) cad.pts.push_back(p);
        cad.cerrada = c.size() >= 4 && c.front() == c.back();
        if (cad.cerrada && cad.pts.size() >= 2 && cad.pts.front() == cad.pts.back()) cad.pts.pop_back();
        if (cad.pts.size() >= (cad.cerrada ? 3u : 2u)) cadenas.push_back(std::move(cad));
    }

    // Gaps, shortest first: an open chain's end to an open chain's start, both inside the box.
    {
        struct Hueco {
            double d;
            size_t fin, inicio;
        };
        std::vector<Hueco> huecos;
        for (size_t i = 0; i < cadenas.size(); ++i) {
            if (cadenas[i].cerrada || !caja.Dentro(cadenas[i].pts.back())) continue;
            for (size_t j = 0; j < cadenas.size(); ++j) {
                if (cadenas[j].cerrada || !caja.Dentro(cadenas[j].pts.front())) continue;
                const double d = distancia(cadenas[i].pts.back(), cadenas[j].pts.front());
                if (d < hueco) huecos.push_back({d, i, j});
            }
        }
        std::sort(huecos.begin(), huecos.end(), [](const Hueco& a, const Hueco& b) { return a.d < b.d; });
        // A chain joined to another lives on in the first one's points; grupo leads to that chain.
        std::vector<size_t> grupo(cadenas.size());
        for (size_t i = 0; i < grupo.size(); ++i)
            grupo[i] = i;
        auto raiz = [&](size_t i) {
            while (grupo[i] != i)
                i = grupo[i] = grupo[grupo[i]];
            return i;
        };
        std::vector<char> fin_usado(cadenas.size(), 0), inicio_usado(cadenas.size(), 0);
        for (const Hueco& h : huecos) {
            if (fin_usado[h.fin] || inicio_usado[h.inicio]) continue;
            fin_usado[h.fin] = inicio_usado[h.inicio] = 1;
            const size_t a = raiz(h.fin), b = raiz(h.inicio);
            ++r.huecos;
            if (a == b) {
                cadenas[a].cerrada = true;
                if (cadenas[a].pts.size() < 3) cadenas[a].pts.clear();
                continue;
            }
            cadenas[a].pts.insert(cadenas[a].pts.end(), cadenas[b].pts.begin(), cadenas[b].pts.end());
            cadenas[b].pts.clear();
            grupo[b] = a;
        }
    }

    // Where an end inside the box goes: to the edge point on one of the box's sides.
    auto al_lado = [&](const P& p, int lado) -> P {
        switch (lado) {
        case 0:
            return {p.first, caja.y0};
        case 1:
            return {caja.x1, p.second};
        case 2:
            return {p.first, caja.y1};
        default:
            return {caja.x0, p.second};
        }
    };
    auto cruza_costa = [&](const P& a, const P& b) {
        for (const Cadena& c : cadenas) {
            const size_t n = c.pts.size();
            for (size_t i = 0; n >= 2 && i < (c.cerrada ? n : n - 1); ++i)
                if (detalle_costa::Cruzan(a, b, c.pts[i], c.pts[(i + 1) % n])) return true;
        }
        return false;
    };
    // The side for an end: sea is the sector turning clockwise from the direction desde to hasta, where one
    // of them is the course to the edge (rumbo_lado, filled per side) and the other the coast's.
    auto elige_lado = [&](const P& extremo, const P& vecino, bool es_fin) {
        std::vector<double> cercanos; // directions to the land points near the end
        for (const P& q : tierra)
            if (q != extremo && distancia(extremo, q) <= radio) cercanos.push_back(rumbo(extremo, q));
        const double costa = rumbo(extremo, vecino);
        int mejor = -1;
        size_t mejor_n = 0;
        double mejor_d = 0;
        for (int lado = 0; lado < 4; ++lado) {
            const P borde = al_lado(extremo, lado);
            if (cruza_costa(extremo, borde)) continue;
            const double hacia = rumbo(extremo, borde);
            const double desde = es_fin ? hacia : costa, hasta = es_fin ? costa : hacia;
            const double abierto = GiroHorario(desde, hasta);
            size_t n = 0;
            for (double t : cercanos) {
                const double g = GiroHorario(desde, t);
                n += g > 0 && g < abierto;
            }
            // How far the course to the edge turns from the coast's own (0 straight on, pi back along it).
            const double d = std::fabs(std::remainder(hacia - costa - M_PI, 2 * M_PI));
            if (mejor < 0 || n < mejor_n || (n == mejor_n && d < mejor_d)) mejor = lado, mejor_n = n, mejor_d = d;
        }
        return mejor < 0 ? caja.Proyecta(extremo) : al_lado(extremo, mejor);
    };

    std::vector<std::vector<P>> piezas; // from the edge to the edge, the sea on the right
    std::vector<Anillo> islas, lagunas; // closed chains inside the box
    Anillo alrededor;                   // the smallest closed chain around the box's centre
    double area_alrededor = 0;
    const P centro{(caja.x0 + caja.x1) / 2, (caja.y0 + caja.y1) / 2};
    auto recorta = [&](const std::vector<P>& linea) {
        for (auto& t : RecortaLinea(linea, caja.x0, caja.y0, caja.x1, caja.y1))
            if (t.size() >= 2) piezas.push_back(std::move(t));
    };
    for (Cadena& cad : cadenas) {
        std::vector<P>& pts = cad.pts;
        if (cad.cerrada) {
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
        // Ends inside the box go straight to its edge; both are chosen before either is added.
        const bool entra = caja.Dentro(pts.front()), sale = caja.Dentro(pts.back());
        const P inicio = entra ? elige_lado(pts.front(), pts[1], false) : P{};
        const P fin = sale ? elige_lado(pts.back(), pts[pts.size() - 2], true) : P{};
        if (entra) {
            r.rotas += caja.AlBorde(pts.front()) > margen;
            pts.insert(pts.begin(), inicio);
        }
        if (sale) {
            r.rotas += caja.AlBorde(pts.back()) > margen;
            pts.push_back(fin);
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
