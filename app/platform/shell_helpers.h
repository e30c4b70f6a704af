// The device shell's helpers for the program's window, as a device without the shell library gives them:
// the dialog set-up does nothing, the full-screen control makes the window a visible popup, the input
// panel is the system's on-screen text input, and application keys have no association. Called by the
// UI engine when it applies a window status and by the pages that show the input panel.
#pragma once

#include <cstdint>

namespace orvan_app_platform {

class UiWindow;

// The shell's dialog set-up record: which fields are valid, the window and the set-up flags.
struct DuvariSHInitDlgInfo {
    uint32_t mask = 0;
    UiWindow* window = nullptr;
    uint32_t flags = 0;
};

// Mask and flag bits of the set-up record, as the handheld's shell numbers them.
constexpr uint32_t kShidimFlags = 0x0001;
constexpr uint32_t kShidifFullScreenNoMenuBar = 0x0010;
// Flags of DuvariSH_FullScreen.
constexpr uint32_t kShfsShowTaskBar = 0x0001;
constexpr uint32_t kShfsHideTaskBar = 0x0002;
constexpr uint32_t kShfsShowSipButton = 0x0004;
constexpr uint32_t kShfsHideSipButton = 0x0008;

// Without the shell library: 0, nothing done.
int DuvariSH_InitDialog(const DuvariSHInitDlgInfo* info);
// Without the shell library the task bar cannot be shown or hidden: the window becomes a visible popup
// (no frame, shown) and the answer is 0.
int DuvariSH_FullScreen(UiWindow* window, uint32_t flags);

// Input panel states of DuvariSH_SipPreference.
constexpr int kSipUp = 0;
constexpr int kSipDown = 1;

// The input panel's information record: whether it is shown, and the visible desktop and panel
// rectangles (left, top, right, bottom) as far as they are known (zero otherwise).
struct DuvariSipInfo {
    uint32_t flags = 0;
    int32_t visibleDesktop[4] = {};
    int32_t inputPanel[4] = {};
};
constexpr uint32_t kSipfOn = 0x0001;

// Without the shell library: the on-screen text input is started for kSipUp and stopped for kSipDown
// (answer 1); any other state answers 0 and changes nothing.
int DuvariSH_SipPreference(UiWindow* window, int state);
// Without the system's input-panel information: 0, the record untouched.
int DuvariSH_SipGetInfo(DuvariSipInfo* info);
// Without the shell library no application key is associated: 0.
int DuvariSH_SetAppKeyWndAssoc(uint8_t key, UiWindow* window);
// Nothing is loaded to unload.
void DuvariSH_FreeAygshell();

} // namespace orvan_app_platform
