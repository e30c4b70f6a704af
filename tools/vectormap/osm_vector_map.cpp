// The map writer of make_vmap (osm_vector_map.h): an OpenStreetMap extract classified by the layer table,
// cut into levels of cells and written with the cell and container writers of this folder.
//
// Cost: every node is projected once; every element is simplified once per level and clipped only against
// the cells its box touches, so writing grows with the extract and with the cells the elements cover, not
// with their product.
#include "osm_vector_map.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/dstring.h"
#include "geodesy/datums.h"
#include "geodesy/point.h"
#include "geodesy/projection.h"
#include "graphics/color.h"
#include "osm_address_index.h"
#include "osm_coastline.h"
#include "osm_extract.h"
#include "osm_geometry.h"
#include "osm_multipolygon.h"
#include "osm_road_network.h"
#include "vmap_container.h"
#include "layers/layer_set.h"
#include "layers/polyline_layer.h"

namespace orvan_osm {

namespace {

using namespace orvan_vmap;

// Level k has cells of kLadoNivel0 x 4^k metres and is painted up to kEscalaNivel0 x 4^k metres a pixel:
// a view of 1000 pixels across at that scale spans two and a half cells, so no level needs more than the
// painter's nine cells at the scales it is chosen for.
constexpr double kLadoNivel0 = 500.0;
constexpr double kEscalaNivel0 = 1.25;
constexpr double kFactorNivel = 4.0;
constexpr int kMaxNiveles = 12;
// Cells of the first level at most (a box of about 2000 x 2000 km): a larger box is refused.
constexpr double kMaxCeldasNivel0 = 16.0 * 1024 * 1024;
constexpr int kCeldasUltimoNivel = 3; // the last level holds the whole map in 3 x 3 cells or fewer
// The last level's scale, at least: the map object takes it as the map's zoom limit, so the map shows up
// to this many metres a pixel (a view some 600 km across). Below 900 on purpose: a map of 4 levels or more
// whose last level reaches 900 would have no limit at all, and the set of loaded maps would take it for a
// base map of the whole world.
constexpr double kEscalaUltimoNivel = 800.0;
// Grid units across a cell (12-bit coordinates with a margin of 2 on each side).
constexpr double kUnidadesCelda = 4091.0;
constexpr int32_t kMargenRejilla = 2;
// Limits of a cell's payload (cell version 15): objects (15 bits), points (18 bits), points of one object
// as the decoder keeps them (11 bits), name bytes (18 bits).
constexpr size_t kMaxObjetosCelda = 32767;
constexpr size_t kMaxPuntosCelda = 262143;
constexpr size_t kMaxPuntosObjeto = 2000;
constexpr size_t kMaxNombresCelda = 262143;
// An area on a coarse level smaller than this many pixels of the level's finest scale is left out.
constexpr double kPixelesAreaMinima = 4.0;
// Road nodes sampled to order the countries.
constexpr size_t kMuestraNodos = 2000;
// The projected extent is rounded outwards to whole kilometres.
constexpr double kRedondeoExtension = 1000.0;
// Points along each side of the geographic box when its projected box is taken.
constexpr int kPuntosLado = 32;
// The street name layer's pseudo-key in the layer table (no OpenStreetMap object carries it), and the shortest
// street line (m) that gets a name label on the coarser levels.
constexpr const char* kClaveEtiqueta = "orvan:label";
constexpr double kLargoEtiquetaCalle = 100.0;

// The colour word of a layer text line (red in the low byte), darkened by f.
uint32_t PalabraColor(const std::string& hex, double f = 1.0) {
    const unsigned v = unsigned(std::strtoul(hex.c_str() + (hex.empty() ? 0 : 1), nullptr, 16));
    const auto canal = [&](int desplazamiento) { return uint32_t(double((v >> desplazamiento) & 255) * f); };
    return canal(16) | canal(8) << 8 | canal(0) << 16;
}

uint16_t Color565(const std::string& hex) {
    const unsigned v = unsigned(std::strtoul(hex.c_str() + (hex.empty() ? 0 : 1), nullptr, 16));
    return uint16_t(((v >> 19) & 31) << 11 | ((v >> 10) & 63) << 5 | ((v >> 3) & 31));
}

TColorIG ColorIG(const std::string& hex) {
    const unsigned v = unsigned(std::strtoul(hex.c_str() + (hex.empty() ? 0 : 1), nullptr, 16));
    return TColorIG(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v));
}

bool EsCalle(const Capa& c) {
    return c.clave == "highway" && c.estilo == "solid" && c.ancho >= 2;
}

// The style file of the map ("<map>.qlay"), one text layer line a layer (sub-layers in a nested block
// after their parent): roads of two pixels or more are double lines (a darker casing around the day
// colour) as wide on the ground as three times their pixel width; paths keep their dash or dot; areas are
// filled in their colour; points show their names and symbols. The night style takes the table's night
// colour. A layer shown at every scale has the maximum scale -1 (none), so that the map's own limit is
// its last level's.
void EscribeEstilos(const std::vector<Capa>& capas, const std::string& ruta) {
    constexpr int kEstiloDoble = 6, kGuiones = 1, kPuntos = 2;
    constexpr double kMetrosPorPixel = 3.0, kCasing = 0.7;
    std::ofstream f(ruta);
    int k = 0;
    auto linea = [&](const Capa& c) {
        const bool calle = EsCalle(c);
        const int estilo = calle ? kEstiloDoble : c.estilo == "dash" ? kGuiones : c.estilo == "dot" ? kPuntos : 0;
        const uint32_t dia = PalabraColor(c.dia), noche = PalabraColor(c.noche);
        const uint32_t color_linea = calle ? PalabraColor(c.noche) : dia;
        const uint32_t linea_noche = calle ? PalabraColor(c.noche, kCasing) : noche;
        const double metros = calle ? kMetrosPorPixel * c.ancho : 0.0;
        const int relleno = c.tipo == 3 ? 0 : -1;
        const int nombres = c.tipo == 2 ? 1 : 0;
        const double escala = c.escala > 0 ? c.escala : -1.0;
        f << "L" << ++k << "=" << c.id << "," << c.en << "," << color_linea << "," << dia << ",1," << escala << ",1,"
          << relleno << "," << c.ancho << "," << metros << ",0," << c.icono << "," << estilo << ",0,0,-1," << nombres
          << ",0,1,,0,0," << linea_noche << "," << noche << "\n";
    };
    for (const Capa& c : capas) {
        if (c.padre != 0) continue;
        linea(c);
        bool abierto = false;
        for (const Capa& h : capas)
            if (h.padre == c.id) {
                if (!abierto) f << "<Layers>\n";
                abierto = true;
                linea(h);
            }
        if (abierto) f << "</Layers>\n";
    }
}

// The layer block embedded in the map: the table's layers with their colours by day and by night, their
// symbols and maximum scales, sub-layers under their parents.
std::string BloqueCapas(const std::vector<Capa>& capas) {
    TCapasPolilineasMain set;
    auto anyade = [&](TCapasPolilineas& destino, const Capa& c) {
        const TColorIG dia = ColorIG(c.dia);
        destino.Anyade_Capa(c.en.c_str(), true, float(c.escala > 0 ? c.escala : -1), &dia, &dia, 1.0f, c.id);
        TCapaPolilineas* capa = destino.Busca_Capa(c.id);
        if (!capa) return capa;
        capa->estilo_noche.color_linea = ColorIG(c.noche);
        capa->estilo_noche.color_relleno = ColorIG(c.noche);
        capa->estilo_dia.ancho_pixels = c.ancho;
        capa->estilo_noche.ancho_pixels = c.ancho;
        capa->nombre_icono = c.icono.c_str();
        capa->mostrar_nombres = c.tipo == 2 ? 1 : 0;
        return capa;
    };
    for (const Capa& c : capas) {
        if (c.padre != 0) continue;
        TCapaPolilineas* capa = anyade(set, c);
        if (!capa) continue;
        for (const Capa& h : capas)
            if (h.padre == c.id) anyade(*capa->Crea_Subcapas(), h);
    }
    std::string bytes;
    set.Graba_Fichero(bytes, 18, "");
    return bytes;
}

// One thing to draw: a line, an area (its first ring outer, the others holes) or a point.
struct Elemento {
    const Capa* capa = nullptr;
    std::vector<Anillo> anillos; // lines and points: one
    Caja caja;
    double area = 0; // of the outer ring; orders the areas, the larger under the smaller
    std::string nombre;
    int64_t via = 0;
    int32_t link = -1;
    int velocidad = 0;
    int sentido = 0; // 1 along, -1 against
    bool tunel = false;
    uint16_t altura = 0;
    bool solo_gruesos = false; // a street's name label: only on the coarser levels
};

struct DefNivel {
    double lado = 0, escala = 0;
    double escala_fina = 0; // the finest scale the level is painted at (0: level 0)
    int32_t columnas = 0, filas = 0;
};

// The layer is in the level when it is shown at some of the level's scales.
bool EnNivel(const Capa& c, const DefNivel& n) {
    return n.escala_fina <= 0 || c.escala <= 0 || c.escala > n.escala_fina;
}

std::string Minusculas(std::string s) {
    for (char& c : s)
        c = char(std::tolower(uint8_t(c)));
    return s;
}

// The name text of a peak or saddle: its name and height ("Mont Agel 1148 m"), or the height alone.
std::string NombreCumbre(const Etiquetas& tags) {
    const std::string nombre = Etiqueta(tags, "name");
    std::string ele = Etiqueta(tags, "ele");
    const double metros = std::atof(ele.c_str());
    if (ele.empty() || !(metros > -500 && metros < 9000)) return nombre;
    char t[32];
    std::snprintf(t, sizeof t, "%.0f m", metros);
    return nombre.empty() ? std::string(t) : nombre + " " + t;
}

// The admin level of an administrative boundary (relation or way); 0 when it is none.
int NivelFrontera(const Etiquetas& tags) {
    if (Etiqueta(tags, "boundary") != "administrative") return 0;
    const int n = std::atoi(Etiqueta(tags, "admin_level").c_str());
    return n >= 1 && n <= 11 ? n : 0;
}

// The road lines' cuts (CortaEnCasas) made again in the road network's ways: the new node between the leg's two
// nodes, the way's second part from it (with the way's rules), and the turn restrictions through the way's
// last node moved to the second part, which now holds that node (and so do the way's forward turn lanes).
void CortaRed(orvan_roadnet::DatosOsm& red, const std::vector<CorteVia>& cortes) {
    for (const CorteVia& c : cortes) {
        auto via = std::find_if(red.vias.begin(), red.vias.end(), [&](const auto& v) { return v.id == c.via; });
        if (via == red.vias.end()) continue;
        std::vector<int64_t>& n = via->nodos;
        size_t i = 0;
        while (i + 1 < n.size() && !(n[i] == c.antes && n[i + 1] == c.despues))
            ++i;
        if (i + 1 >= n.size()) continue;
        orvan_roadnet::ViaOsm resto = *via;
        resto.id = c.nueva;
        // Turn lanes belong to the end they arrive at: the forward ones to the second part, which holds
        // the way's last node, the backward ones to the first.
        resto.carriles_atras.clear();
        via->carriles_adelante.clear();
        resto.nodos.assign(n.begin() + std::ptrdiff_t(i) + 1, n.end());
        resto.nodos.insert(resto.nodos.begin(), c.nodo);
        const int64_t ultimo = n.back();
        n.erase(n.begin() + std::ptrdiff_t(i) + 1, n.end());
        n.push_back(c.nodo);
        // New nodes take ids above every node of the extract: the list stays sorted.
        red.nodos.push_back({c.nodo, c.lon, c.lat});
        for (orvan_roadnet::RestriccionOsm& r : red.restricciones)
            if (r.via == ultimo)
                for (std::vector<int64_t>* vias : {&r.desde, &r.hasta})
                    for (int64_t& w : *vias)
                        if (w == c.via) w = c.nueva;
        red.vias.insert(via + 1, std::move(resto));
    }
}

} // namespace

std::string NombreDeFichero(const std::string& fichero) {
    std::string n =
        fichero.substr(fichero.find_last_of("/\\") == std::string::npos ? 0 : fichero.find_last_of("/\\") + 1);
    for (bool quitada = true; quitada;) {
        quitada = false;
        for (const char* ext : {".gz", ".bz2", ".osm", ".xml", ".pbf", ".o5m"}) {
            const std::string e(ext);
            if (n.size() > e.size() && Minusculas(n.substr(n.size() - e.size())) == e) {
                n.resize(n.size() - e.size());
                quitada = true;
            }
        }
        for (const char* fin : {"-latest", "-internal"}) {
            const std::string e(fin);
            if (n.size() > e.size() && Minusculas(n.substr(n.size() - e.size())) == e) {
                n.resize(n.size() - e.size());
                quitada = true;
            }
        }
    }
    bool inicio = true;
    for (char& c : n) {
        if (c == '_' || c == '-') c = ' ';
        if (inicio && std::isalpha(uint8_t(c))) c = char(std::toupper(uint8_t(c)));
        inicio = c == ' ';
    }
    return n;
}

int ZonaUtm(double lon, double lat) {
    lon = std::fmod(lon + 180.0, 360.0);
    if (lon < 0) lon += 360.0;
    int zona = int(std::floor(lon / 6.0)) + 1;
    zona = std::clamp(zona, 1, 60);
    const double l = lon - 180.0;
    if (lat >= 56 && lat < 64 && l >= 3 && l < 12) zona = 32; // southern Norway
    if (lat >= 72 && lat < 84 && l >= 0 && l < 42) {          // Svalbard
        if (l < 9)
            zona = 31;
        else if (l < 21)
            zona = 33;
        else if (l < 33)
            zona = 35;
        else
            zona = 37;
    }
    return zona;
}

bool EscribeMapaOsm(const OpcionesMapa& op, InformeMapa& informe, std::string& error) {
    informe = InformeMapa{};
    const std::vector<Capa> capas = LeeCapas(op.capas);
    if (capas.empty()) {
        error = "cannot read the layer table " + op.capas;
        return false;
    }
    Osm osm;
    if (!LeeOsm(op.osm, osm)) {
        error = "cannot read the extract " + op.osm;
        return false;
    }
    // ---- Road lines cut before the houses whose numbers the address index cannot place otherwise, before
    // anything reads the ways. via_original: the extract's way of each second part.
    std::vector<CorteVia> cortes;
    std::unordered_map<int64_t, int64_t> via_original;
    if (op.version_indice > 0) {
        std::unordered_map<int64_t, int32_t> lineas;
        for (const Via& v : osm.vias) {
            const bool cerrada = v.nodos.size() >= 4 && v.nodos.front() == v.nodos.back();
            const Capa* c = Clasifica(capas, v.tags, cerrada ? 3 : 1);
            // As the ways below take them: a road line, or a closed way of an area layer of the key.
            if (c && c->clave == "highway" && (c->tipo != 3 || cerrada)) lineas.emplace(v.id, 0);
        }
        cortes = CortaEnCasas(osm, capas, lineas, op.version_indice);
        for (const CorteVia& c : cortes) {
            auto it = via_original.find(c.via);
            via_original[c.nueva] = it == via_original.end() ? c.via : it->second;
        }
        informe.cortes_casas = cortes.size();
    }
    DString error_datums;
    if (!ListaDatums().Lee(error_datums, op.datos.empty() ? nullptr : op.datos.c_str())) {
        error = error_datums.c_str();
        return false;
    }
    const int wgs84 = DatumIndicePorNombre("WGS 84");

    // ---- The extent in degrees and the projection.
    double lon0 = 1e9, lat0 = 1e9, lon1 = -1e9, lat1 = -1e9;
    if (op.con_caja) {
        lon0 = op.caja[0], lat0 = op.caja[1], lon1 = op.caja[2], lat1 = op.caja[3];
    } else if (osm.con_limites) {
        lon0 = osm.lim_lon0, lat0 = osm.lim_lat0, lon1 = osm.lim_lon1, lat1 = osm.lim_lat1;
    } else {
        for (const auto& [id, n] : osm.nodos) {
            lon0 = std::min(lon0, n.lon), lon1 = std::max(lon1, n.lon);
            lat0 = std::min(lat0, n.lat), lat1 = std::max(lat1, n.lat);
        }
    }
    if (!(lon0 < lon1 && lat0 < lat1) || lon0 < -180 || lon1 > 180 || lat0 < -80 || lat1 > 84) {
        error = "the extract has no usable box (UTM covers latitudes -80 to 84): give one with --bbox";
        return false;
    }
    const double lon_c = (lon0 + lon1) / 2, lat_c = (lat0 + lat1) / 2;
    const int zona = ZonaUtm(lon_c, lat_c);
    const std::string linea_proyeccion = "0,UTM," + std::to_string(zona) + (lat_c >= 0 ? ",N" : ",S");
    TProyeccion utm;
    {
        DString e;
        if (!utm.Lee_IMP(DString(linea_proyeccion.c_str()), e)) {
            error = e.c_str();
            return false;
        }
    }
    informe.proyeccion = linea_proyeccion;
    auto proyecta = [&](double lon, double lat) {
        TPuntoReal r;
        r.x = lon;
        r.y = lat;
        TPuntoCoord c;
        c.De_PuntoReal(r);
        vector3D v{};
        utm.Proyecta(c, v, wgs84);
        return P{v.x, v.y};
    };
    std::unordered_map<int64_t, P> proyectados;
    proyectados.reserve(osm.nodos.size());
    for (const auto& [id, n] : osm.nodos)
        proyectados.emplace(id, proyecta(n.lon, n.lat));
    auto punto = [&](int64_t id, P& p) {
        auto it = proyectados.find(id);
        if (it == proyectados.end()) return false;
        p = it->second;
        return true;
    };
    auto puntos = [&](const std::vector<int64_t>& ids) {
        std::vector<P> r;
        r.reserve(ids.size());
        P p;
        for (int64_t id : ids)
            if (punto(id, p)) r.push_back(p);
        return r;
    };
    Caja extension;
    for (int k = 0; k <= kPuntosLado; ++k) {
        const double t = double(k) / kPuntosLado;
        extension.Incluye(proyecta(lon0 + t * (lon1 - lon0), lat0));
        extension.Incluye(proyecta(lon0 + t * (lon1 - lon0), lat1));
        extension.Incluye(proyecta(lon0, lat0 + t * (lat1 - lat0)));
        extension.Incluye(proyecta(lon1, lat0 + t * (lat1 - lat0)));
    }
    const double x0 = std::floor(extension.x0 / kRedondeoExtension) * kRedondeoExtension;
    const double y0 = std::floor(extension.y0 / kRedondeoExtension) * kRedondeoExtension;
    const double x1 = std::ceil(extension.x1 / kRedondeoExtension) * kRedondeoExtension;
    const double y1 = std::ceil(extension.y1 / kRedondeoExtension) * kRedondeoExtension;
    auto fuera = [&](const Caja& c) { return c.x1 < x0 || c.x0 > x1 || c.y1 < y0 || c.y0 > y1; };
    if (!(x1 > x0 && y1 > y0) || (x1 - x0) / kLadoNivel0 * ((y1 - y0) / kLadoNivel0) > kMaxCeldasNivel0) {
        error = "the extract's box is too large for one map: cut the extract into regions";
        return false;
    }

    // ---- Ways by id, administrative boundaries by way.
    std::unordered_map<int64_t, const Via*> vias;
    vias.reserve(osm.vias.size());
    for (const Via& v : osm.vias)
        vias.emplace(v.id, &v);
    std::unordered_map<int64_t, int> nivel_frontera; // the lowest admin level of the relations a way bounds
    for (const Relacion& r : osm.relaciones) {
        const int n = NivelFrontera(r.tags);
        if (n == 0) continue;
        for (const Miembro& m : r.miembros) {
            if (m.tipo != 'w') continue;
            auto [it, nueva] = nivel_frontera.emplace(m.ref, n);
            if (!nueva) it->second = std::min(it->second, n);
        }
    }
    for (const Via& v : osm.vias)
        if (const int n = NivelFrontera(v.tags); n > 0) {
            auto [it, nueva] = nivel_frontera.emplace(v.id, n);
            if (!nueva) it->second = std::min(it->second, n);
        }

    std::vector<Elemento> elementos;
    std::vector<int64_t> vias_link;
    auto anyade = [&](Elemento&& e) {
        for (const Anillo& a : e.anillos)
            for (const P& p : a)
                e.caja.Incluye(p);
        if (e.caja.Vacia() || fuera(e.caja)) return;
        if (e.capa->tipo == 3) e.area = Area(e.anillos[0]);
        elementos.push_back(std::move(e));
    };
    // The symbol of an area that the table also names as a point, at a point inside it.
    auto punto_de_area = [&](const Etiquetas& tags, const std::vector<Anillo>& anillos, int64_t id) {
        const Capa* c = Clasifica(capas, tags, 2);
        if (!c || anillos.empty() || anillos[0].size() < 3) return;
        Elemento e;
        e.capa = c;
        e.anillos = {{PuntoInterior(anillos)}};
        e.nombre = Etiqueta(tags, "name");
        e.via = id;
        anyade(std::move(e));
    };

    // ---- Multipolygon relations.
    std::unordered_set<int64_t> vias_en_relacion; // outer ways whose area the relation draws
    for (const Relacion& r : osm.relaciones) {
        if (Etiqueta(r.tags, "type") != "multipolygon") continue;
        const Capa* c = Clasifica(capas, r.tags, 3);
        const bool como_area = c && c->tipo == 3;
        if (!como_area && !Clasifica(capas, r.tags, 2)) continue;
        std::vector<const std::vector<int64_t>*> miembros;
        for (const Miembro& m : r.miembros) {
            if (m.tipo != 'w') continue;
            auto it = vias.find(m.ref);
            if (it != vias.end()) miembros.push_back(&it->second->nodos);
        }
        ResultadoMultipoligono mp = ArmaMultipoligono(miembros, punto);
        informe.cadenas_abiertas += size_t(mp.abiertos);
        if (mp.poligonos.empty()) {
            ++informe.multipoligonos_sin_area;
            continue;
        }
        // The symbol goes inside the largest part.
        const auto mayor = std::max_element(mp.poligonos.begin(), mp.poligonos.end(), [](const auto& a, const auto& b) {
            return Area(a.exterior) < Area(b.exterior);
        });
        if (mayor != mp.poligonos.end() && !mayor->exterior.empty()) {
            std::vector<Anillo> anillos{mayor->exterior};
            anillos.insert(anillos.end(), mayor->huecos.begin(), mayor->huecos.end());
            punto_de_area(r.tags, anillos, r.id);
        }
        if (como_area) {
            ++informe.multipoligonos;
            for (const Miembro& m : r.miembros)
                if (m.tipo == 'w' && m.rol != "inner") {
                    auto it = vias.find(m.ref);
                    if (it != vias.end() && Clasifica(capas, it->second->tags, 3) == c) vias_en_relacion.insert(m.ref);
                }
            for (Poligono& p : mp.poligonos) {
                Elemento e;
                e.capa = c;
                e.anillos.push_back(std::move(p.exterior));
                for (Anillo& h : p.huecos)
                    e.anillos.push_back(std::move(h));
                e.nombre = Etiqueta(r.tags, "name");
                e.via = r.id;
                anyade(std::move(e));
            }
        }
    }

    // ---- Ways.
    for (const Via& v : osm.vias) {
        const bool cerrada = v.nodos.size() >= 4 && v.nodos.front() == v.nodos.back();
        const Capa* c = Clasifica(capas, v.tags, cerrada ? 3 : 1);
        if (c && c->tipo == 3 && (!cerrada || vias_en_relacion.count(v.id))) c = nullptr;
        // Borders come from the boundary relations a way belongs to, by their lowest admin level.
        const Capa* frontera = nullptr;
        if (auto it = nivel_frontera.find(v.id); it != nivel_frontera.end()) {
            Etiquetas t{{"admin_level", std::to_string(it->second)}};
            frontera = Clasifica(capas, t, 1);
            if (!frontera) frontera = Clasifica(capas, Etiquetas{{"boundary", "administrative"}}, 1);
            if (c && (c->clave == "boundary" || c->clave == "admin_level")) c = nullptr;
        }
        if (frontera) {
            Elemento e;
            e.capa = frontera;
            e.anillos.push_back(puntos(v.nodos));
            e.via = v.id;
            if (e.anillos[0].size() >= 2) anyade(std::move(e));
        }
        if (cerrada && Clasifica(capas, v.tags, 2)) {
            Anillo r = puntos(v.nodos);
            if (!r.empty()) r.pop_back();
            punto_de_area(v.tags, {r}, v.id);
        }
        if (!c) continue;
        Elemento e;
        e.capa = c;
        e.via = v.id;
        e.anillos.push_back(puntos(v.nodos));
        if (e.anillos[0].size() < 2) continue;
        if (c->tipo == 3) {
            e.anillos[0].pop_back();
            if (e.anillos[0].size() < 3) continue;
        }
        e.nombre = Etiqueta(v.tags, "name");
        if (c->clave == "highway") {
            e.link = int32_t(vias_link.size());
            vias_link.push_back(v.id);
            const int kmh = std::atoi(Etiqueta(v.tags, "maxspeed").c_str());
            e.velocidad = std::clamp(kmh / 5, 0, 31);
            const std::string o = Etiqueta(v.tags, "oneway");
            e.sentido = o == "yes" || o == "1" || Etiqueta(v.tags, "junction") == "roundabout" ? 1 : o == "-1" ? -1 : 0;
            e.tunel = Etiqueta(v.tags, "tunnel") == "yes";
        }
        if (c->clave == "building") {
            double h = std::atof(Etiqueta(v.tags, "height").c_str());
            if (!(h > 0)) h = 3.0 * std::clamp(std::atoi(Etiqueta(v.tags, "building:levels").c_str()), 1, 200);
            e.altura = uint16_t(std::min(65535.0, h));
        }
        anyade(std::move(e));
    }

    // ---- Street names on the coarser levels. The painter writes a line's name only along a pen wider than 6
    // pixels, which a street's line no longer is once zoomed out past a metre or two a pixel; there a point of
    // the street name layer at the middle of each named street line of kLargoEtiquetaCalle or more carries
    // the name (the painter leaves out a point's name that would overlap one written before it).
    if (const Capa* etiqueta = Clasifica(capas, Etiquetas{{kClaveEtiqueta, "street"}}, 2)) {
        const size_t lineas = elementos.size();
        for (size_t i = 0; i < lineas; ++i) {
            if (elementos[i].link < 0 || elementos[i].nombre.empty() || elementos[i].capa->tipo != 1 ||
                !EsCalle(*elementos[i].capa))
                continue;
            const Anillo& l = elementos[i].anillos[0];
            double largo = 0;
            for (size_t k = 1; k < l.size(); ++k)
                largo += std::hypot(l[k].first - l[k - 1].first, l[k].second - l[k - 1].second);
            if (largo < kLargoEtiquetaCalle) continue;
            P medio = l.front();
            double falta = largo / 2;
            for (size_t k = 1; k < l.size(); ++k) {
                const double d = std::hypot(l[k].first - l[k - 1].first, l[k].second - l[k - 1].second);
                if (d >= falta && d > 0) {
                    medio = {l[k - 1].first + (l[k].first - l[k - 1].first) * falta / d,
                             l[k - 1].second + (l[k].second - l[k - 1].second) * falta / d};
                    break;
                }
                falta -= d;
            }
            Elemento e;
            e.capa = etiqueta;
            e.anillos = {{medio}};
            e.nombre = elementos[i].nombre;
            e.via = elementos[i].via;
            e.solo_gruesos = true;
            anyade(std::move(e));
        }
    }

    // ---- The sea, from the coastline ways, in the layer of natural=sea. Its sides along the box's edge are
    // straight in degrees: points every kPuntosLado-th of the box's side keep them on the box once projected.
    if (const Capa* mar = Clasifica(capas, Etiquetas{{"natural", "sea"}}, 3); mar && mar->tipo == 3) {
        std::vector<const std::vector<int64_t>*> costas;
        for (const Via& v : osm.vias)
            if (Etiqueta(v.tags, "natural") == "coastline") costas.push_back(&v.nodos);
        CajaCosta caja;
        caja.x0 = lon0;
        caja.y0 = lat0;
        caja.x1 = lon1;
        caja.y1 = lat1;
        caja.k = std::cos(lat_c * M_PI / 180.0);
        auto grados = [&](int64_t id, P& p) {
            auto it = osm.nodos.find(id);
            if (it == osm.nodos.end()) return false;
            p = {it->second.lon, it->second.lat};
            return true;
        };
        // Land features tell where a coast the extract cut goes on: buildings, roads, railways and land use
        // (not over water: bridges, piers, basins).
        std::vector<P> tierra;
        if (!costas.empty())
            for (const Via& v : osm.vias) {
                const std::string uso = Etiqueta(v.tags, "landuse");
                const bool en_tierra = !Etiqueta(v.tags, "building").empty() || !Etiqueta(v.tags, "highway").empty() ||
                                       !Etiqueta(v.tags, "railway").empty() ||
                                       (!uso.empty() && uso != "basin" && uso != "reservoir" && uso != "salt_pond");
                const std::string obra = Etiqueta(v.tags, "man_made");
                const std::string puente = Etiqueta(v.tags, "bridge");
                if (!en_tierra || (!puente.empty() && puente != "no") || obra == "pier" || obra == "breakwater")
                    continue;
                P p;
                for (int64_t id : v.nodos)
                    if (grados(id, p) && caja.Dentro(p)) tierra.push_back(p);
            }
        ResultadoMar mares = MarDeCostas(costas, grados, caja, tierra);
        informe.costas = mares.cadenas;
        informe.islas = mares.islas;
        informe.costas_rotas = mares.rotas;
        informe.huecos_costa = mares.huecos;
        const double paso = std::max(lon1 - lon0, lat1 - lat0) / kPuntosLado;
        auto proyecta_anillo = [&](const Anillo& a) {
            Anillo r;
            for (size_t i = 0; i < a.size(); ++i) {
                const P& p = a[i];
                const P& q = a[(i + 1) % a.size()];
                const int partes = int(std::min(
                    1e4, std::ceil(std::max(std::fabs(q.first - p.first), std::fabs(q.second - p.second)) / paso)));
                for (int k = 0; k < std::max(1, partes); ++k) {
                    const double t = double(k) / std::max(1, partes);
                    r.push_back(proyecta(p.first + t * (q.first - p.first), p.second + t * (q.second - p.second)));
                }
            }
            return r;
        };
        for (const Poligono& pol : mares.mares) {
            Elemento e;
            e.capa = mar;
            e.anillos.push_back(proyecta_anillo(pol.exterior));
            for (const Anillo& h : pol.huecos)
                e.anillos.push_back(proyecta_anillo(h));
            anyade(std::move(e));
            ++informe.mares;
        }
    }

    // ---- Nodes.
    static const Capa kDireccion = [] {
        Capa c;
        c.clave = "addr";
        c.valor = "*";
        c.id = 0x2E80;
        c.tipo = 2;
        c.en = "Address";
        c.fr = "Adresse";
        c.dia = "#000000";
        return c;
    }();
    for (int64_t id : osm.orden_nodos) {
        const Nodo& n = osm.nodos[id];
        if (n.tags.empty()) continue;
        const Capa* c = Clasifica(capas, n.tags, 2);
        const std::string calle = Etiqueta(n.tags, "addr:street"), numero = Etiqueta(n.tags, "addr:housenumber");
        const bool direccion = !calle.empty() && !numero.empty();
        if (!c && !direccion) continue;
        Elemento e;
        e.capa = c ? c : &kDireccion;
        e.anillos = {{proyectados.at(id)}};
        e.via = id;
        // Names entry fields: name | second text | third text. A bare address is "street|number" (the
        // number is its second text); a named POI keeps its name first, the number and the street after.
        const std::string nombre = c && c->clave == "natural" ? NombreCumbre(n.tags) : Etiqueta(n.tags, "name");
        if (!nombre.empty())
            e.nombre = direccion ? nombre + "|" + numero + "|" + calle : nombre;
        else if (direccion)
            e.nombre = calle + "|" + numero;
        anyade(std::move(e));
    }

    // Pass 0 of the cell drawing fills areas and draws road casings in the order of the cell's objects:
    // areas go first, the larger under the smaller, so that no area covers the roads that cross it nor a
    // smaller area inside it (lines and points keep their order).
    std::stable_sort(elementos.begin(), elementos.end(), [](const Elemento& a, const Elemento& b) {
        const bool aa = a.capa->tipo == 3, ab = b.capa->tipo == 3;
        if (aa != ab) return aa;
        return aa && a.area > b.area;
    });

    // ---- Identity: name, countries, map code.
    informe.nombre = op.nombre.empty() ? NombreDeFichero(op.osm) : op.nombre;
    struct Pais {
        std::string nombre, en, fr, iso;
        std::vector<Poligono> poligonos;
        size_t dentro = 0;
        size_t orden = 0;
    };
    std::vector<Pais> paises;
    {
        std::set<std::string> vistos;
        for (const Relacion& r : osm.relaciones) {
            if (NivelFrontera(r.tags) != 2) continue;
            std::string iso = Etiqueta(r.tags, "ISO3166-1");
            if (iso.empty()) iso = Etiqueta(r.tags, "ISO3166-1:alpha2");
            for (char& ch : iso)
                ch = char(std::toupper(uint8_t(ch)));
            const std::string nombre = Etiqueta(r.tags, "name");
            if (iso.empty() || nombre.empty() || !vistos.insert(iso).second) continue;
            Pais p;
            p.nombre = nombre;
            p.en = Etiqueta(r.tags, "name:en");
            p.fr = Etiqueta(r.tags, "name:fr");
            p.iso = iso;
            p.orden = paises.size();
            std::vector<const std::vector<int64_t>*> miembros;
            for (const Miembro& m : r.miembros)
                if (m.tipo == 'w')
                    if (auto it = vias.find(m.ref); it != vias.end()) miembros.push_back(&it->second->nodos);
            p.poligonos = ArmaMultipoligono(miembros, punto).poligonos;
            paises.push_back(std::move(p));
        }
        // The countries in order of the roads they hold (a sample of the road nodes), the rest as read.
        std::vector<P> muestra;
        size_t total = 0;
        for (const Elemento& e : elementos)
            if (e.link >= 0) total += e.anillos[0].size();
        const size_t paso = std::max<size_t>(1, total / kMuestraNodos);
        size_t k = 0;
        for (const Elemento& e : elementos)
            if (e.link >= 0)
                for (const P& p : e.anillos[0])
                    if (k++ % paso == 0) muestra.push_back(p);
        for (Pais& p : paises)
            for (const Poligono& pol : p.poligonos) {
                const Caja caja = CajaDe(pol.exterior);
                for (const P& q : muestra)
                    if (q.first >= caja.x0 && q.first <= caja.x1 && q.second >= caja.y0 && q.second <= caja.y1 &&
                        DentroAnillo(pol.exterior, q)) {
                        bool en_hueco = false;
                        for (const Anillo& h : pol.huecos)
                            en_hueco = en_hueco || DentroAnillo(h, q);
                        if (!en_hueco) ++p.dentro;
                    }
            }
        std::stable_sort(paises.begin(), paises.end(),
                         [](const Pais& a, const Pais& b) { return a.dentro > b.dentro; });
    }

    const int version_celda = op.version >= 26   ? 15
                              : op.version == 25 ? 14
                              : op.version >= 23 ? 13
                              : op.version >= 20 ? 11
                                                 : 9;
    Mapa m;
    m.version = op.version;
    m.producto = "OrvanDuvari|" + informe.nombre + "|\xC2\xA9 OpenStreetMap contributors";
    m.lon1 = lon0;
    m.lat1 = lat1;
    m.lon2 = lon1;
    m.lat2 = lat0;
    m.proyeccion = linea_proyeccion;
    m.izquierda = x0;
    m.arriba = y1;
    m.derecha = x1;
    m.abajo = y0;
    m.escala = 1.0;
    m.codepage = 65001;
    m.idiomas = {"en", "fr"};
    for (const Pais& p : paises) {
        Region r;
        r.nombres.push_back({p.en.empty() ? p.nombre : p.en, 0});
        r.nombres.push_back({p.fr.empty() ? p.nombre : p.fr, 1});
        m.regiones.push_back(r);
        informe.regiones.push_back(r.nombres[0].first);
    }
    m.borde = {{lon0, lat0}, {lon1, lat0}, {lon1, lat1}, {lon0, lat1}};
    m.codificacion = op.codificacion;
    m.id_mapa = op.version <= 25 ? 9001 : 0;
    m.codigo_mapa = paises.empty() ? std::string() : paises[0].iso;
    if (!op.iconos.empty()) {
        std::ifstream in(op.iconos, std::ios::binary);
        if (!in) {
            error = "cannot read the icon pack " + op.iconos;
            return false;
        }
        m.iconos.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        m.pack_iconos = "poi_icons.zip";
    }
    m.capas = BloqueCapas(capas);

    // ---- The road network block, its edges naming the road lines of their ways. The address index's
    // street segments name the network node their way starts at.
    std::unordered_map<int64_t, int32_t> nodo_red;
    std::unordered_map<int64_t, int32_t> link_de_via;
    for (size_t k = 0; k < vias_link.size(); ++k)
        link_de_via.emplace(vias_link[k], int32_t(k));
    {
        orvan_roadnet::DatosOsm red_osm;
        std::string error_red;
        if (!orvan_roadnet::LeeOsm(op.osm, red_osm, error_red)) {
            error = error_red;
            return false;
        }
        CortaRed(red_osm, cortes);
        orvan_roadnet::RedOsm red = orvan_roadnet::ConstruyeRed(red_osm, orvan_roadnet::OpcionesRed{});
        size_t tramo = 0;
        for (orvan_roadnet::Celda& c : red.red.celdas)
            for (orvan_roadnet::Tramo& t : c.tramos) {
                auto it =
                    tramo < red.via_de_tramo.size() ? link_de_via.find(red.via_de_tramo[tramo]) : link_de_via.end();
                if (it != link_de_via.end()) t.id = it->second;
                ++tramo;
            }
        // Cell positions in the block are absolute: written again where the block lands (same size).
        const std::vector<uint8_t> provisional = orvan_roadnet::EscribeBloque({red.red});
        m.red.assign(provisional.begin(), provisional.end());
        const size_t base = Fichero(m).find(m.red);
        const std::vector<uint8_t> bloque = orvan_roadnet::EscribeBloque({red.red}, nullptr, int64_t(base));
        if (base == std::string::npos || bloque.size() != provisional.size()) {
            error = "the road network block cannot be placed";
            return false;
        }
        m.red.assign(bloque.begin(), bloque.end());
        for (size_t k = 0; k < red.nodo_osm.size(); ++k)
            nodo_red.emplace(red.nodo_osm[k].id, int32_t(k));
        informe.nodos_red = red.nodo_osm.size();
        informe.tramos_red = tramo;
    }

    // ---- Levels.
    std::vector<DefNivel> defs;
    for (int k = 0; k < kMaxNiveles; ++k) {
        DefNivel d;
        d.lado = kLadoNivel0 * std::pow(kFactorNivel, k);
        d.escala = kEscalaNivel0 * std::pow(kFactorNivel, k);
        d.escala_fina = k == 0 ? 0.0 : kEscalaNivel0 * std::pow(kFactorNivel, k - 1);
        d.columnas = std::max(1, int32_t(std::ceil((x1 - x0) / d.lado)));
        d.filas = std::max(1, int32_t(std::ceil((y1 - y0) / d.lado)));
        defs.push_back(d);
        if (d.columnas <= kCeldasUltimoNivel && d.filas <= kCeldasUltimoNivel) break;
    }
    defs.back().escala = std::max(defs.back().escala, kEscalaUltimoNivel);

    for (size_t nivel = 0; nivel < defs.size(); ++nivel) {
        const DefNivel& d = defs[nivel];
        const double tolerancia = d.escala_fina / 2;
        const double area_minima = kPixelesAreaMinima * d.escala_fina * d.escala_fina;
        // The level's own geometry of each element it holds, and the cells each one touches.
        std::vector<std::vector<Anillo>> geometria(elementos.size());
        std::vector<std::vector<uint32_t>> en_celda(size_t(d.columnas) * size_t(d.filas));
        for (size_t i = 0; i < elementos.size(); ++i) {
            const Elemento& e = elementos[i];
            if (!EnNivel(*e.capa, d) || (e.solo_gruesos && d.escala_fina <= 0)) continue;
            std::vector<Anillo>& g = geometria[i];
            if (e.capa->tipo == 2) {
                g = e.anillos;
            } else if (e.capa->tipo == 3) {
                if (d.escala_fina > 0 && e.area < area_minima) continue;
                for (const Anillo& a : e.anillos) {
                    Anillo s = SimplificaAnillo(a, tolerancia);
                    if (s.size() >= 3 && (d.escala_fina <= 0 || Area(s) >= area_minima))
                        g.push_back(std::move(s));
                    else if (g.empty())
                        break; // the outer ring is gone: so is the area
                }
            } else {
                // Every line stays, however short: road lines carry the links of the road network.
                g.push_back(SimplificaLinea(e.anillos[0], tolerancia));
            }
            if (g.empty() || g[0].empty()) continue;
            const Caja c = CajaDe(g[0]);
            const int32_t c0 = std::clamp(int32_t(std::floor((c.x0 - x0) / d.lado)), 0, d.columnas - 1);
            const int32_t c1 = std::clamp(int32_t(std::floor((c.x1 - x0) / d.lado)), 0, d.columnas - 1);
            // Rows run from the top edge down.
            const int32_t f0 = std::clamp(int32_t(std::floor((y1 - c.y1) / d.lado)), 0, d.filas - 1);
            const int32_t f1 = std::clamp(int32_t(std::floor((y1 - c.y0) / d.lado)), 0, d.filas - 1);
            for (int32_t f = f0; f <= f1; ++f)
                for (int32_t col = c0; col <= c1; ++col)
                    en_celda[size_t(f) * size_t(d.columnas) + size_t(col)].push_back(uint32_t(i));
        }

        Nivel nv;
        nv.columnas = d.columnas;
        nv.filas = d.filas;
        nv.escala = d.escala;
        nv.codigo = 12;
        informe.columnas.push_back(d.columnas);
        informe.filas.push_back(d.filas);
        informe.escalas.push_back(d.escala);
        for (int32_t f = 0; f < nv.filas; ++f)
            for (int32_t col = 0; col < nv.columnas; ++col) {
                const double cx0 = x0 + col * d.lado, cx1 = cx0 + d.lado;
                const double cy1 = y1 - f * d.lado, cy0 = cy1 - d.lado;
                Celda celda;
                celda.version = version_celda;
                celda.min_x = float(cx0);
                celda.min_y = float(cy0);
                celda.max_x = float(cx1);
                celda.max_y = float(cy1);
                celda.comprimidos = (f + col) % 2 == 0;
                celda.series = nivel % 2 == 1;
                size_t puntos_celda = 0;
                auto rejilla = [&](const P& p) {
                    const auto eje = [&](double v, double base) {
                        return std::clamp(int32_t(std::lround(kMargenRejilla + (v - base) * kUnidadesCelda / d.lado)),
                                          0, 4095);
                    };
                    return std::pair<int32_t, int32_t>{eje(p.first, cx0), eje(p.second, cy0)};
                };
                // One object of the element from its points in the cell.
                auto objeto = [&](const Elemento& e, const std::vector<P>& pts, size_t desde, size_t hasta) {
                    if (celda.objetos.size() >= kMaxObjetosCelda || puntos_celda + (hasta - desde) > kMaxPuntosCelda ||
                        celda.nombres.size() + e.nombre.size() + 2 > kMaxNombresCelda) {
                        ++informe.objetos_descartados;
                        return;
                    }
                    Objeto o;
                    o.tipo = e.capa->id;
                    o.geometria = e.capa->tipo;
                    for (size_t j = desde; j < hasta; ++j)
                        o.puntos.push_back(rejilla(pts[j]));
                    if (!e.nombre.empty()) {
                        o.modo_nombre = 2;
                        AnyadeNombre(celda.nombres, e.nombre);
                    }
                    if (e.link >= 0 && version_celda >= 12) {
                        o.carretera = true;
                        o.link = uint32_t(e.link);
                        o.unico = e.sentido == 1;
                        o.contrario = e.sentido == -1 && version_celda >= 13;
                        o.velocidad = version_celda == 14 ? e.velocidad / 2 * 2 : e.velocidad;
                        o.extra = e.tunel;
                        o.tunel = e.tunel;
                        o.entradas = version_celda >= 14 ? 1 : 0;
                        o.atributos = {uint32_t(std::min(e.velocidad * 5, 511))};
                    }
                    if (e.altura && version_celda >= 13) {
                        o.tiene3d = true;
                        o.altura = e.altura;
                        o.color = Color565(e.capa->dia);
                    }
                    puntos_celda += o.puntos.size();
                    celda.objetos.push_back(std::move(o));
                };
                for (uint32_t i : en_celda[size_t(f) * size_t(d.columnas) + size_t(col)]) {
                    const Elemento& e = elementos[i];
                    const std::vector<Anillo>& g = geometria[i];
                    if (e.capa->tipo == 2) {
                        // A point's box touches one cell: the one it was given to.
                        objeto(e, g[0], 0, 1);
                    } else if (e.capa->tipo == 3) {
                        Anillo exterior = RecortaAnillo(g[0], cx0, cy0, cx1, cy1);
                        if (exterior.size() < 3) continue;
                        std::vector<Anillo> huecos;
                        for (size_t h = 1; h < g.size(); ++h) {
                            Anillo r = RecortaAnillo(g[h], cx0, cy0, cx1, cy1);
                            if (r.size() >= 3) huecos.push_back(std::move(r));
                        }
                        Anillo r = UneHuecos(std::move(exterior), huecos);
                        // An object keeps at most kMaxPuntosObjeto points: coarser until it does.
                        for (double t = std::max(tolerancia, d.lado / kUnidadesCelda);
                             r.size() > kMaxPuntosObjeto && t < d.lado; t *= 2)
                            r = SimplificaAnillo(r, t);
                        if (r.size() >= 3 && r.size() <= kMaxPuntosObjeto)
                            objeto(e, r, 0, r.size());
                        else
                            ++informe.objetos_descartados;
                    } else {
                        for (const auto& tramo : RecortaLinea(g[0], cx0, cy0, cx1, cy1))
                            // Long lines in pieces that share their joints.
                            for (size_t k = 0; k + 1 < tramo.size(); k += kMaxPuntosObjeto - 1)
                                objeto(e, tramo, k, std::min(tramo.size(), k + kMaxPuntosObjeto));
                    }
                }
                celda.vacia = celda.objetos.empty() && version_celda >= 14;
                nv.celdas.push_back(CeldaCodificada(celda, op.codificacion));
            }
        m.niveles.push_back(std::move(nv));
    }

    // ---- The address and POI index: its file positions are absolute, so the file is laid out once to
    // learn where the block lands (the block's size does not move it), and the POI block's position
    // becomes the index's extra value.
    if (op.version_indice > 0 && op.version >= 10) {
        const vmap_indice::Indice x = ConstruyeIndice(osm, capas, link_de_via, op.version_indice, nodo_red);
        informe.calles = x.calles.size();
        informe.pois = x.pois.size();
        m.tipo_indice = 2;
        int64_t base = -1, pos_pois = -1;
        m.indice = "?";
        Fichero(m, &base);
        m.indice = vmap_indice::EscribeIndice(x, base, pos_pois);
        m.extra_indice = int32_t(pos_pois);
        int64_t comprobada = -1;
        Fichero(m, &comprobada);
        if (base < 0 || comprobada != base || pos_pois > INT32_MAX) {
            error = "the address index cannot be placed";
            return false;
        }
    }
    const std::string bytes = Fichero(m);
    {
        std::ofstream out(op.salida, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) {
            error = "cannot write " + op.salida;
            return false;
        }
    }
    std::string estilos = op.salida;
    const size_t punto_ext = estilos.rfind('.');
    const size_t barra = estilos.find_last_of("/\\");
    if (punto_ext != std::string::npos && (barra == std::string::npos || punto_ext > barra)) estilos.resize(punto_ext);
    EscribeEstilos(capas, estilos + ".qlay");
    {
        std::ofstream lista(op.salida + ".ways");
        for (size_t k = 0; k < vias_link.size(); ++k) {
            auto o = via_original.find(vias_link[k]);
            lista << k << " " << (o == via_original.end() ? vias_link[k] : o->second) << "\n";
        }
    }
    if (!op.bordes.empty()) {
        Bytes b;
        b.I32(0);
        b.I32(1);
        b.I32(m.id_mapa);
        b.I32(16);
        Polilinea(b, m.borde);
        std::ofstream(op.bordes, std::ios::binary).write(b.b.data(), std::streamsize(b.size()));
    }
    informe.elementos = elementos.size();
    informe.lineas_carretera = vias_link.size();
    informe.bytes = bytes.size();
    return true;
}

} // namespace orvan_osm
