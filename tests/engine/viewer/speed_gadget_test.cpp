// The speed bar: how many beeps a speed over the road's limit or a camera's gives and how often, and
// the drawing of the bar (golden image).
#include <gtest/gtest.h>

#include "model/fields/sound_queue.h"
#include "viewer/speed_gadget.h"
#include "test_support/rasterizer_test_canvas.h"

namespace {

// The requests the engine's sound thread got since the last call: each one that beeps is one request.
int Vacia() {
    static int vistas = 0;
    const int ahora = Pitidos().Peticiones();
    const int n = ahora - vistas;
    vistas = ahora;
    return n;
}

TSpeedGadgetZVK Gadget(int velocidad, int limite, int limite_radar = 0, int distancia = TSpeedGadgetZVK::kSinRadar) {
    TSpeedGadgetZVK g;
    g.velocidad = velocidad;
    g.limite = limite;
    g.limite_radar = limite_radar;
    g.distancia_radar = distancia;
    return g;
}

TEST(SpeedGadget, BeepsGrowWithTheSpeedOverTheLimit) {
    Vacia();
    const struct {
        int velocidad, limite, pitidos;
    } casos[] = {{90, 90, 0}, {94, 90, 0}, {95, 90, 1}, {108, 90, 2}, {124, 90, 3}, {200, 90, 5}, {150, 0, 0}};
    for (const auto& c : casos) {
        TSpeedGadgetZVK g = Gadget(c.velocidad, c.limite);
        EXPECT_EQ(g.PitaAlarmas(100000), c.pitidos) << c.velocidad;
        EXPECT_EQ(Vacia(), c.pitidos > 0 ? 1 : 0) << c.velocidad;
    }
}

TEST(SpeedGadget, RoadLimitBeepsAtMostEveryThirtySeconds) {
    Vacia();
    TSpeedGadgetZVK g = Gadget(108, 90);
    EXPECT_EQ(g.PitaAlarmas(100000), 2);
    EXPECT_EQ(g.PitaAlarmas(110000), 0);
    EXPECT_EQ(g.PitaAlarmas(130000), 0);
    EXPECT_EQ(g.PitaAlarmas(130001), 2);
    EXPECT_EQ(Vacia(), 2);
}

TEST(SpeedGadget, ACameraAheadBeepsFasterAsItComes) {
    Vacia();
    // Camera limit 80 at 1000 m, road limit 90: the threshold is the larger, 90.
    TSpeedGadgetZVK g = Gadget(95, 90, 80, 1000);
    EXPECT_EQ(g.PitaAlarmas(100000), 1);
    EXPECT_EQ(g.PitaAlarmas(105000), 0);
    EXPECT_EQ(g.PitaAlarmas(105001), 1);
    g.distancia_radar = 100;
    EXPECT_EQ(g.PitaAlarmas(105501), 0);
    EXPECT_EQ(g.PitaAlarmas(105502), 1);
    EXPECT_EQ(Vacia(), 3);
}

TEST(SpeedGadget, CamerasOutsideTheWindowDoNotCount) {
    Vacia();
    for (int distancia : {2000, -500, TSpeedGadgetZVK::kSinRadar}) {
        TSpeedGadgetZVK g = Gadget(95, 0, 80, distancia);
        EXPECT_EQ(g.PitaAlarmas(100000), 0) << distancia;
    }
    TSpeedGadgetZVK cerca = Gadget(95, 0, 80, -499);
    EXPECT_EQ(cerca.PitaAlarmas(100000), 2) << "just passed: still counts";
    EXPECT_EQ(Vacia(), 1);
}

TEST(SpeedGadget, SlowSpeedsDrawNothing) {
    rastertest::DispositivoDe<> d(60, 120, TColorIG(255, 255, 255));
    TSpeedGadgetZVK g = Gadget(9, 50);
    g.Pinta(d.dc, TRectIG(0, 0, 60, 120));
    EXPECT_EQ(d.Distintos(0xFFFF), 0);
}

TEST(SpeedGadget, TheBarShowsSpeedLimitAndCamera) {
    rastertest::DispositivoDe<> d(80, 160, TColorIG(255, 255, 255));
    d.dc.BeginPaint(d.img, nullptr); // through the rasterizer, which blends the translucent fills
    TSpeedGadgetZVK g = Gadget(70, 50, 60, 300);
    g.etiqueta_radar = "A8";
    g.Pinta(d.dc, TRectIG(0, 0, 80, 160));
    // Range 40..80 over 160 pixels: the limit 50 lies at y 120, the speed 70 at y 40.
    EXPECT_EQ(g.Y(40), 160);
    EXPECT_EQ(g.Y(80), 0);
    EXPECT_EQ(g.Y(50), 120);
    rastertest::CompruebaDorada("speed_gadget_bar", d);
}

} // namespace
