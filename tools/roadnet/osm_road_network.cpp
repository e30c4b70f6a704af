// Reading OpenStreetMap XML with expat (through zlib's gz reader, which also reads plain files) and
// laying the drivable ways out as road network cells.
//
// Layout: every node of a drivable way is a network node; nodes are grouped in square cells (west to
// east, then south to north), by OSM id inside a cell. Each way segment gives a link each way (open
// where the way may be driven that way) with an edge record of its own, edge id 0xFFFFFF (the straight
// segment) and its length rounded to whole metres. Nodes with up to two links are compact, the others
// full with every turn allowed. Grid values are chosen through the reader's own fixed-point map of the
// cell, so a node reads back within half a grid unit plus one fixed-point unit of its OSM position.
#include "osm_road_network.h"

#include <expat.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace orvan_roadnet {

namespace {

constexpr double kRadioTierra = 6371008.8; // mean radius, metres
constexpr int32_t kGridFino = 16382 * 256;
constexpr int32_t kGrid = 16382;
constexpr double kFijoPorGrado = 2147483648.0 / 360.0; // fixed-point units of a degree
constexpr int32_t kMaxEnlaces = 7;
constexpr int32_t kSinGeometria = 0xFFFFFF;
constexpr int32_t kClaseRotonda = 3; // the road class guidance reads as a roundabout edge

struct Lector {
    DatosOsm* datos = nullptr;
    ViaOsm via;
    bool en_via = false;
    std::string highway, oneway, junction;
};

const char* Atributo(const char** atts, const char* nombre) {
    for (int i = 0; atts[i]; i += 2)
        if (std::strcmp(atts[i], nombre) == 0) return atts[i + 1];
    return nullptr;
}

void Inicio(void* u, const char* el, const char** atts) {
    Lector& l = *static_cast<Lector*>(u);
    if (std::strcmp(el, "node") == 0) {
        const char *id = Atributo(atts, "id"), *lat = Atributo(atts, "lat"), *lon = Atributo(atts, "lon");
        if (id && lat && lon) l.datos->nodos.push_back({std::atoll(id), std::atof(lon), std::atof(lat)});
    } else if (std::strcmp(el, "way") == 0) {
        l.en_via = true;
        l.via = ViaOsm{};
        const char* id = Atributo(atts, "id");
        l.via.id = id ? std::atoll(id) : 0;
        l.highway.clear();
        l.oneway.clear();
        l.junction.clear();
    } else if (l.en_via && std::strcmp(el, "nd") == 0) {
        if (const char* ref = Atributo(atts, "ref")) l.via.nodos.push_back(std::atoll(ref));
    } else if (l.en_via && std::strcmp(el, "tag") == 0) {
        const char *k = Atributo(atts, "k"), *v = Atributo(atts, "v");
        if (!k || !v) return;
        if (std::strcmp(k, "highway") == 0)
            l.highway = v;
        else if (std::strcmp(k, "oneway") == 0)
            l.oneway = v;
        else if (std::strcmp(k, "junction") == 0)
            l.junction = v;
        else if (std::strcmp(k, "name") == 0)
            l.via.nombre = v;
    }
}

void Fin(void* u, const char* el) {
    Lector& l = *static_cast<Lector*>(u);
    if (std::strcmp(el, "way") != 0 || !l.en_via) return;
    l.en_via = false;
    l.via.tipo = TipoDeVia(l.highway);
    if (!l.via.tipo) return;
    if (l.oneway == "yes" || l.oneway == "true" || l.oneway == "1")
        l.via.sentido = 1;
    else if (l.oneway == "-1" || l.oneway == "reverse")
        l.via.sentido = -1;
    else if (l.junction == "roundabout" && l.oneway != "no")
        l.via.sentido = 1;
    l.via.rotonda = l.junction == "roundabout";
    l.datos->vias.push_back(std::move(l.via));
}

} // namespace

const TipoVia* TipoDeVia(const std::string& highway) {
    std::string h = highway;
    if (h == "living_street") h = "residential";
    const size_t link = h.rfind("_link");
    if (link != std::string::npos && link + 5 == h.size()) h = h.substr(0, link);
    for (const TipoVia& t : kTiposVia)
        if (h == t.highway && (link == std::string::npos || t.principal || h == "tertiary")) return &t;
    return nullptr;
}

std::vector<std::string> ValoresHighway() {
    std::vector<std::string> v;
    for (const TipoVia& t : kTiposVia) {
        v.push_back(t.highway);
        if (t.principal || std::string(t.highway) == "tertiary") v.push_back(std::string(t.highway) + "_link");
    }
    v.push_back("living_street");
    return v;
}

double Metros(double lon1, double lat1, double lon2, double lat2) {
    const double r = M_PI / 180.0;
    const double dlat = (lat2 - lat1) * r, dlon = (lon2 - lon1) * r;
    const double a = std::sin(dlat / 2) * std::sin(dlat / 2) +
                     std::cos(lat1 * r) * std::cos(lat2 * r) * std::sin(dlon / 2) * std::sin(dlon / 2);
    return 2 * kRadioTierra * std::asin(std::min(1.0, std::sqrt(a)));
}

bool LeeOsm(const std::string& fichero, DatosOsm& datos, std::string& error) {
    datos = DatosOsm{};
    gzFile f = gzopen(fichero.c_str(), "rb");
    if (!f) {
        error = "cannot open " + fichero;
        return false;
    }
    XML_Parser p = XML_ParserCreate(nullptr);
    Lector lector;
    lector.datos = &datos;
    XML_SetUserData(p, &lector);
    XML_SetElementHandler(p, Inicio, Fin);
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        const int n = gzread(f, buffer, sizeof buffer);
        if (n < 0) {
            error = "cannot read " + fichero;
            ok = false;
            break;
        }
        if (XML_Parse(p, buffer, n, n == 0) == XML_STATUS_ERROR) {
            error = std::string(XML_ErrorString(XML_GetErrorCode(p))) + " at line " +
                    std::to_string(XML_GetCurrentLineNumber(p));
            ok = false;
            break;
        }
        if (n == 0) break;
    }
    XML_ParserFree(p);
    gzclose(f);
    if (!ok) return false;
    std::sort(datos.nodos.begin(), datos.nodos.end(), [](const NodoOsm& a, const NodoOsm& b) { return a.id < b.id; });
    // Ways keep the nodes the file holds; a way left with fewer than two is dropped.
    auto existe = [&](int64_t id) {
        auto it = std::lower_bound(datos.nodos.begin(), datos.nodos.end(), id,
                                   [](const NodoOsm& n, int64_t v) { return n.id < v; });
        return it != datos.nodos.end() && it->id == id;
    };
    std::vector<ViaOsm> vias;
    for (ViaOsm& v : datos.vias) {
        std::vector<int64_t> nodos;
        for (int64_t id : v.nodos)
            if (existe(id)) nodos.push_back(id);
        v.nodos.swap(nodos);
        if (v.nodos.size() >= 2) vias.push_back(std::move(v));
    }
    datos.vias.swap(vias);
    return true;
}

RedOsm ConstruyeRed(const DatosOsm& datos, const OpcionesRed& o, const FiltroNodos& dentro) {
    RedOsm r;
    r.red.version = o.version;
    r.red.compresion = o.compresion;
    std::unordered_map<int64_t, const NodoOsm*> por_id;
    for (const NodoOsm& n : datos.nodos)
        por_id[n.id] = &n;

    // The network nodes and their cells: with the layout by road level, the high roads' nodes (grid 0)
    // on squares of their own before the others (grid 1).
    std::map<int64_t, int32_t> usados; // OSM id -> network index (filled below)
    double w = 180, s = 90;
    auto toma = [&](int64_t id) { return !dentro || dentro(*por_id[id]); };
    const bool por_nivel = o.nivel_alto >= 0 && o.celda_alta_grados > 0;
    std::unordered_set<int64_t> altos;
    for (const ViaOsm& v : datos.vias)
        for (int64_t id : v.nodos) {
            if (!toma(id)) continue;
            usados[id] = -1;
            w = std::min(w, por_id[id]->lon);
            s = std::min(s, por_id[id]->lat);
            if (por_nivel && v.tipo && v.tipo->nivel <= o.nivel_alto) altos.insert(id);
        }
    // A long route's first pass also takes a road of the next level for two links after a high road: those
    // nodes join the high cells.
    if (por_nivel) {
        std::vector<int64_t> ramales;
        for (const ViaOsm& v : datos.vias) {
            if (!v.tipo || v.tipo->nivel != o.nivel_alto + 1) continue;
            for (size_t i = 0; i < v.nodos.size(); ++i) {
                if (!altos.count(v.nodos[i])) continue;
                for (size_t k = i > 2 ? i - 2 : 0; k <= i + 2 && k < v.nodos.size(); ++k)
                    if (toma(v.nodos[k])) ramales.push_back(v.nodos[k]);
            }
        }
        altos.insert(ramales.begin(), ramales.end());
    }
    const double lados[2] = {por_nivel ? o.celda_alta_grados : o.celda_grados, o.celda_grados};
    const double oestes[2] = {std::floor(w / lados[0]) * lados[0], std::floor(w / lados[1]) * lados[1]};
    const double sures[2] = {std::floor(s / lados[0]) * lados[0], std::floor(s / lados[1]) * lados[1]};
    std::map<std::tuple<int32_t, int32_t, int32_t>, std::vector<const NodoOsm*>> celdas; // (grid, cy, cx)
    for (auto& [id, indice] : usados) {
        const NodoOsm* n = por_id[id];
        const int32_t k = por_nivel && !altos.count(id) ? 1 : 0;
        const int32_t cx = int32_t(std::floor((n->lon - oestes[k]) / lados[k]));
        const int32_t cy = int32_t(std::floor((n->lat - sures[k]) / lados[k]));
        celdas[{k, cy, cx}].push_back(n);
    }
    std::vector<std::pair<int32_t, int32_t>> celda_de; // by network index: (cell, index in cell)
    for (auto& [clave, nodos] : celdas) {
        const auto [k, cy, cx] = clave;
        Celda c;
        c.oeste = float(oestes[k] + cx * lados[k]);
        c.este = float(oestes[k] + (cx + 1) * lados[k]);
        c.sur = float(sures[k] + cy * lados[k]);
        c.norte = float(sures[k] + (cy + 1) * lados[k]);
        c.precision = o.precision;
        c.tipo_nombres = o.tipo_nombres;
        const int32_t g = o.precision ? kGridFino : kGrid;
        for (const NodoOsm* n : nodos) {
            usados[n->id] = int32_t(r.nodo_osm.size());
            celda_de.emplace_back(int32_t(r.red.celdas.size()), int32_t(c.nodos.size()));
            r.nodo_osm.push_back(*n);
            // The grid value whose position, as the reader's fixed-point map gives it, is nearest.
            auto q = [g](double v, float bajo, float alto) {
                const double bl = std::trunc(double(bajo) * kFijoPorGrado),
                             bh = std::trunc(double(alto) * kFijoPorGrado);
                const int64_t pendiente = int64_t((bh - bl) / (g - 1.0) * 1048576.0);
                const int64_t offset = int64_t(bl) - (pendiente >> 20);
                if (pendiente <= 0) return int64_t(1);
                const double objetivo = v * kFijoPorGrado;
                int64_t mejor = std::clamp<int64_t>(
                    std::llround((objetivo - double(offset)) * 1048576.0 / double(pendiente)), 1, g);
                double error = 1e300;
                for (int64_t c = std::max<int64_t>(1, mejor - 2); c <= std::min<int64_t>(g, mejor + 2); ++c) {
                    const double e = std::fabs(double(((c * pendiente) >> 20) + offset) - objetivo);
                    if (e < error) {
                        error = e;
                        mejor = c;
                    }
                }
                return mejor;
            };
            const int64_t qx = q(n->lon, c.oeste, c.este), qy = q(n->lat, c.sur, c.norte);
            Nodo nodo;
            if (o.precision) {
                nodo.x = int32_t(qx >> 8);
                nodo.px = uint8_t(qx & 0xFF);
                nodo.y = int32_t(qy >> 8);
                nodo.py = uint8_t(qy & 0xFF);
            } else {
                nodo.x = int32_t(qx);
                nodo.y = int32_t(qy);
            }
            c.nodos.push_back(nodo);
        }
        r.red.celdas.push_back(std::move(c));
    }

    // Links and edges, segment by segment; each edge remembers its way.
    std::vector<std::vector<int64_t>> vias_celda(r.red.celdas.size());
    // The link from a to b; its edge record is the given one of a's cell when not -1. The edge index taken
    // (-1 when a has no room for another link).
    auto enlaza = [&](int32_t a, int32_t b, bool abierto, const ViaOsm& v, double metros,
                      int32_t compartido = -1) -> int32_t {
        auto [ci, ni] = celda_de[size_t(a)];
        Celda& c = r.red.celdas[size_t(ci)];
        Nodo& n = c.nodos[size_t(ni)];
        if (int32_t(n.enlaces.size()) >= kMaxEnlaces) return -1;
        Enlace e;
        e.destino = b;
        e.abierto = abierto;
        if (o.nombres && !v.nombre.empty() && ni < 0x10000)
            c.nombres.push_back({uint16_t(ni), int32_t(n.enlaces.size()), v.nombre});
        if (compartido >= 0) {
            e.tramo = compartido;
            n.enlaces.push_back(e);
            return compartido;
        }
        Tramo t;
        t.velocidad = std::min(31, int32_t(std::lround(v.tipo->kmh / 5.0)));
        t.clase = v.rotonda ? kClaseRotonda : v.tipo->clase;
        t.nivel = v.tipo->nivel;
        t.principal = v.tipo->principal;
        t.id = kSinGeometria;
        t.longitud = std::llround(metros);
        e.tramo = int32_t(c.tramos.size());
        c.tramos.push_back(t);
        vias_celda[size_t(ci)].push_back(v.id);
        n.enlaces.push_back(e);
        return e.tramo;
    };
    std::vector<bool> con_externo(r.nodo_osm.size(), false);
    // A link leaving the network: external, target 0; a node keeps one (the external table gives one
    // connection per node).
    auto externo = [&](int32_t a, int64_t osm_fuera, bool abierto, const ViaOsm& v, double metros) {
        if (con_externo[size_t(a)]) {
            ++r.enlaces_perdidos;
            return;
        }
        auto [ci, ni] = celda_de[size_t(a)];
        const size_t antes = r.red.celdas[size_t(ci)].nodos[size_t(ni)].enlaces.size();
        enlaza(a, 0, abierto, v, metros);
        auto& enlaces = r.red.celdas[size_t(ci)].nodos[size_t(ni)].enlaces;
        if (enlaces.size() == antes) return;
        enlaces.back().externo = true;
        con_externo[size_t(a)] = true;
        r.frontera.emplace_back(a, osm_fuera);
    };
    for (const ViaOsm& v : datos.vias)
        for (size_t i = 0; i + 1 < v.nodos.size(); ++i) {
            const bool ta = toma(v.nodos[i]), tb = toma(v.nodos[i + 1]);
            if (!ta && !tb) continue;
            const NodoOsm &na = *por_id[v.nodos[i]], &nb = *por_id[v.nodos[i + 1]];
            const double m = Metros(na.lon, na.lat, nb.lon, nb.lat);
            if (!tb) {
                externo(usados[v.nodos[i]], v.nodos[i + 1], v.sentido >= 0, v, m);
                continue;
            }
            if (!ta) {
                externo(usados[v.nodos[i + 1]], v.nodos[i], v.sentido <= 0, v, m);
                continue;
            }
            const int32_t a = usados[v.nodos[i]], b = usados[v.nodos[i + 1]];
            if (a == b) continue;
            const int32_t tramo = enlaza(a, b, v.sentido >= 0, v, m);
            // Laid out by level, the two links of a segment inside one cell share their edge record (the
            // record holds nothing of the direction): large cells stay within the edge index's 12 bits.
            const bool comparte = por_nivel && tramo >= 0 && celda_de[size_t(a)].first == celda_de[size_t(b)].first;
            enlaza(b, a, v.sentido <= 0, v, m, comparte ? tramo : -1);
        }
    int32_t primero = 0;
    for (size_t ci = 0; ci < r.red.celdas.size(); ++ci) {
        Celda& c = r.red.celdas[ci];
        for (size_t ni = 0; ni < c.nodos.size(); ++ni) {
            Nodo& n = c.nodos[ni];
            const int32_t yo = primero + int32_t(ni);
            bool compacto = n.enlaces.size() <= 2;
            for (const Enlace& e : n.enlaces)
                compacto = compacto && !e.externo && std::abs(e.destino - yo) < (1 << 17);
            n.compacto = compacto;
        }
        // Edge indexes have 12 bits and the series form counts nodes and edges in 14.
        if (c.tramos.size() > 4095 || c.nodos.size() > 16383)
            throw std::runtime_error("a cell holds too many roads: choose smaller cells");
        r.via_de_tramo.insert(r.via_de_tramo.end(), vias_celda[ci].begin(), vias_celda[ci].end());
        primero += int32_t(c.nodos.size());
    }
    return r;
}

std::pair<RedOsm, RedOsm> ConstruyeRedesDivididas(const DatosOsm& datos, const OpcionesRed& o, double lon,
                                                  int32_t id_oeste, int32_t id_este) {
    RedOsm oeste = ConstruyeRed(datos, o, [lon](const NodoOsm& n) { return n.lon < lon; });
    RedOsm este = ConstruyeRed(datos, o, [lon](const NodoOsm& n) { return n.lon >= lon; });
    auto une = [](RedOsm& r, const RedOsm& otra, int32_t id_otra) {
        std::unordered_map<int64_t, int32_t> indice;
        for (size_t i = 0; i < otra.nodo_osm.size(); ++i)
            indice[otra.nodo_osm[i].id] = int32_t(i);
        for (auto [nodo, osm] : r.frontera) {
            auto it = indice.find(osm);
            r.red.externos.push_back({nodo, id_otra, it == indice.end() ? 0 : it->second});
        }
    };
    une(oeste, este, id_este);
    une(este, oeste, id_oeste);
    return {std::move(oeste), std::move(este)};
}

} // namespace orvan_roadnet
