// make_vmap: the demonstration fast vector map from an OpenStreetMap XML extract (plain or gzip).
//   make_vmap [--version V] [--index-version I] [--coding C] [--borders FILE] [--icons FILE] [--data FOLDER]
//             layers.txt in.osm.gz out.mpvf
// (--data: the folder of the datum table, the build's data folder; --index-version: the address index's
// format, 4 to 8, 0 for none; 8 by default)
// Ways and nodes are classified by the tag table (osm_layers.txt), projected to UTM zone 32 on WGS 84
// with the engine's projection, cut into two levels of cells (500 m and 2 km), lines and areas clipped
// at the cell borders, and written with this folder's cell writer, each cell's areas before its lines
// and points. Multipolygon relations are not drawn: an area is a closed way. A side table "<out>.ways"
// lists "link way-id" for the road lines, and the style file "<out without extension>.qlay" gives the
// layers their widths and night colours.
// The map carries the road network of the drivable ways (tools/roadnet, the car profile): each network
// edge names the road line of its way by link id, so that routes and snapping take the drawn geometry;
// an edge whose way is not drawn as a road line keeps the straight geometry between its nodes.
// The address and POI index (areas, streets with house numbers, postcodes, POIs) is built by
// osm_address_index.h; the cells do not depend on it.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/dstring.h"
#include "geodesy/datums.h"
#include "geodesy/point.h"
#include "geodesy/projection.h"
#include "graphics/color.h"
#include "osm_address_index.h"
#include "osm_extract.h"
#include "osm_road_network.h"
#include "vmap_container.h"
#include "waypoints/layer_set.h"

using namespace orvan_vmap;
using namespace orvan_osm;

namespace {

using P = std::pair<double, double>;

// Lines clipped to a rectangle (Liang-Barsky per segment): the pieces inside.
std::vector<std::vector<P>> RecortaLinea(const std::vector<P>& l, double x0, double y0, double x1, double y1) {
    std::vector<std::vector<P>> out;
    std::vector<P> actual;
    for (size_t i = 0; i + 1 < l.size(); ++i) {
        double ax = l[i].first, ay = l[i].second, bx = l[i + 1].first, by = l[i + 1].second;
        double t0 = 0, t1 = 1;
        const double dx = bx - ax, dy = by - ay;
        bool dentro = true;
        auto prueba = [&](double p, double q) {
            if (p == 0) return q >= 0;
            const double r = q / p;
            if (p < 0) {
                if (r > t1) return false;
                t0 = std::max(t0, r);
            } else {
                if (r < t0) return false;
                t1 = std::min(t1, r);
            }
            return true;
        };
        dentro = prueba(-dx, ax - x0) && prueba(dx, x1 - ax) && prueba(-dy, ay - y0) && prueba(dy, y1 - ay);
        if (!dentro) {
            if (actual.size() >= 2) out.push_back(actual);
            actual.clear();
            continue;
        }
        const P a{ax + t0 * dx, ay + t0 * dy}, b{ax + t1 * dx, ay + t1 * dy};
        if (actual.empty() || t0 > 0) {
            if (actual.size() >= 2) out.push_back(actual);
            actual = {a};
        }
        actual.push_back(b);
        if (t1 < 1) {
            out.push_back(actual);
            actual.clear();
        }
    }
    if (actual.size() >= 2) out.push_back(actual);
    return out;
}

// Areas clipped to a rectangle (Sutherland-Hodgman).
std::vector<P> RecortaArea(std::vector<P> pol, double x0, double y0, double x1, double y1) {
    auto lado = [&](auto dentro, auto cruce) {
        std::vector<P> out;
        for (size_t i = 0; i < pol.size(); ++i) {
            const P& a = pol[i];
            const P& b = pol[(i + 1) % pol.size()];
            const bool ia = dentro(a), ib = dentro(b);
            if (ia) out.push_back(a);
            if (ia != ib) out.push_back(cruce(a, b));
        }
        pol.swap(out);
    };
    auto cx = [](const P& a, const P& b, double x) {
        return P{x, a.second + (b.second - a.second) * (x - a.first) / (b.first - a.first)};
    };
    auto cy = [](const P& a, const P& b, double y) {
        return P{a.first + (b.first - a.first) * (y - a.second) / (b.second - a.second), y};
    };
    lado([&](const P& p) { return p.first >= x0; }, [&](const P& a, const P& b) { return cx(a, b, x0); });
    if (pol.empty()) return pol;
    lado([&](const P& p) { return p.first <= x1; }, [&](const P& a, const P& b) { return cx(a, b, x1); });
    if (pol.empty()) return pol;
    lado([&](const P& p) { return p.second >= y0; }, [&](const P& a, const P& b) { return cy(a, b, y0); });
    if (pol.empty()) return pol;
    lado([&](const P& p) { return p.second <= y1; }, [&](const P& a, const P& b) { return cy(a, b, y1); });
    return pol;
}

// The colour word of a layer text line (red in the low byte), darkened by f.
uint32_t PalabraColor(const std::string& hex, double f = 1.0) {
    const unsigned v = unsigned(std::stoul(hex.substr(1), nullptr, 16));
    const auto canal = [&](int desplazamiento) { return uint32_t(double((v >> desplazamiento) & 255) * f); };
    return canal(16) | canal(8) << 8 | canal(0) << 16;
}

// The style file of the map ("<map>.qlay"), one text layer line a layer: roads of two pixels or more are
// double lines (a darker casing around the day colour) as wide on the ground as three times their pixel
// width; paths keep their dash or dot; areas are filled in their colour; points show their names. The
// night style takes the table's night colour.
void EscribeEstilos(const std::vector<Capa>& capas, const std::string& ruta) {
    constexpr int kEstiloDoble = 6, kGuiones = 1, kPuntos = 2;
    constexpr double kMetrosPorPixel = 3.0, kCasing = 0.7;
    std::ofstream f(ruta);
    int k = 0;
    for (const Capa& c : capas) {
        const bool calle = c.clave == "highway" && c.estilo == "solid" && c.ancho >= 2;
        const int estilo = calle ? kEstiloDoble : c.estilo == "dash" ? kGuiones : c.estilo == "dot" ? kPuntos : 0;
        std::string nombre = c.en;
        for (char& ch : nombre)
            if (ch == '_') ch = ' ';
        const uint32_t dia = PalabraColor(c.dia), noche = PalabraColor(c.noche);
        const uint32_t linea = calle ? PalabraColor(c.noche) : dia;
        const uint32_t linea_noche = calle ? PalabraColor(c.noche, kCasing) : noche;
        const double metros = calle ? kMetrosPorPixel * c.ancho : 0.0;
        const int relleno = c.tipo == 3 ? 0 : -1;
        const int nombres = c.tipo == 2 ? 1 : 0;
        f << "L" << ++k << "=" << c.id << "," << nombre << "," << linea << "," << dia << ",1," << c.escala << ",1,"
          << relleno << "," << c.ancho << "," << metros << ",0,," << estilo << ",0,0,-1," << nombres << ",0,1,,0,0,"
          << linea_noche << "," << noche << "\n";
    }
}

uint16_t Color565(const std::string& hex) {
    const unsigned v = unsigned(std::stoul(hex.substr(1), nullptr, 16));
    return uint16_t(((v >> 19) & 31) << 11 | ((v >> 10) & 63) << 5 | ((v >> 3) & 31));
}

struct Elemento {
    const Capa* capa;
    std::vector<P> puntos; // projected
    std::string nombre;
    int64_t via = 0;
    int32_t link = -1;
    int velocidad = 0;
    int sentido = 0; // 1 along, -1 against
    bool tunel = false;
    uint16_t altura = 0;
};

} // namespace

int main(int argc, char** argv) {
    int version = 26, coding = 1, version_indice = 8;
    std::string bordes, iconos, datos;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--version" && i + 1 < argc)
            version = std::atoi(argv[++i]);
        else if (a == "--index-version" && i + 1 < argc)
            version_indice = std::atoi(argv[++i]);
        else if (a == "--coding" && i + 1 < argc)
            coding = std::atoi(argv[++i]);
        else if (a == "--borders" && i + 1 < argc)
            bordes = argv[++i];
        else if (a == "--data" && i + 1 < argc)
            datos = argv[++i];
        else if (a == "--icons" && i + 1 < argc)
            iconos = argv[++i];
        else
            args.push_back(a);
    }
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: make_vmap [--version V] [--index-version I] [--coding C] [--borders F] "
                             "[--icons F] layers.txt in.osm.gz out.mpvf\n");
        return 2;
    }
    DString error;
    const std::vector<Capa> capas = LeeCapas(args[0]);
    Osm osm;
    if (capas.empty() || !LeeOsm(args[1], osm)) {
        std::fprintf(stderr, "make_vmap: cannot read %s or %s\n", args[0].c_str(), args[1].c_str());
        return 1;
    }
    if (!ListaDatums().Lee(error, datos.empty() ? nullptr : datos.c_str())) {
        std::fprintf(stderr, "make_vmap: %s\n", error.c_str());
        return 1;
    }
    const int wgs84 = DatumIndicePorNombre("WGS 84");
    TProyeccion utm;
    if (!utm.Lee_IMP(DString("0,UTM,32,N"), error)) {
        std::fprintf(stderr, "make_vmap: %s\n", error.c_str());
        return 1;
    }
    auto proyecta = [&](const Nodo& n) {
        TPuntoReal r;
        r.x = n.lon;
        r.y = n.lat;
        TPuntoCoord c;
        c.De_PuntoReal(r);
        vector3D v{};
        utm.Proyecta(c, v, wgs84);
        return P{v.x, v.y};
    };

    // Elements.
    std::vector<Elemento> elementos;
    std::vector<int64_t> vias_link;
    double lon0 = 1e9, lat0 = 1e9, lon1 = -1e9, lat1 = -1e9;
    for (const auto& [id, n] : osm.nodos) {
        lon0 = std::min(lon0, n.lon);
        lon1 = std::max(lon1, n.lon);
        lat0 = std::min(lat0, n.lat);
        lat1 = std::max(lat1, n.lat);
    }
    for (const Via& v : osm.vias) {
        const bool cerrada = v.nodos.size() >= 4 && v.nodos.front() == v.nodos.back();
        const Capa* c = Clasifica(capas, v.tags, cerrada ? 3 : 1);
        if (!c || (c->tipo == 3 && !cerrada)) continue;
        Elemento e{c, {}, {}, v.id};
        for (int64_t r : v.nodos) {
            auto it = osm.nodos.find(r);
            if (it != osm.nodos.end()) e.puntos.push_back(proyecta(it->second));
        }
        if (e.puntos.size() < 2) continue;
        if (c->tipo == 3) e.puntos.pop_back();
        auto t = [&](const char* k) {
            auto it = v.tags.find(k);
            return it == v.tags.end() ? std::string() : it->second;
        };
        e.nombre = t("name");
        if (c->clave == "highway") {
            e.link = int32_t(vias_link.size());
            vias_link.push_back(v.id);
            const int kmh = std::atoi(t("maxspeed").c_str());
            e.velocidad = std::min(31, kmh / 5);
            const std::string o = t("oneway");
            e.sentido = o == "yes" || o == "1" || t("junction") == "roundabout" ? 1 : o == "-1" ? -1 : 0;
            e.tunel = t("tunnel") == "yes";
        }
        if (c->clave == "building") {
            double h = std::atof(t("height").c_str());
            if (h <= 0) h = 3.0 * std::max(1, std::atoi(t("building:levels").c_str()));
            e.altura = uint16_t(std::min(65535.0, h));
        }
        elementos.push_back(std::move(e));
    }
    for (int64_t id : osm.orden_nodos) {
        const Nodo& n = osm.nodos[id];
        const Capa* c = Clasifica(capas, n.tags, 2);
        auto calle = n.tags.find("addr:street");
        auto numero = n.tags.find("addr:housenumber");
        const bool direccion = calle != n.tags.end() && numero != n.tags.end();
        if (!c && !direccion) continue;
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
        Elemento e{c ? c : &kDireccion, {proyecta(n)}, {}, id};
        // Names entry fields: name | second text | third text. A bare address is "street|number" (the
        // number is its second text); a named POI keeps its name first, the number and the street after.
        auto nombre = n.tags.find("name");
        const bool nombrado = nombre != n.tags.end() && !nombre->second.empty();
        if (nombrado)
            e.nombre = direccion ? nombre->second + "|" + numero->second + "|" + calle->second : nombre->second;
        else if (direccion)
            e.nombre = calle->second + "|" + numero->second;
        elementos.push_back(std::move(e));
    }

    // Extent, on whole kilometres.
    const P a = proyecta(Nodo{lon0, lat0, {}}), b = proyecta(Nodo{lon1, lat1, {}});
    const double x0 = std::floor(std::min(a.first, b.first) / 1000) * 1000;
    const double y0 = std::floor(std::min(a.second, b.second) / 1000) * 1000;
    const double x1 = std::ceil(std::max(a.first, b.first) / 1000) * 1000;
    const double y1 = std::ceil(std::max(a.second, b.second) / 1000) * 1000;

    const int version_celda = version >= 26 ? 15 : version == 25 ? 14 : version >= 23 ? 13 : version >= 20 ? 11 : 9;
    Mapa m;
    m.version = version;
    m.producto = "OrvanDuvari|Monaco|\xC2\xA9 OpenStreetMap contributors";
    m.lon1 = lon0;
    m.lat1 = lat1;
    m.lon2 = lon1;
    m.lat2 = lat0;
    m.proyeccion = "0,UTM,32,N";
    m.izquierda = x0;
    m.arriba = y1;
    m.derecha = x1;
    m.abajo = y0;
    m.escala = 1.0;
    m.codepage = 65001;
    m.idiomas = {"en", "fr"};
    m.regiones = {Region{{{"Monaco", 0}, {"Monaco", 1}}}, Region{{{"France", 0}, {"France", 1}}}};
    m.borde = {{lon0, lat0}, {lon1, lat0}, {lon1, lat1}, {lon0, lat1}};
    m.codificacion = coding;
    m.id_mapa = version <= 25 ? 9001 : 0;
    m.codigo_mapa = "MC";
    if (!iconos.empty()) {
        std::ifstream in(iconos, std::ios::binary);
        m.iconos.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        m.pack_iconos = "poi_icons.zip";
    }
    TCapasPolilineasMain set;
    for (const Capa& c : capas) {
        const uint16_t d = Color565(c.dia);
        TColorIG linea(uint8_t((d >> 11) << 3), uint8_t(((d >> 5) & 63) << 2), uint8_t((d & 31) << 3));
        set.Anyade_Capa(c.en.c_str(), true, float(c.escala > 0 ? c.escala : -1), &linea, &linea, 1.0f, c.id);
    }
    set.Graba_Fichero(m.capas, 18, "");

    // The road network block, its edges naming the road lines of their ways. The address index's
    // street segments name the network node their way starts at.
    std::unordered_map<int64_t, int32_t> nodo_red;
    {
        orvan_roadnet::DatosOsm red_osm;
        std::string error_red;
        if (!orvan_roadnet::LeeOsm(args[1], red_osm, error_red)) {
            std::fprintf(stderr, "make_vmap: %s\n", error_red.c_str());
            return 1;
        }
        orvan_roadnet::RedOsm red = orvan_roadnet::ConstruyeRed(red_osm, orvan_roadnet::OpcionesRed{});
        std::unordered_map<int64_t, int32_t> link_de_via;
        for (size_t k = 0; k < vias_link.size(); ++k)
            link_de_via.emplace(vias_link[k], int32_t(k));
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
            std::fprintf(stderr, "make_vmap: the road network block cannot be placed\n");
            return 1;
        }
        m.red.assign(bloque.begin(), bloque.end());
        for (size_t k = 0; k < red.nodo_osm.size(); ++k)
            nodo_red.emplace(red.nodo_osm[k].id, int32_t(k));
        std::printf("make_vmap: road network of %zu nodes, %zu edges\n", red.nodo_osm.size(), tramo);
    }

    // Pass 0 of the cell drawing fills areas and draws road casings in the order of the cell's objects:
    // areas go first, so a later area does not cover the roads that cross it (lines and points keep
    // their order).
    std::stable_partition(elementos.begin(), elementos.end(), [](const Elemento& e) { return e.capa->tipo == 3; });

    const double lados[2] = {500.0, 2000.0};
    for (int nivel = 0; nivel < 2; ++nivel) {
        Nivel nv;
        const double lado = lados[nivel];
        nv.columnas = int32_t(std::ceil((x1 - x0) / lado));
        nv.filas = int32_t(std::ceil((y1 - y0) / lado));
        nv.escala = nivel == 0 ? 1.0 : 4.0;
        nv.codigo = 12;
        for (int32_t f = 0; f < nv.filas; ++f)
            for (int32_t c = 0; c < nv.columnas; ++c) {
                // Rows run from the top edge down.
                const double cx0 = x0 + c * lado, cx1 = cx0 + lado;
                const double cy1 = y1 - f * lado, cy0 = cy1 - lado;
                Celda celda;
                celda.version = version_celda;
                celda.min_x = float(cx0);
                celda.min_y = float(cy0);
                celda.max_x = float(cx1);
                celda.max_y = float(cy1);
                celda.comprimidos = (f + c) % 2 == 0;
                celda.series = nivel == 1;
                auto rejilla = [&](const P& p) {
                    return std::pair<int32_t, int32_t>{int32_t(std::lround(2 + (p.first - cx0) * 4091 / lado)),
                                                       int32_t(std::lround(2 + (p.second - cy0) * 4091 / lado))};
                };
                auto anyade = [&](const Elemento& e, const std::vector<P>& pts) {
                    for (size_t k = 0; k < pts.size(); k += 2000) {
                        Objeto o;
                        o.tipo = e.capa->id;
                        o.geometria = e.capa->tipo;
                        const size_t fin = std::min(pts.size(), k + 2001);
                        for (size_t j = k; j < fin; ++j)
                            o.puntos.push_back(rejilla(pts[j]));
                        if (e.capa->tipo == 1 && o.puntos.size() < 2) continue;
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
                        celda.objetos.push_back(std::move(o));
                        if (e.capa->tipo == 3) break;
                    }
                };
                for (const Elemento& e : elementos) {
                    if (nivel == 1 && (e.capa->tipo == 2 || (e.capa->escala > 0 && e.capa->escala < 20))) continue;
                    if (e.capa->tipo == 2) {
                        const P& p = e.puntos[0];
                        if (p.first >= cx0 && p.first < cx1 && p.second >= cy0 && p.second < cy1) anyade(e, e.puntos);
                    } else if (e.capa->tipo == 3) {
                        std::vector<P> r = RecortaArea(e.puntos, cx0, cy0, cx1, cy1);
                        if (r.size() >= 3) anyade(e, r);
                    } else {
                        for (const auto& tramo : RecortaLinea(e.puntos, cx0, cy0, cx1, cy1))
                            anyade(e, tramo);
                    }
                }
                celda.vacia = celda.objetos.empty() && version_celda >= 14;
                nv.celdas.push_back(CeldaCodificada(celda, coding));
            }
        m.niveles.push_back(std::move(nv));
    }
    // The address and POI index: its file positions are absolute, so the file is laid out once to
    // learn where the block lands (the block's size does not move it), and the POI block's position
    // becomes the index's extra value.
    size_t calles = 0, pois = 0;
    if (version_indice > 0 && version >= 10) {
        std::unordered_map<int64_t, int32_t> link_de_via;
        for (size_t k = 0; k < vias_link.size(); ++k)
            link_de_via.emplace(vias_link[k], int32_t(k));
        const vmap_indice::Indice x = ConstruyeIndice(osm, capas, link_de_via, version_indice, nodo_red);
        calles = x.calles.size();
        pois = x.pois.size();
        m.tipo_indice = 2;
        int64_t base = -1, pos_pois = -1;
        m.indice = "?";
        Fichero(m, &base);
        m.indice = vmap_indice::EscribeIndice(x, base, pos_pois);
        m.extra_indice = int32_t(pos_pois);
        int64_t comprobada = -1;
        Fichero(m, &comprobada);
        if (base < 0 || comprobada != base || pos_pois > INT32_MAX) {
            std::fprintf(stderr, "make_vmap: the address index cannot be placed\n");
            return 1;
        }
    }
    const std::string bytes = Fichero(m);
    std::ofstream(args[2], std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    std::string estilos = args[2];
    estilos = estilos.substr(0, estilos.rfind('.')) + ".qlay";
    EscribeEstilos(capas, estilos);
    std::ofstream lista(args[2] + ".ways");
    for (size_t k = 0; k < vias_link.size(); ++k)
        lista << k << " " << vias_link[k] << "\n";
    if (!bordes.empty()) {
        Bytes b;
        b.I32(0);
        b.I32(1);
        b.I32(m.id_mapa);
        b.I32(16);
        Polilinea(b, m.borde);
        std::ofstream(bordes, std::ios::binary).write(b.b.data(), std::streamsize(b.size()));
    }
    std::printf("make_vmap: %zu elements, %zu road lines, %zu streets, %zu POIs, %zu bytes\n", elementos.size(),
                vias_link.size(), calles, pois, bytes.size());
    return 0;
}
