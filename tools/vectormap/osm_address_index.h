// The address and POI index of the demonstration vector map, built from the OpenStreetMap extract for
// the index writer (vmap_index_writer.h): make_vmap writes it into the map, the index reader's tests
// build it in memory. Header only.
//
// Areas come from the administrative relations (boundary=administrative): countries (admin_level 2
// with an "ISO3166-1" code, one per code) at index level 0, regions at their admin level (4, 6), the
// municipalities at 8 and their quarters at 10, under a nameless root (area 0). A relation's outer ways
// are joined into rings. An extract is cut from the planet, so some rings stay open (the French
// regions and communes around Monaco): an area with an open ring holds the points that no closed
// country ring holds, and among municipalities with open rings a point goes to the one whose cut
// boundary lies nearest. A quarter's open chain is closed by a straight line.
//
// Streets are the named highway ways, one record per name and municipality, listed under every
// municipality that holds one of the way's nodes. A leading street type ("Avenue", "Rue" ...) goes to
// the prefix list. Each way of a street that the map draws as a road line gives a segment keyed by
// the line's link id; its house numbers come from the "addr:housenumber" nodes and ways of the
// street, each given to the nearest way of that name: odd numbers on the first side, even on the
// second, the range fitted (least squares) so that the fraction along the way of a number's foot
// point follows from the number. Postcodes come from the relation ("addr:postcode", "postal_code"),
// else the most common "addr:postcode" inside the municipality. POIs are the named nodes whose point
// layer has the key amenity, shop or tourism, keyed by the layer id as category.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/dstring.h"
#include "osm_extract.h"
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

struct AreaOsm {
    std::string nombre;
    int nivel = 0;
    int64_t relacion = 0;
    std::string postal;
    std::vector<std::vector<Punto>> anillos; // closed (quarters' chains closed)
    std::vector<std::vector<Punto>> cortes;  // open chains (rings the extract cuts)
    int padre = 0;                           // final area number
    double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
    void Incluye(const Punto& p) {
        x1 = std::min(x1, p.first);
        y1 = std::min(y1, p.second);
        x2 = std::max(x2, p.first);
        y2 = std::max(y2, p.second);
    }
    bool Cerrada() const { return cortes.empty() && !anillos.empty(); }
    Punto Centro() const {
        // The vertex mean of the largest ring.
        const std::vector<Punto>* mayor = nullptr;
        for (const auto& r : anillos)
            if (!mayor || r.size() > mayor->size()) mayor = &r;
        double x = 0, y = 0;
        if (mayor)
            for (const Punto& p : *mayor) {
                x += p.first;
                y += p.second;
            }
        const double n = mayor && !mayor->empty() ? double(mayor->size()) : 1.0;
        return {x / n, y / n};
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

// The searched form of a name (upper case, accents folded), as the index reader forms its queries.
inline std::string ClaveDeBusqueda(const std::string& nombre) {
    DString t(nombre.c_str());
    t.SetCodepage(65001);
    t.A_Mayusculas();
    t.SimplificaAcentosEnyesEtc();
    t.A_Mayusculas();
    return t.c_str();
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
    std::vector<AreaOsm> areas;
    std::set<std::string> paises;
    for (const Relacion& r : osm.relaciones) {
        if (Etiqueta(r.tags, "boundary") != "administrative") continue;
        const int admin = std::atoi(Etiqueta(r.tags, "admin_level").c_str());
        const std::string nombre = Etiqueta(r.tags, "name");
        if (nombre.empty() || (admin != 2 && admin != 4 && admin != 6 && admin != 8 && admin != 10)) continue;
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
            if (m.tipo != 'w' || (m.rol != "outer" && !m.rol.empty())) continue;
            auto it = vias.find(m.ref);
            if (it != vias.end() && it->second->nodos.size() >= 2) trozos.push_back(it->second->nodos);
        }
        UneAnillos(std::move(trozos), cerrados, abiertos);
        for (const auto& c : cerrados)
            a.anillos.push_back(puntos(c));
        for (const auto& c : abiertos) {
            std::vector<Punto> p = puntos(c);
            if (p.size() < 2) continue;
            if (a.nivel == 10) {
                p.push_back(p.front());
                a.anillos.push_back(p);
            } else {
                a.cortes.push_back(p);
            }
        }
        for (const auto& l : {&a.anillos, &a.cortes})
            for (const auto& r2 : *l)
                for (const Punto& p : r2)
                    a.Incluye(p);
        areas.push_back(std::move(a));
    }
    // Inside tests (see the header comment).
    auto en_pais_cerrado = [&](const Punto& p) {
        for (const AreaOsm& a : areas)
            if (a.nivel == 0 && a.Cerrada())
                for (const auto& r : a.anillos)
                    if (DentroAnillo(r, p)) return true;
        return false;
    };
    auto contiene = [&](const AreaOsm& a, const Punto& p) {
        if (a.Cerrada()) {
            for (const auto& r : a.anillos)
                if (DentroAnillo(r, p)) return true;
            return false;
        }
        return !en_pais_cerrado(p);
    };
    // The municipality (index into areas) of a point; -1 none.
    auto municipio = [&](const Punto& p) {
        for (size_t i = 0; i < areas.size(); ++i)
            if (areas[i].nivel == 8 && areas[i].Cerrada() && contiene(areas[i], p)) return int(i);
        if (en_pais_cerrado(p)) return -1;
        int mejor = -1;
        double d = 1e300;
        for (size_t i = 0; i < areas.size(); ++i) {
            if (areas[i].nivel != 8 || areas[i].Cerrada()) continue;
            for (const auto& c : areas[i].cortes) {
                const double e = Pie(plano, c, p).first;
                if (e < d) {
                    d = e;
                    mejor = int(i);
                }
            }
        }
        return mejor;
    };

    // Table order: the root, then by level, closed rings before cut ones (a point's first enclosing
    // rectangle is then the closed area's).
    std::vector<size_t> orden(areas.size());
    for (size_t i = 0; i < orden.size(); ++i)
        orden[i] = i;
    std::stable_sort(orden.begin(), orden.end(), [&](size_t a, size_t b) {
        if (areas[a].nivel != areas[b].nivel) return areas[a].nivel < areas[b].nivel;
        return areas[a].Cerrada() && !areas[b].Cerrada();
    });
    std::vector<int> numero(areas.size());
    for (size_t k = 0; k < orden.size(); ++k)
        numero[orden[k]] = int(k) + 1;
    // Parents: the enclosing area of the highest lower level; cut areas hang from cut areas.
    for (size_t i = 0; i < areas.size(); ++i) {
        AreaOsm& a = areas[i];
        const Punto c = a.Centro();
        int padre = -1, nivel_padre = -1;
        for (size_t j = 0; j < areas.size(); ++j) {
            const AreaOsm& b = areas[j];
            if (b.nivel >= a.nivel || b.nivel <= nivel_padre) continue;
            const bool dentro = a.Cerrada() ? contiene(b, c) : !b.Cerrada();
            if (dentro) {
                padre = int(j);
                nivel_padre = b.nivel;
            }
        }
        a.padre = padre < 0 ? 0 : numero[size_t(padre)];
    }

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
    std::map<std::string, std::vector<Tramo>> tramos; // named highway ways by name
    for (const Via& v : osm.vias) {
        const std::string nombre = Etiqueta(v.tags, "name");
        if (nombre.empty() || Etiqueta(v.tags, "highway").empty()) continue;
        tramos[nombre].push_back({&v, puntos(v.nodos), {}});
    }
    for (auto& [calle, lista] : casas) {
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
    // The first and last number of one parity's side of a way, fitted to its houses.
    auto lado = [](const std::vector<std::pair<int, double>>& numeros, int paridad, int16_t& f, int16_t& l) {
        f = l = 0;
        std::vector<std::pair<int, double>> v;
        for (const auto& n : numeros)
            if ((n.first & 1) == paridad) v.push_back(n);
        if (v.empty()) return;
        const int minimo = paridad ? 1 : 2;
        auto redondea = [&](double y) {
            long r = std::lround(y);
            if ((r & 1) != paridad) r += (y >= double(r)) ? 1 : -1;
            return int16_t(std::clamp(r, long(minimo), 32766L - paridad));
        };
        double mx = 0, mt = 0;
        for (const auto& [n, t] : v) {
            mx += n / double(v.size());
            mt += t / double(v.size());
        }
        double sxx = 0, sxt = 0;
        for (const auto& [n, t] : v) {
            sxx += (n - mx) * (n - mx);
            sxt += (n - mx) * (t - mt);
        }
        if (sxx > 0 && std::abs(sxt) > 1e-9) {
            const double b = sxt / sxx, a = mt - b * mx; // t = a + b n
            double desde = -a / b, hasta = (1 - a) / b;
            // A line that reaches below the first number of the side is fitted again through it.
            auto por = [&](double fijo, double t0) {
                double sxy = 0, s2 = 0;
                for (const auto& [n, t] : v) {
                    sxy += (t - t0) * (n - fijo);
                    s2 += (n - fijo) * (n - fijo);
                }
                return s2 > 0 && std::abs(sxy) > 1e-9 ? s2 / sxy : 0.0; // numbers per unit of t
            };
            if (desde < minimo) {
                const double k = por(minimo, 0);
                desde = minimo;
                hasta = minimo + k;
            } else if (hasta < minimo) {
                const double k = por(minimo, 1);
                hasta = minimo;
                desde = minimo - k;
            }
            f = redondea(desde);
            l = redondea(hasta);
            if (f != l) return;
        }
        // One house (or houses at one place): a span of numbers that puts it at its own fraction.
        const int n = int(std::lround(mx));
        for (double largo : {40.0, 20.0, 10.0, 4.0, 2.0}) {
            if (n - mt * largo >= minimo) {
                f = redondea(n - mt * largo);
                l = redondea(f + largo);
                return;
            }
            if (n - (1 - mt) * largo >= minimo) {
                f = redondea(n + mt * largo);
                l = redondea(f - largo);
                return;
            }
        }
        f = l = int16_t(n);
    };

    const std::vector<std::string>& tipos = TiposDeCalle();
    std::map<std::pair<size_t, std::string>, vmap_indice::Calle> calles; // (municipality, name)
    for (const auto& [nombre, lista] : tramos) {
        for (const Tramo& t : lista) {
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
                lado(t.numeros, 1, s.a1, s.a2);
                lado(t.numeros, 0, s.b1, s.b2);
                c.segmentos.push_back(s);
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
        e.padre = a.padre;
        if (!a.Cerrada() && a.nivel < 8) {
            a.x1 = lon0;
            a.y1 = lat0;
            a.x2 = lon1;
            a.y2 = lat1;
        }
        e.x1 = float(a.x1);
        e.y1 = float(a.y1);
        e.x2 = float(a.x2);
        e.y2 = float(a.y2);
        std::string cp = a.postal;
        if (cp.empty() && a.nivel == 8) {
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
