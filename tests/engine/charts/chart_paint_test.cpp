// Chart painting on a 16-bit bitmap: the plot layout and its status messages, the tick steps and the
// multiplier, the curves' screen caches, thinning, symbols and sliders, the markers and hint box, bad
// sizes and zooms, and golden images of a real track.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "charts/chart_facade.h"
#include "charts/chart_painting.h"
#include "charts/charts.h"
#include "chart_canvas.h"
#include "geodesy/datums.h"
#include "graphics/dib.h"
#include "graphics/idc.h"
#include "graphics/image_format.h"
#include "graphics/imagen.h"
#include "graphics/rasterizer16.h"
#include "model/interfaces/chart_image.h"
#include "online/track_upload.h"
#include "settings/config.h"
#include "test_support/datum_table.h"
#include "test_support/golden_image.h"
#include "tracks/tracks.h"

namespace {

using chart_test::kBlanco;
using chart_test::Lienzo;

// A square picture of one colour (a waypoint symbol or a background plate).
struct SimboloPaint {
    // Points and charts are given the address of this bitmap, so the symbol has to outlive every
    // chart that paints it.
    TDibIG dib;
    SimboloPaint(int w, int h, uint32_t color) {
        EXPECT_TRUE(dib.Crea(w, h, 24));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                dib.SetPixel(x, y, TColorIG(color), -1);
    }
};

// A curve of (x, y1) points, x on both X axes, y2 = y1 / 2 + 10.
int CurvaPaint(TOrvanCharts& c, const std::vector<std::pair<float, float>>& pts, TColorIG color = TColorIG(0x008000u),
               TElementoGPS* e = nullptr, int tipo = 0) {
    // The returned index ties the points to their curve. Each point is numbered from 0 in the
    // order given, and that number is what the symbols and the selection refer to later. The tests
    // pass tipo 1 for a curve drawn as blocks.
    const int k = c.addGrafica(color, TColorIG(0xFF0000u), "c", tipo, e);
    int i = 0;
    for (auto [x, y] : pts)
        c.addPoint(x, x, y, y / 2 + 10, "", nullptr, color, 0, k, i++, e, false);
    return k;
}

// A chart of n points from x 0 to 1000 over a gentle hill of 100..600.
void Colina(TOrvanCharts& c, int n = 50) {
    // Half a sine wave: 100 at both ends and close to 600 in the middle. The step divides by n -
    // 1, so n must be at least 2. ReCalculateData comes last because it takes the extent from the
    // points already added.
    std::vector<std::pair<float, float>> pts;
    for (int i = 0; i < n; ++i) {
        const float x = 1000.0f * float(i) / float(n - 1);
        pts.emplace_back(x, 100.0f + 500.0f * std::sin(3.14159f * float(i) / float(n - 1)));
    }
    CurvaPaint(c, pts);
    c.setMagnitudEjeY1(MAG_ALTURA);
    c.setCampoEjeY1(CAMPO_ALTITUD);
    c.ReCalculateData();
}

class ChartPaint : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test_support::LoadDatumTable());
        Config().WptBackgroundMode = 2;
        Config().Graficas = "6,";
    }
    void TearDown() override { Config().WptBackgroundMode = 2; }
};

} // namespace

// ---- Layout

TEST_F(ChartPaint, FramedPaintSizesTheFontsFromTheHeight) {
    // At heights 300 and 600 the sizes are a fifteenth and a twentieth of the height: 300 gives 20
    // and 15. At 100 that would be 6 and 5, but the expected 13 and 9 show that the sizes have a
    // lower bound.
    struct Caso {
        int alto, titulos, etiquetas;
    } casos[] = {{100, 13, 9}, {600, 40, 30}, {300, 20, 15}};
    for (const Caso& k : casos) {
        Lienzo l(400, k.alto);
        TOrvanCharts c;
        Colina(c);
        l.Paint(c);
        EXPECT_EQ(c.tamFuente, k.titulos) << k.alto;
        EXPECT_EQ(c.tamFuentePequenya, k.etiquetas) << k.alto;
    }
}

TEST_F(ChartPaint, StatusCodesAnswerForDataThatCannotBeDrawn) {
    Lienzo l(400, 300);
    {
        TOrvanCharts c;
        c.ReCalculateData();
        // The chart has no curve and so no extent of its own. Giving it one from 0 to 1 on both
        // axes leaves the absent data as the only reason to refuse, which is status 2.
        c.maximos.x1 = c.maximos.y1 = 1;
        c.minimos.x1 = c.minimos.y1 = 0;
        EXPECT_EQ(l.Paint(c), 2);
        EXPECT_TRUE(c.mensajeMostrado);
    }
    {
        TOrvanCharts c;
        CurvaPaint(c, {{0, 10}});
        c.ReCalculateData();
        // A single point has no length on either axis. The maxima are raised by hand, to x from 0
        // to 5 and y from 10 to 20, so that the answer is about too few points (3) and not about
        // an empty extent.
        c.maximos.x1 = 5;
        c.maximos.y1 = 20;
        EXPECT_EQ(l.Paint(c), 3);
        EXPECT_TRUE(c.mensajeMostrado);
    }
    {
        TOrvanCharts c;
        // Three points with different x but all at height 50: the vertical extent is empty, which
        // is status 7.
        CurvaPaint(c, {{0, 50}, {10, 50}, {20, 50}});
        c.ReCalculateData();
        EXPECT_EQ(l.Paint(c), 7);
        EXPECT_TRUE(c.mensajeMostrado);
        // Nothing but the message: no axis line (a few grey pixels of the text's edges at most).
        EXPECT_LT(l.Cuenta(chartpaint::kGris, TRectIG(0, 0, 400, 300)), 20);
    }
}

TEST_F(ChartPaint, FlatSecondAxisIsRemovedAndTheNextPaintDrawsOneAxis) {
    Lienzo l(500, 300);
    TOrvanCharts c;
    const int k = c.addGrafica(TColorIG(0x008000u), TColorIG(0xFF0000u), "c", 0, nullptr);
    // The first axis runs from 100 to 190 while y2 stays at 30. The paint answers 8 without
    // showing a message, having dropped the second axis, so the caller has to paint again to get
    // the chart. The second paint uses one axis and answers 0.
    for (int i = 0; i < 10; ++i)
        c.addPoint(float(i * 100), float(i * 100), float(100 + i * 10), 30.0f, "", nullptr, TColorIG(0u), 0, k, i,
                   nullptr, false);
    c.setMagnitudEjeY1(MAG_ALTURA);
    c.setMagnitudEjeY2(MAG_VELOCIDAD);
    c.ReCalculateData();
    EXPECT_EQ(l.Paint(c), 8);
    EXPECT_FALSE(c.mensajeMostrado);
    EXPECT_EQ(c.magnitudEjeY2, 0);
    EXPECT_EQ(l.Paint(c), 0);
    EXPECT_TRUE(c.areaTituloY2.EsVacio());
    EXPECT_EQ(c.areaTituloY1.left, 0);
}

TEST_F(ChartPaint, EmptyXExtentSwitchesTheAxisInFullView) {
    Lienzo l(500, 300);
    {
        // No distance, times that run: the chart turns to time.
        TOrvanCharts c;
        const int k = c.addGrafica(TColorIG(0x008000u), TColorIG(0u), "c", 0, nullptr);
        // All distances are 0, while the times run from 3600 to 3840 seconds. Answer 5 means that
        // the chart has changed its own X axis and wants to be painted again, as the second paint
        // confirms.
        for (int i = 0; i < 5; ++i)
            c.addPoint(0.0f, float(3600 + i * 60), float(100 + i), 0.0f, "", nullptr, TColorIG(0u), 0, k, i, nullptr,
                       false);
        c.ReCalculateData();
        EXPECT_EQ(l.Paint(c), 5);
        EXPECT_FALSE(c.ejeXDistancia);
        EXPECT_FALSE(c.mensajeMostrado);
        EXPECT_EQ(l.Paint(c), 0);
    }
    {
        // No time on the time axis, distances that run: back to distance.
        TOrvanCharts c;
        const int k = c.addGrafica(TColorIG(0x008000u), TColorIG(0u), "c", 0, nullptr);
        for (int i = 0; i < 5; ++i)
            c.addPoint(float(i * 100), 0.0f, float(100 + i), 0.0f, "", nullptr, TColorIG(0u), 0, k, i, nullptr, false);
        // The time axis is chosen before the extent is calculated. All times are 0, so this is the
        // mirror of the case above: answer 6 and a return to distance.
        c.changeAxisX(false);
        c.ReCalculateData();
        EXPECT_EQ(l.Paint(c), 6);
        EXPECT_TRUE(c.ejeXDistancia);
    }
    {
        // Neither: the message stays, and a compact chart does not switch.
        TOrvanCharts c;
        const int k = c.addGrafica(TColorIG(0x008000u), TColorIG(0u), "c", 0, nullptr);
        // With neither distance nor time there is no axis to turn to, so the chart answers 4 and
        // leaves its message on the screen.
        for (int i = 0; i < 5; ++i)
            c.addPoint(0.0f, 0.0f, float(100 + i), 0.0f, "", nullptr, TColorIG(0u), 0, k, i, nullptr, false);
        c.ReCalculateData();
        EXPECT_EQ(l.Paint(c), 4);
        EXPECT_TRUE(c.mensajeMostrado);
    }
    Config().ParamX_Graficas = 1;
}

TEST_F(ChartPaint, StatusMessageWithoutTextShowsFatalError) {
    // With no language loaded every status text is empty: the message still says something.
    Lienzo l(300, 200);
    TOrvanCharts c;
    c.ReCalculateData();
    c.maximos.x1 = c.maximos.y1 = 1;
    c.minimos.x1 = c.minimos.y1 = 0;
    EXPECT_EQ(l.Paint(c), 2);
    EXPECT_GT(l.Distintos(TRectIG(0, 0, 300, 200)), 50);
}

TEST_F(ChartPaint, BarePaintFillsItsBackgroundAndKeepsIt) {
    Lienzo l(300, 80);
    TOrvanCharts c;
    Colina(c);
    c.setViewMode(0);
    EXPECT_EQ(l.Paint(c), 0);
    EXPECT_EQ(c.bgColor.col, 0xCC404042u);
    EXPECT_EQ(c.grosorEje, 2);
    // The rectangle is filled in the background's colour, drawn opaque.
    EXPECT_EQ(l.at(297, 2), TColorIG(0x404042u).Col16bits_565());
    EXPECT_EQ(l.at(5, 5), TColorIG(0x404042u).Col16bits_565());
    // No ticks, labels or captions: only the background, the axis lines and the curve.
    EXPECT_EQ(c.areaGrafica.left, 2);
    EXPECT_EQ(c.areaGrafica.bottom, 78);
    // The change of view does not bring back another background: the colour set for the bare view
    // stays, while the axis line grows from 2 to 4 pixels.
    c.setViewMode(3);
    l.Paint(c);
    EXPECT_EQ(c.bgColor.col, 0xCC404042u);
    EXPECT_EQ(c.grosorEje, 4);
}

TEST_F(ChartPaint, LowRectangleSqueezesThenDropsTheHorizontalLabels) {
    // The same chart is painted at every size, so each expected layout also shows that the choice
    // is made anew at each paint. At 180 the plot ends at row 153 and leaves room for labels. At
    // 100 it runs from 5 to 95, which leaves none. The compact view takes layout 2 even when 400
    // high.
    TOrvanCharts c;
    Colina(c);
    {
        Lienzo l(500, 180);
        l.Paint(c);
        EXPECT_EQ(c.disposicion, 1);
        EXPECT_EQ(c.areaGrafica.bottom, 180 - 15 - 9 - 3);
    }
    {
        Lienzo l(500, 100);
        l.Paint(c);
        EXPECT_EQ(c.disposicion, 2);
        EXPECT_EQ(c.areaGrafica.top, 5);
        EXPECT_EQ(c.areaGrafica.bottom, 95);
    }
    c.setViewMode(1);
    Lienzo l(500, 400);
    l.Paint(c);
    EXPECT_EQ(c.disposicion, 2);
}

TEST_F(ChartPaint, WidePlotInFullViewHidesTheMultiplier) {
    TOrvanCharts c;
    CurvaPaint(c, {{0, 0}, {500, 20000}, {1000, 1000}});
    c.ReCalculateData();
    Lienzo ancho(600, 300);
    ancho.Paint(c);
    EXPECT_FALSE(c.mostrarMultiplicador);
    EXPECT_STREQ(c.textoMultiplicador.c_str(), "");
    TOrvanCharts d;
    CurvaPaint(d, {{0, 0}, {500, 20000}, {1000, 1000}});
    d.ReCalculateData();
    d.setViewMode(1);
    Lienzo l(600, 300);
    l.Paint(d);
    EXPECT_TRUE(d.mostrarMultiplicador);
    EXPECT_EQ(d.textoMultiplicador.c_str()[0], 'x');
}

TEST_F(ChartPaint, WaypointsRaiseThePlotTop) {
    Lienzo l(500, 400);
    TOrvanCharts c;
    Colina(c);
    l.Paint(c);
    // The plain top is measured first and serves as the unit for the rest. With waypoints the top
    // becomes twice that plus 40 in background mode 2, or plus 32 in mode 1. The 8 pixels of
    // difference equal the extra lift of the symbol expected in the background symbol test.
    const int th = c.areaGrafica.top; // T + th without waypoints
    c.setHayWP(true);
    Config().WptBackgroundMode = 2;
    l.Paint(c);
    EXPECT_EQ(c.areaGrafica.top, 2 * th + 40);
    Config().WptBackgroundMode = 1;
    l.Paint(c);
    EXPECT_EQ(c.areaGrafica.top, 2 * th + 32);
}

// ---- Axes

TEST(ChartAxes, StepSearchFindsNiceStepsAndMultipliers) {
    struct Caso {
        float maximo, alto, need, paso;
        int multiplicador;
        float pasoEtiquetas;
        int decimales;
    } casos[] = {
        {2000, 200, 15, 250, 10, 25, 0},  {20000, 200, 15, 2500, 100, 25, 0},
        {3, 300, 15, 0.25f, 1, 0.25f, 2}, {1000, 100, 10, 100, 100, 1, 0}, // a step of 100: labels 0, 1, 2 ... "x100"
        {100, 100, 10, 10, 10, 1, 0},                                      // a step of 10: labels 0, 1, 2 ... "x10"
    };
    for (const Caso& k : casos) {
        // The search starts from a step of 10 and its size in pixels. For 2000 over 200 pixels
        // that is 200 / 200 = 1 pixel, too small for labels of 15. A step of 250 takes 25 pixels,
        // which lies between 15 and 30. For 3 over 300 pixels the start is 1000 pixels, and the
        // search goes down to 0.25, again 25 pixels.
        float size = std::fabs(k.alto / (0.1f * k.maximo)), paso = 10.0f;
        chartpaint::BuscaPaso(k.need, size, paso);
        EXPECT_FLOAT_EQ(paso, k.paso) << k.maximo;
        EXPECT_GE(size, k.need);
        EXPECT_LE(size, 2 * k.need);
        // Multiplicador changes its argument, so it gets a copy and paso keeps the true step. A
        // step of 250 comes back as 25 with multiplier 10.
        float etiqueta = paso;
        EXPECT_EQ(chartpaint::Multiplicador(etiqueta), k.multiplicador) << k.maximo;
        EXPECT_FLOAT_EQ(etiqueta, k.pasoEtiquetas);
    }
}

TEST(ChartAxes, TimeStepFollowsTheLabelWidth) {
    // The arguments are the label width in pixels and the pixels per second. At 300 / 7200 a step
    // of 1800 seconds takes 75 pixels, enough for a label of 60; at 300 / 120 a step of 30 seconds
    // also takes 75. Over ten days 36000 seconds would take only 12.5 pixels, so the step goes to
    // 360000. A scale of 0 must still give a positive step.
    EXPECT_EQ(chartpaint::PasoTiempo(60, 300.0 / 7200.0), 1800.0);     // two hours: no seconds
    EXPECT_EQ(chartpaint::PasoTiempo(60, 300.0 / 120.0), 30.0);        // two minutes: with seconds
    EXPECT_EQ(chartpaint::PasoTiempo(60, 300.0 / 864000.0), 360000.0); // ten days: hours times ten
    EXPECT_GT(chartpaint::PasoTiempo(60, 0.0), 0.0);
}

TEST(ChartAxes, QuarterStepsGetThreeMinorTicks) {
    float size = 100.0f, paso = 1.0f; // 100 px per unit, labels of 20 px
    // Labels of 20 pixels allow steps of 20 to 40 pixels. Half a unit is 50 pixels, still too
    // wide, so the search goes on to a quarter, 25 pixels, and that quarter gets three minor
    // ticks.
    const int mitades = chartpaint::BuscaPaso(20.0f, size, paso);
    EXPECT_FLOAT_EQ(paso, 0.25f);
    EXPECT_EQ(chartpaint::MarcasMenores(mitades), 3);
    size = 100.0f, paso = 1.0f;
    // The comma operator finishes the search, which writes the new step into paso, before paso is
    // read for the comparison. Labels of 40 pixels accept the half step of 50.
    EXPECT_FLOAT_EQ((chartpaint::MarcasMenores(chartpaint::BuscaPaso(40.0f, size, paso)), paso), 0.5f);
    EXPECT_EQ(chartpaint::MarcasMenores(1), 0);
    EXPECT_EQ(chartpaint::MarcasMenores(0), 0);
}

TEST(ChartAxes, StepSearchEndsOnDegenerateSizes) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float size0 : {0.0f, 1e-38f, 1e38f, inf, nan})
        for (float need : {0.0f, 15.0f, inf, nan}) {
            // BuscaPaso writes into both variables, so every combination starts from fresh copies.
            // Zero, infinity and NaN could keep a search by repeated scaling from ever meeting its
            // limit, so returning is itself part of the check.
            float size = size0, paso = 10.0f;
            chartpaint::BuscaPaso(need, size, paso); // must return
            EXPECT_TRUE(std::isfinite(size) || size == 0.0f);
        }
}

TEST_F(ChartPaint, NegativeValuesInCompactViewDrawNoVerticalLabels) {
    for (int modo : {1, 2}) {
        Lienzo l(400, 300);
        TOrvanCharts c;
        // Every y1 is negative, from -100 to -10. The requirement that the plot starts right of
        // column 6 keeps the strip checked below from being empty; the strip stops 3 pixels short
        // of the plot to leave out the axis line.
        CurvaPaint(c, {{0, -100}, {500, -10}, {1000, -60}});
        c.setMagnitudEjeY2(MAG_VELOCIDAD);
        c.setViewMode(modo);
        c.ReCalculateData();
        l.Paint(c);
        ASSERT_GT(c.areaGrafica.left, 6);
        // Left of the plot and above its bottom (the horizontal labels may reach left of the plot).
        EXPECT_EQ(l.Distintos(TRectIG(0, 0, c.areaGrafica.left - 3, c.areaGrafica.bottom)), 0) << "mode " << modo;
    }
}

TEST_F(ChartPaint, GridLinesAndBandsOnlyWithTheGrid) {
    for (bool parrilla : {false, true}) {
        Lienzo l(500, 300);
        TOrvanCharts c;
        CurvaPaint(c, {{0, 0}, {500, 1}, {1000, 0}}, TColorIG(0x008000u));
        c.setSelectedGraph(5); // no filled area
        c.setPintarParrilla(parrilla);
        c.ReCalculateData();
        l.Paint(c);
        // The rectangle is drawn in by 3 pixels at the left and bottom so that the axis lines are
        // not counted. With the grid both its line and band colours must add up to more than 100
        // pixels; without it there may be none.
        const TRectIG plot(c.areaGrafica.left + 3, c.areaGrafica.top, c.areaGrafica.right, c.areaGrafica.bottom - 3);
        const int rejilla = l.Cuenta(chartpaint::kRejilla, plot) + l.Cuenta(chartpaint::kBandaClara, plot);
        if (parrilla)
            EXPECT_GT(rejilla, 100);
        else
            EXPECT_EQ(rejilla, 0);
    }
}

TEST_F(ChartPaint, ColourStripOfAWhiteCurveOnWhiteDoesNotDivideByZero) {
    Lienzo l(500, 300);
    TOrvanCharts c;
    // The curve and the background have the same colour, so the difference between them is 0 in
    // every channel. Reaching the comparison with a status of 0 is what matters here.
    CurvaPaint(c, {{0, 0}, {500, 100}, {1000, 50}}, TColorIG(kBlanco));
    c.setBGColor(TColorIG(kBlanco));
    c.ReCalculateData();
    EXPECT_EQ(l.Paint(c), 0);
}

// ---- Curves

TEST_F(ChartPaint, ThinningKeepsPointsMoreThanFourPixelsApartAndTheLast) {
    Lienzo l(260, 300);
    TOrvanCharts c;
    c.setViewMode(1);
    std::vector<std::pair<float, float>> pts;
    for (int i = 0; i < 1000; ++i)
        pts.emplace_back(float(i), 100.0f + 50.0f * std::sin(float(i) / 40.0f));
    CurvaPaint(c, pts);
    c.ReCalculateData();
    ASSERT_EQ(l.Paint(c), 0);
    ASSERT_LT(c.areaGrafica.right - c.areaGrafica.left, 260);
    const Grafica& g = *c[0];
    // An independent count from the same screen mapping.
    int n = 1, ux = c.pantallaX(0), uy = c.pantallaY1(pts[0].second);
    // The loop stops before point 999, which is counted afterwards whatever its distance, because
    // the curve must reach its end.
    for (int i = 1; i < 999; ++i) {
        const int x = c.pantallaX(pts[i].first), y = c.pantallaY1(pts[i].second);
        if (std::abs(x - ux) > 4 || std::abs(y - uy) > 4) {
            ++n;
            ux = x;
            uy = y;
        }
    }
    ++n; // the last point
    EXPECT_EQ(g.numPantalla1, n);
    EXPECT_LT(g.numPantalla1, 500);
    EXPECT_EQ(g.puntosPantalla1[g.numPantalla1 - 1].x, c.pantallaX(999));
    // The last vertex is left out of the spacing check: it is always drawn and may lie within 4
    // pixels of the one before.
    for (int i = 1; i + 1 < g.numPantalla1; ++i) {
        const TPointIG& a = g.puntosPantalla1[i - 1];
        const TPointIG& b = g.puntosPantalla1[i];
        EXPECT_TRUE(std::abs(a.x - b.x) > 4 || std::abs(a.y - b.y) > 4) << i;
    }
    // The selected curve's area closes along the plot bottom.
    EXPECT_EQ(g.puntosPantalla1[g.numPantalla1].x, g.puntosPantalla1[g.numPantalla1 - 1].x);
    EXPECT_EQ(g.puntosPantalla1[g.numPantalla1].y, c.areaGrafica.bottom);
    EXPECT_EQ(g.puntosPantalla1[g.numPantalla1 + 1].x, g.puntosPantalla1[0].x);
    EXPECT_EQ(g.puntosPantalla1[g.numPantalla1 + 1].y, c.areaGrafica.bottom);
}

TEST_F(ChartPaint, ResizeRebuildsEveryCurve) {
    TOrvanCharts c;
    Colina(c);
    CurvaPaint(c, {{0, 200}, {1000, 300}});
    c.ReCalculateData();
    {
        Lienzo l(400, 300);
        l.Paint(c);
    }
    // The second canvas differs in both directions, so the cached screen points of the first paint
    // are stale. Both curves must end at the column of x = 1000 in the new scale, and the flags
    // that ask for a rebuild must be cleared afterwards.
    Lienzo l(700, 500);
    l.Paint(c);
    for (int k = 0; k < 2; ++k) {
        const Grafica& g = *c[k];
        EXPECT_EQ(g.puntosPantalla1[g.numPantalla1 - 1].x, c.pantallaX(1000)) << k;
        EXPECT_FALSE(g.modificada);
    }
    EXPECT_FALSE(c.recalcular);
}

TEST_F(ChartPaint, SymbolsOfTheLastRebuiltCurveRemain) {
    SimboloPaint a(16, 16, 0x0000FFu), b(16, 16, 0xFF0000u);
    TOrvanCharts c;
    const int k0 = CurvaPaint(c, {{0, 100}, {500, 200}, {1000, 150}});
    const int k1 = CurvaPaint(c, {{0, 300}, {250, 350}, {1000, 320}});
    c[k0]->puntos[1]->icono = &a.dib;
    c[k1]->puntos[1]->icono = &b.dib;
    c.setSelectedGraph(k1);
    c.setHayWP(true);
    c.ReCalculateData();
    Lienzo l(600, 400);
    l.Paint(c);
    // The list of symbols belongs to the chart and not to a curve. Both curves carry a symbol, but
    // only that of the curve rebuilt last is left, at x = 250 and not at 500.
    ASSERT_EQ(c.iconosOtros.Count(), 1);
    EXPECT_EQ(c.iconosOtros[0]->icono, &b.dib);
    EXPECT_EQ(c.iconosOtros[0]->x, c.pantallaX(250));
}

TEST_F(ChartPaint, EverySymbolStandsAtItsOwnPointIncludingTheLast) {
    SimboloPaint a(16, 16, 0x0000FFu), b(16, 16, 0xFF0000u);
    TOrvanCharts c;
    CurvaPaint(c, {{0, 100}, {500, 200}, {1000, 150}});
    c[0]->puntos[1]->icono = &a.dib;
    c[0]->puntos[2]->icono = &b.dib;
    c.setHayWP(true);
    c.ReCalculateData();
    Lienzo l(600, 400);
    l.Paint(c);
    ASSERT_EQ(c.iconosOtros.Count(), 2);
    EXPECT_EQ(c.iconosOtros[0]->icono, &a.dib);
    EXPECT_EQ(c.iconosOtros[0]->x, c.pantallaX(500));
    EXPECT_EQ(c.iconosOtros[0]->indice, 1);
    EXPECT_EQ(c.iconosOtros[1]->icono, &b.dib);
    EXPECT_EQ(c.iconosOtros[1]->x, c.pantallaX(1000));
    EXPECT_EQ(c.iconosOtros[1]->indice, 2);
}

TEST_F(ChartPaint, SymbolNearTheCursorGrowsForFivePaints) {
    SimboloPaint s(20, 20, 0x0000FFu);
    TOrvanCharts c;
    CurvaPaint(c, {{0, 100}, {500, 200}, {1000, 150}});
    c[0]->puntos[1]->icono = &s.dib;
    c.setHayWP(true);
    c.ReCalculateData();
    Lienzo l(600, 400);
    l.Paint(c);
    // The cursor is 3 pixels beside the symbol's point, which is still near enough. Each paint
    // advances the growth by one step and answers 1 to ask for the next; after five steps it
    // answers 0 and stays at full size.
    c.setActualCoords(c.pantallaX(500) + 3, 100);
    std::vector<int> r;
    for (int i = 0; i < 7; ++i)
        r.push_back(l.Paint(c));
    EXPECT_EQ(r, (std::vector<int>{1, 1, 1, 1, 1, 0, 0}));
    EXPECT_EQ(c.pasoResalte, 5);
}

TEST_F(ChartPaint, HighlightLeavingBeforeFullSizeAsksForNoMorePaints) {
    SimboloPaint s(20, 20, 0x0000FFu);
    TOrvanCharts c;
    CurvaPaint(c, {{0, 100}, {500, 200}, {1000, 150}});
    c[0]->puntos[1]->icono = &s.dib;
    c.setHayWP(true);
    c.ReCalculateData();
    Lienzo l(600, 400);
    l.Paint(c);
    c.setActualCoords(c.pantallaX(500), 100);
    EXPECT_EQ(l.Paint(c), 1);
    EXPECT_EQ(l.Paint(c), 1);
    // After two of the five steps the cursor moves next to the first point, which has no symbol.
    // The growth must then be dropped at once, with step 0 and answer 0, or the caller would go on
    // repainting for nothing.
    c.setActualCoords(c.pantallaX(0) + 1, 100);
    EXPECT_EQ(l.Paint(c), 0);
    EXPECT_EQ(l.Paint(c), 0);
    EXPECT_EQ(c.pasoResalte, 0);
}

TEST_F(ChartPaint, BackgroundSymbolFollowsTheSetting) {
    // Colours that read the same with red and blue exchanged, whatever order the pictures keep.
    SimboloPaint s(20, 20, 0x00FF00u), wp(32, 32, 0xFF00FFu), wf(32, 40, 0x80FF80u);
    int alto[3] = {0, 0, 0};
    for (int modo : {0, 1, 2}) {
        Config().WptBackgroundMode = modo;
        TOrvanCharts c;
        // The grey curve cannot be mistaken for any of the three symbol colours that are counted.
        CurvaPaint(c, {{0, 100}, {500, 200}, {1000, 150}}, TColorIG(0x808080u));
        c[0]->puntos[1]->icono = &s.dib;
        c.iconoWpReposo = &wp.dib;
        c.iconoWfReposo = &wf.dib;
        c.setHayWP(true);
        c.ReCalculateData();
        Lienzo l(600, 400);
        l.Paint(c);
        c.setActualCoords(c.pantallaX(500), 100);
        // Six paints are one more than the five that the growth takes, so the pictures are
        // measured at full size.
        for (int i = 0; i < 6; ++i)
            l.Paint(c);
        const TRectIG arriba(0, 0, 600, c.areaGrafica.top);
        // "w_repose" lies right under the full-size symbol; "wf_repose" shows below the lifted one.
        EXPECT_EQ(l.Cuenta(0xFF00FFu, arriba), 0) << modo;
        EXPECT_EQ(l.Cuenta(0x80FF80u, arriba) > 0, modo == 2) << modo;
        const int x = c.pantallaX(500);
        // Scans the column of the point downwards and stops at the first green pixel, the top of
        // the symbol. Its distance to the plot is the lift. If no green is found the value stays 0
        // and the check for more than 20 fails.
        for (int y = 0; y < c.areaGrafica.top; ++y)
            if (l.at(x, y) == TColorIG(0x00FF00u).Col16bits_565()) {
                alto[modo] = c.areaGrafica.top - y;
                break;
            }
    }
    EXPECT_GT(alto[0], 20);
    EXPECT_EQ(alto[1], alto[0]);
    EXPECT_EQ(alto[2], alto[0] + 8);
}

TEST_F(ChartPaint, MissingBackgroundPictureDrawsTheSymbolAlone) {
    SimboloPaint s(20, 20, 0x00FF00u);
    TOrvanCharts c;
    CurvaPaint(c, {{0, 100}, {500, 200}, {1000, 150}});
    c[0]->puntos[1]->icono = &s.dib;
    c.iconoWpReposo = c.iconoWfReposo = nullptr;
    c.setHayWP(true);
    c.ReCalculateData();
    Lienzo l(600, 400);
    l.Paint(c);
    c.setActualCoords(c.pantallaX(500), 100);
    l.Paint(c);
    EXPECT_GT(l.Cuenta(0x00FF00u, TRectIG(0, 0, 600, c.areaGrafica.top)), 0);
}

TEST_F(ChartPaint, StartAndEndLabelsOnlyWithTime) {
    int grises[2];
    for (bool hora : {false, true}) {
        TOrvanCharts c;
        Colina(c);
        c.setVerHora(hora);
        Lienzo l(600, 400);
        l.Paint(c);
        const int x = c.pantallaX(0);
        // The flag serves as the array index: 0 without time, 1 with it. Counted are the grey
        // pixels of the bottom 40 rows just right of the first point, where the start label
        // stands. The axis labels there appear in both paints, so it is the difference that tells.
        grises[hora] = l.Cuenta(chartpaint::kGris, TRectIG(x, 400 - 40, x + 30, 400));
    }
    EXPECT_GT(grises[1], grises[0] + 50);
}

TEST_F(ChartPaint, SliderBeyondTheLastPointDrawsNoMarker) {
    TTrack track;
    TElementoGPS* e = &track;
    // The data ends at 1000. A slider at 500 falls on the curve and draws a red marker; one at
    // 5000 has no point to stand on and must draw none, not one at the end. The slider is tied to
    // the curve through the same element.
    for (double valor : {500.0, 5000.0}) {
        TOrvanCharts c;
        CurvaPaint(c, {{0, 100}, {500, 200}, {1000, 150}}, TColorIG(0x008000u), e);
        c.setDeslizador(e, valor, false);
        c.ReCalculateData();
        Lienzo l(600, 400);
        l.Paint(c);
        const int rojos = l.Rojos(TRectIG(0, 0, 600, 400));
        if (valor < 1000)
            EXPECT_GT(rojos, 20);
        else
            EXPECT_EQ(rojos, 0);
    }
}

TEST_F(ChartPaint, BlocksAreClippedToThePlotAndPairsOutsideDropped) {
    TOrvanCharts c;
    CurvaPaint(c, {{0, 100}, {500, 200}, {1000, 150}});
    // Blocks: one pair left of the plot (after a pan), one reaching below the plot bottom.
    CurvaPaint(c, {{100, 300}, {200, 50}, {300, 120}}, TColorIG(0x0000FFu), nullptr, 1);
    c.ReCalculateData();
    Lienzo l(600, 400);
    l.Paint(c);
    const TRectIG plot = c.areaGrafica;
    const int rojos = l.Cuenta(0x0000FFu, plot);
    EXPECT_GT(rojos, 0);
    // Moves the chart left until x = 250 lies on the plot's left edge. The blocks that start
    // before it now reach out of the plot, and none of their colour may appear left of that edge.
    c.setMove(-(c.pantallaX(250) - plot.left), 0);
    Lienzo m(600, 400);
    m.Paint(c);
    // Only the second pair's block, from x of 200 (now left of the plot) ... not drawn: none left.
    EXPECT_EQ(m.Cuenta(0x0000FFu, TRectIG(0, 0, plot.left, 400)), 0);
}

// ---- Markers

TEST_F(ChartPaint, MarkerFollowsTheCursorWithoutASliderElement) {
    TOrvanCharts c;
    Colina(c);
    c.setPintaBolita(true);
    Lienzo l(600, 400);
    // A first paint is needed so that pantallaX has a layout to work with. The cursor is placed
    // afterwards, and the marker is checked on a second, clean canvas.
    l.Paint(c);
    const int cx = c.pantallaX(333);
    c.setActualCoords(cx, 200);
    Lienzo m(600, 400);
    m.Paint(c);
    // Three columns around the cursor and only a few rows under the plot's top. The curve is
    // green, so it would not count as red even if it passed through here.
    const TRectIG columna(cx - 1, c.areaGrafica.top + 2, cx + 2, c.areaGrafica.top + 10);
    EXPECT_GT(m.Rojos(columna), 0);
}

TEST_F(ChartPaint, CompactMarkersAreLinesWithoutBoxes) {
    struct Caso {
        int modo, alto;
        bool caja;
    } casos[] = {{1, 300, false}, {2, 300, false}, {3, 400, true}, {3, 180, false}, {3, 100, false}};
    for (const Caso& k : casos) {
        TOrvanCharts c;
        Colina(c);
        c.setViewMode(k.modo);
        c.setPintaBolita(true);
        Lienzo l(600, k.alto);
        l.Paint(c);
        c.setActualCoords(c.pantallaX(500), 50);
        Lienzo m(600, k.alto);
        m.Paint(c);
        const int x = c.pantallaX(500);
        EXPECT_GT(m.Rojos(TRectIG(x - 1, c.areaGrafica.top, x + 2, c.areaGrafica.bottom)), 0) << k.modo;
        // The value box lies below the plot, so its grey is sought in the bottom 40 rows around
        // the marker. Axis labels may leave some grey there as well, which is why the limit is 100
        // and not 0. Only the full view with a tall canvas shows the box; the line itself is
        // expected in every case.
        const int grises = m.Cuenta(chartpaint::kGris, TRectIG(x - 20, k.alto - 40, x + 20, k.alto));
        EXPECT_EQ(grises > 100, k.caja) << k.modo << " " << k.alto;
    }
}

TEST_F(ChartPaint, ValueBoxLosesItsTimeLineWithoutTime) {
    int alto[2];
    for (bool hora : {false, true}) {
        TOrvanCharts c;
        Colina(c);
        c.setVerHora(hora);
        c.setPintaBolita(true);
        Lienzo l(600, 400);
        l.Paint(c);
        const int x = c.pantallaX(500);
        c.setActualCoords(x, 50);
        Lienzo m(600, 400);
        m.Paint(c);
        int filas = 0;
        // Counts in a single column, 8 pixels left of the marker, the rows that have the box's
        // grey. A box with a time line is taller, so it must give at least 6 rows more.
        for (int y = 300; y < 400; ++y)
            filas += m.at(x - 8, y) == TColorIG(chartpaint::kGris).Col16bits_565();
        alto[hora] = filas;
    }
    EXPECT_GT(alto[1], alto[0] + 5);
}

TEST_F(ChartPaint, HintBoxNearTheRightEdgeEndsAtTheEdge) {
    TTrack track;
    TElementoGPS* e = &track;
    TOrvanCharts c;
    std::vector<std::pair<float, float>> pts;
    for (int i = 0; i <= 10; ++i)
        pts.emplace_back(float(i * 100), 300.0f + float(i % 3) * 50.0f);
    CurvaPaint(c, pts, TColorIG(0x008000u), e);
    c.iconoSelected = nullptr;
    // Point 7 stands at 700 of 1000, close enough to the right edge for its hint box to be pushed
    // back against it.
    c.setSelectedObj(e, 7);
    c.ReCalculateData();
    Lienzo l(600, 400);
    l.Paint(c);
    // The outline of the hint box: its rightmost column is the plot's edge grown by the 5-pixel frame.
    const uint16_t borde = TColorIG(chartpaint::kBordeHint).Col16bits_565();
    int derecha = -1;
    // Looks for the rightmost pixel in the outline's colour, beginning at the plot's left edge and
    // going on to the canvas border so that a box which ran too far would be noticed.
    for (int y = c.areaGrafica.top; y < c.areaGrafica.bottom; ++y)
        for (int x = c.areaGrafica.left; x < 600; ++x)
            if (l.at(x, y) == borde && x > derecha) derecha = x;
    EXPECT_GE(derecha, c.areaGrafica.right + 2);
    EXPECT_LE(derecha, c.areaGrafica.right + 5);
}

TEST_F(ChartPaint, PointedPointWithCursorDotShowsItsSymbolOnly) {
    TTrack track;
    TElementoGPS* e = &track;
    SimboloPaint over(12, 12, 0xFF00FFu);
    for (bool bolita : {false, true}) {
        TOrvanCharts c;
        CurvaPaint(c, {{0, 100}, {500, 150}, {1000, 200}}, TColorIG(0x008000u), e);
        c.iconoOver = &over.dib;
        c.pintaMosca(e, 1);
        c.setPintaBolita(bolita);
        c.ReCalculateData();
        Lienzo l(600, 400);
        l.Paint(c); // the cursor is outside the plot: the cursor dot draws nothing
        EXPECT_GT(l.Cuenta(0xFF00FFu, TRectIG(0, 0, 600, 400)), 50);
        // Without the cursor dot the pointed point has its own marker at the cursor (here off the plot:
        // nothing), so both draw no red.
        EXPECT_EQ(l.Rojos(TRectIG(0, 0, 600, 400)), 0) << bolita;
    }
}

TEST_F(ChartPaint, SelectionRectangleIsTranslucentRed) {
    TOrvanCharts c;
    CurvaPaint(c, {{0, 0}, {500, 10}, {1000, 100}});
    c.ReCalculateData();
    Lienzo l(600, 400);
    l.Paint(c);
    const int x = c.areaGrafica.left + 20, y = c.areaGrafica.top + 20; // white above the low curve
    // The selection is dragged from lower right to upper left, so the corners arrive in reverse
    // order and have to be sorted before painting. The sampled pixel (x, y) lies inside, 10 pixels
    // from the end corner.
    c.setSelIniPos(x + 30, y + 30);
    c.setSelFinPos(x - 10, y - 10);
    c.setPintaSelect(true);
    Lienzo m(600, 400);
    m.Paint(c);
    const TColorIG p = m.Color(x, y);
    EXPECT_GE(p.Red(), 240);
    // Red over white leaves the red channel full and takes 176 from the other two: 255 - 176 = 79.
    // The tolerance of 12 covers the rounding of a 16-bit canvas.
    EXPECT_NEAR(p.Green(), 255 - 176, 12);
    EXPECT_NEAR(p.Blue(), 255 - 176, 12);
}

TEST_F(ChartPaint, PivotDotIsBlackWhateverBrushWasLeft) {
    TTrack track;
    TElementoGPS* e = &track;
    TOrvanCharts c;
    CurvaPaint(c, {{0, 100}, {500, 200}, {1000, 150}}, TColorIG(0x008000u), e);
    c.setSelectedObj(e, 1); // its painting leaves a white brush
    c.iconoSelected = nullptr;
    c.activaPivot(*c[0]->puntos[0], true);
    c.ReCalculateData();
    Lienzo l(600, 400);
    l.Paint(c);
    const TPuntoGraf& p = *c[0]->puntos[0];
    // Sampled 2 pixels right and above the centre, inside the dot but off the exact middle. The
    // three channels together must stay under 60, which a brush left white by the selected point
    // would far exceed.
    const TColorIG centro = l.Color(c.pantallaX(p.x1) + 2, c.pantallaY1(p.y1) - 2);
    EXPECT_LT(centro.Red() + centro.Green() + centro.Blue(), 60);
}

TEST_F(ChartPaint, MarkedPointsAreOutlinedInBlack) {
    TOrvanCharts c;
    // The first three points share a height, so the curve passes through the marked point
    // horizontally. The ring can then be sampled 4 pixels above it, clear of the line, and the
    // light inside 2 pixels above.
    CurvaPaint(c, {{0, 100}, {500, 100}, {1000, 100}, {1500, 200}}, TColorIG(0xFF0000u));
    c[0]->puntos[1]->marcado = true;
    c.setSelectedGraph(7);
    c.ReCalculateData();
    Lienzo l(600, 400);
    l.Paint(c);
    const int x = c.pantallaX(500), y = c.pantallaY1(100);
    const TColorIG anillo = l.Color(x, y - 4);
    EXPECT_LT(anillo.Red() + anillo.Green() + anillo.Blue(), 200);
    const TColorIG dentro = l.Color(x - 1, y - 2);
    EXPECT_GT(dentro.Red(), 200);
    EXPECT_GT(dentro.Green(), 200);
}

// ---- Bad input

TEST_F(ChartPaint, BadRectanglesZoomsAndFontsDrawNothingOrSomethingSensible) {
    struct Caso {
        TRectIG r;
        float zoom;
        bool fuenteVacia;
    } casos[] = {
        {TRectIG(0, 0, 0, 0), 1, false},          {TRectIG(50, 50, 10, 10), 1, false},
        {TRectIG(0, 0, 600, -5), 1, false},       {TRectIG(0, 0, 600, 400), 1e30f, false},
        {TRectIG(0, 0, 600, 400), 1e-30f, false}, {TRectIG(0, 0, 600, 400), 1, true},
        {TRectIG(0, 0, 3, 3), 1e30f, true},
    };
    for (int modo : {0, 1, 2, 3})
        for (const Caso& k : casos) {
            TOrvanCharts c;
            Colina(c);
            c.setViewMode(modo);
            c.setPintarParrilla(true);
            c.setPintaBolita(true);
            c.setActualCoords(300, 200);
            if (k.fuenteVacia) {
                TFontIG vacia;
                c.setFont(vacia, vacia);
            }
            Lienzo l(600, 400);
            l.Paint(c);
            // An ordinary paint comes first, so a layout and screen points exist. The zooms are
            // then overwritten directly, past the setters, and recalcular is raised so that the
            // next paint rebuilds the points with them. At 1e30 the positions go far beyond the
            // range of an int.
            c.zoomX = c.zoomY1 = c.zoomY2 = k.zoom;
            c.recalcular = true;
            const int r = c.OnPaint(&l.dc, k.r);
            // Whatever the input, the answer has to be one of the codes from 0 to 8. All seven
            // cases run in all four views, 28 paints in total.
            EXPECT_GE(r, 0) << modo;
            EXPECT_LE(r, 8) << modo;
        }
}
