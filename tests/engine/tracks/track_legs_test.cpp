// Legs between a track's marks: locating a position on a leg (limits, heading, nearest link, the loop
// guard, the outputs), distances between marks, the time still to go and the slopes ahead. The tracks lie
// on the equator, where the Mercator stock projection measures about a metre per unit.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/geodesy/datum_table.h"
#include "engine/tracks/track_point_fixture.h"
#include "tracks/tracks.h"

namespace {

using tracktest::Punto;

constexpr double kT0 = 1622541600.0;
// Degrees per metre on the equator (WGS84 semi-major axis).
constexpr double kGradoPorMetro = 1.0 / 111319.49;
// The Mercator stock projection.
constexpr uint16_t kMercator = 2;

// Metres east and north of (0, 0) as a point.
TPuntoCoord En(double este, double norte) {
    TPuntoCoord p;
    p.De_Doubles(este * kGradoPorMetro, norte * kGradoPorMetro);
    return p;
}

void Anyade(TTrack& t, double este, double norte, double segundos, float altitud = 100.0f) {
    const TPuntoCoord p = En(este, norte);
    t.Anyade_Punto(Punto(p.Longitud(), p.Latitud(), altitud, kT0 + segundos), -1, true);
}

// 21 points 100 m apart going north at 10 m/s, recalculated: marks at points 0 and 20.
void Recta(TTrack& t) {
    for (int i = 0; i <= 20; ++i)
        Anyade(t, 0.0, 100.0 * i, 10.0 * i, 100.0f + float(i));
    t.RecalculateTodo();
}

// The planar search projects through the datum table.
class TrackLegs : public ::testing::Test {
protected:
    void SetUp() override { Carga_Tabla_Datums(); }
};

TDatosPosicionTrack Peticion(uint32_t flags, float maxima, float rumbo = -1.0f) {
    TDatosPosicionTrack d;
    d.flags = flags;
    d.distancia_maxima = maxima;
    d.progreso_en_tramo = -1.0f;
    d.rumbo = rumbo;
    d.proyeccion = kMercator;
    return d;
}

TEST_F(TrackLegs, APointFortyMetresOffIsFoundWithoutAHeadingButNotWithOne) {
    TTrack t;
    Recta(t);
    ASSERT_EQ(t.marcas.size(), 2u);
    const TPuntoCoord pos = En(40.0, 500.0);
    TDatosPosicionTrack d = Peticion(TDatosPosicionTrack::kBuscaPuntos, 50.0f);
    EXPECT_TRUE(t.Localiza_En_Tramo(0, pos, d));
    EXPECT_EQ(d.punto_encontrado, 5);
    EXPECT_EQ(d.primer_punto, 0);
    EXPECT_EQ(d.ultimo_punto, 20);
    // With a heading only points within 30 m may agree.
    TDatosPosicionTrack r = Peticion(TDatosPosicionTrack::kBuscaPuntos, 50.0f, 0.0f);
    EXPECT_FALSE(t.Localiza_En_Tramo(0, pos, r));
    EXPECT_EQ(r.rumbo_coincide, 0);
    TDatosPosicionTrack cerca = Peticion(TDatosPosicionTrack::kBuscaPuntos, 50.0f, 0.0f);
    EXPECT_TRUE(t.Localiza_En_Tramo(0, En(25.0, 500.0), cerca));
    EXPECT_EQ(cerca.rumbo_coincide, 1);
    // Going the other way agrees with no point.
    TDatosPosicionTrack contra = Peticion(TDatosPosicionTrack::kBuscaPuntos, 50.0f, float(std::numbers::pi));
    EXPECT_FALSE(t.Localiza_En_Tramo(0, En(25.0, 500.0), contra));
    // Links with a heading: 30 m.
    TDatosPosicionTrack enlace = Peticion(TDatosPosicionTrack::kBuscaEnlaces, 50.0f, 0.0f);
    EXPECT_FALSE(t.Localiza_En_Tramo(0, En(40.0, 550.0), enlace));
    enlace = Peticion(TDatosPosicionTrack::kBuscaEnlaces, 50.0f, 0.0f);
    EXPECT_TRUE(t.Localiza_En_Tramo(0, En(25.0, 550.0), enlace));
    EXPECT_EQ(enlace.enlace_encontrado, 5);
}

TEST_F(TrackLegs, ALinkGivesTheFootAndTheDistanceAlongTheLeg) {
    TTrack t;
    Recta(t);
    t.Marca_Punto(10);
    ASSERT_EQ(t.marcas.size(), 3u);
    TDatosPosicionTrack d = Peticion(TDatosPosicionTrack::kBuscaEnlaces | TDatosPosicionTrack::kDaDistancia, 50.0f);
    // Leg 1 runs from point 10 to point 20; 30 m east of 1250 m.
    ASSERT_TRUE(t.Localiza_En_Tramo(1, En(30.0, 1250.0), d));
    EXPECT_EQ(d.primer_punto, 10);
    EXPECT_EQ(d.enlace_encontrado, 12);
    EXPECT_EQ(d.punto_encontrado, -1);
    EXPECT_NEAR(d.distancia_en_tramo, 250.0f, 2.0f);
    EXPECT_NEAR(d.cercano.Latitud(), En(0.0, 1250.0).Latitud(), 1e-5);
    EXPECT_NEAR(d.cercano.Longitud(), 0.0, 1e-5);
}

TEST_F(TrackLegs, TheNearerOfTwoLinksWinsAlsoWhenItComesLater) {
    // Up 1000 m, 60 m east, back down: two parallel lines 60 m apart in one leg.
    TTrack t;
    for (int i = 0; i <= 10; ++i)
        Anyade(t, 0.0, 100.0 * i, 10.0 * i);
    for (int i = 0; i <= 10; ++i)
        Anyade(t, 60.0, 1000.0 - 100.0 * i, 110.0 + 10.0 * i);
    t.RecalculateTodo();
    struct Caso {
        double este;
        int enlace;
    };
    for (const Caso& c : {Caso{20.0, 4}, Caso{40.0, 16}}) {
        TDatosPosicionTrack d = Peticion(TDatosPosicionTrack::kBuscaEnlaces, 50.0f);
        ASSERT_TRUE(t.Localiza_En_Tramo(0, En(c.este, 450.0), d)) << c.este;
        EXPECT_EQ(d.enlace_encontrado, c.enlace) << c.este;
    }
}

TEST_F(TrackLegs, OnAClosedLoopThePointsNearTheEndAreNotTakenAtTheStart) {
    // A 500 m square walked from (0, 0) and closing 3 m east of the start.
    TTrack t;
    int s = 0;
    for (int i = 0; i < 5; ++i)
        Anyade(t, 0.0, 100.0 * i, 10.0 * s++);
    for (int i = 0; i < 5; ++i)
        Anyade(t, 100.0 * i, 500.0, 10.0 * s++);
    for (int i = 0; i < 5; ++i)
        Anyade(t, 500.0, 500.0 - 100.0 * i, 10.0 * s++);
    for (int i = 0; i < 5; ++i)
        Anyade(t, 500.0 - 100.0 * i, 0.0, 10.0 * s++);
    Anyade(t, 3.0, 0.0, 10.0 * s++);
    t.RecalculateTodo();
    const int ultimo = t.NumPuntos() - 1;
    // 2 m from the last point, 5 m from the first.
    TDatosPosicionTrack d = Peticion(TDatosPosicionTrack::kBuscaPuntos, 50.0f);
    d.progreso_en_tramo = 0.0f;
    ASSERT_TRUE(t.Localiza_En_Tramo(0, En(5.0, 0.0), d));
    EXPECT_EQ(d.punto_encontrado, 0) << "the end point lies beyond T - 100 m";
    EXPECT_NE(d.punto_encontrado, ultimo);
}

// Missing marks answer false. A track nothing has drawn (projected) yet is projected by the locator itself,
// so that it can be followed at once; the track keeps that projection.
TEST_F(TrackLegs, MissingMarksAnswerFalseAndAnUndrawnTrackIsProjectedHere) {
    TTrack t;
    Recta(t);
    TDatosPosicionTrack d = Peticion(TDatosPosicionTrack::kBuscaPuntos, 50.0f);
    EXPECT_FALSE(t.Localiza_En_Tramo(2, En(0.0, 0.0), d));
    EXPECT_FALSE(t.Localiza_En_Tramo(-1, En(0.0, 0.0), d));
    ASSERT_EQ(t.proyeccion_stock, 0) << "the recalculated track has no projection";
    TDatosPosicionTrack sin = Peticion(TDatosPosicionTrack::kBuscaPuntos, 50.0f);
    sin.proyeccion = 0;
    ASSERT_TRUE(t.Localiza_En_Tramo(0, En(40.0, 500.0), sin));
    EXPECT_EQ(sin.punto_encontrado, 5);
    EXPECT_NE(t.proyeccion_stock, 0);
    EXPECT_EQ(sin.proyeccion, t.proyeccion_stock);
    // 50 m off (in true metres near the track) is beyond the 50 m limit.
    TDatosPosicionTrack lejos = Peticion(TDatosPosicionTrack::kBuscaPuntos, 50.0f);
    lejos.proyeccion = 0;
    EXPECT_FALSE(t.Localiza_En_Tramo(0, En(51.0, 500.0), lejos));
}

TEST_F(TrackLegs, DistancesBetweenMarks) {
    TTrack t;
    Recta(t);
    t.Marca_Punto(10);
    EXPECT_EQ(t.Distancia_Entre_Puntos(1, 1), 0.0f);
    EXPECT_NEAR(t.Distancia_Entre_Puntos(0, 1), 1000.0f, 2.0f);
    EXPECT_NEAR(t.Distancia_Entre_Puntos(0, 2), 2000.0f, 4.0f);
    EXPECT_EQ(t.Distancia_Entre_Puntos(0, 3), -1.0f);
}

TEST_F(TrackLegs, TimeStillToGo) {
    TTrack t;
    Recta(t);
    t.Marca_Punto(10);
    double a_marca = 0.0, a_final = 0.0;
    // A given speed decides whatever the track's times.
    ASSERT_TRUE(t.Tiempo_Restante(0, 1000.0, a_marca, a_final, 5.0f, 0.0f));
    EXPECT_DOUBLE_EQ(a_marca, 200.0);
    EXPECT_NEAR(a_final, 2000.0 / 5.0, 1.0);
    // Without one, the recorded times from the progress: 300 m in, at 10 m/s.
    ASSERT_TRUE(t.Tiempo_Restante(0, 700.0, a_marca, a_final, -1.0f, 300.0f));
    EXPECT_NEAR(a_marca, 70.0, 1.0);
    EXPECT_NEAR(a_final, 170.0, 1.0);
    EXPECT_FALSE(t.Tiempo_Restante(2, 100.0, a_marca, a_final, 5.0f, 0.0f)) << "the last mark has no next";
}

TEST_F(TrackLegs, SlopesAheadAtTheEnds) {
    TTrack t;
    Recta(t);
    t.Marca_Punto(10);
    float al_final = 0.0f, a_marca = 1.0f, delante = 0.0f;
    ASSERT_TRUE(t.Pendientes_Restantes(0, 0.0, 0.0, 0.0, al_final, a_marca, delante));
    EXPECT_EQ(al_final, -10.0f);
    EXPECT_EQ(a_marca, 0.0f);
    ASSERT_TRUE(t.Pendientes_Restantes(0, 1000.0, 2000.0, 0.0, al_final, a_marca, delante));
    EXPECT_NEAR(a_marca, 10.0f / 1000.0f, 1e-4f);
    EXPECT_NEAR(al_final, 20.0f / 2000.0f, 1e-4f);
}

} // namespace
