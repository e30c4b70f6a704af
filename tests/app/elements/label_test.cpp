// Tests of the label and the anchor: the text flags, measuring (empty text, line limits, the size cache),
// font shrinking, the "for" target and Enter, right-to-left alignment and paddings, the anchor's hover
// underline and href.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/elements/label.h"
#include "app/uiengine/core/element_factory.h"
#include "tests/app/elements/widget_fixture.h"

namespace {

using widgettest::Canvas;
using widgettest::WidgetTest;

// Every row adds up independent bits: centre 0x1, end 0x2, stretch 0x800000 for the alignment,
// then the pack, then the options. Word break swaps the 0x20 that a Start, Center or End pack
// brings for 0x10, so centre with an end pack gives 0x1 + 0x8 + 0x10 = 0x19, while the same pack
// without word break carries 0x28.
TEST(LabelFlags, TableOfAlignPackAndOptions) {
    struct Case {
        int align, pack;
        bool wordBreak, ellipsis, caps;
        int flags;
    } cases[] = {
        {kAlignStart, kAlignStretch, false, false, false, 0x0},
        {kAlignCenter, kAlignStretch, false, false, false, 0x1},
        {kAlignEnd, kAlignStretch, false, false, false, 0x2},
        {kAlignStretch, kAlignStretch, false, false, false, 0x800000},
        {kAlignAuto, kAlignAuto, false, false, false, 0x0},
        {kAlignStart, kAlignStart, false, false, false, 0x20},
        {kAlignStart, kAlignCenter, false, false, false, 0x24},
        {kAlignStart, kAlignEnd, false, false, false, 0x28},
        {kAlignStart, kAlignAutoInvert, false, false, false, 0x0},
        {kAlignStart, kAlignCenter, true, false, false, 0x14},
        {kAlignCenter, kAlignEnd, true, false, false, 0x19},
        {kAlignStart, kAlignStart, false, true, false, 0x40020},
        {kAlignEnd, kAlignCenter, false, false, true, 0x400026},
    };
    // EXPECT instead of ASSERT lets the later rows run after a mismatch, and the printed inputs
    // tell which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(LabelTextFlags(c.align, c.pack, c.wordBreak, c.ellipsis, c.caps), c.flags)
            << c.align << " " << c.pack << " " << c.wordBreak << c.ellipsis << c.caps;
}

TEST_F(WidgetTest, AnEmptyLabelMeasuresAsAAndDrawsItsImageButNoText) {
    auto* empty = Make<TPDAUIEngineElementLabel>({{"image", "nine20"}, {"fontSize", "14"}}, 0, 0, 120, 30);
    auto* a = Make<TPDAUIEngineElementLabel>({{"label", "A"}, {"fontSize", "14"}}, 0, 40, 120, 30);
    ASSERT_NE(empty->imageBitmap, nullptr);
    // Guards the next comparison, which two heights of zero would also pass.
    EXPECT_GT(a->GetPreferredHeight(120), 10);
    EXPECT_EQ(empty->GetPreferredHeight(120), a->GetPreferredHeight(120));

    Canvas canvas(120, 30);
    empty->Paint(canvas.device.dc, 0, 0);
    EXPECT_TRUE(engine.draws.empty());
    // The image's red quadrant sits in the square at the start of the content.
    const TRectIG red = canvas.BoundsOf(widgettest::kRed565, TRectIG(0, 0, 120, 30));
    EXPECT_GT(red.Width(), 5);
    // A right edge below 30 keeps the red part within a square as high as the label, although the
    // label is 120 wide.
    EXPECT_LT(red.right, 30);
}

TEST_F(WidgetTest, MaxLinesTwoMeasuresAndDrawsTwoLines) {
    const char* text = "one two three four five six seven eight nine ten eleven twelve";
    // Made without the limit, to show that the text needs more than three lines at width 100.
    // Without that check the two-line height below could come from a short text.
    auto* free = Make<TPDAUIEngineElementLabel>({{"label", text}, {"wordBreak", "true"}, {"fontSize", "12"}});
    auto* two = Make<TPDAUIEngineElementLabel>(
        {{"label", text}, {"wordBreak", "true"}, {"fontSize", "12"}, {"maxLines", "2"}, {"pack", "Start"}}, 0, 0, 100,
        200);
    const int lineHeight = engine.GetLinesHeight(two->font, text, 1, 100);
    ASSERT_GT(lineHeight, 0);
    EXPECT_GT(free->GetPreferredHeight(100), 3 * lineHeight);
    EXPECT_EQ(two->GetPreferredHeight(100), engine.GetLinesHeight(two->font, text, 2, 100));

    Canvas canvas(100, 200);
    two->Paint(canvas.device.dc, 0, 0);
    ASSERT_EQ(engine.draws.size(), 1u);
    EXPECT_EQ(engine.draws[0].lines, 2);
    // Nothing is drawn below the second line.
    EXPECT_EQ(canvas.device.Distintos(widgettest::kWhite565) > 0, true);
    // The two extra rows leave slack for rounding at the edge of the second line. Colour 0 is the
    // text's black, and an empty result has width 0.
    EXPECT_EQ(canvas.BoundsOf(0, TRectIG(0, 2 * lineHeight + 2, 100, 200)).Width(), 0);
}

TEST_F(WidgetTest, ShrinkingTheFontStopsAtOneAndStaysZeroWhenTheTextFits) {
    auto* fits = Make<TPDAUIEngineElementLabel>(
        {{"label", "ok"}, {"fontSize", "12"}, {"resizeFontToEnsureAllTextFits", "true"}}, 0, 0, 200, 40);
    // Zero means that no fitted size is in force and the label keeps its own font size.
    EXPECT_EQ(fits->fittedFontSize, 0);
    auto* shrinks = Make<TPDAUIEngineElementLabel>(
        {{"label", "a rather long caption"}, {"fontSize", "20"}, {"resizeFontToEnsureAllTextFits", "true"}}, 0, 0, 80,
        40);
    EXPECT_GT(shrinks->fittedFontSize, 1);
    EXPECT_LT(shrinks->fittedFontSize, 20);
    // Measures again, independently of the label, with a copy of its font set to the fitted size.
    // The lambda works on a copy so that the label's own descriptor is untouched before it is
    // painted below.
    const TSizeIG s = engine.MeasureText(
        [&] {
            TPDAUIEngineFontDescriptor f = shrinks->font;
            f.size = shrinks->fittedFontSize;
            return f;
        }(),
        "a rather long caption", 80, 0);
    // The limit is the content width, not the full 80, because the paddings take their share
    // first.
    EXPECT_LE(s.cx, shrinks->ContentRect(TRectIG(0, 0, 80, 40)).Width());
    // When nothing fits the size stops at 1.
    engine.tooLarge = true;
    auto* tiny = Make<TPDAUIEngineElementLabel>(
        {{"label", "WWWW"}, {"fontSize", "20"}, {"resizeFontToEnsureAllTextFits", "true"}}, 0, 0, 20, 20);
    EXPECT_EQ(tiny->fittedFontSize, 1);
    engine.tooLarge = false;
    // The fitted size is drawn with no line limit.
    Canvas canvas(80, 40);
    shrinks->Paint(canvas.device.dc, 0, 0);
    ASSERT_EQ(engine.draws.size(), 1u);
    EXPECT_EQ(engine.draws[0].size, shrinks->fittedFontSize);
    EXPECT_EQ(engine.draws[0].lines, -1);
}

TEST_F(WidgetTest, ForFocusesItsTargetOrRaisesOnCommandWhenTheTargetIsMissing) {
    auto* target = Make<TPDAUIEngineElementLabel>({{"id", "12"}, {"isFocusable", "true"}}, 0, 50);
    auto* caption = Make<TPDAUIEngineElementLabel>({{"for", "12"}, {"onCommand", "cap"}});
    EXPECT_EQ(caption->GetAttribute("for"), "12");
    bool handled = false;
    caption->OnMouseDown(5, 5, 0, 0, 0);
    caption->OnMouseUp(5, 5, 0, handled);
    EXPECT_EQ(page.focused, target);
    EXPECT_TRUE(page.commands.empty());

    // The target is kept as a number, so a word that does not parse reads back as "0".
    auto* word = Make<TPDAUIEngineElementLabel>({{"for", "abc"}});
    EXPECT_EQ(word->GetAttribute("for"), "0");

    // No element has the id 99, so the release falls back to the label's own command. It needs no
    // press before it: this label gets OnMouseUp alone.
    auto* orphan = Make<TPDAUIEngineElementLabel>({{"for", "99"}, {"onCommand", "orphan"}});
    orphan->OnMouseUp(5, 5, 0, handled);
    // A release outside does nothing.
    orphan->OnMouseUp(500, 5, 0, handled);
    EXPECT_EQ(Names(), (std::vector<std::string>{"orphan"}));

    bool suppressed = false;
    orphan->OnKeyUp(13, handled, suppressed);
    EXPECT_TRUE(handled);
    EXPECT_EQ(Names(), (std::vector<std::string>{"orphan", "orphan"}));
    // A command raised from the keyboard is marked as not coming from a press.
    EXPECT_EQ(page.commands.back().fromPress, 0);
}

// For Auto the text goes right when exactly one of rtl and wordReverse is set, and AutoInvert
// gives the opposite. With both set, Auto is turned twice and ends on the left, while AutoInvert
// ends on the right. Center ignores both.
TEST_F(WidgetTest, RightToLeftResolvesAutoAndWordReverseTurnsItOnceMore) {
    struct Case {
        const char* align;
        bool rtl;
        bool wordReverse;
        bool right;
    } cases[] = {
        {"Auto", true, false, true},      {"AutoInvert", true, false, false}, {"Auto", true, true, false},
        {"AutoInvert", true, true, true}, {"Auto", false, false, false},      {"AutoInvert", false, false, true},
        {"Auto", false, true, true},      {"Center", true, true, false},
    };
    for (const Case& c : cases) {
        // The direction is set before the label is made, so attributes, layout and painting all
        // work with the same value.
        engine.skin.rtl = c.rtl;
        auto* l = Make<TPDAUIEngineElementLabel>(
            {{"label", "text"}, {"align", c.align}, {"wordReverse", c.wordReverse ? "true" : "false"}}, 0, 0, 200, 30);
        // The engine collects draws over the whole test, so without clearing them the count of one
        // below would hold for the first row alone.
        engine.draws.clear();
        Canvas canvas(200, 30);
        l->Paint(canvas.device.dc, 0, 0);
        ASSERT_EQ(engine.draws.size(), 1u);
        EXPECT_EQ((engine.draws[0].flags & kTextRight) != 0, c.right) << c.align << c.rtl << c.wordReverse;
        // Drawn, the text lies on that side.
        const TRectIG ink = canvas.BoundsOf(0, TRectIG(0, 0, 200, 30));
        if (std::string(c.align) != "Center") {
            // 100 is the middle of the 200 wide canvas. This checks the pixels as well as the
            // flag; centred text is left out because it lies across the middle.
            EXPECT_EQ(ink.left > 100, c.right) << c.align << c.rtl << c.wordReverse;
        }
    }
}

TEST_F(WidgetTest, ARightToLeftLabelKeepsItsPaddingsExchangedThroughLayout) {
    engine.skin.rtl = 1;
    auto* l = Make<TPDAUIEngineElementLabel>({{"label", "x"}, {"paddingLeft", "10"}, {"paddingRight", "2"}});
    // The 10 and 2 were exchanged once, when the attributes were set. The exchange must not be
    // repeated by measuring or layout, as a second one would restore 10 and 2.
    EXPECT_EQ(l->padding.leftPixels, 2);
    EXPECT_EQ(l->padding.rightPixels, 10);
    l->GetPreferredWidth(30);
    l->SetBounds(0, 0, 100, 30);
    EXPECT_EQ(l->padding.leftPixels, 2);
    EXPECT_EQ(l->padding.rightPixels, 10);
    // Left to right, and with another alignment, they stay.
    auto* start = Make<TPDAUIEngineElementLabel>({{"align", "Start"}, {"paddingLeft", "10"}});
    EXPECT_EQ(start->padding.leftPixels, 10);
}

TEST_F(WidgetTest, TheSizeCacheAnswersUntilThePageLaysOutAgain) {
    auto* l = Make<TPDAUIEngineElementLabel>({{"label", "some words to wrap here"}, {"wordBreak", "true"}});
    engine.measures = 0;
    // Making the label may already have filled the cache, which would hide the first measurement
    // counted below.
    l->ClearSizeCache();
    const int at200 = l->GetPreferredHeight(200);
    l->GetPreferredHeight(150);
    // Both widths are remembered side by side: 200 and 150 cost one measurement each, and going
    // back to 200 costs none. A cache of a single entry would bring the count to 3.
    EXPECT_EQ(l->GetPreferredHeight(200), at200);
    EXPECT_EQ(engine.measures, 2);
    page.ClearSizeCache();
    l->GetPreferredHeight(200);
    EXPECT_EQ(engine.measures, 3);
    // A width for a height is kept apart from the heights.
    l->GetPreferredWidth(200);
    EXPECT_EQ(engine.measures, 4);
}

TEST_F(WidgetTest, TheAnchorIsBlueAndUnderlinedWhileHovered) {
    std::unique_ptr<TPDAUIEngineElement> made(CreateElement(&engine, "anchor"));
    auto* anchor = dynamic_cast<TPDAUIEngineElementAnchor*>(made.get());
    ASSERT_NE(anchor, nullptr);
    // Ownership is given up before the page receives the pointer; otherwise the unique_ptr would
    // delete an element that the page still refers to. Until the type check has passed it frees
    // the element on failure.
    made.release();
    page.AddChild(anchor);
    anchor->SetAttribute("label", "link");
    anchor->SetAttribute("href", "http://example.org/a?b=1");
    anchor->SetBounds(0, 0, 100, 30);
    EXPECT_EQ(anchor->GetAttribute("href"), "http://example.org/a?b=1");
    EXPECT_TRUE(anchor->isFocusable);
    Canvas canvas(100, 30);
    anchor->Paint(canvas.device.dc, 0, 0);
    // The hover is looked up on the page at paint time, so changing this pointer is enough and the
    // anchor needs no mouse event.
    page.hovered = anchor;
    anchor->Paint(canvas.device.dc, 0, 0);
    page.hovered = nullptr;
    ASSERT_EQ(engine.draws.size(), 2u);
    EXPECT_FALSE(engine.draws[0].underline);
    EXPECT_TRUE(engine.draws[1].underline);
    for (const auto& d : engine.draws)
        EXPECT_EQ(d.colour.col, TColorIG(0, 0, 255).col);
    // The underline belongs to the hovered drawing alone and must not be written into the anchor's
    // stored font, or it would remain after the pointer leaves.
    EXPECT_FALSE(anchor->font.underline);
}

} // namespace
