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
// goes to the prefix list. Each way of a street that the map draws as a road line gives a segment keyed by the line's
// link id; its house numbers come from the "addr:housenumber" nodes and ways of the street, each given to the nearest
// way of that name: odd numbers on the first side, even on the second, each side's range fitted (AjustaLado) so that
// the fraction along the way of a house's foot point follows from its number. Postcodes come from the relation
// ("addr:postcode", "postal_code"), else the most common "addr:postcode" inside the municipality. POIs are the named
// nodes whose point layer has the key amenity, shop or tourism, keyed by the layer id as category.
#pragma once

#include <algorithm>
#include <cmath>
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

// How far (numbers) a side's range may reach past its own houses' numbers when it is fitted, and what each
// number it holds past them costs (metres of error): a range held wider than the houses places them more
// finely but answers numbers that do not exist, so a few metres are given up before a range grows.
constexpr int kAlcanceLado = 400;
constexpr double kMetrosPorNumeroDeMas = 0.25;
// The farthest (m) a house may land from its foot before its side is cut into ranges of its own.
constexpr double kMetrosLado = 3.0;
constexpr size_t kCortesLado = 8; // places tried for each cut
// A range is chosen first for how many of its houses land within kMetrosObjetivo of their feet (each house
// farther counts as kMetrosPorLejana metres of error), then for the farthest; sides of more than
// kCasasPorPendiente houses try the worst-case slope only.
constexpr double kMetrosObjetivo = 8.0;
constexpr double kMetrosPorLejana = 1000.0;
constexpr size_t kCasasPorPendiente = 24;

using Casas = std::vector<std::pair<int, double>>; // house number, fraction along the way of its foot

// The range (f, l) of one parity that places a group of houses of one side of a way of `largo` metres, and
// the farthest (m) a house of the group lands from its foot; the range holds no number outside (abajo,
// arriba). The index reader places number x at the fraction (x - f) / (l - f), f of the side's parity (x
// too), l of any.
//
// Method: f is the number at the way's start, so the houses' numbers all lie on one side of it; for each f
// within kAlcanceLado of the houses (below the lowest for numbers rising along the way, above the highest for
// numbers falling), the slope that makes the worst house's error smallest is found by a ternary search (the
// worst error is convex in 1/(l - f)), and l is that slope's end rounded to the integers about it. The pair
// kept has the least worst error in metres plus kMetrosPorNumeroDeMas for every number held past the houses';
// a range that holds `ajenos` (numbers that other ways of the street hold: the first segment that holds a
// number answers for it) is taken only when no other is left. Accuracy: a few houses are placed within the
// rounding of f and l (about a number's share of the way); more as evenly as one straight range allows.
inline double AjustaGrupo(const Casas& v, int paridad, const std::set<int>& ajenos, double largo, int abajo, int arriba,
                          int16_t& f, int16_t& l) {
    f = l = 0;
    const int minimo = std::max(paridad ? 1 : 2, abajo + 1), maximo = std::min(32766, arriba - 1);
    int nmin = v.front().first, nmax = nmin;
    for (const auto& n : v) {
        nmin = std::min(nmin, n.first);
        nmax = std::max(nmax, n.first);
    }
    const double metros = std::max(largo, 1.0);
    double mejor = 1e300, error_mejor = 1e300;
    auto prueba = [&](int a, int b) {
        if (a < minimo || b < minimo || a > maximo || b > maximo) return;
        if (std::min(a, b) > nmin || std::max(a, b) < nmax) return;
        if ((a & 1) != paridad) return; // the last number's parity is free: it only bounds the range
        double error = 0;
        int lejos = 0;
        for (const auto& [n, t] : v) {
            const double e = std::abs((a == b ? 0.0 : double(n - a) / double(b - a)) - t) * metros;
            error = std::max(error, e);
            lejos += e > kMetrosObjetivo;
        }
        error += kMetrosPorLejana * lejos;
        const int bajo = std::min(a, b), alto = std::max(a, b);
        double coste = error + kMetrosPorNumeroDeMas * ((alto - nmax) + (nmin - bajo)) / 2;
        for (auto it = ajenos.lower_bound(bajo); it != ajenos.end() && *it <= alto; ++it)
            if ((*it & 1) == paridad) coste += 1e6;
        if (coste < mejor) {
            mejor = coste;
            error_mejor = error;
            f = int16_t(a);
            l = int16_t(b);
        }
    };
    // The worst error (as a fraction) of the slope u = 1 / (l - f) for a start number a.
    auto peor = [&](int a, double u) {
        double e = 0;
        for (const auto& [n, t] : v)
            e = std::max(e, std::abs(double(n - a) * u - t));
        return e;
    };
    auto prueba_u = [&](int a, double u) {
        if (u == 0) return;
        const long abajo_b = long(std::floor(a + 1.0 / u));
        for (long c : {abajo_b - 2, abajo_b - 1, abajo_b, abajo_b + 1, abajo_b + 2, abajo_b + 3})
            if (c >= minimo && c <= maximo) prueba(a, int(c));
    };
    auto mejor_l = [&](int a, double u0, double u1) {
        const double desde = std::min(u0, u1), hasta = std::max(u0, u1);
        for (int i = 0; i < 60; ++i) {
            const double m0 = u0 + (u1 - u0) / 3, m1 = u1 - (u1 - u0) / 3;
            if (peor(a, m0) <= peor(a, m1))
                u1 = m1;
            else
                u0 = m0;
        }
        prueba_u(a, (u0 + u1) / 2);
        // Houses out of line with the others: the slopes through each house, and through the middle of
        // two, so that most houses land near their feet when all cannot.
        if (v.size() > kCasasPorPendiente) return;
        for (size_t i = 0; i < v.size(); ++i)
            for (size_t j = i; j < v.size(); ++j) {
                const double d = double(v[i].first - a) + double(v[j].first - a);
                const double u = d == 0 ? 0.0 : (v[i].second + v[j].second) / d;
                if (u >= desde && u <= hasta) prueba_u(a, u);
            }
    };
    prueba(nmin, nmin); // one number only: every house at the way's start
    // Numbers rising along the way: f at or below the lowest, l at or above the highest. A start farther
    // out than the error so far costs more in numbers held than it can gain.
    for (int a = nmin; a >= std::max(minimo, nmin - kAlcanceLado); a -= 2) {
        if (kMetrosPorNumeroDeMas * (nmin - a) / 2 >= mejor) break;
        if (nmax == a) {
            prueba(a, a + 1);
            prueba(a, a + 2);
            continue;
        }
        if (maximo > nmax) mejor_l(a, 1.0 / double(maximo - a), 1.0 / double(nmax - a));
        prueba(a, nmax);
    }
    // Numbers falling along the way: f at or above the highest, l at or below the lowest.
    for (int a = nmax; a <= std::min(maximo, nmax + kAlcanceLado); a += 2) {
        if (kMetrosPorNumeroDeMas * (a - nmax) / 2 >= mejor) break;
        if (nmin == a) {
            prueba(a, a - 1);
            prueba(a, a - 2);
            continue;
        }
        if (minimo < nmin) mejor_l(a, 1.0 / double(minimo - a), 1.0 / double(nmin - a));
        prueba(a, nmin);
    }
    return error_mejor;
}

// The ranges (first, last number) of one parity's side of a way, in the order the segments take them: one
// straight range for all its houses, or, where that leaves a house farther than kMetrosLado from its foot,
// ranges of their own for runs of houses split where a number is missing between them. The index reader
// takes the first segment whose range holds a number, so a run's range may hold the numbers of the runs
// before it but none of those after it: with the runs in rising order each range stays below the next run's
// numbers, in falling order above the previous run's; both orders are tried and the closer kept. Houses whose
// numbers follow each other without a gap share a range whatever their spacing: the index has no finer
// layout. ajenos: numbers that other ways of the street hold, which no range takes while another is left.
// coste: the worst house's error in metres, kMetrosPorLejana more for each house beyond kMetrosObjetivo.
inline std::vector<std::pair<int16_t, int16_t>>
AjustaLado(const Casas& numeros, int paridad, const std::set<int>& ajenos, double largo, double* coste = nullptr) {
    Casas v;
    for (const auto& n : numeros)
        if ((n.first & 1) == paridad && n.first >= 1 && n.first <= 32766) v.push_back(n);
    std::sort(v.begin(), v.end());
    std::vector<std::pair<int16_t, int16_t>> elegidos;
    if (coste) *coste = 0;
    if (v.empty()) return elegidos;
    double error_elegido = 1e300;
    for (const bool subiendo : {true, false}) {
        std::vector<std::pair<int16_t, int16_t>> rangos;
        double peor = 0;
        // Houses [i, j), their range holding no number at or below abajo nor at or above arriba.
        auto parte = [&](auto&& self, size_t i, size_t j, int abajo, int arriba) -> void {
            const Casas grupo(v.begin() + std::ptrdiff_t(i), v.begin() + std::ptrdiff_t(j));
            int16_t f = 0, l = 0;
            const double error = AjustaGrupo(grupo, paridad, ajenos, largo, abajo, arriba, f, l);
            size_t corte = 0;
            double mejor = error;
            // Cuts where a number is missing between two houses, the widest gaps first, a few of them.
            std::vector<size_t> cortes;
            if (error > kMetrosLado)
                for (size_t k = i + 1; k < j; ++k)
                    if (v[k].first - v[k - 1].first >= 4) cortes.push_back(k);
            std::stable_sort(cortes.begin(), cortes.end(), [&](size_t a, size_t b) {
                return v[a].first - v[a - 1].first > v[b].first - v[b - 1].first;
            });
            if (cortes.size() > kCortesLado) cortes.resize(kCortesLado);
            for (size_t k : cortes) {
                int16_t a = 0, b = 0;
                const Casas bajos(v.begin() + std::ptrdiff_t(i), v.begin() + std::ptrdiff_t(k));
                const Casas altos(v.begin() + std::ptrdiff_t(k), v.begin() + std::ptrdiff_t(j));
                const double e =
                    subiendo ? std::max(AjustaGrupo(bajos, paridad, ajenos, largo, abajo, v[k].first, a, b),
                                        AjustaGrupo(altos, paridad, ajenos, largo, abajo, arriba, a, b))
                             : std::max(AjustaGrupo(bajos, paridad, ajenos, largo, abajo, arriba, a, b),
                                        AjustaGrupo(altos, paridad, ajenos, largo, v[k - 1].first, arriba, a, b));
                if (e < mejor - 0.5) {
                    mejor = e;
                    corte = k;
                }
            }
            if (corte == 0) {
                rangos.push_back({f, l});
                peor = std::max(peor, error);
            } else if (subiendo) {
                self(self, i, corte, abajo, v[corte].first);
                self(self, corte, j, abajo, arriba);
            } else {
                self(self, corte, j, v[corte - 1].first, arriba);
                self(self, i, corte, abajo, arriba);
            }
        };
        parte(parte, 0, v.size(), 0, 32767);
        if (peor < error_elegido - 0.01 || (peor < error_elegido + 0.01 && rangos.size() < elegidos.size())) {
            error_elegido = peor;
            elegidos = std::move(rangos);
        }
    }
    if (coste) *coste = error_elegido;
    return elegidos;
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

// The index of the extract. link_de_via: the link id of each way drawn as a road line; nodo_red: the
// road network's node index of each OSM node it holds (none: every segment's node is 0). A segment's
// node is the network node of its way's first node, 0 for a way the network does not hold.
inline vmap_indice::Indice ConstruyeIndice(const Osm& osm, const std::vector<Capa>& capas,
                                           const std::unordered_map<int64_t, int32_t>& link_de_via, int version,
                                           const std::unordered_map<int64_t, int32_t>& nodo_red = {}) {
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
        // The ranges of the street's ways, in the order their segments take. A range may hold numbers of
        // the ways before it (their segments answer first) but none of those after it: with the ways in
        // rising order of their numbers each extends down over the lower ones, in falling order up over the
        // higher ones; both orders are fitted and the one whose houses land closer kept.
        using Rangos = std::vector<std::pair<int16_t, int16_t>>;
        std::vector<const Tramo*> orden;
        for (const Tramo& t : lista)
            orden.push_back(&t);
        auto mayor = [](const Tramo* t) {
            int n = -1;
            for (const auto& numero : t->numeros)
                n = std::max(n, numero.first);
            return n;
        };
        std::map<const Tramo*, std::pair<Rangos, Rangos>> rangos;
        std::vector<const Tramo*> orden_elegido = orden;
        double coste_elegido = 1e300;
        for (const bool subiendo : {true, false}) {
            std::stable_sort(orden.begin(), orden.end(), [&](const Tramo* a, const Tramo* b) {
                return subiendo ? mayor(a) < mayor(b) : mayor(a) > mayor(b);
            });
            std::map<const Tramo*, std::pair<Rangos, Rangos>> estos;
            double coste = 0;
            for (size_t i = 0; i < orden.size(); ++i) {
                const Tramo& t = *orden[i];
                if (t.numeros.empty()) continue;
                std::set<int> ajenos;
                for (size_t j = i + 1; j < orden.size(); ++j)
                    for (const auto& numero : orden[j]->numeros)
                        ajenos.insert(numero.first);
                for (const auto& numero : t.numeros)
                    ajenos.erase(numero.first);
                const double largo = Largo(plano, t.linea);
                double c1 = 0, c2 = 0;
                estos[&t] = {AjustaLado(t.numeros, 1, ajenos, largo, &c1),
                             AjustaLado(t.numeros, 0, ajenos, largo, &c2)};
                coste += c1 + c2;
            }
            if (coste < coste_elegido) {
                coste_elegido = coste;
                rangos = std::move(estos);
                orden_elegido = orden;
            }
            if (orden.size() < 2) break;
        }
        for (const Tramo* pt : orden_elegido) {
            const Tramo& t = *pt;
            std::set<size_t> municipios;
            for (const Punto& p : t.linea) {
                const int m = municipio(p);
                if (m >= 0) municipios.insert(size_t(m));
            }
            for (size_t m : municipios) {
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
                auto link = link_de_via.find(t.via->id);
                if (link == link_de_via.end()) continue;
                vmap_indice::Segmento s;
                s.clave = link->second;
                if (!t.via->nodos.empty()) {
                    auto n = nodo_red.find(t.via->nodos.front());
                    if (n != nodo_red.end()) s.nodo = n->second;
                }
                // One segment, or more where a side's houses need ranges of their own (same road line).
                static const std::pair<Rangos, Rangos> kSinNumeros;
                const auto it_rangos = rangos.find(&t);
                const auto& [impares, pares] = it_rangos == rangos.end() ? kSinNumeros : it_rangos->second;
                for (size_t k = 0; k < std::max<size_t>({1, impares.size(), pares.size()}); ++k) {
                    vmap_indice::Segmento r = s;
                    if (k < impares.size()) std::tie(r.a1, r.a2) = impares[k];
                    if (k < pares.size()) std::tie(r.b1, r.b2) = pares[k];
                    c.segmentos.push_back(r);
                }
                for (const Punto& p : t.linea)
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

} // namespace orvan_osm
