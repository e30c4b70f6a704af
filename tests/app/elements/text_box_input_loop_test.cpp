// Taps, keys and typed text pushed as SDL events through the window engine's real message loop (off-screen
// video driver) reach the text boxes of a page as the user's fingers and keyboard would.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "app/elements/text_box.h"
#include "tests/app/elements/input_loop_fixture.h"

namespace {

using namespace uiengine_test;

class TextBoxInputLoop : public InputLoopTest {
protected:
    TPDAUIEngineElementTextBox* Add(int y, std::initializer_list<std::pair<const char*, const char*>> attributes) {
        auto* box = new TPDAUIEngineElementTextBox;
        for (const auto& a : attributes)
            box->SetAttribute(a.first, a.second);
        // Placed by attributes as well: the absolute layout places children again before it paints.
        const std::string top = std::to_string(y);
        for (const auto& [attribute, value] : {std::pair<const char*, const char*>{"left", "10"},
                                               {"top", top.c_str()},
                                               {"width", "200"},
                                               {"height", "40"}})
            box->SetAttribute(attribute, value);
        page.AddChild(box);
        box->SetBounds(10, y, 200, 40);
        return box;
    }
    void Text(const char* text) { ASSERT_TRUE(test_support::PushText(id, text)); }
};

TEST_F(TextBoxInputLoop, TypedTextFollowsTheNumberRulesAndTheBoxCommitsWhenTheFocusLeaves) {
    auto* number = Add(10, {{"onlyAcceptKeyCharNumbers", "true"},
                            {"onCommandValueChanged", "numberChanged"},
                            {"onCommand", "numberDone"}});
    auto* name = Add(60, {{"maxLength", "3"}, {"onCommandValueChanged", "nameChanged"}});
    // The page's elements are gone once the loop closed it: their state is read as the commands arrive.
    std::vector<std::string> numbers, names;
    std::string numberAtCommit;
    bool stopped = false;
    page.onCommand = [&](TPDAUIEngineCommand& command) {
        if (command.name == "numberChanged") numbers.push_back(number->value.c_str());
        if (command.name == "nameChanged") names.push_back(name->value.c_str());
        if (command.name == "numberDone") numberAtCommit = number->value.c_str();
        if (!stopped && !numberAtCommit.empty() && !names.empty() && names.back() == "zn") {
            stopped = true;
            orvan_app_platform::PostUiMessage(engine.window, kStopLoop, 0, 0);
        }
    };
    Tap(100, 30);
    for (const char* t : {"1", ".", "5", ".", ",", "a"})
        Text(t);
    Key(SDLK_HOME);
    Text("-");
    Tap(100, 80); // the number box loses the focus: its command is posted for a later tick
    Text("n\xC3\xA9xy");
    Key(SDLK_BACKSPACE);
    Key(SDLK_LEFT);
    Key(SDLK_BACKSPACE);
    Tap(10, 80); // the left edge: the caret goes to the start
    Text("z");
    RunLoop(engine, page, false);
    EXPECT_FALSE(engine.deadlineHit);
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "1.", "1.5", "-1.5"}));
    EXPECT_EQ(numberAtCommit, "-1.5");
    // "x" and "y" pass maxLength (the e acute takes two bytes); Backspace removes the e acute whole, the
    // caret stepped back before "n" deletes nothing, and the tap at the edge puts "z" first.
    EXPECT_EQ(names, (std::vector<std::string>{"n", "n\xC3\xA9", "n", "n", "zn"}));
}

} // namespace
