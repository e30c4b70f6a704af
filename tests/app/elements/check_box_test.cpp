// Tests of the check box: its hit regions with and without text and with onlyUncheckOnImageClick, the
// pressed preview (not inside a kinetically scrolling box), releases outside, keys, and the rounded frame
// and cross drawn without the common check bitmaps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/elements/check_box.h"
#include "app/uiengine/element_base/scroll_bar_base.h"
#include "app/uiengine/skin/ui_xml.h"
#include "tests/app/elements/widget_fixture.h"

namespace {

using widgettest::Canvas;
using widgettest::WidgetTest;

TEST_F(WidgetTest, OnlyTheBoxSideTogglesWithoutTextOrWhenOnlyUncheckingThere) {
    struct Case {
        const char* label;
        const char* align;
        bool onlyUncheck;
        bool checked;
        int x;
        bool toggles;
    } cases[] = {
        // Without text only the box side (box 14 + inner 4 + left padding 2 at the start) counts.
        {"", "Start", false, false, 5, true},
        {"", "Start", false, false, 20, true},
        {"", "Start", false, false, 60, false},
        {"", "End", false, false, 5, false},
        {"", "End", false, false, 95, true},
        {"", "Stretch", false, false, 95, true},
        {"", "AutoInvert", false, false, 5, false},
        // With text the whole element counts.
        {"text", "Start", false, false, 60, true},
        {"text", "End", false, false, 5, true},
        // onlyUncheckOnImageClick: a tap on the text checks but does not uncheck.
        {"text", "Start", true, false, 60, true},
        {"text", "Start", true, true, 60, false},
        {"text", "Start", true, true, 5, true},
        // Outside the element nothing changes.
        {"text", "Start", false, false, 150, false},
    };
    for (const Case& c : cases) {
        auto* box = Make<TPDAUIEngineElementCheckBox>({{"label", c.label},
                                                       {"align", c.align},
                                                       {"fontSize", "14"},
                                                       {"onlyUncheckOnImageClick", c.onlyUncheck ? "true" : "false"},
                                                       {"checked", c.checked ? "true" : "false"},
                                                       {"onCommand", "tick"}},
                                                      0, 0, 100, 30);
        box->GetPreferredHeight(100);
        ASSERT_EQ(box->boxSize, 14);
        page.commands.clear();
        bool handled = false;
        box->OnMouseDown(c.x, 10, 0, 0, 0);
        EXPECT_TRUE(box->pressed);
        box->OnMouseUp(c.x, 10, 0, handled);
        EXPECT_FALSE(box->pressed);
        EXPECT_EQ(box->checked != c.checked, c.toggles) << c.label << " " << c.align << " " << c.x;
        EXPECT_EQ(page.commands.size(), c.toggles ? 1u : 0u) << c.label << " " << c.align << " " << c.x;
    }
}

TEST_F(WidgetTest, WhilePressedTheBoxShowsTheReleaseStateExceptInAKineticScrollBox) {
    auto* plain = Make<TPDAUIEngineElementCheckBox>({{"label", "a"}});
    EXPECT_FALSE(plain->ShownChecked());
    plain->OnMouseDown(5, 5, 0, 0, 0);
    EXPECT_TRUE(plain->ShownChecked());

    struct Case {
        const char* mode;
        bool preview;
    } cases[] = {{"iscroll", false}, {"iscroll3", false}, {"simple", true}};
    for (const Case& c : cases) {
        std::string text = std::string("<box layout=\"VerticalScroll\" scrollmode=\"") + c.mode +
                           "\"><box><checkbox label=\"a\"/></box></box>";
        TPDAUIEngineXml node;
        ASSERT_TRUE(node.Parse(text.data()));
        auto* scroller = new TPDAUIEngineElementBox;
        page.AddChild(scroller, &node);
        ASSERT_NE(scroller->scrollBar, nullptr);
        auto* box = dynamic_cast<TPDAUIEngineElementCheckBox*>(scroller->FindByTag("checkbox"));
        ASSERT_NE(box, nullptr);
        box->OnMouseDown(5, 5, 0, 0, 0);
        EXPECT_EQ(box->ShownChecked(), c.preview) << c.mode;
    }
}

TEST_F(WidgetTest, EnterAndSpaceToggleTheCheckBox) {
    auto* box = Make<TPDAUIEngineElementCheckBox>({{"onCommand", "tick"}});
    for (int key : {13, 32}) {
        bool handled = false, suppressed = false;
        box->OnKeyDown(key, handled, suppressed);
        EXPECT_TRUE(handled);
        EXPECT_TRUE(box->pressed);
        box->OnKeyUp(key, handled, suppressed);
        EXPECT_FALSE(box->pressed);
    }
    EXPECT_FALSE(box->checked);
    EXPECT_EQ(Names(), (std::vector<std::string>{"tick", "tick"}));
    box->enabled = 0;
    bool handled = false, suppressed = false;
    box->OnKeyUp(13, handled, suppressed);
    EXPECT_EQ(page.commands.size(), 2u);
}

TEST_F(WidgetTest, WithoutCheckBitmapsTheBoxIsARoundedFrameWithACross) {
    // The test skin has no "commonCheckBox" or "commonCheck" bitmaps.
    auto* box = Make<TPDAUIEngineElementCheckBox>({{"checked", "true"}, {"fontSize", "20"}, {"foreground", "#0000ff"}},
                                                  0, 0, 40, 40);
    EXPECT_EQ(box->imageBitmap, nullptr);
    EXPECT_EQ(box->checkBitmap, nullptr);
    box->GetPreferredHeight(40);
    Canvas canvas(40, 40);
    box->Paint(canvas.device.dc, 0, 0);
    const TRectIG b = box->boxHit;
    EXPECT_EQ(b.Width(), 20);
    // The frame's edges and the cross's centre are drawn; inside, between them, it stays white.
    const uint16_t blue = widgettest::kBlue565;
    EXPECT_EQ(canvas.at(b.left + b.Width() / 2, b.top), blue);
    EXPECT_EQ(canvas.at(b.left, b.top + b.Height() / 2), blue);
    EXPECT_EQ(canvas.at(b.left + b.Width() / 2, b.top + b.Height() / 2), blue);
    EXPECT_EQ(canvas.at(b.left + b.Width() / 2, b.top + 3), widgettest::kWhite565);
    // Unchecked: the frame without the cross.
    box->checked = 0;
    Canvas empty(40, 40);
    box->Paint(empty.device.dc, 0, 0);
    EXPECT_EQ(empty.at(b.left + b.Width() / 2, b.top), blue);
    EXPECT_EQ(empty.at(b.left + b.Width() / 2, b.top + b.Height() / 2), widgettest::kWhite565);
}

TEST_F(WidgetTest, CheckBoxBitmapsComeFromThePageAndTheCheckIsDrawnOverTheBox) {
    auto* box = Make<TPDAUIEngineElementCheckBox>(
        {{"image", "nine64"}, {"imageCheck", "nine20"}, {"imageScale", "0.5"}, {"checked", "true"}}, 0, 0, 100, 40);
    ASSERT_NE(box->imageBitmap, nullptr);
    ASSERT_NE(box->checkBitmap, nullptr);
    EXPECT_EQ(box->focusBitmap, nullptr); // "nine64Focus" is not in the skin
    box->GetPreferredHeight(100);
    EXPECT_EQ(box->boxSize, 32);
    Canvas canvas(100, 40);
    box->Paint(canvas.device.dc, 0, 0);
    // nine20's green quadrant (top right) over the box square.
    const TRectIG green = canvas.BoundsOf(widgettest::kGreen565, TRectIG(0, 0, 100, 40));
    EXPECT_EQ(green.Width(), 16);
    EXPECT_EQ(green.right, box->boxHit.right);
}

} // namespace
