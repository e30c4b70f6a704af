// Point reduction: the merge of repeated fixes, the refusals, the target reached, ends and corners
// kept, no two neighbours in one half-pass, and kept points honoured only while the target allows.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "geodesy/datums.h"
#include "test_support/datum_table.h"
#include "track_point_fixture.h"
#include "tracks/track_reduction.h"
#include "tracks/tracks.h"

namespace {

constexpr double kMetrosGrado = 111319.5;

class TrackReduction : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(test_support::LoadDatumTable()); }
};

// A zigzag of n points, each point's time its index, so removed points can be told.
void Zigzag(TTrack& t, int n) {
    for (int i = 0; i < n; ++i)
        t.Anyade_Punto(
            tracktest::Punto(20.0 * i / kMetrosGrado, (i % 2 ? 5.0 + (i % 7) : 0.0) / kMetrosGrado, 0.0f, double(i)),
            -1, false);
}

std::set<int> Indices(const TTrack& t) {
    std::set<int> s;
    for (int i = 0; i < t.NumPuntos(); ++i)
        s.insert(int(t.Punto(i)->tiempo));
    return s;
}

TEST_F(TrackReduction, TooFewPointsOrATargetUnderThreeAreRefusedAfterTheMerge) {
    struct Caso {
        int puntos, objetivo;
    } casos[] = {{2, 3}, {2, 1}, {10, 2}, {10, 10}, {10, 20}};
    for (const Caso& c : casos) {
        TTrack t;
        Zigzag(t, c.puntos);
        // Point 1 repeats point 0 within 0.2 m.
        t.PuntoMod(1)->punto = t.Punto(0)->punto;
        t.PuntoMod(1)->punto.De_Doubles(0.1 / kMetrosGrado, 0.0);
        TReduccionTrack r(&t);
        EXPECT_FALSE(r.Reduce_Puntos(c.objetivo)) << c.puntos << " -> " << c.objetivo;
        EXPECT_EQ(t.NumPuntos(), c.puntos - 1) << c.puntos << " -> " << c.objetivo;
        EXPECT_EQ(Indices(t).count(1), 0u);
        EXPECT_TRUE(t.Modificado());
    }
    TTrack vacio;
    TReduccionTrack r(&vacio);
    EXPECT_FALSE(r.Reduce_Puntos(10));
    TReduccionTrack nada(nullptr);
    EXPECT_FALSE(nada.Reduce_Puntos(10));
}

TEST_F(TrackReduction, TheTargetIsReachedAndTheEndsStay) {
    for (int objetivo : {3, 10, 100, 999}) {
        TTrack t;
        Zigzag(t, 1000);
        TReduccionTrack r(&t);
        EXPECT_TRUE(r.Reduce_Puntos(objetivo));
        EXPECT_EQ(t.NumPuntos(), objetivo);
        EXPECT_EQ(t.Punto(0)->tiempo, 0.0);
        EXPECT_EQ(t.Punto(t.NumPuntos() - 1)->tiempo, 999.0);
        EXPECT_TRUE(t.TieneFlag(TElementoGPS::kFlagVisible));
    }
}

TEST_F(TrackReduction, OneHalfPassRemovesNoTwoNeighbours) {
    // 100 points to 90: the first half-pass may take the ten alone, and no two of them side by side.
    TTrack t;
    Zigzag(t, 100);
    TReduccionTrack r(&t);
    ASSERT_TRUE(r.Reduce_Puntos(90));
    EXPECT_EQ(t.NumPuntos(), 90);
    const std::set<int> quedan = Indices(t);
    for (int i = 1; i < 99; ++i)
        EXPECT_FALSE(quedan.count(i) == 0 && quedan.count(i + 1) == 0) << i;
}

TEST_F(TrackReduction, CornersOutliveStraightStretches) {
    TTrack t;
    for (int i = 0; i <= 10; ++i)
        t.Anyade_Punto(tracktest::Punto(50.0 * i / kMetrosGrado, 0.0, 0.0f, double(i)), -1, false);
    for (int i = 1; i <= 10; ++i)
        t.Anyade_Punto(tracktest::Punto(500.0 / kMetrosGrado, 50.0 * i / kMetrosGrado, 0.0f, double(10 + i)), -1,
                       false);
    // The turn half-pass goes first and takes straight points only.
    TReduccionTrack r(&t);
    ASSERT_TRUE(r.Reduce_Puntos(17));
    ASSERT_EQ(t.NumPuntos(), 17);
    EXPECT_EQ(Indices(t).count(10), 1u);
}

TEST_F(TrackReduction, PointsWithDataStayUnlessTheTargetIsBelowTheirNumber) {
    for (int objetivo : {10, 4}) {
        TTrack t;
        Zigzag(t, 200);
        const int con_datos[] = {17, 18, 60, 61, 62, 150};
        for (int i : con_datos)
            t.PuntoMod(i)->Crea_Datos_Tramo();
        TReduccionTrack r(&t);
        EXPECT_TRUE(r.Reduce_Puntos(objetivo));
        const std::set<int> quedan = Indices(t);
        int presentes = 0;
        for (int i : con_datos)
            presentes += int(quedan.count(i));
        if (objetivo >= 6) {
            EXPECT_EQ(presentes, 6);
            EXPECT_TRUE(r.respeta_fijos);
        } else {
            EXPECT_LT(presentes, 6);
            EXPECT_FALSE(r.respeta_fijos);
            EXPECT_EQ(t.NumPuntos(), objetivo);
        }
    }
}

} // namespace
