// Tests of the box container: loading children from a description, attributes, hit tests, painting order,
// the box as a button, searches (with the report of a missing id) and the child list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/uiengine/element_base/box_fixture.h"
#include "app/uiengine/skin/ui_xml.h"
#include "test_support/rasterizer_test_canvas.h"

namespace {

using boxtest::BoxTest;
using boxtest::SizedElement;

// Parses a description; the node keeps pointers into the text, so the text lives with it.
struct Description {
    // Parsing gets the string's own writable buffer, not the caller's literal. A failed parse is
    // only noted, because a fatal assertion cannot return from a constructor.
    explicit Description(const char* xml) : text(xml) { EXPECT_TRUE(node.Parse(text.data())); }
    // Must stay declared before the node: it is then filled before parsing and destroyed after the
    // node that points into it. For the same reason a Description should not be copied.
    std::string text;
    TPDAUIEngineXml node;
};

// A child that notes the order in which it is painted.
class PaintOrderElement : public SizedElement {
public:
    // The initializer binds the member to the caller's list of the same name. The id doubles as
    // the name written on painting.
    PaintOrderElement(const char* name, std::vector<std::string>& order) : SizedElement(10, 10), order(order) {
        id = name;
    }
    // Draws nothing; it notes its turn and the offset it was handed, which shows how the box
    // passes its own position on.
    void Paint(IDC&, int x, int y) override {
        order.push_back(id.c_str());
        lastX = x;
        lastY = y;
    }
    // Belongs to the test, not to the element. In the paint test it goes out of scope before the
    // box does, so Paint must not be called after that.
    std::vector<std::string>& order;
    int lastX = 0, lastY = 0;
};

TEST_F(BoxTest, VerticalInvertedDescriptionHoldsItsChildrenReversed) {
    Description d(R"(<box layout="VerticalInverted"><box id="A"/><nothing id="N"/><box id="B"/><box id="C"/></box>)");
    // Not made by MakeBox, which hands no description to Load. It is declared after the
    // description, so it is destroyed first.
    TPDAUIEngineElementBox box;
    box.Load(&engine, &page, &page, &d.node);
    // Fatal because the lines below read three children. A tag without an element leaves no hole
    // in the list.
    ASSERT_EQ(box.GetChildCount(), 3); // the unknown tag is skipped
    EXPECT_EQ(box.ChildAt(0)->id, "C");
    EXPECT_EQ(box.ChildAt(1)->id, "B");
    EXPECT_EQ(box.ChildAt(2)->id, "A");
    // Children built from a description get their parent and page during Load, with no call to
    // AddChild by the test.
    EXPECT_EQ(box.ChildAt(0)->parent, &box);
    EXPECT_EQ(box.ChildAt(0)->page, &page);
}

// The rows run in order on one box, so a row may depend on the one before: the refused word table
// still reads back Table. Numbers are read up to the first character that does not fit, so 1e9 is
// 1 and abc is 0. The word true counts only in lower case. boxScale is another name for the row
// count and overwrites the -3.
TEST_F(BoxTest, AttributesTakeOnlyTheirWords) {
    struct Case {
        const char* name;
        const char* value;
        const char* query;
        const char* expected;
    } cases[] = {
        {"layout", "Table", "layout", "Table"},
        {"layout", "table", "layout", "Table"}, // an unknown word keeps the old layout
        {"layout", "HorizontalInvertedSpaced", "layout", "HorizontalInvertedSpaced"},
        {"layoutColumns", "3", "layoutColumns", "3"},
        {"layoutColumns", "abc", "layoutColumns", "0"},
        {"layoutRows", "-3", "layoutRows", "-3"},
        {"boxScale", "2", "layoutRows", "2"},
        {"layoutCardIndex", "1e9", "layoutCardIndex", "1"},
        {"drawInInvertOrder", "True", "drawInInvertOrder", "false"},
        {"drawInInvertOrder", "true", "drawInInvertOrder", "true"},
        {"overflowY", "FlexFirstChild", "overflowY", ""}, // the element's answer: nothing
    };
    TPDAUIEngineElementBox* box = MakeBox();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        box->SetAttribute(c.name, c.value);
        EXPECT_EQ(box->GetAttribute(c.query), c.expected);
    }
    // The query for overflowY answered nothing although the value was taken, so the field itself
    // is read.
    EXPECT_EQ(box->overflowY, kOverflowFlexFirstChild);
    box->SetAttribute("underflowY", "FlexLastChild");
    box->SetAttribute("underflowY", "FlexSecondChild"); // an overflow word only
    EXPECT_EQ(box->underflowY, kOverflowFlexLastChild);
    box->SetAttribute("underflowX", "FlexFirstChild");
    EXPECT_EQ(box->underflowX, kOverflowFlexFirstChild);
    // Setting the underflow must leave the overflow of the same direction untouched.
    EXPECT_EQ(box->overflowX, kOverflowNone);
}

TEST_F(BoxTest, HitTestFindsChildrenAndLetsTransparentBoxesThrough) {
    TPDAUIEngineElementBox* box = MakeBox({{"layout", "Vertical"}});
    box->SetBounds(10, 10, 100, 100);
    SizedElement* child = AddSized(box, 100, 20);
    // The child came after SetBounds and has no place yet; without this call the hit at 50,15
    // would have nothing to find. Afterwards it covers 10 to 30 from the top of the page.
    box->RequestRelayout();
    EXPECT_EQ(box->HitTest(50, 15), child);
    EXPECT_EQ(box->HitTest(50, 80), nullptr); // transparent: the element below gets the pointer
    box->catchMouseEventsAlways = 1;
    EXPECT_EQ(box->HitTest(50, 80), box);
    // Switched off again so that the background alone must make the box catch the pointer.
    box->catchMouseEventsAlways = 0;
    box->SetAttribute("background", "#ff0000");
    EXPECT_EQ(box->HitTest(50, 80), box);
    // A background does not help outside the bounds, which start at 10,10.
    EXPECT_EQ(box->HitTest(5, 5), nullptr);
    child->visible = 0;
    // A hidden child is passed over, and the box answers because it still has its background.
    EXPECT_EQ(box->HitTest(50, 15), box);
}

TEST_F(BoxTest, StackLayoutsHitTheTopmostChild) {
    TPDAUIEngineElementBox* box = MakeBox({{"layout", "Stack"}});
    SizedElement* under = AddSized(box, 10, 10);
    SizedElement* over = AddSized(box, 10, 10);
    // Stacked children both fill the box, so the point 5,5 lies in both and only their order
    // decides. The later child, painted on top, wins.
    box->SetBounds(0, 0, 50, 50);
    EXPECT_EQ(box->HitTest(5, 5), over);
    over->visible = 0;
    EXPECT_EQ(box->HitTest(5, 5), under);
    under->visible = 0;
    EXPECT_EQ(box->HitTest(5, 5), nullptr); // the box itself is never the answer
}

// Either an inverted stack or the invert flag turns the painting round; the list of children
// itself stays as it was added.
TEST_F(BoxTest, PaintOrderFollowsTheLayout) {
    struct Case {
        const char* layout;
        bool invert;
        const char* expected;
    } cases[] = {
        {"Vertical", false, "abc"},
        {"StackInverted", false, "cba"},
        {"Stack", false, "abc"},
        {"Horizontal", true, "cba"},
    };
    rastertest::DispositivoDe<> device(20, 20, TColorIG(255, 255, 255));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        std::vector<std::string> order;
        TPDAUIEngineElementBox* box = MakeBox({{"layout", c.layout}});
        box->drawInInvertOrder = c.invert;
        for (const char* name : {"a", "b", "c"})
            box->AddChild(new PaintOrderElement(name, order));
        // If a hidden child were painted, its name would turn up in the joined string and the
        // comparison would fail.
        box->AddChild(new PaintOrderElement("hidden", order));
        box->ChildAt(3)->visible = 0;
        box->SetBounds(3, 4, 20, 20);
        box->Paint(device.dc, 1, 2);
        std::string got;
        for (const std::string& s : order)
            got += s;
        EXPECT_EQ(got, c.expected);
        // The first child sits in the corner of the box in these layouts, so it gets the paint
        // offset plus the box's position: 1 + 3 = 4 across and 2 + 4 = 6 down.
        EXPECT_EQ(static_cast<PaintOrderElement*>(box->ChildAt(0))->lastX, 4);
        EXPECT_EQ(static_cast<PaintOrderElement*>(box->ChildAt(0))->lastY, 6);
    }
}

// Key down only marks the box as pressed, and key up clears the mark and sends the command to the
// page. A command sent on both would reach the page twice for one press.
TEST_F(BoxTest, EnterRaisesTheCommandOnKeyUpNotKeyDown) {
    TPDAUIEngineElementBox* box = MakeBox();
    box->onCommand = "ok";
    bool handled = false, suppressed = false;
    box->OnKeyDown(13, handled, suppressed);
    EXPECT_TRUE(handled);
    EXPECT_EQ(box->pressed, 1);
    EXPECT_TRUE(page.received.empty());
    // Cleared so that the next check proves the answer of key up and not the one left over from
    // key down.
    handled = false;
    box->OnKeyUp(13, handled, suppressed);
    EXPECT_TRUE(handled);
    EXPECT_EQ(box->pressed, 0);
    ASSERT_EQ(page.received.size(), 1u);
    EXPECT_EQ(page.received[0].name, "ok");
    // Other keys, and a box without a command, pass the key on.
    handled = false;
    box->OnKeyDown(65, handled, suppressed);
    EXPECT_FALSE(handled);
    box->onCommand = "";
    box->OnKeyUp(32, handled, suppressed);
    EXPECT_FALSE(handled);
    EXPECT_EQ(page.received.size(), 1u);
}

TEST_F(BoxTest, SearchesWalkTheSubtree) {
    TPDAUIEngineElementBox* box = MakeBox();
    box->id = "root";
    auto* inner = new TPDAUIEngineElementBox;
    box->AddChild(inner);
    // The id is given after the child was added, so searches must read ids as they are now, not as
    // they were on adding.
    inner->id = "inner";
    SizedElement* deep = new SizedElement(1, 1, "deeptag");
    inner->AddChild(deep);
    deep->id = "deep";
    deep->name = "deepName";
    deep->className = "cls";
    EXPECT_EQ(box->FindElementById("root", true), box);
    EXPECT_EQ(box->FindElementById("deep", true), deep);
    EXPECT_EQ(box->FindElementByName("deepName"), deep);
    EXPECT_EQ(box->FindByNumber(deep->uniqueNumber), deep);
    EXPECT_EQ(box->FindByTag("deeptag"), deep);
    EXPECT_EQ(box->FindByClass("cls"), deep);
    // With the report switched off a missing id is an ordinary answer, and the engine is not asked
    // to stop.
    EXPECT_EQ(box->FindElementById("missing", false), nullptr);
    EXPECT_TRUE(engine.terminations.empty());
    VectorP<TPDAUIEngineElement> all(4, 4, false);
    box->CollectDescendants(all, false);
    // The inner box and the deep element; the box that starts the walk is not counted.
    EXPECT_EQ(all.Count(), 2);
    deep->enabled = 0;
    VectorP<TPDAUIEngineElement> active(4, 4, false);
    box->CollectDescendants(active, true);
    // With the second argument true a disabled element is left out, and the inner box alone
    // remains.
    EXPECT_EQ(active.Count(), 1);
}

TEST_F(BoxTest, MissingIdWithReportStopsTheEngineInOrderAndAnswersNull) {
    TPDAUIEngineElementBox* box = MakeBox();
    // The test engine only records the request to stop and returns, so the search goes on to its
    // end and has to answer null.
    EXPECT_EQ(box->FindElementById("nowhere", true), nullptr);
    ASSERT_EQ(engine.terminations.size(), 1u);
    EXPECT_NE(engine.terminations[0].find("element not found"), std::string::npos);
    EXPECT_NE(engine.terminations[0].find("nowhere"), std::string::npos);
    EXPECT_NE(engine.terminations[0].find("pageboxtest"), std::string::npos) << "pages keep their names in lower case";
}

TEST_F(BoxTest, ChildListOperations) {
    TPDAUIEngineElementBox* box = MakeBox();
    SizedElement* a = AddSized(box, 1, 1);
    SizedElement* b = AddSized(box, 1, 1);
    auto* first = new SizedElement(1, 1);
    box->InsertChild(first, 0);
    EXPECT_EQ(box->IndexOfChild(first), 0);
    EXPECT_EQ(first->parent, box);
    a->visible = 0;
    EXPECT_EQ(box->CountVisibleChildren(), 2);
    // Hidden children are not counted: the list is first, a, b, and with a hidden b moves from
    // index 2 to visible index 1.
    EXPECT_EQ(box->VisibleIndexOfChild(b), 1);
    EXPECT_EQ(box->VisibleIndexOfChild(a), -1);
    page.focused = b;
    box->RemoveChild(b);
    // The page must not keep the focus on an element that has left the box.
    EXPECT_EQ(page.focused, nullptr);
    EXPECT_EQ(box->GetChildCount(), 2);
    SizedElement stranger(1, 1);
    // An element that is not a child changes nothing. This one lives on the stack, so the box must
    // not delete it either.
    box->RemoveChild(&stranger);
    EXPECT_EQ(box->GetChildCount(), 2);
    box->Detach();
    EXPECT_EQ(box->GetChildCount(), 0);
}

} // namespace
