// Routes calculated as the running program calculates them: the demonstration's start workspace (data/demo's
// "start.cjt", with Monaco's vector map) opened in a viewer, a route to a destination followed by the own
// mobile, and the fixes handed to the viewer, whose live steps (registered by the GPS input) recalculate the
// route on the routing thread over the loaded maps. The route found is compared with routino's between the
// same junctions (tests/data/routing/routino_demo_route.txt, made by make_routino_demo_route.py).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "base/known_folders.h"
#include "gps/live/fleet.h"
#include "gps/live/live_routing.h"
#include "demo_fixture.h"
#include "live_fixtures.h"
#include "maps/map_set.h"
#include "model/dataset/device_data_set.h"
#include "routing/network/map_set_routing.h"
#include "routing/network/router.h"
#include "settings/config.h"
#include "test_support/build_paths.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"
#include "tracks/route.h"
#include "tracks/route_legs.h"
#include "viewer/device_viewer.h"

namespace {

using demo_test::Fuente;
using demo_test::Lee;
using demo_test::LeeRoutino;
using demo_test::Punto;
using demo_test::RutaRoutino;
using live_test::Ajuste;

constexpr int kAncho = 800;
constexpr int kAlto = 480;
// A point of a route on the streets lies on a road of the map: within this many degrees of its network
// (about 5 m).
constexpr double kSobreLaCalle = 5e-5;

class DemoRouting : public ::testing::Test {
protected:
    DemoRouting() : datos(&visor) {}
    void SetUp() override {
        Carga_Tabla_Datums();
        TCarpetasConocidas::Set_this_Path_de_AppData(tmp.Root().c_str());
        test_support::Spit(tmp.Path("start.cjt"), Lee(Fuente("data/demo/start.cjt")));
        visor.SetDatos(&datos);
        visor.Carga_AutoOpen1("", kAncho, kAlto, "");
        ASSERT_EQ(datos.Mapas().NumMapas(), 1) << "the start workspace opens Monaco's map";
        mapas = dynamic_cast<TCjtoCharts*>(&datos.Mapas());
        ASSERT_NE(mapas, nullptr);
        flota = dynamic_cast<TControlFlota*>(&datos.Flota());
        ASSERT_NE(flota, nullptr);
    }
    void TearDown() override {
        visor.Libera_Thread_Arranque();
        TCarpetasConocidas::Set_this_Path_de_AppData("");
    }
    // A fix of the own mobile at the place, one second after the last, handed to the viewer as the
    // real-time reader's message does.
    void Fix(double lon, double lat) {
        bool cambiado = false;
        flota->RecibePosicion(0, live_test::Fix(lon, lat, live_test::kT0 + ++segundos), cambiado);
        flota->SetIndiceMovilActual(0);
        visor.NuevoPuntoGPS(flota->Movil(0), true, false);
    }

    test_support::TempFolder tmp;
    Ajuste<TboolConfig, bool> cargar{Config().Cargar_Ultimos_Objetos, true};
    Ajuste<TboolConfig, bool> centrar{Config().Centrar_Mapas, false};
    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos;
    TCjtoCharts* mapas = nullptr;
    TControlFlota* flota = nullptr;
    int segundos = 0;
};

TEST_F(DemoRouting, ARouteToADestinationIsCalculatedOnTheStreetsOfTheLoadedMap) {
    Ajuste<TintConfig, int> algoritmo(Config().Algorithm_Shortest_Route, 2);
    RutaRoutino suya;
    ASSERT_TRUE(LeeRoutino(suya));

    // The mobile at the start, following a route of two points to the destination.
    Fix(suya.lon_a, suya.lat_a);
    TDatosMovilMovingMap* movil = flota->Movil(0);
    ASSERT_NE(movil, nullptr);
    auto* ruta = new TRuta;
    ruta->Anyade_Punto_Ruta(ruta->Nuevo_Punto(Punto(suya.lon_a, suya.lat_a), "a"));
    ruta->Anyade_Punto_Ruta(ruta->Nuevo_Punto(Punto(suya.lon_b, suya.lat_b), "b"));
    DString error;
    ASSERT_TRUE(datos.Anyade_Objeto(ruta, error)) << error.c_str();
    movil->Ini_Navegacion(ruta, 1);
    ASSERT_EQ(movil->objetivo, ruta);

    // Asked for at the next fix; taken over at a later one, once the routing thread has found it.
    TRoutingVivo::Pide_Recalculo(*movil);
    ASSERT_TRUE(test_support::WaitUntil(
        [&] {
            Fix(suya.lon_a, suya.lat_a);
            return ruta->Get_Tramos_OnRoad() != nullptr;
        },
        std::chrono::seconds(60), std::chrono::milliseconds(20)))
        << "no route came from the routing thread";
    EXPECT_EQ(movil->objetivo, ruta) << "the mobile follows the calculated route";

    // Along the streets: many points, every one on a road of the map, from the start to the destination.
    ASSERT_GT(ruta->NumPuntos(), 10);
    {
        TRouterMapas* rm = RouterDeMapas(*mapas);
        ASSERT_NE(rm, nullptr);
        TCriticalSectionZVKEntra entra(&rm->Bloqueo());
        for (int i = 0; i < ruta->NumPuntos(); ++i) {
            TPuntoEnRed en_red;
            EXPECT_TRUE(SituaEnRed(*mapas, ruta->At(i)->punto, kSobreLaCalle, true, en_red)) << "point " << i;
        }
        rm->router.Routing_LiberaCeldas();
    }
    EXPECT_LT(ruta->At(0)->punto.Distancia(Punto(suya.lon_a, suya.lat_a), 1), 30.0);
    EXPECT_LT(ruta->At(ruta->NumPuntos() - 1)->punto.Distancia(Punto(suya.lon_b, suya.lat_b), 1), 30.0);

    // As long as routino's shortest route between the same junctions, within the road search's tolerance
    // against routino (never shorter; up to 5 % longer, as the graphs differ in places).
    const double km = ruta->Get_Tramos_OnRoad()->Distancia_Total() / 1000.0;
    std::printf("%d points, %.3f km (routino %.3f km)\n", ruta->NumPuntos(), km, suya.km);
    EXPECT_GE(km, 0.99 * suya.km) << km << " km against routino's " << suya.km;
    EXPECT_LE(km, 1.05 * suya.km + 0.02) << km << " km against routino's " << suya.km;
}

} // namespace
