// The graph drawing context and the profile painter: the mapping, the projection interface's scale
// defaults, series ranges and label widths, the time tables, curves over bad values, flat strips, the
// style-4 logo and the comparison window, and degenerate data.
#include "charts/profile_graph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "charts/graph_context.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"
#include "profile_fixtures.h"
#include "test_support/temp_folder.h"

namespace {

using namespace profile_test;

// Fixture for the tests that paint. The configuration and the logo path are shared by every graph
// in the process, so SetUp puts the settings into a known state and TearDown turns terrain drawing
// off and empties the path, which keeps one case from leaking into the next. Tests that only call
// static helpers or a bare context use plain TEST instead.
class ProfileGraph : public ::testing::Test {
protected:
    void SetUp() override {
        CargaDatums();
        Config().Colorear = -1;
        Config().Draw_LandAltitude_Graph = false;
    }
    void TearDown() override {
        Config().Draw_LandAltitude_Graph = false;
        TVisualizacionY::RutaLogo() = "";
    }
};

// A context of the projection interface with a fixed scale: the defaults it inherits.
struct EscalaFija : TInterfaceGraficoCVAR {
    // Only GetScale is overridden, so each other scale value read in the test below comes from the
    // base class and must be derived from this one number.
    float s;
    explicit EscalaFija(float v) : s(v) {}
    float GetScale() override { return s; }
};

TEST(GraphContext, WorldPointsMapThroughBothScalesAndTheRowOffset) {
    IDCgraficas dc;
    dc.escalaX = 2.5f;
    dc.escalaY = 0.5f;
    dc.origenY = 10.0f;
    struct Caso {
        double x, y;
        int px, py;
    } casos[] = {
        {3.3, 7.7, 8, 13},     // 8.25 and 13.85 truncated
        {0.0, 0.0, 0, 10},     // world y 0 is the origin row
        {-1.5, -30.0, -3, -5}, // toward zero, not down
        {100.0, 1.0, 250, 10},
    };
    for (const Caso& c : casos) {
        TPointIG p;
        EXPECT_TRUE(dc.cvar(vector2D(c.x, c.y), p));
        EXPECT_EQ(p.x, c.px) << c.x;
        EXPECT_EQ(p.y, c.py) << c.y;
        // The overload that fills a vector2D keeps the fraction the pixel overload drops: x 3.3
        // gives 8.25 here and 8 above.
        vector2D d;
        dc.cvar(vector2D(c.x, c.y), d);
        EXPECT_DOUBLE_EQ(d.x, 2.5 * c.x);
        EXPECT_DOUBLE_EQ(d.y, 0.5 * c.y + 10.0);
    }
    vector2D w;
    // The way back undoes the offset before dividing: 250 / 2.5 is 100 and (10 - 10) / 0.5 is 0.
    ASSERT_TRUE(dc.cvar_inv(TPointIG(250, 10), w));
    EXPECT_DOUBLE_EQ(w.x, 100.0);
    EXPECT_DOUBLE_EQ(w.y, 0.0);
    // The context has two scales, 2.5 and 0.5 here, and answers 0 when asked for a single one.
    // Code that needs a scale must read escalaX or escalaY.
    EXPECT_EQ(dc.GetScale(), 0.0f);
}

TEST(GraphContext, ProjectionScaleDefaults) {
    EscalaFija e(0.25f);
    EXPECT_EQ(e.GetScaleAt(3, 4), 0.25f);
    EXPECT_EQ(e.GetScaleAt3D(3, 4), 0.25f);
    // Fixed point with 16 fraction bits: 0.25 * 65536 is 16384. The next two checks tie the bit
    // count and the whole-number inverse, 1 / 0.25 = 4, to the same scale.
    EXPECT_EQ(e.GetScaleFixed(0, 0), int32_t(0.25 * 65536));
    EXPECT_EQ(e.GetScaleFixedBits(0, 0), 16);
    EXPECT_EQ(e.GetInverseScaleInt(0, 0), 4);
    EscalaFija f(1.7f);
    // 1.7f is not exactly 1.7, so the expected value widens the same float before multiplying. The
    // product is about 111411.2 and the fraction is cut off, not rounded.
    EXPECT_EQ(f.GetScaleFixed(0, 0), int32_t(double(1.7f) * 65536));
}

TEST(ProfileSeries, RangesRoundOutToWholeSteps) {
    struct Caso {
        double mn, mx;
        float paso, minimo, maximo;
    } casos[] = {
        {0, 300, 100, 0, 400},      // a multiple still gains one step
        {-50, 300, 100, -100, 400}, // a negative minimum goes one step down before truncation
        {12, 299, 100, 0, 300},     {-100, 0, 100, -200, 100}, {12.3, 55.1, 1, 12, 56}, {5, 5, 15, 0, 15},
    };
    for (const Caso& c : casos) {
        TVisualizacionY s(6, TColorIG(0u), nullptr, nullptr);
        s.paso = c.paso;
        // The maximum gains one step and is then cut to a multiple of the step: 299 + 100 = 399
        // gives 300, while 300 + 100 gives 400. The minimum is cut toward zero, after losing a
        // step if negative: -50 - 100 = -150 gives -100. Equal limits therefore still get a range:
        // 5..5 with step 15 becomes 0..15.
        s.Redondea(c.mn, c.mx);
        EXPECT_EQ(s.minimo, c.minimo) << c.mn << ".." << c.mx;
        EXPECT_EQ(s.maximo, c.maximo) << c.mn << ".." << c.mx;
        // The stored range has to follow the rounded limits, not the raw ones passed in.
        EXPECT_EQ(s.rango, c.maximo - c.minimo);
    }
}

TEST(ProfileSeries, FieldDefaults) {
    struct Caso {
        int campo;
        float escala, paso;
    } casos[] = {{3, 20, 1},  {4, 20, 1},   {8, 20, 1},  {9, 15, 15},  {10, 40, 1},  {31, 40, 1},
                 {60, 40, 1}, {74, 70, 10}, {6, 1, 100}, {12, 1, 100}, {14, 1, 100}, {999, 1, 100}};
    // The constructor picks scale and rounding step from the field number alone, since no track is
    // given. Field 999 ends up with the same 1 and 100 as fields 6, 12 and 14.
    for (const Caso& c : casos) {
        TVisualizacionY s(c.campo, TColorIG(0u), nullptr, nullptr);
        EXPECT_EQ(s.escala, c.escala) << c.campo;
        EXPECT_EQ(s.paso, c.paso) << c.campo;
    }
}

TEST_F(ProfileGraph, LabelWidthIgnoresTheSign) {
    TGraficaPerfil g(nullptr, nullptr, true);
    Lienzo l(g, 200, 100);
    TVisualizacionY a(6, TColorIG(0u), nullptr, nullptr), b(6, TColorIG(0u), nullptr, nullptr);
    a.minimo = -3500;
    a.maximo = 100;
    b.minimo = 0;
    b.maximo = 3500;
    // Both ranges have 3500 as their largest magnitude, so the widths can only agree if the minus
    // sign of -3500 adds nothing.
    EXPECT_EQ(a.Ancho_Etiquetas(g.dc, true), b.Ancho_Etiquetas(g.dc, true));
    EXPECT_GT(a.Ancho_Etiquetas(g.dc, false), a.Ancho_Etiquetas(g.dc, true)); // room for the turned caption
}

TEST_F(ProfileGraph, RangeOfATrackCoversItsAltitudes) {
    TTrack t;
    Genera(t, 50, 10.0, [](int i) { return 120.0f + 4.0f * float(i); }); // 120..316
    TGraficaPerfil g(&t, nullptr, true);
    Lienzo l(g, 400, 120);
    TPointIG esquina;
    ASSERT_TRUE(g.Pinta(esquina, false, {}, {}, {}, {}, {}, {}));
    // With a step of 100 the data's 120..316 becomes 100..400: 120 is cut down to 100, and 316 +
    // 100 = 416 is cut to 400.
    EXPECT_EQ(g.series[0]->minimo, 100.0f);
    EXPECT_EQ(g.series[0]->maximo, 400.0f);
    EXPECT_TRUE(g.superpuestas); // compact: one overlaid altitude series
}

TEST_F(ProfileGraph, OverlaidSeriesOfOneMagnitudeShareOneRange) {
    TTrack t;
    Genera(t, 50, 10.0, [](int i) { return 120.0f + 4.0f * float(i); });
    TGraficaPerfil g(&t, nullptr, true);
    TCampos campos;
    campos << "6,3"; // altitude and speed: different magnitudes keep their own ranges
    g.Prepara_Series(false, true, &campos, nullptr);
    // Set after Prepara_Series, so that the test's choice is the last word whatever the
    // preparation decides. The second half of the test repeats the same order.
    g.superpuestas = true;
    Lienzo l(g, 400, 160);
    TPointIG esquina;
    ASSERT_TRUE(g.Pinta(esquina, false, {}, {}, {}, {}, {}, {}));
    EXPECT_NE(g.series[0]->maximo, g.series[1]->maximo);
    EXPECT_LT(g.series[0]->anchoEtiquetas, g.series[1]->anchoEtiquetas); // each its own axis further right

    TCampos dos;
    dos << "6,6";
    // Preparing again on the same graph replaces the altitude and speed pair with two altitude
    // series, which can now share one axis.
    g.Prepara_Series(false, true, &dos, nullptr);
    g.superpuestas = true;
    // With step 50 the maximum is 316 + 50 = 366, cut to 350, while the first series reaches 400
    // with its step of 100. The unequal steps make sharing visible: both must end at 400, the
    // wider limit.
    g.series[1]->paso = 50; // its own rounding would end at 350
    ASSERT_TRUE(g.Pinta(esquina, false, {}, {}, {}, {}, {}, {}));
    EXPECT_EQ(g.series[0]->minimo, g.series[1]->minimo);
    EXPECT_EQ(g.series[0]->maximo, 400.0f);
    EXPECT_EQ(g.series[1]->maximo, 400.0f);
    // One shared range needs one axis, so the label offsets are equal here, unlike the speed and
    // altitude pair above.
    EXPECT_EQ(g.series[0]->anchoEtiquetas, g.series[1]->anchoEtiquetas);
}

TEST(ProfileTime, FortyMinutesOnA320PixelAxis) {
    // One division per 32 pixels: 320 * 0.03125 is 10, and 2400 s / 10 is 240 s. The lower bound
    // of 1 prevents a division by zero on axes under 32 pixels, where the product truncates to 0.
    const double semilla = 2400.0 / std::max(1, int(320 * 0.03125));
    EXPECT_EQ(semilla, 240.0);
    double paso = 0, mayor = 0;
    TGraficaPerfil::Paso_Tiempo(semilla, paso, mayor);
    // The seed of 240 s moves up to the next step in the table, 300 s, and that step brings hours
    // as its major boundary.
    EXPECT_EQ(paso, 300.0);
    EXPECT_EQ(mayor, 3600.0);
    // Ticks are labelled in minutes, full hours with the hour and "h".
    const TTempsUTC t(2020, 9, 13, 14, 25, 0), h(2020, 9, 13, 15, 0, 0);
    EXPECT_STREQ(TGraficaPerfil::Etiqueta_Tiempo(t, paso, false).c_str(), "25");
    EXPECT_TRUE(TGraficaPerfil::Limite_Mayor(h, mayor));
    EXPECT_FALSE(TGraficaPerfil::Limite_Mayor(t, mayor));
    EXPECT_STREQ(TGraficaPerfil::Etiqueta_Tiempo(h, mayor, true).c_str(), "15h");
}

TEST(ProfileTime, StepTable) {
    struct Caso {
        double s, paso, mayor;
    } casos[] = {{0.5, 1, 60},     {1, 5, 60},          {4.9, 5, 60},           {5, 60, 60 * 60},   {59, 60, 3600},
                 {60, 300, 3600},  {299, 300, 3600},    {300, 600, 3600},       {600, 1800, 86400}, {1800, 3600, 86400},
                 {3600, 86400, 0}, {86400, 2592000, 0}, {2592000, 31536000, 0}, {1e9, 31536000, 0}};
    // A seed equal to a step moves on to the next one: 1 gives 5 and 60 gives 300. The largest
    // step, 31536000 s, also serves any seed beyond it, such as 1e9. A major step of 0 means that
    // there is none.
    for (const Caso& c : casos) {
        // Starting the major step at -1 means an output that was never written cannot pass for the
        // expected 0.
        double paso = 0, mayor = -1;
        TGraficaPerfil::Paso_Tiempo(c.s, paso, mayor);
        EXPECT_EQ(paso, c.paso) << c.s;
        if (c.s == 5)
            EXPECT_EQ(mayor, 3600.0);
        else
            EXPECT_EQ(mayor, c.mayor) << c.s;
    }
}

TEST(ProfileTime, FloorTable) {
    const TTempsUTC t(2021, 7, 17, 13, 47, 38);
    struct Caso {
        double paso;
        int mes, dia, hora, minuto, segundo;
    } casos[] = {
        {6000000, 1, 1, 0, 0, 0}, {200000, 7, 1, 0, 0, 0}, {86400, 7, 17, 0, 0, 0}, {3600, 7, 17, 13, 0, 0},
        {300, 7, 17, 13, 45, 0},  {60, 7, 17, 13, 47, 0},  {5, 7, 17, 13, 47, 35},  {1, 7, 17, 13, 47, 38},
    };
    for (const Caso& c : casos) {
        // The size of the step selects the calendar unit to cut to, and large steps are not
        // counted as multiples of seconds: 200000 goes back to the first of the month and 6000000
        // to the first of January. Smaller steps cut within their unit, so 13:47:38 becomes
        // 13:45:00 with 300 and 13:47:35 with 5.
        const TTempsUTC f = TGraficaPerfil::Suelo_Tiempo(t, c.paso);
        EXPECT_EQ(f.anyo, 2021) << c.paso;
        EXPECT_EQ(f.mes, c.mes) << c.paso;
        EXPECT_EQ(f.dia, c.dia) << c.paso;
        EXPECT_EQ(f.hora, c.hora) << c.paso;
        EXPECT_EQ(f.minuto, c.minuto) << c.paso;
        EXPECT_EQ(int(f.segundos), c.segundo) << c.paso;
    }
}

TEST(ProfileTime, LabelTable) {
    const TTempsLocal t(2021, 7, 5, 9, 4, 38);
    struct Caso {
        double paso;
        bool sufijo;
        const char* texto;
    } casos[] = {{6000000, false, "2021"}, {200000, false, "7-2021"}, {86400, false, "05-07-21"},
                 {3600, false, "9"},       {3600, true, "9h"},        {300, true, "4m"},
                 {60, false, "4"},         {5, false, "38"},          {5, true, "38"}};
    // The step decides which part of the time is written: year, month and year, full date, hour,
    // minute or second. The suffix adds "h" to hours and "m" to minutes but leaves seconds bare,
    // so 09:04:38 with step 300 reads "4m" and with step 5 reads "38".
    for (const Caso& c : casos)
        EXPECT_STREQ(TGraficaPerfil::Etiqueta_Tiempo(t, c.paso, c.sufijo).c_str(), c.texto) << c.paso;
}

TEST(ProfileTime, MidnightIsNoMajorBoundary) {
    // 00:00:00 is a multiple of both an hour and a minute, yet it is refused for both. The
    // boundary test needs a nonzero hour or minute, as 00:01:00 shows by passing for 60.
    EXPECT_FALSE(TGraficaPerfil::Limite_Mayor(TTempsUTC(2021, 7, 5, 0, 0, 0), 3600));
    EXPECT_FALSE(TGraficaPerfil::Limite_Mayor(TTempsUTC(2021, 7, 5, 0, 0, 0), 60));
    EXPECT_TRUE(TGraficaPerfil::Limite_Mayor(TTempsUTC(2021, 7, 5, 0, 1, 0), 60));
    EXPECT_FALSE(TGraficaPerfil::Limite_Mayor(TTempsUTC(2021, 7, 5, 1, 30, 0), 3600));
    EXPECT_FALSE(TGraficaPerfil::Limite_Mayor(TTempsUTC(2021, 7, 5, 12, 0, 0), 86400)); // no major step
}

TEST(ProfileTime, NiceNumbers) {
    struct Caso {
        double v, r;
    } casos[] = {{0.3, 1}, {1, 1},   {1.5, 2},   {2, 2},      {2.2, 5},     {4.9, 5},       {5.2, 10},     {9.9, 10},
                 {10, 10}, {13, 20}, {345, 500}, {700, 1000}, {2000, 2000}, {2000.5, 2000}, {2001.5, 5000}};
    // Values go up to 1, 2 or 5 times a power of ten: 345 gives 500 and 700 gives 1000, while
    // anything below 1 gives 1. A small excess on a large number is ignored, so 2000.5 stays at
    // 2000, but 2001.5 already moves to 5000.
    for (const Caso& c : casos)
        EXPECT_EQ(TGraficaPerfil::Numero_Redondo(c.v), c.r) << c.v;
}

// The row of the first pixel that is not white in a column, searching down from the top margin.
int PrimeraTinta(const Lienzo& l, int x, int desde) {
    // Pixels are compared as 16-bit 565 values, so a tint that differs from white only in the bits
    // lost by that format counts as white.
    for (int y = desde; y < l.h; ++y)
        if (l.at(x, y) != TColoresIG::F_White().Col16bits_565()) return y;
    // A column without ink gives -1, a row that does not exist.
    return -1;
}

TEST_F(ProfileGraph, PointsWithoutAltitudeAreLeftOutAndTheirNeighboursJoined) {
    TTrack t;
    // Altitudes 300 all along but a hole of no-altitude points in the middle.
    Genera(t, 101, 10.0, [](int i) { return i >= 45 && i <= 55 ? TGraficaPerfil::kSinAltitud : 300.0f; });
    TGraficaPerfil g(&t, nullptr, true);
    g.estilo = 3;
    Lienzo l(g, 400, 200);
    TPointIG esquina;
    // Axes and text are black and the fill is green on a white background, so the first non-white
    // pixel met from the top of a column belongs to the drawing.
    ASSERT_TRUE(g.Pinta(esquina, true, TColorIG(0u), TColorIG(0u), TColorIG(0u), TColorIG(0x00FF00u),
                        TColoresIG::F_White(), TColorIG(0x00FF00u)));
    ASSERT_GE(g.series[0]->minimo, 0.0f) << "the range ignores the points without altitude";
    // Point 50 is the centre of the hole, which spans points 45 to 55. Its distance is still
    // valid, so its column can be located although it has no altitude.
    const int xMedio = int(g.Pixel_X(t.Distancia_En_Perfil(50)));
    const int yCurva = int(g.Pixel_Y(300.0f));
    // Inside the hole the filled area starts at the joined line, as elsewhere.
    const int y = PrimeraTinta(l, xMedio, 0);
    EXPECT_NEAR(y, yCurva, 1);
    // Point 20 lies outside the hole and acts as the control: both columns must start at the same
    // row, give or take one pixel for truncation and line drawing.
    EXPECT_NEAR(PrimeraTinta(l, int(g.Pixel_X(t.Distancia_En_Perfil(20))), 0), yCurva, 1);
}

TEST_F(ProfileGraph, FlatStripHasNoAxesNoLabelsAndAFifthOfTheMargin) {
    TTrack t;
    Genera(t, 100, 10.0, [](int i) { return 100.0f + float(i); });
    // Three distinct colours let each part of the picture be counted separately.
    const TColorIG ejes(0x0000FFu), texto(0xFF00FFu), relleno(0x00FF00u);
    struct Caso {
        int alto;
        bool plano;
    } casos[] = {{40, true}, {44, true}, {45, false}, {80, false}};
    // At a width of 400 pixels the limit lies between 44 and 45 rows, so the two middle cases fix
    // it from both sides.
    for (const Caso& c : casos) {
        TGraficaPerfil g(&t, nullptr, true);
        g.estilo = 3;
        Lienzo l(g, 400, c.alto);
        TPointIG esquina;
        ASSERT_TRUE(g.Pinta(esquina, true, texto, ejes, ejes, relleno, TColoresIG::F_White(), relleno));
        EXPECT_EQ(g.Plano(), c.plano) << c.alto;
        if (c.plano) {
            EXPECT_EQ(l.Cuenta(ejes), 0) << c.alto;
            EXPECT_EQ(l.Cuenta(texto), 0) << c.alto;
            // The margin is held in pixels and converted to world units by dividing by the
            // horizontal scale; a flat strip keeps 0.2 of the result.
            EXPECT_FLOAT_EQ(g.margenIzqMundo, g.margenIzq / g.dc.escalaX * 0.2f);
        } else {
            EXPECT_GT(l.Cuenta(ejes), 0) << c.alto;
            EXPECT_FLOAT_EQ(g.margenIzqMundo, g.margenIzq / g.dc.escalaX);
        }
        EXPECT_GT(l.Cuenta(relleno), 0) << c.alto;
    }
    // A strip no wider than 200 pixels is never flat.
    TGraficaPerfil g(&t, nullptr, true);
    // The same 40 rows that made a flat strip at width 400 do not at width 200, so the width is
    // part of the condition.
    Lienzo l(g, 200, 40);
    TPointIG esquina;
    ASSERT_TRUE(g.Pinta(esquina, false, {}, {}, {}, {}, {}, {}));
    EXPECT_FALSE(g.Plano());
}

TEST_F(ProfileGraph, TerrainAltitudeOnlyWhenTheSettingAsks) {
    TTrack t;
    Genera(t, 100, 10.0, [](int i) { return 100.0f + float(i); });
    TCampos campos;
    campos << "12";
    const TColorIG relleno(0x00FF00u);
    int pintados[2] = {};
    for (int setting = 0; setting < 2; ++setting) {
        // The setting is changed before the graph is built and its series prepared, so both steps
        // see the value under test.
        Config().Draw_LandAltitude_Graph = setting == 1;
        TGraficaPerfil g(&t, nullptr, true);
        g.Prepara_Series(false, true, &campos, nullptr);
        g.estilo = 0;
        Lienzo l(g, 400, 120);
        TPointIG esquina;
        g.Pinta(esquina, true, TColorIG(0u), TColorIG(0u), TColorIG(0u), relleno, TColoresIG::F_White(), relleno);
        pintados[setting] = l.Cuenta(relleno);
    }
    EXPECT_EQ(pintados[0], 0);
    // With the setting the series is drawn (filled) when the track answers terrain altitudes at all.
    TValCampo v;
    // A track may have no terrain altitude to give, and then nothing would be filled even with the
    // setting on. Asking for field 12 at point 0 first keeps the check from failing for lack of
    // data; the count with the setting off is checked regardless.
    if (t.Retorna_Val_Campo_Punto(TEnumCampo(12), 0, v, TParamsRetValCampo(false, false, 0, 1, 0)) && v.tipo != 0) {
        EXPECT_GT(pintados[1], 0);
    }
}

TEST_F(ProfileGraph, MissingLogoDrawsALightGreenRectangleAndIsNotReadAgain) {
    test_support::TempFolder carpeta;
    const std::string ruta = carpeta.Root() + "/PimbraGraphs.bmp";
    // The path is static, so it serves each series until TearDown empties it. No file exists there
    // yet, which makes the first load fail.
    TVisualizacionY::RutaLogo() = ruta.c_str();
    TTrack t;
    Genera(t, 100, 10.0, [](int i) { return 100.0f + float(i); });
    TGraficaPerfil g(&t, nullptr, true);
    g.estilo = TGraficaPerfil::kEstiloLogo;
    {
        Lienzo l(g, 400, 200);
        TPointIG esquina;
        ASSERT_TRUE(g.Pinta(esquina, false, {}, {}, {}, {}, {}, {}));
        // The failure is remembered on the series itself. That flag is what the second painting
        // below relies on.
        EXPECT_TRUE(g.series[0]->logoFallido);
        EXPECT_GT(l.Cuenta(TColoresIG::F_LtGreen()), 1000);
    }
    // A logo that appears later is not looked for again.
    TDibIG logo;
    ASSERT_TRUE(logo.Crea(8, 4, 24));
    // Written to the very path that failed before, so from here on only the remembered failure can
    // keep the logo from showing.
    ASSERT_TRUE(logo.SaveFile_BMP(TStringNomFitx(ruta.c_str()), nullptr));
    Lienzo l(g, 400, 200);
    TPointIG esquina;
    ASSERT_TRUE(g.Pinta(esquina, false, {}, {}, {}, {}, {}, {}));
    EXPECT_GT(l.Cuenta(TColoresIG::F_LtGreen()), 1000);
    // A fresh series reads it.
    TVisualizacionY s(6, TColorIG(0u), nullptr, nullptr);
    // A series with a clean flag loads the file, which proves the image is readable and that the
    // green rectangle above came from the flag.
    EXPECT_TRUE(s.Carga_Logo());
}

TEST_F(ProfileGraph, ComparisonWindowIsDrawnAgainInItsOwnStyle) {
    TTrack t;
    Genera(t, 200, 10.0, [](int i) { return 100.0f + float(i % 50); });
    // The window is given as times, while the profile runs over distance. Its ends are 50 and 100
    // after kT0, and the test expects them at the columns of points 50 and 100.
    const TTemps64_UTC ventana[2] = {TTemps64_UTC(kT0 + 50), TTemps64_UTC(kT0 + 100)};
    const TColorIG azul = TColoresIG::F_LtBlue();
    TGraficaPerfil g(&t, ventana, true);
    g.estilo = 3;
    Lienzo l(g, 400, 150);
    TPointIG esquina;
    ASSERT_TRUE(g.Pinta(esquina, false, {}, {}, {}, {}, {}, {}));
    const int x0 = int(g.Pixel_X(t.Distancia_En_Perfil(50))), x1 = int(g.Pixel_X(t.Distancia_En_Perfil(100)));
    // The blue must appear strictly inside the window and nowhere outside it. The one and two
    // pixels left out at the edges allow for line width and for truncated column numbers.
    EXPECT_GT(l.Cuenta(azul, x0 + 1, 0, x1 - 1, l.h), 0);
    EXPECT_EQ(l.Cuenta(azul, 0, 0, x0 - 2, l.h), 0);
    EXPECT_EQ(l.Cuenta(azul, x1 + 2, 0, l.w, l.h), 0);

    // The same track without a window contains no blue at all, so the colour counted above can
    // only come from the comparison window.
    TGraficaPerfil sin(&t, nullptr, true);
    sin.estilo = 3;
    Lienzo m(sin, 400, 150);
    ASSERT_TRUE(sin.Pinta(esquina, false, {}, {}, {}, {}, {}, {}));
    EXPECT_EQ(m.Cuenta(azul), 0);
}

TEST_F(ProfileGraph, AnUnsetXModeRunsOverDistance) {
    // Must be set before the graph is constructed, because the constructor already turns the unset
    // value into the distance mode checked below.
    Config().ParamX_Graficas = -1;
    TTrack t;
    Genera(t, 100, 10.0, [](int i) { return 100.0f + float(i); });
    TGraficaPerfil g(&t, nullptr, true);
    EXPECT_EQ(g.modoX, TVisualizacionX::kDistancia);
    Lienzo l(g, 400, 120);
    TPointIG esquina;
    ASSERT_TRUE(g.Pinta(esquina, false, {}, {}, {}, {}, {}, {}));
    EXPECT_NEAR(g.ejeX.rango, t.Longitud_Total(), 0.01);
    // A mode nobody defines draws no axis and no curve.
    g.modoX = 7;
    EXPECT_FALSE(g.Pinta(esquina, false, {}, {}, {}, {}, {}, {}));
}

// Degenerate data never divides by zero: whatever the input, the layout stays finite.
TEST_F(ProfileGraph, DegenerateDataDrawsNothingOrNoAxisButNeverFails) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Caso {
        const char* nombre;
        int puntos;
        std::function<float(int)> altitud;
        double pasoTiempo;
        int ancho, alto;
    } casos[] = {
        {"empty", 0, [](int) { return 0.0f; }, 1, 400, 100},
        {"one point", 1, [](int) { return 100.0f; }, 1, 400, 100},
        {"flat", 20, [](int) { return 100.0f; }, 1, 400, 100},
        {"NaN altitudes", 20, [nan](int) { return nan; }, 1, 400, 100},
        {"equal times", 20, [](int i) { return float(i); }, 0, 400, 100},
        {"zero area", 20, [](int i) { return float(i); }, 1, 0, 0},
        {"negative area", 20, [](int i) { return float(i); }, 1, -50, -20},
    };
    for (int modo = 0; modo <= 2; ++modo)
        for (const Caso& c : casos) {
            TTrack t;
            // Points are added one by one because the time step varies by case: a step of 0 gives
            // all 20 points the same time and so a time axis of zero length.
            for (int i = 0; i < c.puntos; ++i)
                t.Anyade_Punto(P(10.0 * i, c.altitud(i), kT0 + c.pasoTiempo * i), -1, true);
            t.Recalculate(true, true, true, nullptr);
            TGraficaPerfil g(&t, nullptr, true);
            g.modoX = modo;
            TDibIGrasterizable bmp;
            ASSERT_TRUE(bmp.Crea(50, 50));
            g.dc.BeginPaint(bmp);
            // The bitmap is a real one of 50 by 50, and the size is overwritten after BeginPaint
            // so that the layout has to work with the area of the case, even zero or negative.
            g.dc.ancho = c.ancho;
            g.dc.alto = c.alto;
            TPointIG esquina;
            g.Pinta(esquina, false, {}, {}, {}, {}, {}, {});
            // The return value is not checked, as some cases draw and others do not. What must
            // hold in each X mode is a finite, positive scale, since the left margin and the
            // inverse mapping divide by it.
            EXPECT_TRUE(std::isfinite(g.dc.escalaX) && g.dc.escalaX > 0) << c.nombre << " mode " << modo;
            EXPECT_TRUE(std::isfinite(g.dc.escalaY) && g.dc.escalaY > 0) << c.nombre << " mode " << modo;
            EXPECT_TRUE(std::isfinite(g.margenIzqMundo)) << c.nombre << " mode " << modo;
            g.dc.EndPaint();
        }
}

// The profile reads a track's slopes from one pass over its points: every point's slope is the one the
// point's own window gives, on a climb, across a long stop (fixes that do not advance) and with a point
// whose distance is unset; other fields and a pass made for another track are asked point by point.
TEST_F(ProfileGraph, SlopesOfOnePassAreEachPointsOwn) {
    const float limite_antes = float(Config().Slope_Distance_To_Use);
    // A window of 25 covers several points of each track, whose spacings are 3, 2 and 5, so a
    // slope depends on its neighbours and not on one pair of points.
    Config().Slope_Distance_To_Use = 25.0f;
    TTrack subida, parada, sin_distancia;
    Genera(subida, 400, 3.0, [](int i) { return float(100.0 + 0.2 * i + 3.0 * std::sin(i * 0.1)); });
    // 60 points of climb, 600 standing still, 60 of descent.
    Genera(parada, 60, 2.0, [](int i) { return float(200.0 + 0.5 * i); });
    // The climb's last point is at 59 * 2 = 118, so these 600 fixes repeat its position while time
    // goes on, and the distance along the track stands still.
    for (int i = 60; i < 660; ++i)
        parada.Anyade_Punto(P(118.0, 230.0f, kT0 + i), -1, true);
    Genera(
        parada, 60, 2.0, [](int i) { return float(230.0 - 0.3 * (i - 660)); }, 660);
    Genera(sin_distancia, 200, 5.0, [](int i) { return float(50.0 + (i % 20)); });
    sin_distancia.PuntoMod(100)->distancia = -1.0f;
    struct Caso {
        const char* nombre;
        TTrack* t;
    } casos[] = {{"a climb", &subida}, {"a long stop", &parada}, {"an unset distance", &sin_distancia}};
    for (const Caso& c : casos) {
        TPendientesPerfil pasada;
        pasada.Prepara(*c.t, CAMPO_PENDIENTE_PUNTO);
        ASSERT_EQ(pasada.track, c.t) << c.nombre;
        TPendientesPerfil de_otro;
        // A pass deliberately made for a different track. Its stored slopes must not be used for
        // this one, even where the point index exists in both.
        de_otro.Prepara(c.t == &subida ? parada : subida, CAMPO_PENDIENTE_PUNTO);
        for (int i = 0; i < c.t->Num_Puntos_Perfil(); ++i) {
            double propia = 0.0, leida = 0.0, otra = 0.0;
            // The direct reading, without a pass, is the reference. The other two must agree with
            // it on whether the point has a slope at all, not only on the number.
            const bool hay = ValorCampoPerfil(*c.t, CAMPO_PENDIENTE_PUNTO, i, propia);
            ASSERT_EQ(ValorCampoPerfil(*c.t, CAMPO_PENDIENTE_PUNTO, i, leida, &pasada), hay) << c.nombre << " " << i;
            ASSERT_EQ(ValorCampoPerfil(*c.t, CAMPO_PENDIENTE_PUNTO, i, otra, &de_otro), hay) << c.nombre << " " << i;
            // Exact equality of doubles is intended: the single pass has to arrive at the same
            // result as the point's own window, not at a close one.
            ASSERT_EQ(leida, propia) << c.nombre << " point " << i;
            ASSERT_EQ(otra, propia) << c.nombre << " point " << i;
        }
    }
    // Made for another field, the pass holds nothing.
    TPendientesPerfil altitud;
    // Only the slope field is gathered in a pass. For altitude the track stays null and the list
    // empty, so there is no stored value that could be mistaken for a slope.
    altitud.Prepara(subida, CAMPO_ALTITUD);
    EXPECT_EQ(altitud.track, nullptr);
    EXPECT_TRUE(altitud.pendientes.empty());
    Config().Slope_Distance_To_Use = limite_antes;
}

} // namespace
