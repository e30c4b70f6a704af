// Placing points on a road network: previous node, exact node, nodes without links, long edges whose
// nodes lie outside the search box, and the edge preferred over a near node.
#include <gtest/gtest.h>

#include "model/elements/polyline.h"
#include "routing/network/node_records.h"
#include "search_fixture.h"

namespace {

using namespace routing_test;

constexpr float kLimite = 1e-6f; // squared degrees: a box of 0.001 degrees around the point

// Longitude goes first, then latitude, both in degrees.
TPuntoCoord PuntoSnapping(double lon, double lat) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    return p;
}

TEST(Engancha, APointOnItsPreviousNodeStaysWithoutLoadingOtherCells) {
    Escenario e(RedCadena(59, 8, 3, 4));
    TRedMapa& red = e.Red();
    // Taken before the cells are released, so that reading the node's coordinates cannot load a
    // cell between the release and the call under test.
    const TPuntoCoord p = red.PuntoNodo(5);
    red.LiberaCeldas();
    for (const TCeldaRed& c : red.celdas)
        ASSERT_EQ(c.datos, nullptr);
    float limite = kLimite;
    // nodo goes in as the previous node and comes out as the node chosen, or -1 when the point
    // lies on an edge.
    int32_t nodo = 5;
    TPosicionRed pos;
    // A leftover value: Engancha has to put it back to -1 when it settles on a node.
    pos.desde = 3;
    ASSERT_TRUE(red.Engancha(p, limite, false, nodo, pos));
    EXPECT_EQ(nodo, 5);
    EXPECT_EQ(pos.desde, -1);
    // limite goes in as the largest squared distance allowed and comes out as the one found, here
    // practically zero.
    EXPECT_LT(limite, 1e-10f);
    EXPECT_EQ(red.celdas[0].datos, nullptr);
    EXPECT_EQ(red.celdas[2].datos, nullptr);
}

// A straight road of three nodes, an isolated node beside it.
Grafo Carretera() {
    Grafo g;
    g.nodos = {{7.42, 43.73}, {7.44, 43.73}, {7.46, 43.73}, {7.4301, 43.7301}};
    // Node 3 has no edge. It lies 0.0001 degrees north of the road, beside the middle of edge 0-1.
    g.aristas = {{0, 1}, {1, 2}};
    return g;
}

TEST(Engancha, APointExactlyOnANodeTakesTheNodeEvenWithoutTheNodeFlag) {
    Escenario e(RedDeGrafo(Carretera()));
    float limite = kLimite;
    int32_t nodo = -1;
    TPosicionRed pos;
    // The flag is false and there is no previous node, yet a point exactly on a node still gives
    // that node.
    ASSERT_TRUE(e.Red().Engancha(e.Red().PuntoNodo(1), limite, false, nodo, pos));
    EXPECT_EQ(nodo, 1);
    EXPECT_EQ(pos.desde, -1);
}

TEST(Engancha, APointMidwayAlongALongEdgeIsPlacedOnIt) {
    Escenario e(RedDeGrafo(Carretera()));
    // 0.01 degrees from both nodes of the first edge, far outside the 0.001-degree box.
    float limite = kLimite;
    int32_t nodo = -1;
    TPosicionRed pos;
    ASSERT_TRUE(e.Red().Engancha(PuntoSnapping(7.43, 43.73003), limite, false, nodo, pos));
    EXPECT_EQ(nodo, -1);
    EXPECT_EQ(pos.id_tramo, red::kSinGeometria);
    // The edge may be reported in either direction, so its ends are compared as a sorted pair.
    EXPECT_EQ(std::min(pos.desde, pos.hasta), 0);
    EXPECT_EQ(std::max(pos.desde, pos.hasta), 1);
    EXPECT_NEAR(pos.punto.Longitud(), 7.43, 1e-5);
    EXPECT_NEAR(pos.punto.Latitud(), 43.73, 1e-5);
    // The point is 0.00003 degrees north of the road: squared, 9e-10, far below the limit of 1e-6.
    EXPECT_NEAR(limite, 3e-5 * 3e-5, 1e-10);
}

TEST(Engancha, ANodeWithoutLinksIsNeverChosen) {
    Escenario e(RedDeGrafo(Carretera()));
    float limite = kLimite;
    int32_t nodo = -1;
    TPosicionRed pos;
    // The point is exactly on node 3 and the flag allows nodes, so the missing links are what
    // rules it out. The road is 1e-4 degrees away, 1e-8 squared, well within the limit.
    ASSERT_TRUE(e.Red().Engancha(e.Red().PuntoNodo(3), limite, true, nodo, pos));
    EXPECT_NE(nodo, 3);
    EXPECT_EQ(nodo, -1); // on the road beside it
    EXPECT_EQ(std::min(pos.desde, pos.hasta), 0);
}

TEST(Engancha, OneMetreBesideAnEdgeLandsOnTheEdgeWithoutTheNodeFlag) {
    Escenario e(RedDeGrafo(Carretera()));
    const TPuntoCoord n1 = e.Red().PuntoNodo(1);
    // 5 m east of node 1 along the road, 1 m north of it.
    const TPuntoCoord p = PuntoSnapping(n1.Longitud() + 5 * 1.245e-5, n1.Latitud() + 1 * 9e-6);
    // The edge is nearer than the node: about 8e-11 against 4e-9 in squared degrees. The flag
    // makes the node win all the same.
    for (bool acepta : {false, true}) {
        SCOPED_TRACE(acepta);
        // Set again on each turn, because Engancha writes the distance it found into it.
        float limite = kLimite;
        int32_t nodo = -1;
        TPosicionRed pos;
        ASSERT_TRUE(e.Red().Engancha(p, limite, acepta, nodo, pos));
        if (acepta) {
            EXPECT_EQ(nodo, 1);
        } else {
            EXPECT_EQ(nodo, -1);
            // The point is east of node 1, so it belongs to edge 1-2 and not to 0-1.
            EXPECT_EQ(std::min(pos.desde, pos.hasta), 1);
            EXPECT_EQ(std::max(pos.desde, pos.hasta), 2);
            EXPECT_NEAR(pos.punto.Latitud(), n1.Latitud(), 1e-6);
        }
    }
}

TEST(Engancha, NothingWithinTheLimitOrATinyNetworkFails) {
    Escenario e(RedDeGrafo(Carretera()));
    float limite = kLimite;
    int32_t nodo = -1;
    TPosicionRed pos;
    // 0.03 degrees north of the road, thirty times the reach of the limit.
    EXPECT_FALSE(e.Red().Engancha(PuntoSnapping(7.43, 43.76), limite, true, nodo, pos));
    Grafo solo;
    solo.nodos = {{7.43, 43.73}};
    Escenario uno(RedDeGrafo(solo));
    // The point is exactly on the only node, but a network of one node without edges has nowhere
    // to place it.
    EXPECT_FALSE(uno.Red().Engancha(PuntoSnapping(7.43, 43.73), limite, true, nodo, pos));
    // A point that was never given coordinates.
    EXPECT_FALSE(e.Red().Engancha(TPuntoCoord(), limite, true, nodo, pos));
}

TEST(ProyectaEnPolilinea, VerticesThenSegmentFeet) {
    TPolilineaCoords poli;
    poli.puntos = {PuntoSnapping(0, 0), PuntoSnapping(1, 0), PuntoSnapping(1, 1)};
    // The squared distance to beat. It is replaced only when something closer is found.
    double mejor = 10;
    TPuntoCoord cercano;
    float posicion = 0;
    ASSERT_TRUE(TRedMapa::ProyectaEnPolilinea(poli, 0, 2, PuntoSnapping(0.5, 0.1), mejor, cercano, posicion));
    // The foot (0.5, 0) is halfway between points 0 and 1 and is reported as 1.5: the whole part
    // is the index of the segment's later point, the rest the fraction along it. A vertex gives
    // its plain index, as the 2.0 below shows.
    EXPECT_FLOAT_EQ(posicion, 1.5f);
    EXPECT_NEAR(cercano.Longitud(), 0.5, 1e-6);
    // The point is 0.1 from the foot, and 0.1 squared is 0.01.
    EXPECT_NEAR(mejor, 0.01, 1e-7);
    // Nothing closer than the best given: false, best unchanged.
    mejor = 0.001;
    EXPECT_FALSE(TRedMapa::ProyectaEnPolilinea(poli, 0, 2, PuntoSnapping(0.5, 0.1), mejor, cercano, posicion));
    EXPECT_EQ(mejor, 0.001);
    // On a vertex.
    mejor = 10;
    ASSERT_TRUE(TRedMapa::ProyectaEnPolilinea(poli, 0, 2, PuntoSnapping(1, 1), mejor, cercano, posicion));
    EXPECT_FLOAT_EQ(posicion, 2.0f);
}

TEST(TramoPolilinea, CutsBetweenTheNodesAndReportsReversal) {
    Escenario e(RedDeGrafo(Carretera()));
    TPolilineaCoords poli;
    // The polyline runs past both nodes, so the cut has to find them at indices 1 and 3 and not
    // simply take the ends.
    poli.puntos = {PuntoSnapping(7.40, 43.73), PuntoSnapping(7.42, 43.73), PuntoSnapping(7.43, 43.73),
                   PuntoSnapping(7.44, 43.73), PuntoSnapping(7.45, 43.73)};
    int32_t a = 0, b = 0;
    // Starts as true so that the first call has to write false.
    bool invertido = true;
    ASSERT_TRUE(e.Red().TramoPolilinea(poli, PuntoSnapping(7.42, 43.73), PuntoSnapping(7.44, 43.73), a, b, invertido));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);
    EXPECT_FALSE(invertido);
    // With the nodes swapped a and b still come out in rising order; only invertido tells that the
    // road is travelled against the polyline.
    ASSERT_TRUE(e.Red().TramoPolilinea(poli, PuntoSnapping(7.44, 43.73), PuntoSnapping(7.42, 43.73), a, b, invertido));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);
    EXPECT_TRUE(invertido);
    // Both points lie more than 0.7 degrees south of the polyline, so neither end can be matched.
    EXPECT_FALSE(e.Red().TramoPolilinea(poli, PuntoSnapping(7.0, 43.0), PuntoSnapping(7.1, 43.0), a, b, invertido));
}

} // namespace
