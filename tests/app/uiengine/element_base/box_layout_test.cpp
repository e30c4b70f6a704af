// Tests of the box layouts and their measuring, as tables of boxes with children of fixed preferred size and
// the bounds each child must get; then layouts of bad values and very many children, which must neither
// crash nor divide by zero.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/uiengine/element_base/box_fixture.h"
#include "app/uiengine/element_base/size_units.h"
#include "app/uiengine/skin/skin_settings.h"

namespace {

using boxtest::BoxTest;
using boxtest::SizedElement;
using Attributes = std::vector<std::pair<const char*, const char*>>;

constexpr int kAny = INT_MIN; // a value the case does not check

// A child's preferred size and the attributes Check gives it once it is already in the box.
struct ChildSpec {
    int w, h;
    Attributes attributes;
};

// Where a child must end up. Since Check puts the box at 0,0, these numbers read the same whether
// taken from the box's corner or from the page's.
struct Bounds {
    int left, top, width, height;
};

// One row of a table: a box, its children and the outcome. The expected list holds one entry for
// each child in child-list order, so an invisible child needs its entry too. W and H are the outer
// size of the box, paddings included.
struct LayoutCase {
    const char* name;
    Attributes box;
    bool rtl;
    int W, H;
    std::vector<ChildSpec> children;
    std::vector<Bounds> expected;
};

class LayoutTest : public BoxTest {
protected:
    // Check leaves the direction as its last case set it, so it is put back to left to right here.
    void TearDown() override { engine.skin.rtl = 0; }

    // Builds a new box and its children from one row, lays it out once and compares the fields of
    // each child with the row. The boxes stay in the fixture's owned list until the test ends, so
    // a case never sees the children of an earlier one.
    void Check(const LayoutCase& c) {
        SCOPED_TRACE(c.name);
        // Set for each row, also when false, so a right to left row does not leak into the next.
        // It must come before SetBounds, which reads the direction when it places the children.
        engine.skin.rtl = c.rtl;
        TPDAUIEngineElementBox* box = MakeBox();
        for (const auto& a : c.box)
            box->SetAttribute(a.first, a.second);
        for (const ChildSpec& s : c.children) {
            SizedElement* child = AddSized(box, s.w, s.h);
            for (const auto& a : s.attributes)
                child->SetAttribute(a.first, a.second);
        }
        // This call gives the children the bounds read below, so it comes after the last attribute
        // of the box and of the children is set.
        box->SetBounds(0, 0, c.W, c.H);
        // The loop below uses one index for both lists, so a row with unequal lengths must stop
        // here. The assertion returns from Check only, and the remaining rows of the table still
        // run.
        ASSERT_EQ(c.expected.size(), c.children.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            SCOPED_TRACE("child " + std::to_string(i));
            const Bounds& e = c.expected[i];
            const TPDAUIEngineElement* child = box->ChildAt(int(i));
            // The four sides are tested one by one so that a row can leave out a side that is not
            // its subject, often the size across the direction of the layout.
            if (e.left != kAny) {
                EXPECT_EQ(child->left, e.left);
            }
            if (e.top != kAny) {
                EXPECT_EQ(child->top, e.top);
            }
            if (e.width != kAny) {
                EXPECT_EQ(child->width, e.width);
            }
            if (e.height != kAny) {
                EXPECT_EQ(child->height, e.height);
            }
        }
    }
};

// Vertical sums: two children of 30 in 100 leave 40 spare, so the flex child is 30 + 40 = 70 high.
// With flex 1 and 2 in 150 the spare 90 makes three shares of 30, yet each child takes one share,
// 60 and 60, and 30 stays unused. Two of 80 in 100 are 60 too high, so the first shrinks to 20.
// With a minimum of 50 that 20 is refused outright: the child keeps 80, not 50, and the second
// runs past the box. End alignment gives 100 - 5 - 3 - 20 = 72.
TEST_F(LayoutTest, VerticalAndHorizontalFamilies) {
    // Spaced and horizontal sums: three children of 20 in 100 leave 40 for two gaps, so they start
    // at 0, 40 and 80; one child has no gap to divide by. Three of 30 squeezed into 50 get 50 / 3
    // = 16 each, and the last sits against the far edge at 50 - 16 = 34, so the 2 pixels left over
    // fall before it. Packing at the end keeps the order of the children, 40 then 70, while
    // HorizontalInverted puts the last child first, 0 for the second and 20 for the first.
    const LayoutCase cases[] = {
        {"flex child takes the spare height",
         {},
         false,
         100,
         100,
         {{30, 30, {}}, {30, 30, {{"flex", "1"}}}},
         {{0, 0, 100, 30}, {0, 30, 100, 70}}},
        {"inner padding between children",
         {{"paddingInner", "10"}},
         false,
         100,
         100,
         {{30, 30, {}}, {30, 30, {{"flex", "1"}}}},
         {{0, 0, kAny, 30}, {0, 40, kAny, 60}}},
        {"each flex child gets one share",
         {},
         false,
         100,
         150,
         {{30, 30, {{"flex", "1"}}}, {30, 30, {{"flex", "2"}}}},
         {{0, 0, kAny, 60}, {0, 60, kAny, 60}}},
        {"overflow shrinks the first child",
         {{"overflowY", "FlexFirstChild"}},
         false,
         100,
         100,
         {{30, 80, {}}, {30, 80, {}}},
         {{0, 0, kAny, 20}, {0, 20, kAny, 80}}},
        {"a minimum height stops the shrinking",
         {{"overflowY", "FlexFirstChild"}},
         false,
         100,
         100,
         {{30, 80, {{"minimumHeight", "50"}}}, {30, 80, {}}},
         {{0, 0, kAny, 80}, {0, 80, kAny, 80}}},
        {"underflow grows the last child",
         {{"underflowY", "FlexLastChild"}},
         false,
         100,
         100,
         {{30, 30, {}}, {30, 30, {}}},
         {{0, 0, kAny, 30}, {0, 30, kAny, 70}}},
        {"vertical pack center", {{"pack", "Center"}}, false, 100, 100, {{30, 30, {}}}, {{0, 35, kAny, 30}}},
        {"vertical pack end", {{"pack", "End"}}, false, 100, 100, {{30, 30, {}}}, {{0, 70, kAny, 30}}},
        {"vertical end alignment",
         {{"align", "End"}, {"paddingLeft", "5"}, {"paddingRight", "5"}},
         false,
         100,
         100,
         {{20, 30, {{"marginRight", "3"}}}},
         {{72, 0, 20, 30}}},
        {"vertical center alignment", {{"align", "Center"}}, false, 100, 100, {{20, 30, {}}}, {{40, 0, 20, 30}}},
        {"vertical auto alignment with right to left",
         {{"align", "Auto"}},
         true,
         100,
         100,
         {{20, 30, {}}},
         {{80, 0, 20, 30}}},
        {"invisible children take no space",
         {},
         false,
         100,
         100,
         {{30, 30, {}}, {30, 30, {{"visible", "false"}}}, {30, 30, {}}},
         {{0, 0, kAny, 30}, {0, 0, 0, 0}, {0, 30, kAny, 30}}},
        {"vertical spaced",
         {{"layout", "VerticalSpaced"}},
         false,
         100,
         100,
         {{30, 20, {}}, {30, 20, {}}, {30, 20, {}}},
         {{0, 0, kAny, 20}, {0, 40, kAny, 20}, {0, 80, kAny, 20}}},
        {"vertical spaced with one child",
         {{"layout", "VerticalSpaced"}},
         false,
         100,
         100,
         {{30, 20, {}}},
         {{0, 0, kAny, 20}}},
        {"horizontal pack center",
         {{"layout", "Horizontal"}, {"pack", "Center"}},
         false,
         100,
         50,
         {{30, 10, {}}, {30, 10, {}}},
         {{20, 0, 30, 50}, {50, 0, 30, 50}}},
        {"horizontal pack end",
         {{"layout", "Horizontal"}, {"pack", "End"}},
         false,
         100,
         50,
         {{30, 10, {}}, {30, 10, {}}},
         {{40, 0, 30, kAny}, {70, 0, 30, kAny}}},
        {"horizontal pack auto right to left",
         {{"layout", "Horizontal"}, {"pack", "Auto"}},
         true,
         100,
         50,
         {{30, 10, {}}, {30, 10, {}}},
         {{40, 0, 30, kAny}, {70, 0, 30, kAny}}},
        {"horizontal pack auto left to right",
         {{"layout", "Horizontal"}, {"pack", "Auto"}},
         false,
         100,
         50,
         {{30, 10, {}}, {30, 10, {}}},
         {{0, 0, 30, kAny}, {30, 0, 30, kAny}}},
        {"horizontal flex",
         {{"layout", "Horizontal"}},
         false,
         100,
         50,
         {{30, 10, {{"flex", "1"}}}, {30, 10, {}}},
         {{0, 0, 70, kAny}, {70, 0, 30, kAny}}},
        {"horizontal end alignment",
         {{"layout", "Horizontal"}, {"align", "End"}},
         false,
         100,
         50,
         {{30, 10, {}}},
         {{0, 40, 30, 10}}},
        {"auto left to right mirrored",
         {{"layout", "HorizontalAutoLeftToRight"}},
         true,
         100,
         50,
         {{30, 10, {}}},
         {{70, 0, 30, kAny}}},
        {"auto left to right unmirrored",
         {{"layout", "HorizontalAutoLeftToRight"}},
         false,
         100,
         50,
         {{30, 10, {}}},
         {{0, 0, 30, kAny}}},
        {"horizontal inverted",
         {{"layout", "HorizontalInverted"}},
         false,
         100,
         50,
         {{30, 10, {}}, {20, 10, {}}},
         {{20, 0, 30, kAny}, {0, 0, 20, kAny}}},
        {"horizontal spaced",
         {{"layout", "HorizontalSpaced"}},
         false,
         100,
         50,
         {{20, 10, {}}, {20, 10, {}}, {20, 10, {}}},
         {{0, 0, 20, kAny}, {40, 0, 20, kAny}, {80, 0, 20, kAny}}},
        {"horizontal spaced squeezed",
         {{"layout", "HorizontalSpaced"}},
         false,
         50,
         50,
         {{30, 10, {}}, {30, 10, {}}, {30, 10, {}}},
         {{0, 0, 16, kAny}, {16, 0, 16, kAny}, {34, 0, 16, kAny}}},
    };
    // The name of the row is in the trace of a failure, so one broken row can be found without
    // stopping the others.
    for (const LayoutCase& c : cases)
        Check(c);
}

// Flow sums: three children of 30 fit in 100, a fourth would reach 120 and wraps. Centred, the
// rows start at (100 - 90) / 2 = 5 and (100 - 60) / 2 = 20. A table of two columns in 101 has
// cells of 50, and the last cell of a row takes the odd pixel, 51. Three skipped cells of a 2 by 2
// table leave the fourth, at 50,50. A child that spans both columns sends the next one to the
// second row.
TEST_F(LayoutTest, GridStackAndCardLayouts) {
    // Shared by both flow rows and the auto grid, so the same five children show how the layouts
    // differ. The auto grid puts them in two columns and three rows of 90 / 3 = 30, and the fifth,
    // alone in its row, takes the full width of 100.
    const std::vector<ChildSpec> five(5, ChildSpec{30, 20, {}});
    // In the card rows, index 7 with three children becomes 2, and the two cards not chosen get
    // empty bounds. CardVertical gives bounds to both of its cards: each starts at top 0 with the
    // full height and is packed to the right by itself, at 100 - 10 = 90 and 100 - 20 = 80.
    const LayoutCase cases[] = {
        {"flow wraps three and two",
         {{"layout", "Flow"}},
         false,
         100,
         100,
         five,
         {{0, 0, 30, 20}, {30, 0, 30, 20}, {60, 0, 30, 20}, {0, 20, 30, 20}, {30, 20, 30, 20}}},
        {"flow centres each row",
         {{"layout", "Flow"}, {"pack", "Center"}},
         false,
         100,
         100,
         five,
         {{5, 0, 30, 20}, {35, 0, 30, 20}, {65, 0, 30, 20}, {20, 20, 30, 20}, {50, 20, 30, 20}}},
        {"absolute keeps its bounds",
         {{"layout", "Absolute"}},
         false,
         200,
         150,
         {{5, 5, {{"left", "10"}, {"top", "20"}, {"width", "30"}, {"height", "40"}}}},
         {{10, 20, 30, 40}}},
        {"stack fills the inner area",
         {{"layout", "Stack"}, {"padding", "5"}},
         false,
         100,
         80,
         {{10, 10, {}}, {20, 20, {}}},
         {{5, 5, 90, 70}, {5, 5, 90, 70}}},
        {"table widens the last cell of a row",
         {{"layout", "Table"}, {"layoutColumns", "2"}, {"layoutRows", "2"}},
         false,
         101,
         100,
         {{1, 1, {}}, {1, 1, {}}, {1, 1, {}}, {1, 1, {}}},
         {{0, 0, 50, 50}, {50, 0, 51, 50}, {0, 50, 50, 50}, {50, 50, 51, 50}}},
        {"table skips cells",
         {{"layout", "Table"}, {"layoutColumns", "2"}, {"layoutRows", "2"}, {"layoutTableSkipCells", "3"}},
         false,
         100,
         100,
         {{1, 1, {}}},
         {{50, 50, 50, 50}}},
        {"table column span",
         {{"layout", "Table"}, {"layoutColumns", "2"}, {"layoutRows", "2"}},
         false,
         100,
         100,
         {{1, 1, {{"colspan", "2"}}}, {1, 1, {}}},
         {{0, 0, 100, 50}, {0, 50, 50, 50}}},
        {"auto grid of five",
         {{"layout", "Auto"}},
         false,
         100,
         90,
         five,
         {{0, 0, 50, 30}, {50, 0, 50, 30}, {0, 30, 50, 30}, {50, 30, 50, 30}, {0, 60, 100, 30}}},
        {"card index is lowered to the last child",
         {{"layout", "CardHorizontal"}, {"layoutCardIndex", "7"}},
         false,
         100,
         60,
         {{10, 10, {}}, {10, 10, {}}, {10, 10, {}}},
         {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 100, 60}}},
        {"card vertical lays out every card",
         {{"layout", "CardVertical"}, {"pack", "End"}},
         false,
         100,
         60,
         {{10, 10, {}}, {20, 10, {}}},
         {{90, 0, 10, 60}, {80, 0, 20, 60}}},
    };
    // Direction is false throughout this table, so the packing and the order of cells are those of
    // left to right.
    for (const LayoutCase& c : cases)
        Check(c);
}

// The Auto layout works out its grid from the number of children and writes it into the same
// fields the column and row attributes set. Two children stand one above the other, five take 2 by
// 3 with one cell to spare, seven take 3 by 3, and an empty box also ends with 3 by 3 rather than
// zeros.
TEST_F(LayoutTest, AutoLayoutStoresItsGrid) {
    struct Case {
        int children, columns, rows;
    } cases[] = {{0, 3, 3}, {1, 1, 1}, {2, 1, 2}, {4, 2, 2}, {5, 2, 3}, {6, 2, 3}, {7, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.children);
        TPDAUIEngineElementBox* box = MakeBox({{"layout", "Auto"}});
        for (int i = 0; i < c.children; ++i)
            AddSized(box, 1, 1);
        // The grid is stored while laying out, so the fields can be read only after this call.
        box->SetBounds(0, 0, 90, 90);
        EXPECT_EQ(box->layoutColumns, c.columns);
        EXPECT_EQ(box->layoutRows, c.rows);
    }
}

// Neither child is hidden by the test itself; the card index alone makes one shown and the other
// not.
TEST_F(LayoutTest, CardIndexDecidesWhichChildIsShown) {
    TPDAUIEngineElementBox* box = MakeBox({{"layout", "CardHorizontal"}, {"layoutCardIndex", "7"}});
    SizedElement* a = AddSized(box, 1, 1);
    SizedElement* c = AddSized(box, 1, 1);
    box->SetBounds(0, 0, 50, 50);
    // The lowered index is written back to the box, not just used for the layout: 7 with two
    // children reads as 1 afterwards.
    EXPECT_EQ(box->layoutCardIndex, 1);
    EXPECT_FALSE(a->IsShownInTree());
    EXPECT_TRUE(c->IsShownInTree());
}

// The parent is never given bounds here: preferred sizes come from the children, paddings and
// limits alone. The argument is the size available in the other direction, which matters where
// children wrap.
TEST_F(LayoutTest, MeasuringAddsPaddingsAndKeepsLimits) {
    TPDAUIEngineElementBox* column = MakeBox({{"paddingTop", "3"}, {"paddingBottom", "4"}, {"paddingInner", "5"}});
    AddSized(column, 40, 10);
    AddSized(column, 60, 20);
    // Inner padding counts once between the two children, so the sum is 42. The width below is
    // that of the widest child, not a sum.
    EXPECT_EQ(column->GetPreferredHeight(100), 3 + 10 + 5 + 20 + 4);
    EXPECT_EQ(column->GetPreferredWidth(100), 60);
    column->SetAttribute("maximumHeight", "30");
    // The sum is still 42, and the maximum cuts it to 30.
    EXPECT_EQ(column->GetPreferredHeight(100), 30);

    TPDAUIEngineElementBox* row = MakeBox({{"layout", "Horizontal"}, {"paddingInner", "2"}});
    AddSized(row, 40, 10);
    AddSized(row, 60, 20);
    // Unlike the column, the row counts the inner padding after each child, the last included:
    // 104, not 102. A change that makes the two agree breaks this line.
    EXPECT_EQ(row->GetPreferredWidth(100), 40 + 2 + 60 + 2);
    EXPECT_EQ(row->GetPreferredHeight(200), 20);

    TPDAUIEngineElementBox* flow = MakeBox({{"layout", "Flow"}});
    for (int i = 0; i < 5; ++i)
        AddSized(flow, 30, 20);
    // In a width of 100 the five children make rows of three and two, and two rows of 20 are 40
    // high.
    EXPECT_EQ(flow->GetPreferredHeight(100), 40);
    // A flow box reports no preferred width of its own, so a parent that relies on it gets 0.
    EXPECT_EQ(flow->GetPreferredWidth(100), 0);
}

// Values from page text that once divided by zero, and sizes far outside the usual.
TEST_F(LayoutTest, BadValuesLayOutWithoutCrashing) {
    // Text that is no number reads as 0, so these are two ways to zero and one negative count.
    // Calls without an expectation after them are here only to return without a crash.
    for (const char* value : {"0", "-3", "abc"}) {
        SCOPED_TRACE(value);
        TPDAUIEngineElementBox* table = MakeBox({{"layout", "Table"}, {"layoutColumns", value}, {"layoutRows", value}});
        SizedElement* child = AddSized(table, 10, 10);
        AddSized(table, 10, 10);
        table->SetBounds(0, 0, 100, 80);
        EXPECT_EQ(child->width, 100); // fewer than one column counts as one
        // The same table is laid out a second time with this flag on, since resizing a cell on
        // overflow takes a path the first layout does not.
        table->layoutTableOnCellOverflowYResizeCell = 1;
        table->SetBounds(0, 0, 100, 80);
        table->GetPreferredHeight(100);
    }
    // No flex child, and flex values that sum to 0: nothing to share out, nothing divided.
    for (const char* layout : {"Vertical", "VerticalSpaced", "Horizontal", "HorizontalSpaced"}) {
        SCOPED_TRACE(layout);
        TPDAUIEngineElementBox* plain = MakeBox({{"layout", layout}});
        // A lone child leaves no gaps between children, the other divisor that could be zero, and
        // it must stay at the start.
        SizedElement* only = AddSized(plain, 30, 30);
        plain->SetBounds(0, 0, 100, 100);
        EXPECT_EQ(only->left, 0);
        EXPECT_EQ(only->top, 0);
        TPDAUIEngineElementBox* box = MakeBox({{"layout", layout}});
        SizedElement* a = AddSized(box, 30, 30, {{"flex", "1"}});
        // 1 and -1 add up to 0 although both children have a flex value, so testing whether a flex
        // child exists is not enough to protect the division.
        SizedElement* b = AddSized(box, 30, 30, {{"flex", "-1"}});
        box->SetBounds(0, 0, 100, 100);
        // How a zero sum is shared out is left open; the sizes must only not turn negative.
        EXPECT_GE(a->width, 0);
        EXPECT_GE(b->height, 0);
    }
    // The middle value reads as 1, because reading stops at the letter, and that is the last valid
    // index of two cards. The other two lie below and far above the range.
    for (const char* index : {"-1", "1e9", "1000000000"}) {
        SCOPED_TRACE(index);
        for (const char* layout : {"CardHorizontal", "CardVertical"}) {
            TPDAUIEngineElementBox* cards = MakeBox({{"layout", layout}, {"layoutCardIndex", index}});
            AddSized(cards, 10, 10);
            AddSized(cards, 10, 10);
            cards->SetBounds(0, 0, 50, 50);
            cards->GetPreferredHeight(50);
            cards->GetPreferredWidth(50);
        }
    }
    // With no children there is no last card to lower the index to, so both layout and measuring
    // must cope with an empty list.
    TPDAUIEngineElementBox* emptyCards = MakeBox({{"layout", "CardHorizontal"}});
    emptyCards->SetBounds(0, 0, 50, 50);
    emptyCards->GetPreferredHeight(50);
    // Spans of 0 and -2 cover less than one cell and 5 is wider than the table's two columns. The
    // second child then has to find a cell after such a span.
    for (const char* span : {"0", "5", "-2"}) {
        SCOPED_TRACE(span);
        TPDAUIEngineElementBox* table = MakeBox({{"layout", "Table"}, {"layoutColumns", "2"}});
        AddSized(table, 10, 10, {{"colspan", span}, {"rowspan", span}});
        AddSized(table, 10, 10);
        table->SetBounds(0, 0, 100, 100);
        table->layoutTableOnCellOverflowYResizeCell = 1;
        table->SetBounds(0, 0, 100, 100);
        table->GetPreferredHeight(100);
    }
    // A negative size is stored as 0, so the layout does not start from a width below zero.
    TPDAUIEngineElementBox* negative = MakeBox({{"layout", "Horizontal"}});
    AddSized(negative, 30, 30);
    negative->SetBounds(0, 0, -10, -10);
    EXPECT_EQ(negative->width, 0);
}

// Paddings at the ends of an int's range beside a border (a page file may hold any value): the measured
// size is their sum held within an int, not a wrapped one.
TEST_F(LayoutTest, MeasuringHugePaddingsAndBordersStaysInRange) {
    for (const char* v : {"-2147483648", "2147483647"}) {
        SCOPED_TRACE(v);
        // The first character tells the two ends apart: a minus sign means the sum must fall to
        // the lower limit, otherwise it must rise to the upper one.
        const bool low = v[0] == '-';
        // Wrapped to 32 bits, two paddings of 2147483647 would add up to -2 and two of -2147483648
        // to 0, so the child and the border alone would decide the height. Holding the sum in
        // range gives the limits instead.
        TPDAUIEngineElementBox* tall =
            MakeBox({{"paddingTop", v}, {"paddingBottom", v}, {"border", "solid 9 #000000"}});
        AddSized(tall, 10, 10);
        const int h = tall->GetPreferredHeight(100);
        // The upper limit is read from the box, so the test holds whatever its default is.
        if (low)
            EXPECT_EQ(h, 0); // the minimum height
        else
            EXPECT_EQ(h, tall->maximumHeight);
        // The same for the width, which has its own sum over the left and right paddings.
        TPDAUIEngineElementBox* wide =
            MakeBox({{"paddingLeft", v}, {"paddingRight", v}, {"border", "solid 9 #000000"}});
        AddSized(wide, 10, 10);
        const int w = wide->GetPreferredWidth(100);
        if (low)
            EXPECT_EQ(w, 0);
        else
            EXPECT_EQ(w, wide->maximumWidth);
    }
}

// Thousands of children as large as layout takes, with margins and paddings far past it (a page may hold
// any number): every sum over them, running or not, stays within the layout bound instead of wrapping.
TEST_F(LayoutTest, ThousandsOfTheLargestChildrenStayWithinTheLayoutBound) {
    // The largest int as text, so that it passes through the reading of attributes as a value from
    // a page would.
    constexpr const char* kHuge = "2147483647";
    for (const char* layout : {"Vertical", "VerticalSpaced", "Horizontal", "HorizontalSpaced", "HorizontalInverted",
                               "Flow", "Table", "Auto"}) {
        SCOPED_TRACE(layout);
        TPDAUIEngineElementBox* box = MakeBox({{"layout", layout},
                                               {"paddingInner", kHuge},
                                               {"paddingTop", kHuge},
                                               {"paddingLeft", kHuge},
                                               {"layoutColumns", "3"},
                                               {"layoutTableOnCellOverflowYResizeCell", "true"}});
        // Half the children have a flex value, so both fixed and flexible sizes enter the sums.
        // The column span is far beyond the three columns and the row span of 200 reaches across
        // many rows.
        for (int i = 0; i < 3000; ++i)
            AddSized(box, kMaxLayoutPixels, kMaxLayoutPixels,
                     {{"marginTop", kHuge},
                      {"marginBottom", kHuge},
                      {"marginLeft", kHuge},
                      {"marginRight", kHuge},
                      {"colspan", kHuge},
                      {"rowspan", "200"},
                      {"flex", i % 2 ? "1" : "0"}});
        box->SetBounds(0, 0, 240, 320);
        // The measured size of the whole box must keep to a single bound, though one child alone
        // already fills it.
        EXPECT_LE(box->GetPreferredHeight(240), kMaxLayoutPixels);
        EXPECT_LE(box->GetPreferredWidth(320), kMaxLayoutPixels);
        for (int i = 0; i < box->GetChildCount(); ++i) {
            const TPDAUIEngineElement* c = box->ChildAt(i);
            // A position or size of a child may pass one bound but not three. The value is widened
            // before abs, since the lowest int has no positive counterpart, and the assertion
            // stops at the first bad child instead of reporting thousands.
            for (const int v : {c->left, c->top, c->width, c->height})
                ASSERT_LE(std::abs(int64_t(v)), 3 * int64_t(kMaxLayoutPixels)) << "child " << i;
        }
        // MakeBox put this box last in the list, so this frees it before the next layout builds
        // its own 3000 children. The pointer box is dead from here on.
        owned.pop_back();
    }
}

// Guards against layouts that cannot cope with a long child list. Only the return of the calls and
// the number of children are checked; there is no time limit.
TEST_F(LayoutTest, TenThousandChildrenInEveryLayout) {
    for (const char* layout : {"Vertical", "HorizontalSpaced", "Flow", "Table", "Auto", "VerticalSpaced", "Stack"}) {
        SCOPED_TRACE(layout);
        TPDAUIEngineElementBox* box = MakeBox({{"layout", layout}});
        for (int i = 0; i < 10000; ++i)
            AddSized(box, 3, 3);
        // The children need 30000 pixels in a row or column, far more than the box has. An even
        // share of the width, 240 / 10000, is 0 in whole pixels, so sizes of nothing must be
        // endured too.
        box->SetBounds(0, 0, 240, 320);
        box->GetPreferredHeight(240);
        EXPECT_EQ(box->GetChildCount(), 10000);
        // One box is alive at a time, which keeps the test to ten thousand children rather than
        // seventy thousand.
        owned.pop_back();
    }
}

} // namespace
