// Tests of the compass control over the program's own skin: the rose's letters and target arrow, the size
// that selects the rose, the tape's shift the short way round and its wrap, the paced repaint, and bad
// headings.
#include <gtest/gtest.h>

#include <limits>

#include "tests/app/elements/user_control_fixture.h"

namespace {

using controltest::ControlTest;

// Pure red (the rose's N is drawn in 0x0000FF, Windows byte order); the skin's own red is darker.
const uint16_t kRed = TColorIG(0x0000FFu).Col16bits_565();
// The target arrow's blue in the skin.
const uint16_t kArrowBlue = TColorIG(0x1F, 0x5F, 0xAF).Col16bits_565();

class Compass : public ControlTest {
protected:
    TUserControlCompass* Rose(int side = 120) {
        auto* c = Place<TUserControlCompass>("usercontrolCompass", 0, 0, side, side);
        EXPECT_NE(c, nullptr);
        EXPECT_NE(c ? c->imageBitmap : nullptr, nullptr) << "the skin has the rose";
        return c;
    }
    int Count(const widgettest::Canvas& canvas, uint16_t colour) {
        int n = 0;
        for (int y = 0; y < canvas.device.h; ++y)
            for (int x = 0; x < canvas.device.w; ++x)
                n += canvas.at(x, y) == colour;
        return n;
    }
};

TEST_F(Compass, NorthIsOnTopAtHeadingZeroAndLeftAtNinety) {
    TUserControlCompass* c = Rose();
    ASSERT_NE(c, nullptr);
    const struct {
        double heading;
        int cx, cy; // where the N's middle is expected, within 12 pixels
    } cases[] = {{0, 60, 18}, {90, 18, 61}, {180, 60, 103}, {270, 102, 61}};
    for (const auto& k : cases) {
        host.Set(47, k.heading);
        widgettest::Canvas canvas(120, 120);
        c->Paint(canvas.device.dc, 0, 0);
        const TRectIG n = canvas.BoundsOf(kRed, TRectIG(0, 0, 120, 120));
        ASSERT_GT(n.right, n.left) << k.heading;
        EXPECT_NEAR((n.left + n.right) / 2, k.cx, 12) << k.heading;
        EXPECT_NEAR((n.top + n.bottom) / 2, k.cy, 12) << k.heading;
        EXPECT_EQ(c->lastHeading, int(k.heading));
    }
}

TEST_F(Compass, TheRoseNeedsMoreThan64PixelsOfHeight) {
    host.Set(47, 0);
    for (int h : {64, 65}) {
        auto* c = Place<TUserControlCompass>("usercontrolCompass", 0, 0, 120, h);
        ASSERT_NE(c, nullptr);
        widgettest::Canvas canvas(120, 70);
        c->Paint(canvas.device.dc, 0, 0);
        EXPECT_EQ(Count(canvas, kRed) > 0, h > 64) << h;
    }
}

TEST_F(Compass, NewStyleSkinDrawsNoLetters) {
    engine.skin.svgImages = 1;
    TUserControlCompass* c = Rose();
    ASSERT_NE(c, nullptr);
    host.Set(47, 0);
    host.Set(313, 0);
    widgettest::Canvas canvas(120, 120);
    c->Paint(canvas.device.dc, 0, 0);
    EXPECT_EQ(Count(canvas, kRed), 0);
    EXPECT_GT(Count(canvas, kArrowBlue), 0) << "the arrow still is";
}

TEST_F(Compass, TargetBelowMinus360DrawsNoArrow) {
    TUserControlCompass* c = Rose();
    ASSERT_NE(c, nullptr);
    host.Set(47, 0);
    for (double target : {-999.0, -360.0, std::numeric_limits<double>::quiet_NaN()}) {
        host.Set(313, target);
        widgettest::Canvas canvas(120, 120);
        c->Paint(canvas.device.dc, 0, 0);
        EXPECT_EQ(Count(canvas, kArrowBlue) > 0, target == -360.0) << target;
    }
}

class Tape : public Compass {
protected:
    // The tape form: the default skin's dial is taken away, as a skin with only the strip has it.
    TUserControlCompass* Make(int w) {
        auto* c = Place<TUserControlCompass>("usercontrolCompass", 0, 0, w, 40);
        EXPECT_NE(c, nullptr);
        if (!c) return nullptr;
        c->dialFace = c->dialNeedle = nullptr;
        EXPECT_NE(c->tapeBackground, nullptr);
        c->tapeMarker = nullptr;
        return c;
    }
};

TEST_F(Tape, HeadingOf350ShiftsTheTapeTenColumnsRightAndWrapsTheGap) {
    TUserControlCompass* c = Make(360);
    ASSERT_NE(c, nullptr);
    widgettest::Canvas straight(360, 40), turned(360, 40);
    host.Set(47, 0);
    c->Paint(straight.device.dc, 0, 0);
    host.Set(47, 350);
    c->Paint(turned.device.dc, 0, 0);
    int differing = 0, wrapped = 0;
    for (int y = 4; y < 36; ++y) {
        for (int x = 10; x < 360; ++x)
            differing += turned.at(x, y) != straight.at(x - 10, y);
        // The 10-column gap at the left shows the strip's last columns.
        for (int x = 0; x < 10; ++x)
            wrapped += turned.at(x, y) != straight.at(350 + x, y);
    }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(wrapped, 0);
    // And the other way: 10 degrees shifts left, the right end shows the first columns.
    widgettest::Canvas left(360, 40);
    host.Set(47, 10);
    c->Paint(left.device.dc, 0, 0);
    int other = 0;
    for (int y = 4; y < 36; ++y) {
        for (int x = 0; x < 350; ++x)
            other += left.at(x, y) != straight.at(x + 10, y);
        for (int x = 350; x < 360; ++x)
            other += left.at(x, y) != straight.at(x - 350, y);
    }
    EXPECT_EQ(other, 0);
}

TEST_F(Compass, RepaintsOnlyAfterATurnOrTheSteadyInterval) {
    TUserControlCompass* c = Rose();
    ASSERT_NE(c, nullptr);
    engine.pages.Inserta(&page);
    host.Set(47, 100);
    widgettest::Canvas canvas(120, 120);
    c->Paint(canvas.device.dc, 0, 0);
    engine.repaints = 0;
    host.Set(47, 104);
    c->OnTimer(50, 0);
    EXPECT_EQ(engine.repaints, 0) << "4 degrees";
    host.Set(47, 110);
    c->OnTimer(50, 0);
    EXPECT_EQ(engine.repaints, 1) << "6 degrees from the last heading";
    c->Paint(canvas.device.dc, 0, 0);
    engine.repaints = 0;
    for (int tick = 1; tick <= 15; ++tick)
        c->OnTimer(50, 0);
    EXPECT_EQ(engine.repaints, 0) << "750 ms of a steady heading";
    c->OnTimer(50, 0);
    EXPECT_EQ(engine.repaints, 1) << "the 16th tick passes 750 ms";

    // A page that is not on top requests nothing.
    TPDAUIEngineElementPage other("pageOther");
    engine.pages.Inserta(&other);
    engine.repaints = 0;
    host.Set(47, 200);
    for (int tick = 0; tick < 30; ++tick)
        c->OnTimer(50, 0);
    EXPECT_EQ(engine.repaints, 0);
    engine.pages.Elimina_Ptr(&other);
    engine.pages.Elimina_Ptr(&page);
}

TEST_F(Compass, BadHeadingsDrawWithoutHarm) {
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), 1e300, -1e300};
    TUserControlCompass* rose = Rose();
    TUserControlCompass* dial = Place<TUserControlCompass>("usercontrolCompass", 0, 0, 60, 50);
    TUserControlCompass* tape = Place<TUserControlCompass>("usercontrolCompass", 0, 0, 400, 40);
    ASSERT_TRUE(rose && dial && tape);
    tape->dialFace = nullptr;
    engine.pages.Inserta(&page);
    for (double h : bad) {
        host.Set(47, h);
        host.Set(313, h);
        widgettest::Canvas canvas(400, 120);
        rose->Paint(canvas.device.dc, 0, 0);
        dial->Paint(canvas.device.dc, 0, 0);
        tape->Paint(canvas.device.dc, 0, 0);
        rose->OnTimer(50, 0);
    }
    engine.pages.Elimina_Ptr(&page);
}

} // namespace
