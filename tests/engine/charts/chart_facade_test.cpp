// The chart facade on real and generated tracks: what becomes a chart point, its values and colours,
// laps and hidden segments, the configured axes, growing tracks and bad values.
#include "charts/chart_facade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/time_values.h"
#include "geodesy/datums.h"
#include "model/fields/field_values.h"
#include "settings/config.h"
#include "test_support/datum_table.h"
#include "tracks/route.h"
#include "tracks/track_point.h"
#include "tracks/track_segments.h"
#include "tracks/tracks.h"

namespace {

constexpr double kT0 = 1.6e9; // a time well inside the valid range

TPuntVol P(double metros, float altitud, double tiempo) {
    TPuntVol p;
    // A degree of longitude at latitude 46 is roughly 77 km, so the divisor of 80000 makes the
    // metres nominal: 10 m becomes 0.000125 degrees, about 9.7 m on the ground. Compare charted
    // distances with the element's own field, not with 10 * i.
    p.punto.De_Doubles(7.0 + metros / 80000.0, 46.0);
    p.punto.altitude = altitud;
    p.tiempo = tiempo;
    return p;
}

// A track of n points 10 m and 1 s apart, climbing 1 m a point.
void Recta(TTrack& t, int n, int desde = 0) {
    // The index is absolute, not relative to the call, so a second call carries on where the first
    // stopped. Recta(t, 50) followed by Recta(t, 25, 50) puts point 50 at 500 m, 150 m high, at
    // kT0 + 50, with no jump in place, height or time.
    for (int i = desde; i < desde + n; ++i)
        t.Anyade_Punto(P(10.0 * i, 100.0f + float(i), kT0 + i), -1, true);
    t.Recalculate(true, true, true, nullptr);
}

// The configuration is global, so each test starts from one Y axis on field 6 (the altitude, as
// the first test confirms), no colouring by field and the day dropped from times. Expected values
// are read back through Valor from the same element that was charted, so the tests check the chart
// against the field layer and not against fixed numbers.
class ChartFacade : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test_support::LoadDatumTable());
        Config().Graficas = "6,";
        Config().Colorear = -1;
        Config().IgnorarDia = 0;
    }
    void TearDown() override {
        Config().Graficas = "6,";
        Config().Colorear = -1;
        Config().IgnorarDia = 0;
        // SetUp does not set the lap mode, so it has to be cleared here; otherwise the lap mode
        // switched on by the automatic lap test would still hold for the tests after it.
        Config().TrackLegMode2 = 0;
    }
    static double Valor(TElementoGPS& e, TEnumCampo campo, int i, DString* texto = nullptr) {
        TValCampo v;
        EXPECT_TRUE(e.Retorna_Val_Campo_Punto(campo, i, v, TParamsRetValCampo(false, false, 0, 1, 0)));
        if (texto) *texto = v.texto;
        return v.valor;
    }
};

} // namespace

TEST_F(ChartFacade, RealTrackChartsEveryPointButTheLastWithItsOwnValues) {
    TTrack t;
    DString error;
    ASSERT_TRUE(t.LeeEx(TStringNomFitx((std::string(ORVAN_TEST_DATA) + "/exchange/24173415.gpx").c_str()), error,
                        nullptr, false, ""))
        << error.c_str();
    ASSERT_EQ(t.NumPuntos(), 689);
    TGraficas_2011B g;
    g.setActualTrack(&t);
    const TOrvanCharts& c = g.chart();
    ASSERT_EQ(c.Count(), 1);
    ASSERT_EQ(c.getNumPoints(0), 688);
    EXPECT_EQ(c.magnitudEjeY2, 0);
    EXPECT_EQ(c.campoEjeY1, CAMPO_ALTITUD);
    EXPECT_EQ(c[0]->color, t.color);
    // A stride of 37 samples 19 points, from 0 to 666. No segment is hidden here, so the position
    // in the curve and the track index in indice must agree.
    for (int i = 0; i < 688; i += 37) {
        const TPuntoGraf& p = *c[0]->puntos[i];
        EXPECT_EQ(p.indice, i);
        EXPECT_FLOAT_EQ(p.x1, float(Valor(t, CAMPO_DISTANCIA_RECORRIDA, i))) << i;
        EXPECT_FLOAT_EQ(p.y1, float(Valor(t, CAMPO_ALTITUD, i))) << i;
        DString hora;
        // The expected second of the day is parsed back from the text that the time field shows,
        // because with IgnorarDia at 0 the chart keeps only the time of day. That is why x2 must
        // stay under 86400.
        Valor(t, CAMPO_HORA, i, &hora);
        TDifTemps d;
        ASSERT_TRUE(d.Lee_Hora(hora.c_str())) << hora.c_str();
        EXPECT_FLOAT_EQ(p.x2, float(d.segs)) << i;
        EXPECT_LT(p.x2, 86400.0f);
        EXPECT_EQ(p.y2, -1.0f);
        EXPECT_EQ(p.etiqueta, (std::string("Point number: ") + std::to_string(i)).c_str());
    }
    // With the day kept, the time is the field's own number.
    Config().IgnorarDia = 1;
    // The track is set again after the setting changes, so that its points are charted anew. The
    // reference c still looks into g and therefore sees the new points.
    g.setActualTrack(&t);
    EXPECT_FLOAT_EQ(c[0]->puntos[5]->x2, float(Valor(t, CAMPO_HORA, 5)));
    EXPECT_GT(c[0]->puntos[5]->x2, 1.0e9f);
}

TEST_F(ChartFacade, ConfiguredFieldsMakeTheYAxes) {
    TTrack t;
    Recta(t, 20);
    TGraficas_2011B g;
    // The list names the Y axes in order: 6 for the first, 3 for the second. With a second axis y2
    // holds a real value, not the -1 that marks its absence in the first test. An empty list
    // leaves nothing to chart: addVuelo answers -1 and setActualTrack adds no curve.
    Config().Graficas = "6,3";
    EXPECT_EQ(g.addVuelo(&t, VectorP<TBaliza>(2, 2, false), VectorS<int>(), false), 0);
    EXPECT_NE(g.chart().magnitudEjeY2, 0);
    EXPECT_EQ(g.chart().campoEjeY2, TEnumCampo(3));
    EXPECT_NE(g.chart()[0]->puntos[3]->y2, -1.0f);

    Config().Graficas = "";
    TGraficas_2011B h;
    EXPECT_EQ(h.addVuelo(&t, VectorP<TBaliza>(2, 2, false), VectorS<int>(), false), -1);
    h.setActualTrack(&t);
    EXPECT_EQ(h.chart().Count(), 0);
}

TEST_F(ChartFacade, AutomaticLapsAlternateTheColours) {
    Config().TrackLegMode2 = 2;
    Config().TrackLegDistanceInterval = 0.05f; // 50 m laps
    TTrack t;
    t.color = TColorIG(0x0000FFu);
    Recta(t, 30);
    // The segments are rebuilt after both the lap settings and the points are in place. Thirty
    // points span about 280 m, which is more than five laps of 50 m, so both even and odd laps
    // occur.
    t.Rehace_Tramos(false);
    ASSERT_GT(t.Num_Tramos(), 2);
    ASSERT_EQ(t.Tramo(0)->tipo, TTramoTrack::kVueltaDistancia);
    TGraficas_2011B g;
    g.setActualTrack(&t);
    const TOrvanCharts& c = g.chart();
    // Records that an odd lap was met. Without it the colour check would also pass on a chart
    // where every point fell in lap 0.
    bool vistoImpar = false;
    for (int i = 0; i < c.getNumPoints(0); ++i) {
        const TPuntoGraf& p = *c[0]->puntos[i];
        EXPECT_EQ(p.tramo, t.Busca_Tramo(i));
        const uint32_t esperado = p.tramo % 2 == 0 ? 0x0000FFu : TGraficas_2011B::kColorVueltaImpar;
        EXPECT_EQ(p.color.col, esperado) << i;
        vistoImpar |= p.tramo % 2 == 1;
    }
    EXPECT_TRUE(vistoImpar);
}

TEST_F(ChartFacade, HiddenSegmentsDropTheirPointsAndSegmentColoursHold) {
    TTrack t;
    t.color = TColorIG(0x0000FFu);
    Recta(t, 20);
    // Segment data on a point starts a segment there that lasts until the next such point. Hidden
    // from 5 and visible again from 10, the track loses points 5 to 9. Of 19 chartable points 14
    // remain, so curve position 5 holds track point 10 and position 13 holds track point 18.
    t.PuntoMod(5)->Crea_Datos_Tramo()->visible = 0;
    TDatosTramoTrack* d = t.PuntoMod(10)->Crea_Datos_Tramo();
    d->color = 0x00AA00;
    t.Rehace_Tramos(false);
    TGraficas_2011B g;
    g.setActualTrack(&t);
    const TOrvanCharts& c = g.chart();
    ASSERT_EQ(c.getNumPoints(0), 19 - 5);
    EXPECT_EQ(c[0]->puntos[4]->indice, 4);
    EXPECT_EQ(c[0]->puntos[5]->indice, 10);
    EXPECT_EQ(c[0]->puntos[5]->color.col, 0x00AA00u);
    EXPECT_EQ(c[0]->puntos[13]->color.col, 0x00AA00u);
    EXPECT_EQ(c[0]->puntos[4]->color.col, 0x0000FFu);
}

TEST_F(ChartFacade, ColouringByFieldTakesThePointsColour) {
    Config().Colorear = 3;
    TTrack t;
    Recta(t, 10);
    for (int i = 0; i < 10; ++i)
        t.PuntoMod(i)->color = 0x100 + uint32_t(i);
    TGraficas_2011B g;
    g.setActualTrack(&t);
    ASSERT_EQ(g.chart().getNumPoints(0), 9);
    EXPECT_EQ(g.chart()[0]->puntos[4]->color.col, 0x104u);
}

TEST_F(ChartFacade, GrowingTrackAddsOnlyTheNewPointsAndKeepsTheView) {
    TTrack t;
    Recta(t, 50);
    TGraficas_2011B g;
    g.setActualTrack(&t);
    ASSERT_EQ(g.chart().getNumPoints(0), 49);
    // Nothing is painted in this test, so the plot rectangle that a layout would compute is given
    // by hand before the zoom is set.
    g.chart().areaGrafica = TRectIG(0, 0, 400, 200);
    ASSERT_TRUE(g.chart().resetZoom(true));
    g.setZoom(-20, -10, false, -1, -1);
    g.chart().setSelectedObj(&t, 7);
    const float zoom = g.chart().zoomX;
    const TColorIG color = g.chart()[0]->color;

    // The chart had 49 points because the last of 50 is left out. With 75 track points it needs
    // 74: point 49, no longer the last, joins together with 50 to 73. The index loop would reveal
    // a gap or a repeat at that seam.
    Recta(t, 25, 50);
    g.updateTrackData(&t);
    ASSERT_EQ(g.chart().getNumPoints(0), 74);
    for (int i = 0; i < 74; ++i)
        EXPECT_EQ(g.chart()[0]->puntos[i]->indice, i);
    EXPECT_FLOAT_EQ(g.chart()[0]->puntos[60]->y1, float(Valor(t, CAMPO_ALTITUD, 60)));
    EXPECT_EQ(g.chart().zoomX, zoom);
    EXPECT_EQ(g.chart().getSelectedObj(), 7);
    EXPECT_EQ(g.chart()[0]->color, color);
    EXPECT_EQ(g.chart().Count(), 1);

    // Nothing to extend on an empty chart.
    TGraficas_2011B vacio;
    vacio.updateTrackData(&t);
    EXPECT_EQ(vacio.chart().Count(), 0);
}

TEST_F(ChartFacade, PointerGesturesSetHighlightingAndTheHint) {
    TGraficas_2011B g;
    // The flag is cleared before each gesture, so a true afterwards can only come from that
    // gesture.
    g.resaltaWP(false);
    g.setMove(3, 4);
    EXPECT_TRUE(g.chart().resaltaWP);
    g.resaltaWP(false);
    g.pintaMosca(nullptr, 2);
    EXPECT_TRUE(g.chart().resaltaWP);
    g.setPintaBolita(true);
    g.setActualCoords(5, 6);
    g.mouseLeave();
    const TPuntoGraf& h = g.chart().puntoHint;
    EXPECT_EQ(h.tramo, -1);
    EXPECT_EQ(h.indice, -1);
    EXPECT_EQ(h.color.col, 0xFFFFFFFFu);
    EXPECT_EQ(h.x1, -1.0f);
    EXPECT_FALSE(g.chart().resaltaWP);
    EXPECT_FALSE(g.chart().pintaBolita);
    EXPECT_EQ(g.chart().actualCoords[0], -1);
    EXPECT_EQ(g.chart().getSenyalatedObj(), -1);
}

TEST_F(ChartFacade, ShortTracksAndBadValuesNeverReachTheExtent) {
    for (int n : {0, 1, 2}) {
        TTrack t;
        Recta(t, n);
        TGraficas_2011B g;
        g.setActualTrack(&t);
        ASSERT_EQ(g.chart().Count(), 1) << n;
        // A curve exists even when it has no points. Since the last point is dropped, tracks of 0
        // and 1 points both chart none and a track of 2 charts one.
        EXPECT_EQ(g.chart().getNumPoints(0), n > 0 ? n - 1 : 0) << n;
        EXPECT_FALSE(std::isnan(g.chart().maximos.x1));
    }
    const float malos[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity()};
    TTrack t;
    Recta(t, 12);
    // Points 4, 5 and 6 get NaN, plus and minus infinity. They still count among the 11 charted
    // points, but with a finite y1. The good heights end at 110 on the last charted point, so a
    // maximum of 1000 or more would mean that a bad value had leaked into the extent.
    for (int i = 0; i < 3; ++i)
        t.PuntoMod(4 + i)->punto.altitude = malos[i];
    TGraficas_2011B g;
    g.setActualTrack(&t);
    const TOrvanCharts& c = g.chart();
    ASSERT_EQ(c.getNumPoints(0), 11);
    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE(std::isfinite(c[0]->puntos[i]->y1)) << i;
    EXPECT_TRUE(std::isfinite(c.maximos.y1));
    EXPECT_TRUE(std::isfinite(c.minimos.y1));
    EXPECT_LT(c.maximos.y1, 1000.0f);
    g.chart().areaGrafica = TRectIG(0, 0, 400, 200);
    EXPECT_TRUE(g.chart().resetZoom(true));
    // Bad curve indexes: answers or container errors, never a crash.
    EXPECT_EQ(c.getNumPoints(-1), 0);
    EXPECT_EQ(c.getNumPoints(5), 0);
    float a, b, x, y;
    // The exception type matters: a handler for char* does not catch a const char*, so throwing a
    // plain string literal would fail this check.
    EXPECT_THROW(c.getPunto(3, 0, a, b, x, y), char*);
    EXPECT_THROW(c.getPunto(0, 99, a, b, x, y), char*);
}

TEST_F(ChartFacade, MarkedPointsChartWithoutAskingTheirMarkInCircles) {
    TTrack t;
    Recta(t, 20);
    ASSERT_NE(t.Marca_Punto(3), nullptr);
    ASSERT_NE(t.Marca_Punto(18), nullptr);
    TValCampo v;
    // The results are not examined. The point of these two reads is that they return at all for a
    // marked point.
    t.Retorna_Val_Campo_Punto(CAMPO_COMENTARIO, 3, v, TParamsRetValCampo(false, false, 0, 1, 0));
    t.Retorna_Val_Campo_Punto(CAMPO_ICONO_PUNTO, 3, v, TParamsRetValCampo(false, false, 0, 1, 0));
    TGraficas_2011B g;
    g.setActualTrack(&t);
    ASSERT_EQ(g.chart().getNumPoints(0), 19);
    // A symbol on point n - 2 is never shown.
    EXPECT_EQ(g.chart()[0]->puntos[18]->icono, nullptr);
}

TEST_F(ChartFacade, RouteChartsItsDetailedPositions) {
    TRuta r;
    const double puntos[][2] = {{46.0, 7.0}, {46.01, 7.0}, {46.01, 7.02}, {46.03, 7.02}};
    for (auto& p : puntos) {
        TPuntoCoord c;
        // The table lists latitude first, while De_Doubles takes longitude first, hence the
        // swapped indexes.
        c.De_Doubles(p[1], p[0]);
        c.Cambia_Sistema(0, -1);
        r.Anyade_Punto_Ruta(r.Nuevo_Punto(c, "p"));
    }
    // A route is charted by the positions of its profile, which may be more than its four corners.
    // The last position is left out, as with the points of a track.
    const int n = r.Num_Puntos_Perfil();
    ASSERT_GE(n, 4);
    TGraficas_2011B g;
    g.setActualTrack(&r);
    ASSERT_EQ(g.chart().getNumPoints(0), n - 1);
    EXPECT_EQ(g.chart()[0]->color.col, TGraficas_2011B::kColorBase);
    // The distance grows along the profile to the last charted position.
    for (int i = 0; i < n - 1; ++i) {
        EXPECT_FLOAT_EQ(g.chart()[0]->puntos[i]->x1, r.Distancia_En_Perfil(i)) << i;
        if (i > 0) {
            EXPECT_GT(g.chart()[0]->puntos[i]->x1, g.chart()[0]->puntos[i - 1]->x1) << i;
        }
    }
}
