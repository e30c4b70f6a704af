// Queries of a decoded cell: the heading rule of the nearest-object search, point objects against
// closer lines, roads only, the point search within its limit and the POI search by layer and name.
#include <gtest/gtest.h>

#include <cmath>

#include "vector_test_maps.h"

using namespace vmaptest;

namespace {

constexpr int32_t kCalleQueries = 0x0100;
constexpr int32_t kCamino = 0x0200;
constexpr int32_t kParque = 0x1400;
constexpr int32_t kCafe = 0x2A00;
constexpr int32_t kBanco = 0x2F00;
constexpr double kSur = M_PI;

// One grid unit is one map unit in these cells (4091 map units over the grid's 2..4093).
class CellQueries : public ::testing::Test {
protected:
    void SetUp() override {
        PonCapas(capas, {{kCalleQueries, 0, 0xFFFFFFFF},
                         {kCamino, 0, 0xFFFFFFFF},
                         {kParque, 0, 0x00FF00},
                         {kCafe, 0, 0},
                         {kBanco, 0, 0}});
    }
    // A cell of the objects with the names given (in object order, for the named ones).
    void Lee(std::vector<orvan_vmap::Objeto> objetos, std::vector<std::string> nombres = {}) {
        orvan_vmap::Celda c = Celda(0, 0, 4091);
        c.objetos = std::move(objetos);
        for (const auto& n : nombres)
            orvan_vmap::AnyadeNombre(c.nombres, n);
        ASSERT_TRUE(Decodifica(d, c, &capas));
    }
    static orvan_vmap::Objeto Carretera(Puntos p, bool unico, uint32_t link) {
        orvan_vmap::Objeto o = Linea(kCalleQueries, std::move(p));
        o.carretera = true;
        o.link = link;
        o.unico = unico;
        return o;
    }
    // Map units of a grid point.
    static double M(int32_t g) { return double(g - 2); }

    TCapasPolilineasMain capas;
    TDibVect d;
};

TEST_F(CellQueries, HeadingRuleOnlyAboveAThousandthOfARadian) {
    // A one-way road digitised south to north 5 units away, a two-way road 20 units away.
    Lee({Carretera({{1005, 500}, {1005, 1500}}, true, 1), Carretera({{1030, 500}, {1030, 1500}}, false, 2)});
    const double x = M(1010), y = M(1000);
    struct Caso {
        double rumbo;
        int32_t esperado;
    } casos[] = {{0.0, 0}, {0.0009, 0}, {kSur, 1}, {0.0, 0}};
    for (const auto& c : casos) {
        const auto r = d.BuscaObjetoCerca(x, y, 100, 1.0f, true, c.rumbo, false);
        EXPECT_EQ(r.objeto, c.esperado) << "heading " << c.rumbo;
    }
    // The one-way road costs about 180 for a southward heading; the two-way road nothing.
    EXPECT_EQ(d.DiferenciaRumbo(180, 0, 0.0f), 180);
    EXPECT_EQ(d.DiferenciaRumbo(180, 1, 0.0f), 0);
    EXPECT_EQ(d.DiferenciaRumbo(0, 1, 0.0f), 0);
}

TEST_F(CellQueries, TwoWayRoadRunningNorthIsFoundWhicheverWayTheHeadingPoints) {
    Lee({Carretera({{1000, 500}, {1000, 1500}}, false, 7)});
    for (double rumbo : {0.0, 0.01, kSur}) {
        const auto r = d.BuscaObjetoCerca(M(1010), M(1000), 100, 1.0f, true, rumbo, false);
        EXPECT_EQ(r.objeto, 0) << rumbo;
        EXPECT_NEAR(r.x, M(1000), 1.0) << rumbo;
        EXPECT_NEAR(r.y, M(1000), 1.0) << rumbo;
    }
    ASSERT_FALSE(d.direcciones.empty());
    EXPECT_DOUBLE_EQ(d.DireccionEn(0, 0.0f), 0.0);
}

TEST_F(CellQueries, PointObjectWithinTwiceTheRadiusBeatsACloserLine) {
    Lee({Linea(kCamino, {{1000, 500}, {1000, 1500}}), Punto(kCafe, 1160, 1000)});
    const auto con = d.BuscaObjetoCerca(M(1010), M(1000), 100, 1.0f, false, 0.0, true);
    EXPECT_EQ(con.objeto, 1);
    EXPECT_EQ(con.posicion, 0.0f);
    const auto sin = d.BuscaObjetoCerca(M(1010), M(1000), 100, 1.0f, false, 0.0, false);
    EXPECT_EQ(sin.objeto, 0);
    // Beyond twice the radius the line wins again.
    Lee({Linea(kCamino, {{1000, 500}, {1000, 1500}}), Punto(kCafe, 1230, 1000)});
    EXPECT_EQ(d.BuscaObjetoCerca(M(1010), M(1000), 100, 1.0f, false, 0.0, true).objeto, 0);
}

TEST_F(CellQueries, RadiiPastTheGridOrNotANumberStillSearch) {
    Lee({Linea(kCamino, {{1000, 500}, {1000, 1500}}), Punto(kCafe, 3000, 3000)});
    const auto grande = d.BuscaObjetoCerca(M(1010), M(1000), 1e6, 1.0f, false, 0.0, true);
    ASSERT_GE(grande.objeto, 0);
    for (double radio : {3.7e19, double(INFINITY), 1e300}) {
        const auto r = d.BuscaObjetoCerca(M(1010), M(1000), radio, 1.0f, false, 0.0, true);
        EXPECT_EQ(r.objeto, grande.objeto) << radio;
        EXPECT_NEAR(r.x, grande.x, 1.0) << radio;
    }
    // Not a number, or below the least, is the least radius: nothing lies within two units of the query.
    for (double radio : {double(NAN), -double(INFINITY), -5.0})
        EXPECT_EQ(d.BuscaObjetoCerca(M(1500), M(2500), radio, 1.0f, false, 0.0, true).objeto, -1) << radio;
}

TEST_F(CellQueries, RoadsOnlyNeverAnswersAreasPointsOrLinesWithoutLink) {
    Lee({Area(kParque, {{900, 900}, {1100, 900}, {1100, 1100}, {900, 1100}}), Linea(kCamino, {{990, 500}, {990, 1500}}),
         Punto(kCafe, 1001, 1001)});
    EXPECT_EQ(d.BuscaObjetoCerca(M(1000), M(1000), 100, 1.0f, true, 0.0, true).objeto, -1);
    // Without the rule the point object wins, and without point objects the line beats the area.
    EXPECT_EQ(d.BuscaObjetoCerca(M(1000), M(1000), 100, 1.0f, false, 0.0, true).objeto, 2);
    EXPECT_EQ(d.BuscaObjetoCerca(M(1000), M(1000), 100, 1.0f, false, 0.0, false).objeto, 1);

    Lee({Area(kParque, {{900, 900}, {1100, 900}, {1100, 1100}, {900, 1100}}), Linea(kCamino, {{990, 500}, {990, 1500}}),
         Carretera({{1050, 500}, {1050, 1500}}, false, 3)});
    EXPECT_EQ(d.BuscaObjetoCerca(M(1000), M(1000), 100, 1.0f, true, 0.0, true).objeto, 2);
}

TEST_F(CellQueries, PointSearchFindsPointsWithin33Units) {
    Lee({Punto(kCafe, 1040, 1000), Punto(kCafe, 1020, 1000), Punto(kBanco, 1000, 1030)});
    int32_t indice = -1;
    float pos = -1;
    ASSERT_TRUE(d.BuscaPuntoCerca(M(1000), M(1000), indice, pos));
    EXPECT_EQ(indice, 1);
    ASSERT_TRUE(d.BuscaPuntoCerca(M(1000), M(1000), indice, pos));
    EXPECT_EQ(indice, 2);
    EXPECT_FALSE(d.BuscaPuntoCerca(M(1000), M(1000), indice, pos));
    EXPECT_EQ(indice, 2);
}

TEST_F(CellQueries, PoiSearchByLayerAndName) {
    Lee({Punto(kCafe, 1010, 1000, 2), Punto(kBanco, 1005, 1000, 2), Punto(kCafe, 1020, 1000, 2),
         Punto(kCafe, 1500, 1000, 2)},
        {"Bar Tabac", "Banque", "Cafe de Paris", "Loin"});
    struct Caso {
        const char* nombre;
        int32_t capa;
        int32_t desde;
        int32_t esperado; // -1: none
    } casos[] = {
        {"", kCafe, -1, 0},
        {"", kCafe, 0, 2},
        {"", kCafe, 2, -1},
        {"", -1, 0, 1},
        {"CAFE DE PARIS", kCafe, -1, 2},
        {"LOIN", kCafe, -1, -1},
        {"BANQUE", kCafe, -1, -1},
    };
    for (const auto& c : casos) {
        int32_t indice = c.desde;
        float pos = -1;
        const bool ok = d.BuscaPOICerca(M(1000), M(1000), indice, pos, 50.0, c.nombre, c.capa);
        EXPECT_EQ(ok, c.esperado >= 0) << c.nombre << " from " << c.desde;
        if (ok) {
            EXPECT_EQ(indice, c.esperado) << c.nombre << " from " << c.desde;
        }
    }
}

} // namespace
