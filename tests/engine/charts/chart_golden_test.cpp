// Charts of a real track as a user sees them, kept as golden PNGs in tests/data/raster (chart_*.png;
// ORVAN_REGEN_GOLDEN=1 rewrites them), the curve's vertices against matplotlib's transData for the same
// values, box and limits (tests/data/charts/make_peer.py), and the facade's chart image saved as PNG.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "charts/chart_facade.h"
#include "charts/charts.h"
#include "charts/charts_hooks.h"
#include "geodesy/datums.h"
#include "graphics/dib.h"
#include "graphics/idc.h"
#include "graphics/image_format.h"
#include "graphics/imagen.h"
#include "graphics/rasterizer16.h"
#include "chart_canvas.h"
#include "model/interfaces/chart_image.h"
#include "online/track_upload.h"
#include "platform/file_system.h"
#include "settings/config.h"
#include "test_support/datum_table.h"
#include "test_support/golden_image.h"
#include "tracks/track_segments.h"
#include "tracks/tracks.h"

namespace {

using chart_test::kBlanco;
using chart_test::Lienzo;

std::string Datos(const char* relativo) {
    return std::string(ORVAN_TEST_DATA) + "/" + relativo;
}

// The label widths of a layout come from the previous paint's decimals: a screen shows the second paint,
// so a golden image does too.
int PintaAsentado(TGraficas_2011B& g, Lienzo& l) {
    {
        // The draft has the same size as the real canvas, so both paints compute the same layout,
        // and it is thrown away so that no pixel of the first paint lies under the second. What
        // carries over between the two is the state inside g.
        Lienzo borrador(l.w, l.h);
        g.Pinta(borrador.dc, TRectIG(0, 0, l.w, l.h));
    }
    return g.Pinta(l.dc, TRectIG(0, 0, l.w, l.h));
}

// A symbol of one colour with a one-pixel border of another, so that its edges and its growth can
// be seen in the picture. Chart points keep only the address of dib, so a symbol must be declared
// before the chart that uses it and thus be destroyed after it.
struct Simbolo {
    TDibIG dib;
    Simbolo(int w, int h, uint32_t color, uint32_t borde) {
        EXPECT_TRUE(dib.Crea(w, h, 24));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                dib.SetPixel(x, y, TColorIG(x == 0 || y == 0 || x == w - 1 || y == h - 1 ? borde : color), -1);
    }
};

// Each test reads the real track anew, so rebuilding segments in one test cannot change the
// picture of another. The settings are global and are therefore set before the test and put back
// after it.
class ChartGolden : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test_support::LoadDatumTable());
        Config().Graficas = "6,";
        Config().Colorear = -1;
        Config().IgnorarDia = 0;
        Config().TrackLegMode2 = 0;
        Config().WptBackgroundMode = 2;
        DString error;
        ASSERT_TRUE(track.LeeEx(TStringNomFitx(Datos("exchange/24173415.gpx").c_str()), error, nullptr, false, ""))
            << error.c_str();
        // A new track takes the next colour of a rotation: fix it so the pictures do not depend on order.
        track.color = TColorIG(0xB05020u);
    }
    void TearDown() override {
        Config().Graficas = "6,";
        Config().TrackLegMode2 = 0;
        Config().WptBackgroundMode = 2;
    }
    TTrack track;
};

} // namespace

TEST_F(ChartGolden, TrackInEveryViewMode) {
    for (int modo = 0; modo <= 3; ++modo) {
        // A facade is made for each mode because a chart carries state from one paint to the next;
        // sharing one would let the previous mode's layout influence the picture.
        TGraficas_2011B g;
        g.setActualTrack(&track);
        g.setViewMode(modo);
        Lienzo l(600, 300);
        EXPECT_EQ(PintaAsentado(g, l), 0) << modo;
        goldenimage::CompruebaDorada("chart_mode" + std::to_string(modo), l);
    }
}

TEST_F(ChartGolden, TwoVerticalAxes) {
    Config().Graficas = "6,3";
    TGraficas_2011B g;
    g.setActualTrack(&track);
    ASSERT_NE(g.chart().magnitudEjeY2, 0);
    // The curve comes into being with setActualTrack, so its fill colour can only be set after
    // that call.
    g.chart()[0]->colorRelleno = TColorIG(0x9020C0u);
    Lienzo l(600, 300);
    EXPECT_EQ(PintaAsentado(g, l), 0);
    EXPECT_FALSE(g.chart().areaTituloY2.EsVacio());
    goldenimage::CompruebaDorada("chart_two_axes", l);
}

TEST_F(ChartGolden, AutomaticLaps) {
    Config().TrackLegMode2 = 2;
    Config().TrackLegDistanceInterval = 0.1f;
    // The track was read in SetUp while the lap mode was off. Its segments have to be rebuilt
    // under the new mode before the facade takes its points, or the chart would show no laps.
    track.Rehace_Tramos(false);
    ASSERT_GT(track.Num_Tramos(), 2);
    TGraficas_2011B g;
    g.setActualTrack(&track);
    Lienzo l(600, 300);
    EXPECT_EQ(PintaAsentado(g, l), 0);
    goldenimage::CompruebaDorada("chart_laps", l);
}

TEST_F(ChartGolden, WaypointSymbolsWithTheGrownOne) {
    Simbolo a(24, 24, 0x20A020u, 0x000000u), b(24, 24, 0x2020C0u, 0x000000u);
    TGraficas_2011B g;
    g.setActualTrack(&track);
    TOrvanCharts& c = g.chart();
    const int n = c.getNumPoints(0);
    // The symbols and labels are put straight on the chart points, after the track was charted;
    // loading the track again would replace these points. A quarter and a half of the curve keep
    // the two symbols apart, so the cursor can be over one of them alone.
    c[0]->puntos[n / 4]->icono = &a.dib;
    c[0]->puntos[n / 4]->etiqueta = "Bridge";
    c[0]->puntos[n / 2]->icono = &b.dib;
    c[0]->puntos[n / 2]->etiqueta = "Summit";
    c.iconoWpReposo = c.iconoWfReposo = nullptr; // the shipped plates are not part of this picture
    c.setHayWP(true);
    Lienzo l0(600, 300);
    // The first paint lays out the plot, which pantallaX needs to turn the point's value into a
    // column. Only then can the cursor be placed on the second symbol.
    g.Pinta(l0.dc, TRectIG(0, 0, 600, 300));
    c.setActualCoords(c.pantallaX(c.valorX(*c[0]->puntos[n / 2])), 150);
    Lienzo l(600, 300);
    // An answer of 1 asks for another paint while the symbol under the cursor is still growing.
    // Growth takes five paints, so the loop normally ends well before its limit of eight. If the
    // chart kept asking, the limit would end the loop and the check for 0 would fail.
    int r = 1;
    for (int i = 0; i < 8 && r == 1; ++i)
        r = g.Pinta(l.dc, TRectIG(0, 0, 600, 300));
    EXPECT_EQ(r, 0);
    goldenimage::CompruebaDorada("chart_waypoints", l);
}

TEST_F(ChartGolden, HintBoxOfTheSelectedPoint) {
    TGraficas_2011B g;
    g.setActualTrack(&track);
    TOrvanCharts& c = g.chart();
    c.iconoSelected = nullptr;
    c.setSelectedObj(&track, c.getNumPoints(0) / 3);
    Lienzo l(600, 300);
    EXPECT_EQ(PintaAsentado(g, l), 0);
    goldenimage::CompruebaDorada("chart_hint", l);
}

TEST_F(ChartGolden, StatusMessageOfAnEmptyChart) {
    TGraficas_2011B g;
    g.setActualTrack(nullptr);
    g.chart().ReCalculateData();
    // With no points there is no extent, so one from 0 to 1 is set by hand on both axes. The paint
    // then answers 2, for the absent curve, and not a code about an axis without length.
    g.chart().maximos.x1 = g.chart().maximos.y1 = 1;
    g.chart().minimos.x1 = g.chart().minimos.y1 = 0;
    Lienzo l(600, 300);
    EXPECT_EQ(g.Pinta(l.dc, TRectIG(0, 0, 600, 300)), 2);
    goldenimage::CompruebaDorada("chart_status2", l);
}

TEST_F(ChartGolden, PeerVerticesAgreeWithMatplotlib) {
    TGraficas_2011B g;
    g.setActualTrack(&track);
    TOrvanCharts& c = g.chart();
    Lienzo l(800, 480);
    ASSERT_EQ(g.Pinta(l.dc, TRectIG(0, 0, 800, 480)), 0);
    const TRectIG& b = c.areaGrafica;
    const int n = c.getNumPoints(0);
    const std::string entrada = Datos("charts/peer_input.csv"), salida = Datos("charts/peer_pixels.csv");
    const char* regen = std::getenv("ORVAN_REGEN_GOLDEN");
    // When regenerating, the test only writes the input for the peer and returns without
    // comparing. The script must then be run to renew the pixel file before the test says
    // anything. Nine significant digits are enough to restore a float exactly.
    if (regen && std::string(regen) == "1") {
        std::ofstream f(entrada);
        f.precision(9);
        f << "size," << 800 << "," << 480 << "\n";
        f << "box," << b.left << "," << b.top << "," << b.right << "," << b.bottom << "\n";
        f << "limits," << c.minimos.x1 << "," << c.maximos.x1 << "," << c.minimos.y1 << "," << c.maximos.y1 << "\n";
        for (int i = 0; i < n; ++i)
            f << c[0]->puntos[i]->x1 << "," << c[0]->puntos[i]->y1 << "\n";
        return;
    }
    // The input the peer was given must be this chart's, or the peer's pixels say nothing.
    std::ifstream fin(entrada);
    ASSERT_TRUE(fin.good()) << entrada;
    std::string linea;
    std::getline(fin, linea);
    // The second read overwrites the size line, so linea now holds the box line. It is compared as
    // text, which works because the four edges are integers.
    std::getline(fin, linea);
    std::ostringstream caja;
    caja << "box," << b.left << "," << b.top << "," << b.right << "," << b.bottom;
    ASSERT_EQ(linea, caja.str()) << "the plot box moved: regenerate with make_peer.py";

    std::ifstream fp(salida);
    ASSERT_TRUE(fp.good()) << salida;
    std::getline(fp, linea); // heading
    std::vector<std::pair<double, double>> peer;
    while (std::getline(fp, linea)) {
        double x = 0, y = 0;
        ASSERT_EQ(std::sscanf(linea.c_str(), "%lf,%lf", &x, &y), 2) << linea;
        peer.emplace_back(x, y);
    }
    // The two lists are matched by position: line i of the peer belongs to chart point i. A
    // different count would shift the pairs and index past the end.
    ASSERT_EQ(int(peer.size()), n);
    // The chart truncates its origin and then the position, so it lands in the pixel that holds the peer's
    // position or the one before it.
    for (auto& q : peer)
        q = {std::floor(q.first), std::floor(q.second)};
    // Example: a peer position of 123.7 is floored to 123, and the chart may then answer 122, 123
    // or 124.
    for (int i = 0; i < n; ++i) {
        const TPuntoGraf& p = *c[0]->puntos[i];
        EXPECT_NEAR(c.pantallaX(p.x1), peer[size_t(i)].first, 1.0) << i;
        EXPECT_NEAR(c.pantallaY1(p.y1), peer[size_t(i)].second, 1.0) << i;
    }
    // Every vertex drawn is one of those points.
    const Grafica& curva = *c[0];
    // Guards the loop below, which would pass without checking anything on a curve with no drawn
    // vertices.
    ASSERT_GT(curva.numPantalla1, 10);
    // j is not reset between vertices, so the vertices must appear in the order of the track's
    // points, and the search passes over the list just once. It does not advance after a match, so
    // two neighbouring vertices may match the same point.
    int j = 0;
    for (int v = 0; v < curva.numPantalla1; ++v) {
        const TPointIG& q = curva.puntosPantalla1[v];
        while (j < n && (std::fabs(q.x - peer[size_t(j)].first) > 1.0 || std::fabs(q.y - peer[size_t(j)].second) > 1.0))
            ++j;
        ASSERT_LT(j, n) << "vertex " << v << " (" << q.x << ", " << q.y << ") is no point of the peer";
    }
}

TEST_F(ChartGolden, FacadeSavesTheChartImageAsPNG) {
    char plantilla[] = "/tmp/orvan_chart_XXXXXX";
    // mkdtemp writes the generated name into its argument, which is why the template is a writable
    // array. The path is copied into dir only afterwards.
    ASSERT_NE(mkdtemp(plantilla), nullptr);
    const std::string dir = plantilla;
    const std::string png = dir + "/chart.png";
    DString error;
    ASSERT_TRUE(TGraficas_2011B::Guarda_Grafico(track, 600, 300, TStringNomFitx(png.c_str()), error)) << error.c_str();
    TDibIGformat img;
    ASSERT_TRUE(img.Lee(TStringNomFitx(png.c_str()), error)) << error.c_str();
    EXPECT_EQ(img.Width(), 600);
    // The height of a bitmap may be negative to tell the order of its rows, so only its size is
    // compared.
    EXPECT_EQ(std::abs(img.Height()), 300);
    const uint32_t blanco = img.GetPixel(599, 0).Col24inv(); // white through 16 bits: 0xF8FCF8
    EXPECT_GE(blanco & 0xFF, 0xF8u);
    EXPECT_GE((blanco >> 8) & 0xFF, 0xF8u);
    // Something of the chart is there besides the white background.
    int pintados = 0;
    // Every third pixel in both directions gives 20000 samples, so 500 is 2.5 percent of them. The
    // comparison uses the corner pixel and not pure white, because the low bits are lost in 16
    // bits.
    for (int y = 0; y < 300; y += 3)
        for (int x = 0; x < 600; x += 3)
            pintados += img.GetPixel(x, y).Col24inv() != blanco;
    EXPECT_GT(pintados, 500);

    // The track upload's chart is that image.
    RegistraHooksCharts();
    EXPECT_EQ(CreadorGraficoElemento(), &TGraficas_2011B::Guarda_Grafico);
    TServiciosCompartirTrack servicios;
    const std::string subida = dir + "/upload.png";
    ASSERT_TRUE(servicios.CreateGraph(track, 600, 300, TStringNomFitx(subida.c_str()), error)) << error.c_str();
    TDibIGformat otra;
    ASSERT_TRUE(otra.Lee(TStringNomFitx(subida.c_str()), error));
    int distintos = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 600; ++x)
            distintos += otra.GetPixel(x, y).Col24inv() != img.GetPixel(x, y).Col24inv();
    EXPECT_EQ(distintos, 0);

    // Bad sizes and elements that are no track fail with a text.
    for (auto [w, h] : {std::pair{0, 300}, {600, -1}, {1 << 20, 1 << 20}}) {
        // A fresh text for each call, so a message left by an earlier failure cannot satisfy the
        // check. The last pair asks for 2 to the 40th pixels, a product that does not fit in 32
        // bits.
        DString e;
        EXPECT_FALSE(TGraficas_2011B::Guarda_Grafico(track, w, h, TStringNomFitx(png.c_str()), e));
        EXPECT_GT(e.strlen(), 0);
    }
    // rmdir removes only an empty directory, so both images go first.
    std::remove(png.c_str());
    std::remove(subida.c_str());
    ::rmdir(dir.c_str());
}
