// Segment elements and the segment table of a track: statistics of one segment, names, the table made
// from segment data, automatic laps by distance and by time (whole and incremental), the look-ups by
// point and by time, and the segment edits (split, join, delete) with the folding of a lone segment.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/program_language.h"
#include "geodesy/datums.h"
#include "geodesy/idc_coord.h"
#include "model/elements/attachment_manager.h"
#include "model/elements/attachments.h"
#include "model/commands/commands.h"
#include "model/fields/field_lists.h"
#include "model/elements/element_selection.h"
#include "model/fields/field_values.h"
#include "model/interfaces/shell_services.h"
#include "model/forms/track_point_properties.h"
#include "settings/config.h"
#include "test_support/datum_table.h"
#include "test_support/rasterizer_test_canvas.h"
#include "test_support/tm_view.h"
#include "track_point_fixture.h"
#include "tracks/tracks.h"

namespace {

// Start time in seconds since 1970. Recta gives point i the time kT0Segments + 10 * i, so after an
// edit a point's time tells which of the original points it is.
constexpr double kT0Segments = 1.6e9;
// Metres in one degree along the equator. Tests divide metres by it to get longitudes: 50 m is
// about 0.00045 degree.
constexpr double kMetrosGrado = 111319.5;

// n points along the equator, 50 m and 10 s apart, altitudes from the list (100 m when short).
void Recta(TTrack& t, int n, std::vector<float> alturas = {}) {
    // Each step covers 50 m in 10 s, so the whole line runs at 5 m/s, the speed behind the
    // expected averages further down. No Recalculate is made here; tests that read the segment
    // table call it themselves after placing their segment data.
    for (int i = 0; i < n; ++i)
        t.Anyade_Punto(tracktest::Punto(50.0 * i / kMetrosGrado, 0.0,
                                        i < int(alturas.size()) ? alturas[size_t(i)] : 100.0f, kT0Segments + 10.0 * i),
                       -1, true);
}

// The leg mode lives in the shared configuration, so it is cleared on both sides of a test and
// laps from one test cannot replace the segments of the next. The lap intervals are not covered: a
// test that shortens one writes the longer value back itself.
class TrackSegments : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so nothing is measured without
        // the datum table.
        ASSERT_TRUE(test_support::LoadDatumTable());
        // With mode 0 the segments come from the points' segment data. Mode 2 makes laps by
        // distance and mode 3 laps by time instead.
        Config().TrackLegMode2 = 0;
    }
    void TearDown() override { Config().TrackLegMode2 = 0; }
};

// Copies the name out of the DString that Nom__Elemento fills, so that comparisons go by content
// and the result outlives the local.
std::string Nombre(const TElementoGPS& e) {
    DString s;
    e.Nom__Elemento(s);
    return s.c_str();
}

TEST_F(TrackSegments, ASegmentMeasuresItsRange) {
    TTrack t;
    Recta(t, 5, {100.0f, 110.0f, 120.0f, 130.0f, 140.0f});
    t.Recalculate(true, false, true, nullptr);
    // Built directly rather than taken from the track's table, with its figures ready once
    // constructed. Both ends belong to the range: points 1 to 3 span 20 s, 100 m and the altitudes
    // 110 to 130. That gives 100 / 20 = 5 m/s, a climb of 20 / 20 = 1 m/s and a planeo of 100 / 20
    // = 5.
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

    // Each row would make planeo a division by nothing or by nearly nothing. In the second the
    // ends differ by 0.005 m over 200 m, which would read as 40000; such a change must count as
    // none and give 0.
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
        // Only the row without altitudes has its first value under -1000. There both ends of the
        // vertical speed range must be 0, not figures worked out from the -9999 marks.
        if (c.alturas[0] < -1000.0f) {
            EXPECT_DOUBLE_EQ(z.velocidad_vertical_maxima, 0.0);
            EXPECT_DOUBLE_EQ(z.velocidad_vertical_minima, 0.0);
        }
        // A one-point range lasts 0 s, so every average that divides by the duration has to come
        // out as 0 instead of infinity or NaN.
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
    // Points 2 to 6 are four steps: 200 m, 40 s and a rise from 100 to 116 m. These are the
    // numbers expected from fields 112, 108 and 123.
    TTramoTrackLand s(&t, 2, 6, 4);
    const TParamsRetValCampo bruto(true, false, 0, 0, 0);
    TValCampo v;
    ASSERT_TRUE(s.Retorna_Val_Campo_Global2(TEnumCampo(112), v, bruto));
    EXPECT_NEAR(v.AsDouble(), 200.0, 1.0);
    ASSERT_TRUE(s.Retorna_Val_Campo_Global2(TEnumCampo(108), v, bruto));
    EXPECT_DOUBLE_EQ(v.AsDouble(), 40.0);
    DString hora;
    TDifTemps(40.0).A_str_Hora(hora);
    // Field 108 carries its value in two forms, the number of seconds and a text. The text is
    // checked against TDifTemps itself, so the test does not depend on how a duration is written.
    EXPECT_EQ(std::string(v.AsString().c_str()), hora.c_str());
    ASSERT_TRUE(s.Retorna_Val_Campo_Global2(TEnumCampo(123), v, bruto));
    EXPECT_NEAR(v.AsDouble(), 16.0, 1e-4);
    ASSERT_TRUE(s.Retorna_Val_Campo_Global2(TEnumCampo(226), v, bruto));
    // Field 226 is the index of the last point, 6, and not the number of points, which is 5.
    EXPECT_EQ(std::string(v.AsString().c_str()), "6");
    ASSERT_TRUE(s.Retorna_Val_Campo_Global2(TEnumCampo(230), v, bruto));
    EXPECT_EQ(v.AsDouble(), 4.0);
    EXPECT_FALSE(s.Retorna_Val_Campo_Global2(TEnumCampo(113), v, bruto)); // no segment data
    EXPECT_FALSE(s.Retorna_Val_Campo_Global2(TEnumCampo(9999), v, bruto));
    // The same v answered the fields above. A refused field must leave its text empty, so that an
    // earlier answer is not taken for this one.
    EXPECT_EQ(std::string(v.AsString().c_str()), "");
}

TEST_F(TrackSegments, ASegmentIsNamedByNumberStateAndSegmentName) {
    TTrack t;
    Recta(t, 6);
    // The word before the number comes from the language table in use, so the expected names hold
    // whatever text that table has.
    const std::string palabra = IdiomaGPS().vuelos[302].c_str();
    TTramoTrackLand s(&t, 2, 4, 3);
    EXPECT_EQ(Nombre(s), palabra + " 3");
    // The segment already exists when its first point gets data. The new name shows at once
    // without a rebuild, because the name is worked out from the point's data at each call.
    TDatosTramoTrack* d = t.PuntoMod(2)->Crea_Datos_Tramo();
    d->visible = 0;
    // Only the first line of a name with line breaks goes into the element's name. A long single
    // line is cut to 50 characters, as the 60 letters below show.
    d->nombre = "Climb\r\nsecond line";
    EXPECT_EQ(Nombre(s), palabra + " 3 (disabled)  Climb");
    d->nombre = std::string(60, 'x').c_str();
    EXPECT_EQ(Nombre(s), palabra + " 3 (disabled)  " + std::string(50, 'x'));
    // A name set on the element itself replaces the whole composed text: the number, the disabled
    // mark and the segment name.
    s.SetNombre(TStringNomFitx("Own"));
    EXPECT_EQ(Nombre(s), "Own");
}

TEST_F(TrackSegments, TheTableFollowsTheSegmentData) {
    // Every point with data starts a segment, which runs to the point before the next start or to
    // the end of the track. If the first data is further on, the points before it form a segment
    // too: data at 3 and 9 gives 0..2, 3..8 and 9..9. A track with no segment data has no segments
    // at all.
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
            // Numbers start at 1 and follow the table, not the data records: with data at 0 and 1
            // the only element, 1..9, is number 1.
            EXPECT_EQ(t.Tramo(int(k))->numero, int(k) + 1);
            EXPECT_EQ(t.Tramo(int(k))->tipo, TTramoTrack::kTramo);
        }
    }
    // A point between the ranges belongs to no segment.
    TTrack t;
    Recta(t, 10);
    // Data on points 0 and 1 leaves the stretch 0..0 without an element. Point 0 is therefore a
    // valid point that no segment holds, and callers of the look-ups must expect -1 or null for
    // it.
    t.PuntoMod(0)->Crea_Datos_Tramo();
    t.PuntoMod(1)->Crea_Datos_Tramo();
    t.Recalculate(true, false, true, nullptr);
    EXPECT_EQ(t.Busca_Tramo(0), -1);
    EXPECT_EQ(t.Tramo_De_Punto(0), nullptr);
    EXPECT_EQ(t.Busca_Tramo(5), 0);
    // Index 10 is one past the last of the ten points. The look-up answers -1 and does not fall
    // back to the last segment.
    EXPECT_EQ(t.Busca_Tramo(10), -1);
}

TEST_F(TrackSegments, ElementsWhoseStartStaysSurviveARebuild) {
    TTrack t;
    Recta(t, 10);
    t.PuntoMod(0)->Crea_Datos_Tramo();
    t.PuntoMod(5)->Crea_Datos_Tramo();
    t.Recalculate(true, false, true, nullptr);
    // The address is kept to show that a rebuild reuses the element whose first point is unchanged
    // and only updates its range. Pointers held elsewhere, such as those of the SegmentElements
    // fixture, rely on this.
    const TTramoTrack* primero = t.Tramo(0);
    t.Anyade_Punto(tracktest::Punto(0.01, 0.0, 100.0f, kT0Segments + 100.0), -1, true);
    t.Recalculate(true, false, true, nullptr);
    ASSERT_EQ(t.Num_Tramos(), 2);
    EXPECT_EQ(t.Tramo(0), primero);
    EXPECT_EQ(t.Tramo(1)->ultimo, 10);
}

// Laps share their boundary point: each starts on the point where the one before ended, unlike
// segments made from data, which start one point later. The 3500 m give three whole laps and a
// fourth that ends with the track.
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
        // Laps are computed from the settings, so they are marked read-only, and each closing
        // point carries the flag kPuntoFinVuelta.
        EXPECT_TRUE(v->TieneFlag(TElementoGPS::kFlagSoloLectura));
        EXPECT_EQ(Nombre(*v), nombres[k]);
        EXPECT_TRUE(t.Punto(v->ultimo)->Tiene_Flag(kPuntoFinVuelta));
        // The last lap is left out because it ends where the points end, not where an interval is
        // passed. For the others the closing point is the first one beyond the mark, and the point
        // before it has not passed it yet.
        if (k < 3) {
            EXPECT_GT(t.Punto(v->ultimo)->distancia, 1000.0f * float(k + 1));
            EXPECT_LE(t.Punto(v->ultimo - 1)->distancia, 1000.0f * float(k + 1));
        }
        inicio = v->ultimo;
    }
    EXPECT_EQ(t.Tramo(3)->ultimo, 70);
    // The fourth lap is named for the 4 km it was heading to but stops near 3500 m, and a negative
    // exceso_vuelta tells that it fell short.
    EXPECT_LT(t.Tramo(3)->exceso_vuelta, 0.0);
    EXPECT_FALSE(t.Punto(30)->Tiene_Flag(kPuntoFinVuelta));
}

// One track gets its points singly and updates its laps after each; the other has all its points
// before a single computation. The 75 s interval falls between two points, as the points are 10 s
// apart, so laps must also close when no point sits exactly on the mark.
TEST_F(TrackSegments, IncrementalLapsOnAGrowingTrackMatchAWholeComputation) {
    for (int modo : {2, 3}) {
        Config().TrackLegMode2 = modo;
        Config().TrackLegDistanceInterval = 300.0f;
        Config().TrackLegTimeInterval = 75;
        TTrack creciendo, entero;
        for (int i = 0; i < 60; ++i) {
            creciendo.Anyade_Punto_Temps(tracktest::Punto(50.0 * i / kMetrosGrado, 0.0, 100.0f, kT0Segments + 10.0 * i),
                                         900.0);
            creciendo.Calcula_Vueltas(true);
        }
        Recta(entero, 60);
        // The whole track takes over the running distances of the growing one, so that both
        // computations start from the same figures and only the way of making laps can differ.
        for (int i = 0; i < 60; ++i)
            entero.PuntoMod(i)->distancia = creciendo.Punto(i)->distancia;
        entero.Calcula_Vueltas(false);
        ASSERT_GT(entero.Num_Tramos(), 3) << modo;
        // Laps closed while growing start one point after the last kept lap.
        for (int k = 0; k < creciendo.Num_Tramos(); ++k) {
            EXPECT_EQ(creciendo.Tramo(k)->numero, k + 1);
            EXPECT_TRUE(creciendo.Punto(creciendo.Tramo(k)->ultimo)->Tiene_Flag(kPuntoFinVuelta));
        }
        // The open lap has to grow with the track: after the last append it ends on the newest
        // point, 59.
        EXPECT_EQ(creciendo.Tramo(creciendo.Num_Tramos() - 1)->ultimo, 59);
        // Because of that one-point shift at each lap start, the two ways may close a different
        // number of laps, and a difference of one is accepted.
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
    // The first lap of 60 s is named by that duration, written by the same TDifTemps call that the
    // expected text uses.
    EXPECT_EQ(Nombre(*t.Tramo(0)), std::string(esperado.c_str()));
    Config().TrackLegTimeInterval = 3600;
}

TEST_F(TrackSegments, SplittingNeedsALinkedPointAndLeavesItAloneBeforeTheCopy) {
    TTrack t;
    Recta(t, 2);
    t.Recalculate(true, false, true, nullptr);
    // The flag on a point says that it is joined to the next one. It makes no difference to the
    // last point, where a split is refused for want of a next point.
    t.PuntoMod(1)->Pon_Flag(kPuntoEnlazado, false);
    EXPECT_EQ(t.Divide_Tramo(1), nullptr); // the last point has no next one
    EXPECT_EQ(t.NumPuntos(), 2);
    // The split duplicates point 0: the original keeps its place but loses its link, and the copy
    // at index 1 has the same time and holds the new segment data. Two points become three, and
    // the new segment is 1..2.
    TTramoTrack* s = t.Divide_Tramo(0);
    ASSERT_EQ(t.NumPuntos(), 3);
    EXPECT_FALSE(t.Punto(0)->Tiene_Flag(kPuntoEnlazado));
    ASSERT_NE(t.Punto(1)->tramo, nullptr);
    EXPECT_EQ(t.Punto(1)->tiempo, t.Punto(0)->tiempo);
    // A colour of -1 would mean that the track's colour is shown, so the new segment must receive
    // one of its own.
    EXPECT_NE(t.Punto(1)->tramo->color, -1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->primero, 1);
    EXPECT_EQ(s->ultimo, 2);

    // An unlinked point in the middle: nothing changes.
    TTrack u;
    Recta(u, 5);
    u.Recalculate(true, false, true, nullptr);
    u.PuntoMod(2)->Pon_Flag(kPuntoEnlazado, false);
    // Point 2 is already cut off from point 3, so there is nothing to split. The refusal comes
    // before any change: no point is duplicated and no segment data is left behind.
    EXPECT_EQ(u.Divide_Tramo(2), nullptr);
    EXPECT_EQ(u.NumPuntos(), 5);
    EXPECT_EQ(u.Num_Datos_Tramo(), 0);
}

TEST_F(TrackSegments, JoiningDropsTheSegmentDataAndFoldsALoneSegmentIntoTheTrack) {
    TTrack t;
    Recta(t, 10);
    t.PuntoMod(0)->Crea_Datos_Tramo()->ancho = 7;
    t.PuntoMod(5)->Crea_Datos_Tramo();
    // Leaves a real gap before the second segment, so that joining has a link to restore.
    // Une_Tramo takes the index of the segment's first point and sets the flag on the point before
    // it.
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
    // The value -1 is a marker and not a colour. Copied as it stands it would turn the track's
    // colour into 0xFFFFFFFF, hence the second round.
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
    // The position in the colour sequence is static and shared by the whole program, so it is set
    // to the first entry to make the colour offered next predictable.
    TColoresIG::num_predeterminado_select = 0;
    t.color = TColorIG(0x000000FFu); // the next colour the sequence offers
    TTramoTrack* s = t.Divide_Tramo(2);
    // Called before the assertions, because a failed ASSERT leaves the test at once and would skip
    // it, and the colour list is static.
    TColoresIG::Lee_Predeterminados("");
    ASSERT_NE(s, nullptr);
    ASSERT_NE(t.Punto(3)->tramo, nullptr);
    // The first entry equals the track's own colour and is passed over, so the new segment takes
    // the second. Splitting at point 2 puts the copy that carries the data at index 3.
    EXPECT_EQ(t.Punto(3)->tramo->color, 0x0000FF00);
}

TEST_F(TrackSegments, DeletingTheLastSegmentKeepsALastPointWithSegmentData) {
    TTrack t;
    Recta(t, 10);
    t.PuntoMod(0)->Crea_Datos_Tramo();
    t.PuntoMod(5)->Crea_Datos_Tramo();
    t.Recalculate(true, false, true, nullptr);
    // The argument is any point of the segment, not the segment's position in the table. Point 7
    // lies in 5..9, so those five points go and the track ends at point 4, 40 s after the start.
    t.Borra_Tramo(7);
    EXPECT_EQ(t.NumPuntos(), 5);
    EXPECT_NEAR(t.Punto(4)->tiempo, kT0Segments + 40.0, 1e-6);

    TTrack u;
    Recta(u, 10);
    u.PuntoMod(0)->Crea_Datos_Tramo();
    u.PuntoMod(9)->Crea_Datos_Tramo();
    u.Recalculate(true, false, true, nullptr);
    // Here the last segment is the single point 9, which has segment data of its own, and the call
    // leaves it in place. Deleting 0..8 afterwards leaves that point alone, recognised by its time
    // of 90 s.
    u.Borra_Tramo(9);
    EXPECT_EQ(u.NumPuntos(), 10);
    u.Borra_Tramo(3);
    EXPECT_EQ(u.NumPuntos(), 1);
    EXPECT_NEAR(u.Punto(0)->tiempo, kT0Segments + 90.0, 1e-6);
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
    // The argument is a running distance along the track and the result is what remains to the end
    // of its segment: from point 5 to point 6, about 50 m.
    EXPECT_NEAR(t.Distancia_Fin_Tramo(t.Punto(5)->distancia), t.Punto(6)->distancia - t.Punto(5)->distancia, 1e-3);
    // Starts at -2, which none of the checks expects back, so that a look-up that failed to write
    // its result would show.
    int s = -2;
    EXPECT_TRUE(t.Busca_Tramo_Tiempo(kT0Segments + 55.0, s));
    EXPECT_EQ(s, 1);
    double tiempo = kT0Segments + 55.0;
    // The time is both input and output. From 55 s, inside 4..6, going back leads to the start of
    // the segment before, 0 s, and not to the start of the current one at 40 s; going forward
    // leads to 70 s. It is set again before each call for that reason.
    EXPECT_TRUE(t.Tramo_Anterior_Tiempo(tiempo));
    EXPECT_DOUBLE_EQ(tiempo, kT0Segments);
    tiempo = kT0Segments + 55.0;
    EXPECT_TRUE(t.Tramo_Siguiente_Tiempo(tiempo));
    EXPECT_DOUBLE_EQ(tiempo, kT0Segments + 70.0);
    tiempo = kT0Segments + 5.0;
    EXPECT_FALSE(t.Tramo_Anterior_Tiempo(tiempo));
    // A failed search does not always leave -1: a time after the end gives 0 on a track with
    // segments, and -1 comes back from an empty track. Callers have to go by the returned bool.
    EXPECT_FALSE(t.Busca_Tramo_Tiempo(kT0Segments + 1000.0, s));
    EXPECT_EQ(s, 0);
    TTrack vacio;
    EXPECT_FALSE(vacio.Busca_Tramo_Tiempo(kT0Segments, s));
    EXPECT_EQ(s, -1);
    EXPECT_EQ(vacio.Inicio_Tramo(3), -1);
    EXPECT_EQ(vacio.Fin_Tramo(3), -1);
}

} // namespace

// ---- Segments as elements ----

// A track of ten points in two segments, 0..4 and 5..9, the second with segment data.
class SegmentElements : public TrackSegments {
protected:
    // The first segment has no data of its own, so the pair shows both sources of a setting, the
    // track and the segment data. The two element pointers belong to the track's table and stay
    // good through a rebuild as long as segments still start at points 0 and 5.
    void SetUp() override {
        TrackSegments::SetUp();
        Recta(t, 10, {100, 102, 104, 106, 108, 110, 110, 110, 110, 110});
        t.color = TColorIG(0x123456u);
        t.ancho = 3;
        t.descripcion = "the whole track";
        datos = t.PuntoMod(5)->Crea_Datos_Tramo();
        datos->color = 0x00FF00;
        datos->ancho = 5;
        datos->ancho_metros = 2.5f;
        datos->tipo_linea = 1;
        datos->nombre = "Descent";
        t.Recalculate(true, false, true, nullptr);
        ASSERT_EQ(t.Num_Tramos(), 2);
        inicio = static_cast<TTramoTrackLand*>(t.Tramo(0));
        segundo = static_cast<TTramoTrackLand*>(t.Tramo(1));
    }
    TTrack t;
    TDatosTramoTrack* datos = nullptr;
    TTramoTrackLand* inicio = nullptr;
    TTramoTrackLand* segundo = nullptr;
};

// A style field is taken from the data of the segment's first point. Without data, a segment that
// starts at point 0 answers with the track's own value, and a segment that starts elsewhere
// refuses the field.
TEST_F(SegmentElements, StyleFieldsComeFromTheSegmentDataOrTheWholeTrackAtItsStart) {
    const TParamsRetValCampo bruto(true, false, 0, 0, 0);
    struct Caso {
        int campo;
        double segundo, inicio;
    } casos[] = {
        {160, 5, 3},
        {169, 0x00FF00, 0x123456},
        {172, 2.5, 0},
        {175, 1, 0},
    };
    for (const Caso& c : casos) {
        TValCampo v;
        ASSERT_TRUE(segundo->Retorna_Val_Campo_Global2(TEnumCampo(c.campo), v, bruto)) << c.campo;
        EXPECT_DOUBLE_EQ(v.AsDouble(), c.segundo) << c.campo;
        ASSERT_TRUE(inicio->Retorna_Val_Campo_Global2(TEnumCampo(c.campo), v, bruto)) << c.campo;
        EXPECT_DOUBLE_EQ(v.AsDouble(), c.inicio) << c.campo;
    }
    TValCampo v;
    ASSERT_TRUE(segundo->Retorna_Val_Campo_Global2(TEnumCampo(160), v, bruto));
    EXPECT_STREQ(v.AsString().c_str(), "5");
    ASSERT_TRUE(segundo->Retorna_Val_Campo_Global2(TEnumCampo(113), v, bruto));
    EXPECT_STREQ(v.AsString().c_str(), "Descent");
    ASSERT_TRUE(inicio->Retorna_Val_Campo_Global2(TEnumCampo(113), v, bruto));
    EXPECT_STREQ(v.AsString().c_str(), "the whole track");
    // A segment without data elsewhere in the track has no style of its own to show.
    TTramoTrackLand medio(&t, 2, 4, 9);
    EXPECT_FALSE(medio.Retorna_Val_Campo_Global2(TEnumCampo(160), v, bruto));
    EXPECT_FALSE(medio.Retorna_Val_Campo_Global2(TEnumCampo(113), v, bruto));
    // A record without a colour of its own shows the track's.
    datos->color = -1;
    ASSERT_TRUE(segundo->Retorna_Val_Campo_Global2(TEnumCampo(169), v, bruto));
    EXPECT_DOUBLE_EQ(v.AsDouble(), double(0x123456));
}

TEST_F(SegmentElements, AveragesPaceNamesAndAttachmentsAreAnswered) {
    const TParamsRetValCampo bruto(true, false, 0, 0, 0);
    TValCampo v;
    // The slope is averaged over the range by time: 2 m per 50 m on the first segment, flat on the second.
    ASSERT_TRUE(inicio->Retorna_Val_Campo_Global2(TEnumCampo(60), v, bruto));
    TValCampo w;
    // The segment must give exactly what the track's own average over the same range gives, so the
    // two results are compared with each other and not with a fixed number.
    ASSERT_TRUE(t.Promedio_Campo(0, 4, TEnumCampo(60), w, bruto, true));
    EXPECT_DOUBLE_EQ(v.AsDouble(), w.AsDouble());
    EXPECT_GT(v.AsDouble(), 0.0);
    // Cadence and heart rate are the track's averages over the range; a heart rate of 10 or less counts
    // for nothing, so points without one give none.
    ASSERT_TRUE(t.Promedio_Campo(5, 9, TEnumCampo(377), w, bruto, true) ==
                segundo->Retorna_Val_Campo_Global2(TEnumCampo(180), v, bruto));
    EXPECT_FALSE(segundo->Retorna_Val_Campo_Global2(TEnumCampo(182), v, bruto));
    // The pace forms of the average speed.
    for (int c : {223, 228, 244}) {
        TValCampo r;
        // With default parameters the value comes in pace form, unit 27. With raw parameters the
        // same fields return the plain average speed, so the caller's parameters decide how the
        // number is to be read.
        ASSERT_TRUE(segundo->Retorna_Val_Campo_Global2(TEnumCampo(c), r, TParamsRetValCampo())) << c;
        EXPECT_EQ(r.unidad, 27) << c;
        ASSERT_TRUE(segundo->Retorna_Val_Campo_Global2(TEnumCampo(c), r, bruto)) << c;
        EXPECT_DOUBLE_EQ(r.AsDouble(), segundo->velocidad_media) << c;
    }
    // Start and end times are those of the first and last point; unset without a track.
    TTempsUTC desde, hasta;
    segundo->Tiempo_Inicio(desde);
    segundo->Tiempo_Fin(hasta);
    EXPECT_DOUBLE_EQ(desde.Segs1970(), t.Punto(5)->tiempo);
    EXPECT_DOUBLE_EQ(hasta.Segs1970(), t.Punto(9)->tiempo);
    TTramoTrackLand huerfano(nullptr, 0, 3, 1);
    // The variable still holds the start time read above, so finding it empty proves that a
    // segment without a track clears it.
    huerfano.Tiempo_Inicio(desde);
    EXPECT_TRUE(desde.Es_Vacio());
    for (int c : {240, 248, 2700}) {
        ASSERT_TRUE(segundo->Retorna_Val_Campo_Global2(TEnumCampo(c), v, bruto)) << c;
        EXPECT_EQ(std::string(v.AsString().c_str()), Nombre(*segundo)) << c;
    }
    // Attachments: none yet, then the names of the files with the container as the value's object.
    ASSERT_TRUE(segundo->Retorna_Val_Campo_Global2(TEnumCampo(717), v, bruto));
    // The field is answered even when there are no attachments, so a true result does not promise
    // an object: it has to be tested for null.
    EXPECT_EQ(v.objeto, nullptr);
    EXPECT_FALSE(inicio->CreateContenedor(nullptr)); // no segment data to hold them
    ASSERT_TRUE(segundo->CreateContenedor(nullptr));
    TContenedor* c = segundo->GetContenedor(-1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c, datos->contenedor.get());
    EXPECT_EQ(c->GetPadre(), &t); // the points' owner, which outlives the element
    c->Anyade_Fichero("/tmp/photo.jpg", nullptr, 0);
    ASSERT_TRUE(segundo->Retorna_Val_Campo_Global2(TEnumCampo(717), v, bruto));
    EXPECT_EQ(v.objeto, c);
    EXPECT_STREQ(v.AsString().c_str(), c->Lista_Nombres().c_str());
}

TEST_F(SegmentElements, SettingsGoToTheSegmentDataOrToTheTrackAtItsStart) {
    DString error;
    struct Caso {
        int campo;
        double valor;
        const char* texto;
        bool acepta;
    } casos[] = {
        {113, 0, "Up the hill", true}, {160, 7, "", true}, {160, 40000, "", false}, {169, 255, "", true},
        {172, 1.5, "", true},          {175, 3, "", true}, {251, 0, "", true},      {9999, 1, "", false},
    };
    for (const Caso& c : casos) {
        // Clears the modified mark left by the row before, so that Modificado shows the effect of
        // this row alone. A refused value must leave the segment unmodified.
        segundo->TeGuarde();
        EXPECT_EQ(segundo->Modifica_Campo_Global2(TEnumCampo(c.campo), TValCampo(c.valor, c.texto, nullptr), error),
                  c.acepta)
            << c.campo;
        EXPECT_EQ(segundo->Modificado(), c.acepta) << c.campo;
    }
    EXPECT_STREQ(datos->nombre.c_str(), "Up the hill");
    // Still the 7 of the accepted row: the 40000 that came after it was refused and changed
    // nothing.
    EXPECT_EQ(datos->ancho, 7);
    EXPECT_EQ(datos->color, 255);
    EXPECT_FLOAT_EQ(datos->ancho_metros, 1.5f);
    EXPECT_EQ(datos->tipo_linea, 3);
    EXPECT_EQ(datos->visible, 0);
    // Without data only the segment that starts the track takes a setting, as the track's.
    ASSERT_TRUE(inicio->Modifica_Campo_Global2(TEnumCampo(160), TValCampo(6, "", nullptr), error));
    EXPECT_EQ(t.ancho, 6);
    TTramoTrackLand medio(&t, 2, 4, 9);
    EXPECT_FALSE(medio.Modifica_Campo_Global2(TEnumCampo(160), TValCampo(8, "", nullptr), error));
    EXPECT_EQ(t.ancho, 6);
    // A container handed over is the segment's from then on.
    auto* nuevo = new TContenedor(nullptr);
    TValCampo adjuntos;
    adjuntos.objeto = nuevo;
    ASSERT_TRUE(segundo->Modifica_Campo_Global2(TEnumCampo(717), adjuntos, error));
    EXPECT_EQ(datos->contenedor.get(), nuevo);
    EXPECT_EQ(nuevo->GetPadre(), &t);
}

TEST_F(SegmentElements, EditableFieldsPropertyListAndMenusFollowKindAndFlags) {
    for (int c : {113, 127, 160, 169, 172, 175, 251, 717})
        EXPECT_EQ(segundo->Campo_Global_Editable(TEnumCampo(c)), 1) << c;
    segundo->PonFlag(TElementoGPS::kFlagSoloLectura, true);
    // The qualified call goes past the segment's override. A read-only segment must give the same
    // answer as the base class does.
    EXPECT_EQ(segundo->Campo_Global_Editable(TEnumCampo(113)),
              segundo->TElementoGPS::Campo_Global_Editable(TEnumCampo(113)));
    segundo->PonFlag(TElementoGPS::kFlagSoloLectura, false);

    auto lista = [](TTramoTrackLand& s) {
        TCampos campos;
        s.Obten_Campos_Props(campos);
        std::vector<int> v;
        for (int i = 0; i < campos.Count(); ++i)
            v.push_back(campos.Dato(i).campo);
        return v;
    };
    EXPECT_EQ(lista(*segundo), (std::vector<int>{108, 112, 127, 124, 186, 123, 212, 215, 216, 200, 169, 175, 160, 172,
                                                 225, 226, 113, 717}));
    TTramoTrackLand vuelta(&t, 0, 4, 1);
    // Setting the kind by hand is enough to be treated as a lap, without switching the lap mode
    // on. The list then loses the four style fields 169, 175, 160 and 172, and the menu loses
    // commands 769, 795 and 796.
    vuelta.tipo = TTramoTrack::kVueltaDistancia;
    EXPECT_EQ(lista(vuelta), (std::vector<int>{108, 112, 127, 124, 186, 123, 212, 215, 216, 200, 225, 226, 113, 717}));

    // Returns the command numbers in menu order, so the comparisons below check order as well as
    // content.
    auto menu = [](TTramoTrackLand& s, int flags) {
        TVectorComandas c;
        s.SetMenuPopup(c, EFlagsContextMenuElemGPS(flags), -1);
        std::vector<int> v;
        for (int i = 0; i < c.Count(); ++i)
            v.push_back(c[i].command);
        return v;
    };
    EXPECT_EQ(menu(*segundo, 0), (std::vector<int>{151, 788, 123, 769, 795, 796, 2634}));
    EXPECT_EQ(menu(vuelta, 0), (std::vector<int>{151, 788, 123, 2634}));
    EXPECT_EQ(menu(*segundo, 0x400), (std::vector<int>{151}));
    EXPECT_TRUE(menu(*segundo, 0x80).empty());
    EXPECT_TRUE(menu(*segundo, 0x40).empty());
    EXPECT_EQ(segundo->Dragable(0, 0), 7);
    EXPECT_EQ(segundo->PuedeCopiarCortarPegarBorrar(2, 0), 1);
}

TEST_F(SegmentElements, ACopyIsANewTrackOfTheRangeNamedAfterTrackAndSegment) {
    t.SetNombre(TStringNomFitx("/data/ride.trk"));
    // The caller owns the copy. The cast pointer only looks into it and must not be deleted as
    // well.
    std::unique_ptr<TElementoGPS> e(segundo->CreaElementoToCopy(nullptr));
    auto* copia = dynamic_cast<TTrack*>(e.get());
    ASSERT_NE(copia, nullptr);
    EXPECT_EQ(copia->GetPadre(), nullptr);
    ASSERT_EQ(copia->NumPuntos(), 5);
    EXPECT_DOUBLE_EQ(copia->Punto(0)->tiempo, t.Punto(5)->tiempo);
    EXPECT_TRUE(copia->TieneFlag(TElementoGPS::kFlagNuevo));
    EXPECT_EQ(std::string(copia->Nombre().nom_fitx_sinext().c_str()), "ride " + Nombre(*segundo));
    EXPECT_TRUE(copia->Nombre().es_extension("trk"));
    // Its lone segment's style became the copy's own.
    EXPECT_EQ(copia->color.col, 0x00FF00u);
    EXPECT_EQ(copia->ancho, 5);
    EXPECT_FALSE(copia->Punto(0)->tramo);
}

TEST_F(SegmentElements, TheTrackListsItsSegmentsWithTheMarksUnderThem) {
    TRkBaliza* marca = t.Marca_Punto(7);
    ASSERT_NE(marca, nullptr);
    t.Recalculate(true, false, true, nullptr);
    ASSERT_TRUE(segundo->CreateContenedor(nullptr));
    TFitxCont* foto = segundo->GetContenedor(-1)->Anyade_Fichero("/tmp/photo.jpg", nullptr, 0);

    TVectorElementosGPS hijos;
    t.ObtenHijos_Adv(hijos, nullptr);
    ASSERT_EQ(hijos.Count(), 2);
    EXPECT_EQ(hijos[0], t.Tramo(0));
    EXPECT_EQ(hijos[1], t.Tramo(1));
    // The count adds the entries in marcas to the two segments, while the listing above returned
    // the segments alone.
    EXPECT_EQ(t.TieneHijos(), 2 + int(t.marcas.size()));

    // The second segment holds the mark of point 7, the end flag and its file.
    TVectorElementosGPS de_segundo;
    segundo->ObtenHijos_Adv(de_segundo, nullptr);
    ASSERT_EQ(de_segundo.Count(), 3);
    EXPECT_EQ(de_segundo[0], marca);
    EXPECT_EQ(de_segundo[2], foto);
    EXPECT_TRUE(segundo->TieneHijos());
    // Children count where a point of the range carries more than a bare mark: attachments or segment data.
    EXPECT_FALSE(inicio->TieneHijos()); // only the start flag
    ASSERT_TRUE(t.Punto(0)->baliza);
    // Attachments turn the start flag into more than a bare mark, which is what makes the first
    // segment count as having children.
    t.PuntoMod(0)->baliza->CreateContenedor(t.Punto(0)->baliza.get());
    EXPECT_TRUE(inicio->TieneHijos());
    TTramoTrackLand vacio(&t, 2, 4, 9);
    EXPECT_FALSE(vacio.TieneHijos());

    // A recursive listing adds each segment's children after it.
    TObtenHijosParams recursivo;
    // This entry switches on the recursive listing. The total is then the two segments, the start
    // flag under the first, and the mark, the end flag and the file under the second.
    recursivo.bytes[7] = true;
    TVectorElementosGPS todos;
    t.ObtenHijos_Adv(todos, &recursivo);
    EXPECT_EQ(todos.Count(), 2 + 1 + 3);

    EXPECT_TRUE(t.Busca_Elemento_GPS(segundo));
    EXPECT_TRUE(t.Busca_Elemento_GPS(foto));
    // An element with a sensible range but outside the track's table is not found: the search goes
    // by the object, not by its range.
    EXPECT_FALSE(t.Busca_Elemento_GPS(&vacio));
    EXPECT_TRUE(segundo->Aceptas_Drag(foto, false));
    EXPECT_FALSE(segundo->Aceptas_Drag(marca, true));
    EXPECT_TRUE(segundo->Saca_Hijo(foto));
    // Saca_Hijo only takes the file out of the container and hands it back to the caller, who has
    // to delete it.
    delete foto;
    EXPECT_EQ(segundo->GetContenedor(-1)->Count(), 0);
}

TEST_F(SegmentElements, ThePointPageReachesTheSegmentElementThePointStarts) {
    // Only a point that starts a segment and has segment data leads to an element. Point 0 starts
    // the first segment but has no data, and index 99 lies beyond the track; both give null.
    EXPECT_EQ(t.TramoDePuntoTrack(5), segundo);
    EXPECT_EQ(t.TramoDePuntoTrack(6), nullptr); // starts no segment
    EXPECT_EQ(t.TramoDePuntoTrack(0), nullptr); // no segment data
    EXPECT_EQ(t.TramoDePuntoTrack(99), nullptr);
    // Data given since the last rebuild: the table is made again for it.
    t.PuntoMod(8)->Crea_Datos_Tramo();
    TElementoGPS* nuevo = t.TramoDePuntoTrack(8);
    ASSERT_NE(nuevo, nullptr);
    EXPECT_EQ(static_cast<TTramoTrack*>(nuevo)->primero, 8);

    TManagerTramos* nodo = TManagerTramos::Muestra(&t, 5);
    // The node stands for the segment data of point 5, so a container made through it ends up in
    // that record and not in the node.
    ASSERT_TRUE(nodo->CreateContenedor(nullptr));
    EXPECT_EQ(nodo->GetContenedor(-1), datos->contenedor.get());
    auto* manager = dynamic_cast<TContenedorManager*>(nodo->Retorna_Val_Campo_Elemento(TEnumCampo(717)));
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->contenedor, datos->contenedor.get());
    manager->SetPadre(nullptr);
    nodo = TManagerTramos::Muestra(&t, 6);
    EXPECT_EQ(nodo->Retorna_Val_Campo_Elemento(TEnumCampo(717)), nullptr);
    // The test does not delete the node, so its parent is cleared before the fixture destroys the
    // track.
    nodo->SetPadre(nullptr);
}

TEST_F(SegmentElements, SummaryRowsUseTheSegmentSetting) {
    // The setting is global, so its text is copied first and written back at the end for the tests
    // that follow.
    const DString antes = Config().Campos_Resumen_Tramo_.d_str();
    Config().Campos_Resumen_Tramo_ = "";
    EXPECT_FLOAT_EQ(segundo->GetHeightOnTreeView(), 1.0f);
    Config().Campos_Resumen_Tramo_ = "108,124";
    EXPECT_FLOAT_EQ(segundo->GetHeightOnTreeView(), 2.6f);
    DString texto;
    ASSERT_TRUE(segundo->Retorna_Descripcion_Listas(texto, true));
    TValCampo d;
    // Default parameters give the duration in display form, the text to look for in the summary.
    segundo->Retorna_Val_Campo_Global2(TEnumCampo(108), d, TParamsRetValCampo());
    EXPECT_NE(std::string(texto.c_str()).find(d.AsString().c_str()), std::string::npos) << texto.c_str();
    Config().Campos_Resumen_Tramo_ = antes.c_str();
}

// ---- The highlight of a segment over its track ----

TEST_F(SegmentElements, ThePaintHighlightsTheRangeUnlessUnselected) {
    // Pixels are read back as 16-bit values with 5, 6 and 5 bits for red, green and blue, so full
    // blue is 0x001F.
    constexpr uint16_t kAzul565 = 0x001F;
    constexpr uint16_t kNegro565 = 0x0000;
    constexpr uint16_t kBlanco565 = 0xFFFF;
    // Ten points 10 m apart on screen x 5 + 10 j of a map at 1 px/m; segment 2..6, blue.
    TTrack r;
    for (int i = 0; i < 10; ++i)
        r.Anyade_Punto(tracktest::Punto((-45.0 + 10.0 * i) / kMetrosGrado, 0.0, 10.0f, kT0Segments + 10.0 * i), -1,
                       true);
    r.color = TColorIG(255, 0, 0);
    r.ancho = 2;
    r.PonFlag(TElementoGPS::kFlagVisible, true);
    r.PuntoMod(2)->Crea_Datos_Tramo()->color = int32_t(TColorIG(0, 0, 255).col);
    // Data on point 7 ends the blue segment at point 6, so it covers x = 25 to 65. The test pixels
    // at x = 40 lie inside it, those at 80 and 90 outside.
    r.PuntoMod(7)->Crea_Datos_Tramo();
    r.Recalculate(true, false, true, nullptr);
    TTramoTrack* s = r.Tramo_De_Punto(4);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->primero, 2);

    auto pinta = [&](TTElementoGPS_Sels* sels) {
        // Every call paints on a new white canvas, so a pixel that is not white comes from that
        // one call.
        auto m = std::make_unique<rastertest::DispositivoDe<IDCcoord>>(100, 100, TColorIG(255, 255, 255));
        m->dc.width = 100.0f;
        m->dc.height = 100.0f;
        EXPECT_TRUE(test_support::VistaTM(m->dc, 1.0f, 50.0f, 50.0f));
        s->Pinta_Elemento(m->dc, nullptr, sels);
        return m;
    };
    auto m = pinta(nullptr);
    // The stretch in the segment's own style over the painter's halo; nothing outside it.
    EXPECT_EQ(m->at(40, 50), kAzul565);
    EXPECT_EQ(m->at(40, 48), kNegro565);
    EXPECT_EQ(m->at(80, 48), kBlanco565);
    // The red track passes through this pixel, but only the segment element is painted here, so it
    // stays white.
    EXPECT_EQ(m->at(90, 50), kBlanco565);

    // Without a selection object the segment is highlighted. With one, it is drawn only if the
    // object says it is selected.
    TTElementoGPS_Sels sin_seleccion;
    m = pinta(&sin_seleccion);
    EXPECT_EQ(m->at(40, 50), kBlanco565);
    TTElementoGPS_Sels seleccionado;
    seleccionado.flags = TTElementoGPS_Sels::kSeleccionado;
    m = pinta(&seleccionado);
    EXPECT_EQ(m->at(40, 48), kNegro565);
    // Without a track nothing is drawn (and nothing breaks).
    TTramoTrackLand huerfano(nullptr, 0, 0, 1);
    auto v = std::make_unique<rastertest::DispositivoDe<IDCcoord>>(10, 10, TColorIG(255, 255, 255));
    huerfano.Pinta_Elemento(v->dc, nullptr, nullptr);
}

// The user's answer to the question before times change.
class TRespuestaSi : public TServiciosFachada {
public:
    // Installs itself as the program-wide shell services for as long as it lives, so it has to
    // exist before the first call that asks a question. The destructor clears the pointer, so
    // nothing is left aimed at a destroyed object.
    TRespuestaSi() { SetServiciosFachada(this); }
    ~TRespuestaSi() override { SetServiciosFachada(nullptr); }
    int MensajeUsuario(const char*, const char*, uint32_t) override { return RESPUESTA_SI; }
};

TEST_F(SegmentElements, AnAverageSpeedRetimesTheSegmentAlone) {
    TRespuestaSi si;
    DString error;
    const double antes = t.Punto(4)->tiempo;
    EXPECT_FALSE(segundo->Modifica_Campo_Global2(TEnumCampo(127), TValCampo(0.0, "", nullptr), error));
    EXPECT_FALSE(segundo->Modifica_Campo_Global2(TEnumCampo(127), TValCampo(-2.0, "", nullptr), error));
    ASSERT_TRUE(segundo->Modifica_Campo_Global2(TEnumCampo(127), TValCampo(2.5, "", nullptr), error));
    const double d = t.Punto(5)->punto.Distancia(t.Punto(9)->punto, 1);
    // Points 5 to 9 are about 200 m apart, which at 2.5 m/s takes 80 s instead of 40. The
    // segment's first point keeps its place in time after point 4, which must not move.
    EXPECT_NEAR(t.Punto(9)->tiempo - t.Punto(5)->tiempo, d / 2.5, 1e-2);
    EXPECT_DOUBLE_EQ(t.Punto(4)->tiempo, antes);
    // The element survived the recalculation and measures the new times.
    ASSERT_EQ(t.Tramo(1), segundo);
    EXPECT_NEAR(segundo->velocidad_media, 2.5, 1e-2);

    // A lap is remade by every recalculation: re-timing through one must not touch it afterwards.
    Config().TrackLegMode2 = 3;
    Config().TrackLegTimeInterval = 30;
    // The lap settings have changed and the points have not, so the need to recalculate is marked
    // by hand.
    t.recalcular = 1;
    t.Recalculate(true, false, true, nullptr);
    ASSERT_GE(t.Num_Tramos(), 2);
    auto* vuelta = static_cast<TTramoTrackLand*>(t.Tramo_De_Punto(5));
    ASSERT_NE(vuelta, nullptr);
    if (vuelta->Datos() == nullptr) t.PuntoMod(vuelta->primero)->Crea_Datos_Tramo();
    // The recalculation inside this call may replace the lap element, so vuelta is not read again
    // after it.
    EXPECT_TRUE(vuelta->Modifica_Campo_Global2(TEnumCampo(127), TValCampo(3.0, "", nullptr), error));
    Config().TrackLegTimeInterval = 3600;
}
