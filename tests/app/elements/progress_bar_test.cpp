// The progress bar: the value clamped into its bounds when painted, the fill for each direction (the
// minimum does not shift the proportion, BottomToTop rounds to the increment), the card of an image strip,
// the busy cycle, and bounds that would divide by zero.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/elements/progress_bar.h"
#include "tests/app/elements/widget_fixture.h"

namespace {

using widgettest::Canvas;
using widgettest::WidgetTest;

using Attributes = std::vector<std::pair<const char*, const char*>>;

// One bar to paint. The fill is half-open, so its right and bottom lie one past the last red
// pixel. For the case from bottom to top, 50 of 100 on 95 pixels is 47, rounded down to 40 by the
// increment of 10, so the fill starts at 95 - 40 = 55. With a minimum of 40, a value of 50 still
// fills 50 of 100 pixels, not a sixth.
struct FillCase {
    const char* name;
    Attributes attributes;
    int w, h;
    TRectIG fill; // the red pixels; empty for none
    int valueAfter;
};

// Red foreground on white, no border or paddings: the fill is the red area.
const FillCase kFillCases[] = {
    {"over the maximum paints full", {{"value", "150"}}, 100, 20, TRectIG(0, 0, 100, 20), 100},
    {"below the minimum paints nothing", {{"value", "-3"}}, 100, 20, TRectIG(0, 0, 0, 0), 0},
    {"the minimum does not shift the proportion",
     {{"value", "50"}, {"minimumValue", "40"}},
     100,
     20,
     TRectIG(0, 0, 50, 20),
     50},
    {"right to left fills from the right",
     {{"value", "25"}, {"direction", "RightToLeft"}},
     100,
     20,
     TRectIG(75, 0, 100, 20),
     25},
    {"bottom to top rounds to the increment",
     {{"value", "50"}, {"direction", "BottomToTop"}, {"increment", "10"}},
     20,
     95,
     TRectIG(0, 55, 19, 95),
     50},
    {"a maximum of 0 paints empty", {{"value", "50"}, {"maximumValue", "0"}}, 100, 20, TRectIG(0, 0, 0, 0), 0},
    {"equal bounds paint empty",
     {{"value", "7"}, {"minimumValue", "0"}, {"maximumValue", "0"}},
     100,
     20,
     TRectIG(0, 0, 0, 0),
     0},
    {"a negative maximum paints empty",
     {{"value", "7"}, {"minimumValue", "-10"}, {"maximumValue", "-5"}},
     100,
     20,
     TRectIG(0, 0, 0, 0),
     -5},
    {"a 0-px bar paints nothing", {{"value", "50"}}, 0, 0, TRectIG(0, 0, 0, 0), 50},
};

TEST_F(WidgetTest, ProgressBarFillsItsShareOfTheContentInEachDirection) {
    for (const FillCase& c : kFillCases) {
        SCOPED_TRACE(c.name);
        auto* bar = Make<TPDAUIEngineElementProgressBar>({{"foreground", "#FF0000"}}, 0, 0, c.w, c.h);
        for (const auto& a : c.attributes)
            bar->SetAttribute(a.first, a.second);
        // Larger than every bar in the table, so that a fill running past its bar shows up in the
        // bounds.
        Canvas canvas(120, 120);
        bar->Paint(canvas.device.dc, 0, 0);
        const TRectIG red = canvas.BoundsOf(widgettest::kRed565, TRectIG(0, 0, 120, 120));
        EXPECT_EQ(red.left, c.fill.left);
        EXPECT_EQ(red.top, c.fill.top);
        EXPECT_EQ(red.right, c.fill.right);
        EXPECT_EQ(red.bottom, c.fill.bottom);
        // Read after painting, which writes the clamped value back: 150 becomes 100, and 7 with a
        // maximum of -5 becomes -5. The bar without any size keeps its 50.
        EXPECT_STREQ(bar->GetAttribute("value").c_str(), std::to_string(c.valueAfter).c_str());
    }
}

TEST_F(WidgetTest, ProgressBarCardsSplitTheHundredAndBadCountsShowNone) {
    auto* bar = Make<TPDAUIEngineElementProgressBar>({{"direction", "ImageCards"}, {"imageCardsCount", "5"}});
    // Five cards share the hundred in steps of 20, so 79 gives card 3 and 80 gives card 4. The
    // value 100 would give 5, one past the strip, and is held at the last card.
    const std::pair<int, int> cards[] = {{0, 0}, {19, 0}, {20, 1}, {79, 3}, {80, 4}, {100, 4}};
    for (const auto& [value, card] : cards) {
        bar->value = value;
        EXPECT_EQ(bar->CurrentCard(), card) << value;
    }
    // A count of 0 would divide by zero, and with 101 a whole-number step of 100 / 101 would be 0
    // as well. Such counts give -1 for no card.
    for (const char* count : {"0", "-2", "101"}) {
        bar->SetAttribute("imageCardsCount", count);
        EXPECT_EQ(bar->CurrentCard(), -1) << count;
        Canvas canvas(120, 40);
        // Nothing is compared here; painting with card -1 only has to come back.
        bar->Paint(canvas.device.dc, 0, 0);
    }
}

TEST_F(WidgetTest, ProgressBarCycleWrapsPastAHundredWhateverTheMaximum) {
    auto* bar = Make<TPDAUIEngineElementProgressBar>({{"maximumValue", "500"}, {"increment", "10"}, {"value", "90"}});
    // 90 + 10 gives 100, which is still kept. The next step would give 110 and starts again at 0,
    // although the maximum is 500.
    bar->OnTimer(100, 0);
    EXPECT_EQ(bar->value, 100);
    bar->OnTimer(100, 0);
    EXPECT_EQ(bar->value, 0);
    // A negative step does not take the value below 0.
    bar->SetAttribute("increment", "-5");
    bar->OnTimer(100, 0);
    EXPECT_EQ(bar->value, 0);
}

} // namespace
