// The device shell's helpers without the shell library (see shell_helpers.h).
#include "app/platform/shell_helpers.h"

#include "app/platform/ui_window.h"

#include <SDL.h>

namespace orvan_app_platform {

// Keeps no state and leaves the caller's records untouched; DuvariSH_FullScreen ignores its flags,
// and DuvariSH_SipPreference switches SDL's text input for the whole program, so the window passed
// to it makes no difference.
int DuvariSH_InitDialog(const DuvariSHInitDlgInfo*) {
    return 0;
}

int DuvariSH_FullScreen(UiWindow* window, uint32_t) {
    SetUiWindowPopupStyle(window);
    return 0;
}

int DuvariSH_SipPreference(UiWindow*, int state) {
    if (state == kSipUp) {
        SDL_StartTextInput();
        return 1;
    }
    if (state == kSipDown) {
        SDL_StopTextInput();
        return 1;
    }
    return 0;
}

int DuvariSH_SipGetInfo(DuvariSipInfo*) {
    return 0;
}

int DuvariSH_SetAppKeyWndAssoc(uint8_t, UiWindow*) {
    return 0;
}

void DuvariSH_FreeAygshell() {}

} // namespace orvan_app_platform
