// Lane advice from the map to the manoeuvre: the map writer's lane codes of "turn:lanes" values, the lanes
// guidance marks for a turn, and a made-up crossroads (tests/data/vectormaps/lanes_town.osm) written by the
// map writer, read back and routed through, each turn's point carrying its street and its lanes.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "geodesy/datums.h"
#include "maps/map.h"
#include "maps/map_set.h"
#include "model/elements/polyline.h"
#include "osm_road_network.h"
#include "osm_vector_map.h"
#include "routing/guidance/lanes.h"
#include "routing/guidance/manoeuvres.h"
#include "routing/network/map_set_routing.h"
#include "routing/network/node_records.h"
#include "routing/network/road_network.h"
#include "routing/network/vector_map_network.h"
#include "search_fixture.h"
#include "settings/config.h"
#include "test_support/build_paths.h"
#include "test_support/datum_table.h"
#include "test_support/temp_folder.h"
#include "tracks/route.h"
#include "tracks/route_legs.h"
#include "vectormaps/vector_cell_cache.h"
#include "vectormaps/vector_map_fast.h"
#include "waypoints/waypoint.h"

namespace {

TEST(LaneCodes, TurnLanesValuesBecomeOneCellPerLane) {
    const struct {
        const char* turn_lanes;
        int32_t lanes;
        const char* codigo;
    } casos[] = {
        {"left|through|through;right", 0, "1e1a1ad1"},
        {"left|through|through;right", 3, "1e1a1ad1"},
        {"slight_left|slight_right|sharp_left|sharp_right|reverse", 0, "1c1b1g1f1h1"},
        {"merge_to_left|through|merge_to_right", 0, "1j1a1i1"},
        {"left||none|right", 0, "1e1k1k1d1"},    // empty and "none": lanes without arrows
        {" left ; through |right", 0, "1ea1d1"}, // blanks around values
        {"left;left|right", 0, "1e1d1"},         // an arrow once per lane
        {"left|sideways|right", 0, "1e1k1d1"},   // an unknown value is left out of its lane
        {"left|through", 3, ""},                 // the lane count disagrees
        {"none|none", 0, ""},                    // no arrow: no advice
        {"sideways|up", 0, ""},                  // nothing known
        {"", 0, ""},
        {"Left|THROUGH", 0, ""},                                         // values are lower case
        {"|||||||||||||||left", 0, "1k1k1k1k1k1k1k1k1k1k1k1k1k1k1k1e1"}, // 16 lanes
        {"||||||||||||||||left", 0, ""},                                 // 17: too many
        {"left|\xC3\xA9|right#1A", 0, "1e1k1k1"},                        // other bytes never reach the code
    };
    for (const auto& c : casos)
        EXPECT_EQ(orvan_roadnet::CodigoCarriles(c.turn_lanes, c.lanes), c.codigo) << c.turn_lanes << " " << c.lanes;
}

TEST(LaneAdvice, AManoeuvreMarksTheLanesThatLeadThere) {
    using namespace maniobra;
    const struct {
        const char* turn_lanes;
        int codigo;
        const char* marcado;
    } casos[] = {
        {"left|through|through;right", kIzquierda, "1E1a1ad1"},
        {"left|through|through;right", kDerecha, "1e1a1Da1"}, // the arrow that leads there first
        {"left|through|through;right", kRecto, "1e1A1Ad1"},
        {"left;through|right", kIzquierda, "1Ea1d1"},
        {"slight_left|through|slight_right", kDerecha, "1c1a1B1"}, // the nearest degree on the side
        {"sharp_left|left|through", kIzquierdaFuerte, "1G1e1a1"},  // its own degree first
        {"left|through|right", kDerechaSuave, "1e1a1D1"},
        {"left|none|right", kRecto, "1e1K1d1"}, // no straight arrow: the bare lanes
        {"left|through", kDerecha, ""},         // no lane leads there
        {"left|through|right", kSalidaAutopistaDerecha, "1e1a1D1"},
        {"through|through|slight_right", kSigueAutopistaDerecha, "1a1a1B1"},
        {"merge_to_left|through", kIzquierda, ""}, // a lane that ends leads nowhere
        {"reverse;left|through", kIzquierda, "1Eh1a1"},
        {"left|through|right", kEntradaRotonda, ""}, // not shown with lanes
        {"left|through|right", kFin, ""},
    };
    for (const auto& c : casos) {
        const std::string codigo = orvan_roadnet::CodigoCarriles(c.turn_lanes);
        EXPECT_EQ(Routing_MarcaCarriles(codigo, c.codigo), c.marcado) << c.turn_lanes << " " << c.codigo;
    }
    // What is not a lane code marks nothing.
    for (const char* malo : {"", "e1a", "1e2a", "1E1a1", "1e#1a", "1e 1a"})
        EXPECT_EQ(Routing_MarcaCarriles(malo, kIzquierda), "") << malo;
}

TPuntoCoord CarrilLugar(double lon, double lat) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    return p;
}

// The crossroads' map written by the map writer into a temporary folder and opened in a map set.
class LanesTown : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test_support::LoadDatumTable());
        orvan_osm::OpcionesMapa op;
        op.capas = std::string(ORVAN_SOURCE_DIR) + "/tools/vectormap/osm_layers.txt";
        op.osm = std::string(ORVAN_TEST_DATA) + "/vectormaps/lanes_town.osm";
        op.salida = tmp.Path("lanes_town.mpvf");
        op.datos = test_support::BuildDataFolder();
        orvan_osm::InformeMapa informe;
        std::string error;
        ASSERT_TRUE(orvan_osm::EscribeMapaOsm(op, informe, error)) << error;
        CacheCeldasMPVF::Vacia();
        auto mapa = std::make_unique<TMapa>(&set);
        DString e;
        ASSERT_TRUE(mapa->Lee(TStringNomFitx(op.salida.c_str()), e, nullptr)) << e.c_str();
        ASSERT_TRUE(set.Anyade_Mapa(mapa.get(), e)) << e.c_str();
        mapa.release();
    }
    void TearDown() override { CacheCeldasMPVF::Vacia(); }

    // The route between two ends of the crossroads' arms, detailed.
    std::unique_ptr<TRuta> Ruta(const TPuntoCoord& desde, const TPuntoCoord& hasta) {
        auto ruta = std::make_unique<TRuta>();
        TPeticionRuta p;
        p.inicio = desde;
        p.fin = hasta;
        p.ruta = ruta.get();
        EXPECT_TRUE(BuscaTramoVectorial(set, p)) << p.mensaje.c_str();
        return ruta;
    }

    routing_test::AjustesRuta ajustes;
    test_support::TempFolder tmp;
    TCjtoCharts set{nullptr};
    // The arms' far ends.
    const TPuntoCoord sur = CarrilLugar(-3.7, 40.4173), oeste = CarrilLugar(-3.70353, 40.42),
                      norte = CarrilLugar(-3.7, 40.4227), este = CarrilLugar(-3.69647, 40.42);
};

TEST_F(LanesTown, TheWrittenNetworkHoldsEachApproachsLanesOnTheLinkItArrivesBy) {
    TMapaVectorialFast mapa;
    DString e;
    TPolilineaCoords borde;
    ASSERT_TRUE(mapa.Lee_Cabecera(TStringNomFitx(tmp.Path("lanes_town.mpvf").c_str()), e, nullptr, borde, false))
        << e.c_str();
    auto* redes = dynamic_cast<TRedesMapa*>(mapa.redes.get());
    ASSERT_NE(redes, nullptr);
    TRedMapa* red = redes->Red(0);
    ASSERT_NE(red, nullptr);
    ASSERT_TRUE(red->ActivaNombres(true));
    // Every link of every node: the lane codes found, keyed by the road the link follows.
    std::map<std::string, std::string> carriles;
    int entradas = 0;
    for (int32_t n = 1; n < red->num_nodos; ++n) {
        const uint8_t* tramos = nullptr;
        const uint8_t* r = red->Nodo(n, &tramos);
        ASSERT_NE(r, nullptr);
        for (int32_t l = 0; l < red::NumEnlaces(r); ++l) {
            const DString c = red->CarrilesEnlace(n, l);
            EXPECT_STRNE(red->NombreCalle(n, l).c_str(), "") << "every road here has a name, never its lanes";
            EXPECT_EQ(std::string(red->NombreCalle(n, l).c_str()).find('#'), std::string::npos);
            if (c.IsEmpty()) continue;
            ++entradas;
            EXPECT_EQ(red::NumEnlaces(r), 4) << "only at the crossroads";
            carriles[red->NombreCalle(n, l).c_str()] = c.c_str();
        }
    }
    EXPECT_EQ(entradas, 3);
    const std::map<std::string, std::string> esperado = {
        {"Avenida del Sur", "1e1a1ad1"}, {"Calle Mayor", "1ea1d1"}, {"Calle del Norte", "1ae1d1"}};
    EXPECT_EQ(carriles, esperado) << "the east arm's lane count disagrees with its lanes: none";
}

TEST_F(LanesTown, EachTurnCarriesItsStreetAndTheLanesThatLeadThere) {
    using namespace maniobra;
    const struct {
        const char* nombre;
        TPuntoCoord desde, hasta;
        int codigo;
        const char* descripcion; // street (as a plain signpost part), "#", lanes
    } casos[] = {
        {"south to west", sur, oeste, kIzquierda, "1Calle Mayor#1E1a1ad1"},
        {"south to east", sur, este, kDerecha, "1Calle del Este#1e1a1Da1"},
        {"west to south", oeste, sur, kDerecha, "Avenida del Sur#1ea1D1"},
        {"north to east", norte, este, kIzquierda, "1Calle del Este#1Ea1d1"},
        {"north to west", norte, oeste, kDerecha, "1Calle Mayor#1ae1D1"},
        {"east to south", este, sur, kIzquierda, "Avenida del Sur"}, // lanes that disagree: none
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        std::unique_ptr<TRuta> ruta = Ruta(c.desde, c.hasta);
        int giros = 0;
        for (int p = 1; p + 1 < ruta->Count(); ++p) {
            const TBaliza* b = ruta->At(p);
            if (b->codigo_icono % kMarcaFlecha == kPuntoIntermedio) continue;
            ++giros;
            EXPECT_EQ(b->codigo_icono % kMarcaFlecha, c.codigo);
            EXPECT_STREQ(b->GetSubString(TBaliza::kDescripcion).c_str(), c.descripcion);
        }
        EXPECT_EQ(giros, 1) << "the crossroads is the route's only manoeuvre";
    }
    // Straight across, the crossroads needs no instruction: no point carries lanes.
    std::unique_ptr<TRuta> recta = Ruta(oeste, este);
    for (int p = 0; p < recta->Count(); ++p)
        EXPECT_EQ(std::string(recta->At(p)->GetSubString(TBaliza::kDescripcion).c_str()).find('#'), std::string::npos);
}

} // namespace
