// The search corridor: boxes along a guide line, their raster levels and the grid look-up, over the
// whole globe.
#include <gtest/gtest.h>

#include "routing/search/path_search.h"
#include "routing/search/search_corridor.h"
#include "search_fixture.h"
#include "tracks/route.h"

namespace {

using namespace routing_test;

constexpr double kUnidades = 2147483648.0 / 360.0;

TPuntoCoord PuntoCorridor(double lon, double lat) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    return p;
}

int32_t Fijo(double grados) {
    return int32_t(grados * kUnidades);
}

TEST(Corredor, TwoGuidePointsGiveOneBoxAtLevel4) {
    TCorredorBusqueda c;
    c.Construye({PuntoCorridor(7.40, 43.70), PuntoCorridor(7.45, 43.72)}, {2}, {}, 1e-4f);
    ASSERT_EQ(c.cajas.size(), 1u);
    EXPECT_EQ(c.NivelRaster(0), 4);
    TZonaBusqueda z(Fijo(7.40), Fijo(43.70), Fijo(7.45), Fijo(43.72));
    z.Rasteriza(c);
    int32_t nivel = 0, distancia = 0;
    ASSERT_TRUE(z.Busca(Fijo(7.425), Fijo(43.71), nivel, distancia));
    EXPECT_EQ(nivel, 4);
    // Far outside: no tile (level 8) or an empty cell (level -1).
    EXPECT_FALSE(z.Busca(Fijo(20.0), Fijo(10.0), nivel, distancia));
    EXPECT_EQ(nivel, 8);
    EXPECT_FALSE(z.Busca(Fijo(7.425), Fijo(43.60), nivel, distancia));
    EXPECT_EQ(nivel, -1);
    // One guide point: no box.
    TCorredorBusqueda solo;
    solo.Construye({PuntoCorridor(7.40, 43.70)}, {}, {}, 1e-4f);
    EXPECT_TRUE(solo.cajas.empty());
}

TEST(Corredor, ALongStraightSegmentGetsATenthOfADegreeEachSide) {
    // 30 points so that the 2-degree segment lies away from both ends.
    std::vector<TPuntoCoord> p;
    std::vector<float> longitudes;
    for (int i = 0; i < 15; ++i)
        p.push_back(PuntoCorridor(0.0, 0.01 * i));
    p.push_back(PuntoCorridor(0.0, 2.14));
    for (int i = 1; i < 15; ++i)
        p.push_back(PuntoCorridor(0.0, 2.14 + 0.01 * i));
    for (size_t i = 0; i + 1 < p.size(); ++i)
        longitudes.push_back(float(p[i].Distancia(p[i + 1], 1)));
    TCorredorBusqueda c;
    c.Construye(p, {}, longitudes, 0.0f);
    ASSERT_EQ(c.cajas.size(), 29u);
    const TRectCaja& caja = c.cajas[14];
    EXPECT_NEAR(caja.ancho, 0.2 * kUnidades, 2.0);
    // Plus the longitude correction of 0.14 degrees of latitude.
    EXPECT_NEAR(caja.este - caja.oeste, 0.2 * kUnidades, 10.0);
}

TEST(Corredor, LevelsRasterInOrderAndLevel4Wins) {
    // 39 boxes: the first 15 and the last 4 raster at level 4, the others at their level byte (0).
    std::vector<TPuntoCoord> p;
    for (int i = 0; i < 40; ++i)
        p.push_back(PuntoCorridor(10.0 + 0.01 * i, 10.0));
    std::vector<int8_t> niveles(40, 0);
    TCorredorBusqueda c;
    c.Construye(p, niveles, {}, 0.0f);
    ASSERT_EQ(c.cajas.size(), 39u);
    EXPECT_EQ(c.NivelRaster(14), 4);
    EXPECT_EQ(c.NivelRaster(15), 0);
    EXPECT_EQ(c.NivelRaster(34), 0);
    EXPECT_EQ(c.NivelRaster(35), 4);
    c.niveles[3] = TCorredorBusqueda::kNivelLargo;
    EXPECT_EQ(c.NivelRaster(3), 6);
    TZonaBusqueda z(Fijo(10.0), Fijo(10.0), Fijo(10.39), Fijo(10.0));
    z.Rasteriza(c);
    int32_t nivel = 0, distancia = 0;
    // Box 15 (level 0) overlaps box 14 (level 4) near its start: level 4 wins.
    ASSERT_TRUE(z.Busca(Fijo(10.152), Fijo(10.0), nivel, distancia));
    EXPECT_EQ(nivel, 4);
    ASSERT_TRUE(z.Busca(Fijo(10.205), Fijo(10.0), nivel, distancia));
    EXPECT_EQ(nivel, 0);
}

TEST(Corredor, DistanceIsInGridCellsFromTheStart) {
    TCorredorBusqueda c;
    c.Construye({PuntoCorridor(5.0, 40.0), PuntoCorridor(5.2, 39.9)}, {}, {}, 0.01f);
    const int32_t x0 = Fijo(5.0) + 100, y0 = Fijo(40.0) + 100;
    TZonaBusqueda z(x0, y0, Fijo(5.2), Fijo(39.9));
    z.Rasteriza(c);
    int32_t nivel = 0, distancia = 0;
    ASSERT_TRUE(z.Busca(x0 + 10 * 32768, y0 - 3 * 32768, nivel, distancia));
    EXPECT_EQ(distancia, 13);
}

// The grid covers every longitude: corridors in the Americas and East Asia are found.
TEST(Corredor, CorridorsBeyondNinetyDegreesOfLongitudeAreFound) {
    for (double lon : {-100.0, -179.9, 150.0, 179.9}) {
        SCOPED_TRACE(lon);
        TCorredorBusqueda c;
        c.Construye({PuntoCorridor(lon, 40.0), PuntoCorridor(lon + 0.05, 40.05)}, {}, {}, 1e-4f);
        TZonaBusqueda z(Fijo(lon), Fijo(40.0), Fijo(lon + 0.05), Fijo(40.05));
        EXPECT_GT(z.Rasteriza(c), TZonaBusqueda::kBytesTabla);
        int32_t nivel = 0, distancia = 0;
        EXPECT_TRUE(z.Busca(Fijo(lon + 0.025), Fijo(40.025), nivel, distancia));
        EXPECT_EQ(nivel, 4);
        // The same position across the globe is not in the corridor.
        EXPECT_FALSE(z.Busca(Fijo(lon > 0 ? lon - 180 : lon + 180), Fijo(40.025), nivel, distancia));
    }
}

// A route recalculated along a guide near 100 W and 150 E.
TEST(Corredor, RoutesWithAGuideNearHundredWestAndHundredFiftyEast) {
    AjustesRuta ajustes;
    for (double lon : {-100.1, 150.0}) {
        SCOPED_TRACE(lon);
        Grafo g;
        g.oeste = lon, g.este = lon + 0.1, g.sur = 40.0, g.norte = 40.1;
        g.nodos = {
            {lon + 0.001, 40.001}, {lon + 0.01, 40.05}, {lon + 0.03, 40.05}, {lon + 0.05, 40.05}, {lon + 0.07, 40.05}};
        g.aristas = {{1, 2}, {2, 3}, {3, 4}};
        Escenario e(RedDeGrafo(g));
        TRuta guia;
        for (int n : {1, 2, 3, 4})
            guia.Anyade_Punto_Ruta(guia.Nuevo_Punto(e.Red().PuntoNodo(n), "g"));
        TRuta ruta;
        TPeticionRuta p;
        p.ruta = &ruta;
        p.inicio = e.Red().PuntoNodo(1);
        p.fin = e.Red().PuntoNodo(4);
        TBusquedaRuta b(e.router.get());
        ASSERT_TRUE(Routing_CalculaRuta(b, p, 1e-6, &guia, 0, true)) << p.mensaje.c_str();
        // The straight road's junctions carry no manoeuvre: the detailed route keeps its two ends, and
        // its one leg follows the road over the four nodes.
        ASSERT_EQ(ruta.Count(), 2);
        ASSERT_NE(ruta.Forma_Tramo(0), nullptr);
        EXPECT_GE(ruta.Forma_Tramo(0)->puntos.size(), 4u);
        EXPECT_EQ(b.corredor, nullptr);
    }
}

} // namespace
