// The road search over the set of loaded maps: Monaco's vector map (tests/data/vectormaps/monaco.mpvf,
// made by tests/data/vectormaps/make_fixtures.sh) carries its road network, and legs are snapped and
// searched over the roads of the maps in use, compared with routino on the same extract
// (tests/data/routing/routino_pairs.txt, made by tests/data/routing/make_routino_pairs.py).
#include <GeographicLib/Geodesic.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/known_folders.h"
#include "base/progress_monitor.h"
#include "engine/vectormaps/vector_test_maps.h"
#include "geodesy/datums.h"
#include "maps/map.h"
#include "maps/map_index.h"
#include "maps/map_set.h"
#include "osm_road_network.h"
#include "osm_vector_map.h"
#include "routing/network/map_set_routing.h"
#include "routing/network/vector_map_network.h"
#include "routing/search/path_search.h"
#include "routing/threads/routing_threads.h"
#include "search_fixture.h"
#include "settings/config.h"
#include "test_support/build_paths.h"
#include "test_support/datum_table.h"
#include "test_support/temp_folder.h"
#include "tracks/route.h"
#include "tracks/route_legs.h"
#include "vectormaps/vector_cell_cache.h"
#include "vectormaps/vector_map_fast.h"

namespace {

using routing_test::AjustesRuta;
using routing_test::ParesRoutino;
using routing_test::ParRoutino;

TPuntoCoord Punto(double lon, double lat) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    return p;
}

// The map file opened and added to the set (which then owns it); null with a failure.
TMapa* AbreEnSet(TCjtoCharts& set, const std::string& fichero) {
    auto mapa = std::make_unique<TMapa>(&set);
    DString error;
    if (!mapa->Lee(TStringNomFitx(fichero.c_str()), error, nullptr) || !set.Anyade_Mapa(mapa.get(), error)) {
        ADD_FAILURE() << fichero << ": " << error.c_str();
        return nullptr;
    }
    return mapa.release();
}

class MapSetRouting : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test_support::LoadDatumTable());
        CacheCeldasMPVF::Vacia();
        ASSERT_NE(RouterDeMapas(set), nullptr) << "the routing registers the set's router";
        monaco = Abre(std::string(ORVAN_TEST_DATA) + "/vectormaps/monaco.mpvf");
        ASSERT_NE(monaco, nullptr);
    }
    void TearDown() override { CacheCeldasMPVF::Vacia(); }

    TMapa* Abre(const std::string& fichero) { return AbreEnSet(set, fichero); }

    AjustesRuta ajustes;
    TCjtoCharts set{nullptr};
    TMapa* monaco = nullptr;
};

// A map of one straight two-way road at a latitude between two longitudes, the map covering
// [oeste, este] x [43.70, 43.76]; its network's edge is drawn straight (no road lines in its cell).
// With larga the block carries the same network again as the map's long-distance level.
std::string MapaCarretera(double lon0, double lon1, double lat, double oeste, double este, bool larga = false) {
    routing_test::Grafo g;
    g.oeste = oeste;
    g.este = este;
    g.sur = 43.70;
    g.norte = 43.76;
    // Node 0 stands apart; the road has a node halfway.
    g.nodos = {{oeste + 0.001, 43.701}, {lon0, lat}, {(lon0 + lon1) / 2, lat}, {lon1, lat}};
    g.aristas = {{1, 2}, {2, 3}};
    const orvan_roadnet::Red red = routing_test::RedDeGrafo(g);
    orvan_vmap::Mapa m;
    m.capas = vmaptest::BloqueCapas({{0x0100, 0x303030, 0xFFFFFFFF}});
    m.lon1 = oeste, m.lat1 = g.norte, m.lon2 = este, m.lat2 = g.sur;
    m.borde = {{oeste, g.sur}, {este, g.sur}, {este, g.norte}, {oeste, g.norte}};
    // UTM 32 around Monaco: wider than the border, which bounds the map.
    m.izquierda = 360000, m.arriba = 4860000, m.derecha = 390000, m.abajo = 4830000;
    orvan_vmap::Nivel nv;
    nv.escala = 10;
    nv.celdas.push_back(orvan_vmap::CeldaCodificada(vmaptest::Celda(360000, 4830000, 30000), m.codificacion));
    m.niveles.push_back(nv);
    // Cell positions in the block are absolute: written again where the block lands.
    const std::vector<orvan_roadnet::Red> redes =
        larga ? std::vector<orvan_roadnet::Red>{red, red} : std::vector<orvan_roadnet::Red>{red};
    const std::vector<uint8_t> provisional = orvan_roadnet::EscribeBloque(redes);
    m.red.assign(provisional.begin(), provisional.end());
    const size_t base = orvan_vmap::Fichero(m).find(m.red);
    const std::vector<uint8_t> bloque = orvan_roadnet::EscribeBloque(redes, nullptr, int64_t(base));
    m.red.assign(bloque.begin(), bloque.end());
    return orvan_vmap::Fichero(m);
}

// Sets of hand-made maps, each with one road.
class MapSetRoutingHandMade : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(test_support::LoadDatumTable()); }
    TMapa* Abre(const std::string& bytes) {
        const std::string ruta = tmp.Path("m" + std::to_string(++ficheros) + ".mpvf");
        vmaptest::Escribe(ruta, bytes);
        return AbreEnSet(set, ruta);
    }

    AjustesRuta ajustes;
    test_support::TempFolder tmp;
    int ficheros = 0;
    TCjtoCharts set{nullptr};
};

// Of the maps in use that take a place, a lower one wins only when it snaps closer than 0.9 times the
// best distance so far.
TEST_F(MapSetRoutingHandMade, ALowerMapWinsOnlyWellBelowTheBestSnap) {
    struct Caso {
        double lat_inferior; // the lower map's road; the upper map's lies 0.0005 degrees from the place
        bool gana_inferior;
    };
    for (const Caso& c : {Caso{43.7310, false}, Caso{43.73095, false}, Caso{43.7309, true}, Caso{43.7300, false}}) {
        SCOPED_TRACE(c.lat_inferior);
        TMapa* inferior = Abre(MapaCarretera(7.41, 7.44, c.lat_inferior, 7.40, 7.45));
        TMapa* superior = Abre(MapaCarretera(7.41, 7.44, 43.7300, 7.40, 7.45));
        ASSERT_TRUE(inferior && superior);
        set.Activa_Mapa(superior);
        ASSERT_EQ(set.EnUso().front(), superior);
        TPuntoEnRed r;
        ASSERT_TRUE(SituaEnRed(set, Punto(7.425, 43.7305), kRadioSituaRed, false, r));
        EXPECT_EQ(r.redes, RedesDeMapa(c.gana_inferior ? inferior : superior));
        set.QuitaMapa(superior);
        set.QuitaMapa(inferior);
    }
}

// Start and destination on two maps' networks: they are searched together only when both carry a
// joinable network id (2 or more) of the same family.
TEST_F(MapSetRoutingHandMade, TwoNetworksJoinOnlyWithJoinableIdsOfOneFamily) {
    TMapa* oeste = Abre(MapaCarretera(7.41, 7.44, 43.73, 7.40, 7.45));
    TMapa* este = Abre(MapaCarretera(7.46, 7.49, 43.73, 7.45, 7.50));
    ASSERT_TRUE(oeste && este);
    const DString no_unibles = textos_ruta::Texto("MovingMap", textos_ruta::kRedesNoUnibles);
    struct Caso {
        int32_t id_oeste, familia_oeste, id_este, familia_este;
        bool unibles;
    };
    for (const Caso& c :
         {Caso{0, 0, 0, 0, false}, Caso{1, 5, 3, 5, false}, Caso{2, 5, 3, 6, false}, Caso{2, 5, 3, 5, true}}) {
        SCOPED_TRACE(std::to_string(c.id_oeste) + "/" + std::to_string(c.id_este));
        RedesDeMapa(oeste)->FijaIdRed(c.id_oeste, c.familia_oeste);
        RedesDeMapa(este)->FijaIdRed(c.id_este, c.familia_este);
        Routing_ActualizaRedes(set);
        TRuta ruta;
        TPeticionRuta p;
        p.inicio = Punto(7.42, 43.7302);
        p.fin = Punto(7.47, 43.7302);
        p.ruta = &ruta;
        BuscaTramoVectorial(set, p);
        if (c.unibles)
            EXPECT_STRNE(p.mensaje.c_str(), no_unibles.c_str());
        else
            EXPECT_STREQ(p.mensaje.c_str(), no_unibles.c_str());
    }
}

// With a long-distance level in both networks a request without a route gets the coarse route, and route
// points add up the coarse legs' lengths.
TEST_F(MapSetRoutingHandMade, CoarseRoutesRunOverTheLongDistanceNetworks) {
    TMapa* mapa = Abre(MapaCarretera(7.41, 7.44, 43.73, 7.40, 7.45, true));
    ASSERT_NE(mapa, nullptr);
    ASSERT_TRUE(RedesDeMapa(mapa)->segunda->EsUtilizable());
    const TPuntoCoord a = Punto(7.412, 43.7301), b = Punto(7.438, 43.7301), c = Punto(7.430, 43.7301);
    TPeticionRuta p;
    p.inicio = a;
    p.fin = b;
    ASSERT_TRUE(BuscaTramoVectorial(set, p)) << p.mensaje.c_str();
    std::unique_ptr<TRuta> global(p.ruta);
    ASSERT_NE(global, nullptr);
    EXPECT_GE(global->Count(), 1);

    // Farther than 1000 m: the detailed route is searched along the coarse one.
    TRuta ruta;
    TPeticionRuta q;
    q.inicio = a;
    q.fin = b;
    q.ruta = &ruta;
    ASSERT_TRUE(BuscaTramoVectorial(set, q)) << q.mensaje.c_str();
    ASSERT_NE(ruta.Get_Tramos_OnRoad(), nullptr);
    const double recta = a.Distancia(b, 1);
    EXPECT_NEAR(ruta.Get_Tramos_OnRoad()->Distancia_Total(), recta, 0.05 * recta);

    TPuntosRuta puntos;
    puntos.puntos.resize(2);
    puntos.puntos[0].punto = c;
    puntos.puntos[1].punto = b;
    ASSERT_TRUE(BuscaRutaPuntos(set, puntos, a, -1.0f, nullptr));
    EXPECT_NEAR(puntos.puntos[0].distancia, a.Distancia(c, 1), 0.05 * a.Distancia(c, 1));
    EXPECT_NEAR(puntos.puntos[1].distancia, recta, 0.05 * recta);
    EXPECT_GT(puntos.puntos[0].tiempo, 0);
    EXPECT_GE(puntos.puntos[1].tiempo, puntos.puntos[0].tiempo);
}

// A map whose network is in another datum than the configured one: the places are snapped in the network's
// datum and the route comes back in the configured one, its points and its road shapes.
TEST_F(MapSetRoutingHandMade, ARouteOverANetworkInAnotherDatumComesBackInTheConfiguredDatum) {
    TMapa* mapa = Abre(MapaCarretera(7.41, 7.44, 43.73, 7.40, 7.45));
    ASSERT_NE(mapa, nullptr);
    const int ed50 = DatumIndicePorNombre("European 1950");
    ASSERT_GE(ed50, 0);
    ASSERT_NE(ed50, Indice_Datum_Configurado());
    RedesDeMapa(mapa)->Red(0)->datum_actual = ed50;
    // The road's end nodes as the network holds them (ED50), and where they lie in the configured datum.
    const TPuntoCoord inicio_red = Punto(7.41, 43.73), fin_red = Punto(7.44, 43.73);
    TPuntoCoord inicio = inicio_red, fin = fin_red;
    inicio.Cambia_Sistema(ed50, -1);
    fin.Cambia_Sistema(ed50, -1);
    ASSERT_GT(fin.Distancia(fin_red, 1), 50.0) << "the two datums must differ enough to tell them apart";

    {
        TRuta ruta;
        TPeticionRuta p;
        p.inicio = inicio;
        p.fin = fin;
        p.ruta = &ruta;
        ASSERT_TRUE(BuscaTramoVectorial(set, p)) << p.mensaje.c_str();
        ASSERT_GE(ruta.Count(), 2);
        EXPECT_LT(ruta.At(0)->punto.Distancia(inicio, 1), 5.0);
        EXPECT_LT(ruta.At(ruta.Count() - 1)->punto.Distancia(fin, 1), 5.0);
        for (int k = 0; k < ruta.Count(); ++k) {
            if (TPolilineaCoords* forma = ruta.Forma_Tramo(k)) {
                for (const TPuntoCoord& q : forma->puntos)
                    EXPECT_NEAR(q.Latitud(), inicio.Latitud(), 1e-4) << "leg " << k << " lies on the converted road";
            }
        }
    }
    // A start off the road (about 67 m north of it) is kept where it was given, and joins the road straight.
    TPuntoCoord fuera = Punto(7.415, 43.7306);
    fuera.Cambia_Sistema(ed50, -1);
    TRuta ruta;
    TPeticionRuta p;
    p.inicio = fuera;
    p.fin = fin;
    p.ruta = &ruta;
    ASSERT_TRUE(BuscaTramoVectorial(set, p)) << p.mensaje.c_str();
    ASSERT_GE(ruta.Count(), 3);
    EXPECT_TRUE(p.inicio_fuera);
    EXPECT_LT(ruta.At(0)->punto.Distancia(fuera, 1), 1.0);
    EXPECT_NEAR(ruta.At(1)->punto.Latitud(), inicio.Latitud(), 1e-4) << "the road is joined where it lies";
    EXPECT_LT(ruta.At(ruta.Count() - 1)->punto.Distancia(fin, 1), 5.0);
}

// The road's ends in an ED50 network come back where PROJ puts them on WGS 84
// (tests/data/routing/ed50_road_ends_cs2cs.txt, made by make_datum_fixture.sh): the datum shift of the
// route is the standard one, not only our own conversion run twice.
TEST_F(MapSetRoutingHandMade, ARouteFromAnED50NetworkLandsWhereProjPutsItsNodes) {
    TMapa* mapa = Abre(MapaCarretera(7.41, 7.44, 43.73, 7.40, 7.45));
    ASSERT_NE(mapa, nullptr);
    const int ed50 = DatumIndicePorNombre("European 1950");
    ASSERT_GE(ed50, 0);
    ASSERT_EQ(DatumIndicePorNombre("WGS 84"), Indice_Datum_Configurado()) << "the fixture's target datum";
    RedesDeMapa(mapa)->Red(0)->datum_actual = ed50;
    std::ifstream f(std::string(ORVAN_TEST_DATA) + "/routing/ed50_road_ends_cs2cs.txt");
    ASSERT_TRUE(f.good());
    std::vector<TPuntoCoord> proj;
    for (std::string linea; std::getline(f, linea);) {
        if (linea.empty() || linea[0] == '#') continue;
        std::istringstream in(linea);
        double lon_ed50 = 0, lat_ed50 = 0, lon = 0, lat = 0;
        ASSERT_TRUE(in >> lon_ed50 >> lat_ed50 >> lon >> lat) << linea;
        proj.push_back(Punto(lon, lat));
    }
    ASSERT_EQ(proj.size(), 2u);

    TRuta ruta;
    TPeticionRuta p;
    p.inicio = proj[0];
    p.fin = proj[1];
    p.ruta = &ruta;
    ASSERT_TRUE(BuscaTramoVectorial(set, p)) << p.mensaje.c_str();
    ASSERT_GE(ruta.Count(), 2);
    // The three-parameter shift as PROJ applies it (through the earth's centre) and our Molodensky
    // formulas agree to well under a metre here.
    EXPECT_LT(ruta.At(0)->punto.Distancia(proj[0], 1), 1.0);
    EXPECT_LT(ruta.At(ruta.Count() - 1)->punto.Distancia(proj[1], 1), 1.0);
}

// The statistics of a search stay with the route's on-road legs: the detailed search's nodes (in thousands,
// and whole as the visited nodes), the coarse search's nodes when one ran, the whole time and the phases.
TEST_F(MapSetRoutingHandMade, ASearchLeavesItsStatisticsWithTheRoute) {
    ASSERT_NE(Abre(MapaCarretera(7.41, 7.44, 43.73, 7.40, 7.45, true)), nullptr);
    struct Caso {
        double lon0, lon1;
        bool global; // farther apart than 1000 m: a coarse route first
    };
    for (const Caso& c : {Caso{7.41, 7.44, true}, Caso{7.41, 7.42, false}}) {
        SCOPED_TRACE(c.lon1);
        TRuta ruta;
        TPeticionRuta p;
        p.inicio = Punto(c.lon0, 43.73);
        p.fin = Punto(c.lon1, 43.73);
        p.ruta = &ruta;
        ASSERT_TRUE(BuscaTramoVectorial(set, p)) << p.mensaje.c_str();
        const TTramosOnRoad* t = ruta.Get_Tramos_OnRoad();
        ASSERT_NE(t, nullptr);
        EXPECT_GT(p.iteraciones, 0);
        EXPECT_EQ(t->nodos_visitados, p.iteraciones);
        EXPECT_FLOAT_EQ(t->tiempos_calculo[0], float(p.iteraciones) * 0.001f);
        if (c.global)
            EXPECT_GT(t->tiempos_calculo[1], 0.0f) << "the coarse search's nodes";
        else
            EXPECT_EQ(t->tiempos_calculo[1], 0.0f) << "no coarse search ran";
        EXPECT_GE(t->tiempos_calculo[2], t->tiempos_red0[0]) << "the whole time holds the search's";
        EXPECT_EQ(t->reintentos[0], p.pasadas);
        EXPECT_FLOAT_EQ(t->tiempos_red0[0], float(p.ms_busqueda) * 0.001f);
        EXPECT_FLOAT_EQ(t->tiempos_red0[3], float(p.ms_puntos) * 0.001f);
    }
}

// A route that leads only ahead of its start (automatic routing's virtual route) is laid straight from
// the start onto the road it was snapped to and along the road in the heading: east, the leg runs to the
// road's eastern end; its length is the two geodesics, start to the node ahead and along the road, as
// GeographicLib measures them on the program's sphere of 6371 km (legs are great circles there).
TEST_F(MapSetRoutingHandMade, AStraightLegFollowsTheRoadAheadOfTheStart) {
    ASSERT_NE(Abre(MapaCarretera(7.41, 7.44, 43.73, 7.40, 7.45)), nullptr);
    const TPuntoCoord inicio = Punto(7.413, 43.7302), medio = Punto(7.425, 43.73), este = Punto(7.44, 43.73);
    const GeographicLib::Geodesic esfera(6371000.0, 0.0);
    double a = 0, b = 0;
    esfera.Inverse(43.7302, 7.413, 43.73, 7.425, a);
    esfera.Inverse(43.73, 7.425, 43.73, 7.44, b);

    TRuta ruta;
    ruta.estado = kEstadoHaciaPrimerPunto;
    ruta.Anyade_Punto_Ruta(ruta.Nuevo_Punto(inicio, ""));
    TPeticionRuta p;
    p.inicio = inicio;
    p.fin = inicio;
    p.rumbo = float(M_PI / 2); // east
    p.ruta = &ruta;
    ASSERT_TRUE(BuscaTramoVectorial(set, p)) << p.mensaje.c_str();
    ASSERT_GE(ruta.Count(), 2);
    EXPECT_EQ(ruta.estado, kEstadoHaciaPrimerPunto) << "the route stays a virtual route";
    EXPECT_LT(ruta.At(0)->punto.Distancia(inicio, 1), 0.5);
    EXPECT_EQ(ruta.At(0)->codigo_icono, 401);
    EXPECT_LT(ruta.At(1)->punto.Distancia(este, 1), 0.5);
    TPolilineaCoords* forma = ruta.Forma_Tramo(0);
    ASSERT_NE(forma, nullptr);
    ASSERT_EQ(forma->puntos.size(), 3u) << "the start, the node ahead and the road's end";
    EXPECT_LT(forma->puntos[1].Distancia(medio, 1), 0.5);
    EXPECT_NEAR(forma->Calcula_Longitud(false), a + b, 0.5);
    ASSERT_NE(ruta.Get_Tramos_OnRoad(), nullptr);
    EXPECT_EQ(ruta.Get_Tramos_OnRoad()->Count(), ruta.Count());
    EXPECT_EQ(ruta.At(ruta.Count() - 1)->codigo_icono, 402);

    // West from the same start the road is followed the other way.
    TRuta oeste;
    oeste.estado = kEstadoHaciaPrimerPunto;
    oeste.Anyade_Punto_Ruta(oeste.Nuevo_Punto(inicio, ""));
    p.rumbo = float(3 * M_PI / 2);
    p.ruta = &oeste;
    ASSERT_TRUE(BuscaTramoVectorial(set, p)) << p.mensaje.c_str();
    ASSERT_GE(oeste.Count(), 2);
    ASSERT_NE(oeste.Forma_Tramo(0), nullptr);
    EXPECT_LT(oeste.Forma_Tramo(0)->puntos[1].Distancia(Punto(7.41, 43.73), 1), 0.5) << "the node behind, westwards";
}

// Boulevard des Moulins, then Avenue de la Costa near the casino (both on Monaco's roads).
const TPuntoCoord kMoulins = Punto(7.4288, 43.7410);
const TPuntoCoord kCosta = Punto(7.4262, 43.7392);
// Out at sea, south of the port: inside no map's network.
const TPuntoCoord kMar = Punto(7.4300, 43.7200);

TEST_F(MapSetRouting, MonacosMapCarriesARoadNetworkOfItsOwnRoads) {
    auto* v = dynamic_cast<TMapaVectorialFast*>(monaco->vectorial.get());
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->TieneRedUtilizable());
    TRedesMapa* redes = RedesDeMapa(monaco);
    ASSERT_NE(redes, nullptr);
    EXPECT_GT(redes->principal->num_nodos, 1000);
    EXPECT_FALSE(redes->segunda->EsUtilizable());
    EXPECT_EQ(dynamic_cast<TRedMapaMPVF*>(redes->principal.get())->mapa, v);
    EXPECT_EQ(set.MapaVectorialRouting(), v);
}

TEST_F(MapSetRouting, APlaceSnapsOntoTheNearestRoadOfTheMapsInUse) {
    TPuntoEnRed r;
    ASSERT_TRUE(SituaEnRed(set, kMoulins, kRadioSituaRed, false, r));
    EXPECT_EQ(r.redes, RedesDeMapa(monaco));
    EXPECT_TRUE(r.colocacion.Valida());
    EXPECT_GE(r.distancia, 0.0f);
    EXPECT_LT(r.distancia, kRadioSituaRed);
    TPuntoEnRed fuera;
    EXPECT_FALSE(SituaEnRed(set, kMar, kRadioSituaRed, false, fuera));
    EXPECT_EQ(fuera.redes, nullptr) << "a failed snap writes nothing";
    TPuntoCoord sin_fijar;
    EXPECT_FALSE(SituaEnRed(set, sin_fijar, kRadioSituaRed, false, fuera));
}

TEST_F(MapSetRouting, ALegIsRoutedOverTheMapsOwnRoads) {
    TRuta ruta;
    TPeticionRuta p;
    p.inicio = kMoulins;
    p.fin = kCosta;
    p.ruta = &ruta;
    ASSERT_TRUE(BuscaTramoVectorial(set, p)) << p.mensaje.c_str();
    ASSERT_GE(ruta.Count(), 2);
    TTramosOnRoad* tramos = ruta.Get_Tramos_OnRoad();
    ASSERT_NE(tramos, nullptr);
    const double metros = tramos->Distancia_Total();
    const double recta = kMoulins.Distancia(kCosta, 1);
    EXPECT_GE(metros, recta * 0.95);
    EXPECT_LT(metros, recta * 4);
    EXPECT_LT(ruta.At(0)->punto.Distancia(kMoulins, 1), 100.0);
    EXPECT_LT(ruta.At(ruta.Count() - 1)->punto.Distancia(kCosta, 1), 100.0);
}

TEST_F(MapSetRouting, PointsOffEveryNetworkFailWithTheirTexts) {
    struct Caso {
        const char* nombre;
        TPuntoCoord inicio, fin;
        int texto;
    };
    // Both points are snapped before either answer is looked at: a start off the roads is reported
    // even when the destination is off them too.
    for (const Caso& c : {Caso{"start off", kMar, kCosta, 170}, Caso{"both off", kMar, kMar, 170},
                          Caso{"destination off", kMoulins, kMar, 169}}) {
        SCOPED_TRACE(c.nombre);
        TRuta ruta;
        TPeticionRuta p;
        p.inicio = c.inicio;
        p.fin = c.fin;
        p.ruta = &ruta;
        EXPECT_FALSE(BuscaTramoVectorial(set, p));
        EXPECT_STREQ(p.mensaje.c_str(), textos_ruta::Texto("MovingMap", c.texto).c_str());
        EXPECT_EQ(ruta.Count(), 0) << "the route is left untouched";
    }
}

TEST_F(MapSetRouting, TheShortestRouteSettingBitSwitchesTheHeadingOff) {
    for (const int32_t params : {23, 23 & ~kParamsSinRumbo}) {
        Config().Params_Shortest_Route = params;
        TRuta ruta;
        TPeticionRuta p;
        p.inicio = kMoulins;
        p.fin = kCosta;
        p.ruta = &ruta;
        p.rumbo = 1.0f;
        ASSERT_TRUE(BuscaTramoVectorial(set, p)) << p.mensaje.c_str();
        EXPECT_EQ(p.rumbo, (params & kParamsSinRumbo) ? -1.0f : 1.0f) << params;
    }
}

// Without a long-distance network there is no coarse route to give: the leg answers false with a
// message instead of searching into a route that does not exist, and the route points mark it.
TEST_F(MapSetRouting, ACoarseLegWithoutLongDistanceNetworksFailsAndMarksItsPoint) {
    TPeticionRuta p;
    p.inicio = kMoulins;
    p.fin = kCosta;
    EXPECT_FALSE(BuscaTramoVectorial(set, p));
    EXPECT_EQ(p.ruta, nullptr);
    EXPECT_STREQ(p.mensaje.c_str(), textos_ruta::kSinRedLarga);

    TPuntosRuta puntos;
    puntos.puntos.resize(3);
    puntos.puntos[0].punto = kCosta;
    puntos.puntos[0].tiempo = 77;
    puntos.puntos[1].punto = kMoulins;
    puntos.puntos[2].punto = kCosta;
    puntos.puntos[2].tiempo = 55;
    puntos.primero = 1;
    EXPECT_FALSE(BuscaRutaPuntos(set, puntos, kCosta, -1.0f, nullptr));
    EXPECT_EQ(puntos.puntos[0].tiempo, 77) << "points before the failed leg keep their values";
    EXPECT_EQ(puntos.puntos[1].tiempo, -2);
    EXPECT_EQ(puntos.puntos[2].tiempo, 55) << "later points are not touched";
}

TEST_F(MapSetRouting, AMapLeavingTheSetTakesItsNetworkAwayFromTheRouter) {
    // The blank map drops every map but one and turns that one blank: both leave the router.
    struct Via {
        const char* nombre;
        bool otro; // another map opened after Monaco (the blank map keeps the last map opened)
        void (*quita)(TCjtoCharts& set, TMapa* monaco);
    } vias[] = {
        {"QuitaMapa", false, [](TCjtoCharts& s, TMapa* m) { ASSERT_TRUE(s.QuitaMapa(m)); }},
        {"the blank map, Monaco kept as it", false, [](TCjtoCharts& s, TMapa*) { s.PonMapaEnBlanco(); }},
        {"the blank map, Monaco dropped", true, [](TCjtoCharts& s, TMapa*) { s.PonMapaEnBlanco(); }},
    };
    test_support::TempFolder tmp;
    const std::string otro = tmp.Path("road.mpvf");
    vmaptest::Escribe(otro, MapaCarretera(8.0, 8.05, 43.73, 7.95, 8.1));
    const int maximo_antes = Config().MapsMaxNumber;
    Config().MapsMaxNumber = 0;
    for (const Via& v : vias) {
        SCOPED_TRACE(v.nombre);
        set.Vacia();
        monaco = Abre(std::string(ORVAN_TEST_DATA) + "/vectormaps/monaco.mpvf");
        ASSERT_NE(monaco, nullptr);
        if (v.otro) {
            ASSERT_NE(Abre(otro), nullptr);
        }
        TRuta ruta;
        TPeticionRuta p;
        p.inicio = kMoulins;
        p.fin = kCosta;
        p.ruta = &ruta;
        ASSERT_TRUE(BuscaTramoVectorial(set, p)) << p.mensaje.c_str();
        Routing_ActualizaRedes(set);
        v.quita(set, monaco);
        monaco = nullptr;
        TRuta otra;
        TPeticionRuta q;
        q.inicio = kMoulins;
        q.fin = kCosta;
        q.ruta = &otra;
        EXPECT_FALSE(BuscaTramoVectorial(set, q));
        EXPECT_STREQ(q.mensaje.c_str(), textos_ruta::Texto("MovingMap", 170).c_str());
        Routing_ActualizaRedes(set);
    }
    Config().MapsMaxNumber = maximo_antes;
}

TEST_F(MapSetRouting, TheBlankMapWaitsForARoadSearchInProgress) {
    TRoutingMapasBase* routing = set.RoutingMapas();
    ASSERT_NE(routing, nullptr);
    std::atomic<bool> hecho{false};
    std::thread blanco;
    {
        // A road search holds the routing lock while it reads the maps.
        TCriticalSectionZVKEntra bloqueo(&routing->Bloqueo());
        blanco = std::thread([&] {
            set.PonMapaEnBlanco();
            hecho = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(hecho) << "Monaco's map left while the search read it";
    }
    blanco.join();
    EXPECT_TRUE(hecho);
    monaco = nullptr;
}

// routino's routes over the Monaco extract (routino_pairs.txt, made by make_routino_pairs.py) against our
// legs over the loaded map, whose lengths and times come from the map's drawn roads: both modes, every pair
// routino routes (between junctions, into private estates, across pedestrian zones). The shortest route's
// length lies within 2 % of routino's route measured along its points (the km routino reports run 1 to 9 %
// short of that: it sums whole metres per segment, rounded down). Where a route is routino's own (lengths
// within 0.3 %; Monaco has routes of nearly equal length over other roads) its time lies within 5 % of
// routino's minutes for it at the same speeds. The quickest route follows the fastest cost with its
// road-level bonus, which favours the higher roads: where it takes other roads than routino's (the ratio is
// printed) it is never quicker than the speed steps allow.
TEST_F(MapSetRouting, LegsAgreeWithRoutinoOnMonaco) {
    orvan_roadnet::DatosOsm datos;
    std::string error;
    ASSERT_TRUE(orvan_roadnet::LeeOsm(std::string(ORVAN_TEST_DATA) + "/routing/monaco.osm.gz", datos, error)) << error;
    auto nodo = [&](int64_t id) {
        auto it = std::lower_bound(datos.nodos.begin(), datos.nodos.end(), id,
                                   [](const orvan_roadnet::NodoOsm& n, int64_t v) { return n.id < v; });
        EXPECT_TRUE(it != datos.nodos.end() && it->id == id) << id;
        return Punto(it->lon, it->lat);
    };
    struct Modo {
        const char* nombre;
        int32_t algoritmo;
        std::string ParRoutino::*metros;  // routino's route measured along its points
        std::string ParRoutino::*minutos; // routino's minutes along it
    };
    const Modo modos[] = {{"shortest", 2, &ParRoutino::cortoMetros, &ParRoutino::cortoMinutos},
                          {"quickest", 1, &ParRoutino::rapidoMetros, &ParRoutino::rapidoMinutos}};
    int32_t pares = 0, mismas = 0;
    for (const ParRoutino& par : ParesRoutino()) {
        if (par.corto == "-") continue;
        SCOPED_TRACE(par.linea);
        for (const Modo& m : modos) {
            SCOPED_TRACE(m.nombre);
            Config().Algorithm_Shortest_Route = m.algoritmo;
            TRuta ruta;
            TPeticionRuta p;
            p.inicio = nodo(par.a);
            p.fin = nodo(par.b);
            p.ruta = &ruta;
            ASSERT_TRUE(BuscaTramoVectorial(set, p)) << p.mensaje.c_str();
            TTramosOnRoad* tramos = ruta.Get_Tramos_OnRoad();
            ASSERT_NE(tramos, nullptr);
            const double metros = tramos->Distancia_Total(), minutos = tramos->Tiempo_Total() / 60.0;
            const double suyos = std::stod(par.*m.metros), sus_minutos = std::stod(par.*m.minutos);
            const bool misma = std::fabs(metros - suyos) < 0.003 * suyos;
            std::printf("%lld -> %lld (%s) %s: %.1f m (routino %.1f along, x %.4f) %.3f min (routino %.3f, x %.3f)%s\n",
                        (long long)par.a, (long long)par.b, par.tipo.c_str(), m.nombre, metros, suyos, metros / suyos,
                        minutos, sus_minutos, minutos / sus_minutos, misma ? "" : ", another route");
            if (m.algoritmo == 2) {
                EXPECT_NEAR(metros, suyos, 0.02 * suyos);
            }
            if (misma) {
                EXPECT_NEAR(minutos, sus_minutos, 0.05 * sus_minutos);
                ++mismas;
            } else if (m.algoritmo == 1) {
                EXPECT_GE(minutos, 0.95 * sus_minutos);
            }
        }
        ++pares;
    }
    EXPECT_EQ(pares, 27);
    EXPECT_GE(mismas, 30) << "routes compared in time";
}

// A second place, far from Monaco's latitude: a road at 60 degrees north written by the map writer from a
// synthetic extract, 3 km east along the parallel (where a degree of longitude is half a degree of latitude)
// and then round a quarter circle of 1 km radius drawn by 19 nodes. The route between its ends measures
// the road as mapped: the sum of its segments' geodesic lengths (GeographicLib, WGS 84), within 0.5 %. Its
// first node is the network's first: it was cut off from every road until the writer kept node 0 free.
TEST(MapSetRoutingSecondPlace, ARoadAtSixtyNorthIsMeasuredAlongItsNodes) {
    ASSERT_TRUE(test_support::LoadDatumTable());
    AjustesRuta ajustes;
    test_support::TempFolder tmp;
    std::vector<std::pair<double, double>> nodos; // lon, lat
    const double lat0 = 60.0, lon0 = 10.0;
    const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
    for (int i = 0; i <= 54; ++i) // about 55.8 m apart
        nodos.emplace_back(lon0 + 0.001 * i, lat0);
    // The quarter circle turns from east to north round a centre 1 km north of the straight part's end.
    double lat_c = 0, lon_c = 0, nada = 0;
    wgs84.Direct(lat0, nodos.back().first, 0.0, 1000.0, lat_c, lon_c, nada);
    for (int k = 1; k <= 18; ++k) {
        double lat = 0, lon = 0;
        wgs84.Direct(lat_c, lon_c, 180.0 - 5.0 * k, 1000.0, lat, lon, nada);
        nodos.emplace_back(lon, lat);
    }
    std::ostringstream osm;
    osm.precision(10);
    osm << "<?xml version='1.0' encoding='UTF-8'?>\n<osm version='0.6'>\n"
        << "<bounds minlat='59.99' minlon='9.99' maxlat='60.03' maxlon='10.09'/>\n";
    for (size_t n = 0; n < nodos.size(); ++n)
        osm << "<node id='" << n + 1 << "' lat='" << nodos[n].second << "' lon='" << nodos[n].first << "'/>\n";
    osm << "<way id='1'>";
    for (size_t n = 0; n < nodos.size(); ++n)
        osm << "<nd ref='" << n + 1 << "'/>";
    osm << "<tag k='highway' v='residential'/><tag k='name' v='Sirkelveien'/></way>\n</osm>\n";
    std::ofstream(tmp.Path("sixty.osm")) << osm.str();
    double geodesica = 0;
    for (size_t n = 0; n + 1 < nodos.size(); ++n) {
        double s = 0;
        wgs84.Inverse(nodos[n].second, nodos[n].first, nodos[n + 1].second, nodos[n + 1].first, s);
        geodesica += s;
    }
    orvan_osm::OpcionesMapa op;
    op.capas = std::string(ORVAN_SOURCE_DIR) + "/tools/vectormap/osm_layers.txt";
    op.osm = tmp.Path("sixty.osm");
    op.salida = tmp.Path("sixty.mpvf");
    op.datos = test_support::BuildDataFolder();
    orvan_osm::InformeMapa informe;
    std::string error;
    ASSERT_TRUE(orvan_osm::EscribeMapaOsm(op, informe, error)) << error;
    ASSERT_EQ(informe.nodos_red, nodos.size() + 1) << "every node of the road, after the network's node 0";
    CacheCeldasMPVF::Vacia();
    {
        TCjtoCharts set(nullptr);
        ASSERT_NE(AbreEnSet(set, op.salida), nullptr);
        for (int algoritmo : {1, 2}) {
            SCOPED_TRACE(algoritmo);
            Config().Algorithm_Shortest_Route = algoritmo;
            TRuta ruta;
            TPeticionRuta p;
            p.inicio = Punto(nodos.front().first, nodos.front().second);
            p.fin = Punto(nodos.back().first, nodos.back().second);
            p.ruta = &ruta;
            ASSERT_TRUE(BuscaTramoVectorial(set, p)) << p.mensaje.c_str();
            TTramosOnRoad* tramos = ruta.Get_Tramos_OnRoad();
            ASSERT_NE(tramos, nullptr);
            const double metros = tramos->Distancia_Total();
            std::printf("60 N: %.1f m, geodesic %.1f m (x %.4f)\n", metros, geodesica, metros / geodesica);
            EXPECT_NEAR(metros, geodesica, 0.005 * geodesica);
            EXPECT_NEAR(tramos->Tiempo_Total(), metros / (50 / 3.6), 0.01 * metros / (50 / 3.6));
        }
    }
    CacheCeldasMPVF::Vacia();
}

// The data set's map opening as a test sees it: whether another thread could take the routing lock
// while the map opened, then the map read and added to the set.
struct AperturaVista {
    TCjtoCharts* set = nullptr;
    int aperturas = 0;
    bool bloqueo_libre = false;
};

TElementoGPS* AbreMirandoElBloqueo(void* contexto, const TStringNomFitx& fichero, const char* /*opciones*/) {
    auto* a = static_cast<AperturaVista*>(contexto);
    TCriticalSectionZVK& bloqueo = a->set->RoutingMapas()->Bloqueo();
    bool libre = false;
    std::thread otro([&] {
        if (bloqueo.TryEntra()) {
            libre = true;
            bloqueo.Sale();
        }
    });
    otro.join();
    a->bloqueo_libre = libre;
    ++a->aperturas;
    auto mapa = std::make_unique<TMapa>(a->set);
    DString error;
    if (!mapa->Lee(fichero, error, nullptr) || !a->set->Anyade_Mapa(mapa.get(), error)) return nullptr;
    return mapa.release();
}

// With no map loaded, a leg opens the map of its place from the map index, before it takes the routing
// lock (the opening adds to the set, which takes that lock from whatever thread opens), and is then
// routed on it.
TEST(MapSetRoutingIndex, ALegOpensTheMapOfItsPlaceFromTheIndexOutsideTheRoutingLock) {
    ASSERT_TRUE(test_support::LoadDatumTable());
    AjustesRuta ajustes;
    test_support::TempFolder tmp;
    test_support::ScopedEnv home("ORVAN_HOME", tmp.Path("home"));
    TCarpetasConocidas::DeleteGlobals();
    TCarpetasConocidas::Set_this_Path_de_AppData("");
    TStringNomFitx ini("gps.ini");
    ASSERT_TRUE(TCarpetasConocidas::Set_Path_AppData(ini));
    std::filesystem::create_directories(tmp.Path("mapas"));
    std::filesystem::copy_file(std::string(ORVAN_TEST_DATA) + "/vectormaps/monaco.mpvf", tmp.Path("mapas/monaco.mpvf"));
    TConfig& c = Config();
    const DString maps_antes = c.Maps2.texto.d_str();
    c.Maps2.texto = tmp.Path("mapas").c_str();
    c.Maps2.Parse(true);
    CacheCeldasMPVF::Vacia();
    {
        TIndiceMapas indice(nullptr);
        TMonitorProc monitor;
        indice.Carga(&monitor, false);
        ASSERT_GE(indice.NumMapas(), 1);
        TCjtoCharts set(nullptr);
        set.indice = &indice;
        AperturaVista vista;
        vista.set = &set;
        set.SetAbreFichero(AbreMirandoElBloqueo, &vista);
        ASSERT_EQ(set.NumMapas(), 0);
        TRuta ruta;
        TPeticionRuta p;
        p.inicio = kMoulins;
        p.fin = kCosta;
        p.ruta = &ruta;
        EXPECT_TRUE(BuscaTramoVectorial(set, p)) << p.mensaje.c_str();
        EXPECT_EQ(vista.aperturas, 1) << "the destination finds the map the start opened";
        EXPECT_TRUE(vista.bloqueo_libre);
        EXPECT_EQ(set.NumMapas(), 1);
        EXPECT_GE(ruta.Count(), 2);
    }
    CacheCeldasMPVF::Vacia();
    c.Maps2.texto = maps_antes.c_str();
    c.Maps2.Parse(true);
    TCarpetasConocidas::DeleteGlobals();
}

} // namespace
