// The path search: its shortcuts, heading and turn tests, class costs, the ellipse far from both ends,
// its messages and cancellation, and agreement with a plain Dijkstra over the same graph and costs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <queue>
#include <random>
#include <set>
#include <sstream>
#include <tuple>

#include "base/progress_monitor.h"
#include "osm_road_network.h"
#include "routing/network/node_records.h"
#include "routing/search/path_search.h"
#include "search_fixture.h"
#include "tracks/route.h"

namespace {

using namespace routing_test;

constexpr double kPiSearch = 3.14159265358979323846;

// A search of one pass between two nodes; the path's nodes in order.
struct Resultado {
    bool ok = false;
    float coste = 0;
    int32_t iteraciones = -1;
    DString mensaje;
    std::vector<int32_t> nodos;
    double metros = 0, segundos = 0;         // summed over the legs
    double campo_tiempo = -1;                // the route's total time field (seconds), when a route was built
    int32_t nodo_inicio = -1, nodo_fin = -1; // the nodes the places were put on (CalculaEntreLugares)
};

Resultado Busca(Escenario& e, int32_t a, int32_t b, float rumbo = -1.0f, float factor = 1.39f, bool relajada = false,
                TMonitorProc* monitor = nullptr) {
    TBusquedaRuta busqueda(e.router.get());
    busqueda.FijaActividad();
    TTramosOnRoad tramos;
    Resultado r;
    int8_t penal = 0;
    r.ok =
        busqueda.Busca(a, b, rumbo, tramos, r.coste, monitor, r.mensaje, factor, relajada, true, r.iteraciones, penal);
    for (int i = 0; i < tramos.Count(); ++i) {
        r.nodos.push_back(tramos[i]->nodo);
        r.metros += tramos[i]->distancia;
        r.segundos += tramos[i]->tiempo;
    }
    return r;
}

// Node 0 stands apart: id 0 means "no node" to the search.
Grafo ConAparte() {
    Grafo g;
    g.nodos = {{7.401, 43.701}};
    return g;
}

TEST(BuscaCamino, StartEqualToDestinationIsFoundWithoutIterations) {
    Grafo g = ConAparte();
    g.nodos.push_back({7.43, 43.73});
    g.nodos.push_back({7.44, 43.73});
    g.aristas = {{1, 2}};
    Escenario e(RedDeGrafo(g));
    const Resultado r = Busca(e, 1, 1);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.iteraciones, 0);
    EXPECT_EQ(r.nodos, (std::vector<int32_t>{1}));
}

TEST(BuscaCamino, AHeadingAwayFromEveryLinkExpandsAgainWithoutIt) {
    Grafo g = ConAparte();
    g.nodos.insert(g.nodos.end(), {{7.43, 43.73}, {7.44, 43.73}, {7.45, 43.73}});
    g.aristas = {{1, 2}, {2, 3}};
    Escenario e(RedDeGrafo(g));
    // The road leaves node 1 eastwards; the heading points west.
    const Resultado r = Busca(e, 1, 3, float(1.5 * kPiSearch));
    ASSERT_TRUE(r.ok) << r.mensaje.c_str();
    EXPECT_EQ(r.nodos, (std::vector<int32_t>{1, 2, 3}));
    // From the middle node a heading west keeps the search off the eastern link: no way round.
    const Resultado medio = Busca(e, 2, 3, float(1.5 * kPiSearch));
    EXPECT_FALSE(medio.ok);
    EXPECT_TRUE(Busca(e, 2, 3, float(0.5 * kPiSearch)).ok);
}

// The legs of a found path carry each edge's length and time once: the last point's leg has neither, so
// the route's time is the sum of its edges' times.
TEST(BuscaCamino, TheLegsTimeEachEdgeOnce) {
    AjustesRuta ajustes;
    Grafo g = ConAparte();
    g.nodos.insert(g.nodos.end(), {{7.43, 43.73}, {7.44, 43.73}, {7.45, 43.73}});
    g.aristas = {{1, 2}, {2, 3}};
    g.aristas[0].metros = 900;
    g.aristas[0].velocidad = 10; // 50 km/h
    g.aristas[1].metros = 300;
    g.aristas[1].velocidad = 18; // 90 km/h
    Escenario e(RedDeGrafo(g));
    for (int algoritmo : {1, 2}) {
        Config().Algorithm_Shortest_Route = algoritmo;
        const Resultado r = Busca(e, 1, 3);
        ASSERT_TRUE(r.ok) << r.mensaje.c_str();
        EXPECT_NEAR(r.metros, 1200.0, 1.0);
        EXPECT_NEAR(r.segundos, 900.0 / (50 / 3.6) + 300.0 / (90 / 3.6), 0.1);
    }
}

// 1 -> 2 -> 3 straight, and a detour 1 -> 4 -> 3; the turn word of the link 2 -> 3 decides.
TEST(BuscaCamino, TurnWordsForbidTurnsButAZeroWordIsNotTested) {
    struct Caso {
        uint16_t giro;
        std::vector<int32_t> camino;
    };
    const Caso casos[] = {
        {0xFFFF, {1, 2, 3}},
        {0x0000, {1, 2, 3}}, // a zero word is not tested
        {0xFFFC, {1, 4, 3}}, // arriving through link 0 (from 1), the turn is forbidden
        {0x0003, {1, 2, 3}}, // only the turn arriving through link 0 is allowed
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.giro);
        Grafo g = ConAparte();
        g.nodos.insert(g.nodos.end(), {{7.43, 43.73}, {7.44, 43.73}, {7.45, 43.73}, {7.44, 43.74}});
        AristaG a12{1, 2}, a23{2, 3}, a14{1, 4}, a43{4, 3};
        a23.giro_a = c.giro;
        g.aristas = {a12, a23, a14, a43};
        // The zlib form keeps whole turn words (the series form only forbidden or free turns).
        rn::Red red_zlib = RedDeGrafo(g);
        red_zlib.compresion = rn::kCompresionZlib;
        Escenario e(red_zlib);
        const Resultado r = Busca(e, 1, 3);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.nodos, c.camino);
    }
}

// One edge of 1000 m from node 1 to node 2 (speed code 10, road level 0).
TEST(BuscaCamino, ClassCostsFollowTheOptionBitsAndTheMode) {
    AjustesRuta ajustes;
    struct Caso {
        int32_t clase;
        int32_t algoritmo;
        bool relajada;
        float coste;
    };
    const Caso casos[] = {
        {5, 1, false, 4000},  // class 5 without option bit 8: x 4 in the fastest mode
        {5, 2, false, 32000}, // x 32 in the shortest mode
        {5, 1, true, 35},     // the last pass: like any level-0 road, 1000 / (10 + 18)
        {5, 2, true, 1000},   {1, 1, false, 35}, {1, 2, false, 1000},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.clase << " " << c.algoritmo << " " << c.relajada);
        Config().Algorithm_Shortest_Route = c.algoritmo;
        Grafo g = ConAparte();
        g.nodos.insert(g.nodos.end(), {{7.43, 43.73}, {7.44, 43.73}});
        AristaG a{1, 2};
        a.clase = c.clase;
        a.metros = 1000;
        g.aristas = {a};
        Escenario e(RedDeGrafo(g));
        const Resultado r = Busca(e, 1, 2, -1.0f, c.relajada ? 2.0f : 1.39f, c.relajada);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.coste, c.coste);
    }
    // With option bit 8 class 5 is a plain road.
    Config().Params_Shortest_Route = 23 | 8;
    Config().Algorithm_Shortest_Route = 1;
    Grafo g = ConAparte();
    g.nodos.insert(g.nodos.end(), {{7.43, 43.73}, {7.44, 43.73}});
    AristaG a{1, 2};
    a.clase = 5;
    a.metros = 1000;
    g.aristas = {a};
    Escenario e(RedDeGrafo(g));
    EXPECT_EQ(Busca(e, 1, 2).coste, 35);
}

// A long road (127 km, level 0) and then 1000 m at speed code 10: 35 far from the end, 50 near it.
TEST(BuscaCamino, TheSpeedBonusShrinksNearTheDestination) {
    AjustesRuta ajustes;
    for (bool cerca : {false, true}) {
        SCOPED_TRACE(cerca);
        Grafo g;
        g.oeste = 7.0, g.este = 9.5, g.sur = 43.0, g.norte = 44.5;
        g.nodos = {{7.01, 43.01}, {7.4, 43.7}, {9.0, 43.66}, {9.0, 43.709}, {9.0, 43.8}};
        AristaG largo{1, 2};
        largo.velocidad = 20;
        largo.metros = 127000;
        AristaG corto{2, 3};
        corto.metros = 1000;
        AristaG mas{3, 4};
        mas.metros = 11000;
        g.aristas = {largo, corto, mas};
        Escenario e(RedDeGrafo(g));
        // Ending at node 3 the short edge lies within 4 km of the end; ending at node 4 it does not.
        const Resultado r = Busca(e, 1, cerca ? 3 : 4);
        ASSERT_TRUE(r.ok);
        const float primero = float(127000 / (20 + 18));
        const float segundo = cerca ? 50.0f : 35.0f;
        const float tercero = cerca ? 0.0f : float(11000 / (10 + 10));
        EXPECT_EQ(r.coste, primero + segundo + tercero);
    }
}

// Start and destination about 100 or 120 km apart by the search's distance; the only road goes 0.5
// degrees east first, adding up to about 196 km of distances to both ends at its far node.
TEST(BuscaCamino, TheEllipseClosesFarNodesOnlyOnLongRoutes) {
    AjustesRuta ajustes;
    for (double km : {100.0, 120.0}) {
        SCOPED_TRACE(km);
        const double dlat = km * 1000.0 / 111194.0;
        Grafo g;
        g.oeste = 7.0, g.este = 8.5, g.sur = 43.0, g.norte = 45.0;
        g.nodos = {{7.01, 43.01}, {7.4, 43.5}, {7.9, 43.5 + dlat / 2}, {7.4, 43.5 + dlat}};
        g.aristas = {{1, 2}, {2, 3}};
        Escenario e(RedDeGrafo(g));
        const Resultado pasada1 = Busca(e, 1, 3, -1.0f, 1.39f);
        const Resultado pasada3 = Busca(e, 1, 3, -1.0f, 2.0f, true);
        EXPECT_TRUE(pasada3.ok);
        EXPECT_EQ(pasada1.ok, km < 110.0);
        if (!pasada1.ok) {
            EXPECT_STREQ(pasada1.mensaje.c_str(), textos_ruta::Texto("MovingMap", 129).c_str());
        }
    }
}

// A grid of 20 x 20 nodes: long enough to pass the monitor's check.
Grafo Rejilla(int n, double paso, uint32_t semilla, bool variada) {
    std::mt19937 azar(semilla);
    Grafo g = ConAparte();
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            g.nodos.push_back({7.41 + paso * x + (variada ? 0.2 * paso * (azar() % 100) / 100.0 : 0),
                               43.71 + paso * y + (variada ? 0.2 * paso * (azar() % 100) / 100.0 : 0)});
    auto id = [n](int x, int y) { return 1 + y * n + x; };
    static constexpr int kClases[] = {0, 1, 2, 3, 4, 6, 7};
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                if (x + dx >= n || y + dy >= n) continue;
                if (variada && azar() % 7 == 0) continue;
                AristaG a{id(x, y), id(x + dx, y + dy)};
                if (variada) {
                    a.velocidad = int32_t(azar() % 24); // 0: closed
                    a.clase = kClases[azar() % 7];
                    a.nivel = int32_t(azar() % 4);
                    a.sentido = azar() % 5 == 0 ? 1 : 0;
                    if (azar() % 2) std::swap(a.a, a.b);
                }
                g.aristas.push_back(a);
            }
    return g;
}

TEST(BuscaCamino, AStopThroughTheMonitorEndsTheSearch) {
    Escenario e(RedDeGrafo(Rejilla(20, 0.002, 1, false)));
    TMonitorProc padre;
    TMonitorProcHijo monitor(&padre, 10);
    padre.stop = true;
    const Resultado r = Busca(e, 1, 400, -1.0f, 1.39f, false, &monitor);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.mensaje.strlen(), 0u);
    EXPECT_EQ(r.iteraciones, 128);
    padre.stop = false;
    EXPECT_TRUE(Busca(e, 1, 400, -1.0f, 1.39f, false, &monitor).ok);
}

// A grid of 126 x 126 nodes 5 to 7 m apart (one cell holds at most 16,383 nodes) with the
// destination alone at its centre: every arrival lies within 1 km of it and none reaches it. The search
// settles arrivals (node, previous node, link), up to four a node. With a monitor the nearness is seen
// at the first check (iteration 128) and the search ends 50,000 iterations later.
TEST(BuscaCamino, WithinOneKilometreTheSearchEndsFiftyThousandIterationsLater) {
    AjustesRuta ajustes;
    constexpr int kLado = 126;
    constexpr double kPaso = 0.00006;
    Grafo g = ConAparte();
    const double lon0 = 7.45 - kPaso * kLado / 2, lat0 = 43.75 - kPaso * kLado / 2;
    for (int y = 0; y < kLado; ++y)
        for (int x = 0; x < kLado; ++x)
            g.nodos.push_back({lon0 + kPaso * x, lat0 + kPaso * y});
    auto id = [](int x, int y) { return 1 + y * kLado + x; };
    for (int y = 0; y < kLado; ++y)
        for (int x = 0; x < kLado; ++x) {
            if (x + 1 < kLado) g.aristas.push_back({id(x, y), id(x + 1, y)});
            if (y + 1 < kLado) g.aristas.push_back({id(x, y), id(x, y + 1)});
        }
    const int32_t destino = int32_t(g.nodos.size());
    g.nodos.push_back({7.45 + kPaso / 3, 43.75 + kPaso / 3});
    Escenario e(RedDeGrafo(g));

    const Resultado libre = Busca(e, 1, destino);
    EXPECT_FALSE(libre.ok);
    EXPECT_GT(libre.iteraciones, 128 + 50000);

    TMonitorProc padre;
    TMonitorProcHijo monitor(&padre, 10);
    const Resultado vigilada = Busca(e, 1, destino, -1.0f, 1.39f, false, &monitor);
    EXPECT_FALSE(vigilada.ok);
    EXPECT_EQ(vigilada.iteraciones, 128 + 50000);
    EXPECT_STREQ(vigilada.mensaje.c_str(), textos_ruta::Texto("MovingMap", 129).c_str());
}

// ---- Independent check: Dijkstra over arrivals (node, previous node) with the documented costs ----

// The cost of one edge as the options 23 and the activity 0 make it (no corridor, short routes).
int64_t CosteDocumentado(const uint8_t* t, int32_t velocidad, int32_t nivel_llegada, bool rapida) {
    static constexpr int32_t kTope = 160 / 5;
    const int64_t L = red::Longitud(t);
    int32_t s = std::min(velocidad, kTope);
    if (s < 1) return -1; // closed
    const bool penalizada = red::Clase(t) == 5;
    int64_t coste;
    if (!rapida) {
        coste = penalizada ? L * 32 : L;
    } else if (penalizada) {
        coste = L * 4;
    } else {
        static constexpr int32_t kBonus[] = {18, -1, 8, 10, 18}; // by code 4 - level
        const int32_t divisor = s + kBonus[4 - nivel_llegada];
        coste = divisor > 0 ? int64_t(float(L) / float(divisor)) : int64_t(L);
        if (coste == 0 && red::Clase(t) != 3) coste = 2;
    }
    return coste;
}

// The cheapest cost from a to b; -1 when unreachable. No immediate returns, turn words as given.
float Dijkstra(TRedMapa& red, int32_t a, int32_t b, bool rapida) {
    using Estado = std::tuple<float, int32_t, int32_t, int32_t>; // cost, node, previous, arrival level
    std::priority_queue<Estado, std::vector<Estado>, std::greater<>> cola;
    std::map<std::pair<int32_t, int32_t>, bool> cerrado;
    cola.emplace(0.0f, a, -1, 0);
    while (!cola.empty()) {
        auto [coste, n, previo, nivel] = cola.top();
        cola.pop();
        if (n == b) return coste;
        if (previo >= 0) {
            if (cerrado[{previo, n}]) continue;
            cerrado[{previo, n}] = true;
        }
        const uint8_t* tramos = nullptr;
        const int8_t* sobre = nullptr;
        const uint8_t* nodo = red.Nodo(n, &tramos, &sobre);
        int32_t llegada = -1;
        for (int32_t l = 0; l < red::NumEnlaces(nodo) && previo >= 0; ++l)
            if (red::Destino(nodo, l, n) == previo) llegada = l;
        for (int32_t l = 0; l < red::NumEnlaces(nodo); ++l) {
            const int32_t w = red::Destino(nodo, l, n) & red::kMascaraIndice;
            if (red::Externo(nodo, l) || w == 0 || w == previo || cerrado[{n, w}]) continue;
            const uint16_t giro = red::PalabraGiro(nodo, l);
            if (giro != 0 && llegada >= 0 && llegada < 8 && red::NumEnlaces(nodo) <= 8 &&
                ((giro >> (2 * llegada)) & 3) == 0)
                continue;
            const uint8_t* t = red::Tramo(tramos, red::IndiceTramo(nodo, l));
            const int64_t c = CosteDocumentado(t, red::VelocidadEfectiva(nodo, l, tramos, sobre), nivel, rapida);
            if (c < 0) continue;
            cola.emplace(float(c) + coste, w, n, red::Nivel(t));
        }
    }
    return -1.0f;
}

void ComparaConDijkstra(Escenario& e, const std::vector<std::pair<int32_t, int32_t>>& pares, int32_t& encontrados) {
    for (bool rapida : {true, false}) {
        Config().Algorithm_Shortest_Route = rapida ? 1 : 2;
        for (auto [a, b] : pares) {
            SCOPED_TRACE(testing::Message() << "fastest " << rapida << " " << a << " -> " << b);
            const float esperado = Dijkstra(e.Red(), a, b, rapida);
            const Resultado r = Busca(e, a, b);
            ASSERT_EQ(r.ok, esperado >= 0) << r.mensaje.c_str();
            if (!r.ok) continue;
            ++encontrados;
            EXPECT_NEAR(r.coste, esperado, 1e-5 * esperado + 1.0);
        }
    }
}

TEST(BuscaCamino, CostsEqualAPlainDijkstraOnGeneratedGraphs) {
    AjustesRuta ajustes;
    int32_t encontrados = 0;
    for (uint32_t semilla : {3u, 11u, 29u}) {
        SCOPED_TRACE(semilla);
        const int n = 14;
        Escenario e(RedDeGrafo(Rejilla(n, 0.004, semilla, true)));
        std::mt19937 azar(semilla);
        std::vector<std::pair<int32_t, int32_t>> pares;
        for (int k = 0; k < 12; ++k)
            pares.emplace_back(1 + int32_t(azar() % (n * n)), 1 + int32_t(azar() % (n * n)));
        ComparaConDijkstra(e, pares, encontrados);
    }
    EXPECT_GT(encontrados, 30);
}

TEST(BuscaCamino, CostsEqualAPlainDijkstraOnMonaco) {
    AjustesRuta ajustes;
    orvan_roadnet::RedOsm red;
    std::string error;
    ASSERT_TRUE(LeeRedMonaco(red, error)) << error;
    Escenario e(red.red);
    // Road junctions (three links or more that a car may drive) spread over the node indexes.
    const std::vector<int32_t> cruces = CrucesDeCoche(e.Red());
    ASSERT_GT(cruces.size(), 40u);
    std::vector<std::pair<int32_t, int32_t>> pares;
    for (size_t k = 0; k < 20; ++k)
        pares.emplace_back(cruces[k * cruces.size() / 20], cruces[(k * 7 + 3) % 20 * cruces.size() / 20]);
    int32_t encontrados = 0;
    ComparaConDijkstra(e, pares, encontrados);
    EXPECT_GT(encontrados, 30);
}

// The whole calculation between two places of the Monaco network as a car's (points placed on the nearest
// node of a road a car may drive, as routino's --exact-nodes-only does): ok, the message, the legs' metres
// and seconds, and the route's time field.
Resultado CalculaEntreLugares(Escenario& e, const TPuntoCoord& a, const TPuntoCoord& b) {
    TBusquedaRuta busqueda(e.router.get());
    TRuta ruta;
    TPeticionRuta p;
    p.inicio = a;
    p.fin = b;
    p.ruta = &ruta;
    Resultado r;
    r.ok = Routing_CalculaRuta(busqueda, p, 0.000895 * 0.000895, nullptr, 0, true);
    r.mensaje = p.mensaje;
    r.nodo_inicio = p.col_inicio.nodo;
    r.nodo_fin = p.col_fin.nodo;
    if (TTramosOnRoad* t = ruta.Get_Tramos_OnRoad()) {
        for (int i = 0; i < t->Count(); ++i) {
            r.metros += (*t)[i]->distancia;
            r.segundos += (*t)[i]->tiempo;
        }
    }
    TValCampo tiempo;
    if (ruta.Retorna_Val_Campo_Global2(CAMPO_TIEMPO_TOTAL, tiempo, TParamsRetValCampo())) r.campo_tiempo = tiempo.valor;
    return r;
}

// The network node nearest to an OSM node's place on the ground (haversine) among those on a road a car
// may drive: where routino puts that place.
int32_t NodoDeCocheMasCercano(const orvan_roadnet::RedOsm& red, int64_t osm) {
    const orvan_roadnet::NodoOsm* lugar = nullptr;
    for (const orvan_roadnet::NodoOsm& n : red.nodo_osm)
        if (n.id == osm) lugar = &n;
    if (!lugar) return -1;
    // Nodes with an edge of speed code above 0, from the writer's own cells.
    std::vector<bool> de_coche(red.nodo_osm.size(), false);
    int32_t primero = 0;
    for (const orvan_roadnet::Celda& c : red.red.celdas) {
        for (size_t i = 0; i < c.nodos.size(); ++i)
            for (const orvan_roadnet::Enlace& l : c.nodos[i].enlaces)
                if (c.tramos[size_t(l.tramo)].velocidad > 0) de_coche[size_t(primero) + i] = true;
        primero += int32_t(c.nodos.size());
    }
    int32_t mejor = -1;
    double d_mejor = 1e300;
    for (size_t n = 0; n < red.nodo_osm.size(); ++n) {
        if (!de_coche[n]) continue;
        const double d = orvan_roadnet::Metros(lugar->lon, lugar->lat, red.nodo_osm[n].lon, red.nodo_osm[n].lat);
        if (d < d_mejor) {
            d_mejor = d;
            mejor = int32_t(n);
        }
    }
    return mejor;
}

// routino's routes over the Monaco extract with its own access and maxspeed tags (routino_pairs.txt, made by
// make_routino_pairs.py with our car speeds): between junctions, into private estates and across pedestrian
// zones. Our shortest route agrees with routino's: its length within 2 % of routino's measured along its
// points (the km routino reports run 1 to 9 % short of that: it sums whole metres per segment, rounded
// down), and where it is the same route (lengths within 0.3 %; Monaco has shortest routes of nearly equal
// length over other roads) its time within 5 % of routino's time for it (routino's speeds over the
// writer's lengths): the same roads at the same speed rules. Our quickest route follows the fastest cost with its
// road-level bonus, which favours the higher roads: it may be slower than routino's quickest (the excess is printed),
// never quicker by more than the speed steps allow, and the time it shows is its legs' time. Where
// routino has no route we have none either, and say why.
TEST(BuscaCamino, LengthsAndTimesAgreeWithRoutinoOnMonaco) {
    AjustesRuta ajustes;
    orvan_roadnet::RedOsm red;
    std::string error;
    ASSERT_TRUE(LeeRedMonaco(red, error)) << error;
    Escenario e(red.red);
    std::map<int64_t, int32_t> indice = IndicesOsm(red);
    std::map<std::string, int32_t> por_tipo;
    int32_t sin_ruta = 0, misma_ruta = 0;
    for (const ParRoutino& par : ParesRoutino()) {
        SCOPED_TRACE(par.linea);
        ASSERT_TRUE(indice.count(par.a) && indice.count(par.b));
        const TPuntoCoord a = e.Red().PuntoNodo(indice[par.a]), b = e.Red().PuntoNodo(indice[par.b]);
        if (par.corto == "-") {
            // routino puts a place on the nearest node of a road a car may drive, by distance on the ground;
            // we by squared degrees (no correction for latitude). Where those nodes differ, the answers may
            // too: printed, not compared.
            const int32_t suyo_a = NodoDeCocheMasCercano(red, par.a), suyo_b = NodoDeCocheMasCercano(red, par.b);
            bool comparada = false;
            for (int algoritmo : {1, 2}) {
                Config().Algorithm_Shortest_Route = algoritmo;
                const Resultado r = CalculaEntreLugares(e, a, b);
                if (r.nodo_inicio != suyo_a || r.nodo_fin != suyo_b) {
                    std::printf("%lld -> %lld (%s): routino none; our places lie on other nodes (%lld, %lld) than "
                                "routino's nearest (%lld, %lld): ours %s\n",
                                (long long)par.a, (long long)par.b, par.tipo.c_str(),
                                r.nodo_inicio >= 0 ? (long long)red.nodo_osm[size_t(r.nodo_inicio)].id : -1LL,
                                r.nodo_fin >= 0 ? (long long)red.nodo_osm[size_t(r.nodo_fin)].id : -1LL,
                                (long long)red.nodo_osm[size_t(suyo_a)].id, (long long)red.nodo_osm[size_t(suyo_b)].id,
                                r.ok ? "a route" : r.mensaje.c_str());
                    continue;
                }
                comparada = true;
                EXPECT_FALSE(r.ok);
                EXPECT_EQ(std::string(r.mensaje.c_str()).rfind(textos_ruta::Texto("MovingMap", 129).c_str(), 0), 0u)
                    << r.mensaje.c_str();
                EXPECT_GT(r.mensaje.strlen(), textos_ruta::Texto("MovingMap", 129).strlen()) << "no reason given";
                std::printf("%lld -> %lld (%s): no route, ours: %s\n", (long long)par.a, (long long)par.b,
                            par.tipo.c_str(), r.mensaje.c_str());
            }
            sin_ruta += comparada;
            continue;
        }
        Config().Algorithm_Shortest_Route = 2;
        const Resultado s = CalculaEntreLugares(e, a, b);
        ASSERT_TRUE(s.ok) << s.mensaje.c_str();
        const double a_lo_largo = std::stod(par.cortoMetros), minutos_corto = std::stod(par.cortoMinutos);
        EXPECT_NEAR(s.metros, a_lo_largo, 0.02 * a_lo_largo);
        if (std::fabs(s.metros - a_lo_largo) < 0.003 * a_lo_largo) {
            EXPECT_NEAR(s.segundos / 60.0, minutos_corto, 0.05 * minutos_corto);
            ++misma_ruta;
        }
        EXPECT_NEAR(s.segundos, s.campo_tiempo, 0.5);
        Config().Algorithm_Shortest_Route = 1;
        const Resultado q = CalculaEntreLugares(e, a, b);
        ASSERT_TRUE(q.ok) << q.mensaje.c_str();
        const double minutos = q.segundos / 60.0, suyo = std::stod(par.rapidoMinutos);
        EXPECT_GE(minutos, 0.95 * suyo);
        EXPECT_NEAR(q.segundos, q.campo_tiempo, 0.5);
        std::printf("%lld -> %lld (%s): shortest %.3f km (routino %.3f along, %+.2f %%) %.3f min (routino %.3f), "
                    "quickest %.3f min (routino %.3f, %+.1f %%)\n",
                    (long long)par.a, (long long)par.b, par.tipo.c_str(), s.metros / 1000.0, a_lo_largo / 1000.0,
                    100.0 * (s.metros - a_lo_largo) / a_lo_largo, s.segundos / 60.0, minutos_corto, minutos, suyo,
                    100.0 * (minutos - suyo) / suyo);
        ++por_tipo[par.tipo];
    }
    EXPECT_GE(por_tipo["junction"], 20);
    EXPECT_GE(por_tipo["private"], 2);
    EXPECT_GE(por_tipo["pedestrian"], 1);
    EXPECT_GE(sin_ruta, 2);
    EXPECT_GE(misma_ruta, 18);
}

// routino's own timing of our fastest routes (routino_own_routes.txt, made by make_routino_own_routes.py:
// each route's OSM nodes with routino's minutes over them, its junctions given as waypoints, "-" where
// routino leaves the route, as it does for private roads). The minutes our legs give agree within 2 %
// wherever our route is still the one timed. With ORVAN_OWN_ROUTES naming a file, the test writes our
// routes into it for the script.
TEST(BuscaCamino, RoutinoTimesOurFastestRoutesAsOurLegsDo) {
    AjustesRuta ajustes;
    orvan_roadnet::RedOsm red;
    std::string error;
    ASSERT_TRUE(LeeRedMonaco(red, error)) << error;
    Escenario e(red.red);
    std::map<int64_t, int32_t> indice = IndicesOsm(red);
    // The fixture: a, b, routino's minutes ("-" none), then the route's OSM nodes.
    struct Cronometrada {
        std::string minutos;
        std::vector<int64_t> ids;
    };
    std::map<std::pair<int64_t, int64_t>, Cronometrada> cronometradas;
    std::ifstream f(std::string(ORVAN_TEST_DATA) + "/routing/routino_own_routes.txt");
    for (std::string linea; std::getline(f, linea);) {
        if (linea.empty() || linea[0] == '#') continue;
        std::istringstream in(linea);
        int64_t a = 0, b = 0, id = 0;
        Cronometrada c;
        in >> a >> b >> c.minutos;
        while (in >> id)
            c.ids.push_back(id);
        cronometradas[{a, b}] = c;
    }
    const char* salida = std::getenv("ORVAN_OWN_ROUTES");
    std::ofstream escritas;
    if (salida) escritas.open(salida);
    Config().Algorithm_Shortest_Route = 1;
    int32_t comparadas = 0;
    for (const ParRoutino& par : ParesRoutino()) {
        if (par.corto == "-" || par.tipo != "junction") continue;
        SCOPED_TRACE(par.linea);
        const Resultado q = Busca(e, indice[par.a], indice[par.b]);
        ASSERT_TRUE(q.ok) << q.mensaje.c_str();
        std::vector<int64_t> ids;
        for (int32_t n : q.nodos)
            ids.push_back(red.nodo_osm[size_t(n)].id);
        if (escritas.is_open()) {
            escritas << par.a << ' ' << par.b;
            for (int64_t id : ids)
                escritas << ' ' << id;
            escritas << '\n';
        }
        auto k = cronometradas.find({par.a, par.b});
        if (k == cronometradas.end() || k->second.ids != ids) {
            std::printf("%lld -> %lld: our route is not the one timed; remake routino_own_routes.txt\n",
                        (long long)par.a, (long long)par.b);
            continue;
        }
        if (k->second.minutos == "-") continue;
        const double nuestros = q.segundos / 60.0, suyos = std::stod(k->second.minutos);
        std::printf("%lld -> %lld: our legs %.3f min, routino %.3f min over the same nodes\n", (long long)par.a,
                    (long long)par.b, nuestros, suyos);
        EXPECT_NEAR(nuestros, suyos, 0.02 * suyos);
        ++comparadas;
    }
    if (!salida) {
        EXPECT_GE(comparadas, 12);
    }
}

// A motorway beside a line of streets, about 150 km long, as the writer makes them from OSM ways: the long
// route's first pass takes the motorway in both modes. Far from both ends only the highest road levels
// pass, and the writer gives motorways the highest (level 0) and streets the lowest (level 3).
TEST(BuscaCamino, ALongRouteTakesTheMotorwayBesideTheStreets) {
    AjustesRuta ajustes;
    namespace ro = orvan_roadnet;
    ro::DatosOsm datos;
    datos.vias.reserve(4);
    auto via = [&datos](int64_t id, const char* highway) -> ro::ViaOsm& {
        ro::ViaOsm& v = datos.vias.emplace_back();
        v.id = id;
        v.tipo = ro::TipoDeVia(highway);
        return v;
    };
    ro::ViaOsm& calles = via(1, "residential");
    for (int64_t i = 0; i <= 40; ++i) { // streets every 0.05 degrees along 45 N
        datos.nodos.push_back({100 + i, 5.0 + 0.05 * double(i), 45.0});
        calles.nodos.push_back(100 + i);
    }
    ro::ViaOsm& autopista = via(2, "motorway");
    for (int64_t i = 0; i <= 8; ++i) { // the motorway 2 km north, a junction every 0.25 degrees
        datos.nodos.push_back({200 + i, 5.0 + 0.25 * double(i), 45.02});
        autopista.nodos.push_back(200 + i);
    }
    via(3, "motorway_link").nodos = {101, 200};
    via(4, "motorway_link").nodos = {208, 139};
    ro::OpcionesRed opciones;
    opciones.celda_grados = 0.1;
    const ro::RedOsm red = ro::ConstruyeRed(datos, opciones);
    Escenario e(red.red);
    std::map<int64_t, int32_t> indice = IndicesOsm(red);
    ASSERT_GT(indice[101], 0);
    ASSERT_GT(indice[139], 0);
    for (int algoritmo : {1, 2}) {
        SCOPED_TRACE(algoritmo == 1 ? "fastest" : "shortest");
        Config().Algorithm_Shortest_Route = algoritmo;
        const Resultado r = Busca(e, indice[101], indice[139]);
        ASSERT_TRUE(r.ok) << r.mensaje.c_str();
        std::set<int64_t> pasados;
        for (int32_t n : r.nodos)
            pasados.insert(red.nodo_osm[size_t(n)].id);
        for (int64_t junta = 200; junta <= 208; ++junta)
            EXPECT_TRUE(pasados.count(junta)) << "motorway junction " << junta << " not on the route";
        EXPECT_FALSE(pasados.count(120)) << "the route keeps to the streets halfway";
    }
}

// Two ways between the same two streets: the tested road, and a detour a quarter longer. The route
// options that avoid motorways (bit 1) and unpaved roads (bit 16) must make the shortest route leave the
// writer's motorways and tracks opened to cars for the detour; other roads are not affected by them. Ways
// closed to cars (by their type or their access tags) are never taken; "destination" only while the
// options admit restricted access (bit 1, with the motorways).
TEST(BuscaCamino, AvoidingMotorwaysOrUnpavedRoadsLeavesTheWritersRoadsOfThatKind) {
    AjustesRuta ajustes;
    namespace ro = orvan_roadnet;
    using Tags = std::vector<std::pair<std::string, std::string>>;
    struct Caso {
        const char* highway;
        Tags tags;
        int32_t opciones;
        bool la_toma;
    };
    const Caso casos[] = {
        {"motorway", {}, 23, true},
        {"motorway", {}, 23 & ~1, false},
        {"motorway_link", {}, 23 & ~1, false},
        {"track", {{"motor_vehicle", "yes"}}, 23, true},
        {"track", {{"motor_vehicle", "yes"}}, 23 & ~16, false},
        {"primary", {}, 23 & ~1, true},
        {"residential", {}, 23 & ~16, true},
        {"trunk", {}, 23 & ~1, true},
        {"track", {}, 23, false},
        {"footway", {}, 23, false},
        {"pedestrian", {}, 23, false},
        {"cycleway", {}, 23, false},
        {"steps", {}, 23, false},
        {"residential", {{"access", "private"}}, 23, false},
        {"service", {{"motor_vehicle", "no"}}, 23, false},
        {"service", {{"access", "no"}, {"motorcar", "yes"}}, 23, true},
        {"unclassified", {{"vehicle", "agricultural"}}, 23, false},
        {"residential", {{"motorcar", "forestry"}}, 23, false},
        {"residential", {{"access", "destination"}}, 23, true},
        {"residential", {{"access", "destination"}}, 23 & ~1, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.highway) + " " + (c.tags.empty() ? "" : c.tags[0].first + "=" + c.tags[0].second) +
                     " with options " + std::to_string(c.opciones));
        ro::DatosOsm datos;
        datos.nodos = {{1, 7.40, 43.70}, {2, 7.41, 43.70},  {3, 7.45, 43.70},
                       {4, 7.46, 43.70}, {5, 7.43, 43.711}, {6, 7.43, 43.70}};
        auto via = [&datos](int64_t id, const char* highway, std::vector<int64_t> nodos, const Tags& tags) {
            ro::ViaOsm& v = datos.vias.emplace_back();
            v.id = id;
            v.tipo = ro::TipoDeVia(highway);
            v.acceso = ro::AccesoDeVia(*v.tipo, tags);
            v.nodos = std::move(nodos);
        };
        via(1, "residential", {1, 2}, {});
        via(2, c.highway, {2, 6, 3}, c.tags); // straight on
        via(3, "residential", {2, 5, 3}, {}); // the detour north
        via(4, "residential", {3, 4}, {});
        ro::OpcionesRed opciones;
        opciones.celda_grados = 0.1;
        const ro::RedOsm red = ro::ConstruyeRed(datos, opciones);
        Escenario e(red.red);
        std::map<int64_t, int32_t> indice = IndicesOsm(red);
        ASSERT_GT(indice[2], 0);
        ASSERT_GT(indice[3], 0);
        for (int algoritmo : {1, 2}) {
            Config().Algorithm_Shortest_Route = algoritmo;
            Config().Params_Shortest_Route = c.opciones;
            const Resultado r = Busca(e, indice[2], indice[3]);
            ASSERT_TRUE(r.ok) << r.mensaje.c_str();
            // Straight on the route is about 3.2 km long, by the detour about 4.05 km.
            if (algoritmo == 2 || !c.la_toma) {
                EXPECT_EQ(r.metros < 3600, c.la_toma) << r.metros << " m";
            }
        }
    }
}

// ---- The whole calculation: placing, shortcuts and failures ----

TPuntoCoord PuntoSearch(double lon, double lat) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    return p;
}

Grafo Linea() {
    Grafo g = ConAparte();
    g.nodos.insert(g.nodos.end(), {{7.43, 43.73}, {7.44, 43.73}, {7.45, 43.73}, {7.46, 43.73}});
    g.aristas = {{1, 2}, {2, 3}, {3, 4}};
    return g;
}

TEST(CalculaRuta, PointsOnOneEdgeGiveARouteWithoutSearch) {
    Escenario e(RedDeGrafo(Linea()));
    TRuta ruta;
    TPeticionRuta p;
    p.ruta = &ruta;
    p.inicio = PuntoSearch(7.432, 43.73);
    p.fin = PuntoSearch(7.4321, 43.73);
    p.col_inicio.pos = {red::kSinGeometria, 1.0f, p.inicio, 1, 2};
    p.col_fin.pos = {red::kSinGeometria, 1.5f, p.fin, 2, 1};
    TBusquedaRuta b(e.router.get());
    ASSERT_TRUE(Routing_CalculaRuta(b, p, 1e-6, nullptr, 0, false)) << p.mensaje.c_str();
    EXPECT_EQ(ruta.Count(), 2);
    EXPECT_EQ(ruta.Get_Tramos_OnRoad(), nullptr);
    EXPECT_EQ(ruta.At(0)->punto, p.inicio);
    EXPECT_EQ(ruta.At(1)->punto, p.fin);
}

TEST(CalculaRuta, PointsOffTheRoadsAreReportedWithTheirTexts) {
    struct Caso {
        TPuntoCoord inicio, fin;
        int texto;
    };
    const Caso casos[] = {
        {PuntoSearch(7.432, 43.73), PuntoSearch(7.44, 43.79), 169}, // destination away from every road
        {PuntoSearch(7.432, 43.79), PuntoSearch(7.452, 43.73), 170},
        {TPuntoCoord(), PuntoSearch(7.452, 43.73), 170}, // unset start
        {PuntoSearch(7.432, 43.73), TPuntoCoord(), 169},
        {PuntoSearch(7.432, 43.73), PuntoSearch(250.0, 43.73), 169}, // out of range
    };
    Escenario e(RedDeGrafo(Linea()));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        TRuta ruta;
        TPeticionRuta p;
        p.ruta = &ruta;
        p.inicio = c.inicio;
        p.fin = c.fin;
        TBusquedaRuta b(e.router.get());
        EXPECT_FALSE(Routing_CalculaRuta(b, p, 1e-6, nullptr, 0, false));
        EXPECT_STREQ(p.mensaje.c_str(), textos_ruta::Texto("MovingMap", c.texto).c_str());
        EXPECT_EQ(ruta.Count(), 0);
    }
}

TEST(CalculaRuta, NoNetworkAndNoDrivableLinkFailWithTheirTexts) {
    FuenteFija vacia;
    TRouterRedes router(&vacia);
    router.Routing_RecogeRedes();
    TRuta ruta;
    TPeticionRuta p;
    p.ruta = &ruta;
    p.inicio = PuntoSearch(7.432, 43.73);
    p.fin = PuntoSearch(7.452, 43.73);
    TBusquedaRuta sin_red(&router);
    EXPECT_FALSE(Routing_CalculaRuta(sin_red, p, 1e-6, nullptr, 0, false));
    EXPECT_STREQ(p.mensaje.c_str(), textos_ruta::Texto("MovingMap", 169).c_str());

    Grafo g = Linea();
    for (AristaG& a : g.aristas)
        a.velocidad = 0;
    Escenario e(RedDeGrafo(g));
    TPeticionRuta q;
    q.ruta = &ruta;
    q.inicio = PuntoSearch(7.4301, 43.73);
    q.fin = PuntoSearch(7.4599, 43.73);
    TBusquedaRuta cerrada(e.router.get());
    EXPECT_FALSE(Routing_CalculaRuta(cerrada, q, 1e-6, nullptr, 0, true));
    EXPECT_STREQ(q.mensaje.c_str(), textos_ruta::SinRuta(textos_ruta::kFinCerrado).c_str());
    EXPECT_EQ(ruta.Count(), 0);
}

TEST(CalculaRuta, ACancelledMonitorLeavesTheRouteEmptyWithoutMessage) {
    Escenario e(RedDeGrafo(Rejilla(20, 0.002, 1, false)));
    TMonitorProc padre;
    TMonitorProcHijo monitor(&padre, 10);
    padre.stop = true;
    TRuta ruta;
    TPeticionRuta p;
    p.ruta = &ruta;
    p.monitor = &monitor;
    p.col_inicio.nodo = 1;
    p.col_fin.nodo = 400;
    p.inicio = e.Red().PuntoNodo(1);
    p.fin = e.Red().PuntoNodo(400);
    TBusquedaRuta b(e.router.get());
    EXPECT_FALSE(Routing_CalculaRuta(b, p, 1e-6, nullptr, 0, true));
    EXPECT_EQ(p.mensaje.strlen(), 0u);
    EXPECT_EQ(ruta.Count(), 0);
    EXPECT_EQ(p.pasadas, 0);
}

} // namespace
