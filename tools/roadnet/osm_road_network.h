// Road networks from OpenStreetMap XML (plain or gzip): the drivable ways, their nodes, one-way and
// roundabout flags, speeds and names, turned into the cells of a routing block (road_network_writer.h).
// Used by the command line roadnet (roadnet_main.cpp) and by the routing tests; the map writer calls
// it to embed the block in a vector map.
//
// Which highways are drivable and how fast follows the car profile of the usual open routers: a link
// road ("motorway_link" ...) is its road, "living_street" is "residential"; speeds are rounded to
// 5 km/h steps (the network's speed code unit).
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "road_network_writer.h"

namespace orvan_roadnet {

// One drivable highway type: its speed, road class and level, and whether it is a main road.
struct TipoVia {
    const char* highway;
    int32_t kmh;   // car profile speed
    int32_t clase; // road class (0-7) of its edges; 3 is left to roundabouts
    // Road level (0-3): 0 the highest roads. The path search gives level 0 the largest fastest-cost bonus
    // and, far from both ends, keeps its first pass to levels 0 to 1 (or 2).
    int32_t nivel;
    bool principal;
};

// Road classes the route options act on: motorways (option "avoid motorways" penalises them; with class 2,
// the toll class, they are the classes guidance treats as highways) and unpaved roads (option "unpaved").
inline constexpr int32_t kClaseAutopista = 6;
inline constexpr int32_t kClaseSinAsfaltar = 7;

// The drivable types, fastest first. Link roads and "living_street" map onto these names.
inline constexpr TipoVia kTiposVia[] = {
    {"motorway", 112, kClaseAutopista, 0, true},
    {"trunk", 96, 0, 0, true},
    {"primary", 96, 1, 1, true},
    {"secondary", 88, 1, 1, true},
    {"tertiary", 80, 1, 2, false},
    {"unclassified", 64, 1, 2, false},
    {"residential", 48, 1, 3, false},
    {"service", 32, 1, 3, false},
    {"track", 16, kClaseSinAsfaltar, 3, false},
};

// The drivable type a "highway" value stands for; null when the way is not drivable.
const TipoVia* TipoDeVia(const std::string& highway);
// Every "highway" value taken as drivable (types, their links and "living_street").
std::vector<std::string> ValoresHighway();

struct NodoOsm {
    int64_t id = 0;
    double lon = 0, lat = 0;
};

struct ViaOsm {
    int64_t id = 0;
    std::vector<int64_t> nodos;
    const TipoVia* tipo = nullptr;
    int32_t sentido = 0; // 0 both ways, 1 forwards only, -1 backwards only
    bool rotonda = false; // junction=roundabout: its edges take the roundabout class
    std::string nombre;
};

struct DatosOsm {
    std::vector<NodoOsm> nodos; // sorted by id
    std::vector<ViaOsm> vias;   // drivable ways with at least two known nodes, in file order
};

// Reads the drivable ways and the nodes they use; false with a message on a read or XML error.
bool LeeOsm(const std::string& fichero, DatosOsm& datos, std::string& error);

// How the network is laid out.
struct OpcionesRed {
    int32_t version = 59;
    int32_t compresion = kCompresionSeries;
    double celda_grados = 0.01; // side of the square cells
    bool precision = true;      // fine grid (precision bytes)
    bool nombres = true;        // names blocks (versions 57 and later)
    int32_t tipo_nombres = 1;   // 0 plain, 1 zlib (58 and later)
    // Layout by road level, for large networks: the nodes of roads of level nivel_alto and above (0 the
    // highest), and those up to two links away from them along a road of the next level, get cells of their
    // own, squares of celda_alta_grados that come first in the directory; the other nodes keep the cells of
    // celda_grados. Far from both ends a long route's first pass keeps to those nodes (with nivel_alto 1 and
    // the usual route options), so its search front then spans a few large cells instead of every small
    // one. -1: every level in the same cells.
    int32_t nivel_alto = -1;
    double celda_alta_grados = 0.3;
};

// The network of every way node (edges with edge id 0xFFFFFF: straight geometry), with its side
// tables: the OSM node of each network node and the way of each edge record (indexed like the edge ids in
// cell order, link by link; laid out by level, a segment inside one cell has one record for both links).
struct RedOsm {
    Red red;
    std::vector<NodoOsm> nodo_osm;     // by network node index
    std::vector<int64_t> via_de_tramo; // by edge, in cell order
    // Border nodes: network node index and the OSM node across the border its external link leads to.
    std::vector<std::pair<int32_t, int64_t>> frontera;
    int32_t enlaces_perdidos = 0; // second crossings of one border node (one external entry per node)
};

// The nodes a network takes; all when empty.
using FiltroNodos = std::function<bool(const NodoOsm&)>;

RedOsm ConstruyeRed(const DatosOsm& datos, const OpcionesRed& opciones, const FiltroNodos& dentro = {});

// Two networks split at a longitude (west: id_oeste, east: id_este), joined by external nodes: a way
// that crosses the split leaves each side through an external link of its last node on that side.
std::pair<RedOsm, RedOsm> ConstruyeRedesDivididas(const DatosOsm& datos, const OpcionesRed& opciones, double lon,
                                                  int32_t id_oeste, int32_t id_este);

// Metres along the ground between two points (spherical, mean radius).
double Metros(double lon1, double lat1, double lon2, double lat2);

} // namespace orvan_roadnet
