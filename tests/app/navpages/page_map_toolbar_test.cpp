// The map tool bar page over the application with a stand-in viewer: it loads its menu from a command list,
// runs the chosen entry's command and closes once it answered (failed or not), stays open when the viewer
// refuses a quit request, closes on a data change and on cancel. Its layout is the test skin's
// (tests/data/uiengine/skins/menus/pageMapToolbar.xml).
#include <gtest/gtest.h>

#include <string>

#include "app/elements/elements_registration.h"
#include "app/elements/menu.h"
#include "app/navpages/page_map_toolbar.h"
#include "model/commands/commands.h"
#include "test_support/build_paths.h"
#include "tests/app/application/executor_fixture.h"

namespace {

using executor_test::AppPrueba;

// Command numbers the stand-in viewer runs (no executor row of their own).
constexpr int kFirst = 9999;
constexpr int kSecond = 9998;
constexpr int kQuit = 506;

// Each page a test shows is built with the address of this fixture's list, so the three commands
// have to outlive the pages; as a member the list is destroyed only after TearDown.
class MapToolbarPage : public executor_test::Executor {
protected:
    void SetUp() override {
        Executor::SetUp();
        RegisterElementMakers(); // as the program does at start
        AppPrueba& a = executor_test::App();
        a.states.clear();
        a.stateQueries = 0;
        engine->skinsPath = (std::string(ORVAN_TEST_DATA) + "/uiengine/skins").c_str();
        engine->skin.name = "menus";
        engine->skin.defaultSkinName = "menus";
        engine->skin.bitmapExtension = "bmp";
        // Only the first command carries a text; the closing test looks for "one" in the viewer's
        // call to see that the text travels with the number.
        list.Anyade_Comanda(kFirst, false, "First", "one");
        list.Anyade_Comanda(kSecond, false, "Second");
        list.Anyade_Comanda(kQuit, false, "Quit");
    }
    TPageMapToolbar* Show() {
        auto* p = new TPageMapToolbar(executor_test::App(), &list);
        engine->ShowPage(p, nullptr, false);
        p->Relayout();
        return p;
    }
    // The menu entry that stands for the command.
    static TPDAUIEngineElementMenuItem* Entry(TPageMapToolbar* p, int command) {
        // A page whose layout gave no menu ends the loop at once and the result is null, which Tap
        // reports as a failure.
        for (int i = 0; p->mnuMenu && i < p->mnuMenu->GetChildCount(); ++i) {
            auto* item = dynamic_cast<TPDAUIEngineElementMenuItem*>(p->mnuMenu->ChildAt(i));
            if (item && item->GetCommandItem() && item->GetCommandItem()->command == command) return item;
        }
        return nullptr;
    }
    static void Tap(TPDAUIEngineElementMenuItem* item) {
        // The assertion returns from this helper only: after a null entry the calling test runs
        // on, and its own checks decide what follows.
        ASSERT_NE(item, nullptr);
        bool handled = false;
        item->OnMouseDown(1, 1, 0, 0, 0);
        item->OnMouseUp(1, 1, 0, handled);
    }

    TVectorComandas list;
};

TEST_F(MapToolbarPage, LoadingFillsTheMenuFromTheListAndFocusesIt) {
    TPageMapToolbar* p = Show();
    ASSERT_NE(p->mnuMenu, nullptr);
    ASSERT_NE(p->lblTitle, nullptr);
    ASSERT_NE(p->btnCancel, nullptr);
    EXPECT_EQ(p->mnuMenu->GetChildCount(), 3);
    ASSERT_NE(Entry(p, kFirst), nullptr);
    EXPECT_EQ(Entry(p, kFirst)->onCommand, "menuItemClicked");
    EXPECT_EQ(p->focused, p->mnuMenu);
}

TEST_F(MapToolbarPage, AFailingCommandStillClosesThePageWithOneAfterTheRefresh) {
    for (bool answer : {false, true}) {
        SCOPED_TRACE(answer ? "succeeds" : "fails");
        executor_test::App().viewerAnswer = answer;
        // Emptied on each pass, so that a size of 1 below counts this tap alone.
        executor_test::App().viewerCalls.clear();
        TPageMapToolbar* p = Show();
        // Read after Show, so the queries made while the page loaded are left out; the tap must
        // then add three, one for each menu entry, and a command more in SetUp would change that
        // number.
        const int queriesBefore = executor_test::App().stateQueries;
        Tap(Entry(p, kFirst));
        ASSERT_EQ(executor_test::App().viewerCalls.size(), 1u);
        EXPECT_EQ(executor_test::App().viewerCalls[0].command, kFirst);
        EXPECT_EQ(executor_test::App().viewerCalls[0].text, "one");
        EXPECT_EQ(executor_test::App().stateQueries, queriesBefore + 3) << "the menu was refreshed";
        EXPECT_TRUE(p->closing);
        EXPECT_EQ(p->result, 1);
        Tick();
    }
}

TEST_F(MapToolbarPage, AQuitTheViewerRefusesLeavesThePageOpen) {
    TPageMapToolbar* p = Show();
    // The answer is delivered by hand, with the Quit entry as its sender and a result of 1, so the
    // test needs no question box on the screen.
    TPDAUIEngineCommand answer(nullptr, "quitAnswered", Entry(p, kQuit));
    answer.result = 1;
    executor_test::App().stopAnswer = false;
    p->OnCommand(answer);
    EXPECT_EQ(executor_test::App().stops, 1);
    EXPECT_FALSE(p->closing);
    EXPECT_EQ(engine->quits, 0);
    EXPECT_TRUE(answer.handled);
    ASSERT_FALSE(root->received.empty()) << "the event goes on to the page below";
    EXPECT_EQ(root->received.back(), "quitAnswered");

    executor_test::App().stopAnswer = true;
    // The same object is sent a second time with handled still true from the first, and the page
    // must act on it all the same: the quit count goes from 0 to 1 only now.
    p->OnCommand(answer);
    EXPECT_TRUE(p->closing);
    EXPECT_EQ(p->result, 1);
    EXPECT_EQ(engine->quits, 1);
}

TEST_F(MapToolbarPage, ADataChangeOrCancelClosesThePage) {
    struct Case {
        const char* command;
        int result;
    } cases[] = {{"orvanEngine_datosModificados", 1}, {"cancel", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        TPageMapToolbar* p = Show();
        TPDAUIEngineCommand command(nullptr, c.command);
        p->OnCommand(command);
        EXPECT_TRUE(p->closing);
        EXPECT_EQ(p->result, c.result);
        Tick();
    }
}

TEST_F(MapToolbarPage, AnEventWithoutAMenuEntryIsNotHandled) {
    TPageMapToolbar* p = Show();
    TPDAUIEngineElementBox stranger;
    // The two ways of having no menu entry: no sender at all, and a sender of another class. The
    // casts give both values one type, which the braced list needs.
    for (TPDAUIEngineElement* target :
         {static_cast<TPDAUIEngineElement*>(nullptr), static_cast<TPDAUIEngineElement*>(&stranger)}) {
        TPDAUIEngineCommand other(nullptr, "somethingElse", target);
        // With a real entry a result of 1 would count as an answer; here it must change nothing.
        other.result = 1;
        p->OnCommand(other);
        EXPECT_FALSE(other.handled);
        EXPECT_FALSE(p->closing);
    }
}

} // namespace
