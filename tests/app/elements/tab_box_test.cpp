// The tab box family: selecting by index counts visible buttons only, a press on a button selects its tab,
// a tab box without its two parts ignores "selectedIndex", and one whose second child is not a pages box
// only presses buttons.
#include <gtest/gtest.h>

#include "app/elements/tab_box.h"
#include "tests/app/elements/widget_fixture.h"

namespace {

using widgettest::WidgetTest;

class TabBoxTest : public WidgetTest {
protected:
    // A tab box of three buttons over three pages, the buttons and pages kept for the checks.
    TPDAUIEngineElementTabBox* MakeTabs(bool withPages = true) {
        auto* tabs = new TPDAUIEngineElementTabBox;
        page.AddChild(tabs);
        auto* row = new TPDAUIEngineElementTabBoxButtons;
        tabs->AddChild(row);
        TPDAUIEngineElementBox* stack = withPages
                                            ? static_cast<TPDAUIEngineElementBox*>(new TPDAUIEngineElementTabBoxPages)
                                            : new TPDAUIEngineElementBox;
        tabs->AddChild(stack);
        for (int i = 0; i < 3; ++i) {
            buttons[i] = new TPDAUIEngineElementTabBoxButton;
            row->AddChild(buttons[i]);
            pages[i] = new TPDAUIEngineElementTabBoxPage;
            stack->AddChild(pages[i]);
        }
        tabs->FindParts();
        tabs->SelectTab(0);
        tabs->SetBounds(0, 0, 200, 200);
        return tabs;
    }
    TPDAUIEngineElementTabBoxButton* buttons[3] = {};
    TPDAUIEngineElementTabBoxPage* pages[3] = {};
};

TEST_F(TabBoxTest, HiddenButtonsDoNotCountAndAPressSelectsItsTab) {
    auto* tabs = MakeTabs();
    EXPECT_STREQ(tabs->GetAttribute("selectedIndex").c_str(), "0");
    buttons[0]->visible = 0;
    tabs->SetAttribute("selectedIndex", "0");
    EXPECT_TRUE(buttons[1]->pressed);
    EXPECT_FALSE(buttons[2]->pressed);
    EXPECT_FALSE(pages[0]->visible);
    EXPECT_TRUE(pages[1]->visible);
    EXPECT_FALSE(pages[2]->visible);
    EXPECT_EQ(tabs->GetSelectedIndex(), 0);
    buttons[2]->OnMouseDown(2, 2, 0, 0, 0);
    EXPECT_EQ(tabs->GetSelectedIndex(), 1);
    EXPECT_TRUE(pages[2]->visible);
    EXPECT_FALSE(pages[1]->visible);
    // Pressing the selected button again leaves it selected.
    buttons[2]->OnMouseDown(2, 2, 0, 0, 0);
    EXPECT_EQ(tabs->GetSelectedIndex(), 1);
    // An index past the buttons selects nothing and hides every page.
    tabs->SetAttribute("selectedIndex", "7");
    EXPECT_EQ(tabs->GetSelectedIndex(), -1);
    for (auto* p : pages)
        EXPECT_FALSE(p->visible);
}

TEST_F(TabBoxTest, WithoutItsTwoPartsSelectedIndexDoesNothing) {
    for (int count : {1, 3}) {
        auto* tabs = new TPDAUIEngineElementTabBox;
        page.AddChild(tabs);
        auto* row = new TPDAUIEngineElementTabBoxButtons;
        tabs->AddChild(row);
        auto* button = new TPDAUIEngineElementTabBoxButton;
        row->AddChild(button);
        for (int i = 1; i < count; ++i)
            tabs->AddChild(new TPDAUIEngineElementTabBoxPages);
        tabs->SetAttribute("selectedIndex", "0");
        EXPECT_FALSE(button->pressed) << count;
        EXPECT_STREQ(tabs->GetAttribute("selectedIndex").c_str(), "-1") << count;
    }
}

TEST_F(TabBoxTest, ASecondChildThatIsNotAPagesBoxOnlyPressesButtons) {
    auto* tabs = MakeTabs(false);
    tabs->SetAttribute("selectedIndex", "2");
    EXPECT_TRUE(buttons[2]->pressed);
    EXPECT_FALSE(buttons[0]->pressed);
    for (auto* p : pages)
        EXPECT_TRUE(p->visible);
}

} // namespace
