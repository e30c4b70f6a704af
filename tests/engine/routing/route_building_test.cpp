// Building the route of a found path: off-road start and end points and their codes, legs, and the
// follow-the-road route.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "routing/search/path_search.h"
#include "routing/search/route_building.h"
#include "search_fixture.h"
#include "tracks/route.h"

namespace {

using namespace routing_test;

constexpr double kPiBuilding = 3.14159265358979323846;
constexpr double kGradosPorMetroLat = 1.0 / 111194.0;

TPuntoCoord PuntoBuilding(double lon, double lat) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    return p;
}

// Node 0 stands apart (id 0 means no node); a straight road of four nodes eastwards.
Grafo LineaBuilding() {
    Grafo g;
    g.nodos = {{7.401, 43.701}, {7.43, 43.73}, {7.44, 43.73}, {7.45, 43.73}, {7.46, 43.73}};
    g.aristas = {{1, 2}, {2, 3}, {3, 4}};
    return g;
}

struct Calculo {
    TRuta ruta;
    TPeticionRuta p;
    bool ok = false;
    Calculo(Escenario& e, double metros_inicio, double metros_fin, int32_t codigo_fin) {
        p.ruta = &ruta;
        p.inicio = PuntoBuilding(7.432, 43.73 + metros_inicio * kGradosPorMetroLat);
        p.fin = PuntoBuilding(7.455, 43.73 - metros_fin * kGradosPorMetroLat);
        p.codigo_fin = codigo_fin;
        TBusquedaRuta b(e.router.get());
        ok = Routing_CalculaRuta(b, p, 1e-6, nullptr, 0, false);
    }
    std::vector<int> Codigos() const {
        std::vector<int> c;
        for (int i = 0; i < ruta.Count(); ++i)
            c.push_back(ruta.At(i)->codigo_icono);
        return c;
    }
};

TEST(ConstruyeRuta, OffRoadStartAndEndAddPointsWithTheirCodes) {
    Escenario e(RedDeGrafo(LineaBuilding()));
    struct Caso {
        double metros_inicio, metros_fin;
        int32_t codigo_fin;
        std::vector<int> codigos;
    };
    // The finished route is detailed: the junctions of the straight road carry no manoeuvre and are merged
    // away, so only the start, the off-road points and the end stay.
    const Caso casos[] = {
        {30, 30, 0, {401, 402}},
        {39, 0, 555, {401, 555}},
        {60, 30, 0, {401, 801, 402}},
        {30, 60, 0, {401, 802, 402}},
        {60, 60, 777, {401, 801, 802, 777}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.metros_inicio << " " << c.metros_fin);
        Calculo k(e, c.metros_inicio, c.metros_fin, c.codigo_fin);
        ASSERT_TRUE(k.ok) << k.p.mensaje.c_str();
        EXPECT_EQ(k.Codigos(), c.codigos);
        const bool fuera_inicio = c.metros_inicio > 40, fuera_fin = c.metros_fin > 40;
        EXPECT_EQ(k.p.inicio_fuera, fuera_inicio);
        EXPECT_EQ(k.p.fin_fuera, fuera_fin);
        EXPECT_TRUE(k.p.construida);
        if (fuera_inicio) {
            EXPECT_STREQ(k.ruta.At(0)->GetSubString(TBaliza::kNombre).c_str(), "Start");
            EXPECT_EQ(k.ruta.At(0)->punto, k.p.inicio);
        }
        if (fuera_fin) {
            EXPECT_EQ(k.ruta.At(k.ruta.Count() - 1)->punto, k.p.fin);
        }
        // Every leg has its geometry: the road's, or the straight off-road line.
        for (int i = 0; i + 1 < k.ruta.Count(); ++i)
            EXPECT_NE(k.ruta.Forma_Tramo(i), nullptr) << i;
        // One leg per point; the legs add up to the road between the placed points (and the straight
        // off-road legs count nothing).
        TTramosOnRoad* t = k.ruta.Get_Tramos_OnRoad();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Count(), k.ruta.Count());
        double total = 0;
        for (int i = 0; i < t->Count(); ++i) {
            const TPuntRutaOnRoad* r = (*t)[i];
            EXPECT_GE(r->velocidad, 1.0f);
            // The closing leg and the straight off-road legs keep the time 1.0 they were made with.
            if (r->distancia > 0) {
                EXPECT_NEAR(r->tiempo, r->distancia / r->velocidad, 1e-3);
            }
            total += r->distancia;
        }
        const double esperado = k.p.enganche_inicio.Distancia(k.p.enganche_fin, 1);
        EXPECT_NEAR(total, esperado, 5.0);
    }
}

TEST(ConstruyeRuta, StartAndEndFartherApartThanTheRoadGiveADirectRoute) {
    Escenario e(RedDeGrafo(LineaBuilding()));
    TRuta ruta;
    TPeticionRuta p;
    p.ruta = &ruta;
    // Both 300 m north of the road and 100 m apart.
    p.inicio = PuntoBuilding(7.4425, 43.73 + 300 * kGradosPorMetroLat);
    p.fin = PuntoBuilding(7.4437, 43.73 + 300 * kGradosPorMetroLat);
    TBusquedaRuta b(e.router.get());
    ASSERT_TRUE(Routing_CalculaRuta(b, p, 1e-5, nullptr, 0, false)) << p.mensaje.c_str();
    ASSERT_EQ(ruta.Count(), 2);
    EXPECT_FALSE(p.en_carretera);
    EXPECT_EQ(ruta.At(0)->punto, p.inicio);
    EXPECT_EQ(ruta.At(1)->punto, p.fin);
    EXPECT_EQ(ruta.At(1)->codigo_icono, TBaliza::kIconoWaypoint);
}

// A route of one point and one leg at node 1 of the graph.
struct RutaInicial {
    TRuta ruta;
    explicit RutaInicial(Escenario& e) {
        ruta.Anyade_Punto_Ruta(ruta.Nuevo_Punto(e.Red().PuntoNodo(1), "a"));
        auto t = std::make_unique<TTramosOnRoad>();
        t->Anyade_Tramo(1, -1, 0, 1, 0, -1);
        ruta.SetTramosOnRoad(std::move(t));
    }
};

TEST(SigueCarretera, AddsTheAskedPointsUnlessARoadEnds) {
    AjustesRuta ajustes;
    // 1 - 2 - 3 - 4 eastwards, one way into 5, and a branch north at 3.
    Grafo g;
    g.nodos = {{7.401, 43.701}, {7.43, 43.73}, {7.44, 43.73}, {7.45, 43.73},
               {7.46, 43.73},   {7.47, 43.73}, {7.45, 43.74}};
    AristaG ultima{4, 5};
    ultima.sentido = 1;
    g.aristas = {{1, 2}, {2, 3}, {3, 6}, {3, 4}, ultima};
    Escenario e(RedDeGrafo(g));
    TContextoRouting c(e.router.get());
    struct Caso {
        int pedidos;
        std::vector<int32_t> nodos;
    };
    const Caso casos[] = {{3, {1, 2, 3, 4}}, {2, {1, 2, 3}}, {10, {1, 2, 3, 4, 5}}};
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.pedidos);
        RutaInicial r(e);
        int puntos = k.pedidos;
        ASSERT_TRUE(Routing_SigueCarretera(c, r.ruta, puntos, float(kPiBuilding / 2), nullptr));
        ASSERT_EQ(r.ruta.Count(), int(k.nodos.size()));
        for (size_t i = 0; i < k.nodos.size(); ++i)
            EXPECT_EQ(r.ruta.At(int(i))->punto, e.Red().PuntoNodo(k.nodos[i])) << i;
        EXPECT_EQ(r.ruta.At(r.ruta.Count() - 1)->codigo_icono, 402);
        EXPECT_EQ(r.ruta.Get_Tramos_OnRoad()->Count(), r.ruta.Count());
    }
}

TEST(SigueCarretera, WithNoExitAheadTheFirstIsTaken) {
    // From 1 east to 2; at 2 the only other road turns back south-west.
    Grafo g;
    g.nodos = {{7.401, 43.701}, {7.43, 43.73}, {7.44, 43.73}, {7.435, 43.725}};
    g.aristas = {{1, 2}, {2, 3}};
    Escenario e(RedDeGrafo(g));
    TContextoRouting c(e.router.get());
    RutaInicial r(e);
    int puntos = 2;
    ASSERT_TRUE(Routing_SigueCarretera(c, r.ruta, puntos, float(kPiBuilding / 2), nullptr));
    ASSERT_EQ(r.ruta.Count(), 3);
    EXPECT_EQ(r.ruta.At(2)->punto, e.Red().PuntoNodo(1));
}

TEST(SigueCarretera, ABusyRouterOrARouteWithoutLegsDoesNothing) {
    Escenario e(RedDeGrafo(LineaBuilding()));
    TContextoRouting c(e.router.get());
    TRuta sin_tramos;
    int puntos = 3;
    EXPECT_FALSE(Routing_SigueCarretera(c, sin_tramos, puntos, 0.0f, nullptr));
    RutaInicial r(e);
    std::atomic<bool> tomado{false}, suelta{false};
    std::thread otro([&] {
        TCriticalSectionZVKEntra bloqueo(&e.router->Bloqueo());
        tomado = true;
        while (!suelta)
            std::this_thread::yield();
    });
    while (!tomado)
        std::this_thread::yield();
    EXPECT_FALSE(Routing_SigueCarretera(c, r.ruta, puntos, 0.0f, nullptr));
    suelta = true;
    otro.join();
    EXPECT_EQ(r.ruta.Count(), 1);
}

} // namespace
