// The list of road links leaving a node: its view position and its clearing.
#include <gtest/gtest.h>

#include "tracks/route_alternatives.h"

namespace {

// Checks that the alternatives at a node offer a view only while the list holds one and the node
// is a valid position, and that clearing the list resets its link count and two of its three
// indices.
TEST(RouteAlternatives, AnEmptyListHasNoViewEvenWithItsNodeSet) {
    TAlternativasRuta a;
    a.nodo.De_Doubles(2.0, 41.0);
    TPuntoCoord centro;
    float altitud = 0.0f, distancia = 0.0f, d = 0.0f;
    bool visible = false;
    EPreferedPosView vista{};
    EXPECT_FALSE(a.GetCoordsView(0, centro, altitud, visible, distancia, vista, 0, d));
    a.alternativas.Inserta(new TAlternativaRuta);
    ASSERT_TRUE(a.GetCoordsView(0, centro, altitud, visible, distancia, vista, 0, d));
    EXPECT_EQ(centro, a.nodo);
    EXPECT_FLOAT_EQ(altitud, -1.0f);
    EXPECT_FLOAT_EQ(distancia, -10.0f);
    EXPECT_TRUE(visible);
    EXPECT_EQ(int(vista), 2);
    // A longitude of 250 lies beyond 180, so the view is refused although the list still has its
    // alternative.
    a.nodo.De_Doubles(250.0, 41.0); // out of range
    EXPECT_FALSE(a.GetCoordsView(0, centro, altitud, visible, distancia, vista, 0, d));
}

TEST(RouteAlternatives, ClearingDestroysTheAlternativesAndKeepsTheThirdIndex) {
    TAlternativasRuta a;
    EXPECT_EQ(a.indice1, -1);
    EXPECT_EQ(a.indice3, -1);
    auto* alt = new TAlternativaRuta;
    EXPECT_STREQ(alt->texto.c_str(), "_!!!");
    // The points give the alternative memory of its own, so the leak check covers its contents
    // too.
    alt->polilinea.puntos.resize(4);
    a.alternativas.Inserta(alt);
    a.alternativas.Inserta(new TAlternativaRuta);
    a.enlaces = 2;
    a.indice1 = 0;
    a.indice2 = 1;
    a.indice3 = 7;
    a.Vacia(); // ASan reports the alternatives if they leak
    EXPECT_EQ(a.alternativas.Count(), 0);
    EXPECT_EQ(a.enlaces, 0);
    EXPECT_EQ(a.indice1, -1);
    EXPECT_EQ(a.indice2, -1);
    EXPECT_EQ(a.indice3, 7);
}

} // namespace
