// Tests of the auto-fit label: the placeholder "--", one and two lines, free flow with line breaks turned to
// spaces, the font-size bounds at another skin scale, a renderer that cannot fit, and refitting only after
// a text change or a placement.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/elements/auto_fit_label.h"
#include "tests/app/elements/widget_fixture.h"

namespace {

using widgettest::Canvas;
using widgettest::WidgetTest;

// The engine of the fixture records its calls in fits and draws, so the two empty lists prove that
// painting "--" neither searches for a font size nor draws text.
TEST_F(WidgetTest, ThePlaceholderShowsOnlyBackgroundAndBorder) {
    auto* l = Make<TPDAUIEngineElementAutoFitLabel>(
        {{"label", "--"}, {"background", "#00ff00"}, {"border", "Solid 2 #0000ff"}}, 0, 0, 80, 40);
    Canvas canvas(80, 40);
    l->Paint(canvas.device.dc, 0, 0);
    EXPECT_TRUE(engine.fits.empty());
    EXPECT_TRUE(engine.draws.empty());
    // The corner lies in the 2-pixel border, while (40, 20) is the middle of the 80 x 40 label,
    // where text would otherwise be drawn over the background.
    EXPECT_EQ(canvas.at(0, 0), widgettest::kBlue565);
    EXPECT_EQ(canvas.at(40, 20), widgettest::kGreen565);
}

// One carriage return makes two lines when maxLines is -1. With maxLines 1 the same text is drawn
// as a single, vertically centred line, and the fit must use the same flags as the drawing.
TEST_F(WidgetTest, ACarriageReturnFitsTwoLinesAndMaxLinesOneFitsOne) {
    struct Case {
        const char* maxLines;
        int lines;
        int flags;
    } cases[] = {
        {"-1", 2, kTextCentre | kTextWordBreak},
        {"1", 1, kTextCentre | kTextSingleLine | kTextVCentre},
    };
    for (const Case& c : cases) {
        auto* l = Make<TPDAUIEngineElementAutoFitLabel>({{"label", "12\r34"}, {"maxLines", c.maxLines}}, 0, 0, 120, 80);
        // Both cases share one engine, so the records are emptied here for the counts of 1 and 2
        // below to hold in each pass.
        engine.fits.clear();
        engine.draws.clear();
        Canvas canvas(120, 80);
        l->Paint(canvas.device.dc, 0, 0);
        ASSERT_EQ(engine.fits.size(), 1u);
        EXPECT_EQ(engine.fits[0].flags, c.flags) << c.maxLines;
        ASSERT_EQ(engine.draws.size(), 1u);
        EXPECT_EQ(engine.draws[0].lines, c.lines);
        EXPECT_EQ(engine.draws[0].flags, c.flags);
        EXPECT_GT(l->font.size, 10);
        // A second paint reuses the fitted size; a placement fits again.
        l->Paint(canvas.device.dc, 0, 0);
        EXPECT_EQ(engine.fits.size(), 1u);
        l->SetBounds(0, 0, 60, 40);
        l->Paint(canvas.device.dc, 0, 0);
        EXPECT_EQ(engine.fits.size(), 2u);
    }
}

TEST_F(WidgetTest, MeasuringWithoutPlacingKeepsTheFittedSize) {
    auto* l = Make<TPDAUIEngineElementAutoFitLabel>({{"label", "88"}, {"fontSize", "8"}}, 0, 0, 120, 80);
    Canvas canvas(120, 80);
    l->Paint(canvas.device.dc, 0, 0);
    const int fitted = l->font.size;
    // The written size is 8. Were the fitted size also 8, the last check could not tell a kept
    // size from one reset by measuring.
    ASSERT_GT(fitted, 8);
    // A parent that measures the label (sizes recomputed from their written values) before the next paint.
    l->GetPreferredHeight(120);
    l->Paint(canvas.device.dc, 0, 0);
    EXPECT_EQ(engine.fits.size(), 1u);
    ASSERT_EQ(engine.draws.size(), 2u);
    EXPECT_EQ(engine.draws[1].size, fitted);
}

TEST_F(WidgetTest, AutoCalculatedLinesTurnLineBreaksIntoSpacesAndWrap) {
    auto* l = Make<TPDAUIEngineElementAutoFitLabel>({{"label", "12\r\n34"}, {"autoCalculateMaxLines", "true"}}, 0, 0,
                                                    120, 80);
    Canvas canvas(120, 80);
    l->Paint(canvas.device.dc, 0, 0);
    // The carriage return and the line feed each become a space, hence two spaces, and the label
    // itself is changed, not just the drawn text.
    EXPECT_EQ(l->label, "12  34");
    ASSERT_EQ(engine.draws.size(), 1u);
    EXPECT_EQ(engine.draws[0].text, "12  34");
    // No line count is imposed here: -1 goes to the renderer and word breaking decides.
    EXPECT_EQ(engine.draws[0].lines, -1);
    EXPECT_EQ(engine.draws[0].flags, kTextCentre | kTextWordBreak | kTextVCentre);
}

TEST_F(WidgetTest, FontSizeBoundsFollowTheSkinScaleAndReadBackAsWritten) {
    // The scale is set before Make because the bounds are already scaled when it returns: 10 * 1.5
    // = 15 and 20 * 1.5 = 30. GetAttribute gives back the unscaled 10 and 20.
    engine.skin.scale = 1.5f;
    auto* l = Make<TPDAUIEngineElementAutoFitLabel>(
        {{"label", "a long text that cannot be large"}, {"minimumFontSize", "10"}, {"maximumFontSize", "20"}}, 0, 0, 30,
        20);
    EXPECT_EQ(l->minimumFontSize, 15);
    EXPECT_EQ(l->maximumFontSize, 30);
    // As the text of a float.
    EXPECT_EQ(std::atof(l->GetAttribute("minimumFontSize").c_str()), 10.0);
    EXPECT_EQ(std::atof(l->GetAttribute("maximumFontSize").c_str()), 20.0);
    Canvas canvas(30, 20);
    l->Paint(canvas.device.dc, 0, 0);
    // The long text cannot fit in 30 x 20, so the size stops at the scaled minimum instead of
    // shrinking further. Below, a single digit in 300 x 200 stops at the scaled maximum.
    EXPECT_EQ(l->font.size, 15);
    l->SetAttribute("label", "1");
    l->SetBounds(0, 0, 300, 200);
    l->Paint(canvas.device.dc, 0, 0);
    EXPECT_EQ(l->font.size, 30);
}

// With no fit available the written size is only clamped. No bounds are written, so the defaults
// apply: 5 rises to 10, 24 stays and 2000 drops to 999.
TEST_F(WidgetTest, ARendererThatCannotFitKeepsTheSizeWithinTheBounds) {
    engine.cannotFit = true;
    struct Case {
        const char* fontSize;
        int expected;
    } cases[] = {{"5", 10}, {"24", 24}, {"2000", 999}};
    for (const Case& c : cases) {
        auto* l = Make<TPDAUIEngineElementAutoFitLabel>({{"label", "88"}, {"fontSize", c.fontSize}}, 0, 0, 50, 30);
        Canvas canvas(50, 30);
        l->Paint(canvas.device.dc, 0, 0);
        EXPECT_EQ(l->font.size, c.expected) << c.fontSize;
    }
}

TEST_F(WidgetTest, AnAutoFitLabelRaisesItsCommandWithoutSoundWhereverReleased) {
    auto* l = Make<TPDAUIEngineElementAutoFitLabel>({{"onCommand", "field"}, {"onCommandSound", "soundClick"}});
    bool handled = false;
    l->OnMouseDown(5, 5, 0, 0, 0);
    EXPECT_TRUE(l->pressed);
    // The release is far outside the label and still raises the command, unlike the plain button,
    // which raises nothing when a press is dragged out.
    l->OnMouseUp(500, 500, 0, handled);
    EXPECT_FALSE(l->pressed);
    EXPECT_EQ(Names(), (std::vector<std::string>{"field"}));
    EXPECT_TRUE(engine.sounds.empty());
}

} // namespace
