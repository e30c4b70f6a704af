// Tests of the bottom command bar over the program's own skin: image and text buttons, scroll buttons on
// popup and other pages, the data object's tools after the page's own buttons, and the badge.
#include <gtest/gtest.h>

#include <string>

#include "app/uiengine/element_base/box.h"
#include "tests/app/elements/user_control_fixture.h"

namespace {

using controltest::ControlTest;

// Googletest builds a new fixture for each test, so tools, badge counts and page class set in one
// test do not reach the next.
class BottomBar : public ControlTest {
protected:
    // ASSERT macros cannot be used in a function that returns a value, so failures are only
    // recorded here and each caller must check the returned pointer itself before using it.
    TUserControlBottomBar* Bar() {
        auto* bar = Place<TUserControlBottomBar>("usercontrolBottomBar", 0, 0, 240, 44);
        EXPECT_NE(bar, nullptr);
        EXPECT_NE(bar ? bar->boxContainer : nullptr, nullptr);
        return bar;
    }
    // A distinct, fake data object: the host only passes it around.
    TElementoGPS* Object(int n) { return reinterpret_cast<TElementoGPS*>(&objects[n]); }
    // These only lend their addresses as identities. The index must be 0 to 3, and the resulting
    // pointers must never be read as real objects.
    int objects[4] = {};
};

TEST_F(BottomBar, ToolWithASkinImageIsAnImageButtonRaisingOnRelease) {
    TUserControlBottomBar* bar = Bar();
    ASSERT_NE(bar, nullptr);
    TPDAUIEngineElement* t = bar->AddTool("", "cancel", "commonGoBack");
    ASSERT_NE(t, nullptr);
    auto* tool = static_cast<TPDAUIEngineElementBox*>(t);
    EXPECT_EQ(tool->parent, bar->boxContainer);
    EXPECT_EQ(tool->visible, 1);
    // 0 means the command waits for the release; the scroll buttons below have 1 and raise on the
    // press.
    EXPECT_EQ(tool->commandOnMouseDown, 0);
    EXPECT_STREQ(tool->onCommand.c_str(), "cancel");
    TPDAUIEngineElement* img = tool->FindElementById("imgTool", false);
    TPDAUIEngineElement* boxLabel = tool->FindElementById("boxLabel", false);
    TPDAUIEngineElement* boxImage = tool->FindElementById("boxImage", false);
    ASSERT_TRUE(img && boxLabel && boxImage);
    EXPECT_NE(img->imageBitmap, nullptr);
    // With an image found, the text part is hidden and the image part may stretch over the whole
    // button, through flex 1 and a height limit of 9999.
    EXPECT_EQ(boxLabel->visible, 0);
    EXPECT_EQ(boxImage->flex, 1);
    EXPECT_EQ(boxImage->maximumHeight, 9999);
    EXPECT_EQ(bar->boxContainer->visible, 1);
}

TEST_F(BottomBar, ToolWithoutItsImageIsATranslatedTextButton) {
    TUserControlBottomBar* bar = Bar();
    ASSERT_NE(bar, nullptr);
    // The image name is not in the skin, so the button falls back to its text: imgTool is hidden
    // and boxLabel shown, the reverse of the image button.
    TPDAUIEngineElement* t = bar->AddTool("Back", "cancel", "noSuchImageInTheSkin");
    ASSERT_NE(t, nullptr);
    auto* tool = static_cast<TPDAUIEngineElementBox*>(t);
    EXPECT_EQ(tool->FindElementById("imgTool", false)->visible, 0);
    EXPECT_EQ(tool->FindElementById("boxLabel", false)->visible, 1);
    EXPECT_STREQ(tool->FindElementById("lblTool", false)->label.c_str(), "Back");
}

TEST_F(BottomBar, ScrollButtonsRaiseOnPressAndSitInAFrameOutsidePopups) {
    TUserControlBottomBar* bar = Bar();
    ASSERT_NE(bar, nullptr);
    auto* framed = static_cast<TPDAUIEngineElementBox*>(bar->AddTool("", "scrollDown", "commonScrollDown"));
    ASSERT_NE(framed, nullptr);
    EXPECT_EQ(framed->commandOnMouseDown, 1);
    EXPECT_EQ(framed->isFocusable, 0);
    // Outside a popup the button's parent is an extra box, and that box is the direct child of the
    // container. Code that walks the container's children therefore meets the frame, not the
    // button.
    ASSERT_NE(framed->parent, bar->boxContainer);
    auto* frame = static_cast<TPDAUIEngineElementBox*>(framed->parent);
    EXPECT_EQ(frame->parent, bar->boxContainer);
    EXPECT_EQ(frame->isFocusable, 0);
    EXPECT_EQ(frame->enabled, 0);
    EXPECT_EQ(frame->visible, 1);
    EXPECT_EQ(frame->propagateState, 0);
    EXPECT_EQ(frame->GetChildCount(), 1) << "the frame holds the button alone";

    // The page class is looked at when a tool is added, so the same bar now places a scroll button
    // straight in the container. The button still raises on the press.
    page.className = "popup";
    auto* plain = static_cast<TPDAUIEngineElementBox*>(bar->AddTool("", "scrollDown", "commonScrollDown"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->parent, bar->boxContainer);
    EXPECT_EQ(plain->commandOnMouseDown, 1);
    // Raising on the press depends on the command, not on the popup: "ok" on the same page waits
    // for the release.
    auto* ok = static_cast<TPDAUIEngineElementBox*>(bar->AddTool("", "ok", "commonGoBack"));
    EXPECT_EQ(ok->commandOnMouseDown, 0);
}

// A hidden scroll button takes its frame's cell with it at the next layout, and gives it back when shown.
TEST_F(BottomBar, AScrollButtonsFrameIsShownExactlyWithItsButton) {
    TUserControlBottomBar* bar = Bar();
    ASSERT_NE(bar, nullptr);
    TPDAUIEngineElement* back = bar->AddTool("", "cancel", "commonGoBack");
    TPDAUIEngineElement* down = bar->AddTool("", "scrollDown", "commonScrollDown");
    ASSERT_TRUE(back && down && down->parent);
    TPDAUIEngineElement* frame = down->parent;
    down->visible = 0;
    // The bounds are unchanged on purpose: SetBounds must lay the bar out again even at the same
    // size, or the frame would not follow the button's visible flag.
    bar->SetBounds(0, 0, 240, 44);
    EXPECT_EQ(frame->visible, 0);
    EXPECT_EQ(back->width, bar->boxContainer->width) << "the back button takes the whole row";
    down->visible = 1;
    bar->SetBounds(0, 0, 240, 44);
    EXPECT_EQ(frame->visible, 1);
    EXPECT_GT(frame->width, 0);
    EXPECT_LT(back->width, bar->boxContainer->width);
}

// A tool without label, command and image keeps its cell and draws nothing; others keep their look.
TEST_F(BottomBar, AnEmptyToolIsABlankSpacer) {
    TUserControlBottomBar* bar = Bar();
    ASSERT_NE(bar, nullptr);
    TPDAUIEngineElement* spacer = bar->AddTool("", "", "");
    TPDAUIEngineElement* text = bar->AddTool("Back", "", "");
    ASSERT_TRUE(spacer && text);
    // Background and border are cleared in every state, otherwise the spacer would appear when its
    // state changed.
    for (int s = 0; s < kStateCount; ++s) {
        EXPECT_EQ(spacer->background[s].kind, kBackgroundNone) << s;
        EXPECT_EQ(spacer->border[s].style, kBorderNone) << s;
    }
    // A label alone is enough to keep the normal look, even without a command or an image.
    EXPECT_NE(text->background[kStateNormal].kind, kBackgroundNone);
    EXPECT_NE(text->border[kStateNormal].style, kBorderNone);
    bar->SetBounds(0, 0, 240, 44);
    EXPECT_GT(spacer->width, 0);
}

TEST_F(BottomBar, ToolsReplaceOnlyTheToolsAfterThePageButtons) {
    TUserControlBottomBar* bar = Bar();
    ASSERT_NE(bar, nullptr);
    bar->AddTool("", "cancel", "commonGoBack");
    bar->AddTool("", "scrollUp", "commonScrollUp");
    // Here 10 is the separator, so three entries give two buttons, and with the two page buttons
    // the container has four children.
    host.tools = {101, 10, 102};
    EXPECT_TRUE(bar->ShowElementTools(Object(0), 0));
    EXPECT_EQ(host.selected, Object(0));
    EXPECT_EQ(host.toolFlags, 0x80000000u);
    // The number of page buttons marks where the object's tools begin. The framed scroll button
    // counts once, through its frame, and later calls remove only the children from this index on.
    EXPECT_EQ(bar->fixedButtons, 2);
    ASSERT_EQ(bar->boxContainer->GetChildCount(), 4) << "the separator makes no button";
    TPDAUIEngineElement* tool = bar->boxContainer->ChildAt(2);
    // The object's tools share one command, so a handler has to ask CommandItemOf which item was
    // chosen. It must work from an inner element such as the image, as well as from the button
    // itself.
    EXPECT_STREQ(tool->onCommand.c_str(), "menuItemClicked");
    const TItemComanda* item = TUserControlBottomBar::CommandItemOf(
        static_cast<TPDAUIEngineElementBox*>(tool)->FindElementById("imgTool", false));
    ASSERT_NE(item, nullptr) << "the command item is found from inside the button";
    EXPECT_EQ(item->command, 101);

    host.tools = {103};
    EXPECT_TRUE(bar->ShowElementTools(Object(1), 0));
    // The two earlier tools are gone and one is added: 2 + 1 = 3.
    ASSERT_EQ(bar->boxContainer->GetChildCount(), 3);
    EXPECT_STREQ(bar->boxContainer->ChildAt(0)->onCommand.c_str(), "cancel");
    EXPECT_EQ(TUserControlBottomBar::CommandItemOf(bar->boxContainer->ChildAt(2))->command, 103);
    // A page button carries no command item, so callers must expect null.
    EXPECT_EQ(TUserControlBottomBar::CommandItemOf(bar->boxContainer->ChildAt(0)), nullptr);

    EXPECT_FALSE(bar->ShowElementTools(nullptr, 0)) << "no object: only the page's buttons";
    EXPECT_EQ(bar->boxContainer->GetChildCount(), 2);
}

TEST_F(BottomBar, ObjectWithoutToolsShowsTheMapContextMenu) {
    TUserControlBottomBar* bar = Bar();
    ASSERT_NE(bar, nullptr);
    host.contextMenu = {205, 206};
    // The host offers no tools for this object, so the bar takes the context menu's items instead.
    // There are no page buttons here, so child 1 is the second item, 206.
    EXPECT_TRUE(bar->ShowElementTools(Object(0), 7));
    EXPECT_EQ(host.contextMenus, 1);
    ASSERT_EQ(bar->boxContainer->GetChildCount(), 2);
    EXPECT_EQ(TUserControlBottomBar::CommandItemOf(bar->boxContainer->ChildAt(1))->command, 206);
    host.contextMenu.clear();
    // With both lists empty there is nothing to show, and the result is false.
    EXPECT_FALSE(bar->ShowElementTools(Object(0), 7));
}

TEST_F(BottomBar, BadgeDrawsTheCountAndNothingForZero) {
    TUserControlBottomBar* bar = Bar();
    ASSERT_NE(bar, nullptr);
    host.tools = {3211};
    ASSERT_TRUE(bar->ShowElementTools(Object(2), 0));
    EXPECT_EQ(bar->badgeCommand, 3211);
    EXPECT_EQ(bar->badgeObject, Object(2));
    bar->SetBounds(0, 0, 240, 44);
    // The same bar is painted twice with only the count changed, so red that appears on the second
    // canvas alone must come from the badge.
    widgettest::Canvas none(240, 44), some(240, 44);
    host.badge = 0;
    bar->Paint(none.device.dc, 0, 0);
    host.badge = 3;
    bar->Paint(some.device.dc, 0, 0);
    const uint16_t red = TColorIG(0x0000FFu).Col16bits_565();
    // BoundsOf returns an empty rectangle when the colour is not found, so a right edge of 0 means
    // no red at all.
    EXPECT_EQ(none.BoundsOf(red, TRectIG(0, 0, 240, 44)).right, 0) << "no badge for a count of 0";
    const TRectIG badge = some.BoundsOf(red, TRectIG(0, 0, 240, 44));
    EXPECT_GT(badge.right, badge.left);
    // The badge's square starts at the button's centre.
    TPDAUIEngineElement* button = bar->badgeButton;
    // The bar is painted at offset (0, 0), so the button's screen rectangle can be compared
    // directly with canvas pixels. The 1 subtracted below allows for rounding of the centre.
    const TRectIG b = button->GetScreenRect();
    EXPECT_GE(badge.left, (b.left + b.right) / 2 - 1);

    host.tools = {101};
    bar->ShowElementTools(Object(2), 0);
    // The new list has no 3211, and its button was removed. The pointer must be cleared with it,
    // or it would refer to a button that is gone.
    EXPECT_EQ(bar->badgeButton, nullptr) << "removed with its button";
}

TEST_F(BottomBar, AFragmentWithoutTemplateAddsNothing) {
    // This bar is constructed directly instead of through Place, so no template has been loaded
    // into it. AddTool must then return null rather than build a button.
    TUserControlBottomBar bare(host);
    EXPECT_EQ(bare.AddTool("x", "ok", "commonGoBack"), nullptr);
    EXPECT_FALSE(bare.ShowElementTools(Object(0), 0));
}

} // namespace
