// The tool bar's overflow layout in a 480 x 272 page: the more button, which entries move into the overflow
// menu and in which order, the bars that cannot move anything, reopening the overflow menu across layouts
// and refills, the empty bar, and taps left of the entries of a bar packed at the end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/elements/menu.h"
#include "app/elements/separator.h"
#include "app/elements/toolbar.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/skin/ui_xml.h"
#include "tests/app/elements/widget_fixture.h"

namespace {

using widgettest::WidgetTest;

// Each test builds a tool bar inside a 480 pixel wide page and lays it out by setting its bounds,
// then checks which entries stayed children of the bar and which became children of its overflow
// menu. Entries are pinned to 50 pixels, so the entry count alone decides whether a layout
// overflows. A bar with entries carries its more button as child 0, which is why loops and indexes
// over the entries start at 1. Popups are counted on the page, so a test can tell the overflow
// menu from other open menus.
constexpr int kScreenW = 480;
constexpr int kScreenH = 272;
constexpr int kItemWidth = 50;

class ToolBarTest : public WidgetTest {
protected:
    void SetUp() override {
        // The base set-up runs first so that the sizes assigned below are the ones that stand.
        WidgetTest::SetUp();
        engine.skin.width = kScreenW;
        engine.skin.height = kScreenH;
        page.SetBounds(0, 0, kScreenW, kScreenH);
    }
    // A bar packed at the end with n items "i0" ... of 50 pixels, not yet laid out.
    TPDAUIEngineElementToolBar* Bar(int n, const char* pack = "End") {
        auto* bar = new TPDAUIEngineElementToolBar;
        bar->SetAttribute("pack", pack);
        // The bar joins the page while still empty, so the entries are added to a bar that already
        // has its page.
        page.AddChild(bar);
        AddItems(bar, n);
        return bar;
    }
    void AddItems(TPDAUIEngineElementToolBar* bar, int n) {
        for (int i = 0; i < n; ++i) {
            auto* item = new TPDAUIEngineElementMenuItem;
            // Numbering restarts at i0 on every call, so a refilled bar gets the same ids as
            // before and the ids show the original order.
            const std::string id = "i" + std::to_string(i);
            item->SetAttribute("id", id.c_str());
            item->SetAttribute("label", ("Entry " + id).c_str());
            // Equal minimum and maximum fix the width: 5 entries need 250 pixels and fit in 480,
            // while 12 need 600 and do not.
            item->SetAttribute("minimumWidth", "50");
            item->SetAttribute("maximumWidth", "50");
            bar->AddChild(item);
        }
    }
    // Setting the bounds is what triggers the layout. The bar covers y 220 to 260, and a width of
    // 900 goes beyond the page on purpose, to make room for 12 entries.
    void Layout(TPDAUIEngineElementToolBar* bar, int width = kScreenW) { bar->SetBounds(0, 220, width, 40); }
    // Gives an empty list for a null box. For a bar the list begins with the more button's id, so
    // the first entry is at index 1.
    static std::vector<std::string> Ids(TPDAUIEngineElementBox* box) {
        std::vector<std::string> ids;
        for (int i = 0; box && i < box->GetChildCount(); ++i)
            ids.push_back(box->ChildAt(i)->id.c_str());
        return ids;
    }
};

TEST_F(ToolBarTest, ItemsThatFitShowNoMoreButton) {
    TPDAUIEngineElementToolBar* bar = Bar(5);
    Layout(bar);
    ASSERT_NE(bar->MoreButton(), nullptr);
    EXPECT_EQ(bar->ChildAt(0), bar->MoreButton());
    // The button exists even when nothing overflows; it is only hidden.
    EXPECT_FALSE(bar->MoreButton()->visible);
    EXPECT_EQ(bar->OverflowMenu()->GetChildCount(), 0);
    EXPECT_EQ(bar->MoreButton()->label, "AAA");
    EXPECT_EQ(bar->MoreButton()->onCommand, "AAA");
    for (int i = 1; i < bar->GetChildCount(); ++i) {
        auto* item = static_cast<TPDAUIEngineElementMenuItem*>(bar->ChildAt(i));
        EXPECT_FALSE(item->showLabel);
        EXPECT_TRUE(item->inToolBar);
        // A left of zero or more is how these tests recognise an entry that got a place in the
        // bar.
        EXPECT_GE(item->left, 0);
    }
}

TEST_F(ToolBarTest, ItemsThatDoNotFitMoveTheLeadingOnesIntoTheOverflowMenuTheLastMovedFirst) {
    TPDAUIEngineElementToolBar* bar = Bar(12);
    Layout(bar);
    TPDAUIEngineElementMenuItem* more = bar->MoreButton();
    ASSERT_TRUE(more->visible);
    const std::vector<std::string> moved = Ids(bar->OverflowMenu());
    ASSERT_FALSE(moved.empty());
    // How many entries move is left open; only the order is fixed. With k = 3 the menu holds i2,
    // i1, i0 and the bar keeps i3 to i11.
    const int k = int(moved.size());
    for (int i = 0; i < k; ++i)
        EXPECT_EQ(moved[size_t(i)], "i" + std::to_string(k - 1 - i));
    std::vector<std::string> kept = Ids(bar);
    // The extra 1 is the more button, which never counts among the 12 entries.
    ASSERT_EQ(int(kept.size()), 1 + 12 - k);
    EXPECT_EQ(kept[1], "i" + std::to_string(k)) << "the bar keeps the trailing items in order";
    for (int i = 0; i < bar->GetChildCount(); ++i)
        EXPECT_GE(bar->ChildAt(i)->left, 0) << "everything left in the bar fits";
    auto* first = static_cast<TPDAUIEngineElementMenuItem*>(bar->OverflowMenu()->ChildAt(0));
    // A moved entry switches from its tool bar look to its menu look, the reverse of what the
    // entries of a fitting bar show.
    EXPECT_TRUE(first->showLabel);
    EXPECT_FALSE(first->inToolBar);
    EXPECT_GE(bar->GetPreferredWidth(40), 12 * kItemWidth) << "the overflow entries count in the preferred width";

    // The next layout, wider, brings every item back in its order.
    Layout(bar, 900);
    // The 600 pixels of entries fit in 900, so the menu has to hand back everything, and in
    // ascending order although it stored them reversed.
    EXPECT_EQ(bar->OverflowMenu()->GetChildCount(), 0);
    EXPECT_FALSE(more->visible);
    kept = Ids(bar);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(kept[size_t(i + 1)], "i" + std::to_string(i));
}

TEST_F(ToolBarTest, ABarOfTheMoreButtonAndOneItemStopsMoving) {
    TPDAUIEngineElementToolBar* bar = Bar(0);
    auto* wide = new TPDAUIEngineElementMenuItem;
    // At 700 pixels the entry can never fit in 480, yet moving it would leave the bar with nothing
    // but the more button.
    wide->SetAttribute("minimumWidth", "700");
    wide->SetAttribute("label", "Wide");
    bar->AddChild(wide);
    Layout(bar);
    EXPECT_EQ(bar->GetChildCount(), 2);
    EXPECT_EQ(bar->ChildAt(1), wide);
    EXPECT_EQ(bar->OverflowMenu()->GetChildCount(), 0);
}

TEST_F(ToolBarTest, AnEntryThatCannotMoveEndsTheMovesInsteadOfRepeatingForever) {
    TPDAUIEngineElementToolBar* bar = Bar(0);
    // A plain box is not a menu item and cannot go into the menu. It stands first, where moving
    // starts, and 300 + 6 * 50 = 600 pixels make the bar overflow.
    auto* box = new TPDAUIEngineElementBox;
    box->SetAttribute("id", "box");
    box->SetAttribute("minimumWidth", "300");
    box->SetAttribute("maximumWidth", "300");
    bar->AddChild(box);
    AddItems(bar, 6);
    Layout(bar);
    EXPECT_EQ(bar->ChildAt(1), box);
    EXPECT_EQ(bar->OverflowMenu()->GetChildCount(), 0);
    // The more button, the box and the 6 items: the items behind the box stay too, since moving
    // stops at the first entry that cannot go.
    EXPECT_EQ(bar->GetChildCount(), 8);
}

TEST_F(ToolBarTest, ALayoutWhileTheOverflowMenuIsOpenReopensItAndLeavesOtherPopupsClosed) {
    TPDAUIEngineElementToolBar* bar = Bar(12);
    Layout(bar);
    EXPECT_FALSE(bar->IsOverflowOpen());
    bar->MoreButton()->OpenSubMenu(0, 0);
    ASSERT_TRUE(bar->IsOverflowOpen());
    auto* other = new TPDAUIEngineElementMenu;
    page.AddChild(other);
    auto* entry = new TPDAUIEngineElementMenuItem;
    entry->SetAttribute("label", "Other");
    other->AddChild(entry);
    other->ShowAt(5, 5, "");
    // Both menus are open before the layout, so the single popup left afterwards has to be the
    // reopened overflow menu.
    ASSERT_EQ(page.popups.Count(), 2);

    Layout(bar);
    EXPECT_TRUE(bar->IsOverflowOpen());
    EXPECT_FALSE(other->IsShownAsPopup());
    EXPECT_EQ(page.popups.Count(), 1);
}

TEST_F(ToolBarTest, AnOpenOverflowMenuThatEmptiesIsNotOpenedAgain) {
    TPDAUIEngineElementToolBar* bar = Bar(12);
    Layout(bar);
    bar->MoreButton()->OpenSubMenu(0, 0);
    ASSERT_TRUE(bar->IsOverflowOpen());
    Layout(bar, 900); // everything fits now: the overflow menu has no entry to size itself by
    EXPECT_FALSE(bar->IsOverflowOpen());
    EXPECT_EQ(page.popups.Count(), 0);
    // Even an explicit request to reopen has no effect while the menu has no entries.
    bar->reopenOverflow = 1;
    Layout(bar, 900);
    EXPECT_FALSE(bar->IsOverflowOpen());
}

TEST_F(ToolBarTest, AnEmptyBarKeepsItsRectangleAndClosesThePopups) {
    TPDAUIEngineElementToolBar* bar = Bar(0);
    // Four different values, none equal to what the layout passes in, so any overwritten or
    // swapped side shows up.
    bar->left = 1;
    bar->top = 2;
    bar->width = 3;
    bar->height = 4;
    auto* other = new TPDAUIEngineElementMenu;
    page.AddChild(other);
    auto* entry = new TPDAUIEngineElementMenuItem;
    other->AddChild(entry);
    other->ShowAt(5, 5, "");
    Layout(bar);
    EXPECT_EQ(bar->MoreButton(), nullptr);
    EXPECT_EQ(bar->left, 1);
    EXPECT_EQ(bar->top, 2);
    EXPECT_EQ(bar->width, 3);
    EXPECT_EQ(bar->height, 4);
    // The popups close even though the bar itself is not laid out.
    EXPECT_EQ(page.popups.Count(), 0);
}

TEST_F(ToolBarTest, ARefilledBarReopensItsOverflowMenuOnlyWhenThePageAsks) {
    for (int reopen = 0; reopen < 2; ++reopen) {
        SCOPED_TRACE(reopen ? "reopenOverflow set" : "reopenOverflow clear");
        TPDAUIEngineElementToolBar* bar = Bar(12);
        Layout(bar);
        bar->MoreButton()->OpenSubMenu(0, 0);
        // Read before clearing, because ClearItems removes the more button and closes the popups,
        // and with them the answer.
        const bool wasOpen = bar->IsOverflowOpen();
        ASSERT_TRUE(wasOpen);
        bar->ClearItems();
        EXPECT_EQ(bar->MoreButton(), nullptr);
        EXPECT_EQ(page.popups.Count(), 0);
        AddItems(bar, 12);
        // The request has to be in place before the layout, which is the step that reopens the
        // menu; it is cleared right after so that it covers one layout only.
        bar->reopenOverflow = reopen && wasOpen;
        Layout(bar);
        bar->reopenOverflow = 0;
        EXPECT_EQ(bar->IsOverflowOpen(), reopen == 1);
        // Leaves no popup open for the next pass, which puts another bar into the same page.
        bar->CloseAllPopups();
    }
}

TEST_F(ToolBarTest, WithPackEndATapLeftOfTheFirstItemPassesThroughTheBar) {
    TPDAUIEngineElementToolBar* bar = Bar(3);
    Layout(bar);
    TPDAUIEngineElement* first = bar->ChildAt(1);
    // Three entries take 150 pixels at the right end, so the first starts near 330. The check
    // makes sure that x = 50 below really lies left of it.
    ASSERT_GT(first->left, 100);
    EXPECT_EQ(bar->HitTest(50, 230), nullptr);
    EXPECT_EQ(bar->HitTest(first->left + 5, 230), first);
}

TEST_F(ToolBarTest, TheOverflowMenuTakesTheBarsSubMenuStyle) {
    // Set before the attributes, since the padding is already scaled when it is read back: 3
    // becomes 6, and further down the margins 4 and 5 become 8 and 10.
    engine.skin.scale = 2.0f;
    TPDAUIEngineElementToolBar* bar = Bar(0);
    bar->SetAttribute("paddingSubMenu", "3");
    bar->SetAttribute("marginTopSubMenu", "4");
    bar->SetAttribute("marginLeftSubMenu", "5");
    bar->SetAttribute("backgroundSubMenu", "#ff0000");
    EXPECT_EQ(bar->paddingSubMenu, 6);
    EXPECT_EQ(bar->GetAttribute("href"), "");
    AddItems(bar, 2);
    Layout(bar);
    TPDAUIEngineElementMenu* overflow = bar->OverflowMenu();
    ASSERT_NE(overflow, nullptr);
    // The menu has not been opened here, so its pixel margins and paddings are worked out
    // explicitly before they are read.
    overflow->RecomputeMarginsPaddings();
    EXPECT_EQ(overflow->padding.leftPixels, 6);
    EXPECT_EQ(overflow->padding.bottomPixels, 6);
    EXPECT_EQ(overflow->margin.topPixels, 8);
    EXPECT_EQ(overflow->margin.leftPixels, 10);
    EXPECT_EQ(overflow->background[kStateNormal].kind, kBackgroundColour);
    EXPECT_EQ(overflow->layout, kLayoutVerticalScroll);
    EXPECT_FALSE(overflow->visible);
    engine.skin.scale = 1.0f;
}

} // namespace
