// Taps and drags pushed as SDL events through the window engine's real message loop (off-screen video
// driver) reach the button and the check box as the user's finger would.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "app/elements/button.h"
#include "app/elements/check_box.h"
#include "tests/app/elements/input_loop_fixture.h"

namespace {

using namespace uiengine_test;

std::vector<std::string> CommandNamesWidget(const RecordingPage& page) {
    std::vector<std::string> names;
    for (const auto& c : page.Commands())
        names.push_back(c.name);
    return names;
}

class WidgetInputLoop : public InputLoopTest {};

TEST_F(WidgetInputLoop, TapsReachButtonAndCheckBoxAndADragOutRaisesNothing) {
    auto* button = new TPDAUIEngineElementButton;
    page.AddChild(button);
    button->SetAttribute("onCommand", "ok");
    button->SetBounds(10, 10, 100, 40);
    auto* box = new TPDAUIEngineElementCheckBox;
    page.AddChild(box);
    box->SetAttribute("label", "Option");
    box->SetAttribute("onCommand", "option");
    box->SetBounds(10, 80, 150, 40);

    // The page's elements are gone once the loop closed it: their state is read as the commands arrive.
    bool checkedAtCommand = false;
    page.onCommand = [&](TPDAUIEngineCommand& command) {
        if (command.name == "option") checkedAtCommand = box->checked;
    };
    // A tap on the button, a tap on the check box's text.
    PushMouseButton(id, true, SDL_BUTTON_LEFT, 50, 30);
    PushMouseButton(id, false, SDL_BUTTON_LEFT, 50, 30);
    PushMouseButton(id, true, SDL_BUTTON_LEFT, 120, 100);
    PushMouseButton(id, false, SDL_BUTTON_LEFT, 120, 100);
    // A press on the button dragged out before its release.
    PushMouseButton(id, true, SDL_BUTTON_LEFT, 50, 30);
    PushMouseMotion(id, SDL_BUTTON_LMASK, 60, 200);
    PushMouseButton(id, false, SDL_BUTTON_LEFT, 60, 200);
    RunLoop(engine, page);
    EXPECT_FALSE(engine.deadlineHit);
    EXPECT_EQ(CommandNamesWidget(page), (std::vector<std::string>{"ok", "option"}));
    EXPECT_TRUE(checkedAtCommand);
}

} // namespace
