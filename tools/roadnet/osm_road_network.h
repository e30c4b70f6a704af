// Road networks from OpenStreetMap XML (plain or gzip): the highways, their nodes, one-way and roundabout
// flags, who may use them (access tags), speeds and speed limits, names and turn restrictions, turned into
// the cells of a routing block (road_network_writer.h). Used by the command line roadnet
// (roadnet_main.cpp) and by the routing tests; the map writer calls it to embed the block in a vector map.
//
// What the block can say of a road's rules, and how the rest is approximated:
// - Who may drive it: the edge's speed code. Roads closed to cars (the highway types that are not car
//   roads, and access/vehicle/motor_vehicle/motorcar = no, private, agricultural or forestry, the most
//   specific key winning) keep speed code 0, which the search closes unless the route options admit
//   such links (the walking options do, at 5 km/h). The record has no room to close a way to walkers
//   too: a way closed to everyone differs only in that its links are not open, which the walking options
//   do not look at. Bicycles have no speed code of their own: cycleways are walkers' ways.
// - "destination": the edge's restricted-access flag; the default route options admit it like any road
//   (the record cannot keep it to a route's first or last leg; without option bit 1 it is penalised).
// - Speed: the car profile speed of the highway type capped by "maxspeed" (a number in km/h, "mph",
//   "knots", or one of the common country:zone values of kLimitesZona), in 5 km/h steps (the speed code
//   unit): the profile speed rounds to the nearest step, a limit down to the step below it.
// - Turn restrictions ("type=restriction", "no_*" and "only_*", "restriction:motorcar", "except" naming
//   motorcar) on a via node: the turn words of the via node's links, which only full nodes carry; a
//   restriction over a via way has no room in the record and is left out (counted in the result).
// - Turn lanes ("turn:lanes" of a one-way road, "turn:lanes:forward"/":backward" of a two-way one, checked
//   against "lanes", "lanes:forward", "lanes:backward" when given): a lane code entry in the names block
//   of the node where the way ends (backward: where it starts), on the link it arrives by.
// Which highways are car roads and how fast follows the car profile of the usual open routers: a link
// road ("motorway_link" ...) is its road, "living_street" is "residential", "road" is "unclassified".
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "road_network_writer.h"

namespace orvan_roadnet {

// One highway type: its car speed, road class and level, whether it is a main road and a car road.
struct TipoVia {
    const char* highway;
    int32_t kmh;   // car profile speed (for a way that is not a car road: when its tags let cars in)
    int32_t clase; // road class (0-7) of its edges; 3 is left to roundabouts
    // Road level (0-3): 0 the highest roads. The path search gives level 0 the largest fastest-cost bonus
    // and, far from both ends, keeps its first pass to levels 0 to 1 (or 2).
    int32_t nivel;
    bool principal;
    bool coche = true; // a car road unless its tags close it
};

// Road classes the route options act on: motorways (option "avoid motorways" penalises them; with class 2,
// the toll class, they are the classes guidance treats as highways), the class the walking options admit
// (cars' options penalise it; the ways closed to cars take it) and unpaved roads (option "unpaved").
inline constexpr int32_t kClaseAutopista = 6;
inline constexpr int32_t kClasePeatonal = 5;
inline constexpr int32_t kClaseSinAsfaltar = 7;

// The highway types, car roads fastest first, then the ways that are not car roads (walkers' ways; a track
// that its tags open to cars is an unpaved road at its speed). Link roads, "living_street" and "road" map
// onto these names.
inline constexpr TipoVia kTiposVia[] = {
    {"motorway", 112, kClaseAutopista, 0, true},
    {"trunk", 96, 0, 0, true},
    {"primary", 96, 1, 1, true},
    {"secondary", 88, 1, 1, true},
    {"tertiary", 80, 1, 2, false},
    {"unclassified", 64, 1, 2, false},
    {"residential", 48, 1, 3, false},
    {"service", 32, 1, 3, false},
    {"track", 16, kClaseSinAsfaltar, 3, false, false},
    {"pedestrian", 16, kClasePeatonal, 3, false, false},
    {"footway", 16, kClasePeatonal, 3, false, false},
    {"path", 16, kClasePeatonal, 3, false, false},
    {"cycleway", 16, kClasePeatonal, 3, false, false},
    {"bridleway", 16, kClasePeatonal, 3, false, false},
    {"steps", 16, kClasePeatonal, 3, false, false},
};

// The type a "highway" value stands for; null when the way is not in the network.
const TipoVia* TipoDeVia(const std::string& highway);
// Every "highway" value the network takes (types, their links, "living_street" and "road").
std::vector<std::string> ValoresHighway();

// A "maxspeed" value in km/h: a number (km/h), with " mph" or " knots", or a common country:zone value;
// 0 when it sets no limit ("none", "signals", an unknown zone), -1 when it is not understood.
double LimiteVelocidad(const std::string& maxspeed);

// Who may use a way, from its highway type and access tags (the most specific key wins: motorcar over
// motor_vehicle over vehicle over access; foot over access).
struct AccesoVia {
    // 1 allowed, 0 closed, -1 as the highway type has it (car roads to cars, every type but motorways to
    // walkers).
    int8_t coche = -1;
    int8_t peaton = -1;
    bool destino = false; // cars only to reach a place on it ("destination")
};
// tags: the way's keys and values, in any order.
AccesoVia AccesoDeVia(const TipoVia& tipo, const std::vector<std::pair<std::string, std::string>>& tags);

struct NodoOsm {
    int64_t id = 0;
    double lon = 0, lat = 0;
};

struct ViaOsm {
    int64_t id = 0;
    std::vector<int64_t> nodos;
    const TipoVia* tipo = nullptr;
    int32_t sentido = 0;  // 0 both ways, 1 forwards only, -1 backwards only
    bool rotonda = false; // junction=roundabout: its edges take the roundabout class
    std::string nombre;
    AccesoVia acceso;
    double maxspeed = 0; // km/h; 0 none
    // Lane codes (CodigoCarriles) of the traffic that arrives at the way's last node (adelante, along the
    // way) and at its first node (atras); empty when the way's tags give none.
    std::string carriles_adelante, carriles_atras;
    bool Coche() const;  // cars may drive it
    bool Peaton() const; // walkers may use it
    // The speed code (5 km/h steps) of its edges: 0 when closed to cars.
    int32_t CodigoVelocidad() const;
};

// A turn restriction over a via node: from one of the ways "desde", through the node, onto one of "hasta":
// forbidden ("no_*"), or the only turn allowed from that way ("only_*").
struct RestriccionOsm {
    std::vector<int64_t> desde, hasta;
    int64_t via = 0;
    bool solo = false;
};

struct DatosOsm {
    std::vector<NodoOsm> nodos;                // sorted by id
    std::vector<ViaOsm> vias;                  // network ways with at least two known nodes, in file order
    std::vector<RestriccionOsm> restricciones; // on cars, over a via node
    int32_t restricciones_via_camino = 0;      // over a via way: no room in the record, left out
};

// The lane code of a "turn:lanes" value (lanes split by "|", a lane's arrows by ";"; an empty lane or
// "none" is a lane without arrows): empty when the value gives no lane advice: no lane with a known arrow,
// more than kMaxCarriles lanes, or a lane count ("lanes", 0 when not given) that differs. A value the
// table does not know is left out of its lane.
inline constexpr size_t kMaxCarriles = 16;
std::string CodigoCarriles(const std::string& turn_lanes, int32_t lanes = 0);

// Reads the network's ways, the nodes they use and the turn restrictions; false with a message on a read or XML error.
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
    std::vector<NodoOsm> nodo_osm;     // by network node index; index 0 holds no node (OSM id 0, no links)
    std::vector<int64_t> via_de_tramo; // by edge, in cell order
    // Border nodes: network node index and the OSM node across the border its external link leads to.
    std::vector<std::pair<int32_t, int64_t>> frontera;
    int32_t enlaces_perdidos = 0; // second crossings of one border node (one external entry per node)
    int32_t giros_aplicados = 0;  // turn restrictions written into turn words
    int32_t giros_perdidos = 0;   // restrictions whose via node or ways the network does not hold as such
    int32_t carriles = 0;         // lane code entries written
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
