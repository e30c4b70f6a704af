// The combo box: opening the list (after its before-show command, as a popup fitted to the screen, or
// through the application's hook), selection by code and keys, taps and choices, the button that names it,
// the arrow's side, and its attributes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/elements/button.h"
#include "app/elements/combo_box.h"
#include "app/uiengine/core/engine_command.h"
#include "app/uiengine/text/font_manager.h"
#include "tests/app/elements/widget_fixture.h"

namespace {

using widgettest::WidgetTest;
using Item = TPDAUIEngineElementListBox::TListBoxItem;

// Windows virtual key codes, in the form OnKeyDown and OnKeyUp take them.
constexpr int kEnd = 35;
constexpr int kHome = 36;

class ComboBoxTest : public WidgetTest {
protected:
    // Builds a combo box with n rows labelled "Choice 0", "Choice 1" and so on, so that a value
    // names the row it came from. Make gets the attributes before any row is added, so an
    // attribute such as selectedindex takes effect on a list that is still empty.
    TPDAUIEngineElementComboBox* MakeCombo(int n, std::initializer_list<std::pair<const char*, const char*>> attributes,
                                           int x = 0, int y = 0, int w = 100, int h = 20) {
        auto* combo = Make<TPDAUIEngineElementComboBox>(attributes, x, y, w, h);
        for (int i = 0; i < n; ++i) {
            auto* item = new Item(i);
            item->label = ("Choice " + std::to_string(i)).c_str();
            combo->list->items.Inserta(item);
        }
        return combo;
    }
    // Sends a full key stroke. The flags are cleared between the two calls so that the release
    // does not start with what the press left in them. They are not returned, so a test that
    // checks handled has to call OnKeyDown itself.
    void Key(TPDAUIEngineElement& e, int key) {
        bool handled = false, suppressed = false;
        e.OnKeyDown(key, handled, suppressed);
        handled = suppressed = false;
        e.OnKeyUp(key, handled, suppressed);
    }
    // Presses and releases at the same point. Tests that look at the state between the two calls
    // make them one by one instead.
    void Tap(TPDAUIEngineElement& e, int x, int y) {
        e.OnMouseDown(x, y, 0, 0, 0);
        bool handled = false;
        e.OnMouseUp(x, y, 0, handled);
    }
};

// The fixture's page records mayOpen but leaves its result alone, and that counts as a refusal:
// the command is raised, yet no popup appears.
TEST_F(ComboBoxTest, ABeforeShowCommandLeftUnhandledKeepsTheListClosed) {
    auto* combo = MakeCombo(3, {{"beforeShowListCommand", "mayOpen"}});
    combo->ShowList();
    EXPECT_EQ(Names(), std::vector<std::string>{"mayOpen"});
    EXPECT_EQ(page.popups.Count(), 0);

    // A page that answers the command lets the list open.
    struct AnsweringPage : public widgettest::CommandPage {
        void OnCommand(TPDAUIEngineCommand& command) override {
            // The base class is called first so the command is still recorded; a result of 1 is
            // then what lets ShowList go on.
            CommandPage::OnCommand(command);
            if (command.name == "mayOpen") command.result = 1;
        }
    } answering;
    answering.Load(&engine, nullptr, nullptr);
    // This combo box belongs to the second page, so it is put together by hand instead of with
    // MakeCombo.
    auto* other = new TPDAUIEngineElementComboBox;
    other->SetAttribute("beforeShowListCommand", "mayOpen");
    other->list->items.Inserta(new Item(0));
    answering.AddChild(other);
    other->SetBounds(0, 0, 100, 20);
    other->ShowList();
    EXPECT_EQ(answering.popups.Count(), 1);
    EXPECT_TRUE(other->list->IsShownAsPopup());
    // Focus moves to the list while it is open, and HideList has to give it back to the combo box.
    EXPECT_EQ(answering.focused, other->list.get());
    other->HideList();
    EXPECT_EQ(answering.popups.Count(), 0);
    EXPECT_EQ(answering.focused, other);
}

// Ten rows of 20 pixels want 200, but the combo box ends only 20 pixels above the screen's bottom.
// The list is cut to four rows, 4 * 20 = 80, and starts at screen - 79, so it ends at screen + 1.
TEST_F(ComboBoxTest, AListThatDoesNotFitBelowMovesUpToShowFourRowsEndingAtTheScreenBottom) {
    const int screen = engine.skin.height;
    auto* combo = MakeCombo(10, {}, 0, screen - 40, 100, 20);
    // Border and padding are removed and the bounds set again, so that they cannot shift the exact
    // pixel numbers checked below.
    combo->border[kStateNormal] = TPDAUIEngineBorder();
    combo->padding.Clear();
    combo->SetBounds(0, screen - 40, 100, 20);
    combo->list->SetAttribute("minimumItemHeight", "20");
    combo->ShowList();
    TPDAUIEngineElementListBox& list = *combo->list;
    // The heights and positions below are worked out from 20-pixel rows, so the test stops here if
    // the rows differ.
    ASSERT_EQ(list.itemHeight, 20);
    EXPECT_EQ(list.height, 80);
    EXPECT_EQ(list.top, screen - 79);
    EXPECT_EQ(page.popups.Count(), 1);

    // Below with room, the list takes its preferred height under the combo box.
    combo->CloseAllPopups();
    combo->SetBounds(0, 10, 100, 20);
    combo->ShowList();
    // The combo box covers 10 to 30 and the list starts one pixel further down; all ten rows fit,
    // 10 * 20 = 200.
    EXPECT_EQ(list.top, 31);
    EXPECT_EQ(list.height, 200);
}

// A scale of 0 takes away the row height that the fitting would otherwise count in. ShowList must
// still return, with the list ending no lower than one pixel past the screen, the same limit the
// four-row case reaches.
TEST_F(ComboBoxTest, ARowHeightOfZeroStillShrinksTheList) {
    auto* combo = MakeCombo(50, {}, 0, engine.skin.height - 30, 100, 20);
    combo->list->SetAttribute("listScale", "0");
    combo->ShowList();
    EXPECT_LE(combo->list->top + combo->list->height, engine.skin.height + 1);
}

// The keys change both the index and the value, but the page hears nothing even though onCommand
// is set.
TEST_F(ComboBoxTest, EndAndHomeSelectWithoutRaisingAndSetSelectedIndexKeepsItsRange) {
    auto* combo = MakeCombo(3, {{"onCommand", "pick"}});
    Key(*combo, kEnd);
    EXPECT_EQ(combo->GetSelectedIndex(), 2);
    EXPECT_EQ(combo->value, "Choice 2");
    Key(*combo, kHome);
    EXPECT_EQ(combo->value, "Choice 0");
    EXPECT_TRUE(Names().empty());

    // Three rows allow 0 to 2, so 3 is ignored and the row chosen by Home stays. -1 is accepted as
    // no selection and empties the value too.
    combo->SetSelectedIndex(3);
    EXPECT_EQ(combo->GetSelectedIndex(), 0);
    combo->SetSelectedIndex(-1);
    EXPECT_EQ(combo->GetSelectedIndex(), -1);
    EXPECT_TRUE(combo->value.IsEmpty());

    // With no rows there is nothing to select, yet End is still handled and clears the text left
    // by the attribute.
    auto* empty = MakeCombo(0, {{"value", "stale"}});
    bool handled = false, suppressed = false;
    empty->OnKeyDown(kEnd, handled, suppressed);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(empty->value.IsEmpty());
    EXPECT_EQ(empty->GetSelectedIndex(), -1);
}

TEST_F(ComboBoxTest, ATapRaisesTheCommandAtReleaseAndAChoiceRaisesItAgain) {
    auto* combo = MakeCombo(3, {{"onCommand", "pick"}});
    combo->OnMouseDown(5, 5, 0, 0, 0);
    EXPECT_TRUE(Names().empty());
    EXPECT_EQ(page.popups.Count(), 1);
    bool handled = false;
    combo->OnMouseUp(5, 5, 0, handled);
    EXPECT_EQ(Names(), std::vector<std::string>{"pick"});

    // The test plays the list's part here: it sets the index and raises the notice by hand. The
    // combo box answers by taking the label, closing the popup, taking back focus and raising its
    // own command.
    combo->list->selectedIndex = 2;
    combo->list->RaiseCommand("selectedIndexChanged", 0, 0, false, 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"pick", "pick"}));
    EXPECT_EQ(combo->value, "Choice 2");
    EXPECT_EQ(page.popups.Count(), 0);
    EXPECT_EQ(page.focused, combo);

    // Nothing else the list raises leaves the combo box.
    combo->list->RaiseCommand("somethingElse", 0, 0, false, 0);
    EXPECT_EQ(Names().size(), 2u);
}

TEST_F(ComboBoxTest, AChoiceByTapOnTheOpenListReachesThePage) {
    auto* combo = MakeCombo(3, {{"onCommand", "pick"}}, 0, 10);
    Tap(*combo, 5, 5);
    // The tap that opened the list already raised pick, so it is dropped to count the choice
    // alone.
    page.commands.clear();
    TPDAUIEngineElementListBox& list = *combo->list;
    // Three pixels into the second row, which has index 1.
    const int y = list.RowHeight() + 3;
    Tap(list, 10, y);
    EXPECT_EQ(combo->GetSelectedIndex(), 1);
    EXPECT_EQ(combo->value, "Choice 1");
    EXPECT_EQ(Names(), std::vector<std::string>{"pick"});
}

// The hook is a plain function pointer and cannot capture anything, so its results go into globals
// that the test resets first.
int gComboHookCalls = 0;
intptr_t gComboHookArgument = 0;
int RecordComboList(TPDAUIEngineApplication*, intptr_t a, intptr_t) {
    ++gComboHookCalls;
    gComboHookArgument = a;
    return 0;
}

TEST_F(ComboBoxTest, WindowModeAsksTheApplicationAndMarksTheInputPageOpen) {
    gComboHookCalls = 0;
    engine.comboListHook = &RecordComboList;
    auto* combo = MakeCombo(3, {{"mode", "Window"}, {"onCommand", "pick"}});
    EXPECT_EQ(combo->GetAttribute("mode"), "Window");
    combo->OnMouseDown(5, 5, 0, 0, 0);
    EXPECT_EQ(gComboHookCalls, 0); // a window list opens on release
    bool handled = false;
    combo->OnMouseUp(5, 5, 0, handled);
    EXPECT_EQ(gComboHookCalls, 1);
    EXPECT_EQ(gComboHookArgument, reinterpret_cast<intptr_t>(combo));
    EXPECT_TRUE(page.inputPageOpen);
    EXPECT_TRUE(combo->listWindowOpen);
    EXPECT_EQ(page.popups.Count(), 0);
    combo->HideList();
    EXPECT_FALSE(combo->listWindowOpen);
    // Only EXPECT checks come before this, so the hook is removed even when one of them fails.
    engine.comboListHook = nullptr;
}

TEST_F(ComboBoxTest, AButtonWhoseForNamesTheComboBoxOpensIt) {
    // "for" is read as a number.
    auto* combo = MakeCombo(3, {{"id", "7"}});
    // The button does both things on one tap: it raises its own command and opens the list of the
    // combo box with that id.
    auto* button = Make<TPDAUIEngineElementButton>({{"for", "7"}, {"onCommand", "more"}}, 0, 40, 60, 20);
    Tap(*button, 5, 5);
    EXPECT_EQ(Names(), std::vector<std::string>{"more"});
    EXPECT_TRUE(combo->list->IsShownAsPopup());
}

TEST_F(ComboBoxTest, RightToLeftWithAutoPutsTheArrowOnTheLeft) {
    for (bool rtl : {false, true}) {
        SCOPED_TRACE(rtl);
        engine.skin.rtl = rtl;
        auto* combo = MakeCombo(0, {{"value", "Value"}, {"background", "#ffffff"}, {"border", "None"}}, 0, 0, 120, 30);
        combo->arrowBitmap = page.resources.GetBitmap("nine20");
        ASSERT_NE(combo->arrowBitmap, nullptr);
        widgettest::Canvas canvas(120, 30);
        // Drops earlier text calls, so the single one expected after Paint is the value's.
        engine.draws.clear();
        combo->Paint(canvas.device.dc, 0, 0);
        ASSERT_EQ(engine.draws.size(), 1u);
        const widgettest::DrawCall& text = engine.draws[0];
        const int arrowWidth = combo->arrowBitmap->Width();
        if (rtl) {
            EXPECT_TRUE(text.flags & kTextRight);
            EXPECT_GE(text.rect.left, arrowWidth);
            // The rectangle leaves out only the strip as wide as the arrow at the left. The text
            // starts to the right of that strip, so ink in it is not the text's.
            EXPECT_GT(canvas.InkOutside(TRectIG(arrowWidth, 0, 120, 30)), 0); // ink at the left: the arrow
        } else {
            EXPECT_FALSE(text.flags & kTextRight);
            EXPECT_LE(text.rect.right, 120 - arrowWidth);
        }
    }
}

TEST_F(ComboBoxTest, AttributesReachTheListAndReadBack) {
    auto* combo = MakeCombo(3, {{"selectedindex", "1"},
                                {"showImage", "false"},
                                {"minimumItemWidth", "30"},
                                {"fontListBoxSize", "17"},
                                {"mode", "Sideways"}});
    EXPECT_EQ(combo->GetSelectedIndex(), 1);
    EXPECT_TRUE(combo->value.IsEmpty()); // the index alone changes
    EXPECT_EQ(combo->GetAttribute("selectedindex"), "1");
    EXPECT_EQ(combo->GetAttribute("showImage"), "false");
    EXPECT_EQ(combo->list->minimumItemWidth, 30);
    EXPECT_EQ(combo->GetAttribute("fontListBoxSize"), "17");
    // An unknown mode reads back as Default instead of the text that was set.
    EXPECT_EQ(combo->GetAttribute("mode"), "Default");
    EXPECT_EQ(combo->list->id, combo->id + "__listbox");
}

} // namespace
