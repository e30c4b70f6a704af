// Tests of the route painter on the software drawing context: arrows on straight legs up to 20 points,
// on-road routes without arrows or point icons, FAI tasks that hide their straight legs, the rings of a
// marked point, the task overlay of a long route, the rubber band, and a golden image of a route with leg
// shapes and a task overlay (tests/data/raster/route_shapes_task.png, rewritten with ORVAN_REGEN_GOLDEN=1).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/program_log.h"
#include "geodesy/datums.h"
#include "geodesy/idc_coord.h"
#include "model/elements/element_selection.h"
#include "model/elements/polyline.h"
#include "settings/config.h"
#include "test_support/datum_table.h"
#include "test_support/rasterizer_test_canvas.h"
#include "test_support/tm_view.h"
#include "tracks/route.h"

namespace {

constexpr double kMetrosGrado = 111319.49;
constexpr uint16_t kBlanco565 = 0xFFFF;
constexpr uint16_t kVerdeTarea565 = TColorIG(0x00AA00u).Col16bits_565();
constexpr uint16_t kRojo565 = 0xF800;

struct Mapa : rastertest::DispositivoDe<IDCcoord> {
    Mapa(int w_, int h_, float s, int ox, int oy) : DispositivoDe(w_, h_, TColorIG(255, 255, 255)) {
        dc.width = float(w_);
        dc.height = float(h_);
        EXPECT_TRUE(test_support::VistaTM(dc, s, float(ox), float(oy)));
    }
    // Painted pixels of a row.
    int Fila(int y) const {
        int n = 0;
        for (int x = 0; x < w; ++x)
            n += at(x, y) != kBlanco565;
        return n;
    }
    int Color(uint16_t c) const {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                n += at(x, y) == c;
        return n;
    }
};

TPuntoCoord M(double x, double y) {
    TPuntoCoord p;
    p.De_Doubles(x / kMetrosGrado, y / kMetrosGrado);
    return p;
}

// A route point without name or symbol (not drawn as a waypoint), or with a name.
void Anyade(TRuta& r, const TPuntoCoord& p, const char* nombre = nullptr) {
    TBaliza* b = nombre ? r.Nuevo_Punto(p, nombre) : new TBaliza();
    b->punto = p;
    r.Anyade_Punto_Ruta(b);
}

// n points along y = 0, paso metres apart, from x0; a red visible route of width 3.
void Recta(TRuta& r, int n, double x0, double paso) {
    for (int i = 0; i < n; ++i)
        Anyade(r, M(x0 + paso * i, 0.0));
    r.color = TColorIG(255, 0, 0);
    r.ancho = 3;
    r.PonFlag(TElementoGPS::kFlagVisible, true);
}

class RouteDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        Warning_Orvandal_SetReceiver([](void*, int, const char*, int) {}, nullptr);
        ASSERT_TRUE(test_support::LoadDatumTable());
    }
    void TearDown() override {
        Config().Vision_Nocturna = 0;
        Warning_Orvandal_SetReceiver(nullptr, nullptr);
    }
};

TEST_F(RouteDrawing, StraightLegsHaveArrowsUpToTwentyPoints) {
    // Legs of 30 pixels: big heads, 5 pixels to each side of the line at their base.
    struct Caso {
        int puntos;
        bool flechas;
    } casos[] = {{2, true}, {20, true}, {21, false}, {40, false}};
    for (const Caso& c : casos) {
        Mapa m(1300, 60, 0.5f, 10, 30);
        TRuta r;
        Recta(r, c.puntos, 0.0, 60.0);
        r.Pinta(m.dc, 0, -1, true, nullptr);
        EXPECT_GT(m.Fila(30), 0) << c.puntos;
        EXPECT_EQ(m.Fila(26) > 0, c.flechas) << c.puntos;
    }
}

TEST_F(RouteDrawing, ASelectedRouteIsTwoPixelsWider) {
    auto filas = [](bool seleccionado, bool forma) {
        Mapa m(200, 60, 1.0f, 20, 30);
        TRuta r;
        Recta(r, 22, 0.0, 8.0); // more than 20 points: lines, no arrows
        if (forma) {
            auto f = std::make_unique<TPolilineaCoords>();
            f->puntos = {M(0.0, 0.0), M(4.0, 0.0), M(8.0, 0.0)};
            r.SetTramoOnRoad(0, std::move(f), false);
        }
        TTElementoGPS_Sels sels;
        sels.flags = seleccionado ? TTElementoGPS_Sels::kSeleccionado : 0;
        r.Pinta(m.dc, 0, -1, true, &sels);
        int n = 0;
        for (int y = 0; y < m.h; ++y)
            n += m.at(forma ? 24 : 100, y) != kBlanco565;
        return n;
    };
    for (const bool forma : {false, true}) {
        EXPECT_EQ(filas(true, forma), filas(false, forma) + 2) << forma;
        EXPECT_GE(filas(false, forma), 3) << forma;
    }
}

TEST_F(RouteDrawing, OnRoadRoutesDrawNeitherArrowsNorPointIcons) {
    for (const bool carretera : {false, true}) {
        Mapa m(400, 120, 0.5f, 20, 60);
        TRuta r;
        for (int i = 0; i < 5; ++i)
            Anyade(r, M(120.0 * i, 0.0), ("Point" + std::to_string(i)).c_str());
        r.color = TColorIG(255, 0, 0);
        r.PonFlag(TElementoGPS::kFlagVisible, true);
        if (carretera) r.SetTramosOnRoad(std::make_unique<TTramosOnRoad>());
        r.Pinta(m.dc, 0, -1, true, nullptr);
        // Heads and labels lie off the line's rows.
        int fuera = 0;
        for (int y = 0; y < m.h; ++y)
            if (std::abs(y - 60) > 2) fuera += m.Fila(y);
        EXPECT_EQ(fuera > 0, !carretera) << carretera;
        EXPECT_GT(m.Fila(60), 0) << carretera;
    }
}

TEST_F(RouteDrawing, AnFaiTaskOfTwoMetresOrMoreDrawsNoStraightLegs) {
    struct Caso {
        int fai;
        double lado; // metres between points
        bool lineas;
    } casos[] = {{0, 3000.0, true}, {1, 3000.0, false}, {1, 100.0, true}};
    for (const Caso& c : casos) {
        const float escala = float(60.0 / c.lado);
        Mapa m(260, 60, escala, 10, 30);
        TRuta r;
        Recta(r, 4, 0.0, c.lado);
        r.fai = c.fai;
        // The task radii of an FAI route: 9000 m less 6600 m, or 300 m less 6600 m.
        for (int i = 0; i < 4; ++i)
            r.At(i)->SetRadio(i == 0 || i == 3 ? TRuta::kRadioFaiExtremo : TRuta::kRadioFaiIntermedio);
        ASSERT_EQ(r.Distancia_Optimizada() >= 2.0f, c.lado > 1000.0) << c.lado;
        r.Pinta(m.dc, 0, -1, true, nullptr);
        EXPECT_EQ(m.Fila(30) > 0, c.lineas) << c.fai << " " << c.lado;
    }
}

TEST_F(RouteDrawing, AMarkedPointHasThreeRingsAndItsStraightLegWide) {
    Mapa m(200, 100, 1.0f, 20, 50);
    TRuta r;
    Recta(r, 3, 0.0, 60.0); // screen x 20, 80, 140 on row 50
    r.Marca_Punto(m.dc, 1);
    for (const int radio : {3, 6, 9}) {
        EXPECT_EQ(m.at(80, 50 - radio), kRojo565) << radio;
        EXPECT_EQ(m.at(80 - radio, 50), kRojo565) << radio;
    }
    EXPECT_EQ(m.at(80, 50 - 4), kBlanco565);
    EXPECT_EQ(m.at(80, 50 - 8), kBlanco565);
    // The leg to the next point at width 3; none back to the previous point.
    EXPECT_EQ(m.at(110, 49), kRojo565);
    EXPECT_EQ(m.at(110, 51), kRojo565);
    EXPECT_EQ(m.at(50, 50), kBlanco565);

    // The first point and a point whose leg has a shape: rings only.
    Mapa n(200, 100, 1.0f, 20, 50);
    auto forma = std::make_unique<TPolilineaCoords>();
    forma->puntos = {M(60.0, 0.0), M(90.0, 20.0), M(120.0, 0.0)};
    r.SetTramoOnRoad(1, std::move(forma), false);
    r.Marca_Punto(n.dc, 1);
    r.Marca_Punto(n.dc, 0);
    EXPECT_EQ(n.at(110, 50), kBlanco565);
    EXPECT_EQ(n.at(20 + 9, 50), kRojo565);
    EXPECT_EQ(n.at(40, 50), kBlanco565);
}

TEST_F(RouteDrawing, TheTaskOverlayOfALongRouteJoinsEveryInnerPoint) {
    // Thirty points on a circle: more than any fixed buffer of ten screen points holds.
    Mapa m(240, 240, 0.5f, 120, 120);
    TRuta r;
    for (int i = 0; i < 30; ++i) {
        const double a = 2.0 * M_PI * i / 30.0;
        Anyade(r, M(200.0 * std::cos(a), 200.0 * std::sin(a)));
    }
    r.color = TColorIG(0, 0, 255);
    r.PonFlag(TElementoGPS::kFlagVisible, true);
    r.Pinta(m.dc, 0, -1, true, nullptr);
    EXPECT_EQ(m.Color(kVerdeTarea565), 0);
    r.color_superpuesto = TColorIG(1u);
    r.Pinta(m.dc, 0, -1, true, nullptr);
    EXPECT_GT(m.Color(kVerdeTarea565), 200);
    // The overlay passes near point 20 (screen (70, 207)) and closes from point 28 back to point 1.
    auto cerca = [&](int cx, int cy) {
        for (int y = cy - 4; y <= cy + 4; ++y)
            for (int x = cx - 4; x <= cx + 4; ++x)
                if (m.at(x, y) == kVerdeTarea565) return true;
        return false;
    };
    EXPECT_TRUE(cerca(120 + int(100.0 * std::cos(2.0 * M_PI * 20 / 30.0)),
                      120 - int(100.0 * std::sin(2.0 * M_PI * 20 / 30.0))));
    EXPECT_TRUE(cerca(120 + 100, 120)); // between points 28 and 1, at point 0's place
}

TEST_F(RouteDrawing, RubberBandLinesJoinTheNeighboursOfTheDraggedPoint) {
    const TPointIG destino(50, 80);
    struct Caso {
        int puntos, a, modo;
        bool desde[3];
    } casos[] = {{1, 0, 1, {true, false, false}},
                 {3, 1, 1, {true, false, true}},
                 {3, 1, 0, {false, true, true}},
                 {3, -1, 0, {true, false, false}},
                 {3, 2, 0, {false, false, true}}};
    const TPuntoCoord puntos[3] = {M(-30, 0), M(0, 30), M(30, 0)};
    const TPointIG medios[3] = {{35, 65}, {50, 50}, {65, 65}};
    for (const Caso& c : casos) {
        Mapa m(100, 100, 1.0f, 50, 50);
        TRuta r;
        for (int i = 0; i < c.puntos; ++i)
            Anyade(r, puntos[i]);
        r.Pinta_Drag(m.dc, destino, c.a, c.modo);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(m.at(medios[k].x, medios[k].y) != kBlanco565, c.desde[k])
                << c.puntos << " points, a " << c.a << ", mode " << c.modo << ", line " << k;
    }
}

TEST_F(RouteDrawing, ARouteWithShapesAndATaskOverlayMatchesItsGoldenImage) {
    Mapa m(200, 160, 0.25f, 100, 80);
    TRuta r;
    const double xy[6][2] = {{-300, -200}, {-250, 150}, {50, 250}, {300, 50}, {150, -220}, {-140, -120}};
    const char* nombres[6] = {"Start", "B", "C", "D", "E", "Goal"};
    for (int i = 0; i < 6; ++i)
        Anyade(r, M(xy[i][0], xy[i][1]), nombres[i]);
    auto forma = std::make_unique<TPolilineaCoords>();
    forma->puntos = {M(-250, 150), M(-150, 260), M(-40, 180), M(50, 250)};
    r.SetTramoOnRoad(1, std::move(forma), false);
    r.color = TColorIG(0, 0, 200);
    r.ancho = 2;
    r.color_superpuesto = TColorIG(1u);
    r.PonFlag(TElementoGPS::kFlagVisible, true);
    r.Pinta(m.dc, 0, -1, true, nullptr);
    r.Marca_Punto(m.dc, 3);
    EXPECT_GT(m.Color(kVerdeTarea565), 50);
    rastertest::CompruebaDorada("route_shapes_task", m);
}

} // namespace
