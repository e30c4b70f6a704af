// Navigation to a place as the running program starts it: the demonstration's start workspace (data/demo's
// "start.cjt", with Monaco's vector map), its profile's slot 0 reading NMEA from a receiver replayed on a
// pseudo-terminal (tools/demo/replay_nmea.py) that stands at the end of the demonstration drive, the fixes
// handed to the viewer as the reader's real-time message does, and the viewer's navigation to a place with
// automatic routing on. The road route is searched on the routing thread from the live position; its length
// is compared with routino's between the same junctions (tests/data/routing/routino_demo_route.txt).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/known_folders.h"
#include "gps/live/fleet.h"
#include "gps/live/live_routing.h"
#include "gps/protocols/protocol_list.h"
#include "demo_viewer_fixture.h"
#include "live_fixtures.h"
#include "maps/map_set.h"
#include "model/dataset/device_data_set.h"
#include "model/dataset/geocode_results.h"
#include "model/dataset/gps_events.h"
#include "model/elements/element_block.h"
#include "model/fields/field_ids.h"
#include "routing/network/map_set_routing.h"
#include "routing/threads/routing_threads.h"
#include "settings/com_ports.h"
#include "settings/config.h"
#include "test_support/build_paths.h"
#include "test_support/receiver_link.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"
#include "tracks/route.h"
#include "tracks/route_legs.h"
#include "tracks/track_collections.h"
#include "viewer/device_viewer.h"

namespace {

using demo_test::Fuente;
using demo_test::Lee;
using demo_test::LeeRoutino;
using demo_test::LogParado;
using demo_test::Punto;
using demo_test::RutaRoutino;
using demo_test::Seccion;
using live_test::Ajuste;

constexpr int kAncho = 800;
constexpr int kAlto = 480;
// Epochs of the standing receiver's log (looped by the replayer) and the replay's time factor.
constexpr int kEpocas = 30;
constexpr const char* kVelocidadReplay = "4";
// The log's minutes with four decimals place the receiver within a metre of the junction.
constexpr double kEnElCruce = 2.0;
// Field numbers: distance and time to the end, distance to the next manoeuvre, the street of the magnet and
// the address looked up now.
constexpr int kCampoDistanciaFin = 301;
constexpr int kCampoTiempoFin = 303;
constexpr int kCampoManiobra = 351;
constexpr int kCampoCalle = 95;
constexpr int kCampoDireccion = 395;
// Half-way between two nodes of the way "Avenue Albert II" of the OpenStreetMap extract
// (tests/data/routing/monaco.osm.gz, way 166399500: (7.4154946, 43.7290051) and (7.4162477, 43.7295435)).
constexpr double kLonAlbert = 7.41587115, kLatAlbert = 43.7292743;
constexpr const char* kAlbert = "Avenue Albert II";

class DemoNavigation : public demo_test::DemoViewerTest {
protected:
    void SetUp() override {
        demo_test::DemoViewerTest::SetUp();
        test_support::Spit(tmp.Path("harbour.nmea"), LogParado(suya.lon_a, suya.lat_a, kEpocas));
    }
    void ArrancaReplay() { replay.Arranca(tmp.Path("harbour.nmea"), tmp.Path("gps-receiver"), kVelocidadReplay); }
    // A fix of the own mobile standing at the junction, a second after the last, handed to the viewer as the
    // real-time message does.
    void FixEnElCruce(TControlFlota& flota) {
        bool cambiado = false;
        flota.RecibePosicion(0, live_test::Fix(suya.lon_a, suya.lat_a, live_test::kT0 + ++segundos_), cambiado);
        flota.SetIndiceMovilActual(0);
        visor.NuevoPuntoGPS(flota.Movil(0), true, false);
    }

    // The demonstration opened with its map (no receiver) and the own mobile at the junction after two fixes;
    // null when the data set has no fleet of live mobiles.
    TControlFlota* AbreEnElCruce() {
        visor.Carga_AutoOpen1("", kAncho, kAlto, "");
        auto* flota = dynamic_cast<TControlFlota*>(&datos.Flota());
        if (!flota) return nullptr;
        FixEnElCruce(*flota);
        FixEnElCruce(*flota);
        return flota;
    }

    int segundos_ = 0;
};

TEST_F(DemoNavigation, APlaceIsReachedByARoadRouteFromTheReplayedLivePosition) {
    Ajuste<TintConfig, int> algoritmo(Config().Algorithm_Shortest_Route, 2);
    Ajuste<TboolConfig, bool> automatico(Config().AutoRouting, true);
    Ajuste<TboolConfig, bool> al_inicio(Config().ActivateMovingMap_at_Start, true);
    Ajuste<TstringConfig, const char*> tabla(Config().Dispositivos_Puertos, perfil["Dispositivos_Puertos"].c_str());
    TstringConfig registro0(true, "Com", "config0", &Config(), "");
    Ajuste<TstringConfig, const char*> slot0(registro0, perfil["config0"].c_str());
    Config().LoadComPorts();

    visor.Carga_AutoOpen1("", kAncho, kAlto, "");
    ASSERT_EQ(datos.Mapas().NumMapas(), 1) << "the start workspace opens Monaco's map";
    ArrancaReplay();
    visor.Carga_AutoOpen2();
    auto* flota = dynamic_cast<TControlFlota*>(&datos.Flota());
    ASSERT_NE(flota, nullptr);
    ASSERT_TRUE(flota->FuenteActiva(0)) << "the moving map at start starts the reader of slot 0";

    // The own mobile stands at the junction once the replayed fixes arrive.
    const TPuntoCoord a = Punto(suya.lon_a, suya.lat_a);
    const TPuntoCoord b = Punto(suya.lon_b, suya.lat_b);
    ASSERT_TRUE(test_support::WaitUntil(
        [&] {
            Mensaje();
            if (!flota->HayMovilConPosicion()) return false;
            TPuntoCoord p;
            flota->PosicionMovilActual(p);
            return p.Distancia(a, 1) < kEnElCruce;
        },
        std::chrono::seconds(60), std::chrono::milliseconds(20)))
        << "the replayed fixes did not reach the own mobile";

    // Navigating to the place: the navigation route runs from the position to the place at once.
    ASSERT_TRUE(visor.Navega_A_Lugar(b, "Fontvieille"));
    TDatosMovilMovingMap* movil = flota->MovilActual(false);
    ASSERT_NE(movil, nullptr);
    auto* ruta = dynamic_cast<TRuta*>(static_cast<TElementoGPS*>(movil->objetivo));
    ASSERT_NE(ruta, nullptr) << "the mobile follows a route";
    EXPECT_STREQ(ruta->Nombre().c_str(), TVecRutas::kRutaNavegacion);
    EXPECT_TRUE(datos.ContainsElement(ruta)) << "the route is one of the data set's, drawn with them";

    // The road route comes from the routing thread and is taken over at a later fix.
    ASSERT_TRUE(test_support::WaitUntil(
        [&] {
            Mensaje();
            return ruta->Get_Tramos_OnRoad() != nullptr;
        },
        std::chrono::seconds(90), std::chrono::milliseconds(20)))
        << "no road route came from the routing thread";
    // A fix after the hand-over places the mobile on the new route.
    const int tramos = ruta->NumPuntos();
    ASSERT_TRUE(test_support::WaitUntil(
        [&] {
            Mensaje();
            return movil->distancia_final > 0.0f;
        },
        std::chrono::seconds(30), std::chrono::milliseconds(20)));
    EXPECT_EQ(static_cast<TElementoGPS*>(movil->objetivo), ruta) << "the mobile follows the road route";
    ASSERT_GT(tramos, 10);
    EXPECT_LT(ruta->At(0)->punto.Distancia(a, 1), 30.0);
    EXPECT_LT(ruta->At(ruta->NumPuntos() - 1)->punto.Distancia(b, 1), 30.0);

    // As long as routino's shortest route between the same junctions, within the road search's tolerance
    // against routino (never shorter; up to 5 % longer, as the graphs differ in places).
    const double km = ruta->Get_Tramos_OnRoad()->Distancia_Total() / 1000.0;
    std::printf("%d points, %.3f km (routino %.3f km)\n", ruta->NumPuntos(), km, suya.km);
    EXPECT_GE(km, 0.99 * suya.km) << km << " km against routino's " << suya.km;
    EXPECT_LE(km, 1.05 * suya.km + 0.02) << km << " km against routino's " << suya.km;

    // The navigation fields answer (in SI units): the distance to the end is the route's, the time to the end
    // is known from the route's legs, and the next manoeuvre lies ahead on the route.
    TValCampo v;
    const TParamsRetValCampo params(true, false, 0, 1, 0);
    ASSERT_TRUE(flota->Retorna_Val_Campo_Global2(TEnumCampo(kCampoDistanciaFin), v, params));
    std::printf("distance to the end %.0f m, ", v.valor);
    EXPECT_NEAR(v.valor / 1000.0, km, 0.05 * km);
    ASSERT_TRUE(flota->Retorna_Val_Campo_Global2(TEnumCampo(kCampoTiempoFin), v, params));
    std::printf("time to the end %s (%.0f s, the legs' %.0f s), ", v.texto.c_str(), v.valor,
                ruta->Get_Tramos_OnRoad()->Tiempo_Total());
    EXPECT_NEAR(v.valor, ruta->Get_Tramos_OnRoad()->Tiempo_Total(), 0.1 * ruta->Get_Tramos_OnRoad()->Tiempo_Total());
    ASSERT_TRUE(flota->Retorna_Val_Campo_Global2(TEnumCampo(kCampoManiobra), v, params));
    std::printf("next manoeuvre in %.0f m\n", v.valor);
    EXPECT_GE(v.valor, 0.0);
    EXPECT_LE(v.valor / 1000.0, km);
}

// The routes of the data set named as the navigation's.
int RutasDeNavegacion(TDatos_Orvandal& datos) {
    int n = 0;
    for (int i = 0; i < datos.Rutas().Count(); ++i)
        if (TElementoGPS* e = datos.Rutas()[i];
            e != nullptr && std::string(e->Nombre().c_str()) == TVecRutas::kRutaNavegacion)
            ++n;
    return n;
}

TEST_F(DemoNavigation, WithoutAutomaticRoutingOrARoadMapThePlaceIsNavigatedStraight) {
    // No workspace: no map is loaded.
    auto* flota = dynamic_cast<TControlFlota*>(&datos.Flota());
    ASSERT_NE(flota, nullptr);
    const TPuntoCoord b = Punto(suya.lon_b, suya.lat_b);
    // Straight to the place: no route, the waypoint headed for stands at the place, the history has it.
    auto recto = [&](const char* caso) {
        TDatosMovilMovingMap* movil = flota->MovilActual(true);
        ASSERT_NE(movil, nullptr) << caso;
        EXPECT_EQ(movil->objetivo, nullptr) << caso;
        ASSERT_NE(movil->baliza_objetivo, nullptr) << caso;
        EXPECT_LT(movil->baliza_objetivo->punto.Distancia(b, 1), 1.0) << caso;
        EXPECT_EQ(RutasDeNavegacion(datos), 0) << caso;
        const TGeoCode* ultimo = flota->GeocodeHistorico();
        ASSERT_NE(ultimo, nullptr) << caso;
        EXPECT_LT(ultimo->coord.Distancia(b, 1), 1.0) << caso;
    };
    {
        Ajuste<TboolConfig, bool> automatico(Config().AutoRouting, false);
        ASSERT_TRUE(visor.Navega_A_Lugar(b, "Fontvieille"));
        recto("automatic routing off");
    }
    Ajuste<TboolConfig, bool> automatico(Config().AutoRouting, true);
    flota->ParaNavegacion();
    ASSERT_TRUE(visor.Navega_A_Lugar(b, "Fontvieille"));
    recto("no map with roads");
    // A place without a position is no destination.
    EXPECT_FALSE(visor.Navega_A_Lugar(TPuntoCoord(), "nowhere"));
}

TEST_F(DemoNavigation, TheProgrammingInterfaceNavigatesAndTheNavigationRouteIsReused) {
    Ajuste<TintConfig, int> algoritmo(Config().Algorithm_Shortest_Route, 2);
    Ajuste<TboolConfig, bool> automatico(Config().AutoRouting, true);
    TControlFlota* flota = AbreEnElCruce();
    ASSERT_NE(flota, nullptr);
    auto fix = [&] { FixEnElCruce(*flota); };
    TDatosMovilMovingMap* movil = flota->MovilActual(false);
    ASSERT_NE(movil, nullptr);

    // Bad arguments change nothing.
    for (const char* malo : {"", "abc", "7.41", "200,43.7", "7.41,95", "nan,43.7"}) {
        EXPECT_EQ(visor.Ejecuta_Comanda_API(17, malo), 1) << malo;
        EXPECT_EQ(movil->objetivo, nullptr) << malo;
    }
    // Longitude, latitude and the name as the fifth field.
    char texto[96];
    std::snprintf(texto, sizeof texto, "%.7f,%.7f,,,Fontvieille", suya.lon_b, suya.lat_b);
    EXPECT_EQ(visor.Ejecuta_Comanda_API(17, texto), 1);
    auto* ruta = dynamic_cast<TRuta*>(static_cast<TElementoGPS*>(movil->objetivo));
    ASSERT_NE(ruta, nullptr);
    ASSERT_EQ(ruta->NumPuntos(), 2) << "the position and the place, until the road route comes";
    EXPECT_STREQ(ruta->At(1)->GetSubString(TBaliza::kNombre).c_str(), "Fontvieille");
    EXPECT_LT(ruta->At(0)->punto.Distancia(Punto(suya.lon_a, suya.lat_a), 1), 1.0);

    // A second place: the same route takes it.
    const TPuntoCoord albert = Punto(kLonAlbert, kLatAlbert);
    ASSERT_TRUE(visor.Navega_A_Lugar(albert, kAlbert));
    EXPECT_EQ(static_cast<TElementoGPS*>(movil->objetivo), ruta);
    EXPECT_EQ(RutasDeNavegacion(datos), 1);
    EXPECT_LT(ruta->At(ruta->NumPuntos() - 1)->punto.Distancia(albert, 1), 1.0);
    // Its road route arrives, to the second place.
    ASSERT_TRUE(test_support::WaitUntil(
        [&] {
            fix();
            return ruta->Get_Tramos_OnRoad() != nullptr;
        },
        std::chrono::seconds(90), std::chrono::milliseconds(20)))
        << "no road route came from the routing thread";
    EXPECT_LT(ruta->At(ruta->NumPuntos() - 1)->punto.Distancia(albert, 1), 30.0);
}

// A road search that runs long: a thread of its own holds the router from its making until Suelta (or
// kBusqueda at most).
class BusquedaLarga {
public:
    static constexpr auto kBusqueda = std::chrono::seconds(30);
    explicit BusquedaLarga(TCriticalSectionZVK& cierre)
        : hilo_([this, &cierre] {
              TCriticalSectionZVKEntra dentro(&cierre);
              std::unique_lock<std::mutex> l(m_);
              tomado_ = true;
              cv_.notify_all();
              cv_.wait_for(l, kBusqueda, [&] { return suelta_; });
          }) {}
    ~BusquedaLarga() { Suelta(); }
    // Waits (bounded) until the router is held.
    bool Tomado() {
        std::unique_lock<std::mutex> l(m_);
        return cv_.wait_for(l, std::chrono::seconds(10), [&] { return tomado_; });
    }
    void Suelta() {
        {
            std::lock_guard<std::mutex> l(m_);
            suelta_ = true;
        }
        cv_.notify_all();
        if (hilo_.joinable()) hilo_.join();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool tomado_ = false, suelta_ = false;
    std::thread hilo_;
};

// A road search holds the router for as long as it runs (a long one for seconds). Meanwhile the pages go on:
// the fixes are processed on the user-interface thread, which details the road ahead of the car, the
// viewer's detail thread works down the route, and the guidance's fields (distance, time and arrival at the
// end, the next manoeuvre and its picture) are read under the route's block. None of them waits for the
// search: the detail is put off until the router is free, without the route's block held, and then done.
TEST_F(DemoNavigation, AHeldRouterHoldsBackNeitherTheFixesNorTheGuidanceFieldsAndTheDetailFollowsLater) {
    Ajuste<TintConfig, int> algoritmo(Config().Algorithm_Shortest_Route, 2);
    Ajuste<TboolConfig, bool> automatico(Config().AutoRouting, true);
    TControlFlota* flota = AbreEnElCruce();
    ASSERT_NE(flota, nullptr);
    auto fix = [&] { FixEnElCruce(*flota); };
    auto* mapas = dynamic_cast<TCjtoCharts*>(&datos.Mapas());
    ASSERT_NE(mapas, nullptr);
    TRouterMapas* router = RouterDeMapas(*mapas);
    ASSERT_NE(router, nullptr);
    ASSERT_TRUE(visor.Navega_A_Lugar(Punto(suya.lon_b, suya.lat_b), "Fontvieille"));
    // A place named before the fixes were processed is navigated to from a later fix.
    TDatosMovilMovingMap* movil = nullptr;
    TRuta* ruta = nullptr;
    ASSERT_TRUE(test_support::WaitUntil(
        [&] {
            fix();
            movil = flota->MovilActual(false);
            ruta = movil != nullptr ? dynamic_cast<TRuta*>(static_cast<TElementoGPS*>(movil->objetivo)) : nullptr;
            return ruta != nullptr && ruta->Get_Tramos_OnRoad() != nullptr && movil->distancia_final > 0.0f;
        },
        std::chrono::seconds(90), std::chrono::milliseconds(20)))
        << "no road route came from the routing thread";
    ASSERT_GT(ruta->NumPuntos(), 10);

    // The search: another thread holds the router until it is let go (or for kBusqueda at most).
    BusquedaLarga busqueda(router->Bloqueo());
    ASSERT_TRUE(busqueda.Tomado());
    // The route as just taken over: detailed near its start only, the rest for the detail ahead of the car
    // and for the detail thread.
    {
        TThreadBlockElem bloque(ruta, true, "test");
        ruta->Get_Tramos_OnRoad()->detallados = 1;
    }
    ASSERT_TRUE(visor.Start_Thread_Detallado(ruta));

    // For a while (the detail thread's pauses come and go): each fix and each read of the fields answers at
    // once, with the navigation's values.
    constexpr auto kPronto = std::chrono::seconds(3);
    const int campos[] = {CAMPO_DISTANCIA_FINAL, CAMPO_TIEMPO_FINAL, CAMPO_HORA_FINAL, CAMPO_DISTANCIA_RADAR,
                          CAMPO_IMAGEN_BALIZA};
    std::chrono::steady_clock::duration mas_lento{};
    const auto hasta = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    int vueltas = 0;
    while (std::chrono::steady_clock::now() < hasta) {
        ++vueltas;
        auto t0 = std::chrono::steady_clock::now();
        fix();
        mas_lento = std::max(mas_lento, std::chrono::steady_clock::now() - t0);
        for (int campo : campos) {
            TValCampo v;
            t0 = std::chrono::steady_clock::now();
            EXPECT_TRUE(visor.Retorna_Val_Campo_Global2(TEnumCampo(campo), v, TParamsRetValCampo())) << campo;
            mas_lento = std::max(mas_lento, std::chrono::steady_clock::now() - t0);
            if (campo == CAMPO_DISTANCIA_FINAL) {
                EXPECT_GT(v.valor, 0.0);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const bool a_tiempo = mas_lento < kPronto;
    const int detallados_retenido = ruta->Get_Tramos_OnRoad()->detallados;
    busqueda.Suelta();
    EXPECT_TRUE(a_tiempo) << "a fix or a field read waited "
                          << std::chrono::duration_cast<std::chrono::milliseconds>(mas_lento).count()
                          << " ms for the held router (" << vueltas << " rounds)";
    EXPECT_EQ(detallados_retenido, 1) << "detailed while the router was held";
    // The search over, the detail is done after all: the thread did not give up while it waited.
    EXPECT_TRUE(test_support::WaitUntil(
        [&] {
            TThreadBlockElem bloque(ruta, false, "test");
            return !Ruta_Por_Detallar(*ruta);
        },
        std::chrono::seconds(60), std::chrono::milliseconds(20)))
        << ruta->Get_Tramos_OnRoad()->detallados << " of " << ruta->NumPuntos() - 1 << " legs detailed";
    visor.Stop_Thread_Detallado();
}

// What the pages find when they hear of a data change: whether the current mobile navigates.
struct AvisosNavegacion {
    TVisor_OrvandalDuvari* visor = nullptr;
    std::vector<bool> navegando;
};

void AnotaAviso(void* c, TElementoGPS*, EFlgaDatosModificados) {
    auto* a = static_cast<AvisosNavegacion*>(c);
    a->navegando.push_back(a->visor->MovilActualNavega());
}

// The road route the routing thread found takes the place of the route followed in one step, as the pages see
// it: the program's pages handle a data-change notice at once on the user-interface thread and show or hide the
// next manoeuvre by whether the mobile navigates. The notice of the data rectangle's refresh with the new route
// once came between the end of the old navigation and the start of the new one, so that at every route taken
// over the next manoeuvre went from the screen until the page's next refresh.
TEST_F(DemoNavigation, APageHearingOfARouteTakenOverFindsItNavigated) {
    Ajuste<TintConfig, int> algoritmo(Config().Algorithm_Shortest_Route, 2);
    Ajuste<TboolConfig, bool> automatico(Config().AutoRouting, true);
    TControlFlota* flota = AbreEnElCruce();
    ASSERT_NE(flota, nullptr);
    auto fix = [&] { FixEnElCruce(*flota); };
    ASSERT_TRUE(visor.Navega_A_Lugar(Punto(suya.lon_b, suya.lat_b), "Fontvieille"));
    // From the first fix that navigates (the straight line to the place, then the road route taken over) every
    // notice finds the mobile navigating.
    AvisosNavegacion avisos;
    avisos.visor = &visor;
    visor.CallbacksDevice().datos_modif.Set(&AnotaAviso, &avisos);
    bool navega = false;
    TRuta* ruta = nullptr;
    ASSERT_TRUE(test_support::WaitUntil(
        [&] {
            fix();
            if (!navega) {
                navega = visor.MovilActualNavega();
                avisos.navegando.clear();
            }
            TDatosMovilMovingMap* movil = flota->MovilActual(false);
            ruta = movil != nullptr ? dynamic_cast<TRuta*>(static_cast<TElementoGPS*>(movil->objetivo)) : nullptr;
            return ruta != nullptr && ruta->Get_Tramos_OnRoad() != nullptr;
        },
        std::chrono::seconds(90), std::chrono::milliseconds(20)))
        << "no road route came from the routing thread";
    fix();
    visor.CallbacksDevice().datos_modif.Set(nullptr, nullptr);
    ASSERT_TRUE(navega);
    ASSERT_FALSE(avisos.navegando.empty()) << "the route taken over was told to no page";
    for (size_t i = 0; i < avisos.navegando.size(); ++i)
        EXPECT_TRUE(avisos.navegando[i]) << "notice " << i << " of " << avisos.navegando.size()
                                         << " found the mobile navigating nothing";
}

TEST_F(DemoNavigation, AFailedRoadSearchIsToldToTheUserOnce) {
    Ajuste<TboolConfig, bool> automatico(Config().AutoRouting, true);
    // The navigation start tells that the track log records: only the search's own box is counted here.
    Ajuste<TboolConfig, bool> sin_log(Config().TriplogStartWhenNavigate2, false);
    visor.Carga_AutoOpen1("", kAncho, kAlto, "");
    std::vector<std::string> cajas;
    datos.SetCallbackMessageBox(
        [](void* c, const char* texto, const char*, uint32_t, int, TCallbackOrvan*) {
            static_cast<std::vector<std::string>*>(c)->push_back(texto ? texto : "");
            return 1;
        },
        &cajas);
    auto* flota = dynamic_cast<TControlFlota*>(&datos.Flota());
    ASSERT_NE(flota, nullptr);
    auto fix = [&] { FixEnElCruce(*flota); };
    fix();
    fix();
    // Out at sea, far from every road of the map.
    ASSERT_TRUE(visor.Navega_A_Lugar(Punto(7.5, 43.6), "sea"));
    ASSERT_TRUE(test_support::WaitUntil(
        [&] {
            fix();
            return !cajas.empty();
        },
        std::chrono::seconds(60), std::chrono::milliseconds(20)))
        << "the failed search was not told";
    for (int i = 0; i < 5; ++i)
        fix();
    EXPECT_EQ(cajas.size(), 1u) << "told once";
    EXPECT_FALSE(cajas[0].empty());
    // The straight line to the place stays navigated.
    TDatosMovilMovingMap* movil = flota->MovilActual(false);
    ASSERT_NE(movil, nullptr);
    auto* ruta = dynamic_cast<TRuta*>(static_cast<TElementoGPS*>(movil->objetivo));
    ASSERT_NE(ruta, nullptr);
    EXPECT_EQ(ruta->Get_Tramos_OnRoad(), nullptr);
    datos.SetCallbackMessageBox(nullptr, nullptr);
}

TEST_F(DemoNavigation, TheStreetAtThePositionComesFromTheLoadedMap) {
    visor.Carga_AutoOpen1("", kAncho, kAlto, "");
    ASSERT_EQ(datos.Mapas().NumMapas(), 1);
    const TPuntoCoord albert = Punto(kLonAlbert, kLatAlbert);

    // The data set's address at a place: the street the extract names there.
    std::unique_ptr<TElementoGPS> hallado(datos.Coords_a_Geocode(albert));
    auto* g = dynamic_cast<TGeoCode*>(hallado.get());
    ASSERT_NE(g, nullptr) << "no address on Monaco's map";
    EXPECT_STREQ(g->calle.c_str(), kAlbert);
    EXPECT_LT(g->coord.Distancia(albert, 1), 10.0) << "the street's point lies by the place";
    // Out at sea there is no street (the map's areas may still name the country).
    std::unique_ptr<TElementoGPS> mar(datos.Coords_a_Geocode(Punto(7.5, 43.6)));
    if (auto* m = dynamic_cast<TGeoCode*>(mar.get())) {
        EXPECT_TRUE(m->calle.IsEmpty()) << m->calle.c_str();
    }

    // The own mobile there, with the road magnet on: its street and the address at its position.
    Ajuste<TintConfig, int> iman(Config().OnRoadMagnet_StreetDist, 30);
    auto* flota = dynamic_cast<TControlFlota*>(&datos.Flota());
    ASSERT_NE(flota, nullptr);
    bool cambiado = false;
    for (int i = 0; i < 2; ++i)
        flota->RecibePosicion(0, live_test::Fix(kLonAlbert, kLatAlbert, live_test::kT0 + i), cambiado);
    flota->SetIndiceMovilActual(0);
    TDatosMovilMovingMap* movil = flota->MovilActual(false);
    ASSERT_NE(movil, nullptr);
    EXPECT_TRUE(movil->calle_encontrada);
    // The mobile keeps the map's road flag of its street (the demonstration map sets none).
    EXPECT_EQ(movil->calle_carretera, g->bandera != 0);
    TValCampo v;
    const TParamsRetValCampo params(true, false, 0, 1, 0);
    ASSERT_TRUE(flota->Retorna_Val_Campo_Global2(TEnumCampo(kCampoCalle), v, params));
    EXPECT_STREQ(v.texto.c_str(), kAlbert);
    ASSERT_TRUE(flota->Retorna_Val_Campo_Global2(TEnumCampo(kCampoDireccion), v, params));
    EXPECT_NE(std::string(v.texto.c_str()).find(kAlbert), std::string::npos) << v.texto.c_str();
}

} // namespace
