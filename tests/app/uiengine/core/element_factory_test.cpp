// Tests of the element factory: the tag table, user-control tags through the application's hook, default
// ids from the element counter, and Clone through the factory.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/uiengine/core/element_factory.h"
#include "app/uiengine/element_base/box.h"
#include "app/uiengine/element_base/box_fixture.h"

namespace {

using boxtest::BoxTest;
using boxtest::SizedElement;

// The tags MakeUserControl was handed, in call order. The list is global and outlives each test,
// so a test that counts calls clears it first.
std::vector<std::string> hookCalls;

// Answers the engine's createElementHook: it notes the whole tag it was given and returns a new
// box, which the test then owns through a unique_ptr.
TPDAUIEngineElement* MakeUserControl(TPDAUIEngineApplication*, const char* tag) {
    hookCalls.push_back(tag);
    auto* box = new TPDAUIEngineElementBox;
    box->typeName = "usercontrol";
    return box;
}

// The table holds 35 tags at indexes 0 to 34. Index 35 is the first one past the end and must give
// null, not read beyond the table.
TEST_F(BoxTest, TagTableKeepsItsOrderAndComparesCaseExactly) {
    ASSERT_EQ(ElementTagCount(), 35);
    EXPECT_STREQ(ElementTagAt(0), "box");
    EXPECT_STREQ(ElementTagAt(18), "vscrollbar");
    EXPECT_STREQ(ElementTagAt(34), "anchor");
    EXPECT_EQ(ElementTagAt(35), nullptr);

    std::unique_ptr<TPDAUIEngineElement> box(CreateElement(&engine, "box"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->typeName, "box");
    // Near misses of "box" by case or by a trailing space find no maker, and neither do an empty
    // or an unknown tag.
    for (const char* tag : {"Box", "BOX", "box ", "", "unknown"}) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(CreateElement(&engine, tag), nullptr);
    }
    EXPECT_EQ(CreateElement(&engine, nullptr), nullptr);
    // A tag of the table whose class registered no maker gives nothing yet.
    EXPECT_EQ(CreateElement(&engine, "splitter"), nullptr);
    // A tag outside the table is refused with false. The tags of the table are accepted even with
    // a null maker, which empties their entry.
    EXPECT_FALSE(RegistraCreadorElementoUI("notATag", nullptr));
}

// The hook is asked only for a tag that starts with "usercontrol", and it gets the tag whole,
// including the part after the slash.
TEST_F(BoxTest, UserControlTagsGoToTheApplicationHookOnlyWhenTheyBeginTheTag) {
    hookCalls.clear();
    EXPECT_EQ(CreateElement(&engine, "usercontrol/usercontrolAudio"), nullptr); // no hook set
    engine.createElementHook = &MakeUserControl;
    std::unique_ptr<TPDAUIEngineElement> control(CreateElement(&engine, "usercontrol/usercontrolAudio"));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(CreateElement(&engine, "xusercontrol/usercontrolAudio"), nullptr);
    // Two tags were tried after the hook was set, but the one starting with "x" must not reach it,
    // so one call is on record.
    ASSERT_EQ(hookCalls.size(), 1u);
    EXPECT_EQ(hookCalls[0], "usercontrol/usercontrolAudio");
    // The user control counts like any other element made.
    EXPECT_EQ(control->id,
              (std::string("usercontrol/usercontrolAudio") + std::to_string(engine.elementCounter)).c_str());
}

// A default id is the tag followed by the engine's element counter. If a is "box1", b is "box2",
// loading a uses up 3, and c becomes "box4".
TEST_F(BoxTest, DefaultIdsNumberEveryElementMadeAndEveryLoad) {
    std::unique_ptr<TPDAUIEngineElement> a(CreateElement(&engine, "box"));
    std::unique_ptr<TPDAUIEngineElement> b(CreateElement(&engine, "box"));
    // The counter holds the last number given out, here that of b, so a has the number one below
    // it.
    const int first = engine.elementCounter - 1;
    EXPECT_EQ(a->id, ("box" + std::to_string(first)).c_str());
    EXPECT_EQ(b->id, ("box" + std::to_string(first + 1)).c_str());
    a->Load(&engine, &page, &page);
    std::unique_ptr<TPDAUIEngineElement> c(CreateElement(&engine, "box"));
    EXPECT_EQ(c->id, ("box" + std::to_string(first + 3)).c_str());
}

// The clone must be a separate tree of the same shape: two children, the first of them with a
// child of its own.
TEST_F(BoxTest, CloneOfABoxCopiesAttributesAndClonesChildren) {
    TPDAUIEngineElementBox* box =
        MakeBox({{"layout", "Table"}, {"layoutColumns", "3"}, {"overflowY", "FlexLastChild"}});
    // tagValue is not carried over by Clone: the source holds 77 and the copy must start at 0.
    box->tagValue = 77;
    box->onCommand = "go";
    auto* inner = new TPDAUIEngineElementBox;
    box->AddChild(inner);
    inner->SetAttribute("layout", "Horizontal");
    inner->AddChild(new TPDAUIEngineElementBox);
    box->AddChild(new TPDAUIEngineElementBox);

    std::unique_ptr<TPDAUIEngineElement> copy(box->Clone());
    auto* clone = dynamic_cast<TPDAUIEngineElementBox*>(copy.get());
    ASSERT_NE(clone, nullptr);
    // layoutRows and width are not set by this test, so the loop also checks that attributes left
    // alone read the same on both boxes.
    for (const char* name : {"layout", "layoutColumns", "layoutRows", "onCommand", "width"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(clone->GetAttribute(name), box->GetAttribute(name));
    }
    EXPECT_EQ(clone->overflowY, kOverflowFlexLastChild);
    EXPECT_EQ(clone->tagValue, 0);
    ASSERT_EQ(clone->GetChildCount(), 2);
    EXPECT_NE(clone->ChildAt(0), inner);
    // Each parent pointer must lead to the clone; one still leading to the source box would tie
    // the two trees together.
    EXPECT_EQ(clone->ChildAt(0)->parent, clone);
    auto* innerCopy = dynamic_cast<TPDAUIEngineElementBox*>(clone->ChildAt(0));
    ASSERT_NE(innerCopy, nullptr);
    EXPECT_EQ(innerCopy->layout, kLayoutHorizontal);
    EXPECT_EQ(innerCopy->GetChildCount(), 1);
}

// Children added as A, B, C stand as C, B, A in an inverted box. A clone that simply added them
// again in that order would turn them round once more and end with A first.
TEST_F(BoxTest, CloneOfAnInvertedBoxKeepsItsChildOrder) {
    TPDAUIEngineElementBox* box = MakeBox({{"layout", "VerticalInverted"}});
    for (const char* name : {"A", "B", "C"}) {
        auto* child = new TPDAUIEngineElementBox;
        box->AddChild(child);
        child->id = name;
    }
    ASSERT_EQ(box->ChildAt(0)->id, "C");
    std::unique_ptr<TPDAUIEngineElement> copy(box->Clone());
    auto* clone = static_cast<TPDAUIEngineElementBox*>(copy.get());
    ASSERT_EQ(clone->GetChildCount(), 3);
    EXPECT_EQ(clone->ChildAt(0)->id, "C");
    EXPECT_EQ(clone->ChildAt(2)->id, "A");
}

// Clone goes through the factory with the element's type name. This element is constructed
// directly as a "label", a tag with no maker here, so Clone answers null.
TEST_F(BoxTest, CloneOfAnElementWithoutMakerGivesNothing) {
    SizedElement e(10, 10, "label");
    EXPECT_EQ(e.Clone(), nullptr);
}

} // namespace
