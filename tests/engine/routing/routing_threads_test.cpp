// The routing and route-detail threads: request refusals and their log, the hand-over of a result, cancel
// and forget, destruction, and a real re-route over Monaco's network against routino's length.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

#include "model/elements/element_block.h"
#include "osm_road_network.h"
#include "routing/search/route_request.h"
#include "routing/threads/routing_services.h"
#include "routing/threads/routing_threads.h"
#include "search_fixture.h"
#include "test_support/program_log_capture.h"
#include "test_support/temp_folder.h"
#include "tracks/route.h"
#include "tracks/route_legs.h"

using namespace routing_test;

namespace {

TPuntoCoord Punto(double lon, double lat) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    return p;
}

// A route of n points along a parallel.
void LlenaRuta(TRuta& ruta, int n) {
    for (int i = 0; i < n; ++i)
        ruta.Anyade_Punto_Ruta(ruta.Nuevo_Punto(Punto(7.42 + 0.001 * i, 43.73), ""));
}

// A search that answers with a two-point route, or blocks until released when asked to; it may ignore the
// monitor's stop to stand for a calculation that does not look at it.
struct ServiciosFalsos : TServiciosRouting {
    std::mutex m;
    std::condition_variable cv;
    bool bloquea = false, liberado = false, en_calculo = false, ignora_stop = false, falla = false;
    int calculos = 0, detalles = 0;

    bool BuscaTramoVectorial(TPeticionRuta& p) override {
        std::unique_lock<std::mutex> l(m);
        ++calculos;
        en_calculo = true;
        cv.notify_all();
        while (bloquea && !liberado) {
            if (!ignora_stop && p.monitor != nullptr && p.monitor->HayStop()) break;
            cv.wait_for(l, std::chrono::milliseconds(5));
        }
        en_calculo = false;
        if (falla) {
            p.mensaje = "no road";
            return false;
        }
        p.ruta->Anyade_Punto_Ruta(p.ruta->Nuevo_Punto(p.inicio, "a"));
        p.ruta->Anyade_Punto_Ruta(p.ruta->Nuevo_Punto(p.fin, "b"));
        return true;
    }
    bool Calcula_Itinerario(TElementoGPS*, const TPuntoCoord&, float, TMonitorProc*) override { return true; }
    bool Detalla_Tramos(TRuta& ruta, int, TMonitorProc*) override {
        ++detalles;
        ruta.Get_Tramos_OnRoad()->detallados++;
        return true;
    }
    void Pon_En_Suelo(TRuta&) override {}
    void EsperaEnCalculo() {
        std::unique_lock<std::mutex> l(m);
        ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(30), [&] { return en_calculo; }));
    }
    void Libera() {
        std::lock_guard<std::mutex> l(m);
        liberado = true;
        cv.notify_all();
    }
};

// Waits (bounded) for a condition set by another thread.
template <class F> bool Espera(F condicion) {
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condicion()) {
        if (std::chrono::steady_clock::now() > fin) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace

TEST(ThreadRouting, OnePointRouteWithoutFirstPointTargetIsSkippedAndCounted) {
    ServiciosFalsos s;
    TThreadRouting hilo(&s);
    TRuta ruta;
    LlenaRuta(ruta, 1);
    EXPECT_FALSE(hilo.Recalcula(&ruta, Punto(7.41, 43.73), 0));
    EXPECT_TRUE(hilo.Saltado());
    EXPECT_EQ(hilo.Saltos(), 1);
    EXPECT_FALSE(hilo.Iniciado());
    EXPECT_FALSE(hilo.Recalcula(nullptr, Punto(7.41, 43.73), 0));
    EXPECT_EQ(hilo.Saltos(), 2);
    // With the first point as target a single point is enough.
    ruta.estado = kEstadoHaciaPrimerPunto;
    EXPECT_TRUE(hilo.Recalcula(&ruta, Punto(7.41, 43.73), 0));
    EXPECT_EQ(hilo.Saltos(), 0);
    EXPECT_FALSE(hilo.Saltado());
}

TEST(ThreadRouting, SkipsFrom20To190EveryTenthAreLogged) {
    test_support::TempFolder carpeta;
    test_support::CapturedProgramLog log(carpeta.Root() + "/log.txt");
    ServiciosFalsos s;
    TThreadRouting hilo(&s);
    TRuta ruta;
    LlenaRuta(ruta, 1);
    for (int i = 0; i < 230; ++i)
        hilo.Recalcula(&ruta, Punto(7.41, 43.73), 0);
    const std::string texto = log.Text();
    int lineas = 0;
    for (size_t p = texto.find("skip ThreadRouting "); p != std::string::npos;
         p = texto.find("skip ThreadRouting ", p + 1))
        ++lineas;
    EXPECT_EQ(lineas, 18); // 20, 30, ... 190
    EXPECT_NE(texto.find("skip ThreadRouting 0,0,0,1"), std::string::npos);
}

TEST(ThreadRouting, ResultIsSwappedIntoThePendingRouteKeepingItsLook) {
    ServiciosFalsos s;
    TThreadRouting hilo(&s);
    TRuta ruta;
    LlenaRuta(ruta, 4);
    ruta.ancho = 7;
    ruta.valor_estilo = 3.5f;
    EXPECT_EQ(hilo.TomaResultado(), nullptr); // nothing requested
    ASSERT_TRUE(hilo.Recalcula(&ruta, Punto(7.41, 43.73), 0));
    // A second request while one is in flight or waiting is refused.
    EXPECT_FALSE(hilo.Recalcula(&ruta, Punto(7.41, 43.73), 0));
    ASSERT_TRUE(Espera([&] { return hilo.ResultadoListo(); }));
    EXPECT_EQ(ruta.NumPuntos(), 4); // untouched until taken
    EXPECT_EQ(hilo.TomaResultado(), &ruta);
    ASSERT_EQ(ruta.NumPuntos(), 2);
    EXPECT_EQ(ruta.At(0)->punto, Punto(7.41, 43.73));
    EXPECT_EQ(ruta.At(1)->punto, Punto(7.423, 43.73)); // the last point was the target
    EXPECT_EQ(ruta.ancho, 7);
    EXPECT_FLOAT_EQ(ruta.valor_estilo, 3.5f);
    EXPECT_EQ(ruta.At(0)->GetPadre(), &ruta);
    EXPECT_EQ(hilo.TomaResultado(), nullptr);
    EXPECT_TRUE(hilo.Recalcula(&ruta, Punto(7.41, 43.73), 0)); // idle again
}

TEST(ThreadRouting, FailedCalculationLeavesNoResultAndLogsTheMessage) {
    test_support::TempFolder carpeta;
    test_support::CapturedProgramLog log(carpeta.Root() + "/log.txt");
    ServiciosFalsos s;
    s.falla = true;
    TThreadRouting hilo(&s);
    TRuta ruta;
    LlenaRuta(ruta, 3);
    ASSERT_TRUE(hilo.Recalcula(&ruta, Punto(7.41, 43.73), 0));
    ASSERT_TRUE(Espera([&] { return log.Text().find("Thread End ThreadRouting Recalc") != std::string::npos; }));
    EXPECT_EQ(hilo.TomaResultado(), nullptr);
    EXPECT_EQ(ruta.NumPuntos(), 3);
    EXPECT_NE(log.Text().find("Error Routing: no road"), std::string::npos);
    EXPECT_STREQ(hilo.TextoError().c_str(), "no road");
    EXPECT_EQ(hilo.RutaPendiente(), nullptr);
}

TEST(ThreadRouting, ForgettingAnotherRouteDoesNothing) {
    ServiciosFalsos s;
    s.bloquea = true;
    TThreadRouting hilo(&s);
    TRuta ruta, otra;
    LlenaRuta(ruta, 3);
    ASSERT_TRUE(hilo.Recalcula(&ruta, Punto(7.41, 43.73), 0));
    s.EsperaEnCalculo();
    hilo.Olvida(&otra);
    hilo.Olvida(nullptr);
    EXPECT_EQ(hilo.RutaPendiente(), &ruta);
    s.Libera();
    ASSERT_TRUE(Espera([&] { return hilo.ResultadoListo(); }));
    EXPECT_EQ(hilo.TomaResultado(), &ruta);
}

TEST(ThreadRouting, ForgettingThePendingRouteCancelsIt) {
    ServiciosFalsos s;
    s.bloquea = true;
    TThreadRouting hilo(&s);
    TRuta ruta;
    LlenaRuta(ruta, 3);
    ASSERT_TRUE(hilo.Recalcula(&ruta, Punto(7.41, 43.73), 0));
    s.EsperaEnCalculo();
    hilo.Olvida(&ruta);
    EXPECT_FALSE(hilo.Ocupado());
    EXPECT_EQ(hilo.RutaPendiente(), nullptr);
    EXPECT_EQ(hilo.TomaResultado(), nullptr);
    EXPECT_EQ(ruta.NumPuntos(), 3);
    EXPECT_TRUE(hilo.Recalcula(&ruta, Punto(7.41, 43.73), 0));
}

// A calculation that does not look at the stop: Cancel gives up after its bounded wait, returns, and leaves
// the new route to the thread, which drops it when the calculation ends (the sanitizers see a free under a
// live writer).
TEST(ThreadRouting, CancelThatGivesUpLeavesTheNewRouteToTheThread) {
    test_support::TempFolder carpeta;
    test_support::CapturedProgramLog log(carpeta.Root() + "/log.txt");
    ServiciosFalsos s;
    s.bloquea = true;
    s.ignora_stop = true;
    TThreadRouting hilo(&s);
    hilo.SetPasoEsperaMs(1);
    TRuta ruta;
    LlenaRuta(ruta, 3);
    ASSERT_TRUE(hilo.Recalcula(&ruta, Punto(7.41, 43.73), 0));
    s.EsperaEnCalculo();
    hilo.Cancel();
    EXPECT_TRUE(hilo.Ocupado());
    EXPECT_NE(log.Text().find("Fatal: Blocked in TThreadRouting::Cancel"), std::string::npos);
    s.Libera(); // the calculation writes its two points into the new route now
    ASSERT_TRUE(Espera([&] { return !hilo.Ocupado(); }));
    EXPECT_FALSE(hilo.ResultadoListo());
    EXPECT_EQ(hilo.TomaResultado(), nullptr);
    EXPECT_EQ(ruta.NumPuntos(), 3);
    EXPECT_TRUE(hilo.Recalcula(&ruta, Punto(7.41, 43.73), 0));
}

TEST(ThreadRouting, CancelOfAStoppableCalculationReturnsIdle) {
    ServiciosFalsos s;
    s.bloquea = true;
    TThreadRouting hilo(&s);
    TRuta ruta;
    LlenaRuta(ruta, 3);
    ASSERT_TRUE(hilo.Recalcula(&ruta, Punto(7.41, 43.73), 0));
    s.EsperaEnCalculo();
    hilo.Cancel();
    EXPECT_FALSE(hilo.Ocupado());
    EXPECT_FALSE(hilo.ResultadoListo());
    EXPECT_EQ(hilo.RutaPendiente(), nullptr);
}

TEST(ThreadRouting, DestroyingUnstartedThreadsDoesNotWait) {
    ServiciosFalsos s;
    const auto antes = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) {
        auto* r = new TThreadRouting(&s);
        auto* d = new TThreadDetallado(&s);
        delete r;
        delete d;
    }
    // 20 waits of a single 100 ms step would take 4 s.
    EXPECT_LT(std::chrono::steady_clock::now() - antes, std::chrono::seconds(2));
}

TEST(ThreadDetallado, FullyDetailedRouteIsNotStarted) {
    ServiciosFalsos s;
    TThreadDetallado hilo(&s);
    TRuta ruta;
    LlenaRuta(ruta, 3);
    EXPECT_FALSE(hilo.Inicia(&ruta)); // no on-road record
    ruta.SetTramosOnRoad(std::make_unique<TTramosOnRoad>());
    ruta.Get_Tramos_OnRoad()->detallados = 2;
    EXPECT_FALSE(hilo.Inicia(&ruta));
    EXPECT_FALSE(hilo.Iniciado());
    EXPECT_EQ(s.detalles, 0);
}

TEST(ThreadDetallado, DetailsLegByLegUntilDone) {
    ServiciosFalsos s;
    TThreadDetallado hilo(&s);
    TRuta ruta;
    LlenaRuta(ruta, 4);
    ruta.SetTramosOnRoad(std::make_unique<TTramosOnRoad>());
    ASSERT_TRUE(hilo.Inicia(&ruta));
    // The count is read as the program reads it: under the route's block, which the thread's steps hold.
    ASSERT_TRUE(Espera([&] {
        TThreadBlockElem bloque(&ruta, false, "test: detallados");
        return !hilo.Ocupado() && ruta.Get_Tramos_OnRoad()->detallados == 3;
    }));
    EXPECT_EQ(s.detalles, 3);
    EXPECT_FALSE(hilo.Inicia(&ruta));
}

// A re-route through the thread over Monaco's network (the network the routing tests build from the OSM
// extract) gives routino's shortest length for a pair of its junctions.
TEST(ThreadRouting, RerouteOverMonacoAgreesWithRoutino) {
    AjustesRuta ajustes;
    orvan_roadnet::RedOsm red;
    std::string error;
    ASSERT_TRUE(LeeRedMonaco(red, error)) << error;
    Escenario e(red.red);
    std::map<int64_t, int32_t> indice = IndicesOsm(red);
    int pares = 0;
    TServiciosRoutingRed servicios(e.router.get(), nullptr);
    TThreadRouting hilo(&servicios);
    Config().Algorithm_Shortest_Route = 2;
    for (const ParRoutino& par : ParesRoutino()) {
        if (pares >= 4) break;
        const int64_t a = par.a, b = par.b;
        const std::string& corto = par.corto;
        if (corto == "-" || std::stod(corto) < 0.3 || !indice.count(a) || !indice.count(b)) continue;
        SCOPED_TRACE(par.linea);
        const orvan_roadnet::NodoOsm& na = red.nodo_osm[size_t(indice[a])];
        const orvan_roadnet::NodoOsm& nb = red.nodo_osm[size_t(indice[b])];
        TRuta ruta;
        ruta.Anyade_Punto_Ruta(ruta.Nuevo_Punto(Punto(na.lon, na.lat), ""));
        ruta.Anyade_Punto_Ruta(ruta.Nuevo_Punto(Punto(nb.lon, nb.lat), ""));
        ASSERT_TRUE(hilo.Recalcula(&ruta, Punto(na.lon, na.lat), 0));
        ASSERT_TRUE(
            Espera([&] { return (!hilo.Ocupado() && hilo.RutaPendiente() == nullptr) || hilo.ResultadoListo(); }));
        ASSERT_EQ(hilo.TomaResultado(), &ruta) << hilo.TextoError().c_str();
        ASSERT_NE(ruta.Get_Tramos_OnRoad(), nullptr);
        const double km = ruta.Get_Tramos_OnRoad()->Distancia_Total() / 1000.0;
        EXPECT_GE(km, 0.99 * std::stod(corto));
        EXPECT_LE(km, 1.05 * std::stod(corto) + 0.02);
        ++pares;
    }
    EXPECT_GE(pares, 2);
}
