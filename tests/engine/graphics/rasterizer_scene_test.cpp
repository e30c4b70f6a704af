// Golden image of a map-like scene drawn with every kind of drawing the map uses: filled areas, a
// map tile blitted turned by 30 degrees with a translucent symbol, styled and antialiased
// polylines, a soft pen, and a tapered route of the perspective view. Compared pixel for pixel
// with tests/data/raster/map_scene_lines.png (see tests/data/raster/README).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "test_support/rasterizer_test_canvas.h"

using rastertest::Lienzo;

namespace {

constexpr int kAncho = 160;
constexpr int kAlto = 120;
constexpr int kLadoTesela = 32;

// A 32 x 32 map tile: a grid of blocks with a river crossing it.
std::vector<uint16_t> Tesela() {
    std::vector<uint16_t> t(size_t(kLadoTesela) * kLadoTesela);
    for (int y = 0; y < kLadoTesela; ++y)
        for (int x = 0; x < kLadoTesela; ++x) {
            TColorIG c(236, 226, 205);
            if (x % 8 == 0 || y % 8 == 0) c = TColorIG(255, 255, 255);
            if (std::abs(y - (x / 2 + 6)) <= 1) c = TColorIG(120, 170, 230);
            t[size_t(y) * kLadoTesela + size_t(x)] = c.Col16bits_565();
        }
    return t;
}

} // namespace

TEST(RasterGolden, MapSceneWithLinesAndTile) {
    Lienzo l(kAncho, kAlto);
    auto& r = l.r;
    r.Clear(TColorIG(242, 239, 233));

    // Areas: a forest, a lake with an island, a translucent park.
    const TPointIG bosque[] = {{-5, 70}, {40, 60}, {70, 85}, {60, 125}, {-5, 125}};
    r.PolygonY(bosque, 5, TColorIG(173, 209, 158).Col16bits_565(), false, 0);
    const TPointIG lago[] = {{100, 70}, {130, 62}, {155, 80}, {140, 105}, {105, 100}};
    const TPointIG isla[] = {{120, 78}, {132, 80}, {126, 90}};
    const TPointIG anillos[] = {lago[0], lago[1], lago[2], lago[3], lago[4], isla[0], isla[1], isla[2]};
    const int32_t cuentas[] = {5, 3};
    r.PolyPolygonY(anillos, cuentas, 2, TColorIG(170, 211, 223).Col16bits_565(), 255);
    const TPointIG parque[] = {{30, 20}, {75, 15}, {80, 50}, {35, 55}};
    r.PolygonY(parque, 4, TColorIG(200, 250, 204).Col16bits_565(), true, 160);

    // A tile turned by 30 degrees about its centre, placed at (120, 30).
    std::vector<uint16_t> tesela = Tesela();
    TRasterizerZVK16 fuente;
    fuente.Init16(kLadoTesela, kLadoTesela, 565, tesela.data());
    TMatriz3 giro = TMatriz3::Translation(vector2D(120, 30));
    giro *= TMatriz3::Rotation(M_PI / 6);
    giro *= TMatriz3::Translation(vector2D(-kLadoTesela / 2.0, -kLadoTesela / 2.0));
    ASSERT_TRUE(r.BltMatrix(r.GetClientRect(), TRectIG(0, 0, kLadoTesela, kLadoTesela), fuente, giro, nullptr, 255));
    // A half-transparent round symbol with its transparency plane, scaled 2 times.
    std::vector<uint16_t> simbolo(8 * 8);
    std::vector<uint8_t> transparencia(8 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const int d2 = (2 * x - 7) * (2 * x - 7) + (2 * y - 7) * (2 * y - 7);
            const uint8_t t = d2 <= 36 ? 0 : (d2 <= 64 ? 128 : 255);
            transparencia[size_t(y) * 8 + size_t(x)] = t;
            simbolo[size_t(y) * 8 + size_t(x)] = TRasterizerZVK16::MultiplicaColor16(0xF800, 255 - t);
        }
    TRasterizerZVK16 fuenteSimbolo;
    fuenteSimbolo.Init16(8, 8, 565, simbolo.data());
    ASSERT_TRUE(r.Blt(TRectIG(8, 8, 24, 24), TRectIG(0, 0, 8, 8), fuenteSimbolo, transparencia.data()));

    // A road: casing with round joins and a lighter core.
    const TPointIG carretera[] = {{-10, 45}, {30, 40}, {70, 58}, {110, 50}, {170, 66}};
    r.SetPenColor(TColorIG(180, 120, 40));
    r.SetLineWidth(9);
    r.SetLineStyle(0);
    r.Polyline(carretera, 5, false, nullptr);
    r.SetPenColor(TColorIG(252, 214, 164));
    r.SetLineWidth(5);
    r.SetLineStyle(0);
    r.PolylineAA(carretera, 5, false);
    // A dashed track and a double-alternate path.
    const TPointIG pista[] = {{5, 110}, {40, 95}, {60, 100}, {90, 80}, {95, 40}};
    r.SetPenColor(TColorIG(160, 40, 40));
    r.SetLineWidth(2);
    r.SetLineStyle(1);
    r.Polyline(pista, 5, false, nullptr);
    const TPointIG sendero[] = {{100, 115}, {150, 10}};
    r.SetPenColor(TColorIG(90, 60, 30));
    r.SetLineWidth(4);
    r.SetLineStyle(8);
    r.Polyline(sendero, 2, false, nullptr);
    // A thin antialiased contour and a soft-pen glow.
    const TPointIG curva[] = {{0, 5}, {40, 12}, {80, 3}, {159, 14}};
    r.SetPenColor(TColorIG(120, 90, 60));
    r.SetLineWidth(1);
    r.SetLineStyle(0);
    r.PolylineAA(curva, 4, false);
    const TPointIG brillo[] = {{10, 60}, {25, 90}, {50, 112}};
    r.SetPenColor(TColorIG(0, 90, 255));
    r.SetLineWidth(12);
    r.SetLineStyle(1240);
    r.Polyline(brillo, 3, false, nullptr);
    // A route of the perspective view, wide near the viewer and narrow far away.
    const TPointIG ruta[] = {{80, 119}, {90, 90}, {118, 70}, {128, 40}};
    const int32_t anchos[] = {14, 10, 6, 3};
    r.SetPenColor(TColorIG(200, 0, 200));
    r.SetLineStyle(0);
    r.PolylineTrapz(ruta, anchos, 4, 45000, true);

    EXPECT_TRUE(l.GuardasIntactas());
    rastertest::CompruebaDorada("map_scene_lines", l);
}
