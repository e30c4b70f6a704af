// Tests of the go-to arrow and the next-manoeuvre gadget: validity, the red alert, the centred square,
// the vector arrow without a bitmap, and where the manoeuvre icon goes with and without AutoRouting.
#include <gtest/gtest.h>

#include <limits>

#include "app/elements/guidance_gadgets.h"
#include "graphics/dib.h"
#include "tests/app/elements/user_control_fixture.h"

namespace {

using controltest::ControlTest;

// Black as the canvases report a pixel in 565 format; the tests count it to find the vector arrow,
// whose foreground they set to TColorIG(0, 0, 0).
constexpr uint16_t kBlack565 = 0x0000;

class Guidance : public ControlTest {
protected:
    // The background is plain blue, so a pixel that is not kBlue565 after a paint was drawn by the
    // arrow itself.
    TGadgetArrowGoto* Arrow(int w, int h) {
        auto* a = new TGadgetArrowGoto(host);
        page.AddChild(a);
        a->SetBounds(0, 0, w, h);
        a->background[kStateNormal].kind = kBackgroundColour;
        a->background[kStateNormal].colour = TColorIG(0, 0, 255);
        return a;
    }
    // A square icon of side pixels, solid green, 16 bits without alpha or 32 with.
    TDibIG* Icon(int side, bool alpha = true) {
        auto* b = new TDibIG;
        b->Crea(side, side, alpha ? 32 : 24);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                b->SetPixel(x, y, TColorIG(0, 255, 0, alpha ? 255 : 0), -1);
        // The fixture owns the bitmap from here on. The field values hold only the raw pointer, so
        // the icon has to outlive each paint that reads the field.
        icons.emplace_back(b);
        return b;
    }
    std::vector<std::unique_ptr<TDibIG>> icons;
};

// Field 313 is first absent and then present with valido at 0; its valor of 45 must not bring the
// arrow out. The samples are 7 pixels apart, 15 in each direction, and ASSERT stops at the first
// one that is not background.
TEST_F(Guidance, InvalidTargetShowsBackgroundOnly) {
    TGadgetArrowGoto* a = Arrow(100, 100);
    ASSERT_NE(a->imageBitmap, nullptr) << "the skin has the arrow";
    widgettest::Canvas canvas(100, 100);
    a->Paint(canvas.device.dc, 0, 0); // no field at all
    TValCampo invalid;
    invalid.valor = 45;
    invalid.valido = 0;
    host.fields[313] = invalid;
    a->Paint(canvas.device.dc, 0, 0);
    for (int y = 0; y < 100; y += 7)
        for (int x = 0; x < 100; x += 7)
            ASSERT_EQ(canvas.at(x, y), widgettest::kBlue565) << x << "," << y;
}

// Field 317 raises the alert strictly above 50: 50 itself keeps the normal colours and 50.5 turns
// the arrow red. The paint sets the side paddings, so they are read only after it: (200 - 100) / 2
// = 50 on each side.
TEST_F(Guidance, ArrowFillsTheCentredSquareAndTurnsRedAbove50) {
    TGadgetArrowGoto* a = Arrow(200, 100);
    host.Set(313, 0);
    host.Set(317, 50);
    widgettest::Canvas normal(200, 100);
    a->Paint(normal.device.dc, 0, 0);
    EXPECT_EQ(a->padding.leftPixels, 50);
    EXPECT_EQ(a->padding.rightPixels, 50);
    // Everything the arrow drew lies in the centred 100 x 100 square.
    int outside = 0, inside = 0, reddish = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            const uint16_t p = normal.at(x, y);
            if (p == widgettest::kBlue565) continue;
            (x >= 50 && x < 150 ? inside : outside) += 1;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 500);
    host.Set(317, 50.5);
    widgettest::Canvas red(200, 100);
    a->Paint(red.device.dc, 0, 0);
    int green = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 50; x < 150; ++x) {
            const uint16_t p = red.at(x, y);
            if (p == widgettest::kBlue565) continue;
            // In 565 the green takes the six bits from bit 5 and the blue the lowest five. A pixel
            // with neither has only its red part left; an edge blended with the blue background
            // would be counted in green and fail the test.
            const int g = (p >> 5) & 63, b = p & 31;
            if (g > 0 || b > 0)
                ++green;
            else
                ++reddish;
        }
    EXPECT_GT(reddish, 500);
    EXPECT_EQ(green, 0) << "only red is left";
}

TEST_F(Guidance, WithoutBitmapAVectorArrowPointsUp) {
    TGadgetArrowGoto* a = Arrow(120, 120);
    a->imageBitmap = nullptr;
    // Without padding the arrow has the whole 120 x 120 to itself, so the expected bounds follow
    // from the widget's size alone.
    a->padding.leftPixels = a->padding.rightPixels = a->padding.topPixels = a->padding.bottomPixels = 0;
    a->foreground[kStateNormal] = TColorIG(0, 0, 0);
    host.Set(313, 0);
    widgettest::Canvas canvas(120, 120);
    a->Paint(canvas.device.dc, 0, 0);
    const TRectIG ink = canvas.BoundsOf(kBlack565, TRectIG(0, 0, 120, 120));
    // 5/6 of the smaller side, centred: from 10 to 110, tip at the top.
    EXPECT_NEAR(ink.top, 10, 2);
    EXPECT_NEAR(ink.bottom, 110, 2);
    EXPECT_LT(ink.right - ink.left, 40) << "a vertical arrow";
    // Its head is at the top: more ink in the upper tenth than in the lower.
    int upper = 0, lower = 0;
    // The bounds alone are the same for an arrow pointing up or down, so two bands of ten rows are
    // compared. Both begin two pixels inside the expected ends at 10 and 110, which leaves room
    // for the tolerance above.
    for (int x = 0; x < 120; ++x) {
        for (int y = 12; y < 22; ++y)
            upper += canvas.at(x, y) == kBlack565;
        for (int y = 98; y < 108; ++y)
            lower += canvas.at(x, y) == kBlack565;
    }
    EXPECT_GT(upper, lower);
}

class Manoeuvre : public Guidance {
protected:
    // The inner arrow is black and the icons are green, so each can be found on the canvas by its
    // colour. Field 313 gets a valid value, as the arrow would otherwise draw nothing.
    TGadgetNextManuobre* Gadget(int w = 96, int h = 96) {
        auto* g = new TGadgetNextManuobre(host, 314);
        page.AddChild(g);
        g->SetBounds(0, 0, w, h);
        g->arrow->imageBitmap = nullptr; // the vector arrow, in black
        g->arrow->foreground[kStateNormal] = TColorIG(0, 0, 0);
        host.Set(313, 0);
        return g;
    }
    // Field 314 is the one the gadget was built with; it carries both the value, whose sign
    // matters, and the icon.
    void SetIcon(double value, TDibIG* icon) {
        TValCampo v;
        v.valor = value;
        v.bitmap = icon;
        host.fields[314] = v;
    }
    // The right and bottom edges of r are exclusive.
    int Count(const widgettest::Canvas& c, uint16_t colour, const TRectIG& r) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += c.at(x, y) == colour;
        return n;
    }
};

// On a 96 pixel gadget the 32 pixel icon begins at 96 - 32 = 64 and touches the top right corner.
// The 64 pixel one is centred, with (96 - 64) / 2 = 16 on each side, and suppresses the arrow.
TEST_F(Manoeuvre, SmallIconGoesTopRightWithTheArrowAndALargeOneFills) {
    TGadgetNextManuobre* g = Gadget();
    SetIcon(3, Icon(32));
    widgettest::Canvas small(96, 96);
    g->Paint(small.device.dc, 0, 0);
    EXPECT_EQ(small.BoundsOf(widgettest::kGreen565, TRectIG(0, 0, 96, 96)), TRectIG(64, 0, 96, 32));
    EXPECT_GT(Count(small, kBlack565, TRectIG(0, 0, 96, 96)), 0) << "the arrow below";

    SetIcon(3, Icon(64));
    widgettest::Canvas large(96, 96);
    g->Paint(large.device.dc, 0, 0);
    EXPECT_EQ(large.BoundsOf(widgettest::kGreen565, TRectIG(0, 0, 96, 96)), TRectIG(16, 16, 80, 80));
    EXPECT_EQ(Count(large, kBlack565, TRectIG(0, 0, 96, 96)), 0) << "no arrow with the large icon";
}

// A value of -1 overrides both the 64 pixel icon and AutoRouting: the green covers only the 32 x
// 32 corner and the arrow is still drawn.
TEST_F(Manoeuvre, NegativeValueAlwaysGivesTheSmallIconWithTheArrow) {
    Config().AutoRouting = true;
    TGadgetNextManuobre* g = Gadget();
    SetIcon(-1, Icon(64));
    widgettest::Canvas canvas(96, 96);
    g->Paint(canvas.device.dc, 0, 0);
    EXPECT_EQ(canvas.BoundsOf(widgettest::kGreen565, TRectIG(0, 0, 96, 96)), TRectIG(64, 0, 96, 32));
    EXPECT_GT(Count(canvas, kBlack565, TRectIG(0, 0, 96, 96)), 0);
}

TEST_F(Manoeuvre, AutoRoutingWithoutIconDrawsNothing) {
    Config().AutoRouting = true;
    TGadgetNextManuobre* g = Gadget();
    SetIcon(2, nullptr);
    widgettest::Canvas canvas(96, 96);
    g->Paint(canvas.device.dc, 0, 0);
    // The rectangle to leave out is empty, so ink anywhere on the canvas counts.
    EXPECT_EQ(canvas.InkOutside(TRectIG(0, 0, 0, 0)), 0);
}

TEST_F(Manoeuvre, IconWithoutAlphaIsInsetAndMovedRight) {
    Config().AutoRouting = true;
    TGadgetNextManuobre* g = Gadget();
    SetIcon(2, Icon(64, false));
    widgettest::Canvas canvas(96, 96);
    g->Paint(canvas.device.dc, 0, 0);
    // The centred place of a 64 pixel icon is 16 to 80. An inset of 4 makes it 20 to 76, which is
    // kept vertically; 3 more to the right gives 23 to 79 horizontally.
    EXPECT_EQ(canvas.BoundsOf(widgettest::kGreen565, TRectIG(0, 0, 96, 96)), TRectIG(23, 20, 79, 76));
}

// There is nothing to compare here: the test passes when the paints return. The values cannot be
// converted to an int, and the empty bounds leave no side to scale by.
TEST_F(Manoeuvre, BadValuesAndSizesDrawWithoutHarm) {
    TGadgetNextManuobre* g = Gadget();
    widgettest::Canvas canvas(96, 96);
    for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1e300}) {
        SetIcon(v, Icon(40));
        host.Set(313, v);
        g->Paint(canvas.device.dc, 0, 0);
        g->arrow->imageBitmap = nullptr;
    }
    g->SetBounds(0, 0, 0, 0);
    g->Paint(canvas.device.dc, 0, 0);
    TGadgetArrowGoto* a = Arrow(0, 0);
    a->Paint(canvas.device.dc, 0, 0);
}

} // namespace
