// The engine interface's route planner over the demonstration's start workspace (data/demo's "start.cjt",
// with Monaco's vector map): itinerary legs searched one after the other on the planner's routing thread,
// summed from the start, the first unreachable stop marked failed and the rest left unset; a road route
// between two places; a cancel. The leg between routino's two junctions is compared with routino's length
// (tests/data/routing/routino_demo_route.txt).
// The cases are DISABLED_ until they have been run once: drop the prefix to run them.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/known_folders.h"
#include "gps/live/route_planner.h"
#include "live_fixtures.h"
#include "maps/map_set.h"
#include "model/dataset/device_data_set.h"
#include "gps/gps_hooks.h"
#include "model/dataset/geocode_results.h"
#include "routing/search/route_building.h"
#include "settings/config.h"
#include "test_support/build_paths.h"
#include "test_support/temp_folder.h"
#include "test_support/wait_until.h"
#include "tracks/route.h"
#include "tracks/route_legs.h"
#include "viewer/device_viewer.h"

namespace {

using live_test::Ajuste;

TPuntoCoord Punto(double lon, double lat) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    return p;
}

std::string Lee(const std::string& f) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// routino's two junctions and its shortest route's length (km).
bool LeeRoutino(double& lon_a, double& lat_a, double& lon_b, double& lat_b, double& km) {
    std::ifstream f(std::string(ORVAN_TEST_DATA) + "/routing/routino_demo_route.txt");
    std::string linea;
    while (std::getline(f, linea)) {
        if (linea.empty() || linea[0] == '#') continue;
        std::istringstream in(linea);
        long long a = 0, b = 0;
        in >> a >> lon_a >> lat_a >> b >> lon_b >> lat_b >> km;
        return bool(in);
    }
    return false;
}

class RoutePlanner : public ::testing::Test {
protected:
    RoutePlanner() : datos(&visor) {}
    void SetUp() override {
        Carga_Tabla_Datums();
        TCarpetasConocidas::Set_this_Path_de_AppData(tmp.Root().c_str());
        test_support::Spit(tmp.Path("start.cjt"),
                           Lee(std::string(test_support::SourceFolder()) + "/data/demo/start.cjt"));
        visor.SetDatos(&datos);
        visor.Carga_AutoOpen1("", 800, 480, "");
        mapas = dynamic_cast<TCjtoCharts*>(&datos.Mapas());
        ASSERT_NE(mapas, nullptr);
        ASSERT_EQ(datos.Mapas().NumMapas(), 1) << "the start workspace opens Monaco's map";
        static TCjtoCharts* actual = nullptr;
        actual = mapas;
        planificador = std::make_unique<TPlanificadorRutasMapas>([] { return actual; });
        ASSERT_TRUE(LeeRoutino(lon_a, lat_a, lon_b, lat_b, km));
    }
    void TearDown() override {
        planificador.reset();
        visor.Libera_Thread_Arranque();
        TCarpetasConocidas::Set_this_Path_de_AppData("");
    }
    bool EsperaFin() {
        return test_support::WaitUntil([&] { return !planificador->Ocupado(); }, std::chrono::seconds(60),
                                       std::chrono::milliseconds(20));
    }

    test_support::TempFolder tmp;
    Ajuste<TboolConfig, bool> cargar{Config().Cargar_Ultimos_Objetos, true};
    Ajuste<TboolConfig, bool> centrar{Config().Centrar_Mapas, false};
    TVisor_OrvandalDuvari visor;
    TDatos_Orvandal_Duvari datos;
    TCjtoCharts* mapas = nullptr;
    std::unique_ptr<TPlanificadorRutasMapas> planificador;
    double lon_a = 0, lat_a = 0, lon_b = 0, lat_b = 0, km = 0;
};

TEST_F(RoutePlanner, LegsAreSummedFromTheStartAndTheFirstUnreachableStopFails) {
    // Out at sea, kilometres from any road of the map: no leg reaches it.
    const TPuntoCoord mar = Punto(7.50, 43.70);
    const std::vector<TPuntoCoord> paradas = {Punto(lon_b, lat_b), Punto(lon_a, lat_a), mar, Punto(lon_b, lat_b)};
    planificador->IniciaItinerario(Punto(lon_a, lat_a), paradas);
    std::vector<TTramoItinerario> t = planificador->Tramos();
    ASSERT_EQ(t.size(), paradas.size()) << "one leg per stop from the start";
    ASSERT_TRUE(test_support::WaitUntil(
        [&] {
            t = planificador->Tramos();
            return t[2].tiempo == TTramoItinerario::kFallido;
        },
        std::chrono::seconds(60), std::chrono::milliseconds(20)))
        << "the leg to the sea never failed";
    ASSERT_TRUE(EsperaFin());
    t = planificador->Tramos();
    EXPECT_NEAR(t[0].distancia, km * 1000.0, 0.1 * km * 1000.0) << "routino's length between the junctions";
    EXPECT_GT(t[0].tiempo, 0);
    EXPECT_GT(t[1].distancia, t[0].distancia) << "summed from the start";
    EXPECT_GE(t[1].tiempo, t[0].tiempo);
    EXPECT_EQ(t[3].tiempo, TTramoItinerario::kSinCalcular) << "the calculation stops at the failed leg";
}

TEST_F(RoutePlanner, ARoadRouteReplacesTheStraightLine) {
    TRuta ruta;
    ruta.SetNombre(TStringNomFitx("Planned.rte"));
    ruta.Anyade_Punto_Ruta(ruta.Nuevo_Punto(Punto(lon_a, lat_a), "a"));
    ruta.Anyade_Punto_Ruta(ruta.Nuevo_Punto(Punto(lon_b, lat_b), "b"));
    ASSERT_TRUE(planificador->RutaPorCarretera(ruta));
    ASSERT_NE(ruta.Get_Tramos_OnRoad(), nullptr);
    EXPECT_NEAR(ruta.Get_Tramos_OnRoad()->Distancia_Total(), km * 1000.0, 0.1 * km * 1000.0);
    EXPECT_STREQ(ruta.Nombre().c_str(), "Planned.rte");

    TRuta mar;
    mar.Anyade_Punto_Ruta(mar.Nuevo_Punto(Punto(lon_a, lat_a), "a"));
    mar.Anyade_Punto_Ruta(mar.Nuevo_Punto(Punto(7.50, 43.70), "sea"));
    EXPECT_FALSE(planificador->RutaPorCarretera(mar));
    EXPECT_EQ(mar.Count(), 2) << "a route without a road route stays as it was";
}

TEST_F(RoutePlanner, ANewRequestOrACancelDropsTheOldResults) {
    std::vector<TPuntoCoord> paradas(6, Punto(lon_b, lat_b));
    planificador->IniciaItinerario(Punto(lon_a, lat_a), paradas);
    planificador->CancelaItinerario();
    // The thread may still take up the request it was woken for; whatever it finds is dropped.
    ASSERT_TRUE(EsperaFin());
    for (const TTramoItinerario& t : planificador->Tramos())
        EXPECT_EQ(t.tiempo, TTramoItinerario::kSinCalcular);
    planificador->IniciaItinerario(Punto(lon_a, lat_a), {Punto(lon_b, lat_b)});
    ASSERT_TRUE(test_support::WaitUntil([&] { return planificador->Tramos()[0].tiempo >= 0; }, std::chrono::seconds(60),
                                        std::chrono::milliseconds(20)));
    EXPECT_EQ(planificador->Tramos().size(), 1u);
    planificador->IniciaItinerario(Punto(lon_a, lat_a), {});
    EXPECT_TRUE(planificador->Tramos().empty());
}

} // namespace

// The calculation between two places hands its kind and value to the road search: the route's end takes the
// kind as its code, and the value is how many legs are laid on the roads at once.
TEST_F(RoutePlanner, TheCalculationsKindAndValueShapeTheRoadRoute) {
    RegistraHooksGps();
    struct Caso {
        int32_t valor, tipo;
        int16_t codigo_fin;
    };
    const Caso casos[] = {{20, 0, codigos_ruta::kFin}, {1, 1700, 1700}};
    int puntos[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const Caso& c = casos[i];
        TGeoCode a, b;
        a.coord = Punto(lon_a, lat_a);
        b.coord = Punto(lon_b, lat_b);
        TRuta ruta;
        ASSERT_TRUE(visor.Calcula_Ruta_Geocodes(a, b, &ruta, c.valor, c.tipo, -1, false)) << c.tipo;
        ASSERT_NE(ruta.Get_Tramos_OnRoad(), nullptr);
        ASSERT_GT(ruta.Count(), 3);
        EXPECT_EQ(ruta.At(ruta.Count() - 1)->codigo_icono, c.codigo_fin) << c.tipo;
        puntos[i] = ruta.Count();
    }
    // Detailing joins the points of a leg's junctions that make one manoeuvre: the route detailed one leg
    // at a time keeps more of them.
    EXPECT_GT(puntos[1], puntos[0]) << "one leg detailed at once, not twenty";
}

TEST_F(RoutePlanner, ASimulationDrivesTheRoadRouteBetweenTwoPlaces) {
    // The viewer's simulation searches through the road search the GPS input registers.
    RegistraHooksGps();
    Ajuste<TstringConfig, const char*> inicios{Config().Simulator_Starts, ""};
    Ajuste<TstringConfig, const char*> fines{Config().Simulator_Ends, ""};
    TGeoCode a, b;
    a.nombre = "a";
    a.coord = Punto(lon_a, lat_a);
    b.nombre = "b";
    b.coord = Punto(lon_b, lat_b);
    TRuta* ruta = visor.Simula_Ruta(a, b, false, true, false);
    ASSERT_NE(ruta, nullptr);
    ASSERT_NE(ruta->Get_Tramos_OnRoad(), nullptr) << "the road route, not a straight line";
    EXPECT_NEAR(ruta->Get_Tramos_OnRoad()->Distancia_Total(), km * 1000.0, 0.1 * km * 1000.0);
    EXPECT_EQ(datos.replay.elemento, static_cast<TElementoGPS*>(ruta));
    EXPECT_GT(ruta->At(ruta->Count() - 1)->tiempo, ruta->At(0)->tiempo) << "timed along the road for the replay";
    visor.Para_Reproduccion();

    // Out at sea there is no road: no route stays.
    b.coord = Punto(7.50, 43.70);
    EXPECT_EQ(visor.Simula_Ruta(a, b, false, true, false), nullptr);
    for (int i = 0; i < datos.Rutas().Count(); ++i)
        EXPECT_STRNE(datos.Rutas()[i]->Nombre().c_str(), TVisor_Orvandal_Comun::kRutaSimulador);
}
