// The shell helpers of a device without the shell library: the input panel follows only the up and down
// states, the other wrappers answer 0, and the full-screen control still makes the window a popup.
#include "app/platform/shell_helpers.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "app/platform/ui_window.h"

namespace orvan_app_platform {
namespace {

TEST(ShellHelpers, InputPanelFollowsOnlyUpAndDown) {
    std::string error;
    UiWindow* window = CreateUiWindow("shell", 240, 320, &error);
    ASSERT_NE(window, nullptr) << error;
    SDL_StopTextInput();
    for (int state : {2, -1, 7}) {
        EXPECT_EQ(DuvariSH_SipPreference(window, state), 0) << state;
        EXPECT_FALSE(SDL_IsTextInputActive()) << "state " << state << " changed the panel";
    }
    EXPECT_EQ(DuvariSH_SipPreference(window, kSipUp), 1);
    EXPECT_TRUE(SDL_IsTextInputActive());
    EXPECT_EQ(DuvariSH_SipPreference(window, kSipDown), 1);
    EXPECT_FALSE(SDL_IsTextInputActive());

    DuvariSipInfo info;
    info.flags = 77;
    EXPECT_EQ(DuvariSH_SipGetInfo(&info), 0);
    EXPECT_EQ(info.flags, 77u);
    EXPECT_EQ(DuvariSH_SetAppKeyWndAssoc(0xC1, window), 0);
    EXPECT_EQ(DuvariSH_InitDialog(nullptr), 0);
    EXPECT_EQ(DuvariSH_FullScreen(window, kShfsHideTaskBar), 0);
    DuvariSH_FreeAygshell();
    DestroyUiWindow(window);
}

} // namespace
} // namespace orvan_app_platform
