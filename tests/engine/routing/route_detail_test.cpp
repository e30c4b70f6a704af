// The detailed on-road route: which legs a call details, stretches extended through roundabouts, the
// busy router, the turn arrows and the roundabout exit symbols.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "guidance_fixture.h"
#include "routing/guidance/manoeuvres.h"
#include "routing/guidance/route_detail.h"
#include "search_fixture.h"

namespace {

using namespace routing_test;

// Nodes 1..n eastwards 100 m apart (node 0 apart: id 0 means no node); the edges from node a to a + 1
// for a in roundabout get class 3.
Grafo Cadena(int n, const std::vector<int>& rotonda = {}) {
    Grafo g;
    g.nodos.push_back({7.401, 43.701});
    for (int i = 1; i <= n; ++i)
        g.nodos.push_back({7.42 + i * 0.00124, 43.73});
    for (int i = 1; i < n; ++i) {
        AristaG e{i, i + 1};
        for (int r : rotonda)
            if (r == i) e.clase = 3;
        g.aristas.push_back(e);
    }
    return g;
}

// The route over nodes 1..n: start and end codes, inner points waypoints (kept by the merging).
std::unique_ptr<TRuta> RutaDeCadena(Escenario& e, int n) {
    auto ruta = std::make_unique<TRuta>();
    auto tramos = std::make_unique<TTramosOnRoad>();
    for (int i = 1; i <= n; ++i) {
        TBaliza* b = ruta->Nuevo_Punto(e.router->Routing_PuntoNodo(i), "");
        b->codigo_icono = i == 1 ? maniobra::kInicio : i == n ? maniobra::kFin : maniobra::kPuntoIntermedio;
        ruta->Anyade_Punto_Ruta(b);
        tramos->Anyade_Tramo(i, -1, 100.0f, 10.0f, 0, -1);
        (*tramos)[i - 1]->enlace = i - 1;
    }
    ruta->SetTramosOnRoad(std::move(tramos));
    return ruta;
}

std::vector<int> Detallados(const TRuta& ruta) {
    std::vector<int> r;
    for (int k = 0; k + 1 < ruta.Count(); ++k)
        if (ruta.Forma_Tramo(k)) r.push_back(k);
    return r;
}

TEST(RouteDetail, AFinishedRouteDetailsItsFirstLegsAndTheLast) {
    Escenario e(RedDeGrafo(Cadena(30)));
    guidance_test::AjustesGuia ajustes;
    auto ruta = RutaDeCadena(e, 30);
    TContextoRouting c(e.router.get());
    int limite = 20;
    Routing_CalculaRutaDetallada(c, *ruta, limite, nullptr);
    std::vector<int> esperado;
    for (int k = 0; k < 20; ++k)
        esperado.push_back(k);
    esperado.push_back(28);
    EXPECT_EQ(Detallados(*ruta), esperado);
    EXPECT_EQ(ruta->Get_Tramos_OnRoad()->detallados, 21);
    // The detail thread's calls go on ten legs at a time.
    int mas = -1;
    Routing_CalculaRutaDetallada(c, *ruta, mas, nullptr);
    EXPECT_EQ(mas, 29);
    EXPECT_EQ(Detallados(*ruta).size(), 29u);
}

TEST(RouteDetail, AStretchEndingOnARoundaboutGoesOnUntilItIsLeft) {
    // Legs 19 to 22 (edges from node 20 to node 24) are on a roundabout.
    Escenario e(RedDeGrafo(Cadena(30, {20, 21, 22, 23})));
    guidance_test::AjustesGuia ajustes;
    auto ruta = RutaDeCadena(e, 30);
    TContextoRouting c(e.router.get());
    int limite = 20;
    Routing_CalculaRutaDetallada(c, *ruta, limite, nullptr);
    EXPECT_EQ(limite, 24);
    EXPECT_NE(ruta->Forma_Tramo(23), nullptr);
    EXPECT_EQ(ruta->Forma_Tramo(24), nullptr);
    EXPECT_EQ(ruta->Get_Tramos_OnRoad()->detallados, 25);
}

TEST(RouteDetail, ABusyRouterLeavesTheRouteUndetailed) {
    Escenario e(RedDeGrafo(Cadena(10)));
    auto ruta = RutaDeCadena(e, 10);
    TContextoRouting c(e.router.get());
    std::mutex m;
    std::condition_variable cv;
    bool tomado = false, suelta = false;
    std::thread otro([&] {
        e.router->Bloqueo().Entra();
        {
            std::lock_guard g(m);
            tomado = true;
        }
        cv.notify_all();
        std::unique_lock l(m);
        cv.wait(l, [&] { return suelta; });
        e.router->Bloqueo().Sale();
    });
    {
        std::unique_lock l(m);
        cv.wait(l, [&] { return tomado; });
    }
    int limite = 5;
    Routing_CalculaRutaDetallada(c, *ruta, limite, nullptr);
    EXPECT_TRUE(Detallados(*ruta).empty());
    EXPECT_EQ(ruta->Get_Tramos_OnRoad()->detallados, 0);
    {
        std::lock_guard g(m);
        suelta = true;
    }
    cv.notify_all();
    otro.join();
    Routing_CalculaRutaDetallada(c, *ruta, limite, nullptr);
    EXPECT_FALSE(Detallados(*ruta).empty());
}

// A detailed route with a right turn at point 2 (legs with straight shapes).
std::unique_ptr<TRuta> ConGiro() {
    auto ruta = guidance_test::RutaDeTramos({200.0f, 200.0f, 200.0f, 200.0f});
    const double kRad = 3.14159265358979323846 / 180.0;
    TPuntoCoord p = ruta->At(0)->punto;
    for (int i = 1; i < ruta->Count(); ++i) {
        TPuntoCoord q;
        p.Punto_Por_Rumbo_Distancia(q, (i <= 2 ? 90 : 180) * kRad, 200);
        ruta->At(i)->punto = q;
        p = q;
    }
    for (int i = 0; i + 1 < ruta->Count(); ++i) {
        auto forma = std::make_unique<TPolilineaCoords>();
        forma->puntos = {ruta->At(i)->punto, ruta->At(i + 1)->punto};
        ruta->SetTramoOnRoad(i, std::move(forma), false);
    }
    ruta->At(0)->codigo_icono = maniobra::kInicio;
    ruta->At(1)->codigo_icono = maniobra::kPuntoIntermedio;
    ruta->At(2)->codigo_icono = maniobra::kDerecha;
    ruta->At(3)->codigo_icono = maniobra::kPuntoIntermedio;
    ruta->At(4)->codigo_icono = maniobra::kFin;
    return ruta;
}

TEST(RouteDetail, TurnsGetAnArrowOnlyWhenArrowsAreOn) {
    guidance_test::AjustesGuia ajustes;
    TContextoRouting c(nullptr);
    auto ruta = ConGiro();
    int ultimo = 4;
    Routing_AvisosRuta(c, *ruta, 0, ultimo);
    TPuntRutaOnRoad& tramo = *(*ruta->Get_Tramos_OnRoad())[2];
    ASSERT_NE(tramo.flecha, nullptr);
    EXPECT_EQ(tramo.marca_flecha, 1);
    // 30 m before, 30 m after, and the five points of the head.
    EXPECT_GE(tramo.flecha->puntos.size(), 2u + 5u);
    EXPECT_NEAR(tramo.flecha->puntos.front().Distancia(ruta->At(2)->punto, 1), 30.0, 1.0);

    Config().DrawOnRoadRouteArrows = false;
    auto sin = ConGiro();
    ultimo = 4;
    Routing_AvisosRuta(c, *sin, 0, ultimo);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ((*sin->Get_Tramos_OnRoad())[k]->flecha, nullptr) << k;
        EXPECT_EQ((*sin->Get_Tramos_OnRoad())[k]->marca_flecha, 0) << k;
        EXPECT_EQ(sin->At(k)->codigo_overlay, 0) << k;
    }
}

TEST(RouteDetail, TheRoundaboutExitShowsTheEntrysExitAndDirection) {
    guidance_test::AjustesGuia ajustes;
    TContextoRouting c(nullptr);
    auto ruta = ConGiro();
    // Entering at point 1 (third exit), leaving at point 2 to the right.
    ruta->At(1)->codigo_icono = 507;
    ruta->At(2)->codigo_icono = maniobra::kSalidaTomada;
    int ultimo = 4;
    Routing_AvisosRuta(c, *ruta, 0, ultimo);
    EXPECT_EQ(ruta->At(1)->codigo_overlay, 560);
    EXPECT_EQ(ruta->At(2)->codigo_overlay, 560);
    EXPECT_STREQ(ruta->At(2)->GetSubString(TBaliza::kSimbolo).c_str(),
                 ruta->At(1)->GetSubString(TBaliza::kSimbolo).c_str());
}

} // namespace
