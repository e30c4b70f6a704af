// The road's rules as the network writer (tools/roadnet) reads them and the search obeys them: access tags,
// speed limits and turn restrictions of small synthetic OpenStreetMap extracts (a place other than Monaco:
// another country's zone limits, restriction relations, which Monaco's extract has none of), and what the
// fastest route shows as its time when the fastest cost's road-level bonus picks a slower route.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "osm_road_network.h"
#include "routing/search/path_search.h"
#include "search_fixture.h"
#include "tracks/route.h"
#include "tracks/route_legs.h"

namespace {

namespace ro = orvan_roadnet;
using routing_test::AjustesRuta;
using routing_test::Escenario;
using routing_test::IndicesOsm;
using Tags = std::vector<std::pair<std::string, std::string>>;

TEST(ReglasVia, AccessTagsDecideWhoMayDriveAndWalk) {
    struct Caso {
        const char* highway;
        Tags tags;
        bool coche, destino, peaton;
    };
    const Caso casos[] = {
        {"residential", {}, true, false, true},
        {"residential", {{"access", "private"}}, false, false, false},
        {"residential", {{"access", "no"}, {"foot", "yes"}}, false, false, true},
        {"service", {{"access", "agricultural"}}, false, false, false},
        {"service", {{"access", "forestry"}}, false, false, false},
        {"primary", {{"motor_vehicle", "no"}}, false, false, true},
        {"primary", {{"vehicle", "private"}}, false, false, true},
        {"primary", {{"motorcar", "no"}}, false, false, true},
        // The most specific key wins, whatever the order of the tags.
        {"residential", {{"motorcar", "yes"}, {"access", "no"}}, true, false, false},
        {"residential", {{"motor_vehicle", "no"}, {"motorcar", "destination"}}, true, true, true},
        {"residential", {{"access", "destination"}}, true, true, true},
        {"unclassified", {{"access", "yes"}}, true, false, true},
        // Walkers' ways and tracks are no car roads; the general key does not open them, a vehicle key does.
        {"footway", {}, false, false, true},
        {"footway", {{"access", "yes"}}, false, false, true},
        {"track", {}, false, false, true},
        {"track", {{"motor_vehicle", "yes"}}, true, false, true},
        {"pedestrian", {{"motor_vehicle", "destination"}}, true, true, true},
        {"steps", {{"foot", "no"}}, false, false, false},
        {"motorway", {}, true, false, false},
    };
    for (const Caso& c : casos) {
        ro::ViaOsm v;
        v.tipo = ro::TipoDeVia(c.highway);
        ASSERT_NE(v.tipo, nullptr) << c.highway;
        v.acceso = ro::AccesoDeVia(*v.tipo, c.tags);
        SCOPED_TRACE(std::string(c.highway) + " " + (c.tags.empty() ? "" : c.tags[0].first + "=" + c.tags[0].second));
        EXPECT_EQ(v.Coche(), c.coche);
        EXPECT_EQ(v.Coche() && v.acceso.destino, c.destino);
        EXPECT_EQ(v.Peaton(), c.peaton);
        EXPECT_EQ(v.CodigoVelocidad() > 0, c.coche);
    }
}

TEST(ReglasVia, MaxspeedCapsTheProfileSpeedInWholeSteps) {
    struct Caso {
        const char* maxspeed;
        double kmh;
    };
    const Caso limites[] = {
        {"50", 50},
        {"30 mph", 30 * 1.609344},
        {"30mph", 30 * 1.609344},
        {"20 knots", 20 * 1.852},
        {"60 km/h", 60},
        {"DE:urban", 50},
        {"FR:rural", 80},
        {"IT:motorway", 130},
        {"RU:urban", 60},
        {"DE:zone30", 30},
        {"DE:zone:30", 30},
        {"zone:20", 20},
        {"DE:motorway", 0},
        {"none", 0},
        {"signals", 0},
        {"XX:unknown", 0},
        {"GB:nsl_single", 60 * 1.609344},
        {"fast", -1},
        {"", 0},
    };
    for (const Caso& c : limites)
        EXPECT_NEAR(ro::LimiteVelocidad(c.maxspeed), c.kmh, 1e-9) << c.maxspeed;

    // The speed code: the profile speed to the nearest 5 km/h, a limit to the step at or below it.
    struct Codigo {
        const char* highway;
        double maxspeed;
        int32_t codigo;
    };
    const Codigo codigos[] = {
        {"primary", 0, 19},                // 96 km/h
        {"primary", 50, 10},               // Monaco's boulevards
        {"residential", 30, 6},            // a 30 zone
        {"residential", 30 * 1.609344, 9}, // 30 mph = 48.3 km/h: 45, never above the limit
        {"motorway", 130, 22},             // the profile's 112 km/h stays below the limit
        {"service", 7, 1},                 // "DE:living_street" on a service road: the least code
        {"motorway", 200, 22},
    };
    for (const Codigo& c : codigos) {
        ro::ViaOsm v;
        v.tipo = ro::TipoDeVia(c.highway);
        v.maxspeed = c.maxspeed;
        EXPECT_EQ(v.CodigoVelocidad(), c.codigo) << c.highway << " " << c.maxspeed;
    }
}

// A cross of four arms round junction J (node 5) in a German town, the north and east arms' ends joined by a
// ring road, written as OpenStreetMap XML and read back: the restrictions of the extract's relations go into
// J's turn words and the search keeps to them. A lone service road far south takes node index 0, which the
// search reads as no node.
//   north 3 ----ring---- 2 east      ways: 1 west 4-5, 2 east 5-2, 3 north 5-3, 4 south 5-6,
//         |            /                   5 ring 3-7-2 (the long way round)
//   4 ----5 J---------
//         |
//         6 south
const char* kCruceOsm = R"(<?xml version="1.0"?>
<osm version="0.6">
 <node id="2" lat="50.0000" lon="8.0040"/>
 <node id="3" lat="50.0030" lon="8.0000"/>
 <node id="4" lat="50.0000" lon="7.9960"/>
 <node id="5" lat="50.0000" lon="8.0000"/>
 <node id="6" lat="49.9970" lon="8.0000"/>
 <node id="7" lat="50.0040" lon="8.0050"/>
 <node id="90" lat="49.9700" lon="8.0000"/>
 <node id="91" lat="49.9701" lon="8.0000"/>
 <way id="1"><nd ref="4"/><nd ref="5"/><tag k="highway" v="residential"/><tag k="maxspeed" v="DE:urban"/></way>
 <way id="2"><nd ref="5"/><nd ref="2"/><tag k="highway" v="residential"/></way>
 <way id="3"><nd ref="5"/><nd ref="3"/><tag k="highway" v="residential"/></way>
 <way id="4"><nd ref="5"/><nd ref="6"/><tag k="highway" v="residential"/></way>
 <way id="5"><nd ref="3"/><nd ref="7"/><nd ref="2"/><tag k="highway" v="residential"/></way>
 <way id="6"><nd ref="90"/><nd ref="91"/><tag k="highway" v="service"/></way>
 <relation id="10"><member type="way" ref="1" role="from"/><member type="node" ref="5" role="via"/>
  <member type="way" ref="3" role="to"/><tag k="type" v="restriction"/><tag k="restriction" v="no_left_turn"/></relation>
 <relation id="11"><member type="way" ref="4" role="from"/><member type="node" ref="5" role="via"/>
  <member type="way" ref="3" role="to"/><tag k="type" v="restriction"/><tag k="restriction" v="only_straight_on"/></relation>
 <relation id="12"><member type="way" ref="2" role="from"/><member type="node" ref="5" role="via"/>
  <member type="way" ref="4" role="to"/><tag k="type" v="restriction"/><tag k="restriction" v="no_right_turn"/>
  <tag k="except" v="bicycle;motorcar"/></relation>
 <relation id="13"><member type="way" ref="2" role="from"/><member type="node" ref="5" role="via"/>
  <member type="way" ref="3" role="to"/><tag k="type" v="restriction"/><tag k="restriction:hgv" v="no_left_turn"/></relation>
 <relation id="14"><member type="way" ref="3" role="from"/><member type="way" ref="1" role="via"/>
  <member type="way" ref="4" role="to"/><tag k="type" v="restriction"/><tag k="restriction" v="no_u_turn"/></relation>
</osm>
)";

TEST(ReglasVia, TurnRestrictionsOfTheExtractAreKeptByTheSearch) {
    AjustesRuta ajustes;
    {
        std::ofstream f("cruce.osm");
        f << kCruceOsm;
    }
    ro::DatosOsm datos;
    std::string error;
    ASSERT_TRUE(ro::LeeOsm("cruce.osm", datos, error)) << error;
    // Relation 12 excepts cars and 13 binds lorries only; 14 runs over a via way, which the record cannot hold.
    EXPECT_EQ(datos.restricciones.size(), 2u);
    EXPECT_EQ(datos.restricciones_via_camino, 1);
    const ro::RedOsm red = ro::ConstruyeRed(datos, ro::OpcionesRed{});
    EXPECT_EQ(red.giros_aplicados, 2);
    EXPECT_EQ(red.giros_perdidos, 0);
    Escenario e(red.red);
    std::map<int64_t, int32_t> indice = IndicesOsm(red);
    auto osm = [&](int32_t n) { return red.nodo_osm[size_t(n & 0x1FFFFFF)].id; };
    struct Caso {
        int64_t desde, hasta;
        std::vector<int64_t> nodos;
    };
    const Caso casos[] = {
        {4, 3, {4, 5, 2, 7, 3}}, // no left turn from the west: round by the east and the ring
        {6, 2, {6, 5, 3, 7, 2}}, // only straight on from the south: north, then the ring
        {6, 3, {6, 5, 3}},       // straight on is allowed
        {2, 6, {2, 5, 6}},       // the right turn's restriction excepts cars
        {2, 3, {2, 5, 3}},       // the lorries' restriction does not bind cars
        {4, 2, {4, 5, 2}},       // straight on from the west
    };
    for (int algoritmo : {1, 2})
        for (const Caso& c : casos) {
            SCOPED_TRACE(testing::Message() << c.desde << " -> " << c.hasta << " algorithm " << algoritmo);
            Config().Algorithm_Shortest_Route = algoritmo;
            TBusquedaRuta busqueda(e.router.get());
            busqueda.FijaActividad();
            TTramosOnRoad tramos;
            float coste = 0;
            int32_t iteraciones = 0;
            int8_t penalizacion = 0;
            DString mensaje;
            ASSERT_TRUE(busqueda.Busca(indice[c.desde], indice[c.hasta], -1.0f, tramos, coste, nullptr, mensaje, 1.39f,
                                       false, true, iteraciones, penalizacion))
                << mensaje.c_str();
            std::vector<int64_t> nodos;
            for (int i = 0; i < tramos.Count(); ++i)
                nodos.push_back(osm(tramos[i]->nodo));
            EXPECT_EQ(nodos, c.nodos);
        }
}

// Two roads from A to B: a street (level 3) of 1 km, and a boulevard (level 1, "maxspeed=50", so just as
// fast) of 1.43 km. The fastest cost divides each edge's length by its speed plus a bonus that grows with the
// road level of the edge before it, and takes the boulevard: 103 s where the street takes 72 s. The route
// shows the time its legs take, not the cost: its total time field and its legs' sum are the boulevard's
// 103 s.
TEST(ReglasVia, TheFastestRouteShowsItsLegsTimeWhereTheRoadBonusPicksASlowerRoad) {
    AjustesRuta ajustes;
    ro::DatosOsm datos;
    // A (1) and B (2) 1 km apart along 45 N; the street's middle node 3, the boulevard's nodes 4 and 5 to the north.
    const double grado_lon = 1000.0 / ro::Metros(5.0, 45.0, 6.0, 45.0);
    datos.nodos = {{1, 5.0, 45.0},
                   {2, 5.0 + grado_lon, 45.0},
                   {3, 5.0 + grado_lon / 2, 45.0},
                   {4, 5.0 + grado_lon * 0.1, 45.0 + 0.0027},
                   {5, 5.0 + grado_lon * 0.9, 45.0 + 0.0027},
                   {90, 5.0, 44.8}, // a lone road far south takes node index 0, which the search reads as no node
                   {91, 5.0, 44.801}};
    auto via = [&datos](int64_t id, const char* highway, std::vector<int64_t> nodos, double maxspeed) {
        ro::ViaOsm& v = datos.vias.emplace_back();
        v.id = id;
        v.tipo = ro::TipoDeVia(highway);
        v.maxspeed = maxspeed;
        v.nodos = std::move(nodos);
    };
    via(1, "residential", {1, 3, 2}, 0);
    via(2, "primary", {1, 4, 5, 2}, 50);
    via(3, "service", {90, 91}, 0);
    ro::OpcionesRed opciones;
    opciones.celda_grados = 0.1;
    const ro::RedOsm red = ro::ConstruyeRed(datos, opciones);
    Escenario e(red.red);
    std::map<int64_t, int32_t> indice = IndicesOsm(red);
    for (int algoritmo : {1, 2}) {
        SCOPED_TRACE(algoritmo == 1 ? "fastest" : "shortest");
        Config().Algorithm_Shortest_Route = algoritmo;
        TBusquedaRuta busqueda(e.router.get());
        TRuta ruta;
        TPeticionRuta p;
        p.inicio = e.Red().PuntoNodo(indice[1]);
        p.fin = e.Red().PuntoNodo(indice[2]);
        p.ruta = &ruta;
        ASSERT_TRUE(Routing_CalculaRuta(busqueda, p, 1e-6, nullptr, 0, true)) << p.mensaje.c_str();
        TTramosOnRoad* tramos = ruta.Get_Tramos_OnRoad();
        ASSERT_NE(tramos, nullptr);
        double metros = 0, segundos = 0, segundos_velocidad = 0;
        for (int i = 0; i < tramos->Count(); ++i) {
            const TPuntRutaOnRoad& t = *(*tramos)[i];
            metros += t.distancia;
            segundos += t.tiempo;
            segundos_velocidad += t.distancia / t.velocidad;
        }
        TValCampo campo;
        ASSERT_TRUE(ruta.Retorna_Val_Campo_Global2(CAMPO_TIEMPO_TOTAL, campo, TParamsRetValCampo()));
        auto m = [&](int64_t a, int64_t b) {
            const ro::NodoOsm &x = datos.nodos[size_t(a - 1)], &y = datos.nodos[size_t(b - 1)]; // ids 1-5 in order
            return ro::Metros(x.lon, x.lat, y.lon, y.lat);
        };
        const double esperado_metros = algoritmo == 1 ? m(1, 4) + m(4, 5) + m(5, 2) : m(1, 3) + m(3, 2);
        EXPECT_NEAR(metros, esperado_metros, 2.0);
        EXPECT_NEAR(segundos, segundos_velocidad, 0.01);
        EXPECT_NEAR(campo.valor, segundos, 0.5);
        EXPECT_NEAR(segundos, metros / (50.0 / 3.6), 0.5); // both roads at 50 km/h
    }
}

} // namespace
