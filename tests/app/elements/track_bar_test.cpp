// The track bar: the drag threshold and giving the gesture up, the value from x along the track (also on a
// vertical bar), the release that raises nothing after a vertical drag, keys, and ranges or tracks that
// would divide by zero.
#include <gtest/gtest.h>

#include <string>

#include "app/elements/track_bar.h"
#include "tests/app/elements/widget_fixture.h"

namespace {

using widgettest::Canvas;
using widgettest::WidgetTest;

TEST_F(WidgetTest, TrackBarDragStartsPastTheThresholdAndLeavingTheBarGivesItUp) {
    auto* bar = Make<TPDAUIEngineElementTrackBar>({{"onCommand", "moved"}, {"value", "10"}}, 0, 0, 200, 20);
    bar->OnMouseDown(50, 10, 0, 0, 0);
    EXPECT_EQ(bar->OnMouseMove(80, 10, 0, 0, 0), 0); // 30 px: still a press
    EXPECT_EQ(bar->value, 10);
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(bar->OnMouseMove(100, 10, 0, 0, 0), 1);
    EXPECT_EQ(bar->value, 50);
    EXPECT_EQ(Names(), std::vector<std::string>{"moved"});
    bool handled = false;
    bar->OnMouseUp(100, 10, 0, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(Names().size(), 2u);

    // Above the bar by 6 px before the threshold: nothing more until the next press.
    bar->OnMouseDown(50, 10, 0, 0, 0);
    bar->OnMouseMove(52, -6, 0, 0, 0);
    EXPECT_EQ(bar->dragState, TPDAUIEngineElementTrackBar::kDragGivenUp);
    bar->OnMouseMove(190, 10, 0, 0, 0);
    EXPECT_EQ(bar->value, 50);
    bar->OnMouseUp(190, 10, 0, handled);
    bar->OnMouseDown(50, 10, 0, 0, 0);
    bar->OnMouseMove(150, 10, 0, 0, 0);
    EXPECT_EQ(bar->value, 75);
}

TEST_F(WidgetTest, TrackBarValueFollowsXAlongTheTrackAndShowsItsShareOfTheRange) {
    auto* bar = Make<TPDAUIEngineElementTrackBar>({{"minimumValue", "20"}, {"maximumValue", "120"}}, 0, 0, 200, 20);
    bar->OnMouseDown(10, 10, 0, 0, 0);
    bar->OnMouseMove(100, 10, 0, 0, 0);
    EXPECT_EQ(bar->value, 50);
    EXPECT_STREQ(bar->ValueText().c_str(), "50 %");
    // A vertical bar is dragged by x as well.
    auto* upright = Make<TPDAUIEngineElementTrackBar>({}, 0, 0, 40, 200);
    upright->OnMouseDown(0, 100, 0, 0, 0);
    upright->OnMouseMove(35, 100, 0, 0, 0);
    EXPECT_EQ(upright->value, 87);
}

TEST_F(WidgetTest, TrackBarReleaseAfterAVerticalDragRaisesNothing) {
    auto* bar = Make<TPDAUIEngineElementTrackBar>({{"onCommand", "moved"}}, 0, 0, 200, 20);
    bar->OnMouseDown(50, 10, 0, 0, 0);
    bool handled = false;
    bar->OnMouseUp(50, 41, 0, handled);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(Names().empty());
    bar->OnMouseDown(50, 10, 0, 0, 0);
    bar->OnMouseUp(50, 39, 0, handled);
    EXPECT_EQ(Names(), std::vector<std::string>{"moved"});
}

TEST_F(WidgetTest, TrackBarKeysStepWithinTheBounds) {
    auto* bar = Make<TPDAUIEngineElementTrackBar>({{"value", "95"}, {"smallStep", "10"}, {"onCommand", "moved"}});
    bool handled = false, suppressed = false;
    bar->OnKeyDown(39, handled, suppressed);
    EXPECT_TRUE(handled);
    EXPECT_EQ(bar->value, 100);
    bar->OnKeyDown(37, handled, suppressed);
    EXPECT_EQ(bar->value, 90);
    handled = false;
    bar->OnKeyDown(40, handled, suppressed);
    EXPECT_FALSE(handled);
    EXPECT_EQ(Names().size(), 2u);
}

TEST_F(WidgetTest, TrackBarWithoutARangeOrATrackKeepsTheMinimum) {
    const struct {
        const char* minimum;
        const char* maximum;
        int w;
    } cases[] = {{"30", "30", 200}, {"50", "10", 200}, {"0", "100", 0}};
    for (const auto& c : cases) {
        auto* bar = Make<TPDAUIEngineElementTrackBar>(
            {{"minimumValue", c.minimum}, {"maximumValue", c.maximum}, {"value", "40"}, {"showValueAsText", "true"}}, 0,
            0, c.w, 20);
        bar->OnMouseDown(0, 10, 0, 0, 0);
        bar->OnMouseMove(100, 10, 0, 0, 0);
        EXPECT_EQ(bar->value, bar->minimumValue) << c.minimum << " " << c.maximum << " " << c.w;
        Canvas canvas(220, 30);
        bar->Paint(canvas.device.dc, 0, 0);
        EXPECT_STREQ(bar->ValueText().c_str(), "0 %");
    }
}

} // namespace
