// The address and POI index of the demonstration vector map, built from the OpenStreetMap extract for
// the index writer (vmap_index_writer.h): make_vmap writes it into the map, the index reader's tests
// build it in memory. Header only.
//
// Areas come from the administrative relations (boundary=administrative): countries (admin_level 2
// with an "ISO3166-1" code, one per code) at index level 0, the other levels (3 to 10) at their admin
// level, under a nameless root (area 0). A relation's outer and inner ways are joined into rings. An
// extract is cut from the planet, so some rings stay open: their chains are closed along the extract's
// box (its "bounds", else the box of its nodes), in the sense that holds the relation's centre node
// (admin_centre, label, else the place node of its name), else the smaller one; a quarter's open chain
// is closed by a straight line. Each area hangs from the smallest area of the highest lower level that
// holds a point inside it, so an area lies in the country whose boundary holds it (and in none when the
// extract has no country boundary there). A relation none of whose ways is in the extract holds, above
// the municipalities, the points that no area of its level holds, and as a municipality it is placed at
// its centre node. Streets and addresses belong to the smallest municipality that holds them: a level-8
// area, or an area of a lower level that no area hangs from (a country's parishes, say; the index
// reader takes those for municipalities); without one, to the municipality without rings whose centre
// lies nearest.
//
// Streets are the named highway ways, one record per name and municipality, listed under every
// municipality that holds one of the way's nodes. Addresses whose "addr:street" differs from every way's
// name only in case, accents, "ß" or hyphens go to that way's street; another spelling becomes a street
// of its own on the named ways near its houses, so both names are found. A leading street type ("Avenue", "Rue" ...)
// goes to the prefix list. The ways of a street that the map draws as road lines give segments keyed by the line's
// link id; the house numbers come from the "addr:housenumber" nodes and ways of the street, each given to the nearest
// way of that name, and each house gets a range of its own on that way (AjustaCalle: odd numbers on the first side,
// even on the second) that puts its number at the fraction along the way of its foot point; a way without houses
// gets one segment without numbers. No range holds a number past the street's own lowest and highest of its side,
// so a number beyond them is not found. A house that no range of whole numbers can place near its foot (out of
// order with its neighbours, or on a way that runs on well past the street's houses or starts well before them)
// has its road line cut just before its foot or just after the last house's (CortaEnCasas, before the map is
// written). Postcodes come from the relation
// ("addr:postcode", "postal_code"), else the most common "addr:postcode" inside the municipality. POIs are the named
// nodes whose point layer has the key amenity, shop or tourism, keyed by the layer id as category.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "base/dstring.h"
#include "osm_extract.h"
#include "osm_geometry.h"
#include "vectormaps/address_index.h"
#include "vmap_index_writer.h"

namespace orvan_osm {

// Street types that the extract's names begin with (French), kept apart from the street's own name.
inline const std::vector<std::string>& TiposDeCalle() {
    static const std::vector<std::string> tipos = {
        "Allée",   "Avenue", "Boulevard", "Chemin", "Corniche", "Descente",  "Escalier", "Esplanade", "Galerie",
        "Impasse", "Montée", "Passage",   "Place",  "Pont",     "Promenade", "Quai",     "Rampe",     "Route",
        "Rue",     "Ruelle", "Sentier",   "Square", "Traverse", "Tunnel",    "Voie"};
    return tipos;
}

namespace indice_osm {

using Punto = std::pair<double, double>; // longitude, latitude

// Distances in metres on a local equirectangular plane: enough for nearest-way and fraction choices
// over an extract of a few kilometres.
struct Plano {
    double kx = 0, ky = 110950.0;
    explicit Plano(double lat) : kx(111320.0 * std::cos(lat * M_PI / 180.0)) {}
    std::pair<double, double> XY(const Punto& p) const { return {p.first * kx, p.second * ky}; }
};

inline bool DentroAnillo(const std::vector<Punto>& r, const Punto& p) {
    bool dentro = false;
    for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
        const auto& a = r[i];
        const auto& b = r[j];
        if ((a.second > p.second) != (b.second > p.second) &&
            p.first < (b.first - a.first) * (p.second - a.second) / (b.second - a.second) + a.first)
            dentro = !dentro;
    }
    return dentro;
}

// Foot point of p on a polyline: distance (m) and the fraction of the polyline's length before it.
inline std::pair<double, double> Pie(const Plano& pl, const std::vector<Punto>& linea, const Punto& p) {
    const auto q = pl.XY(p);
    double total = 0;
    std::vector<double> largos;
    for (size_t i = 0; i + 1 < linea.size(); ++i) {
        const auto a = pl.XY(linea[i]), b = pl.XY(linea[i + 1]);
        largos.push_back(std::hypot(b.first - a.first, b.second - a.second));
        total += largos.back();
    }
    double mejor = 1e300, fraccion = 0, antes = 0;
    for (size_t i = 0; i + 1 < linea.size(); ++i) {
        const auto a = pl.XY(linea[i]), b = pl.XY(linea[i + 1]);
        const double dx = b.first - a.first, dy = b.second - a.second, d2 = dx * dx + dy * dy;
        const double t =
            d2 > 0 ? std::clamp(((q.first - a.first) * dx + (q.second - a.second) * dy) / d2, 0.0, 1.0) : 0;
        const double d = std::hypot(a.first + t * dx - q.first, a.second + t * dy - q.second);
        if (d < mejor) {
            mejor = d;
            fraccion = total > 0 ? (antes + t * largos[i]) / total : 0;
        }
        antes += largos[i];
    }
    if (linea.size() == 1) mejor = std::hypot(pl.XY(linea[0]).first - q.first, pl.XY(linea[0]).second - q.second);
    return {mejor, fraccion};
}

// Length of a polyline in metres.
inline double Largo(const Plano& pl, const std::vector<Punto>& linea) {
    double total = 0;
    for (size_t i = 0; i + 1 < linea.size(); ++i) {
        const auto a = pl.XY(linea[i]), b = pl.XY(linea[i + 1]);
        total += std::hypot(b.first - a.first, b.second - a.second);
    }
    return total;
}

// The most houses one range is fitted to at once, and the metres within which two blocks' errors count as
// equal (the larger block is then taken: fewer ranges).
constexpr size_t kCasasPorBloque = 24;
constexpr double kMetrosEmpate = 0.25;
// A range is chosen first for how many of its houses land within kMetrosObjetivo of their feet (each house
// farther counts as kMetrosPorLejana metres of error), then for the farthest of those; blocks of more than
// kCasasPorPendiente houses try the worst-case slope only.
constexpr double kMetrosObjetivo = 10.0;
constexpr double kMetrosPorLejana = 1000.0;
constexpr double kPesoLejanas = 1e-3; // among equals, the houses beyond land nearer
constexpr size_t kCasasPorPendiente = 8;

// One house of a street: its number, the way (any label of the caller's) that carries it, the fraction along
// that way of its foot point and the way's length in metres.
struct CasaCalle {
    int numero = 0;
    size_t via = 0;
    double fraccion = 0;
    double largo = 0;
};
// One range of house numbers on a way: the reader places number x at the fraction (x - f) / (l - f) along
// the way (f and x of one parity, l of any).
struct RangoCalle {
    size_t via = 0;
    int16_t f = 0, l = 0;
};

// The ranges of one parity that place the houses of a street at their feet, in the order the segments take
// them. The index reader answers a number with the first range that holds it, and a range holds every number
// of its first number's parity between its two ends; so a range may hold the numbers of the ranges before it
// (they answer first) but no house that it does not place itself.
//
// Method: a greedy choice of ranges, each placing a block of houses that follow each other in number among
// those not yet placed and face one way (at most kCasasPorBloque): the block whose best range places its
// houses best (the most within kMetrosObjetivo of their feet, then the farthest of those nearest) is taken
// first (of two within kMetrosEmpate, the larger). A range of a block may reach over the numbers of the
// houses placed before and the numbers no house has, up to the next unplaced house on either side, but never
// past the street's own lowest and highest number of the parity: a number beyond them has no house, and the
// reader answers it "not found" with the street's numbers next to it only when no range holds it. So every
// block taken widens the room of the blocks beside it, and a house that no straight range of its neighbours
// fits (out of order, unevenly spaced) gets a range of its own once they are placed. When every house can
// land within kMetrosObjetivo, taking the best block first can keep to an order that does so (a block's room only
// grows); otherwise the houses that cannot are given up one by one. Fits of a block are remembered while its
// houses and bounds stay, so a step fits only the blocks beside the one taken.
// A block's range: for each first number f (at or below the block's numbers for numbers rising along the
// way, at or above for numbers falling), the slope that makes the worst house's error smallest by a ternary
// search (the worst error is convex in 1 / (l - f)), l rounded about it. Accuracy: a range of width w places
// numbers in steps of 1 / w of its way, so a house whose neighbours are placed lands within a fraction of a
// metre on a way of a few hundred metres. Limits: a range starts at its way's start and ends at its end, so
// a way that runs on past the street's first or last house places those houses short of or past their feet;
// CortaEnCasas cuts such a way at the house. A number that several houses of the street bear (shops of one
// building, each with its own node) is placed at whichever of them its range reaches best, on the way most of
// them face.
inline std::vector<RangoCalle> AjustaCalle(const std::vector<CasaCalle>& casas, int paridad) {
    std::map<int, std::vector<const CasaCalle*>> por_numero;
    for (const CasaCalle& c : casas)
        if ((c.numero & 1) == paridad && c.numero >= 1 && c.numero <= 32766) por_numero[c.numero].push_back(&c);
    std::vector<CasaCalle> v;
    std::vector<std::vector<double>> fracciones; // of each number's houses on its way
    for (const auto& [numero, copias] : por_numero) {
        std::map<size_t, std::vector<double>> por_via;
        for (const CasaCalle* c : copias)
            por_via[c->via].push_back(c->fraccion);
        auto mas = por_via.begin();
        for (auto it = por_via.begin(); it != por_via.end(); ++it)
            if (it->second.size() > mas->second.size()) mas = it;
        for (const CasaCalle* c : copias)
            if (c->via == mas->first) {
                v.push_back(*c);
                break;
            }
        fracciones.push_back(mas->second);
    }
    std::vector<RangoCalle> rangos;
    if (v.empty()) return rangos;
    const int n = int(v.size());
    // The numbers of the parity a range may hold: the street's own, from its lowest to its highest house.
    const int minimo = v.front().numero, maximo = v.back().numero;

    struct Ajuste {
        double coste = 1e300;
        int16_t f = 0, l = 0;
    };
    // The best range of the houses idx (rising numbers, one way) holding no number at or below a nor at or
    // above b.
    auto ajusta = [&](const std::vector<int>& idx, int a, int b) {
        Ajuste e;
        const double metros = std::max(v[size_t(idx.front())].largo, 1.0);
        const int xmin = v[size_t(idx.front())].numero, xmax = v[size_t(idx.back())].numero;
        const long abajo = std::max({a + 1, minimo - 1, 1}), arriba = std::min({b - 1, maximo + 1, 32767});
        auto prueba = [&](int f, long l) {
            const long menor = std::min(long(f), l), mayor = std::max(long(f), l);
            if (menor < abajo || mayor > arriba || menor > xmin || mayor < xmax) return;
            if (f < minimo || f > maximo) return;
            double error = 0;
            int lejanas = 0;
            double lejos = 0;
            for (int i : idx) {
                const double t = l == f ? 0.0 : double(v[size_t(i)].numero - f) / double(l - f);
                double m = 1e300;
                for (double a : fracciones[size_t(i)])
                    m = std::min(m, std::abs(t - a) * metros);
                if (m > kMetrosObjetivo) {
                    ++lejanas;
                    lejos += m;
                } else {
                    error = std::max(error, m);
                }
            }
            const double coste = kMetrosPorLejana * lejanas + kPesoLejanas * lejos + error;
            if (coste < e.coste) {
                e.coste = coste;
                e.f = int16_t(f);
                e.l = int16_t(l);
            }
        };
        // The worst error (as a fraction) with the house at distance d of f in numbers at fraction d * w.
        auto peor = [&](int f, double w) {
            double r = 0;
            for (int i : idx) {
                const double t = std::abs(double(v[size_t(i)].numero - f)) * w;
                double m = 1e300;
                for (double a : fracciones[size_t(i)])
                    m = std::min(m, std::abs(t - a));
                r = std::max(r, m);
            }
            return r;
        };
        // The block's number farthest from f at distance d lands at d * w: w runs from 1 / |lejos - f| (l at the
        // farthest end allowed) to 1 / d (l at that number).
        auto con_f = [&](int f, long lejos) {
            const int otro = f <= xmin ? xmax : xmin;
            const long sentido = f <= xmin ? 1 : -1;
            if (otro == f) { // one house, at f: at the way's start whatever l
                prueba(f, f);
                return;
            }
            if (std::abs(lejos - f) < std::abs(otro - f)) return;
            const double desde = 1.0 / double(std::abs(lejos - f)), hasta = 1.0 / double(std::abs(otro - f));
            double w0 = desde, w1 = hasta;
            for (int k = 0; k < 50; ++k) {
                const double m0 = w0 + (w1 - w0) / 3, m1 = w1 - (w1 - w0) / 3;
                if (peor(f, m0) <= peor(f, m1))
                    w1 = m1;
                else
                    w0 = m0;
            }
            auto con_w = [&](double w) {
                const double l = double(f) + double(sentido) / w;
                const long base = long(std::floor(l));
                for (long k : {base - 1, base, base + 1, base + 2})
                    prueba(f, k);
            };
            con_w((w0 + w1) / 2);
            // Houses out of line with the others: the slopes through each house, and through the middle of
            // two, so that most houses land near their feet when all cannot.
            if (idx.size() > kCasasPorPendiente) return;
            for (size_t i = 0; i < idx.size(); ++i)
                for (size_t j = i; j < idx.size(); ++j) {
                    const double d =
                        std::abs(double(v[size_t(idx[i])].numero - f)) + std::abs(double(v[size_t(idx[j])].numero - f));
                    for (double ai : fracciones[size_t(idx[i])])
                        for (double aj : fracciones[size_t(idx[j])]) {
                            const double w = d == 0 ? 0.0 : (ai + aj) / d;
                            if (w >= desde && w <= hasta) con_w(w);
                        }
                }
        };
        // Numbers rising along the way: f at or below the lowest of the block; falling: at or above the highest.
        for (int f = xmin; f >= std::max(long(minimo), abajo); f -= 2)
            con_f(f, arriba);
        for (int f = xmax; f <= std::min(long(maximo), arriba); f += 2)
            con_f(f, abajo);
        return e;
    };

    // The houses not yet placed, as a list in number order.
    std::vector<int> antes(static_cast<size_t>(n)), despues(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        antes[size_t(i)] = i - 1;
        despues[size_t(i)] = i + 1 < n ? i + 1 : -1;
    }
    std::vector<bool> hecha(static_cast<size_t>(n), false);
    // Blocks already fitted, by first and last house, size and bounds (what is left unplaced only shrinks).
    std::map<std::tuple<int, int, int, int, int>, Ajuste> vistos;
    for (int quedan = n; quedan > 0;) {
        Ajuste mejor;
        std::vector<int> elegido;
        for (int i = 0; i < n; ++i) {
            if (hecha[size_t(i)]) continue;
            const int a = antes[size_t(i)] >= 0 ? v[size_t(antes[size_t(i)])].numero : 0;
            std::vector<int> idx;
            for (int j = i; j >= 0 && v[size_t(j)].via == v[size_t(i)].via && idx.size() < kCasasPorBloque;
                 j = despues[size_t(j)]) {
                idx.push_back(j);
                const int b = despues[size_t(j)] >= 0 ? v[size_t(despues[size_t(j)])].numero : 32768;
                const auto clave = std::make_tuple(i, j, int(idx.size()), a, b);
                auto it = vistos.find(clave);
                if (it == vistos.end()) it = vistos.emplace(clave, ajusta(idx, a, b)).first;
                const Ajuste& e = it->second;
                const bool empate = std::abs(e.coste - mejor.coste) <= kMetrosEmpate;
                if ((!empate && e.coste < mejor.coste) || (empate && idx.size() > elegido.size())) {
                    mejor = e;
                    elegido = idx;
                }
            }
        }
        rangos.push_back({v[size_t(elegido.front())].via, mejor.f, mejor.l});
        for (int i : elegido) {
            hecha[size_t(i)] = true;
            const int a = antes[size_t(i)], b = despues[size_t(i)];
            if (a >= 0) despues[size_t(a)] = b;
            if (b >= 0) antes[size_t(b)] = a;
            --quedan;
        }
    }
    return rangos;
}

// The houses (indices into casas) of one parity that the ranges place farther than kMetrosObjetivo from their
// feet, as the index reader places them: the first range that holds a number answers it, at its fraction along
// the range's way. A number that several houses bear is placed when one of them is near; the first house of a
// number that is not stands for it: the one on the range's way that it places nearest, else the first.
inline std::vector<size_t> CasasLejanas(const std::vector<CasaCalle>& casas, const std::vector<RangoCalle>& rangos,
                                        int paridad) {
    std::map<int, std::vector<size_t>> por_numero;
    for (size_t i = 0; i < casas.size(); ++i)
        if ((casas[i].numero & 1) == paridad && casas[i].numero >= 1 && casas[i].numero <= 32766)
            por_numero[casas[i].numero].push_back(i);
    std::vector<size_t> lejanas;
    for (const auto& [numero, suyas] : por_numero) {
        const RangoCalle* r = nullptr;
        for (const RangoCalle& g : rangos)
            if (g.f >= 1 && (g.f & 1) == (numero & 1) && numero >= std::min(g.f, g.l) && numero <= std::max(g.f, g.l)) {
                r = &g;
                break;
            }
        double metros = 1e300;
        size_t cerca = suyas.front();
        for (size_t i : suyas)
            if (r && casas[i].via == r->via) {
                const double t = r->l == r->f ? 0.0 : double(float(numero - r->f) / float(r->l - r->f));
                const double m = std::abs(t - casas[i].fraccion) * casas[i].largo;
                if (m < metros) {
                    metros = m;
                    cerca = i;
                }
            }
        if (metros > kMetrosObjetivo) lejanas.push_back(cerca);
    }
    return lejanas;
}

// The segments of a street from the ranges of its two parities (each in the order AjustaCalle gives): odd
// ranges on the first side, even ones on the second, a range of each on one segment where the two lists
// reach the same way together, else a segment with one side empty; each list keeps its order, which is all
// the reader's first-range rule asks.
inline std::vector<std::pair<RangoCalle, RangoCalle>> UneLados(const std::vector<RangoCalle>& impares,
                                                               const std::vector<RangoCalle>& pares) {
    std::vector<std::pair<RangoCalle, RangoCalle>> segmentos;
    size_t i = 0, j = 0;
    const RangoCalle vacio{};
    while (i < impares.size() || j < pares.size()) {
        if (i < impares.size() && j < pares.size() && impares[i].via == pares[j].via) {
            segmentos.push_back({impares[i++], pares[j++]});
        } else if (j >= pares.size() || (i < impares.size() && impares.size() - i >= pares.size() - j)) {
            RangoCalle sin = vacio;
            sin.via = impares[i].via;
            segmentos.push_back({impares[i++], sin});
        } else {
            RangoCalle sin = vacio;
            sin.via = pares[j].via;
            segmentos.push_back({sin, pares[j++]});
        }
    }
    return segmentos;
}

// Joins ways into rings by their shared end nodes; closed rings and the chains left open.
inline void UneAnillos(std::vector<std::vector<int64_t>> trozos, std::vector<std::vector<int64_t>>& cerrados,
                       std::vector<std::vector<int64_t>>& abiertos) {
    while (!trozos.empty()) {
        std::vector<int64_t> c = std::move(trozos.back());
        trozos.pop_back();
        bool unido = true;
        while (unido && c.front() != c.back()) {
            unido = false;
            for (size_t k = 0; k < trozos.size(); ++k) {
                std::vector<int64_t>& t = trozos[k];
                if (t.front() == c.back()) {
                    c.insert(c.end(), t.begin() + 1, t.end());
                } else if (t.back() == c.back()) {
                    c.insert(c.end(), t.rbegin() + 1, t.rend());
                } else if (t.back() == c.front()) {
                    c.insert(c.begin(), t.begin(), t.end() - 1);
                } else if (t.front() == c.front()) {
                    c.insert(c.begin(), t.rbegin(), t.rend() - 1);
                } else {
                    continue;
                }
                trozos.erase(trozos.begin() + std::ptrdiff_t(k));
                unido = true;
                break;
            }
        }
        (c.size() >= 4 && c.front() == c.back() ? cerrados : abiertos).push_back(std::move(c));
    }
}

// The extract's box (degrees), along whose edges the boundaries it cuts are closed.
struct CajaExtracto : BordeCaja {
    // Whether a chain's end lies where the box cut it: outside the box, or inside within a twentieth of
    // its smaller side from its edge. An end farther inside is a gap in the data, closed straight.
    bool AlBorde(const Punto& p) const {
        const double margen = std::min(x1 - x0, y1 - y0) / 20;
        return std::min({p.first - x0, x1 - p.first, p.second - y0, y1 - p.second}) <= margen;
    }
};

// Area of a ring in square degrees (the shoelace formula; only compared between rings of one extract).
inline double Superficie(const std::vector<Punto>& r) {
    double a = 0;
    for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
        a += (r[j].first - r[i].first) * (r[j].second + r[i].second);
    return std::abs(a) / 2;
}

// Closes the chains of a boundary that the extract cut along the box's edge: from the end of a chain,
// along the edge in one sense (1 counter-clockwise, -1 clockwise) to the nearest chain end met, which
// follows (turned round when it is its last point), until the ring's own start comes first. Both
// senses give rings; the caller keeps the one that holds the area.
inline std::vector<std::vector<Punto>> CierraConCaja(const std::vector<std::vector<Punto>>& cadenas,
                                                     const CajaExtracto& caja, int sentido) {
    std::vector<std::vector<Punto>> anillos;
    std::vector<bool> usada(cadenas.size(), false);
    auto avance = [&](double desde, double hasta) {
        const double d = sentido > 0 ? hasta - desde : desde - hasta;
        return d < 0 ? d + 4 : d;
    };
    for (size_t inicio = 0; inicio < cadenas.size(); ++inicio) {
        if (usada[inicio] || cadenas[inicio].size() < 2) continue;
        usada[inicio] = true;
        std::vector<Punto> anillo = cadenas[inicio];
        for (size_t paso = 0; paso <= cadenas.size(); ++paso) {
            if (!caja.AlBorde(anillo.back())) {
                // A gap inside the box: straight to the nearest chain end, or to the ring's own start.
                auto d2 = [&](const Punto& q) {
                    const double dx = q.first - anillo.back().first, dy = q.second - anillo.back().second;
                    return dx * dx + dy * dy;
                };
                double mejor = d2(anillo.front());
                int elegida = -1;
                bool al_reves = false;
                for (size_t k = 0; k < cadenas.size(); ++k) {
                    if (usada[k] || cadenas[k].size() < 2) continue;
                    for (bool r : {false, true}) {
                        const double d = d2(r ? cadenas[k].back() : cadenas[k].front());
                        if (d < mejor) {
                            mejor = d;
                            elegida = int(k);
                            al_reves = r;
                        }
                    }
                }
                if (elegida < 0) break;
                usada[size_t(elegida)] = true;
                std::vector<Punto> c = cadenas[size_t(elegida)];
                if (al_reves) std::reverse(c.begin(), c.end());
                anillo.insert(anillo.end(), c.begin(), c.end());
                continue;
            }
            const Punto fin = caja.Proyecta(anillo.back());
            const double t = caja.Lugar(fin);
            // The next chain end along the edge, or the ring's own start.
            double mejor = avance(t, caja.Lugar(caja.Proyecta(anillo.front())));
            int elegida = -1;
            bool al_reves = false;
            for (size_t k = 0; k < cadenas.size(); ++k) {
                if (usada[k] || cadenas[k].size() < 2) continue;
                for (bool r : {false, true}) {
                    const Punto& extremo = r ? cadenas[k].back() : cadenas[k].front();
                    if (!caja.AlBorde(extremo)) continue;
                    const double d = avance(t, caja.Lugar(caja.Proyecta(extremo)));
                    if (d < mejor) {
                        mejor = d;
                        elegida = int(k);
                        al_reves = r;
                    }
                }
            }
            anillo.push_back(fin);
            // The corners passed on the way.
            const int primera = sentido > 0 ? int(std::floor(t)) + 1 : int(std::ceil(t)) - 1;
            const double d0 = avance(t, double(((primera % 4) + 4) % 4));
            for (int c = 0; c < 4 && d0 + c < mejor; ++c)
                anillo.push_back(caja.Esquina(sentido > 0 ? primera + c : primera - c));
            if (elegida < 0) {
                anillo.push_back(caja.Proyecta(anillo.front()));
                anillo.push_back(anillo.front());
                break;
            }
            usada[size_t(elegida)] = true;
            std::vector<Punto> c = cadenas[size_t(elegida)];
            if (al_reves) std::reverse(c.begin(), c.end());
            anillo.push_back(caja.Proyecta(c.front()));
            anillo.insert(anillo.end(), c.begin(), c.end());
        }
        if (anillo.front() != anillo.back()) anillo.push_back(anillo.front());
        anillos.push_back(std::move(anillo));
    }
    return anillos;
}

// The highest administrative level taken: parts of a municipality (9, 10) and the levels above.
constexpr int kNivelAdminMaximo = 10;

// The farthest (m) an address's house may lie from a way for the way to carry a street that only the
// addresses name.
constexpr double kDistanciaAlias = 80.0;

struct AreaOsm {
    std::string nombre;
    int nivel = 0;
    int64_t relacion = 0;
    std::string postal;
    std::vector<std::vector<Punto>> anillos; // closed rings, those the extract cut closed along its box
    double superficie = 0;                   // of the rings, square degrees
    bool con_centro = false;                 // centro is the relation's centre or label node, or its place
    Punto centro{0, 0};
    int padre = -1;         // index into the areas, -1 the root
    bool con_hijos = false; // some area hangs from this one
    bool recortada = false; // the extract cut its rings (closed along the box) or left it none
    double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
    void Incluye(const Punto& p) {
        x1 = std::min(x1, p.first);
        y1 = std::min(y1, p.second);
        x2 = std::max(x2, p.first);
        y2 = std::max(y2, p.second);
    }
    bool Contiene(const Punto& p) const {
        // Once set, the rectangle holds the rings (it only grows), so a point outside it is outside them.
        if (x1 <= x2 && (p.first < x1 || p.first > x2 || p.second < y1 || p.second > y2)) return false;
        int dentro = 0;
        for (const auto& r : anillos)
            if (r.size() >= 4 && DentroAnillo(r, p)) ++dentro;
        return dentro % 2 == 1; // inner rings (holes) are rings too
    }
    // A point well inside the area, away from the borders it shares with its neighbours and parents: of a
    // 24 x 24 grid over its rectangle, the point inside farthest from its rings (degrees, which is enough
    // to tell areas apart); without rings, its centre node.
    Punto Interior() const {
        if (anillos.empty() || x1 > x2) return centro;
        constexpr int kRejilla = 24;
        Punto mejor = anillos.front().front();
        double lejos = -1;
        for (int i = 0; i < kRejilla; ++i)
            for (int j = 0; j < kRejilla; ++j) {
                const Punto p{x1 + (x2 - x1) * (i + 0.5) / kRejilla, y1 + (y2 - y1) * (j + 0.5) / kRejilla};
                if (!Contiene(p)) continue;
                double d = 1e300;
                for (const auto& r : anillos)
                    for (size_t k = 0; k + 1 < r.size(); ++k) {
                        const double ax = r[k].first, ay = r[k].second, dx = r[k + 1].first - ax,
                                     dy = r[k + 1].second - ay, l2 = dx * dx + dy * dy;
                        const double t =
                            l2 > 0 ? std::clamp(((p.first - ax) * dx + (p.second - ay) * dy) / l2, 0.0, 1.0) : 0;
                        d = std::min(d, std::hypot(ax + t * dx - p.first, ay + t * dy - p.second));
                    }
                if (d > lejos) {
                    lejos = d;
                    mejor = p;
                }
            }
        return mejor;
    }
};

// Leading number of a house number ("4bis" 4, "4-6" 4); 0 when there is none.
inline int NumeroCasa(const std::string& s) {
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
        if (n > 30000) return 0;
    }
    return n;
}

} // namespace indice_osm

// The searched form of a name (ClaveDireccion: upper case, sharp s as "SS", accents folded), as the index
// reader forms its queries.
inline std::string ClaveDeBusqueda(const std::string& nombre) {
    DString t(nombre.c_str());
    t.SetCodepage(65001);
    return ClaveDireccion(t, 65001).c_str();
}

// A house whose number its street's ranges cannot place near its foot: the road line it faces and the fraction
// of that line's length before its foot.
struct CasaLejana {
    int64_t via = 0;
    double fraccion = 0;
    bool tras = false; // the line is cut after the house's foot (it runs on past the street's last houses)
};

// The index of the extract. link_de_via: the link id of each way drawn as a road line; nodo_red: the
// road network's node index of each OSM node it holds (none: every segment's node is 0). A segment's
// node is the network node of its way's first node, 0 for a way the network does not hold.
// lejanas: when given, gets the houses whose numbers the ranges cannot place within kMetrosObjetivo of their
// feet (CortaEnCasas cuts their road lines there).
inline vmap_indice::Indice ConstruyeIndice(const Osm& osm, const std::vector<Capa>& capas,
                                           const std::unordered_map<int64_t, int32_t>& link_de_via, int version,
                                           const std::unordered_map<int64_t, int32_t>& nodo_red = {},
                                           std::vector<CasaLejana>* lejanas = nullptr) {
    using namespace indice_osm;
    vmap_indice::Indice x;
    x.version = version;
    x.normaliza = ClaveDeBusqueda;
    x.teclado = u"**FR";

    std::unordered_map<int64_t, const Via*> vias;
    for (const Via& v : osm.vias)
        vias.emplace(v.id, &v);
    auto punto = [&](int64_t id, Punto& p) {
        auto it = osm.nodos.find(id);
        if (it == osm.nodos.end()) return false;
        p = {it->second.lon, it->second.lat};
        return true;
    };
    auto puntos = [&](const std::vector<int64_t>& ids) {
        std::vector<Punto> r;
        Punto p;
        for (int64_t id : ids)
            if (punto(id, p)) r.push_back(p);
        return r;
    };
    double lon0 = 1e9, lat0 = 1e9, lon1 = -1e9, lat1 = -1e9;
    for (const auto& [id, n] : osm.nodos) {
        lon0 = std::min(lon0, n.lon);
        lon1 = std::max(lon1, n.lon);
        lat0 = std::min(lat0, n.lat);
        lat1 = std::max(lat1, n.lat);
    }
    const Plano plano((lat0 + lat1) / 2);
    x.rect[0] = float(lon0);
    x.rect[1] = float(lat0);
    x.rect[2] = float(lon1);
    x.rect[3] = float(lat1);

    // ---- Areas.
    CajaExtracto caja;
    caja.x0 = lon0;
    caja.y0 = lat0;
    caja.x1 = lon1;
    caja.y1 = lat1;
    if (osm.con_limites) caja = {osm.lim_lon0, osm.lim_lat0, osm.lim_lon1, osm.lim_lat1};
    // Place nodes by name: where a municipality lies when its relation gives no centre and no ring.
    std::map<std::string, Punto> lugares;
    for (int64_t id : osm.orden_nodos) {
        const Nodo& n = osm.nodos.at(id);
        const std::string lugar = Etiqueta(n.tags, "place");
        if (lugar == "city" || lugar == "town" || lugar == "village" || lugar == "hamlet" || lugar == "suburb" ||
            lugar == "municipality")
            lugares.emplace(Etiqueta(n.tags, "name"), Punto{n.lon, n.lat});
    }
    std::vector<AreaOsm> areas;
    std::set<std::string> paises;
    for (const Relacion& r : osm.relaciones) {
        if (Etiqueta(r.tags, "boundary") != "administrative") continue;
        const int admin = std::atoi(Etiqueta(r.tags, "admin_level").c_str());
        const std::string nombre = Etiqueta(r.tags, "name");
        if (nombre.empty() || admin < 2 || admin > kNivelAdminMaximo) continue;
        if (admin == 2) {
            std::string iso = Etiqueta(r.tags, "ISO3166-1");
            for (char& c : iso)
                c = char(std::toupper(uint8_t(c)));
            if (iso.empty() || !paises.insert(iso).second) continue;
        }
        AreaOsm a;
        a.nombre = nombre;
        a.nivel = admin == 2 ? 0 : admin;
        a.relacion = r.id;
        a.postal = Etiqueta(r.tags, "addr:postcode");
        if (a.postal.empty()) a.postal = Etiqueta(r.tags, "postal_code");
        std::vector<std::vector<int64_t>> trozos, cerrados, abiertos;
        for (const Miembro& m : r.miembros) {
            if (m.tipo == 'n' && (m.rol == "admin_centre" || m.rol == "label") && !a.con_centro)
                a.con_centro = punto(m.ref, a.centro);
            if (m.tipo != 'w' || (m.rol != "outer" && m.rol != "inner" && !m.rol.empty())) continue;
            auto it = vias.find(m.ref);
            if (it != vias.end() && it->second->nodos.size() >= 2) trozos.push_back(it->second->nodos);
        }
        if (!a.con_centro) {
            auto l = lugares.find(nombre);
            if (l != lugares.end()) {
                a.con_centro = true;
                a.centro = l->second;
            }
        }
        UneAnillos(std::move(trozos), cerrados, abiertos);
        for (const auto& c : cerrados)
            a.anillos.push_back(puntos(c));
        std::vector<std::vector<Punto>> cadenas;
        for (const auto& c : abiertos) {
            std::vector<Punto> p = puntos(c);
            if (p.size() >= 2) cadenas.push_back(std::move(p));
        }
        if (!cadenas.empty() && a.nivel > 8) {
            // A quarter's chain left open is closed by a straight line.
            for (auto& c : cadenas) {
                c.push_back(c.front());
                a.anillos.push_back(std::move(c));
            }
        } else if (!cadenas.empty()) {
            // Closed along the box both ways: the closing that holds the area's centre, else the smaller.
            auto directo = CierraConCaja(cadenas, caja, 1), inverso = CierraConCaja(cadenas, caja, -1);
            AreaOsm d, i;
            d.anillos = directo;
            i.anillos = inverso;
            double sd = 0, si = 0;
            for (const auto& r2 : directo)
                sd += Superficie(r2);
            for (const auto& r2 : inverso)
                si += Superficie(r2);
            bool toma_directo = sd <= si;
            if (a.con_centro && d.Contiene(a.centro) != i.Contiene(a.centro)) toma_directo = d.Contiene(a.centro);
            a.recortada = true;
            auto& elegidos = toma_directo ? directo : inverso;
            for (auto& r2 : elegidos)
                a.anillos.push_back(std::move(r2));
        }
        for (const auto& r2 : a.anillos) {
            a.superficie += Superficie(r2);
            for (const Punto& p : r2)
                a.Incluye(p);
        }
        areas.push_back(std::move(a));
    }
    // An area without rings (its relation's ways are not in the extract) holds, at the levels above a
    // municipality, the points that no area of its level with rings holds; a municipality without rings
    // is found by its place (see municipio).
    auto contiene = [&](size_t i, const Punto& p) {
        const AreaOsm& a = areas[i];
        if (!a.anillos.empty()) return a.Contiene(p);
        if (a.nivel >= 7) return false;
        for (const AreaOsm& b : areas)
            if (b.nivel == a.nivel && !b.anillos.empty() && b.Contiene(p)) return false;
        return true;
    };
    // Parents: the containing area of the highest lower level (the smallest among equals), at the area's
    // inner point; so the tree follows the geometry and every area with rings inside a country has it.
    for (size_t i = 0; i < areas.size(); ++i) {
        const Punto c = areas[i].Interior();
        const bool sin_sitio = areas[i].anillos.empty() && !areas[i].con_centro;
        int padre = -1;
        for (size_t j = 0; j < areas.size(); ++j) {
            if (areas[j].nivel >= areas[i].nivel) continue;
            if (sin_sitio ? !areas[j].anillos.empty() : !contiene(j, c)) continue;
            if (padre < 0 || areas[j].nivel > areas[size_t(padre)].nivel ||
                (areas[j].nivel == areas[size_t(padre)].nivel && areas[j].superficie < areas[size_t(padre)].superficie))
                padre = int(j);
        }
        areas[i].padre = padre;
        if (padre >= 0) areas[size_t(padre)].con_hijos = true;
    }
    // The areas that hold streets: municipalities, and the regions (a country's parishes, say) that no
    // area hangs from, which the index reader takes for municipalities.
    auto es_ciudad = [&](size_t i) {
        return areas[i].nivel == 8 || (areas[i].nivel >= 1 && areas[i].nivel < 8 && !areas[i].con_hijos);
    };
    // The municipality (index into areas) of a point: the smallest such area whose rings hold it; else the
    // nearest place of a municipality without rings; -1 none.
    auto municipio = [&](const Punto& p) {
        int mejor = -1;
        for (size_t i = 0; i < areas.size(); ++i) {
            if (!es_ciudad(i) || areas[i].anillos.empty() || !areas[i].Contiene(p)) continue;
            if (mejor < 0 || areas[i].nivel > areas[size_t(mejor)].nivel ||
                (areas[i].nivel == areas[size_t(mejor)].nivel && areas[i].superficie < areas[size_t(mejor)].superficie))
                mejor = int(i);
        }
        if (mejor >= 0) return mejor;
        double d = 1e300;
        const auto q = plano.XY(p);
        for (size_t i = 0; i < areas.size(); ++i) {
            if (!es_ciudad(i) || !areas[i].anillos.empty() || !areas[i].con_centro) continue;
            const auto c = plano.XY(areas[i].centro);
            const double e = std::hypot(c.first - q.first, c.second - q.second);
            if (e < d) {
                d = e;
                mejor = int(i);
            }
        }
        return mejor;
    };

    // Table order: the root, then by level.
    std::vector<size_t> orden(areas.size());
    for (size_t i = 0; i < orden.size(); ++i)
        orden[i] = i;
    // Within a level, whole rings before those the extract cut, then the smaller first: the first area
    // whose rectangle holds a point (what the reverse lookups take) is then the likeliest to hold it.
    std::stable_sort(orden.begin(), orden.end(), [&](size_t a, size_t b) {
        const AreaOsm &x = areas[a], &y = areas[b];
        const bool rx = x.recortada || x.anillos.empty(), ry = y.recortada || y.anillos.empty();
        if (x.nivel != y.nivel) return x.nivel < y.nivel;
        if (rx != ry) return !rx;
        return x.superficie < y.superficie;
    });
    std::vector<int> numero(areas.size());
    for (size_t k = 0; k < orden.size(); ++k)
        numero[orden[k]] = int(k) + 1;

    // ---- Streets and house numbers.
    struct Casa {
        int numero;
        Punto p;
    };
    std::map<std::string, std::vector<Casa>> casas; // by street name
    auto anota_casa = [&](const Etiquetas& t, const Punto& p) {
        const std::string calle = Etiqueta(t, "addr:street");
        const int n = NumeroCasa(Etiqueta(t, "addr:housenumber"));
        if (!calle.empty() && n > 0) casas[calle].push_back({n, p});
    };
    std::map<size_t, std::map<std::string, int>> postales_vistas; // municipality -> postcode -> count
    auto anota_postal = [&](const Etiquetas& t, const Punto& p) {
        const std::string cp = Etiqueta(t, "addr:postcode");
        if (cp.empty()) return;
        const int m = municipio(p);
        if (m >= 0) ++postales_vistas[size_t(m)][cp];
    };
    for (int64_t id : osm.orden_nodos) {
        const Nodo& n = osm.nodos.at(id);
        anota_casa(n.tags, {n.lon, n.lat});
        anota_postal(n.tags, {n.lon, n.lat});
    }
    for (const Via& v : osm.vias) {
        if (Etiqueta(v.tags, "addr:housenumber").empty() && Etiqueta(v.tags, "addr:postcode").empty()) continue;
        const std::vector<Punto> p = puntos(v.nodos);
        if (p.empty()) continue;
        Punto c{0, 0};
        for (const Punto& q : p) {
            c.first += q.first / double(p.size());
            c.second += q.second / double(p.size());
        }
        anota_casa(v.tags, c);
        anota_postal(v.tags, c);
    }

    struct Tramo {
        const Via* via;
        std::vector<Punto> linea;
        std::vector<std::pair<int, double>> numeros; // number, fraction along
    };
    std::map<std::string, std::vector<Tramo>> tramos;       // named highway ways by name
    std::map<std::string, std::vector<Tramo>> tramos_alias; // streets named only by their addresses
    for (const Via& v : osm.vias) {
        const std::string nombre = Etiqueta(v.tags, "name");
        if (nombre.empty() || Etiqueta(v.tags, "highway").empty()) continue;
        tramos[nombre].push_back({&v, puntos(v.nodos), {}});
    }
    // Addresses whose street is spelt unlike any street way: a spelling that differs only in case, accents,
    // "ß" or hyphens takes that way's name; another one is a street of its own on the named ways that run
    // within kDistanciaAlias of its houses (both names are then found).
    std::map<std::string, std::string> por_clave; // searched form -> way name
    for (const auto& [nombre, lista] : tramos)
        por_clave.emplace(ClaveDeBusqueda(nombre), nombre);
    std::map<std::string, std::vector<Casa>> casas_unidas;
    for (auto& [calle, lista] : casas) {
        if (tramos.count(calle)) {
            auto& v = casas_unidas[calle];
            v.insert(v.end(), lista.begin(), lista.end());
            continue;
        }
        auto igual = por_clave.find(ClaveDeBusqueda(calle));
        if (igual != por_clave.end()) {
            auto& v = casas_unidas[igual->second];
            v.insert(v.end(), lista.begin(), lista.end());
            continue;
        }
        std::vector<Tramo> propios;
        std::set<const Via*> vistos;
        for (const Casa& c : lista)
            for (const auto& [nombre, ts] : tramos)
                for (const Tramo& t : ts)
                    if (t.linea.size() >= 2 && link_de_via.count(t.via->id) && !vistos.count(t.via) &&
                        Pie(plano, t.linea, c.p).first <= kDistanciaAlias) {
                        vistos.insert(t.via);
                        propios.push_back({t.via, t.linea, {}});
                    }
        if (propios.empty()) continue;
        tramos_alias[calle] = std::move(propios);
        casas_unidas[calle] = lista;
    }
    for (auto& [calle, lista] : tramos_alias)
        tramos.emplace(calle, std::move(lista));
    for (auto& [calle, lista] : casas_unidas) {
        auto it = tramos.find(calle);
        if (it == tramos.end()) continue;
        for (const Casa& c : lista) {
            Tramo* mejor = nullptr;
            double d = 1e300, f = 0;
            for (Tramo& t : it->second) {
                if (t.linea.size() < 2 || !link_de_via.count(t.via->id)) continue;
                const auto [e, g] = Pie(plano, t.linea, c.p);
                if (e < d) {
                    d = e;
                    f = g;
                    mejor = &t;
                }
            }
            if (mejor) mejor->numeros.push_back({c.numero, f});
        }
    }
    const std::vector<std::string>& tipos = TiposDeCalle();
    std::map<std::pair<size_t, std::string>, vmap_indice::Calle> calles; // (municipality, name)
    for (const auto& [nombre, lista] : tramos) {
        // The street's record in each municipality that one of its ways enters: the ways there, their houses'
        // ranges fitted together (a number is asked in one municipality, so its record alone must place it).
        std::map<size_t, std::vector<size_t>> vias_en; // municipality -> ways (indices into lista)
        for (size_t k = 0; k < lista.size(); ++k) {
            std::set<size_t> municipios;
            for (const Punto& p : lista[k].linea) {
                const int m = municipio(p);
                if (m >= 0) municipios.insert(size_t(m));
            }
            for (size_t m : municipios)
                vias_en[m].push_back(k);
        }
        for (const auto& [m, suyas] : vias_en) {
            vmap_indice::Calle& c = calles[{m, nombre}];
            if (c.nombre.empty()) {
                c.area = numero[m];
                c.nombre = nombre;
                const size_t blanco = nombre.find(' ');
                if (blanco != std::string::npos && blanco + 1 < nombre.size() &&
                    std::find(tipos.begin(), tipos.end(), nombre.substr(0, blanco)) != tipos.end()) {
                    x.prefijos.push_back(nombre.substr(0, blanco));
                    c.nombre = nombre.substr(blanco + 1);
                    c.prefijo = 0; // its place in the list is set once the list is sorted
                }
            }
            // A segment of way k: its road line's link id and the network node the way starts at.
            auto segmento = [&](size_t k, vmap_indice::Segmento& s) {
                const Tramo& t = lista[k];
                auto link = link_de_via.find(t.via->id);
                if (link == link_de_via.end()) return false;
                s.clave = link->second;
                if (!t.via->nodos.empty()) {
                    auto n = nodo_red.find(t.via->nodos.front());
                    if (n != nodo_red.end()) s.nodo = n->second;
                }
                return true;
            };
            std::vector<CasaCalle> casas_aqui;
            for (size_t k : suyas) {
                const double largo = Largo(plano, lista[k].linea);
                for (const auto& [n, f] : lista[k].numeros)
                    casas_aqui.push_back({n, k, f, largo});
            }
            std::set<size_t> con_numeros;
            const std::vector<RangoCalle> impares = AjustaCalle(casas_aqui, 1), pares = AjustaCalle(casas_aqui, 0);
            if (lejanas) {
                // Per way and side: its first far house, and the stretch the side's houses take on the way.
                struct EnVia {
                    double lejana = 2, desde = 2, hasta = -1, largo = 0;
                };
                std::map<std::pair<size_t, int>, EnVia> en_via;
                for (const CasaCalle& h : casas_aqui) {
                    EnVia& e = en_via[{h.via, h.numero & 1}];
                    e.desde = std::min(e.desde, h.fraccion);
                    e.hasta = std::max(e.hasta, h.fraccion);
                    e.largo = h.largo;
                }
                for (int paridad : {0, 1})
                    for (size_t i : CasasLejanas(casas_aqui, paridad ? impares : pares, paridad)) {
                        EnVia& e = en_via[{casas_aqui[i].via, paridad}];
                        e.lejana = std::min(e.lejana, casas_aqui[i].fraccion);
                    }
                // A range runs from its way's start to its end and holds only the street's own numbers, so a
                // way that starts well before the first house of the street (of either side) is cut before it,
                // else one that runs on well past the last house after that; else a side whose houses start well
                // after the way's start (stop well before its end) is cut before its first (after its last)
                // house; else the first far house, out of order with its neighbours, starts a line of its own.
                // The start goes first: a side of one house is placed at its range's start whatever its end.
                std::map<size_t, EnVia> toda; // per way: the stretch of all its houses, and whether one is far
                for (const auto& [clave, e] : en_via) {
                    EnVia& t = toda[clave.first];
                    t.desde = std::min(t.desde, e.desde);
                    t.hasta = std::max(t.hasta, e.hasta);
                    t.lejana = std::min(t.lejana, e.lejana);
                    t.largo = e.largo;
                }
                auto corta = [&](size_t k, const EnVia& e) {
                    const int64_t id = lista[k].via->id;
                    if (e.desde * e.largo > kMetrosObjetivo)
                        lejanas->push_back({id, e.desde, false});
                    else if ((1 - e.hasta) * e.largo > kMetrosObjetivo)
                        lejanas->push_back({id, e.hasta, true});
                    else
                        return false;
                    return true;
                };
                for (const auto& [k, t] : toda) {
                    if (t.lejana > 1 || corta(k, t)) continue;
                    for (const auto& [clave, e] : en_via)
                        if (clave.first == k && e.lejana <= 1 && !corta(k, e))
                            lejanas->push_back({lista[k].via->id, e.lejana, false});
                }
            }
            for (const auto& [impar, par] : UneLados(impares, pares)) {
                vmap_indice::Segmento s;
                const size_t k = impar.f != 0 ? impar.via : par.via;
                if (!segmento(k, s)) continue;
                s.a1 = impar.f;
                s.a2 = impar.l;
                s.b1 = par.f;
                s.b2 = par.l;
                c.segmentos.push_back(s);
                con_numeros.insert(k);
            }
            // The ways without numbers: one segment each, so that the street still leads to them.
            for (size_t k : suyas) {
                vmap_indice::Segmento s;
                if (!con_numeros.count(k) && segmento(k, s)) c.segmentos.push_back(s);
                for (const Punto& p : lista[k].linea)
                    areas[m].Incluye(p);
            }
        }
    }
    // The prefix list: the types in use, sorted; records point into it.
    std::sort(x.prefijos.begin(), x.prefijos.end());
    x.prefijos.erase(std::unique(x.prefijos.begin(), x.prefijos.end()), x.prefijos.end());
    for (auto& [clave, c] : calles) {
        if (c.prefijo != -1) {
            const std::string tipo = clave.second.substr(0, clave.second.find(' '));
            c.prefijo = int16_t(std::find(x.prefijos.begin(), x.prefijos.end(), tipo) - x.prefijos.begin());
        }
        x.calles.push_back(std::move(c));
    }

    // ---- The area table.
    vmap_indice::Area raiz;
    raiz.nombre = "";
    raiz.nivel = -1;
    raiz.x1 = float(lon0);
    raiz.y1 = float(lat0);
    raiz.x2 = float(lon1);
    raiz.y2 = float(lat1);
    x.areas.push_back(raiz);
    for (size_t k : orden) {
        AreaOsm& a = areas[k];
        vmap_indice::Area e;
        e.nombre = a.nombre;
        e.nivel = a.nivel;
        e.padre = a.padre < 0 ? 0 : numero[size_t(a.padre)];
        if (a.anillos.empty() && a.con_centro) a.Incluye(a.centro);
        if (a.x1 > a.x2 || (a.anillos.empty() && !es_ciudad(k))) {
            a.x1 = lon0;
            a.y1 = lat0;
            a.x2 = lon1;
            a.y2 = lat1;
        }
        // Rings closed along a box wider than the nodes stay inside the index rectangle.
        e.x1 = float(std::clamp(a.x1, lon0, lon1));
        e.y1 = float(std::clamp(a.y1, lat0, lat1));
        e.x2 = float(std::clamp(a.x2, lon0, lon1));
        e.y2 = float(std::clamp(a.y2, lat0, lat1));
        std::string cp = a.postal;
        if (cp.empty() && es_ciudad(k)) {
            int visto = 0;
            for (const auto& [texto, n] : postales_vistas[k])
                if (n > visto) {
                    visto = n;
                    cp = texto;
                }
        }
        if (!cp.empty()) e.postales.push_back(cp);
        x.areas.push_back(e);
    }

    // ---- POIs.
    for (int64_t id : osm.orden_nodos) {
        const Nodo& n = osm.nodos.at(id);
        const std::string nombre = Etiqueta(n.tags, "name");
        if (nombre.empty()) continue;
        const Capa* c = Clasifica(capas, n.tags, 2);
        if (!c || (c->clave != "amenity" && c->clave != "shop" && c->clave != "tourism")) continue;
        vmap_indice::POI p;
        p.nombre = nombre;
        p.categoria = c->id;
        p.puntos.push_back({n.lon, n.lat});
        x.pois.push_back(std::move(p));
    }
    return x;
}

// A road line cut before a house (CortaEnCasas): the way keeps its id and its nodes up to a new node on one of
// its legs, and a new way with its tags goes on from that node.
struct CorteVia {
    int64_t via = 0;                // the way cut
    int64_t antes = 0, despues = 0; // the nodes of the leg the new node lies on
    int64_t nodo = 0;               // the new node
    double lon = 0, lat = 0;
    int64_t nueva = 0; // the way after the cut
};

// How far before a house's foot its road line is cut (m), so that the house faces the start of the line after
// the cut rather than the end of the one before (after its foot: the end of the line before); the least length
// a cut leaves either part; the most rounds of cuts (each fits the index again).
constexpr double kMetrosAntesDelPie = 1.0;
constexpr double kMetrosMinimosCorte = 2.0;
constexpr int kRondasCorte = 6;

// Cuts the road lines where the index cannot place a house's number within kMetrosObjetivo of its foot. A range
// places its first number at its way's start, its last at its end and the others in their order between, and
// holds no number past the street's own; so a way that starts well before the street's first house (runs on
// well past its last) places it short of (past) its foot, and a house out of order with its neighbours
// (numbers 6, 4, 8 along one way, 6 and 4 a few metres apart) has no range of whole numbers that places it.
// The line is cut just before that house's foot, so that a line of its own starts there (its number first), or
// just after the last house's foot. lineas: the ways drawn as road lines (the second parts of cut ways are
// added); each round fits the index and cuts each way once, before the first house asked, else after the last;
// open ways only. New nodes and ways take ids above the extract's; a relation that holds a cut way holds its
// second part after it. The cuts, in the order made, for the road network.
inline std::vector<CorteVia> CortaEnCasas(Osm& osm, const std::vector<Capa>& capas,
                                          std::unordered_map<int64_t, int32_t>& lineas, int version) {
    using indice_osm::Plano;
    std::vector<CorteVia> cortes;
    int64_t nodo_libre = 0, via_libre = 0;
    for (const auto& [id, n] : osm.nodos)
        nodo_libre = std::max(nodo_libre, id);
    for (const Via& v : osm.vias)
        via_libre = std::max(via_libre, v.id);
    for (int ronda = 0; ronda < kRondasCorte; ++ronda) {
        std::vector<CasaLejana> lejanas;
        ConstruyeIndice(osm, capas, lineas, version, {}, &lejanas);
        // Way -> fraction of its first house to cut before (2: none), of its last house to cut after (-1: none).
        std::map<int64_t, std::pair<double, double>> donde;
        for (const CasaLejana& c : lejanas) {
            auto [it, nueva] = donde.emplace(c.via, std::make_pair(2.0, -1.0));
            if (c.tras)
                it->second.second = std::max(it->second.second, c.fraccion);
            else
                it->second.first = std::min(it->second.first, c.fraccion);
        }
        std::unordered_map<int64_t, size_t> indice;
        for (size_t k = 0; k < osm.vias.size(); ++k)
            indice.emplace(osm.vias[k].id, k);
        std::vector<std::pair<size_t, Via>> restos; // (index of the way cut, its second part)
        for (const auto& [id, fracciones] : donde) {
            auto it = indice.find(id);
            if (it == indice.end()) continue;
            Via& v = osm.vias[it->second];
            if (v.nodos.size() < 2 || v.nodos.front() == v.nodos.back()) continue;
            std::vector<size_t> en; // the indices of the way's nodes the extract holds
            std::vector<indice_osm::Punto> p;
            for (size_t i = 0; i < v.nodos.size(); ++i)
                if (auto n = osm.nodos.find(v.nodos[i]); n != osm.nodos.end()) {
                    en.push_back(i);
                    p.push_back({n->second.lon, n->second.lat});
                }
            if (p.size() < 2) continue;
            const Plano pl(p.front().second);
            std::vector<double> hasta{0.0};
            for (size_t i = 0; i + 1 < p.size(); ++i) {
                const auto a = pl.XY(p[i]), b = pl.XY(p[i + 1]);
                hasta.push_back(hasta.back() + std::hypot(b.first - a.first, b.second - a.second));
            }
            // A cut before a house first, as the index asks for them (a side of one house is placed at its
            // line's start whatever its end), else after one.
            const double largo = hasta.back();
            auto cabe = [&](double m) { return m >= kMetrosMinimosCorte && m <= largo - kMetrosMinimosCorte; };
            double d = fracciones.first * largo - kMetrosAntesDelPie;
            if (fracciones.first > 1 || !cabe(d)) d = fracciones.second * largo + kMetrosAntesDelPie;
            if (fracciones.second < 0 && fracciones.first > 1) continue;
            if (!cabe(d)) continue;
            size_t i = 0;
            while (i + 2 < hasta.size() && hasta[i + 1] <= d)
                ++i;
            const double t = (d - hasta[i]) / (hasta[i + 1] - hasta[i]);
            CorteVia c;
            c.via = id;
            c.antes = v.nodos[en[i]];
            c.despues = v.nodos[en[i + 1]];
            c.nodo = ++nodo_libre;
            c.nueva = ++via_libre;
            c.lon = p[i].first + t * (p[i + 1].first - p[i].first);
            c.lat = p[i].second + t * (p[i + 1].second - p[i].second);
            osm.nodos[c.nodo] = Nodo{c.lon, c.lat, {}};
            osm.orden_nodos.push_back(c.nodo);
            Via resto;
            resto.id = c.nueva;
            resto.tags = v.tags;
            resto.nodos.push_back(c.nodo);
            resto.nodos.insert(resto.nodos.end(), v.nodos.begin() + std::ptrdiff_t(en[i + 1]), v.nodos.end());
            v.nodos.erase(v.nodos.begin() + std::ptrdiff_t(en[i]) + 1, v.nodos.end());
            v.nodos.push_back(c.nodo);
            lineas.emplace(c.nueva, 0);
            restos.push_back({it->second, std::move(resto)});
            cortes.push_back(c);
        }
        if (restos.empty()) break;
        // Each second part right after its way (from the last, so the indices hold), and in its relations.
        std::sort(restos.begin(), restos.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::unordered_map<int64_t, int64_t> nueva_de;
        for (auto& [k, resto] : restos) {
            nueva_de.emplace(osm.vias[k].id, resto.id);
            osm.vias.insert(osm.vias.begin() + std::ptrdiff_t(k) + 1, std::move(resto));
        }
        for (Relacion& r : osm.relaciones)
            for (size_t m = 0; m < r.miembros.size(); ++m)
                if (r.miembros[m].tipo == 'w')
                    if (auto it = nueva_de.find(r.miembros[m].ref); it != nueva_de.end()) {
                        Miembro sigue = r.miembros[m];
                        sigue.ref = it->second;
                        r.miembros.insert(r.miembros.begin() + std::ptrdiff_t(m) + 1, sigue);
                        ++m;
                    }
    }
    return cortes;
}

} // namespace orvan_osm
