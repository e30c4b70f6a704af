// Segment elements and the segment table of a track: statistics of one segment, names, the table made
// from segment data, automatic laps by distance and by time (whole and incremental), the look-ups by
// point and by time, and the segment edits (split, join, delete) with the folding of a lone segment.
#include <gtest/gtest.h>

#include <string>

#include "base/program_language.h"
#include "geodesy/datums.h"
#include "model/field_values.h"
#include "settings/config.h"
#include "track_point_fixture.h"
#include "tracks/tracks.h"

namespace {

constexpr double kT0 = 1.6e9;
constexpr double kMetrosGrado = 111319.5;

// n points along the equator, 50 m and 10 s apart, altitudes from the list (100 m when short).
void Recta(TTrack& t, int n, std::vector<float> alturas = {}) {
    for (int i = 0; i < n; ++i)
        t.Anyade_Punto(tracktest::Punto(50.0 * i / kMetrosGrado, 0.0,
                                        i < int(alturas.size()) ? alturas[size_t(i)] : 100.0f, kT0 + 10.0 * i),
                       -1, true);
}

class TrackSegments : public ::testing::Test {
protected:
    void SetUp() override {
        if (ListaDatums().Numero() == 0) {
            DString error;
            ASSERT_TRUE(ListaDatums().Lee(error, ORVAN_DATA_DIR)) << error.c_str();
        }
        Config().TrackLegMode2 = 0;
    }
    void TearDown() override { Config().TrackLegMode2 = 0; }
};

std::string Nombre(const TElementoGPS& e) {
    DString s;
    e.Nom__Elemento(s);
    return s.c_str();
}

TEST_F(TrackSegments, ASegmentMeasuresItsRange) {
    TTrack t;
    Recta(t, 5, {100.0f, 110.0f, 120.0f, 130.0f, 140.0f});
    t.Recalculate(true, false, true, nullptr);
    TTramoTrackLand s(&t, 1, 3, 2);
    EXPECT_DOUBLE_EQ(s.duracion, 20.0);
    EXPECT_DOUBLE_EQ(s.desnivel, 20.0);
    EXPECT_NEAR(s.distancia, t.Punto(3)->distancia - t.Punto(1)->distancia, 1e-3);
    EXPECT_NEAR(s.distancia_recta, 100.0, 0.5);
    EXPECT_NEAR(s.velocidad_media, s.distancia / 20.0, 1e-9);
    EXPECT_DOUBLE_EQ(s.velocidad_vertical, 1.0);
    EXPECT_NEAR(s.planeo, 5.0, 0.05);
    EXPECT_NEAR(s.velocidad_vertical_maxima, 1.0, 1e-9);
    EXPECT_EQ(s.numero, 2);
    EXPECT_EQ(s.GetPadre(), &t);

    struct Caso {
        int a, b;
        std::vector<float> alturas;
    } casos[] = {
        {2, 2, {100, 110, 120, 130, 140}},           // one point
        {0, 4, {100, 100.005f, 100, 100, 100.005f}}, // no real altitude change
        {0, 4, {-9999, -9999, -9999, -9999, -9999}}, // no altitudes
    };
    for (const Caso& c : casos) {
        TTrack u;
        Recta(u, 5, c.alturas);
        u.Recalculate(true, false, true, nullptr);
        TTramoTrackLand z(&u, c.a, c.b, 1);
        EXPECT_DOUBLE_EQ(z.planeo, 0.0) << c.a << ".." << c.b;
        if (c.alturas[0] < -1000.0f) {
            EXPECT_DOUBLE_EQ(z.velocidad_vertical_maxima, 0.0);
            EXPECT_DOUBLE_EQ(z.velocidad_vertical_minima, 0.0);
        }
        if (c.a == c.b) {
            EXPECT_DOUBLE_EQ(z.duracion, 0.0);
            EXPECT_DOUBLE_EQ(z.velocidad_media, 0.0);
            EXPECT_DOUBLE_EQ(z.velocidad_vertical, 0.0);
        }
    }
}

TEST_F(TrackSegments, ASegmentAnswersItsFields) {
    TTrack t;
    Recta(t, 8, {100, 100, 100, 104, 108, 112, 116, 120});
    t.Recalculate(true, false, true, nullptr);
    TTramoTrackLand s(&t, 2, 6, 4);
    const TParamsRetValCampo bruto(true, false, 0, 0, 0);
    TValCampo v;
    ASSERT_TRUE(s.Retorna_Val_Campo_Global2(TEnumCampo(112), v, bruto));
    EXPECT_NEAR(v.AsDouble(), 200.0, 1.0);
    ASSERT_TRUE(s.Retorna_Val_Campo_Global2(TEnumCampo(108), v, bruto));
    EXPECT_DOUBLE_EQ(v.AsDouble(), 40.0);
    DString hora;
    TDifTemps(40.0).A_str_Hora(hora);
    EXPECT_EQ(std::string(v.AsString().c_str()), hora.c_str());
    ASSERT_TRUE(s.Retorna_Val_Campo_Global2(TEnumCampo(123), v, bruto));
    EXPECT_NEAR(v.AsDouble(), 16.0, 1e-4);
    ASSERT_TRUE(s.Retorna_Val_Campo_Global2(TEnumCampo(226), v, bruto));
    EXPECT_EQ(std::string(v.AsString().c_str()), "6");
    ASSERT_TRUE(s.Retorna_Val_Campo_Global2(TEnumCampo(230), v, bruto));
    EXPECT_EQ(v.AsDouble(), 4.0);
    EXPECT_FALSE(s.Retorna_Val_Campo_Global2(TEnumCampo(113), v, bruto)); // no segment data
    EXPECT_FALSE(s.Retorna_Val_Campo_Global2(TEnumCampo(9999), v, bruto));
    EXPECT_EQ(std::string(v.AsString().c_str()), "");
}

TEST_F(TrackSegments, ASegmentIsNamedByNumberStateAndSegmentName) {
    TTrack t;
    Recta(t, 6);
    const std::string palabra = IdiomaGPS().vuelos[302].c_str();
    TTramoTrackLand s(&t, 2, 4, 3);
    EXPECT_EQ(Nombre(s), palabra + " 3");
    TDatosTramoTrack* d = t.PuntoMod(2)->Crea_Datos_Tramo();
    d->visible = 0;
    d->nombre = "Climb\r\nsecond line";
    EXPECT_EQ(Nombre(s), palabra + " 3 (disabled)  Climb");
    d->nombre = std::string(60, 'x').c_str();
    EXPECT_EQ(Nombre(s), palabra + " 3 (disabled)  " + std::string(50, 'x'));
    s.SetNombre(TStringNomFitx("Own"));
    EXPECT_EQ(Nombre(s), "Own");
}

TEST_F(TrackSegments, TheTableFollowsTheSegmentData) {
    struct Caso {
        std::vector<int> con_datos;
        std::vector<std::pair<int, int>> tramos;
    } casos[] = {
        {{0, 5}, {{0, 4}, {5, 9}}},
        {{0, 1}, {{1, 9}}}, // the one-point stretch 0..0 gets no element
        {{}, {}},
        {{3, 9}, {{0, 2}, {3, 8}, {9, 9}}},
    };
    for (const Caso& c : casos) {
        TTrack t;
        Recta(t, 10);
        for (int i : c.con_datos)
            t.PuntoMod(i)->Crea_Datos_Tramo();
        t.Recalculate(true, false, true, nullptr);
        ASSERT_EQ(t.Num_Tramos(), int(c.tramos.size()));
        for (size_t k = 0; k < c.tramos.size(); ++k) {
            EXPECT_EQ(t.Tramo(int(k))->primero, c.tramos[k].first);
            EXPECT_EQ(t.Tramo(int(k))->ultimo, c.tramos[k].second);
            EXPECT_EQ(t.Tramo(int(k))->numero, int(k) + 1);
            EXPECT_EQ(t.Tramo(int(k))->tipo, TTramoTrack::kTramo);
        }
    }
    // A point between the ranges belongs to no segment.
    TTrack t;
    Recta(t, 10);
    t.PuntoMod(0)->Crea_Datos_Tramo();
    t.PuntoMod(1)->Crea_Datos_Tramo();
    t.Recalculate(true, false, true, nullptr);
    EXPECT_EQ(t.Busca_Tramo(0), -1);
    EXPECT_EQ(t.Tramo_De_Punto(0), nullptr);
    EXPECT_EQ(t.Busca_Tramo(5), 0);
    EXPECT_EQ(t.Busca_Tramo(10), -1);
}

TEST_F(TrackSegments, ElementsWhoseStartStaysSurviveARebuild) {
    TTrack t;
    Recta(t, 10);
    t.PuntoMod(0)->Crea_Datos_Tramo();
    t.PuntoMod(5)->Crea_Datos_Tramo();
    t.Recalculate(true, false, true, nullptr);
    const TTramoTrack* primero = t.Tramo(0);
    t.Anyade_Punto(tracktest::Punto(0.01, 0.0, 100.0f, kT0 + 100.0), -1, true);
    t.Recalculate(true, false, true, nullptr);
    ASSERT_EQ(t.Num_Tramos(), 2);
    EXPECT_EQ(t.Tramo(0), primero);
    EXPECT_EQ(t.Tramo(1)->ultimo, 10);
}

TEST_F(TrackSegments, LapsByDistanceCloseWhereTheRunningDistanceFirstPassesEachInterval) {
    Config().TrackLegMode2 = 2;
    Config().TrackLegDistanceInterval = 1000.0f;
    TTrack t;
    Recta(t, 71); // 3500 m
    t.Recalculate(true, false, true, nullptr);
    ASSERT_EQ(t.Num_Tramos(), 4);
    const char* nombres[] = {"1.0 Km", "2.0 Km", "3.0 Km", "4.0 Km"};
    int inicio = 0;
    for (int k = 0; k < 4; ++k) {
        const TTramoTrack* v = t.Tramo(k);
        EXPECT_EQ(v->primero, inicio) << k;
        EXPECT_EQ(v->tipo, TTramoTrack::kVueltaDistancia);
        EXPECT_TRUE(v->TieneFlag(TElementoGPS::kFlagSoloLectura));
        EXPECT_EQ(Nombre(*v), nombres[k]);
        EXPECT_TRUE(t.Punto(v->ultimo)->Tiene_Flag(kPuntoFinVuelta));
        if (k < 3) {
            EXPECT_GT(t.Punto(v->ultimo)->distancia, 1000.0f * float(k + 1));
            EXPECT_LE(t.Punto(v->ultimo - 1)->distancia, 1000.0f * float(k + 1));
        }
        inicio = v->ultimo;
    }
    EXPECT_EQ(t.Tramo(3)->ultimo, 70);
    EXPECT_LT(t.Tramo(3)->exceso_vuelta, 0.0);
    EXPECT_FALSE(t.Punto(30)->Tiene_Flag(kPuntoFinVuelta));
}

TEST_F(TrackSegments, IncrementalLapsOnAGrowingTrackMatchAWholeComputation) {
    for (int modo : {2, 3}) {
        Config().TrackLegMode2 = modo;
        Config().TrackLegDistanceInterval = 300.0f;
        Config().TrackLegTimeInterval = 75;
        TTrack creciendo, entero;
        for (int i = 0; i < 60; ++i) {
            creciendo.Anyade_Punto_Temps(tracktest::Punto(50.0 * i / kMetrosGrado, 0.0, 100.0f, kT0 + 10.0 * i), 900.0);
            creciendo.Calcula_Vueltas(true);
        }
        Recta(entero, 60);
        for (int i = 0; i < 60; ++i)
            entero.PuntoMod(i)->distancia = creciendo.Punto(i)->distancia;
        entero.Calcula_Vueltas(false);
        ASSERT_GT(entero.Num_Tramos(), 3) << modo;
        // Laps closed while growing start one point after the last kept lap.
        for (int k = 0; k < creciendo.Num_Tramos(); ++k) {
            EXPECT_EQ(creciendo.Tramo(k)->numero, k + 1);
            EXPECT_TRUE(creciendo.Punto(creciendo.Tramo(k)->ultimo)->Tiene_Flag(kPuntoFinVuelta));
        }
        EXPECT_EQ(creciendo.Tramo(creciendo.Num_Tramos() - 1)->ultimo, 59);
        EXPECT_NEAR(creciendo.Num_Tramos(), entero.Num_Tramos(), 1) << modo;
    }
    Config().TrackLegDistanceInterval = 1000.0f;
    Config().TrackLegTimeInterval = 3600;
}

TEST_F(TrackSegments, LapsByTimeAreNamedByTheirDuration) {
    Config().TrackLegMode2 = 3;
    Config().TrackLegTimeInterval = 60;
    TTrack t;
    Recta(t, 20);
    t.Recalculate(true, false, true, nullptr);
    ASSERT_GE(t.Num_Tramos(), 3);
    EXPECT_EQ(t.Tramo(0)->tipo, TTramoTrack::kVueltaTiempo);
    DString esperado;
    TDifTemps(60.0).A_str_Hora(esperado);
    EXPECT_EQ(Nombre(*t.Tramo(0)), std::string(esperado.c_str()));
    Config().TrackLegTimeInterval = 3600;
}

TEST_F(TrackSegments, SplittingNeedsALinkedPointAndLeavesItAloneBeforeTheCopy) {
    TTrack t;
    Recta(t, 2);
    t.Recalculate(true, false, true, nullptr);
    t.PuntoMod(1)->Pon_Flag(kPuntoEnlazado, false);
    EXPECT_EQ(t.Divide_Tramo(1), nullptr); // the last point has no next one
    EXPECT_EQ(t.NumPuntos(), 2);
    TTramoTrack* s = t.Divide_Tramo(0);
    ASSERT_EQ(t.NumPuntos(), 3);
    EXPECT_FALSE(t.Punto(0)->Tiene_Flag(kPuntoEnlazado));
    ASSERT_NE(t.Punto(1)->tramo, nullptr);
    EXPECT_EQ(t.Punto(1)->tiempo, t.Punto(0)->tiempo);
    EXPECT_NE(t.Punto(1)->tramo->color, -1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->primero, 1);
    EXPECT_EQ(s->ultimo, 2);

    // An unlinked point in the middle: nothing changes.
    TTrack u;
    Recta(u, 5);
    u.Recalculate(true, false, true, nullptr);
    u.PuntoMod(2)->Pon_Flag(kPuntoEnlazado, false);
    EXPECT_EQ(u.Divide_Tramo(2), nullptr);
    EXPECT_EQ(u.NumPuntos(), 5);
    EXPECT_EQ(u.Num_Datos_Tramo(), 0);
}

TEST_F(TrackSegments, JoiningDropsTheSegmentDataAndFoldsALoneSegmentIntoTheTrack) {
    TTrack t;
    Recta(t, 10);
    t.PuntoMod(0)->Crea_Datos_Tramo()->ancho = 7;
    t.PuntoMod(5)->Crea_Datos_Tramo();
    t.PuntoMod(4)->Pon_Flag(kPuntoEnlazado, false);
    t.Recalculate(true, false, true, nullptr);
    ASSERT_EQ(t.Num_Tramos(), 2);
    EXPECT_EQ(t.Une_Tramo(3), 0); // no segment data there
    EXPECT_EQ(t.Une_Tramo(5), 1);
    EXPECT_EQ(t.Punto(5)->tramo, nullptr);
    EXPECT_TRUE(t.Punto(4)->Tiene_Flag(kPuntoEnlazado));
    // The one segment left gave its width to the track and its data went.
    EXPECT_EQ(t.ancho, 7);
    EXPECT_EQ(t.Num_Datos_Tramo(), 0);
    EXPECT_EQ(t.Num_Tramos(), 0);
}

// The lone segment's own colour becomes the track's; segment data that shows the track's colour (-1)
// leaves it as it was.
TEST_F(TrackSegments, FoldingALoneSegmentGivesItsColourToTheTrack) {
    for (const int32_t propio : {int32_t(0x00345678), int32_t(-1)}) {
        TTrack t;
        Recta(t, 10);
        t.color = TColorIG(0x00102030u);
        t.PuntoMod(0)->Crea_Datos_Tramo()->color = propio;
        t.PuntoMod(5)->Crea_Datos_Tramo();
        t.Recalculate(true, false, true, nullptr);
        ASSERT_EQ(t.Une_Tramo(5), 1);
        EXPECT_EQ(t.Num_Datos_Tramo(), 0);
        EXPECT_EQ(t.color.col, propio == -1 ? 0x00102030u : uint32_t(propio)) << propio;
    }
}

// A split of a track without segment data gives the new segment a colour unlike the track's own, even
// when the default sequence offers the track's colour next.
TEST_F(TrackSegments, ASplitSegmentDiffersFromTheTracksColour) {
    TTrack t;
    Recta(t, 5);
    t.Recalculate(true, false, true, nullptr);
    TColoresIG::Lee_Predeterminados("0000FF,00FF00,FF0000");
    TColoresIG::num_predeterminado_select = 0;
    t.color = TColorIG(0x000000FFu); // the next colour the sequence offers
    TTramoTrack* s = t.Divide_Tramo(2);
    TColoresIG::Lee_Predeterminados("");
    ASSERT_NE(s, nullptr);
    ASSERT_NE(t.Punto(3)->tramo, nullptr);
    EXPECT_EQ(t.Punto(3)->tramo->color, 0x0000FF00);
}

TEST_F(TrackSegments, DeletingTheLastSegmentKeepsALastPointWithSegmentData) {
    TTrack t;
    Recta(t, 10);
    t.PuntoMod(0)->Crea_Datos_Tramo();
    t.PuntoMod(5)->Crea_Datos_Tramo();
    t.Recalculate(true, false, true, nullptr);
    t.Borra_Tramo(7);
    EXPECT_EQ(t.NumPuntos(), 5);
    EXPECT_NEAR(t.Punto(4)->tiempo, kT0 + 40.0, 1e-6);

    TTrack u;
    Recta(u, 10);
    u.PuntoMod(0)->Crea_Datos_Tramo();
    u.PuntoMod(9)->Crea_Datos_Tramo();
    u.Recalculate(true, false, true, nullptr);
    u.Borra_Tramo(9);
    EXPECT_EQ(u.NumPuntos(), 10);
    u.Borra_Tramo(3);
    EXPECT_EQ(u.NumPuntos(), 1);
    EXPECT_NEAR(u.Punto(0)->tiempo, kT0 + 90.0, 1e-6);
}

TEST_F(TrackSegments, LookUpsByPointAndTime) {
    TTrack t;
    Recta(t, 10);
    t.PuntoMod(0)->Crea_Datos_Tramo();
    t.PuntoMod(4)->Crea_Datos_Tramo();
    t.PuntoMod(7)->Crea_Datos_Tramo();
    t.Recalculate(true, false, true, nullptr);
    ASSERT_EQ(t.Num_Tramos(), 3);
    EXPECT_EQ(t.Inicio_Tramo(5), 4);
    EXPECT_EQ(t.Fin_Tramo(5), 6);
    EXPECT_NEAR(t.Distancia_Fin_Tramo(t.Punto(5)->distancia), t.Punto(6)->distancia - t.Punto(5)->distancia, 1e-3);
    int s = -2;
    EXPECT_TRUE(t.Busca_Tramo_Tiempo(kT0 + 55.0, s));
    EXPECT_EQ(s, 1);
    double tiempo = kT0 + 55.0;
    EXPECT_TRUE(t.Tramo_Anterior_Tiempo(tiempo));
    EXPECT_DOUBLE_EQ(tiempo, kT0);
    tiempo = kT0 + 55.0;
    EXPECT_TRUE(t.Tramo_Siguiente_Tiempo(tiempo));
    EXPECT_DOUBLE_EQ(tiempo, kT0 + 70.0);
    tiempo = kT0 + 5.0;
    EXPECT_FALSE(t.Tramo_Anterior_Tiempo(tiempo));
    EXPECT_FALSE(t.Busca_Tramo_Tiempo(kT0 + 1000.0, s));
    EXPECT_EQ(s, 0);
    TTrack vacio;
    EXPECT_FALSE(vacio.Busca_Tramo_Tiempo(kT0, s));
    EXPECT_EQ(s, -1);
    EXPECT_EQ(vacio.Inicio_Tramo(3), -1);
    EXPECT_EQ(vacio.Fin_Tramo(3), -1);
}

} // namespace
