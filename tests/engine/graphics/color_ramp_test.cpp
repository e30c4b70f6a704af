// The colour ramp: the presets, the spreading of free stops over a range, and the colour of a value
// between, on and outside the stops.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "graphics/color_ramp.h"

namespace {

TEST(ColorRamp, TheRainbowSpreadsItsStopsEvenlyOverTheRange) {
    TColorVariableParams r;
    r.SetRango(100.0, 0.0); // either order
    struct Caso {
        double valor;
        TColorIG color;
    } casos[] = {
        {-5.0, TColorIG(0, 0, 255)}, // below: the first stop
        {0.0, TColorIG(0, 0, 255)},    {20.0, TColorIG(0, 255, 255)}, {40.0, TColorIG(0, 255, 0)},
        {60.0, TColorIG(255, 255, 0)}, {80.0, TColorIG(255, 150, 0)}, {100.0, TColorIG(255, 0, 0)},
        {1000.0, TColorIG(255, 0, 0)}, // above: the last stop
        {10.0, TColorIG(0, 127, 255)}, // half way: c = 128, (128 x 255 + 128 x 0) >> 8
        {30.0, TColorIG(0, 255, 127)}, // (128 x 0 + 128 x 255) >> 8 on blue going down
    };
    for (const Caso& c : casos)
        EXPECT_EQ(r.ColorDeValor(c.valor).col, c.color.col) << c.valor;
}

TEST(ColorRamp, FixedStopsKeepTheirValues) {
    TColorVariableParams r;
    r.SetAzulRojo();
    r.SetRango(-10.0, 30.0);
    EXPECT_EQ(r.ColorDeValor(-10.0).col, TColorIG(0, 0, 255).col);
    // Both fixed stops sit at 0: below it the blend towards cyan, from it on towards red from yellow.
    EXPECT_EQ(r.ColorDeValor(-0.001).col, TColorIG(0, 254, 255).col);
    EXPECT_EQ(r.ColorDeValor(0.0).col, TColorIG(255, 255, 0).col);
    EXPECT_EQ(r.ColorDeValor(30.0).col, TColorIG(255, 0, 0).col);
    EXPECT_EQ(r.NumColores(), 4);
}

TEST(ColorRamp, AnyThreadMayAskWhileAnotherChangesTheRange) {
    TColorVariableParams r;
    std::thread cambia([&] {
        for (int i = 0; i < 2000; ++i)
            r.SetRango(0.0, 10.0 + i % 7);
    });
    for (int i = 0; i < 2000; ++i) {
        const TColorIG c = r.ColorDeValor(double(i % 20));
        EXPECT_EQ(c.Alpha(), 0);
    }
    cambia.join();
}

} // namespace
