// The writer's layout by road level (the high roads' nodes in cells of their own, on a coarser grid) and
// the path search over it: the same routes as over cells of mixed levels, and a long route's first pass
// leaves the street cells far from both ends unread.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "osm_road_network.h"
#include "routing/network/cell_loads.h"
#include "routing/network/node_records.h"
#include "routing/search/path_search.h"
#include "search_fixture.h"
#include "tracks/route.h"

namespace {

using namespace routing_test;
namespace ro = orvan_roadnet;

constexpr double kSurNiveles = 45.0, kOesteNiveles = 3.0, kPasoKmNiveles = 2.0;

// A lattice of roads every 2 km, columnas x filas junctions from 3° E, 45° N; every line whose number is a
// multiple of 8 is tipo8, of 4 tipo4 (null: a street too), the rest streets. OSM ids: 1 + fila * columnas
// + columna.
ro::DatosOsm RejillaNiveles(int32_t columnas, int32_t filas, const char* tipo8, const char* tipo4) {
    ro::DatosOsm d;
    const double paso_lat = kPasoKmNiveles / 111.2, paso_lon = paso_lat / std::cos(45.0 * M_PI / 180.0);
    for (int32_t f = 0; f < filas; ++f)
        for (int32_t c = 0; c < columnas; ++c)
            d.nodos.push_back(
                {1 + int64_t(f) * columnas + c, kOesteNiveles + c * paso_lon, kSurNiveles + f * paso_lat});
    auto tipo = [&](int32_t linea) {
        return ro::TipoDeVia(linea % 8 == 0 ? tipo8 : (linea % 4 == 0 && tipo4) ? tipo4 : "residential");
    };
    int64_t id = 1;
    for (int32_t f = 0; f < filas; ++f) {
        ro::ViaOsm& v = d.vias.emplace_back();
        v.id = id++;
        v.tipo = tipo(f);
        for (int32_t c = 0; c < columnas; ++c)
            v.nodos.push_back(1 + int64_t(f) * columnas + c);
    }
    for (int32_t c = 0; c < columnas; ++c) {
        ro::ViaOsm& v = d.vias.emplace_back();
        v.id = id++;
        v.tipo = tipo(c);
        for (int32_t f = 0; f < filas; ++f)
            v.nodos.push_back(1 + int64_t(f) * columnas + c);
    }
    return d;
}

ro::OpcionesRed OpcionesNiveles(int32_t nivel_alto, double lado = 0.25) {
    ro::OpcionesRed o;
    o.celda_grados = lado;
    o.nivel_alto = nivel_alto;
    o.celda_alta_grados = 2 * lado;
    o.nombres = false;
    return o;
}

// One first pass (hierarchy rules on) between two OSM nodes.
struct RutaNiveles {
    bool ok = false;
    float coste = 0;
    int32_t iteraciones = 0;
    double metros = 0;
    std::vector<int64_t> nodos_osm;
};

RutaNiveles BuscaNiveles(Escenario& e, const ro::RedOsm& red, int32_t a, int32_t b) {
    TBusquedaRuta busqueda(e.router.get());
    busqueda.FijaActividad();
    TTramosOnRoad tramos;
    RutaNiveles r;
    DString mensaje;
    int8_t penal = 0;
    r.ok = busqueda.Busca(a, b, -1.0f, tramos, r.coste, nullptr, mensaje, 1.39f, false, true, r.iteraciones, penal);
    for (int i = 0; i < tramos.Count(); ++i) {
        r.metros += tramos[i]->distancia;
        const int32_t n = tramos[i]->nodo;
        r.nodos_osm.push_back(n >= 0 && size_t(n) < red.nodo_osm.size() ? red.nodo_osm[size_t(n)].id : n);
    }
    return r;
}

// The high roads' nodes (primary roads, level 1), and the tertiary roads' nodes up to two links from them,
// are alone in their cells, which come first and are squares of the coarse side; every other node is in a
// cell of the fine side.
TEST(CapasDeNivel, TheHighRoadsNodesHaveCellsOfTheirOwn) {
    const int32_t columnas = 60, filas = 30;
    const ro::DatosOsm datos = RejillaNiveles(columnas, filas, "primary", "tertiary");
    {
        const ro::RedOsm red = ro::ConstruyeRed(datos, OpcionesNiveles(1));
        auto alto = [&](int64_t id) {
            const int32_t f = int32_t((id - 1) / columnas), c = int32_t((id - 1) % columnas);
            auto cerca = [](int32_t i) { return i % 8 <= 2 || i % 8 >= 6; };
            return f % 8 == 0 || c % 8 == 0 || (f % 4 == 0 && cerca(c)) || (c % 4 == 0 && cerca(f));
        };
        size_t n = 0, altas = 0;
        bool bajas_ya = false;
        for (const ro::Celda& c : red.red.celdas) {
            ASSERT_FALSE(c.nodos.empty());
            const bool es_alta = alto(red.nodo_osm[n].id);
            EXPECT_FALSE(es_alta && bajas_ya) << "a high road cell after a street cell";
            bajas_ya = bajas_ya || !es_alta;
            altas += es_alta;
            EXPECT_NEAR(c.este - c.oeste, es_alta ? 0.5 : 0.25, 1e-5);
            EXPECT_NEAR(c.norte - c.sur, es_alta ? 0.5 : 0.25, 1e-5);
            for (size_t k = 0; k < c.nodos.size(); ++k, ++n) {
                const ro::NodoOsm& o = red.nodo_osm[n];
                EXPECT_EQ(alto(o.id), es_alta) << "node " << o.id;
                EXPECT_TRUE(o.lon >= c.oeste - 1e-6 && o.lon <= c.este + 1e-6 && o.lat >= c.sur - 1e-6 &&
                            o.lat <= c.norte + 1e-6)
                    << "node " << o.id << " outside its cell";
            }
        }
        EXPECT_EQ(n, red.nodo_osm.size());
        EXPECT_GT(altas, 0u);
        EXPECT_LT(altas, red.red.celdas.size());
    }
}

// The same lattice written with mixed cells and by road level: every pair's route (cost, length, junctions)
// is the same in both modes, short routes and long ones where the road-level rule applies far from both ends.
TEST(CapasDeNivel, RoutesAreTheSameOverEitherLayout) {
    AjustesRuta ajustes;
    const int32_t columnas = 161, filas = 41; // 320 x 80 km
    const ro::DatosOsm datos = RejillaNiveles(columnas, filas, "primary", "tertiary");
    const ro::RedOsm mixta = ro::ConstruyeRed(datos, OpcionesNiveles(-1));
    const ro::RedOsm niveles = ro::ConstruyeRed(datos, OpcionesNiveles(1));
    ASSERT_GT(niveles.red.celdas.size(), mixta.red.celdas.size());
    Escenario em(mixta.red), en(niveles.red);
    const auto im = IndicesOsm(mixta), in = IndicesOsm(niveles);
    auto id = [&](int32_t c, int32_t f) { return 1 + int64_t(f) * columnas + c; };
    struct Par {
        int32_t c1, f1, c2, f2;
    };
    const Par pares[] = {
        {3, 5, 20, 30},   // about 50 km: no road-level rule
        {5, 19, 75, 21},  // 140 km
        {2, 3, 158, 37},  // 320 km, corner to corner
        {150, 35, 10, 2}, // the other way
        {1, 20, 160, 21}, // along the middle
        {7, 33, 121, 6},  // off every main line
    };
    for (int algoritmo : {1, 2}) {
        Config().Algorithm_Shortest_Route = algoritmo;
        for (const Par& p : pares) {
            SCOPED_TRACE(std::to_string(algoritmo) + ": " + std::to_string(p.c1) + "," + std::to_string(p.f1) + " -> " +
                         std::to_string(p.c2) + "," + std::to_string(p.f2));
            const RutaNiveles a = BuscaNiveles(em, mixta, im.at(id(p.c1, p.f1)), im.at(id(p.c2, p.f2)));
            const RutaNiveles b = BuscaNiveles(en, niveles, in.at(id(p.c1, p.f1)), in.at(id(p.c2, p.f2)));
            ASSERT_TRUE(a.ok);
            ASSERT_TRUE(b.ok);
            EXPECT_EQ(a.coste, b.coste);
            EXPECT_EQ(a.iteraciones, b.iteraciones);
            EXPECT_NEAR(a.metros, b.metros, 1e-6 * a.metros);
            EXPECT_EQ(a.nodos_osm, b.nodos_osm);
        }
    }
}

// Far from both ends the first pass keeps to the main roads; the street links it drops there must not load
// the streets' cells. Main roads every 16 km and streets, laid out by level (fewer than 30 cells: each
// cell is loaded once at most and stays): the street cells more than about 70 km from both ends stay
// unread on a 300 km route.
TEST(CapasDeNivel, ALongRouteLeavesTheStreetCellsFarFromBothEndsUnread) {
    AjustesRuta ajustes;
    const int32_t columnas = 151, filas = 25; // 300 x 48 km
    const ro::RedOsm red =
        ro::ConstruyeRed(RejillaNiveles(columnas, filas, "primary", nullptr), OpcionesNiveles(1, 0.5));
    ASSERT_LT(red.red.celdas.size(), 30u);
    Escenario e(red.red);
    const auto indice = IndicesOsm(red);
    const int64_t a = 1 + 12 * int64_t(columnas) + 3, b = 1 + 12 * int64_t(columnas) + 147;
    const double lon_a = red.nodo_osm[size_t(indice.at(a))].lon, lon_b = red.nodo_osm[size_t(indice.at(b))].lon;
    for (int algoritmo : {1, 2}) {
        SCOPED_TRACE(algoritmo);
        Config().Algorithm_Shortest_Route = algoritmo;
        e.Red().LiberaCeldas();
        const int64_t cargas = CargasCeldasRed();
        const RutaNiveles r = BuscaNiveles(e, red, indice.at(a), indice.at(b));
        ASSERT_TRUE(r.ok);
        const int64_t leidas = CargasCeldasRed() - cargas;
        int32_t lejanas = 0;
        for (int32_t c = 0; c < e.Red().NumCeldas(); ++c) {
            const ro::Celda& celda = red.red.celdas[size_t(c)];
            if (celda.este - celda.oeste > 0.6f) continue; // a main road cell
            if (celda.oeste < lon_a + 0.95 || celda.este > lon_b - 0.95) continue;
            ++lejanas;
            const TCeldaRed& leida = e.Red().celdas[size_t(c)];
            EXPECT_FALSE(leida.datos && leida.datos->datos) << "street cell " << c << " was loaded";
        }
        EXPECT_GE(lejanas, 2);
        EXPECT_LE(leidas, e.Red().NumCeldas() - lejanas);
    }
}

// Long routes over small cells, hundreds of them, so that the 30-cell cache releases cells all through the
// search while nodes are expanded in place: the same costs as over cells few enough to stay.
TEST(CapasDeNivel, LongRoutesOverCellsTheCacheKeepsReleasingCostTheSame) {
    AjustesRuta ajustes;
    const int32_t columnas = 161, filas = 41; // 320 x 80 km
    const ro::DatosOsm datos = RejillaNiveles(columnas, filas, "primary", "tertiary");
    const ro::RedOsm pequenas = ro::ConstruyeRed(datos, OpcionesNiveles(-1, 0.05));
    const ro::RedOsm grandes = ro::ConstruyeRed(datos, OpcionesNiveles(-1, 0.5));
    ASSERT_GT(pequenas.red.celdas.size(), 200u);
    ASSERT_LT(grandes.red.celdas.size(), 30u);
    Escenario ep(pequenas.red), eg(grandes.red);
    const auto ip = IndicesOsm(pequenas), ig = IndicesOsm(grandes);
    auto id = [&](int32_t c, int32_t f) { return 1 + int64_t(f) * columnas + c; };
    const std::pair<int64_t, int64_t> pares[] = {
        {id(5, 19), id(75, 21)}, {id(2, 3), id(158, 37)}, {id(150, 35), id(10, 2)}};
    for (int algoritmo : {1, 2}) {
        Config().Algorithm_Shortest_Route = algoritmo;
        for (const auto& [a, b] : pares) {
            SCOPED_TRACE(testing::Message() << algoritmo << ": " << a << " -> " << b);
            const int64_t cargas = CargasCeldasRed();
            const RutaNiveles p = BuscaNiveles(ep, pequenas, ip.at(a), ip.at(b));
            EXPECT_GT(CargasCeldasRed() - cargas, 60);
            const RutaNiveles g = BuscaNiveles(eg, grandes, ig.at(a), ig.at(b));
            ASSERT_TRUE(p.ok);
            ASSERT_TRUE(g.ok);
            EXPECT_EQ(p.coste, g.coste);
            EXPECT_NEAR(p.metros, g.metros, 1e-6 * g.metros);
        }
    }
}

} // namespace
