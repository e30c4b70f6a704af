// Reading OpenStreetMap XML with expat (through zlib's gz reader, which also reads plain files) and
// laying the network's ways out as road network cells.
//
// Layout: every node of a network way is a network node; nodes are grouped in square cells (west to
// east, then south to north), by OSM id inside a cell. Each way segment gives a link each way (open
// where the way may be driven that way; on a way closed to cars, open where walkers may use it) with an
// edge record of its own, edge id 0xFFFFFF (the straight segment) and its length rounded to whole metres.
// A node holds at most 7 links: the car roads' segments are linked first, so a crowded junction drops
// walkers' ways, never a road. Nodes with up to two links and no turn restriction are compact, the others
// full, every turn allowed but those of the turn restrictions. Grid values are chosen through the reader's own
// fixed-point map of the cell, so a node reads back within half a grid unit plus one fixed-point unit of its OSM
// position.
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

// Keys of a way the writer reads.
constexpr const char* kClavesVia[] = {"highway",
                                      "oneway",
                                      "junction",
                                      "name",
                                      "access",
                                      "vehicle",
                                      "foot",
                                      "motor_vehicle",
                                      "motorcar",
                                      "maxspeed",
                                      "turn:lanes",
                                      "turn:lanes:forward",
                                      "turn:lanes:backward",
                                      "lanes",
                                      "lanes:forward",
                                      "lanes:backward"};

struct Lector {
    DatosOsm* datos = nullptr;
    ViaOsm via;
    bool en_via = false;
    std::vector<std::pair<std::string, std::string>> tags;
    // The relation being read: its tags and its members (kind, ref, role).
    bool en_relacion = false;
    struct Miembro {
        std::string tipo, rol;
        int64_t ref = 0;
    };
    std::vector<Miembro> miembros;
};

const std::string* Valor(const std::vector<std::pair<std::string, std::string>>& tags, const char* clave) {
    for (const auto& [k, v] : tags)
        if (k == clave) return &v;
    return nullptr;
}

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
        l.tags.clear();
    } else if (std::strcmp(el, "relation") == 0) {
        l.en_relacion = true;
        l.tags.clear();
        l.miembros.clear();
    } else if (l.en_via && std::strcmp(el, "nd") == 0) {
        if (const char* ref = Atributo(atts, "ref")) l.via.nodos.push_back(std::atoll(ref));
    } else if (l.en_relacion && std::strcmp(el, "member") == 0) {
        const char *tipo = Atributo(atts, "type"), *ref = Atributo(atts, "ref"), *rol = Atributo(atts, "role");
        if (tipo && ref) l.miembros.push_back({tipo, rol ? rol : "", std::atoll(ref)});
    } else if ((l.en_via || l.en_relacion) && std::strcmp(el, "tag") == 0) {
        const char *k = Atributo(atts, "k"), *v = Atributo(atts, "v");
        if (!k || !v) return;
        if (l.en_relacion) {
            if (std::strncmp(k, "restriction", 11) == 0 || std::strcmp(k, "type") == 0 || std::strcmp(k, "except") == 0)
                l.tags.emplace_back(k, v);
            return;
        }
        for (const char* clave : kClavesVia)
            if (std::strcmp(k, clave) == 0) l.tags.emplace_back(k, v);
    }
}

// Whether a semicolon list holds a value.
bool EnLista(const std::string& lista, const std::string& valor) {
    size_t i = 0;
    while (i <= lista.size()) {
        size_t f = lista.find(';', i);
        if (f == std::string::npos) f = lista.size();
        std::string v = lista.substr(i, f - i);
        while (!v.empty() && v.front() == ' ')
            v.erase(v.begin());
        while (!v.empty() && v.back() == ' ')
            v.pop_back();
        if (v == valor) return true;
        i = f + 1;
    }
    return false;
}

// A restriction relation on cars over a via node, kept when it names its ways and node.
void FinRelacion(Lector& l) {
    const std::string* tipo = Valor(l.tags, "type");
    if (!tipo || *tipo != "restriction") return;
    const std::string* r = Valor(l.tags, "restriction:motorcar");
    if (!r) r = Valor(l.tags, "restriction");
    if (!r) return;
    if (const std::string* excepto = Valor(l.tags, "except"); excepto && EnLista(*excepto, "motorcar")) return;
    RestriccionOsm x;
    if (r->rfind("no_", 0) == 0)
        x.solo = false;
    else if (r->rfind("only_", 0) == 0)
        x.solo = true;
    else
        return;
    int32_t vias_nodo = 0, vias_camino = 0;
    for (const Lector::Miembro& m : l.miembros) {
        if (m.rol == "from" && m.tipo == "way")
            x.desde.push_back(m.ref);
        else if (m.rol == "to" && m.tipo == "way")
            x.hasta.push_back(m.ref);
        else if (m.rol == "via" && m.tipo == "node") {
            x.via = m.ref;
            ++vias_nodo;
        } else if (m.rol == "via" && m.tipo == "way")
            ++vias_camino;
    }
    if (vias_camino > 0) {
        ++l.datos->restricciones_via_camino;
        return;
    }
    if (vias_nodo != 1 || x.desde.empty() || x.hasta.empty()) return;
    l.datos->restricciones.push_back(std::move(x));
}

void Fin(void* u, const char* el) {
    Lector& l = *static_cast<Lector*>(u);
    if (l.en_relacion && std::strcmp(el, "relation") == 0) {
        l.en_relacion = false;
        FinRelacion(l);
        return;
    }
    if (std::strcmp(el, "way") != 0 || !l.en_via) return;
    l.en_via = false;
    const std::string vacio;
    auto tag = [&](const char* k) -> const std::string& {
        const std::string* v = Valor(l.tags, k);
        return v ? *v : vacio;
    };
    l.via.tipo = TipoDeVia(tag("highway"));
    if (!l.via.tipo) return;
    const std::string &oneway = tag("oneway"), &junction = tag("junction");
    if (oneway == "yes" || oneway == "true" || oneway == "1")
        l.via.sentido = 1;
    else if (oneway == "-1" || oneway == "reverse")
        l.via.sentido = -1;
    else if (junction == "roundabout" && oneway != "no")
        l.via.sentido = 1;
    l.via.rotonda = junction == "roundabout";
    l.via.nombre = tag("name");
    l.via.acceso = AccesoDeVia(*l.via.tipo, l.tags);
    l.via.maxspeed = std::max(0.0, LimiteVelocidad(tag("maxspeed")));
    // Turn lanes: a one-way road's "turn:lanes" is its direction's; on a two-way road only the direction
    // keys say which side they mean.
    const auto cuenta = [&](const char* k) { return std::atoi(tag(k).c_str()); };
    if (l.via.sentido == 0) {
        l.via.carriles_adelante = CodigoCarriles(tag("turn:lanes:forward"), cuenta("lanes:forward"));
        l.via.carriles_atras = CodigoCarriles(tag("turn:lanes:backward"), cuenta("lanes:backward"));
    } else {
        std::string& codigo = l.via.sentido > 0 ? l.via.carriles_adelante : l.via.carriles_atras;
        codigo = CodigoCarriles(tag("turn:lanes"), cuenta("lanes"));
        if (codigo.empty())
            codigo = CodigoCarriles(tag(l.via.sentido > 0 ? "turn:lanes:forward" : "turn:lanes:backward"),
                                    cuenta(l.via.sentido > 0 ? "lanes:forward" : "lanes:backward"));
    }
    l.datos->vias.push_back(std::move(l.via));
}

std::string Recorta(const std::string& v) {
    const size_t a = v.find_first_not_of(" \t");
    if (a == std::string::npos) return std::string();
    return v.substr(a, v.find_last_not_of(" \t") - a + 1);
}

// Access values that close a way to a kind of traffic, and those that open it.
bool Cierra(const std::string& v) {
    return v == "no" || v == "private" || v == "agricultural" || v == "forestry";
}
bool Abre(const std::string& v) {
    return v == "yes" || v == "designated" || v == "permissive" || v == "public" || v == "official";
}

// The general speed limits of common "country:zone" values, km/h (0: no general limit).
struct LimiteZona {
    const char* zona;
    double kmh;
};
constexpr double kKmPorMilla = 1.609344;
constexpr double kKmPorNudo = 1.852;
constexpr LimiteZona kLimitesZona[] = {
    {"AT:urban", 50},
    {"AT:rural", 100},
    {"AT:trunk", 100},
    {"AT:motorway", 130},
    {"BE:urban", 50},
    {"BE-VLG:rural", 70},
    {"BE-WAL:rural", 90},
    {"BE:motorway", 120},
    {"CH:urban", 50},
    {"CH:rural", 80},
    {"CH:trunk", 100},
    {"CH:motorway", 120},
    {"CZ:urban", 50},
    {"CZ:rural", 90},
    {"CZ:motorway", 130},
    {"DE:urban", 50},
    {"DE:rural", 100},
    {"DE:motorway", 0},
    {"DE:living_street", 7},
    {"DE:bicycle_road", 30},
    {"DK:urban", 50},
    {"DK:rural", 80},
    {"DK:motorway", 130},
    {"ES:urban", 50},
    {"ES:rural", 90},
    {"ES:motorway", 120},
    {"FR:urban", 50},
    {"FR:rural", 80},
    {"FR:motorway", 130},
    {"GB:nsl_single", 60 * kKmPorMilla},
    {"GB:nsl_dual", 70 * kKmPorMilla},
    {"GB:motorway", 70 * kKmPorMilla},
    {"IT:urban", 50},
    {"IT:rural", 90},
    {"IT:trunk", 110},
    {"IT:motorway", 130},
    {"NL:urban", 50},
    {"NL:rural", 80},
    {"NL:trunk", 100},
    {"NL:motorway", 130},
    {"PL:urban", 50},
    {"PL:rural", 90},
    {"PL:motorway", 140},
    {"PT:urban", 50},
    {"PT:rural", 90},
    {"PT:motorway", 120},
    {"RU:urban", 60},
    {"RU:rural", 90},
    {"RU:living_street", 20},
    {"RU:motorway", 110},
    {"SE:urban", 50},
    {"SE:rural", 70},
    {"SE:motorway", 110},
    {"UK:nsl_single", 60 * kKmPorMilla},
    {"UK:nsl_dual", 70 * kKmPorMilla},
    {"UK:motorway", 70 * kKmPorMilla},
};

} // namespace

const TipoVia* TipoDeVia(const std::string& highway) {
    std::string h = highway;
    if (h == "living_street") h = "residential";
    if (h == "road") h = "unclassified";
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
    v.push_back("road");
    return v;
}

std::string CodigoCarriles(const std::string& turn_lanes, int32_t lanes) {
    if (turn_lanes.empty()) return std::string();
    std::string codigo;
    size_t carriles = 0;
    bool flechas = false;
    size_t i = 0;
    while (i <= turn_lanes.size()) {
        size_t f = turn_lanes.find('|', i);
        if (f == std::string::npos) f = turn_lanes.size();
        if (++carriles > kMaxCarriles) return std::string();
        std::string letras;
        const std::string carril = turn_lanes.substr(i, f - i);
        size_t j = 0;
        while (j <= carril.size()) {
            size_t g = carril.find(';', j);
            if (g == std::string::npos) g = carril.size();
            const std::string valor = Recorta(carril.substr(j, g - j));
            for (const LetraCarril& l : kLetrasCarril)
                if (valor == l.valor && letras.find(l.letra) == std::string::npos && l.letra != kCarrilSinFlecha) {
                    letras += l.letra;
                    flechas = true;
                }
            j = g + 1;
        }
        codigo += kSeparadorCarril;
        codigo += letras.empty() ? std::string(1, kCarrilSinFlecha) : letras;
        i = f + 1;
    }
    if (!flechas || (lanes > 0 && size_t(lanes) != carriles)) return std::string();
    return codigo + kSeparadorCarril; // the road's edge closes the row
}

double LimiteVelocidad(const std::string& maxspeed) {
    std::string v = maxspeed;
    while (!v.empty() && v.back() == ' ')
        v.pop_back();
    if (v.empty() || v == "none" || v == "signals" || v == "variable") return 0;
    if (v == "walk") return 5;
    for (const LimiteZona& z : kLimitesZona)
        if (v == z.zona) return z.kmh;
    // "XX:zone30", "XX:zone:30", "zone:30": a zone of that limit.
    if (const size_t z = v.find("zone"); z != std::string::npos) {
        size_t i = z + 4;
        if (i < v.size() && v[i] == ':') ++i;
        char* fin = nullptr;
        const double n = std::strtod(v.c_str() + i, &fin);
        return fin != v.c_str() + i && *fin == '\0' && n > 0 ? n : 0;
    }
    if (v.find(':') != std::string::npos) return 0; // a zone this table does not know: no limit taken
    char* fin = nullptr;
    const double n = std::strtod(v.c_str(), &fin);
    if (fin == v.c_str() || !(n > 0)) return -1;
    std::string unidad(fin);
    while (!unidad.empty() && unidad.front() == ' ')
        unidad.erase(unidad.begin());
    if (unidad.empty() || unidad == "km/h" || unidad == "kmh" || unidad == "kph") return n;
    if (unidad == "mph") return n * kKmPorMilla;
    if (unidad == "knots") return n * kKmPorNudo;
    return -1;
}

AccesoVia AccesoDeVia(const TipoVia& tipo, const std::vector<std::pair<std::string, std::string>>& tags) {
    AccesoVia a;
    bool coche = tipo.coche;
    // The general key only closes (a footway "access=yes" is no car road); the vehicle keys open too.
    for (const char* clave : {"access", "vehicle", "motor_vehicle", "motorcar"}) {
        const std::string* v = Valor(tags, clave);
        if (!v) continue;
        const bool general = std::strcmp(clave, "access") == 0;
        if (Cierra(*v)) {
            a.coche = 0;
            coche = false;
            a.destino = false;
        } else if (*v == "destination" && (coche || !general)) {
            a.coche = 1;
            coche = true;
            a.destino = true;
        } else if (Abre(*v) && !general) {
            a.coche = 1;
            coche = true;
            a.destino = false;
        }
    }
    for (const char* clave : {"access", "foot"}) {
        const std::string* v = Valor(tags, clave);
        if (!v) continue;
        if (Cierra(*v))
            a.peaton = 0;
        else if ((Abre(*v) || *v == "destination") && std::strcmp(clave, "foot") == 0)
            a.peaton = 1;
    }
    return a;
}

bool ViaOsm::Coche() const {
    return tipo && (acceso.coche < 0 ? tipo->coche : acceso.coche == 1);
}

bool ViaOsm::Peaton() const {
    return tipo && (acceso.peaton < 0 ? std::strcmp(tipo->highway, "motorway") != 0 : acceso.peaton == 1);
}

int32_t ViaOsm::CodigoVelocidad() const {
    if (!Coche()) return 0;
    int32_t codigo = int32_t(std::lround(tipo->kmh / 5.0));
    // A limit is never exceeded: it takes the step at or below it.
    if (maxspeed > 0) codigo = std::min(codigo, int32_t(std::floor(maxspeed / 5.0 + 1e-9)));
    return std::clamp(codigo, 1, 31);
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
        // Float bounds rounded outwards: a node on the square's edge stays inside its cell's bounds (the
        // grid maps them), where the nearest float could leave it an ulp outside.
        auto abajo = [](double v) {
            const float f = float(v);
            return double(f) > v ? std::nextafter(f, -HUGE_VALF) : f;
        };
        auto arriba = [](double v) {
            const float f = float(v);
            return double(f) < v ? std::nextafter(f, HUGE_VALF) : f;
        };
        c.oeste = abajo(oestes[k] + cx * lados[k]);
        c.este = arriba(oestes[k] + (cx + 1) * lados[k]);
        c.sur = abajo(sures[k] + cy * lados[k]);
        c.norte = arriba(sures[k] + (cy + 1) * lados[k]);
        c.precision = o.precision;
        c.tipo_nombres = o.tipo_nombres;
        const int32_t g = o.precision ? kGridFino : kGrid;
        // Node index 0 is no node to the router (an id of 0 means none): the first cell opens with a node
        // of no links at its first node's place, so that no road is cut at a node it could not reach.
        std::vector<const NodoOsm*> lista = nodos;
        const NodoOsm reservado{0, nodos.front()->lon, nodos.front()->lat};
        if (r.nodo_osm.empty()) lista.insert(lista.begin(), &reservado);
        for (const NodoOsm* n : lista) {
            if (n != &reservado) usados[n->id] = int32_t(r.nodo_osm.size());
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
        t.velocidad = v.CodigoVelocidad();
        // A walkers' way that its tags open to cars is an ordinary road (a track an unpaved one); a way
        // closed to cars takes the class the walking options admit.
        const int32_t clase_coche = v.tipo->clase == kClasePeatonal ? 1 : v.tipo->clase;
        t.clase = t.velocidad == 0 ? kClasePeatonal : v.rotonda ? kClaseRotonda : clase_coche;
        t.nivel = v.tipo->nivel;
        t.principal = v.tipo->principal && t.velocidad > 0;
        t.restringido = v.acceso.destino && t.velocidad > 0;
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
    // Car roads first: a node's links beyond the 7th are dropped, walkers' ways rather than roads.
    std::vector<const ViaOsm*> orden;
    for (const ViaOsm& v : datos.vias)
        orden.push_back(&v);
    std::stable_partition(orden.begin(), orden.end(), [](const ViaOsm* v) { return v->CodigoVelocidad() > 0; });
    for (const ViaOsm* pv : orden) {
        const ViaOsm& v = *pv;
        // Directions open: a car road's by its one-way tags; a way closed to cars both ways where walkers
        // may use it, neither way where nobody may.
        const bool coche = v.CodigoVelocidad() > 0;
        const bool adelante = coche ? v.sentido >= 0 : v.Peaton();
        const bool atras = coche ? v.sentido <= 0 : v.Peaton();
        for (size_t i = 0; i + 1 < v.nodos.size(); ++i) {
            const bool ta = toma(v.nodos[i]), tb = toma(v.nodos[i + 1]);
            if (!ta && !tb) continue;
            const NodoOsm &na = *por_id[v.nodos[i]], &nb = *por_id[v.nodos[i + 1]];
            const double m = Metros(na.lon, na.lat, nb.lon, nb.lat);
            if (!tb) {
                externo(usados[v.nodos[i]], v.nodos[i + 1], adelante, v, m);
                continue;
            }
            if (!ta) {
                externo(usados[v.nodos[i + 1]], v.nodos[i], atras, v, m);
                continue;
            }
            const int32_t a = usados[v.nodos[i]], b = usados[v.nodos[i + 1]];
            if (a == b) continue;
            const int32_t tramo = enlaza(a, b, adelante, v, m);
            // Laid out by level, the two links of a segment inside one cell share their edge record (the
            // record holds nothing of the direction): large cells stay within the edge index's 12 bits.
            const bool comparte = por_nivel && tramo >= 0 && celda_de[size_t(a)].first == celda_de[size_t(b)].first;
            enlaza(b, a, atras, v, m, comparte ? tramo : -1);
        }
    }

    // Turn restrictions: in the via node's turn words, bits 2m and 2m+1 of leaving link j clear forbid
    // arriving through link m and leaving through j. A link's way is its edge's.
    auto via_de_enlace = [&](int32_t ci, const Enlace& e) {
        const auto& vias = vias_celda[size_t(ci)];
        return e.tramo >= 0 && size_t(e.tramo) < vias.size() ? vias[size_t(e.tramo)] : int64_t(0);
    };
    for (const RestriccionOsm& x : datos.restricciones) {
        auto it = usados.find(x.via);
        if (it == usados.end() || it->second < 0) {
            ++r.giros_perdidos;
            continue;
        }
        auto [ci, ni] = celda_de[size_t(it->second)];
        Nodo& n = r.red.celdas[size_t(ci)].nodos[size_t(ni)];
        auto en = [](const std::vector<int64_t>& lista, int64_t id) {
            return std::find(lista.begin(), lista.end(), id) != lista.end();
        };
        std::vector<size_t> llegadas, salidas;
        for (size_t l = 0; l < n.enlaces.size(); ++l) {
            const int64_t via = via_de_enlace(ci, n.enlaces[l]);
            if (en(x.desde, via)) llegadas.push_back(l);
            if (en(x.hasta, via)) salidas.push_back(l);
        }
        if (llegadas.empty() || salidas.empty()) {
            ++r.giros_perdidos;
            continue;
        }
        for (size_t m : llegadas) {
            const int64_t via_m = via_de_enlace(ci, n.enlaces[m]);
            for (size_t j = 0; j < n.enlaces.size(); ++j) {
                const bool hacia = std::find(salidas.begin(), salidas.end(), j) != salidas.end();
                // A way that is both "from" and "to" ("no_u_turn") passes through: only the turn back
                // onto the link it arrived by is meant.
                const bool de_paso = j != m && via_de_enlace(ci, n.enlaces[j]) == via_m;
                const bool prohibe = x.solo ? !hacia : hacia && !de_paso;
                if (prohibe) n.enlaces[j].giro = uint16_t(n.enlaces[j].giro & ~(3u << (2 * m)));
            }
        }
        ++r.giros_aplicados;
    }

    // Lane codes: an entry of the arrival node, on its link back along the way, after every name entry (a
    // reader that takes the first entry of a link takes its name).
    if (o.nombres)
        for (const ViaOsm* pv : orden) {
            const ViaOsm& v = *pv;
            if (v.nodos.size() < 2) continue;
            const std::pair<const std::string*, std::pair<int64_t, int64_t>> lados[] = {
                {&v.carriles_adelante, {v.nodos.back(), v.nodos[v.nodos.size() - 2]}},
                {&v.carriles_atras, {v.nodos.front(), v.nodos[1]}}};
            for (const auto& [codigo, extremos] : lados) {
                if (codigo->empty() || !toma(extremos.first) || !toma(extremos.second)) continue;
                const int32_t llega = usados[extremos.first], desde = usados[extremos.second];
                if (llega <= 0 || desde <= 0) continue;
                auto [ci, ni] = celda_de[size_t(llega)];
                Celda& c = r.red.celdas[size_t(ci)];
                if (ni >= 0x10000) continue;
                const std::vector<Enlace>& enlaces = c.nodos[size_t(ni)].enlaces;
                for (size_t l = 0; l < enlaces.size(); ++l)
                    if (!enlaces[l].externo && enlaces[l].destino == desde && via_de_enlace(ci, enlaces[l]) == v.id) {
                        c.nombres.push_back({uint16_t(ni), int32_t(l), "#" + *codigo, true});
                        ++r.carriles;
                        break;
                    }
            }
        }

    int32_t primero = 0;
    for (size_t ci = 0; ci < r.red.celdas.size(); ++ci) {
        Celda& c = r.red.celdas[ci];
        for (size_t ni = 0; ni < c.nodos.size(); ++ni) {
            Nodo& n = c.nodos[ni];
            const int32_t yo = primero + int32_t(ni);
            bool compacto = n.enlaces.size() <= 2;
            for (const Enlace& e : n.enlaces)
                compacto = compacto && !e.externo && e.giro == 0xFFFF && std::abs(e.destino - yo) < (1 << 17);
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
