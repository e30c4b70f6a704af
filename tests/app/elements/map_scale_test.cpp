// Tests of the map's scale bar, status line and the control that slides between them, with the scale
// answered by the host (p2 moved to span the distance) and the status fields set.
#include <gtest/gtest.h>

#include <limits>

#include "app/elements/progress_bar.h"
#include "app/elements/slider_box.h"
#include "tests/app/elements/user_control_fixture.h"

namespace {

using controltest::ControlTest;

// The canvas is read back as 16-bit pixels, so the bar's grey is converted the same way before
// comparing: 0x28 in each channel becomes 5, 10 and 5 in the 5-6-5 layout.
const uint16_t kDarkGrey = TColorIG(0x282828u).Col16bits_565();

// Tests place a scale bar, tell the host what to answer, paint onto a canvas and then look for the
// bar's dark grey among the pixels. The host also records whether it was asked and with which
// points.
class MapScale : public ControlTest {
protected:
    // Gives the bar a white foreground and a plain blue background, so bar, background and
    // untouched canvas can be told apart. A failed placement is reported and returned as null,
    // because ASSERT cannot be used in a function that returns a value; callers therefore check
    // again.
    TUserControlMapScale* Scale(int w, int h = 40) {
        auto* s = Place<TUserControlMapScale>("usercontrolMapScale", 0, 0, w, h);
        EXPECT_NE(s, nullptr);
        if (!s) return nullptr;
        s->foreground[kStateNormal] = TColorIG(255, 255, 255);
        s->background[kStateNormal].kind = kBackgroundColour;
        s->background[kStateNormal].colour = TColorIG(0, 0, 255);
        return s;
    }
};

TEST_F(MapScale, SwitchedOffPaintsNothing) {
    Config().Map_Scale_Roler = 0;
    TUserControlMapScale* s = Scale(200);
    ASSERT_NE(s, nullptr);
    widgettest::Canvas canvas(200, 40);
    s->Paint(canvas.device.dc, 0, 0);
    // The excluded rectangle is empty, so the whole canvas counts: not even the blue background
    // may be painted.
    EXPECT_EQ(canvas.InkOutside(TRectIG(0, 0, 0, 0)), 0);
    EXPECT_FALSE(host.scaleAsked);
}

TEST_F(MapScale, NoScaleDrawsTheBackgroundOnly) {
    TUserControlMapScale* s = Scale(200);
    ASSERT_NE(s, nullptr);
    host.scaleAnswer = false;
    widgettest::Canvas canvas(200, 40);
    s->Paint(canvas.device.dc, 0, 0);
    EXPECT_TRUE(host.scaleAsked);
    // A right edge of 0 means that no dark grey pixel was found. The blue pixel checked next shows
    // that the background was still painted.
    EXPECT_EQ(canvas.BoundsOf(kDarkGrey, TRectIG(0, 0, 200, 40)).right, 0);
    EXPECT_EQ(canvas.at(100, 20), widgettest::kBlue565);
}

TEST_F(MapScale, BarIsLimitedToTheMaximumWidthAndRightAligned) {
    TUserControlMapScale* s = Scale(300);
    ASSERT_NE(s, nullptr);
    s->maximumWidth = 100;
    // The host's answer of 250 is wider than the limit of 100 set above, so the limit decides the
    // width.
    host.scaleSpan = 250;
    widgettest::Canvas canvas(300, 40);
    s->Paint(canvas.device.dc, 0, 0);
    // The grey bounds span the full bar although its columns alternate: the first row is dark at
    // the left end, the second at the right end.
    const TRectIG bar = canvas.BoundsOf(kDarkGrey, TRectIG(0, 0, 300, 40));
    EXPECT_EQ(bar.right - bar.left, 100);
    EXPECT_EQ(bar.right, 300 - s->padding.rightPixels);
    // The points asked: the content's left at the font's height, the content's right at the bottom.
    EXPECT_EQ(host.asked1.x, s->padding.leftPixels);
    EXPECT_EQ(host.asked1.y, s->font.size);
    EXPECT_EQ(host.asked2.x, 300 - s->padding.rightPixels);
    EXPECT_EQ(host.asked2.y, 40);
}

TEST_F(MapScale, ClassicBarIsACheckerboardOfFourColumns) {
    TUserControlMapScale* s = Scale(200, 40);
    ASSERT_NE(s, nullptr);
    s->padding.leftPixels = s->padding.rightPixels = s->padding.topPixels = s->padding.bottomPixels = 0;
    // Far above the span of 81, so the limit plays no part here.
    s->maximumWidth = 9999;
    // 81 does not divide by four: three columns get 20 pixels and the last takes the remaining 21.
    // With no padding the bar starts at 200 - 81 = 119.
    host.scaleSpan = 81;
    host.scaleText = "";
    widgettest::Canvas canvas(200, 40);
    s->Paint(canvas.device.dc, 0, 0);
    // Bar from x 119 to 200 (right-aligned), its first row from the font's height down; columns of 20, 20,
    // 20 and 21 pixels, dark grey first.
    const int y = s->font.size + 2;
    // Pairs of pixels near both ends of each column, so a boundary moved by one pixel is noticed,
    // as at 138 and 139.
    const struct {
        int x;
        uint16_t colour;
    } cells[] = {{120, kDarkGrey}, {138, kDarkGrey}, {139, widgettest::kWhite565}, {158, widgettest::kWhite565},
                 {159, kDarkGrey}, {178, kDarkGrey}, {179, widgettest::kWhite565}, {198, widgettest::kWhite565}};
    for (const auto& c : cells)
        EXPECT_EQ(canvas.at(c.x, y), c.colour) << c.x;
    // The second row starts with the light colour.
    EXPECT_EQ(canvas.at(125, 37), widgettest::kWhite565);
}

TEST_F(MapScale, TinyOrBogusScalesDrawWithoutHarm) {
    TUserControlMapScale* s = Scale(200);
    ASSERT_NE(s, nullptr);
    widgettest::Canvas canvas(200, 40);
    // No span, a negative one, one too small to give four columns a pixel each, and one whose
    // double no longer fits in 32 bits. Only the return from Paint is tested, not the pixels.
    for (int span : {0, -50, 1, 2000000000}) {
        host.scaleSpan = span;
        s->Paint(canvas.device.dc, 0, 0);
    }
    // Paints once more with an ordinary span and the skin's svgImages switch on.
    engine.skin.svgImages = 1;
    host.scaleSpan = 80;
    s->Paint(canvas.device.dc, 0, 0);
}

class MapStatus : public ControlTest {};

TEST_F(MapStatus, StatusFieldsChooseTheText) {
    auto* status = Place<TUserControlMapStatus>("usercontrolMapStatus");
    ASSERT_NE(status, nullptr);
    auto* bar = dynamic_cast<TPDAUIEngineElementProgressBar*>(status->pgbProgressBar);
    ASSERT_NE(bar, nullptr);
    // The three numbers go to host fields 2205, 2103 and 2206; the texts belong to the last two.
    // label and value are what the control must then show.
    struct Case {
        double bits, percent, message;
        const char* percentText;
        const char* messageText;
        const char* label;
        int value;
    };
    // 0x16 and 0x06 differ only in bit 0x10, and only the former gives a label. A message text is
    // shown even when its number is 0. A percentage of 37 wins over the message, while 100 counts
    // as finished and lets the message's 40 through; with both at 100 nothing is shown.
    const Case cases[] = {
        {0x16, 0, 0, "", "", "{J27}", 25},
        {0x06, 0, 0, "", "", "", 0},
        {0x06, 0, 0, "", "Loading maps", "Loading maps", 25},
        {0, 37, 80, "37 %", "Loading", "37 %", 37},
        {0, 100, 40, "", "Indexing 40 %", "Indexing 40 %", 40},
        {0, 100, 100, "", "", "", 0},
    };
    for (const Case& k : cases) {
        // All three fields are set for each case, because the host and the control are reused and
        // would otherwise keep the previous case's values.
        host.Set(2205, k.bits);
        host.Set(2103, k.percent, k.percentText);
        host.Set(2206, k.message, k.messageText);
        // Update returns true exactly when there is a label to show.
        EXPECT_EQ(status->Update(), *k.label != 0);
        EXPECT_STREQ(status->lblValue->label.c_str(), k.label) << k.bits << " " << k.percent << " " << k.message;
        EXPECT_EQ(bar->value, k.value);
    }
}

TEST_F(MapStatus, TheSliderMovesToTheStatusAndBack) {
    auto* both = Place<TUserControlMapScaleOrStatus>("usercontrolMapScaleOrStatus", 0, 0, 200, 40);
    ASSERT_NE(both, nullptr);
    ASSERT_NE(both->boxSliderBox, nullptr);
    ASSERT_NE(both->usercontrolMapScale, nullptr) << "the fragment holds the scale bar";
    ASSERT_NE(both->usercontrolMapStatus, nullptr);
    EXPECT_TRUE(both->IsShowingScale());
    widgettest::Canvas canvas(200, 40);
    host.Set(2206, 0, "Loading maps");
    // Painting is what makes the control look at the status, so the switch is already reported
    // after a single Paint.
    both->Paint(canvas.device.dc, 0, 0);
    EXPECT_FALSE(both->IsShowingScale());
    both->Paint(canvas.device.dc, 0, 0);
    EXPECT_FALSE(both->IsShowingScale()) << "stays while the message does";
    host.Set(2206, 0, "");
    both->Paint(canvas.device.dc, 0, 0);
    EXPECT_TRUE(both->IsShowingScale());
}

} // namespace
