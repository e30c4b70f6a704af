// The repeater: the selected index kept within the items, the selection following the focus at the next
// paint, ScrollToEnd on content that fits, a release handed to the control around it with the point in
// list coordinates, and an item without hooks measuring like a box.
#include <gtest/gtest.h>

#include <vector>

#include "app/elements/repeater.h"
#include "app/uiengine/element_base/scroll_bar_base.h"
#include "tests/app/elements/widget_fixture.h"

namespace {

using widgettest::Canvas;
using widgettest::WidgetTest;

// Builds repeaters 200 wide and 100 high. At the default height five items fill the view exactly,
// two leave room, and ten need scrolling.
class RepeaterTest : public WidgetTest {
protected:
    TPDAUIEngineElementRepeater* MakeRepeater(TPDAUIEngineElementBox& holder, int items, int itemHeight = 20) {
        auto* repeater = new TPDAUIEngineElementRepeater;
        holder.AddChild(repeater);
        for (int i = 0; i < items; ++i) {
            auto* item = new TPDAUIEngineElementRepeaterItem;
            // The items have no content, so this minimum is what gives them their height.
            item->SetAttribute("minimumHeight", std::to_string(itemHeight).c_str());
            repeater->AddChild(item);
        }
        repeater->SetBounds(0, 0, 200, 100);
        return repeater;
    }
};

TEST_F(RepeaterTest, TheSelectedIndexStaysWithinTheItems) {
    auto* repeater = MakeRepeater(page, 5);
    // Any negative index becomes -1, meaning nothing is selected, and one past the end becomes the
    // last item, 4.
    const std::pair<int, int> cases[] = {{-5, -1}, {0, 0}, {3, 3}, {5, 4}, {99, 4}};
    for (const auto& [given, kept] : cases) {
        repeater->SetSelectedIndex(given);
        EXPECT_EQ(repeater->GetSelectedIndex(), kept) << given;
    }
    auto* empty = MakeRepeater(page, 0);
    empty->SetSelectedIndex(3);
    // An empty list has no last item to fall back on, so any index ends at -1.
    EXPECT_EQ(empty->GetSelectedIndex(), -1);
}

TEST_F(RepeaterTest, TheSelectionFollowsTheFocusAtTheNextPaint) {
    auto* repeater = MakeRepeater(page, 5);
    repeater->SetSelectedIndex(1);
    page.SetFocus(repeater->children[3], false);
    // Moving the focus alone changes nothing yet; the repeater picks the focused item up when it
    // paints.
    EXPECT_EQ(repeater->GetSelectedIndex(), 1);
    Canvas canvas(220, 120);
    repeater->Paint(canvas.device.dc, 0, 0);
    EXPECT_EQ(repeater->GetSelectedIndex(), 3);
    EXPECT_TRUE(repeater->children[3]->focusWithin);
    EXPECT_FALSE(repeater->children[1]->focusWithin);
    // A press on the repeater takes the focused item too.
    page.SetFocus(repeater->children[0], false);
    // There is no paint between the change of focus and this press, so the press itself has to
    // bring the selection up to date.
    repeater->OnMouseDown(5, 5, 0, 0, 0);
    EXPECT_EQ(repeater->GetSelectedIndex(), 0);
}

TEST_F(RepeaterTest, ScrollToEndOfContentThatFitsStaysAtTheTop) {
    auto* repeater = MakeRepeater(page, 2);
    Canvas canvas(220, 120);
    // Painted first, since the scroll bar is looked at and used only after a layout.
    repeater->Paint(canvas.device.dc, 0, 0);
    ASSERT_NE(repeater->scrollBar, nullptr);
    repeater->ScrollToEnd();
    // Two items take 40 of the 100 pixels, so the plain difference would be -60; the position has
    // to stop at 0.
    EXPECT_EQ(repeater->scrollBar->position, 0.0f);
}

// A control around the repeater that records the releases it is handed.
class ReleaseBox : public TPDAUIEngineElementBox, public TRepeaterReleaseTarget {
public:
    // The repeater hands its releases to the box that holds it through this interface.
    void ClickAttachment(int index, int x, int y) override { clicks.push_back({index, x, y}); }
    struct Click {
        int index, x, y;
    };
    std::vector<Click> clicks;
};

TEST_F(RepeaterTest, AReleaseGoesToTheControlAroundWithTheScrollTakenOff) {
    auto* holder = new ReleaseBox;
    page.AddChild(holder);
    auto* repeater = MakeRepeater(*holder, 10);
    Canvas canvas(220, 120);
    // Painted 7 pixels down; this offset comes back in the y of the release below.
    repeater->Paint(canvas.device.dc, 0, 7);
    bool handled = false;
    repeater->OnMouseUp(10, 30, 0, handled);
    EXPECT_TRUE(holder->clicks.empty()); // nothing selected
    repeater->SetSelectedIndex(2);
    ASSERT_NE(repeater->scrollBar, nullptr);
    // Ten items of 20 make 200 pixels in a view of 100, so 40 is a position the list can really
    // have.
    repeater->scrollBar->position = 40.0f;
    repeater->OnMouseUp(10, 30, 0, handled);
    ASSERT_EQ(holder->clicks.size(), 1u);
    EXPECT_EQ(holder->clicks[0].index, 2);
    EXPECT_EQ(holder->clicks[0].x, 10);
    // The x passes through unchanged, while y loses the scroll position and gains the paint
    // offset: 30 - 40 + 7 = -3.
    EXPECT_EQ(holder->clicks[0].y, 30 - 40 + 7);
}

TEST_F(RepeaterTest, AnItemWithoutHooksMeasuresLikeABoxAndItsHooksReplaceIt) {
    TPDAUIEngineElementBox box;
    auto* plainBox = new TPDAUIEngineElementBox;
    auto* item = new TPDAUIEngineElementRepeaterItem;
    // Both get the same padding and the same child, so any difference in height could only come
    // from the item's own class.
    for (TPDAUIEngineElementBox* b : {plainBox, static_cast<TPDAUIEngineElementBox*>(item)}) {
        page.AddChild(b);
        b->SetAttribute("paddingTop", "3");
        b->AddChild(new boxtest::SizedElement(50, 17));
    }
    EXPECT_EQ(item->GetPreferredHeight(100), plainBox->GetPreferredHeight(100));
    // The height written here counts because the hook returns true: a width of 100 gives 50,
    // whatever the child and the padding would need.
    item->measureHook = [](void*, TPDAUIEngineElementRepeaterItem*, int width, int& height) {
        height = width / 2;
        return true;
    };
    // The height for width 100 has been asked for already, so without this the remembered answer
    // could come back and the hook would not be called.
    item->ClearSizeCache();
    EXPECT_EQ(item->GetPreferredHeight(100), 50);
    // Static, because the lambda below captures nothing and can still reach it.
    static int painted = 0;
    item->paintHook = [](void*, TPDAUIEngineElementRepeaterItem*, IDC&, int, int, int, int, int) { ++painted; };
    Canvas canvas(120, 60);
    item->Paint(canvas.device.dc, 0, 0);
    EXPECT_EQ(painted, 1);
}

TEST_F(RepeaterTest, TenThousandItemsLayOutAndPaint) {
    auto* repeater = MakeRepeater(page, 10000, 10);
    Canvas canvas(220, 120);
    repeater->Paint(canvas.device.dc, 0, 0);
    // The list is 100000 pixels high in a view of 100. It is painted once at the top and once at
    // the end, so both ends of the list go through layout and drawing.
    repeater->ScrollToEnd();
    repeater->Paint(canvas.device.dc, 0, 0);
    ASSERT_NE(repeater->scrollBar, nullptr);
    EXPECT_GT(repeater->scrollBar->position, 0.0f);
}

} // namespace
