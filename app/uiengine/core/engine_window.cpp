// The window engine's construction, window status, orientation, scale and small services (see
// engine_window.h).
#include "app/uiengine/core/engine_window.h"

#include <algorithm>
#include <string>

#include "app/platform/shell_helpers.h"
#include "app/platform/ui_services.h"
#include "app/platform/ui_window.h"
#include "app/uiengine/element_base/page.h"
#include "base/codepages.h"
#include "base/program_log.h"
#include "base/string_format.h"

using namespace orvan_app_platform;

namespace {

// The pixels per inch the skins are drawn for, against which the screen's density gives the scale.
constexpr float kReferencePpi = 96.0f;
// Scale overrides with a meaning of their own.
constexpr float kScaleFromScreen = 0.0f;
// This value and the next fix no scale at construction. Each sets a skin flag, and OnResize then
// works out the scale from the new window size.
constexpr float kScaleAutoPpi = -1.0f;
constexpr float kScaleAutoResolution = -2.0f;

// The rotation in degrees of an orientation value.
int32_t Degrees(int32_t orientation) {
    // The values are single bits, not a running count: 4 means 270 degrees, and 3 falls through to
    // 0 degrees like any other unlisted value.
    switch (orientation) {
    case 1:
        return 90;
    case 2:
        return 180;
    case 4:
        return 270;
    default:
        return 0;
    }
}

// Null becomes an empty text. The result owns its characters, so callers may pass its c_str()
// straight into a platform call, where the temporary lives until that call returns.
std::string Utf8(const char* text) {
    DString s(text ? text : "");
    s.ChangeCodepage(kCodepageUTF8);
    return s.c_str();
}

} // namespace

// If the window can't be created, the constructor logs it and returns with window null and no
// timer started, so methods that can run in that state test window first.
TPDAUIEngineWinCE::TPDAUIEngineWinCE(void* instance, const char* className, const char* title, int status, int,
                                     float scaleOverride, int forcedWidth, int forcedHeight, int forcedX, int forcedY,
                                     int hardwareKeyboardMode, const char*, const char*)
    : instance(instance), scaleOverride(scaleOverride), className(className), title(title) {
    runMode = 1;
    this->forcedWidth = forcedWidth;
    this->forcedHeight = forcedHeight;
    this->forcedX = forcedX;
    this->forcedY = forcedY;
    this->hardwareKeyboardMode = hardwareKeyboardMode;
    // No status reaches SetWindowStatus below as 0, so its test for an unchanged status can't skip
    // the first real setup of the window.
    windowStatus = 0;

    std::string error;
    window = CreateUiWindow(Utf8(title).c_str(), forcedWidth > 0 ? forcedWidth : skin.width,
                            forcedHeight > 0 ? forcedHeight : skin.height, &error);
    if (!window) {
        DString line("UI engine: no window (");
        line << error.c_str() << "); nothing will be shown";
        RegistraComun(line.c_str(), true);
        return;
    }
    UseSystemClipboard(true);

    // The density scale never drops below 1: a screen of 144 pixels per inch gives 144 / 96 = 1.5,
    // one of 72 stays at 1. Other overrides, apart from the two automatic ones, are taken as they
    // are.
    if (scaleOverride == kScaleFromScreen) {
        skin.ppi = ScreenPixelsPerInch();
        skin.scale = std::max(1.0f, skin.ppi / kReferencePpi);
    } else if (scaleOverride == kScaleAutoPpi) {
        skin.scale = 1.0f;
        skin.autoScalePPI = 1;
    } else if (scaleOverride == kScaleAutoResolution) {
        skin.scale = 1.0f;
        skin.autoScaleRes = 1;
    } else {
        skin.scale = scaleOverride;
    }
    // Status 4 would hide the window, so it starts as 2, just as 0 does.
    SetWindowStatus(status == 0 || status == 4 ? 2 : status, false);
    StartUiTimer(window, kTimerId, kTimerPeriodMs);
    // Posting one tick by hand spares the first one the wait for a whole timer period.
    PostUiMessage(window, kWmTimer, kTimerId, 0);
}

TPDAUIEngineWinCE::~TPDAUIEngineWinCE() {
    // Other threads' wake-ups stop before the window goes.
    StopDeferredCallWakeUps();
    if (!window) return;
    StopUiTimer(window, kTimerId);
    // The destroy handling runs while the window still exists, and only if windowDestroyed is not
    // yet set. The qualified name states which WindowProc runs, since no derived override can be
    // reached from a destructor.
    if (!windowDestroyed) TPDAUIEngineWinCE::WindowProc(kWmDestroy, 0, 0);
    UseSystemClipboard(false);
    DestroyUiWindow(window);
    window = nullptr;
}

// PostEngineCommand calls this with the queue lock held, so the tick is posted and not run here.
// It looks the same as a periodic tick, and OnTimer's guard holds back one that comes too soon.
void TPDAUIEngineWinCE::WakeTimer() {
    PostUiMessage(window, kWmTimer, kTimerId, 0);
}

void TPDAUIEngineWinCE::WakeTimerLater(int delayMs) {
    // A negative delay must become 0 before the cast: -1 would turn into 4294967295 ms.
    PostUiMessageLater(window, kWmTimer, kTimerId, 0, uint32_t(std::max(delayMs, 0)));
}

// While the pointer is down or a page animates, each handled input asks for the next tick at once
// instead of waiting for the period.
void TPDAUIEngineWinCE::OnInputHandled() {
    if (IsBusy()) WakeTimer();
}

bool TPDAUIEngineWinCE::ShowErrorMessage(const char* text, const char* caption) {
    OnErrorMessage(text, caption);
    DString line("Error message: ");
    line << (caption ? caption : "") << ": " << (text ? text : "");
    // The log line is written before the box opens, so the message is on record even while the
    // user has not answered.
    RegistraComun(line.c_str(), true);
    return ShowErrorBox(Utf8(text).c_str(), Utf8(caption).c_str());
}

// Pairs are not checked for duplicates: adding the same message and target twice needs two
// removals, since RemoveNativeMessageCommand takes out one entry per call.
void TPDAUIEngineWinCE::AddNativeMessageCommand(uint32_t message, const char* name, TPDAUIEngineElement* target) {
    auto* entry = new NativeMessageCommand;
    entry->message = message;
    entry->commandName = name;
    entry->target = target;
    nativeMessages.Inserta(entry);
}

void TPDAUIEngineWinCE::RemoveNativeMessageCommand(uint32_t message, TPDAUIEngineElement* target) {
    for (int i = 0; i < nativeMessages.Count(); ++i) {
        if (nativeMessages[i]->message == message && nativeMessages[i]->target == target) {
            nativeMessages.Elimina(i);
            return;
        }
    }
}

// Mode 1 forces yes and any other nonzero mode forces no. Mode 0 decides by the skin size, so 240
// by 240 counts as having a keyboard and 240 by 320 does not.
bool TPDAUIEngineWinCE::HasHardwareKeyboard() {
    if (hardwareKeyboardMode == 1) return true;
    if (hardwareKeyboardMode != 0) return false;
    return skin.width == 240 && skin.height == 240;
}

bool TPDAUIEngineWinCE::CalibrateTouchScreen() {
    // The platform's calibration is looked up first; without one there is nothing to run.
    return HasTouchCalibration() && RunTouchCalibration();
}

bool TPDAUIEngineWinCE::CanCalibrateTouchScreen() {
    return HasTouchCalibration();
}

int TPDAUIEngineWinCE::SetScreenRotation(int* angle, int value) {
    TPDAUIEngine::SetScreenRotation(angle, value);
    return 1;
}

void TPDAUIEngineWinCE::SetWindowRect(const TRectIG& rect) {
    MoveUiWindow(window, UiRect{rect.left, rect.top, rect.right, rect.bottom});
}

void TPDAUIEngineWinCE::SetWindowTitle(const DString& text) {
    // The member keeps the text in its own code page; only the copy given to the window is
    // converted.
    title = text;
    SetUiWindowTitle(window, Utf8(text.c_str()).c_str());
}

void TPDAUIEngineWinCE::SetClipboardText(const DString& text) {
    Clipboard_SetTextBuf(text);
}

DString TPDAUIEngineWinCE::GetClipboardText() {
    DString text;
    Clipboard_GetTextBuf(text);
    return text;
}

void TPDAUIEngineWinCE::SetWindowStatus(int status, bool force) {
    if (status == windowStatus && !force) return;
    // Re-applying the status (the message loop does so for its first page) keeps the one to go back to:
    // a hidden window must not come back hidden.
    if (status != windowStatus) previousWindowStatus = windowStatus;
    windowStatus = status;
    // The status is recorded even without a window; only the platform calls are skipped.
    if (!window) return;

    // The forced size and position given at construction replace the measured ones.
    auto applyForced = [this](UiRect& r) {
        // Size comes before position, and each far edge moves before its near edge is overwritten.
        // With left 0, width 200 and x 20, right becomes 200, then 220, and left 20. Zero means no
        // forced size, but -1 means no forced position, because 0 is a valid coordinate.
        if (forcedWidth) r.right = r.left + forcedWidth;
        if (forcedHeight) r.bottom = r.top + forcedHeight;
        if (forcedX != -1) {
            r.right += forcedX - r.left;
            r.left = forcedX;
        }
        if (forcedY != -1) {
            r.bottom += forcedY - r.top;
            r.top = forcedY;
        }
    };
    const DuvariSHInitDlgInfo dialog{kShidimFlags, window, kShidifFullScreenNoMenuBar};
    UiRect rect;
    switch (status) {
    case 1:
    case 2:
        SetUiWindowFullScreen(window, false);
        SetUiWindowTopmost(window, false);
        DuvariSH_InitDialog(&dialog);
        DuvariSH_FullScreen(window, kShfsShowTaskBar);
        // The rectangle is read after the shell calls, so any change they make to the window is
        // included before the forced values go on top.
        GetUiWindowRect(window, rect);
        applyForced(rect);
        MoveUiWindow(window, rect);
        ShowUiWindow(window, true);
        break;
    case 3: {
        DuvariSH_InitDialog(&dialog);
        DuvariSH_FullScreen(window, kShfsHideTaskBar | kShfsHideSipButton);
        int32_t w = 0, h = 0;
        if (!GetScreenSize(window, w, h))
            GetUiWindowRect(window, rect);
        else
            rect = UiRect{0, 0, w, h};
        const UiRect screen = rect;
        applyForced(rect);
        SetUiWindowTopmost(window, false);
        // Real full screen is used only if the forced values left the screen rectangle unchanged.
        // A forced width of 200 on a 240 wide screen gives a moved window instead, and so does
        // orientation 1.
        const bool wholeScreen = rect.left == screen.left && rect.top == screen.top && rect.right == screen.right &&
                                 rect.bottom == screen.bottom && GetOrientation(window) % 2 == 0;
        if (wholeScreen) {
            SetUiWindowFullScreen(window, true);
        } else {
            SetUiWindowFullScreen(window, false);
            MoveUiWindow(window, rect);
        }
        ShowUiWindow(window, true);
        SetUiWindowPopupStyle(window);
        break;
    }
    // Hiding leaves the full-screen and topmost settings alone; previousWindowStatus holds the
    // status to return to.
    case 4:
        ShowUiWindow(window, false);
        break;
    case 5:
        DuvariSH_InitDialog(&dialog);
        DuvariSH_FullScreen(window, kShfsHideTaskBar | kShfsHideSipButton);
        SetUiWindowFullScreen(window, false);
        GetUiWindowRect(window, rect);
        applyForced(rect);
        ShowUiWindow(window, true);
        SetUiWindowTopmost(window, true);
        MoveUiWindow(window, rect);
        break;
    default:
        break;
    }
}

// A null or negative orientation asks for the next supported one. On return, current holds the
// orientation from before the change, and orientation the one that was tried, even if the platform
// refused it.
bool TPDAUIEngineWinCE::SetDisplayOrientation(int* orientation, int* current) {
    if (!window) {
        if (current) *current = -1;
        return false;
    }
    const uint32_t supported = SupportedOrientations(window);
    const int32_t now = GetOrientation(window);
    skin.rotation = Degrees(now);
    if (current) *current = now;
    int32_t wanted = orientation ? *orientation : -1;
    if (wanted >= 0) {
        if (wanted == now) return true;
    } else {
        wanted = now;
        // Steps through 0, 1, 2, 4 and back to 0, skipping unsupported bits. With 1 and 4
        // supported (mask 5), 1 leads past 2 to 4, and 4 doubles to 8 and wraps to 0, which is
        // accepted without a test and so ends the search.
        do {
            wanted = wanted == 0 ? 1 : wanted * 2;
            if (wanted > 4) wanted = 0;
        } while (wanted != 0 && !(supported & uint32_t(wanted)));
    }
    if (!SetOrientation(window, wanted)) {
        if (orientation) *orientation = wanted;
        return false;
    }
    // Setting 2 directly makes the next call see a change even when the status was already 3, so
    // the window is fitted to the turned screen. It also makes 2 the status to go back to.
    windowStatus = 2;
    SetWindowStatus(3, false);
    skin.rotation = Degrees(wanted);
    if (orientation) *orientation = wanted;
    return true;
}

void TPDAUIEngineWinCE::SetScreenScale(float newScale) {
    IDC::SetDefaultScreenScale(newScale);
    if (newScale == 0.0f) {
        skin.ppi = ScreenPixelsPerInch();
        newScale = std::max(1.0f, skin.ppi / skin.ppiDefault);
    } else {
        // Keeps density and scale in step: with a ppiDefault of 96, a scale of 1.5 stores 144.
        skin.ppi = skin.ppiDefault * newScale;
    }
    if (newScale == skin.scale) return;
    skin.scale = newScale;
    UiRect rect;
    // Only these two statuses resize the window with the scale. The factor applies to its current
    // size, so 240 by 320 at 1.5 becomes 360 by 480 with the top left corner fixed.
    if ((windowStatus == 1 || windowStatus == 5) && GetUiWindowRect(window, rect)) {
        int32_t w = rect.right - rect.left;
        int32_t h = rect.bottom - rect.top;
        if (newScale > 1.0f) {
            w = int32_t(float(w) * newScale);
            h = int32_t(float(h) * newScale);
        } else {
            skin.scale = 1.0f;
            w /= 2;
            h /= 2;
        }
        MoveUiWindow(window, UiRect{rect.left, rect.top, rect.left + w, rect.top + h});
    }
    // The skin's bitmaps and fonts are read again for the new scale, and the page on top is built anew.
    DString error;
    if (LoadSkin(skin.name.c_str(), skin.theme.c_str(), skin.theme2.c_str(), "", error)) {
        // Only the top page is rebuilt, and only if the skin loaded. ClosePage reloads a lower
        // page that is out of date once it is uncovered.
        if (TPDAUIEngineElementPage* top = TopPage()) top->Reload();
    }
    Repaint(0);
}
