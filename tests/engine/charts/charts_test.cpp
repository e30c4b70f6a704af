// The chart model: extent and full view, zoom and pan arithmetic, picking, hit areas and the state
// operations, on plot areas set through the saved view so that no painting is needed.
#include "charts/charts.h"

#include <gtest/gtest.h>

#include "settings/config.h"

#include <cmath>
#include <limits>

namespace {

// A chart whose plot area is (left, top, right, bottom), set the way a restored view sets it.
void PonArea(TOrvanCharts& c, int l, int t, int r, int b) {
    // The current state is read first and only the four plot-area entries are replaced, so
    // setState hands every other field back with the value the chart already had.
    GraficasState e;
    c.getState(e);
    e.areaGrafica[0] = l;
    e.areaGrafica[1] = t;
    e.areaGrafica[2] = r;
    e.areaGrafica[3] = b;
    c.setState(e);
}

// One curve from (x, y) pairs, x on both X axes.
int Curva(TOrvanCharts& c, std::initializer_list<std::pair<float, float>> pts, TElementoGPS* e = nullptr) {
    // k is the index of the new curve. The points below are added under it and the caller gets it
    // back, so several calls on one chart give curves 0, 1, 2 and so on.
    int k = c.addGrafica(TColorIG(0x0000FFu), TColorIG(0x00FF00u), "c", 0, e);
    int i = 0;
    // The same y goes to both Y axes as well, so a test that turns on the second axis needs no
    // other data. i numbers the points from 0 in list order, which is why the picking tests can
    // expect indice 1 for the second pair.
    for (auto [x, y] : pts)
        c.addPoint(x, x, y, y, "", nullptr, TColorIG(0u), 0, k, i++, e, false);
    return k;
}

// The chart of the extent 0..2000 m by 100..900 m on a 400 x 200 plot at (50, 20).
void Tipica(TOrvanCharts& c) {
    // The full view is worked out from the extent of the points and from the plot area, so both
    // are put in place before resetZoom is called.
    Curva(c, {{0, 100}, {1000, 900}, {2000, 500}});
    c.ReCalculateData();
    PonArea(c, 50, 20, 450, 220);
    // ASSERT_TRUE compiles only in a function returning void, and a failure leaves this helper
    // alone: the test that called it goes on with its next line.
    ASSERT_TRUE(c.resetZoom(true));
}

} // namespace

TEST(ChartModel, FullExtentGivesTheScalesFactorsAndOrigins) {
    TOrvanCharts c;
    Tipica(c);
    EXPECT_FLOAT_EQ(c.factorX, 1.0f);
    // The factor is the maximum over the range: 900 / (900 - 100) = 1.125. On X the minimum is 0,
    // so the same division gives 2000 / 2000 = 1.
    EXPECT_FLOAT_EQ(c.factorY1, 900.0f / 800.0f);
    EXPECT_FLOAT_EQ(c.escalaX, 400.0f / 2000.0f);
    // 200 / 900 * 1.125 = 0.25 px per metre, which is the 200 px of height shared among the 800 m
    // of range.
    EXPECT_FLOAT_EQ(c.escalaY1, 200.0f / 900.0f * (900.0f / 800.0f));
    EXPECT_EQ(c.origenX, 0);
    EXPECT_EQ(c.origenY1, 25); // 0.25 px per metre times 100 m
    // The extent spans the plot exactly.
    EXPECT_EQ(c.pantallaX(0), 50);
    EXPECT_EQ(c.pantallaX(2000), 450);
    // Screen y grows downwards, so the lowest value sits on the bottom edge: 220 - (100 * 0.25 -
    // 25) = 220, and for 900 m 220 - (225 - 25) = 20.
    EXPECT_EQ(c.pantallaY1(100), 220);
    EXPECT_EQ(c.pantallaY1(900), 20);
}

TEST(ChartModel, UnusableExtentLeavesTheViewAlone) {
    struct Caso {
        const char* nombre;
        std::initializer_list<std::pair<float, float>> pts;
        bool segundoEje;
    };
    const Caso casos[] = {
        {"both x extremes -1", {{-1, 1}, {-1, 5}}, false}, {"both y extremes -1", {{1, -1}, {5, -1}}, false},
        {"maximum x 0", {{-5, 1}, {0, 5}}, false},         {"maximum y2 0 with a second axis", {{1, -3}, {5, 0}}, true},
        {"empty x range", {{3, 1}, {3, 5}}, false},        {"empty y range", {{1, 4}, {5, 4}}, false},
    };
    for (const Caso& k : casos) {
        TOrvanCharts c;
        Curva(c, k.pts);
        // Only one case has a second axis. Its range is the same -3..0 as that of the first,
        // because Curva gives both axes the same y.
        if (k.segundoEje) c.setMagnitudEjeY2(TEnumTipoMagnitudes(3));
        c.ReCalculateData();
        PonArea(c, 0, 0, 400, 200);
        // Pans of 7 and 9 and a zoom of 2 are values a reset would not leave behind, so a refused
        // reset that still wrote part of the view shows up below.
        c.setMove(7, 9);
        c.zoomX = 2.0f;
        EXPECT_FALSE(c.resetZoom(true)) << k.nombre;
        EXPECT_EQ(c.desplX, 7) << k.nombre;
        EXPECT_EQ(c.desplY1, 9) << k.nombre;
        EXPECT_FLOAT_EQ(c.zoomX, 2.0f) << k.nombre;
    }
}

TEST(ChartModel, ValuesThatAreNotFiniteNeverEnterTheExtent) {
    TOrvanCharts c;
    const float inf = std::numeric_limits<float>::infinity();
    // The second and fourth points have no finite coordinate. The expected extent comes from the
    // other two alone; an infinite limit would leave no usable range to scale by.
    Curva(c, {{0, 100}, {inf, std::nanf("")}, {2000, 900}, {std::nanf(""), -inf}});
    c.ReCalculateData();
    EXPECT_FLOAT_EQ(c.maximos.x1, 2000);
    EXPECT_FLOAT_EQ(c.minimos.y1, 100);
    EXPECT_FLOAT_EQ(c.maximos.y1, 900);
}

TEST(ChartModel, ExtremeZoomsMapFarOffTheScreenWithoutOverflow) {
    TOrvanCharts c;
    Tipica(c);
    c.zoomX = 1.0e30f;
    c.zoomY1 = 1.0e30f;
    // Unlimited, the position would be about 2000 * 0.2 * 1e30 = 4e32, far beyond an int, and
    // converting such a float to int is undefined. The result is held at the limit instead, on Y
    // with a negative sign because high values lie towards the top.
    EXPECT_EQ(c.pantallaX(2000), int(TOrvanCharts::kLimitePantalla));
    EXPECT_EQ(c.pantallaY1(900), -int(TOrvanCharts::kLimitePantalla));
}

TEST(ChartModel, ZoomToSelectionFillsThePlotWhicheverWayItWasDrawn) {
    // The same rectangle, x 150..250 and y 70..170, is drawn from each of its four corners, so
    // start and end come in every order on both axes.
    const int corners[][4] = {{150, 70, 250, 170}, {250, 170, 150, 70}, {150, 170, 250, 70}, {250, 70, 150, 170}};
    for (auto& k : corners) {
        TOrvanCharts c;
        Tipica(c);
        // What the full view shows at the selection's corners.
        const float x0 = (150 - 50) / c.escalaX, x1 = (250 - 50) / c.escalaX;
        // With 0.2 px per metre on X and 0.25 on Y, the corners stand for x0 = 500, x1 = 1000,
        // yTop = 100 + 150 / 0.25 = 700 and yBot = 100 + 50 / 0.25 = 300. They are read before the
        // zoom, while the full view is still in force.
        const float yTop = 100 + (220 - 70) / c.escalaY1, yBot = 100 + (220 - 170) / c.escalaY1;
        c.setSelIniPos(k[0], k[1]);
        c.setSelFinPos(k[2], k[3]);
        c.zoomToSelection();
        // A paint recomputes scales and origins from the plot area; zoom and pans stay.
        ASSERT_EQ(c.calculaEscalas(), 0);
        EXPECT_NEAR(c.pantallaX(x0), 50, 1);
        EXPECT_NEAR(c.pantallaX(x1), 450, 1);
        EXPECT_NEAR(c.pantallaY1(yTop), 20, 1);
        EXPECT_NEAR(c.pantallaY1(yBot), 220, 1);
        // The selection is 100 px wide in a plot of 400 and 100 px high in one of 200, hence 4 and
        // 2. The two axes zoom independently.
        EXPECT_FLOAT_EQ(c.zoomX, 4.0f);
        EXPECT_FLOAT_EQ(c.zoomY1, 2.0f);
    }
}

TEST(ChartModel, ZoomByNothingKeepsTheViewButMarksTheZoom) {
    TOrvanCharts c;
    Tipica(c);
    c.setPintaSelect(true);
    // With zero margins the selection is the whole plot, so the zoom factor is 1 and nothing is
    // panned, yet the call still counts as a zoom and ends the drawing of the selection.
    c.setZoom(0, 0, false, -1, -1);
    EXPECT_EQ(c.zoomX, 1.0f);
    EXPECT_EQ(c.zoomY1, 1.0f);
    EXPECT_EQ(c.desplX, 0);
    EXPECT_EQ(c.desplY1, 0);
    EXPECT_TRUE(c.zoomActivo);
    EXPECT_FALSE(c.pintaSelect);
}

TEST(ChartModel, ZoomToNoWidthResetsTheZoom) {
    TOrvanCharts c;
    Tipica(c);
    c.setZoom(-50, -20, false, -1, -1);
    EXPECT_GT(c.zoomX, 1.0f);
    // A negative margin is taken off both sides: -200 on the left and on the right uses up all 400
    // px of width. No factor can be formed from a width of 0, so both axes go back to the full
    // view, including the zoom made just before.
    c.setZoom(-(450 - 50) / 2.0f, 0, false, -1, -1);
    EXPECT_EQ(c.zoomX, 1.0f);
    EXPECT_EQ(c.zoomY1, 1.0f);
    EXPECT_EQ(c.desplX, 0);
}

TEST(ChartModel, ZoomAroundThePivotCentresIt) {
    TOrvanCharts c;
    Tipica(c);
    TPuntoGraf pivot(1400, 700, 1400, 700, "", 0, nullptr, nullptr, 0, TColorIG(0u), false);
    c.activaPivot(pivot, true);
    // In the full view the pivot lies at x = 50 + 1400 * 0.2 = 330 and y = 220 - (175 - 25) = 70,
    // away from the centre. The zoom therefore has to pan as well as scale to bring it to (250,
    // 120).
    c.setZoom(-40, -20, false, -1, -1);
    ASSERT_EQ(c.calculaEscalas(), 0);
    // Margins of 40 leave 400 - 2 * 40 = 320 px of width, and margins of 20 leave 200 - 2 * 20 =
    // 160 px of height, so both factors are 1.25.
    EXPECT_FLOAT_EQ(c.zoomX, 400.0f / 320.0f);
    EXPECT_FLOAT_EQ(c.zoomY1, 200.0f / 160.0f);
    // The selection was laid about the pivot, so the pivot lands on the plot's centre (250, 120).
    EXPECT_NEAR(c.pantallaX(1400), 250, 2);
    EXPECT_NEAR(c.pantallaY1(700), 120, 2);
    // Zooming again keeps it there.
    c.setZoom(-40, -20, false, -1, -1);
    ASSERT_EQ(c.calculaEscalas(), 0);
    EXPECT_NEAR(c.pantallaX(1400), 250, 2);
    EXPECT_NEAR(c.pantallaY1(700), 120, 2);
}

TEST(ChartModel, PanAddsToTheThreePansAndEndsTheZoomMark) {
    TOrvanCharts c;
    Tipica(c);
    c.setZoom(-10, -10, false, -1, -1);
    // The pans left by the zoom are kept, so the checks tell adding from overwriting. The vertical
    // step goes to both Y axes alike, which keeps their curves moving together.
    const int x = c.desplX, y1 = c.desplY1, y2 = c.desplY2;
    c.setMove(5, -3);
    EXPECT_EQ(c.desplX, x + 5);
    EXPECT_EQ(c.desplY1, y1 - 3);
    EXPECT_EQ(c.desplY2, y2 - 3);
    EXPECT_FALSE(c.zoomActivo);
}

TEST(ChartModel, PickingFollowsTheCurveRules) {
    TOrvanCharts c;
    Tipica(c);
    // Points at x = 50, 250, 450 on screen.
    TPuntoGraf p = c.findPuntoCoords(253, 219, false);
    EXPECT_EQ(p.indice, 1); // one curve: any height
    // 5 px from the point at x = 250 is already too far, while the 3 px of the call before was
    // near enough.
    EXPECT_EQ(c.findPuntoCoords(255, 100, false).indice, -1);
    // Outside the plot area: nothing, though a point lies 3 px away.
    TPuntoGraf n = c.findPuntoCoords(47, 220, false);
    // A pick that finds nothing still returns a point, recognisable by -1 in x1 and indice and by
    // a colour with all bits set. Callers have to test for that before using it.
    EXPECT_EQ(n.x1, -1.0f);
    EXPECT_EQ(n.indice, -1);
    EXPECT_EQ(n.color.col, 0xFFFFFFFFu);

    // A second curve over the first: without conY only the selected curve answers.
    TOrvanCharts d;
    Curva(d, {{0, 100}, {1000, 900}, {2000, 500}});
    Curva(d, {{0, 500}, {1000, 100}, {2000, 900}});
    d.ReCalculateData();
    PonArea(d, 50, 20, 450, 220);
    ASSERT_TRUE(d.resetZoom(true));
    // At x = 250 the first curve is at the top of the plot (900 m, y = 20) and the second at the
    // bottom (100 m, y = 220). Picking at the top with the second selected shows whether height
    // was ignored.
    d.setSelectedGraph(1);
    EXPECT_FLOAT_EQ(d.findPuntoCoords(250, 20, false).y1, 100); // the selected curve's point
    // With conY the height decides, and the lower curve index wins a tie.
    EXPECT_FLOAT_EQ(d.findPuntoCoords(250, 20, true).y1, 900);
    EXPECT_FLOAT_EQ(d.findPuntoCoords(250, 220, true).y1, 100);
}

TEST(ChartModel, PickingWithConYPrefersTheLowerCurveThenTheEarlierPoint) {
    TOrvanCharts c;
    // At 0.2 px per metre, x = 1000 and x = 1001 fall on the same pixel, 250, and the second curve
    // has a point there too. Three points tie, and only the order of curves and points can settle
    // it.
    Curva(c, {{0, 100}, {1000, 500}, {1001, 500}, {2000, 900}});
    Curva(c, {{1000, 500}, {2000, 100}});
    c.ReCalculateData();
    PonArea(c, 50, 20, 450, 220);
    ASSERT_TRUE(c.resetZoom(true));
    TPuntoGraf p = c.findPuntoCoords(c.pantallaX(1000), c.pantallaY1(500), true);
    EXPECT_EQ(p.indice, 1);
    EXPECT_EQ(p.x1, 1000.0f);
}

TEST(ChartModel, HitAreasAnswerInTheirOrder) {
    TOrvanCharts c;
    c.areaTituloX = TRectIG(50, 230, 450, 250);
    c.areaTituloY1 = TRectIG(20, 20, 30, 220);
    c.areaTituloY2 = TRectIG(0, 20, 10, 220);
    c.areaGrafica = TRectIG(50, 20, 450, 220);
    c.areaPulsable = TRectIG(50, 17, 450, 220);
    // Codes 5 and 6 come at y = 500, below all the rectangles and left of the plot. (100, 17) lies
    // on the top edge of areaPulsable and counts as inside; (450, 100) and (30, 100) lie on right
    // edges and count as outside.
    const int casos[][3] = {{60, 240, 2}, {25, 100, 3},  {5, 100, 4},  {40, 500, 5}, {15, 500, 6},
                            {100, 17, 1}, {450, 100, 0}, {30, 100, 0}, {100, 260, 0}};
    for (auto& k : casos)
        EXPECT_EQ(c.getObjectOnCoords(k[0], k[1]), k[2]) << k[0] << "," << k[1];
}

TEST(ChartModel, SwitchingTheXAxisFollowsTheTimeFlagAndStoresTheChoice) {
    TOrvanCharts c;
    Curva(c, {{0, 100}, {1000, 900}});
    c.setCampoEjeX1(TEnumCampo(14));
    c.setCampoEjeX2(TEnumCampo(35));
    // 7 is neither of the values a switch stores here (0 for the second field, 1 for the first),
    // so finding it again proves that nothing was written while the time flag was off.
    Config().ParamX_Graficas = 7;
    c.setVerHora(false);
    EXPECT_TRUE(c.changeAxisX());
    EXPECT_TRUE(c.ejeXDistancia);
    EXPECT_EQ(int(Config().ParamX_Graficas), 7);

    c.setVerHora(true);
    c.changeAxisX();
    EXPECT_FALSE(c.ejeXDistancia);
    EXPECT_EQ(c.campoEjeX, TEnumCampo(35));
    EXPECT_EQ(int(Config().ParamX_Graficas), 0);
    c.changeAxisX();
    EXPECT_TRUE(c.ejeXDistancia);
    EXPECT_EQ(c.campoEjeX, TEnumCampo(14));
    EXPECT_EQ(int(Config().ParamX_Graficas), 1);
    EXPECT_FALSE(c.changeAxisX(true));
    EXPECT_TRUE(c.ejeXDistancia);
}

TEST(ChartModel, StateOperations) {
    TOrvanCharts c;
    // The address serves only as an identity. No element lives there, so the calls of this test
    // may store or compare the pointer but must not read through it.
    TElementoGPS* a = reinterpret_cast<TElementoGPS*>(0x1000);
    // A negative index is stored and reported back, but it does not activate the mark; index 4
    // does.
    c.pintaMosca(a, -2);
    EXPECT_FALSE(c.moscaActiva);
    EXPECT_EQ(c.indiceMosca, -2);
    EXPECT_EQ(c.getSenyalatedObj(), -2);
    c.pintaMosca(a, 4);
    EXPECT_TRUE(c.moscaActiva);

    c.updateAdditionalDeslizador(true, 1.0, 3, TColorIG(1u));
    c.updateAdditionalDeslizador(true, 2.0, 5, TColorIG(2u));
    // The id decides between adding and updating: id 3 exists already, so its value and visibility
    // change in place and the count stays at 2. An id of -1, further down, empties the list.
    c.updateAdditionalDeslizador(false, 9.0, 3, TColorIG(4u));
    ASSERT_EQ(c.deslizadores.Count(), 2);
    EXPECT_EQ(c.deslizadores[0]->id, 3);
    EXPECT_FALSE(c.deslizadores[0]->visible);
    EXPECT_EQ(c.deslizadores[0]->valor, 9.0);
    c.updateAdditionalDeslizador(true, 1.0, -1, TColorIG(1u));
    EXPECT_EQ(c.deslizadores.Count(), 0);

    int k = c.addGrafica(TColorIG(0u), TColorIG(0x123456u), "n", 0, a);
    // The fill colour reads 0, the same value as the first argument, and not the 0x123456 passed
    // second.
    EXPECT_EQ(c[k]->colorRelleno.col, 0u);
    Curva(c, {{1, 2}}, a);
    Curva(c, {{1, 2}});
    // Curves 0 and 1 both belong to the element, but curve 0 has no points; the selection lands on
    // curve 1.
    c.setSelectedObj(a, 7);
    EXPECT_EQ(c.selectedGraph, 1);
    EXPECT_EQ(c.getSelectedObj(), 7);

    c.asignaPen(TPenIG(TColorIG(0x55u), 3), 1);
    // Emptying one curve drops its points only: the curve keeps its index, pen and colour, so
    // later indices stay valid. An index out of range changes nothing, and -1 removes all the
    // curves.
    c.Vacia(1);
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(c.getNumPoints(1), 0);
    EXPECT_EQ(c[1]->pen.width, 3);
    EXPECT_EQ(c[1]->color.col, 0x0000FFu);
    c.Vacia(9);
    EXPECT_EQ(c.Count(), 3);
    EXPECT_FALSE(c.addPoint(1, 1, 1, 1, "", nullptr, TColorIG(0u), 0, 3, 0, nullptr, false));
    EXPECT_EQ(c.getNumPoints(-1), 0);
    EXPECT_EQ(c.getNumPoints(3), 0);
    // Three curves make 2 the last valid index. Unlike the calls above, which answer false or 0,
    // this one throws, and the type is plain char*: a handler for it would not catch a const
    // char*.
    EXPECT_THROW(c.asignaPen(TPenIG(), 3), char*);
    c.Vacia(-1);
    EXPECT_EQ(c.Count(), 0);
}

TEST(ChartModel, SavedViewComesBackAndCleanResetsTheView) {
    TOrvanCharts c;
    Tipica(c);
    c.setZoom(-30, -10, false, -1, -1);
    c.setMove(3, 4);
    GraficasState e;
    c.getState(e);
    TOrvanCharts d;
    // The flag is lowered by hand to show that setState does not raise it again.
    d.recalcular = false;
    d.setState(e);
    EXPECT_FALSE(d.recalcular);
    GraficasState f;
    d.getState(f);
    // The second chart has no curves, so these numbers cannot have been worked out from data; they
    // must come from the saved state as they were.
    EXPECT_EQ(f.desplX, e.desplX);
    EXPECT_EQ(f.origenY1, e.origenY1);
    EXPECT_EQ(f.zoomX, e.zoomX);
    EXPECT_EQ(f.escalaY1, e.escalaY1);
    EXPECT_EQ(f.areaGrafica[2], 450);

    c.setViewMode(1);
    c.setCampoEjeY1(TEnumCampo(6));
    c.clean();
    EXPECT_EQ(c.Count(), 0);
    // The mark length is chosen from the view mode before that mode is reset to 3. The first clean
    // therefore gives 3 for mode 1, and the second, which starts from mode 3, gives 15.
    EXPECT_EQ(c.largoMarca, 3); // view mode 1 before the reset
    EXPECT_EQ(c.viewMode, 3);
    EXPECT_EQ(c.zoomX, 1.0f);
    EXPECT_EQ(c.desplX, 0);
    EXPECT_EQ(c.areaGrafica.right, 0);
    EXPECT_EQ(c.actualCoords[0], -1);
    EXPECT_EQ(c.campoEjeY1, TEnumCampo(6)); // kept
    EXPECT_EQ(c.valorDeslizador, -1.0);
    c.clean();
    EXPECT_EQ(c.largoMarca, 15);
}
