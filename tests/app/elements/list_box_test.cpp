// The list box: attributes and list scale, item height, grid columns and cells, the scroll bar's lengths,
// EnsureItemVisible, pointer gestures, keys, paint hooks, and bad input (a selected index past the items,
// zero and negative scales, huge cells, many items) handled without a crash or a division by zero.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/elements/button.h"
#include "app/elements/list_box.h"
#include "app/uiengine/text/font_manager.h"
#include "tests/app/elements/widget_fixture.h"

namespace {

using widgettest::WidgetTest;
using Item = TPDAUIEngineElementListBox::TListBoxItem;

constexpr int kEnter = 13;
constexpr int kSpace = 32;
constexpr int kPageDown = 34;
constexpr int kLeft = 37;
constexpr int kUp = 38;
constexpr int kRight = 39;
constexpr int kDown = 40;

// A box that records the keys its children pass on.
class KeyBox : public TPDAUIEngineElementBox {
public:
    // Leaves the key unhandled and does not call the base class. Releases are not recorded, so one
    // Key() call, a press and a release, adds at most one entry.
    void OnKeyDown(int key, bool& handled, bool&) override {
        keys.push_back(key);
        handled = false;
    }
    std::vector<int> keys;
};

class ListBoxTest : public WidgetTest {
protected:
    // A list of n items ("Item 0" ...) with the attributes, placed at (x, y, w, h) and laid out.
    TPDAUIEngineElementListBox* MakeList(int n, std::initializer_list<std::pair<const char*, const char*>> attributes,
                                         int x = 0, int y = 0, int w = 200, int h = 100) {
        // Built by hand instead of with Make, so that the attributes and items are in place before
        // SetBounds runs the first layout. Tests may therefore read itemHeight and RowHeight()
        // straight away, but anything they change afterwards needs a new SetBounds or a paint to
        // take effect.
        auto* list = new TPDAUIEngineElementListBox;
        for (const auto& a : attributes)
            list->SetAttribute(a.first, a.second);
        for (int i = 0; i < n; ++i) {
            auto* item = new Item(i);
            item->label = ("Item " + std::to_string(i)).c_str();
            list->items.Inserta(item);
        }
        page.AddChild(list);
        list->SetBounds(x, y, w, h);
        return list;
    }
    // Uses the list's own font, so expected heights follow the font in use instead of a fixed
    // number of pixels.
    int TextHeightA(TPDAUIEngineElementListBox& list) { return engine.MeasureText(list.font, DString("A"), 100, 0).cy; }
    void PaintList(TPDAUIEngineElementListBox& list) {
        // The list paints at its own position on the page, so the canvas must reach past its right
        // and bottom edges, not just cover its size.
        widgettest::Canvas canvas(list.left + list.width + 1, list.top + list.height + 1);
        list.Paint(canvas.device.dc, 0, 0);
    }
    void Key(TPDAUIEngineElement& e, int key) {
        bool handled = false, suppressed = false;
        e.OnKeyDown(key, handled, suppressed);
        // Cleared between the two calls so that the answer to the press is not taken for an answer
        // to the release.
        handled = suppressed = false;
        e.OnKeyUp(key, handled, suppressed);
    }
    void Tap(TPDAUIEngineElement& e, int x, int y) {
        e.OnMouseDown(x, y, 0, 0, 0);
        bool handled = false;
        e.OnMouseUp(x, y, 0, handled);
    }
};

// ---- Setup and layout

TEST_F(ListBoxTest, AboveScaleOneAndAHalfEveryAttributeForcesListScaleAndOnlyScrollNamesReachTheBar) {
    // 1.6 lies above the limit of 1.5, where each SetAttribute call puts listScale back to 1.5
    // before the attribute itself is applied. That is why setting listScale to 2 still reads 2 at
    // once, and the next attribute, whatever it is about, brings 1.5 back.
    engine.skin.scale = 1.6f;
    TPDAUIEngineElementListBox list;
    list.SetAttribute("listScale", "2");
    EXPECT_FLOAT_EQ(list.listScale, 2.0f);
    list.SetAttribute("showImage", "true");
    EXPECT_FLOAT_EQ(list.listScale, 1.5f);
    // The minimum item width is scaled by the forced factor.
    list.SetAttribute("minimumItemWidth", "10");
    // 10 * 1.5 = 15: the width is scaled at the moment it is set.
    EXPECT_EQ(list.minimumItemWidth, 15);

    list.SetAttribute("scrollmode", "iscroll");
    EXPECT_EQ(list.scrollBar.mode, kScrollModeIScroll);
    // The name does not start with "scroll", so the bar never sees it and keeps its value of 1,
    // while scrollTrackVisible below does get through.
    list.SetAttribute("autoScroll", "false");
    EXPECT_EQ(list.scrollBar.autoScroll, 1);
    list.SetAttribute("scrollTrackVisible", "false");
    EXPECT_EQ(list.scrollBar.trackVisible, 0);
}

TEST_F(ListBoxTest, ItemHeightComesFromTextMarginsAndPaddingsWithinTheMinimum) {
    auto* list = MakeList(3, {{"marginItem", "1"}, {"paddingItem", "2"}, {"showDescription", "true"}});
    const int a = TextHeightA(*list);
    // Two text rows, for label and description, plus the margin of 1 above and below, the padding
    // of 2 on both sides and 2 more: 2 * a + 8 in total.
    EXPECT_EQ(list->itemHeight, 1 + 2 * a + 1 + 2 + 2 + 2);

    list->SetAttribute("minimumItemHeight", "80");
    // The item height is worked out during layout, so a changed attribute shows after the next
    // SetBounds.
    list->SetBounds(0, 0, 200, 100);
    EXPECT_EQ(list->itemHeight, 80);

    list->SetAttribute("listScale", "0.5");
    list->SetBounds(0, 0, 200, 100);
    // 80 * 0.5 = 40. The minimum height was set before the scale, so it is stored unscaled and
    // multiplied at layout, unlike the minimum width, which is scaled when set.
    EXPECT_EQ(list->itemHeight, 40);
}

TEST_F(ListBoxTest, GridColumnsFollowTheMinimumItemWidthAndNeverDropBelowOne) {
    auto* list = MakeList(8, {{"minimumItemWidth", "50"}});
    EXPECT_TRUE(list->IsGrid());
    EXPECT_EQ(list->Columns(200), 4);
    // 30 / 50 is 0 in whole numbers and is raised to 1, since rows are found by dividing by the
    // column count.
    EXPECT_EQ(list->Columns(30), 1);
    PaintList(*list);
    // Four cells of 50 in a row, the fifth item on the second row.
    EXPECT_EQ(list->items[1]->itemRect.left, 50);
    EXPECT_EQ(list->items[4]->itemRect.left, 0);
    // Index 4 with 4 columns gives row 1, column 0.
    EXPECT_EQ(list->items[4]->itemRect.top, list->RowHeight());
}

TEST_F(ListBoxTest, AnItemWithItsOwnHeightStacksTheFollowingRows) {
    auto* list = MakeList(5, {{"minimumItemWidth", "60"}}, 0, 0, 180, 400);
    ASSERT_EQ(list->Columns(180), 3);
    // Set after the layout; the paint below picks it up because it works out the item rectangles
    // anew.
    list->items[1]->height = 40;
    PaintList(*list);
    const int h = list->itemHeight;
    // Before the tall item the rows; from it on the sum of the heights before each item.
    EXPECT_EQ(list->items[0]->itemRect.top, 0);
    EXPECT_EQ(list->items[1]->itemRect.top, h);
    EXPECT_EQ(list->items[1]->itemRect.Height(), 40);
    EXPECT_EQ(list->items[2]->itemRect.top, h + 40);
    EXPECT_EQ(list->items[3]->itemRect.top, h + 40 + h);
    EXPECT_EQ(list->items[3]->itemRect.left, 0);
    // The column still follows from the index, 4 % 3 = 1 and so 60 pixels, although the top no
    // longer follows from the row.
    EXPECT_EQ(list->items[4]->itemRect.left, 60);
}

TEST_F(ListBoxTest, InvisibleItemsKeepTheirSlotInAStripButLeaveNoGapInAColumn) {
    auto* strip = MakeList(3, {{"showHorizontal", "true"}, {"itemWidth", "50"}});
    strip->items[1]->visible = false;
    PaintList(*strip);
    // Two slots of 50 come before item 2, the hidden one included.
    EXPECT_EQ(strip->items[2]->itemRect.left, 100);

    auto* column = MakeList(3, {});
    column->items[1]->visible = false;
    PaintList(*column);
    EXPECT_EQ(column->items[2]->itemRect.top, column->RowHeight());
    EXPECT_EQ(column->CountVisibleItems(), 2);
    // The visible index counts the shown items before this one. A hidden item and an index past
    // the end both give -1, so callers must check for it before using the result as a row.
    EXPECT_EQ(column->VisibleIndexOf(2), 1);
    EXPECT_EQ(column->VisibleIndexOf(1), -1);
    EXPECT_EQ(column->VisibleIndexOf(3), -1);
}

TEST_F(ListBoxTest, ContentEqualToTheViewHidesTheScrollBar) {
    auto* list = MakeList(4, {});
    const int content = 4 * list->RowHeight();
    list->SetBounds(0, 0, 200, content);
    EXPECT_EQ(list->scrollBar.contentHeight, content);
    EXPECT_FALSE(list->scrollBar.visible);
    // One pixel less than the content is enough to bring the bar back, which pins the comparison
    // at strictly greater.
    list->SetBounds(0, 0, 200, content - 1);
    EXPECT_TRUE(list->scrollBar.visible);
    EXPECT_EQ(list->scrollBar.lineStep, list->RowHeight());
}

TEST_F(ListBoxTest, EnsureItemVisibleOfTheLastItemScrollsToTheEndAndOfTheFirstToTheTop) {
    auto* list = MakeList(20, {});
    list->EnsureItemVisible(19);
    // The furthest position is the content height less the view height, where the last item
    // touches the bottom edge.
    EXPECT_FLOAT_EQ(list->scrollBar.position, float(list->scrollBar.contentHeight - list->height));
    list->EnsureItemVisible(0);
    EXPECT_FLOAT_EQ(list->scrollBar.position, 0.0f);
    list->EnsureItemVisible(10);
    const float p = list->scrollBar.position;
    const int top = 10 * list->RowHeight();
    // Any position that shows the whole item will do, so the test gives bounds: the view starts at
    // or above the item and ends at or below it.
    EXPECT_LE(p, float(top));
    EXPECT_GE(p + float(list->height), float(top + list->itemHeight));
}

TEST_F(ListBoxTest, AZundaSkinIndentsByATenthOfTheItemHeight) {
    auto* list = MakeList(2, {{"minimumItemHeight", "40"}});
    PaintList(*list);
    EXPECT_EQ(list->indentStep, 20);
    engine.skin.title = "zunda";
    PaintList(*list);
    // 40 / 10 = 4, against 40 / 2 = 20 before. The step is worked out while painting, so the new
    // title counts without another layout.
    EXPECT_EQ(list->indentStep, 4);
    engine.skin.title = "";
}

// ---- Pointer

TEST_F(ListBoxTest, APressSelectsWithSoundOnceAndTheReleaseRaisesTheCommandAtScreenCoordinates) {
    auto* list = MakeList(4, {{"onSelectedIndexChangedCommand", "changed"}, {"onCommand", "open"}}, 10, 20);
    list->onCommandSound = "soundClick";
    // Pointer coordinates count from the list's own corner, so its place at (10, 20) on the page
    // is not added here.
    const int y = list->RowHeight() + 3; // on item 1
    list->OnMouseDown(30, y, 0, 0, 0);
    EXPECT_EQ(list->selectedIndex, 1);
    EXPECT_TRUE(list->pressed);
    bool handled = false;
    list->OnMouseUp(30, y, 0, handled);
    EXPECT_FALSE(list->pressed);
    ASSERT_EQ(Names(), (std::vector<std::string>{"changed", "open"}));
    // The gesture raises two commands but plays one sound. The press below must play it again, so
    // whatever holds back the second sound may not outlive the release.
    EXPECT_EQ(engine.sounds, (std::vector<std::string>{"soundClick"}));
    // The next gesture plays its sound again.
    list->OnMouseDown(30, y, 0, 0, 0);
    EXPECT_EQ(engine.sounds.size(), 2u);
}

TEST_F(ListBoxTest, AReleaseOverAnotherItemRaisesNothing) {
    auto* list = MakeList(4, {{"onCommand", "open"}});
    list->OnMouseDown(30, 3, 0, 0, 0);
    bool handled = false;
    // The press was on item 0 and this release is on item 2. A command needs both on the same
    // item.
    list->OnMouseUp(30, 2 * list->RowHeight() + 3, 0, handled);
    EXPECT_TRUE(Names().empty());
}

TEST_F(ListBoxTest, AReleaseInTheCheckZoneRaisesOnlyTheCheckCommand) {
    auto* list =
        MakeList(3, {{"onCommand", "open"}, {"onSelectedCheckedUncheckedCommand", "toggle"}, {"showCheckBox", "true"}});
    // The check zone is as wide as the indent step, which has no value for this list until it has
    // been painted. Without this the tap at x = 5 would be judged against a step not yet worked
    // out.
    PaintList(*list); // the indent step
    Tap(*list, 5, 3);
    EXPECT_EQ(Names(), (std::vector<std::string>{"toggle"}));
    page.commands.clear();
    Tap(*list, 150, 3);
    EXPECT_EQ(Names(), (std::vector<std::string>{"open"}));
    // The list never checks the item itself.
    EXPECT_FALSE(list->items[0]->checked);
}

TEST_F(ListBoxTest, AReleaseOnTheItemImageRaisesTheImageCommand) {
    auto* list = MakeList(3, {{"onCommand", "open"}});
    // Set by hand, and not followed by a paint, which works out the item geometry again. The tap
    // at x = 5 falls within its 20 pixels and raises the fixed image command in place of "open".
    list->items[0]->imageRect = TRectIG(0, 0, 20, list->itemHeight);
    Tap(*list, 5, 3);
    EXPECT_EQ(Names(), (std::vector<std::string>{"listBoxElementImageSelected"}));
}

TEST_F(ListBoxTest, ADragOfSixteenPixelsCancelsThePressedLookAndFifteenDoesNot) {
    auto* list = MakeList(3, {});
    list->OnMouseDown(30, 5, 0, 0, 0);
    // From y = 5 to 20 is 15 pixels, one short of a drag.
    list->OnMouseMove(30, 20, 0, 0, 0);
    EXPECT_TRUE(list->pressed);
    EXPECT_FALSE(list->dragged);
    // From x = 30 to 46 is 16 pixels, counted from the press. Sideways movement counts here, and
    // the tap test below covers vertical movement.
    list->OnMouseMove(46, 5, 0, 0, 0);
    EXPECT_FALSE(list->pressed);
    EXPECT_TRUE(list->dragged);
}

TEST_F(ListBoxTest, AKineticTapRaisesOkSingleClickForRefreshButtonsAndADragDoesNot) {
    auto* list = MakeList(3, {{"scrollmode", "iscroll"},
                              {"onSelectedIndexChangedCommand", "refreshbuttons"},
                              {"raiseCommandOnMouseDown", "false"}});
    // The rest relies on kinetic scrolling, so the test stops here if the requested mode was not
    // taken up.
    ASSERT_EQ(list->scrollBar.effectiveMode, kScrollModeIScroll);
    Tap(*list, 30, list->RowHeight() + 2);
    EXPECT_EQ(list->selectedIndex, 1);
    // For "refreshbuttons" the list raises this other command in place of the configured name, and
    // just once for the tap.
    EXPECT_EQ(Names(), (std::vector<std::string>{"oksingleclick"}));
    page.commands.clear();
    list->OnMouseDown(30, 2, 0, 0, 0);
    // 16 pixels down makes this a drag, so the release must neither count as a tap nor raise a
    // command.
    list->OnMouseMove(30, 18, 0, 0, 0);
    bool handled = false;
    list->OnMouseUp(30, 18, 0, handled);
    EXPECT_TRUE(Names().empty());
}

TEST_F(ListBoxTest, ALongPressSelectsTheItemThenRaisesTheContextCommand) {
    auto* list = MakeList(3, {{"onContextMenuCommand", "menu"}});
    bool handled = false;
    list->OnContextMenu(30, 2 * list->RowHeight() + 2, handled);
    EXPECT_TRUE(handled);
    // The selection has to move first, so that whoever handles the menu command finds the item
    // under the pointer selected.
    EXPECT_EQ(list->selectedIndex, 2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"menu"}));
}

// ---- Keys

TEST_F(ListBoxTest, UpAndDownWrapAroundTheEnabledVisibleItems) {
    auto* list = MakeList(5, {{"onSelectedIndexChangedCommand", "changed"}});
    // The last item is disabled, so Up from item 0 wraps past it to 3. Down from 3 does not wrap:
    // with nothing enabled below, the selection stays and no command is raised. Wrapping down
    // happens from the last index itself, as from 4 to 0.
    list->items[4]->enabled = false;
    list->selectedIndex = 0;
    Key(*list, kUp);
    EXPECT_EQ(list->selectedIndex, 3);
    Key(*list, kDown);
    EXPECT_EQ(list->selectedIndex, 3); // 4 is disabled: nothing further, the focus moves on instead
    list->selectedIndex = 4;
    Key(*list, kDown);
    EXPECT_EQ(list->selectedIndex, 0);
    Key(*list, kDown);
    EXPECT_EQ(list->selectedIndex, 1);
    // Three changes made by keys: 0 to 3, 4 to 0 and 0 to 1. Assigning selectedIndex directly
    // raises nothing.
    EXPECT_EQ(Names(), (std::vector<std::string>(3, "changed")));
}

TEST_F(ListBoxTest, PageDownWithoutSelectionScrollsToTheTopAndRaisesTheCommand) {
    auto* list = MakeList(30, {{"onSelectedIndexChangedCommand", "changed"}});
    list->scrollBar.position = 50.0f;
    Key(*list, kPageDown);
    // With no selection the key does not pick an item, yet the command is still raised.
    EXPECT_EQ(list->selectedIndex, -1);
    EXPECT_FLOAT_EQ(list->scrollBar.position, 0.0f);
    EXPECT_EQ(Names(), (std::vector<std::string>{"changed"}));
    list->selectedIndex = 0;
    Key(*list, kPageDown);
    const int rowsPerPage = list->height / list->RowHeight();
    // The first page down goes to the last row that fits, not one page further: with rows of 20 in
    // a view of 100, five fit and item 4 is selected.
    EXPECT_EQ(list->selectedIndex, rowsPerPage - 1);
}

TEST_F(ListBoxTest, LeftAndRightStepThroughAGridAndHandTheFocusOnAtItsEdge) {
    // The buttons are made before and after the list because focus moves in the order in which the
    // elements joined the page.
    auto* before = Make<TPDAUIEngineElementButton>({{"id", "before"}}, 0, 200, 50, 20);
    auto* list = MakeList(4, {{"minimumItemWidth", "50"}});
    auto* after = Make<TPDAUIEngineElementButton>({{"id", "after"}}, 0, 230, 50, 20);
    before->isFocusable = after->isFocusable = 1;
    // The focus has to be on the list first, since handing it on means moving from the focused
    // element to its neighbour.
    page.SetFocus(list, true);
    list->selectedIndex = 0;
    Key(*list, kRight);
    EXPECT_EQ(list->selectedIndex, 1);
    list->selectedIndex = 3;
    Key(*list, kRight);
    EXPECT_EQ(list->selectedIndex, 3);
    EXPECT_EQ(page.focused, after);
    page.SetFocus(list, true);
    list->selectedIndex = 0;
    Key(*list, kLeft);
    EXPECT_EQ(page.focused, before);

    // A single column lets Left and Right go to the parent.
    auto* box = new KeyBox;
    page.AddChild(box);
    auto* single = new TPDAUIEngineElementListBox;
    // One item, so that the key is passed on because of the single column and not because the list
    // is empty, a case with its own test below.
    single->items.Inserta(new Item(0));
    box->AddChild(single);
    single->SetBounds(0, 0, 100, 50);
    Key(*single, kLeft);
    EXPECT_EQ(box->keys, std::vector<int>{kLeft});
}

TEST_F(ListBoxTest, SpaceOnAnItemWithoutCheckBoxRaisesOnCommandAndOnACheckedItemTheCheckCommand) {
    auto* list = MakeList(3, {{"onCommand", "open"}, {"onSelectedCheckedUncheckedCommand", "toggle"}});
    list->selectedIndex = 1;
    Key(*list, kSpace);
    // Marking the item as checked is enough to turn Space into the check command, even with no
    // check box shown. Enter ignores the mark and raises onCommand.
    list->items[1]->checked = true;
    Key(*list, kSpace);
    Key(*list, kEnter);
    EXPECT_EQ(Names(), (std::vector<std::string>{"open", "toggle", "open"}));
}

TEST_F(ListBoxTest, AnEmptyListPassesEveryKeyOn) {
    auto* box = new KeyBox;
    page.AddChild(box);
    auto* list = new TPDAUIEngineElementListBox;
    // Gives Enter and Space something to raise, so the empty list of commands at the end shows
    // that they were held back for want of an item.
    list->SetAttribute("onCommand", "open");
    box->AddChild(list);
    list->SetBounds(0, 0, 100, 50);
    for (int key : {kUp, kDown, kLeft, kRight, kPageDown, kEnter, kSpace})
        Key(*list, key);
    EXPECT_EQ(box->keys, (std::vector<int>{kUp, kDown, kLeft, kRight, kPageDown, kEnter, kSpace}));
    EXPECT_TRUE(Names().empty());
}

// ---- Paint hooks

struct HookCall {
    int phase;
    int index;
    bool selected;
};
// Global because the hooks are plain function pointers and cannot capture the test. It outlives a
// test, so the user has to clear it first.
std::vector<HookCall> gHookCalls;

int RecordHook(void*, IDC&, const TRectIG&, int phase, int index, bool selected, bool, bool, bool, TFontIG*) {
    gHookCalls.push_back({phase, index, selected});
    // A result other than 0 means that the hook has drawn the item itself; the list then skips its
    // own label and the item's description as well.
    return phase == 0 && index == 1 ? 1 : 0; // item 1 draws its own label
}

TEST_F(ListBoxTest, TheLabelDescriptionAndOverlayHooksAreCalledWithTheirPhases) {
    gHookCalls.clear();
    auto* list = MakeList(2, {{"showDescription", "true"}});
    // One function serves all three hooks, so the calls are told apart by phase and index. Item 0
    // gets phases 0 and 1, item 1 gets phase 0 alone, and the overlay comes last with index -1:
    // four calls.
    list->labelHook = list->descriptionHook = list->overlayHook = &RecordHook;
    list->selectedIndex = 0;
    engine.draws.clear();
    PaintList(*list);
    ASSERT_EQ(gHookCalls.size(), 4u);
    EXPECT_EQ(gHookCalls[0].phase, 0);
    EXPECT_TRUE(gHookCalls[0].selected);
    EXPECT_EQ(gHookCalls[1].phase, 1);
    EXPECT_EQ(gHookCalls[1].index, 0);
    EXPECT_EQ(gHookCalls[2].index, 1); // its label hook answered: no description hook for item 1
    EXPECT_EQ(gHookCalls[3].index, -1);
    // Item 0's label and description were drawn by the list; item 1 drew nothing of its own.
    ASSERT_EQ(engine.draws.size(), 2u);
    EXPECT_EQ(engine.draws[0].text, "Item 0");
}

// ---- Bad input

TEST_F(ListBoxTest, ASelectedIndexPastTheItemsCountsAsNoSelection) {
    auto* list = MakeList(3, {{"onCommand", "open"}, {"onSelectedIndexChangedCommand", "changed"}});
    // Written straight into the field, which does not check the range, so each reader of
    // selectedIndex has to treat 10 of 3 items as none.
    list->selectedIndex = 10;
    PaintList(*list);
    for (int key : {kSpace, kEnter, kUp, kPageDown})
        Key(*list, key);
    Tap(*list, 30, 3);
    EXPECT_EQ(list->selectedIndex, 0);
    list->selectedIndex = 10;
    Key(*list, kDown);
    // Down starts from item 0 when nothing valid is selected, so it lands on 1, not on 0.
    EXPECT_EQ(list->selectedIndex, 1); // from the first item, as with no selection
}

TEST_F(ListBoxTest, ZeroAndNegativeScalesAndHugeCellsNeitherDivideByZeroNorOverflow) {
    for (const char* scale : {"0", "-2", "nan"}) {
        SCOPED_TRACE(scale);
        auto* list = MakeList(5, {{"listScale", scale}, {"onSelectedIndexChangedCommand", "changed"}});
        // Paging divides the view height by the row height, so it must stay at 1 or more whatever
        // the scale, including "nan", for which every ordinary comparison is false.
        EXPECT_GE(list->RowHeight(), 1);
        list->selectedIndex = 2;
        list->EnsureItemVisible(4);
        Key(*list, kPageDown);
        Key(*list, 33);
        PaintList(*list);
    }
    // Three cells of this width make 3,000,000,000, more than a 32-bit int can hold, so the column
    // count and the cell positions must not be worked out by adding up such widths.
    auto* wide = MakeList(5, {{"minimumItemWidth", "1000000000"}});
    EXPECT_EQ(wide->Columns(wide->width), 1);
    PaintList(*wide);
    // Neither the minimum nor the font gives the rows any height. No value is checked here;
    // getting through the scroll and the page key is the test.
    auto* zero = MakeList(5, {{"minimumItemHeight", "0"}, {"fontSize", "0"}});
    zero->EnsureItemVisible(4);
    Key(*zero, kPageDown);
}

TEST_F(ListBoxTest, AHundredThousandItemsOfOnePixelLayOutPaintAndScroll) {
    auto* list = new TPDAUIEngineElementListBox;
    list->SetAttribute("minimumItemHeight", "1");
    list->SetAttribute("listScale", "0.01");
    list->items.Reserve(100000); // the vector grows by 10 slots at a time
    for (int i = 0; i < 100000; ++i) {
        auto* item = new Item(i);
        // A height of its own sends each item through the summed layout. Adding up all earlier
        // heights again for every item would take about 5,000,000,000 additions for 100,000 items,
        // so a slow layout shows here as a test that hardly ends.
        item->height = 1;
        list->items.Inserta(item);
    }
    page.AddChild(list);
    list->SetBounds(0, 0, 200, 300);
    list->EnsureItemVisible(99999);
    // Far from the end that was just scrolled to, so the key has to work on an item outside the
    // view.
    list->selectedIndex = 50000;
    Key(*list, kDown);
    PaintList(*list);
    EXPECT_EQ(list->selectedIndex, 50001);
    EXPECT_TRUE(list->scrollBar.visible);
}

} // namespace
