// The device shell's helpers without the shell library (see shell_helpers.h).
#include "app/platform/shell_helpers.h"

#include "app/platform/ui_window.h"

namespace orvan_app_platform {

int DuvariSH_InitDialog(const DuvariSHInitDlgInfo*) {
    return 0;
}

int DuvariSH_FullScreen(UiWindow* window, uint32_t) {
    SetUiWindowPopupStyle(window);
    return 0;
}

} // namespace orvan_app_platform
