// Taps, drags and keys pushed as SDL events through the window engine's real message loop (off-screen
// video driver) reach the list box, the combo box and the on-screen keyboard as the user's finger and keys
// would; the keyboard types the same key twice, its grid rebuilt in between.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "app/elements/combo_box.h"
#include "app/elements/keyboard_box.h"
#include "app/elements/list_box.h"
#include "tests/app/elements/input_loop_fixture.h"

namespace {

using namespace uiengine_test;
using Item = TPDAUIEngineElementListBox::TListBoxItem;

std::vector<std::string> CommandNames(const RecordingPage& page) {
    std::vector<std::string> names;
    for (const auto& c : page.Commands())
        names.push_back(c.name);
    return names;
}

class ListInputLoop : public InputLoopTest {};

TEST_F(ListInputLoop, TapsDragsAndKeysReachTheList) {
    auto* list = new TPDAUIEngineElementListBox;
    list->SetAttribute("onCommand", "open");
    list->SetAttribute("onSelectedIndexChangedCommand", "changed");
    list->SetAttribute("minimumItemHeight", "30");
    for (int i = 0; i < 5; ++i) {
        auto* item = new Item(i);
        item->label = "Row";
        list->items.Inserta(item);
    }
    page.AddChild(list);
    list->SetBounds(10, 10, 200, 200);
    const int row = list->RowHeight();
    int selectedAtOpen = -1;
    page.onCommand = [&](TPDAUIEngineCommand& command) {
        if (command.name == "open") selectedAtOpen = list->selectedIndex;
    };
    // A tap on the second row, then a press dragged 40 pixels down before its release (no "open").
    Tap(50, 10 + row + 5);
    PushMouseButton(id, true, SDL_BUTTON_LEFT, 50, 10 + 5);
    PushMouseMotion(id, SDL_BUTTON_LMASK, 50, 10 + 45);
    PushMouseButton(id, false, SDL_BUTTON_LEFT, 50, 10 + 45);
    page.SetFocus(list, true);
    Key(SDLK_DOWN);
    Key(SDLK_SPACE);
    RunLoop(engine, page);
    EXPECT_FALSE(engine.deadlineHit);
    EXPECT_EQ(CommandNames(page), (std::vector<std::string>{"changed", "open", "changed", "changed", "open"}));
    EXPECT_EQ(selectedAtOpen, 1);
}

TEST_F(ListInputLoop, ATapOpensTheComboListAndATapOnAnItemChoosesIt) {
    auto* combo = new TPDAUIEngineElementComboBox;
    combo->SetAttribute("onCommand", "pick");
    combo->list->SetAttribute("minimumItemHeight", "30"); // this engine has no fonts to measure rows by
    for (int i = 0; i < 3; ++i) {
        auto* item = new Item(i);
        item->label = i == 2 ? "Third" : "Other";
        combo->list->items.Inserta(item);
    }
    page.AddChild(combo);
    combo->SetBounds(10, 10, 150, 30);
    std::string valueAtPick;
    bool listWasOpen = false;
    bool listOpenAtPick = true;
    page.onCommand = [&](TPDAUIEngineCommand& command) {
        if (command.name != "pick") return;
        valueAtPick = combo->value.c_str();
        listOpenAtPick = combo->list->IsShownAsPopup();
        if (!listWasOpen) {
            // The release of the first tap: the list is open; tap its third row, then stop.
            listWasOpen = combo->list->IsShownAsPopup();
            const TPDAUIEngineElementListBox& list = *combo->list;
            const int top = list.top + list.border[kStateNormal].TopWidth() + list.padding.topPixels;
            Tap(list.left + list.width / 2, top + 2 * list.RowHeight() + 3);
            orvan_app_platform::PostUiMessage(engine.window, kStopLoop, 0, 0);
        }
    };
    Tap(50, 20);
    RunLoop(engine, page, false);
    EXPECT_FALSE(engine.deadlineHit);
    EXPECT_TRUE(listWasOpen);
    EXPECT_EQ(CommandNames(page), (std::vector<std::string>{"pick", "pick"}));
    EXPECT_EQ(valueAtPick, "Third");
    EXPECT_FALSE(listOpenAtPick);
}

TEST_F(ListInputLoop, TappingKeysTypesAndRebuildsTheGridAfterEachKey) {
    auto* keyboard = new TPDAUIEngineElementKeyboardBox;
    page.AddChild(keyboard);
    keyboard->SetBounds(0, 100, engine.skin.width, 160);
    // The top-left key of the first row.
    auto* row = dynamic_cast<TPDAUIEngineElementBox*>(keyboard->keyGrid->ChildAt(0));
    ASSERT_NE(row, nullptr);
    const TRectIG q = row->ChildAt(0)->GetScreenRect();
    ASSERT_GT(q.Width(), 0);
    Tap(q.left + q.Width() / 2, q.top + q.Height() / 2);
    Tap(q.left + q.Width() / 2, q.top + q.Height() / 2);
    RunLoop(engine, page);
    EXPECT_FALSE(engine.deadlineHit);
    EXPECT_EQ(CommandNames(page), (std::vector<std::string>{"key81", "key81"}));
}

} // namespace
