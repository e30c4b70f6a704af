// The window engine's window procedure, its painting of the window and the message loop (see
// engine_window.h). Pointer messages carry x and y as signed 16-bit halves of lParam.
//
//   message                  action                                                      answer
//   destroy (2)              Quit; the quit message is posted                            0
//   move (3)                 the skin's left, top; OnMove                                0
//   size (5)                 scale from the screen or the override; OnResize            0
//   activate (6)             Activate                                                    0
//   focus in / out (7 / 8)   hasFocus                                                    0
//   paint (15)               PaintWindow                                                 0
//   key down (256, 260)      wakeUpHook first; else OnKeyDown                            1 when woken, else its answer
//   key up (257, 261)        OnKeyUp                                                     its answer
//   character (258)          OnChar                                                      its answer
//   timer (275)              OnTimer for the engine's timer                              0
//   pointer move (512)       ignored while a waking press is swallowed; else OnMouseMove 1 when ignored, else 0
//   main down / up (513/514) wakeUpHook first (the press and its release are swallowed)  1 when swallowed, else 0
//   second (516/517)         OnMouseDown / OnMouseUp with button 1                       0
//   third (519/520)          OnMouseDown / OnMouseUp with button 15                      0 / 1
//   wheel (522)              OnMouseWheel at the client position                         0
//   any other                native message commands to their targets while a page is    0, else the default
//                            shown
// Once the engine quits, input and native messages are no longer delivered: the pages they would reach
// are being closed and deleted.
#include <algorithm>
#include <chrono>

#include "app/platform/ui_window.h"
#include "app/uiengine/core/engine_window.h"
#include "app/uiengine/element_base/page.h"
#include "base/program_log.h"
#include "model/interfaces/system_numbers.h"
#include "platform/device_context.h"
#include "platform/window_surface.h"

using namespace orvan_app_platform;

namespace {

// Messages of the handheld's system that need no action.
constexpr uint32_t kWmSystemNotice1 = WM_AVISO_SISTEMA_1;
constexpr uint32_t kWmSystemNotice2 = WM_AVISO_SISTEMA_2;
// Buttons as the engine numbers them.
constexpr int kButtonMain = 0;
constexpr int kButtonSecond = 1;
constexpr int kButtonThird = 15;
constexpr int kButtonNone = -1;
// The side of the wait symbol drawn straight onto the window.
constexpr int32_t kWaitSymbolSide = 48;

bool IsInputMessage(uint32_t message) {
    switch (message) {
    case kWmKeyDown:
    case kWmKeyUp:
    case kWmChar:
    case kWmSysKeyDown:
    case kWmSysKeyUp:
    case kWmMouseMove:
    case kWmLButtonDown:
    case kWmLButtonUp:
    case kWmRButtonDown:
    case kWmRButtonUp:
    case kWmMButtonDown:
    case kWmMButtonUp:
    case kWmMouseWheel:
        return true;
    default:
        return false;
    }
}

// The clock of the loop's frame pacing: the display's time, whatever clock the engine keeps.
int64_t FrameClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

int64_t TPDAUIEngineWinCE::WindowProc(uint32_t message, uint64_t wParam, int64_t lParam) {
    const int x = LowWord(lParam);
    const int y = HighWord(lParam);
    if (shutingDown && IsInputMessage(message)) return 0;
    switch (message) {
    case kWmDestroy:
        windowDestroyed = true;
        Quit();
        PostQuitUiMessage(window);
        return 0;
    case kWmMove:
        skin.left = x;
        skin.top = y;
        OnMove();
        return 0;
    case kWmSize: {
        if (scaleOverride == 0.0f) {
            skin.scale = ScreenPixelsPerInch() / 96.0f;
        } else {
            skin.scale = scaleOverride;
        }
        UiRect rect;
        GetUiWindowRect(window, rect);
        OnResize(rect.left, rect.top, x, y);
        return 0;
    }
    case kWmActivate:
        Activate(wParam);
        return 0;
    case kWmSetFocus:
        hasFocus = 1;
        return 0;
    case kWmKillFocus:
        hasFocus = 0;
        return 0;
    case kWmPaint:
        PaintWindow();
        return 0;
    case kWmEraseBackground:
    case kWmCommand:
    case kWmSystemNotice1:
    case kWmSystemNotice2:
        return 0;
    case kWmKeyDown:
    case kWmSysKeyDown:
        if (wakeUpHook && wakeUpHook(hookContext, window, int(message - kWmKeyDown))) return 1;
        return OnKeyDown(int(wParam));
    case kWmKeyUp:
    case kWmSysKeyUp:
        return OnKeyUp(int(wParam));
    case kWmChar:
        return OnChar(int(wParam));
    case kWmTimer:
        if (wParam == kTimerId) OnTimer();
        return 0;
    case kWmMouseMove: {
        if (swallowRelease) return 1;
        const int button = (wParam & kMkMButton)   ? kButtonThird
                           : (wParam & kMkRButton) ? kButtonSecond
                           : (wParam & kMkLButton) ? kButtonMain
                                                   : kButtonNone;
        OnMouseMove(x, y, button, 0, 0);
        return 0;
    }
    case kWmLButtonDown:
        if (wakeUpHook && wakeUpHook(hookContext, window, int(kWmLButtonDown))) {
            swallowRelease = 1;
            return 1;
        }
        CaptureUiPointer(window, true);
        OnMouseDown(x, y, kButtonMain, 0, 0);
        return 0;
    case kWmLButtonUp:
        if (swallowRelease) {
            swallowRelease = 0;
            return 1;
        }
        CaptureUiPointer(window, false);
        OnMouseUp(x, y, kButtonMain);
        return 0;
    case kWmRButtonDown:
        OnMouseDown(x, y, kButtonSecond, 0, 0);
        return 0;
    case kWmRButtonUp:
        OnMouseUp(x, y, kButtonSecond);
        return 0;
    case kWmMButtonDown:
        OnMouseDown(x, y, kButtonThird, 0, 0);
        return 0;
    case kWmMButtonUp:
        OnMouseUp(x, y, kButtonThird);
        return 1;
    case kWmMouseWheel: {
        UiRect rect;
        GetUiWindowRect(window, rect);
        OnMouseWheel(x - rect.left, y - rect.top, HighWord(int64_t(wParam)));
        return 0;
    }
    default:
        if (!shutingDown && pages.Count() > 0 && DeliverNativeMessage(message, wParam, lParam)) return 0;
        return DefaultWindowProc(message, wParam, lParam);
    }
}

bool TPDAUIEngineWinCE::DeliverNativeMessage(uint32_t message, uint64_t wParam, int64_t lParam) {
    // A target's handler may add or remove entries: each matching entry is looked up again before its turn.
    VectorP<NativeMessageCommand> matching(5, 5, false);
    for (int i = 0; i < nativeMessages.Count(); ++i) {
        if (nativeMessages[i]->message == message) matching.Inserta(nativeMessages[i]);
    }
    for (int i = 0; i < matching.Count(); ++i) {
        NativeMessageCommand* entry = matching[i];
        if (nativeMessages.Busca(entry) < 0 || !entry->target) continue;
        TPDAUIEngineCommand command(nullptr, entry->commandName.c_str());
        command.y = int32_t(wParam);
        command.x = int32_t(lParam);
        command.parametroNativo = lParam;
        command.result = 0;
        entry->target->OnCommand(command);
    }
    return matching.Count() > 0;
}

int64_t TPDAUIEngineWinCE::DefaultWindowProc(uint32_t message, uint64_t, int64_t) {
    if (message == kWmClose && !windowDestroyed) {
        ShowUiWindow(window, false);
        return WindowProc(kWmDestroy, 0, 0);
    }
    return 0;
}

void TPDAUIEngineWinCE::Activate(uint64_t wParam) {
    const int state = LowWord(int64_t(wParam));
    if (state == 0) {
        WakeTimer();
        return;
    }
    if (state == 1 && (windowStatus == 4 || windowStatus == 0)) {
        SetWindowStatus(previousWindowStatus, false);
        WakeTimer();
        return;
    }
    if (state == 1 && windowStatus == 1) {
        WakeTimer();
        return;
    }
    if (windowStatus == 3 || windowStatus == 5) {
        const int status = windowStatus;
        windowStatus = 0;
        SetWindowStatus(status, false);
    }
    WakeTimer();
}

void TPDAUIEngineWinCE::Repaint(int mode) {
    if (repaintSuspended || !window) return;
    if (insidePaint) Warning_Orvandal(kWarningRepaintInPaint, "Repaint called inside OnPaint", 1);
    InvalidateUiWindow(window);
    if ((mode == 1 || mode == 2) && !insidePaint && IsUiWindowInvalid(window)) WindowProc(kWmPaint, 0, 0);
}

void TPDAUIEngineWinCE::RepaintElement(TPDAUIEngineElement* element) {
    if (pages.Count() == 0) return;
    if (repaintSuspended) {
        repaintPending = 1;
        return;
    }
    bool anyShown = false;
    for (int i = 0; i < pages.Count() && !anyShown; ++i)
        anyShown = pages[i]->shown && pages[i]->visible;
    if (!anyShown || !element) return;
    TPDAUIEngineElementPage* top = TopPage();
    if (element->GetPage() != top) return;
    TPDAUIEngineElementPage* own = element->page;
    if (!own) own = dynamic_cast<TPDAUIEngineElementPage*>(element);
    if (own && own != top && own->parent == top) return;
    if (top->closing) {
        PostUiMessage(window, kWmPaint, 0, 0);
        return;
    }
    if (insidePaint) Warning_Orvandal(kWarningRepaintInPaint, "Repaint called inside OnPaint", 1);
    InvalidateUiWindow(window);
}

void TPDAUIEngineWinCE::PaintWindow() {
    ValidateUiWindow(window);
    if (pages.Count() == 0 || !window) return;
    if (waitCursorRequested && !IsOpenGlRequired()) {
        PaintWaitSymbol();
        return;
    }
    const TRectIG screen(0, 0, skin.width, skin.height);
    orvan_platform::Window* drawing = DrawingWindow(window);
    dc.width = float(screen.right);
    dc.height = float(screen.bottom);
    dc.BeginPaintDBuffer(orvan_platform::GetWindowDC(drawing), drawing, paintBufferOption, true);
    if (IsOpenGlRequired()) {
        DString error;
        if (dc.BeginOpenGL("", error)) {
            dc.SetOpenGLDrawing(true);
        } else {
            // The frame is drawn in software instead; the reason is kept for whoever looks into it.
            DString text("OpenGL paint: ");
            text << error;
            DebugLog(text.c_str(), 0);
        }
    }
    Paint();
    dc.EndPaintDBuffer(&screen);
    // The next frame may not need OpenGL: it is raised again by the paint that does.
    dc.SetOpenGLDrawing(false);
}

void TPDAUIEngineWinCE::PaintWaitSymbol() {
    orvan_platform::MemoryDC* device = orvan_platform::GetWindowDC(DrawingWindow(window));
    orvan_platform::DeviceSurface16 surface;
    if (!orvan_platform::LockDeviceSurface16(device, surface)) return;
    constexpr uint16_t kWhite = 0xFFFF;
    constexpr uint16_t kBlack = 0x0000;
    const int32_t left = (skin.width - kWaitSymbolSide) / 2;
    const int32_t top = (skin.height - kWaitSymbolSide) / 2;
    for (int32_t y = std::max(top, 0); y < std::min(top + kWaitSymbolSide, surface.height); ++y) {
        auto* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(surface.pixels) + y * surface.pitch);
        for (int32_t x = std::max(left, 0); x < std::min(left + kWaitSymbolSide, surface.width); ++x) {
            const bool frame =
                x == left || y == top || x == left + kWaitSymbolSide - 1 || y == top + kWaitSymbolSide - 1;
            row[x] = frame ? kBlack : kWhite;
        }
    }
    orvan_platform::UnlockDeviceSurface16(device, left, top, left + kWaitSymbolSide, top + kWaitSymbolSide);
}

int TPDAUIEngineWinCE::MessageLoop(int pageCountBefore) {
    if (!window) return 1;
    if (pages.Count() == 1) SetWindowStatus(windowStatus, true);
    do {
        UiMessage m;
        // While something moves by itself the loop paints its frames, at most one a display frame, and
        // messages go first. Otherwise, also with a finger down, it waits: a press that rests paints
        // nothing, and a drag paints when the element it moves asks for it (the paint message).
        if (IsAnimatingFrames()) {
            const int64_t wait = lastFrameTime + kFrameMs - FrameClockMs();
            const bool got = wait > 0 ? WaitUiMessageFor(window, m, uint32_t(wait)) : PeekUiMessage(window, m);
            if (!got) {
                lastFrameTime = FrameClockMs();
                Repaint(1);
            } else if (m.message == kWmPaint) {
                ValidateUiWindow(window);
            } else {
                WindowProc(m.message, m.wParam, m.lParam);
            }
        } else if (WaitUiMessage(window, m)) {
            if (m.message == kWmPaint) {
                // A paint asked again within a frame waits for its frame; input that comes meanwhile goes
                // first, and the paint message is answered again once the queue is empty.
                const int64_t wait = lastFrameTime + kFrameMs - FrameClockMs();
                if (wait > 0) {
                    WaitUiInputFor(window, uint32_t(wait));
                    continue;
                }
                lastFrameTime = FrameClockMs();
            }
            WindowProc(m.message, m.wParam, m.lParam);
        }
    } while (pages.Count() > pageCountBefore && !shutingDown);
    return 1;
}
