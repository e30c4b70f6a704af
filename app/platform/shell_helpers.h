// The device shell's helpers for the program's window, as a device without the shell library gives them:
// the dialog set-up does nothing, and the full-screen control makes the window a visible popup. Called by
// the UI engine when it applies a window status.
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

} // namespace orvan_app_platform
