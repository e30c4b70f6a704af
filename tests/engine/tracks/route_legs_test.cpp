// The on-road legs of a route: appending with the speed floor, the reversal with its shift, merging,
// the cached total, the statistics as fields with their fixed names, and lists that do not own their legs.
#include <gtest/gtest.h>

#include <memory>

#include "model/fields/field_catalogue.h"
#include "model/elements/polyline.h"
#include "tracks/route_legs.h"

namespace {

// The floor lifts 0.5 m/s to 1 m/s, so the first leg takes 120 / 1 = 120 s. The second keeps its
// 25 m/s and takes 1000 / 25 = 40 s, which makes the total 160 s.
TEST(RouteLegs, ASpeedBelowOneIsStoredAsOneAndTheTimeEqualsTheDistance) {
    TTramosOnRoad t;
    t.Anyade_Tramo(7, 8, 120.0f, 0.5f, 2, -1);
    t.Anyade_Tramo(8, 9, 1000.0f, 25.0f, 1, -1);
    ASSERT_EQ(t.Count(), 2);
    EXPECT_FLOAT_EQ(t[0]->velocidad, 1.0f);
    EXPECT_FLOAT_EQ(t[0]->tiempo, 120.0f);
    EXPECT_FALSE(t[0]->rapido);
    EXPECT_EQ(t[0]->enlace, -1);
    EXPECT_TRUE(t[0]->pintar);
    EXPECT_FLOAT_EQ(t[1]->tiempo, 40.0f);
    EXPECT_TRUE(t[1]->rapido); // above 20 m/s
    EXPECT_DOUBLE_EQ(t.Tiempo_Total(), 160.0);
}

TEST(RouteLegs, MergingTwoLegsAddsDistancesAndTimesAndKeepsTheLargerClass) {
    TTramosOnRoad t;
    t.Anyade_Tramo(1, 2, 100.0f, 10.0f, 1, -1);
    t.Anyade_Tramo(2, 3, 100.0f, 10.0f, 4, -1);
    // This third leg shows what the merge does to the rest: it sits at index 2 before, and at
    // index 1 with its 5 m unchanged afterwards.
    t.Anyade_Tramo(3, 4, 5.0f, 5.0f, 0, -1);
    t.Une_Tramos(0, 2); // not adjacent: nothing
    EXPECT_EQ(t.Count(), 3);
    // The merged leg has 100 + 100 = 200 m and 10 + 10 = 20 s, hence 10 m/s, and the larger of the
    // classes 1 and 4.
    t.Une_Tramos(0, 1);
    ASSERT_EQ(t.Count(), 2);
    EXPECT_FLOAT_EQ(t[0]->distancia, 200.0f);
    EXPECT_FLOAT_EQ(t[0]->tiempo, 20.0f);
    EXPECT_FLOAT_EQ(t[0]->velocidad, 10.0f);
    EXPECT_EQ(t[0]->clase, 4);
    EXPECT_FLOAT_EQ(t[1]->distancia, 5.0f);
}

TEST(RouteLegs, TheTotalDistanceIsComputedOnceAndKept) {
    TTramosOnRoad t;
    t.Anyade_Tramo(1, 2, 100.0f, 10.0f, 0, -1);
    t.Anyade_Tramo(2, 3, 50.0f, 10.0f, 0, -1);
    EXPECT_DOUBLE_EQ(t.Distancia_Total(), 150.0);
    // Writing the field directly goes past the list, so the total from the first call stays at
    // 150; a new sum would give 1 + 50 = 51.
    t[0]->distancia = 1.0f;
    EXPECT_DOUBLE_EQ(t.Distancia_Total(), 150.0); // the cached value
}

// Reversing puts the nodes in the order 10, 20, 30, while the leg data moves by one place against
// them. Node 10 takes the 200 m of the leg from 20 to 10, node 20 the 300 m of the leg from 30 to
// 20, and node 30 ends the route with no next node and 0 m.
TEST(RouteLegs, ReversingWithTheShiftLeavesTheLastLegClosed) {
    // The routing appends from the goal back, with a closing leg.
    TTramosOnRoad t;
    t.Anyade_Tramo(30, 20, 300.0f, 30.0f, 3, 33);
    t.Anyade_Tramo(20, 10, 200.0f, 20.0f, 2, 22);
    // The distance of -1 belongs to the closing leg alone and must not survive: after the reversal
    // node 10 carries 200 m.
    t.Anyade_Tramo(10, -1, -1.0f, 16.666667f, 0, -1);
    t[0]->geometria = std::make_unique<TPolilineaCoords>();
    t.Invierte_Desplaza();
    ASSERT_EQ(t.Count(), 3);
    EXPECT_EQ(t[0]->nodo, 10);
    // The next node is shifted together with the distance and not worked out again, so the first
    // entry names its own node 10.
    EXPECT_EQ(t[0]->siguiente, 10);
    EXPECT_FLOAT_EQ(t[0]->distancia, 200.0f);
    EXPECT_EQ(t[1]->nodo, 20);
    EXPECT_FLOAT_EQ(t[1]->distancia, 300.0f);
    // The value 33 was appended with the 300 m leg and has to arrive at the same entry as that
    // distance.
    EXPECT_EQ(t[1]->valor, 33);
    EXPECT_EQ(t[2]->nodo, 30);
    EXPECT_NE(t[2]->geometria, nullptr); // geometry stays with its node
    EXPECT_EQ(t[2]->siguiente, -1);
    EXPECT_FLOAT_EQ(t[2]->distancia, 0.0f);
}

TEST(RouteLegs, RemovingWithoutShiftLeavesAHoleAndCompactingPacksTheRest) {
    TTramosOnRoad t;
    for (int i = 0; i < 4; ++i)
        t.Anyade_Tramo(i, i + 1, 10.0f * float(i + 1), 10.0f, 0, -1);
    // The slot at index 1 stays empty, so the legs at 2 and 3 keep their indices and the count
    // stays 4. The total skips the hole.
    t.Quita(1, false, true);
    EXPECT_EQ(t.Count(), 4);
    EXPECT_FALSE(t.Existe(1));
    EXPECT_DOUBLE_EQ(t.Distancia_Total(), 10.0 + 30.0 + 40.0);
    t.Quita(3, false, true); // the last: the count drops
    EXPECT_EQ(t.Count(), 3);
    // Before this call the list holds 10 m, a hole and 30 m; packing moves the 30 m leg from index
    // 2 to index 1.
    t.Compacta_Tramos(true);
    ASSERT_EQ(t.Count(), 2);
    EXPECT_TRUE(t.IsBlock());
    EXPECT_FLOAT_EQ(t[1]->distancia, 30.0f);
    t.Intercambia(0, 1);
    EXPECT_FLOAT_EQ(t[0]->distancia, 30.0f);
}

TEST(RouteLegs, StatisticsAnswerAsFieldsWithTheirFixedNames) {
    TTramosOnRoad t;
    // 3600 m at 1 m/s take 3600 s, which field 108 must show as 01:00:00.
    t.Anyade_Tramo(1, 2, 3600.0f, 1.0f, 0, -1);
    t.tiempos_calculo[2] = 61.5f;
    t.reintentos[0] = 7;
    t.tiempos_red0[4] = 2.25f;
    t.nodos_visitados = 12345;
    struct Caso {
        int campo;
        const char* nombre;
        double valor;
        const char* texto;
    };
    // A null name or text is not compared. The leading spaces belong to the fixed names, and field
    // 1210 answers 0 because nothing was stored for it.
    const Caso casos[] = {
        {108, nullptr, 3600.0, "01:00:00"},
        {1209, "timecalc_total", 61.5, nullptr},
        {1210, " timecalc_red1", 0.0, nullptr},
        {1212, "calc_retrys_tot", 7.0, "7"},
        {1218, "  timecalc_red0 polys", 2.25, nullptr},
        {1221, "v. nodes", 12345.0, "12345"},
    };
    for (const Caso& c : casos) {
        TValCampo v;
        ASSERT_TRUE(t.Retorna_Val_Campo(TEnumCampo(c.campo), v)) << c.campo;
        EXPECT_DOUBLE_EQ(v.valor, c.valor) << c.campo;
        if (c.texto != nullptr) {
            EXPECT_STREQ(v.texto.c_str(), c.texto) << c.campo;
        }
        if (c.nombre != nullptr) {
            DString nombre;
            Nombre_Campo(TEnumCampo(c.campo), nombre);
            EXPECT_STREQ(nombre.c_str(), c.nombre) << c.campo;
        }
    }
    TValCampo v;
    EXPECT_FALSE(t.Retorna_Val_Campo(TEnumCampo(1208), v));
}

TEST(RouteLegs, ClearingAListThatDoesNotOwnItsLegsLeavesThemAlive) {
    // The legs live on the stack and outside the inner block, so they outlast the list; a list
    // that deleted them, on clearing or in its destructor, would free memory that never came from
    // the heap.
    TPuntRutaOnRoad a, b;
    a.distancia = 5.0f;
    b.distancia = 6.0f;
    {
        TTramosOnRoad t(false);
        t.Inserta(&a, -1);
        t.Inserta(&b, -1);
        EXPECT_FALSE(t.IsBlock());
        t.Vacia_Tramos();
        EXPECT_EQ(t.Count(), 0);
    }
    // Still alive (ASan reports a use after free otherwise).
    EXPECT_FLOAT_EQ(a.distancia + b.distancia, 11.0f);
}

TEST(RouteLegs, CopiesOfALegCopyItsGeometry) {
    TPuntRutaOnRoad a;
    a.geometria = std::make_unique<TPolilineaCoords>();
    a.geometria->puntos.resize(3);
    // The geometry is held by a unique pointer, so the copy needs a polyline of its own: another
    // address with the same 3 points.
    TPuntRutaOnRoad b(a);
    ASSERT_NE(b.geometria, nullptr);
    EXPECT_NE(b.geometria.get(), a.geometria.get());
    EXPECT_EQ(b.geometria->puntos.size(), 3u);
}

} // namespace
