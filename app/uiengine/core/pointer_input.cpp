// The UI engine's pointer input (see engine.h): presses, moves, releases, wheel turns and double taps from
// the window engine reach the top page: its open popups first, then the element under the pointer, which
// becomes the page's mouse target and keeps receiving the moves and the release. A drag inside a list is
// also handed to the scroll bar of its scrolling box, a press held still becomes a long press on release,
// and a second quick tap a double tap. UI thread only.
//
// Buttons: 0 main (stylus), 1 second, 15 third; -1 in a move means no button is down. Elements receive
// coordinates relative to their screen rectangle.
#include <cstdlib>

#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/box.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/element_base/scroll_bar_base.h"
#include "settings/typed_settings.h"

namespace {

constexpr int kButtonMainPointerInput = 0;
constexpr int kButtonSecondPointerInput = 1;
constexpr int kButtonThirdPointerInput = 15;
constexpr int kButtonNonePointerInput = -1;
// The pointer has moved once it leaves a square of this half-side (times the skin scale) around the press.
constexpr double kDragThreshold = 15.0;
// Two presses closer than this (times the skin scale) on both axes can be a double tap.
constexpr double kDoubleTapDistance = 50.0;
// A long press needs the press to have lasted the long-press time less this margin.
constexpr int64_t kLongPressMargin = 200;
// The touch overlay keeps this many points before dropping the oldest.
constexpr int kTouchPointsKept = 10;
// Given as the release height when a scroll bar took the drag: the pressed element sees a release outside.
constexpr int kReleaseOutside = -99999;
// The command a page receives for a press on no element.
constexpr char kCancelCommand[] = "cancel";

// Where a scrolling box is looked for from.
enum class ScrollEvent { kPopupPress, kPress, kMove, kRelease };

bool IsVerticalScrollBox(TPDAUIEngineElement* e) {
    auto* box = dynamic_cast<TPDAUIEngineElementBox*>(e);
    return box && box->layout == kLayoutVerticalScroll;
}

// A box that does nothing with the pointer: a container (a row of a scrolling list, say, between its face and
// its edge) that takes no focus and raises no command. A finger put down on it drags the scrolling box around
// it as one put down on the scrolling box itself: the walk starts from it.
bool PlainBox(TPDAUIEngineElement* e) {
    return dynamic_cast<TPDAUIEngineElementBox*>(e) && !IsVerticalScrollBox(e) && !e->isFocusable &&
           e->onCommand.IsEmpty();
}

// The element the walk to the scrolling box starts from, for the mouse target of an event.
TPDAUIEngineElement* ScrollStart(TPDAUIEngineElement* target, ScrollEvent event) {
    if (!target) return nullptr;
    if (event != ScrollEvent::kPopupPress && !target->pressed && PlainBox(target)) return target;
    switch (event) {
    case ScrollEvent::kPopupPress:
        return target->pressed || !target->enabled ? target : nullptr;
    case ScrollEvent::kPress:
    case ScrollEvent::kRelease:
        if (target->pressed) return target->parent;
        return IsVerticalScrollBox(target) ? target : nullptr;
    case ScrollEvent::kMove:
        if (target->pressed || !target->enabled) return target->parent;
        return IsVerticalScrollBox(target) ? target : nullptr;
    }
    return nullptr;
}

// The first VerticalScroll box from start up whose scroll bar exists and is visible; for a press the bar
// must also scroll kinetically.
TPDAUIEngineElementBox* ScrollingBox(TPDAUIEngineElement* start, bool press) {
    for (TPDAUIEngineElement* e = start; e; e = e->parent) {
        auto* box = dynamic_cast<TPDAUIEngineElementBox*>(e);
        if (!box || box->layout != kLayoutVerticalScroll || !box->scrollBar || !box->scrollBar->visible) continue;
        if (press) {
            const int mode = box->scrollBar->effectiveMode != 0 ? box->scrollBar->effectiveMode : box->scrollBar->mode;
            if (mode != kScrollModeIScroll && mode != kScrollModeIScroll3) continue;
        }
        return box;
    }
    return nullptr;
}

// Gives a pressed element the focus when it takes it; when the focus change rearranged the page, the
// element now under the pointer is taken instead. Answers the element that gets the press.
TPDAUIEngineElement* FocusPressed(TPDAUIEngineElementPage& page, TPDAUIEngineElement* hit, int x, int y) {
    if (!hit || !hit->isFocusable || hit->IsFocused()) return hit;
    page.SetFocus(hit, false);
    if (page.focused == hit) return hit;
    TPDAUIEngineElement* again = page.HitTest(x, y);
    page.focused = nullptr;
    page.SetFocus(again, false);
    return again;
}

} // namespace

bool TPDAUIEngine::TouchOverlayOn() {
    return touchOverlaySetting && bool(*touchOverlaySetting);
}

void TPDAUIEngine::RecordTouchPoint(int x, int y) {
    while (touchPoints.Count() > kTouchPointsKept)
        touchPoints.Elimina(0);
    touchPoints.Inserta(new TTouchPoint{x, y});
    Repaint(0);
}

void TPDAUIEngine::PressScrollBar(TPDAUIEngineElement* start, int x, int y, int a, int b, bool fromOwnLeft) {
    TPDAUIEngineElementBox* box = ScrollingBox(start, true);
    if (!box || box->scrollBar->pressed) return;
    const TRectIG boxRect = box->GetScreenRect();
    scrollDragOrigin = boxRect.top;
    const int left = fromOwnLeft ? box->scrollBar->GetScreenRect().left : boxRect.left;
    box->scrollBar->OnMouseDown(x - left, y - boxRect.top, kButtonMainPointerInput, a, b);
}

int TPDAUIEngine::OnMouseDown(int x, int y, int button, int a, int b) {
    lastInputTime = GetTime();
    if (inputBlocked) return 0;
    if (TouchOverlayOn()) RecordTouchPoint(x, y);
    const int dx = std::abs(pointerX - x);
    const int dy = std::abs(pointerY - y);
    const int64_t dt = GetTime() - pressTime;
    pointerX = pressX = x;
    pointerY = pressY = y;
    pressButton = button;
    pressTime = GetTime();
    pointerMoved = 0;
    TPDAUIEngineElementPage* page = TopPage();

    if (button == kButtonMainPointerInput) {
        pointerDown = 1;
        if (page) {
            page->inInput = 1;
            popupsClosedByPress = 0;
            if (page->popups.Count() > 0) {
                for (int i = page->popups.Count() - 1; i >= 0; --i) {
                    TPDAUIEngineElement* hit = page->popups[i]->HitTest(x, y);
                    if (!hit) continue;
                    // The popup has the press to itself: no double tap, no repaint, the timer is not woken.
                    page->mouseTarget = hit;
                    const TRectIG r = hit->GetScreenRect();
                    hit->OnMouseDown(x - r.left, y - r.top, kButtonMainPointerInput, a, b);
                    PressScrollBar(ScrollStart(hit, ScrollEvent::kPopupPress), x, y, a, b, true);
                    page->inInput = 0;
                    return 0;
                }
                page->CloseAllPopups();
                page->mouseTarget = nullptr;
                page->RequestRepaint();
                popupsClosedByPress = 1;
            }
            TPDAUIEngineElement* hit = page->HitTest(x, y);
            if (!hit) {
                TPDAUIEngineCommand cancel(nullptr, kCancelCommand, 1, 0);
                page->OnCommand(cancel);
            } else if (!popupsClosedByPress || hit->allowMouseDownAfterPopupClose) {
                hit = FocusPressed(*page, hit, x, y);
                if (hit) {
                    page->mouseTarget = hit;
                    const TRectIG r = hit->GetScreenRect();
                    hit->OnMouseDown(x - r.left, y - r.top, kButtonMainPointerInput, a, b);
                }
            }
            if (page->mouseTarget)
                PressScrollBar(ScrollStart(page->mouseTarget, ScrollEvent::kPress), x, y, a, b, false);
            page->inInput = 0;
            if (skin.doubleTapTime >= 0 && dt >= 0 && dt < skin.doubleTapTime) {
                const int near = int(kDoubleTapDistance * double(skin.scale));
                if (dx < near && dy < near) OnDoubleClick(x, y, double(dt));
            }
        }
    } else if (button == kButtonSecondPointerInput) {
        pointerDown = 1;
        if (page) {
            page->inInput = 1;
            if (TPDAUIEngineElement* hit = FocusPressed(*page, page->HitTest(x, y), x, y)) {
                page->mouseTarget = hit;
                const TRectIG r = hit->GetScreenRect();
                hit->OnMouseDown(x - r.left, y - r.top, kButtonSecondPointerInput, a, b);
            } else {
                TPDAUIEngineCommand cancel(nullptr, kCancelCommand);
                page->OnCommand(cancel);
            }
            page->inInput = 0;
        }
    } else if (button == kButtonThirdPointerInput) {
        pointerDown = 1;
        if (page) {
            page->inInput = 1;
            TPDAUIEngineElement* hit = page->HitTest(x, y);
            if (!hit) hit = page;
            page->mouseTarget = hit;
            const TRectIG r = hit->GetScreenRect();
            hit->OnMouseDown(x - r.left, y - r.top, kButtonThirdPointerInput, a, b);
            page->inInput = 0;
        }
    }
    OnInputHandled();
    Repaint(0);
    return 0;
}

int TPDAUIEngine::OnMouseMove(int x, int y, int button, int a, int b) {
    if (button == kButtonNonePointerInput) hoverTracking = 1;
    if (inputBlocked) return 0;
    if (pointerDown) {
        const int threshold = int(kDragThreshold * double(skin.scale));
        if (std::abs(x - pressX) > threshold || std::abs(y - pressY) > threshold) pointerMoved = 1;
        if (TouchOverlayOn()) RecordTouchPoint(x, y);
    }
    if (TPDAUIEngineElementPage* page = TopPage()) {
        page->inInput = 1;
        TPDAUIEngineElement* hit = nullptr;
        // Leave and enter are given relative to the element now under the pointer.
        auto leaveHovered = [&](TPDAUIEngineElement* now) {
            TPDAUIEngineElement* old = page->hovered;
            if (!old || old->engine != this) return;
            const TRectIG r = now ? now->GetScreenRect() : old->GetScreenRect();
            old->OnMouseLeave(x - r.left, y - r.top, button);
        };
        if (page->popups.Count() == 0) {
            hit = page->HitTest(x, y);
            if (hit != page->hovered && (!page->mouseTarget || page->mouseTarget == hit)) {
                leaveHovered(hit);
                if (hoverTracking) {
                    if (hit != page) page->hovered = hit;
                    if (hit) {
                        const TRectIG r = hit->GetScreenRect();
                        hit->OnMouseEnter(x - r.left, y - r.top, button);
                    }
                }
            }
        } else {
            for (int i = page->popups.Count() - 1; i >= 0 && !hit; --i)
                hit = page->popups[i]->HitTest(x, y);
            if (hit != page->hovered) {
                leaveHovered(hit);
                page->hovered = hit;
                if (hit) {
                    const TRectIG r = hit->GetScreenRect();
                    hit->OnMouseEnter(x - r.left, y - r.top, button);
                }
            }
        }
        bool handled = false;
        TPDAUIEngineElement* target = page->mouseTarget;
        if (target && target->engine == this) {
            TPDAUIEngineElementPage* own = target->page;
            const bool onTop = own == page || (own && own->parent && own->parent->GetPage() == page);
            if (onTop) {
                const TRectIG r = target->GetScreenRect();
                handled = target->OnMouseMove(x - r.left, y - r.top, button, a, b) != 0;
            }
        } else if (hit) {
            const TRectIG r = hit->GetScreenRect();
            handled = hit->OnMouseMove(x - r.left, y - r.top, button, a, b) != 0;
        }
        if (!handled) {
            if (TPDAUIEngineElementBox* box = ScrollingBox(ScrollStart(page->mouseTarget, ScrollEvent::kMove), false)) {
                const TRectIG r = box->GetScreenRect();
                box->scrollBar->OnMouseMove(x - r.left, y - scrollDragOrigin, kButtonMainPointerInput, a, b);
            }
        }
        page->inInput = 0;
    }
    pointerX = x;
    pointerY = y;
    return 0;
}

int TPDAUIEngine::OnMouseUp(int x, int y, int button) {
    lastInputTime = GetTime();
    if (inputBlocked) {
        // The screen lock: a tap only lets the application offer to unlock.
        if (blockedTapHook) blockedTapHook(hookContext);
        return 0;
    }
    if (longPressShown) {
        longPressShown = 0;
        Repaint(0);
        longPressPending = 1;
    }
    pointerDown = 0;
    TPDAUIEngineElementPage* page = TopPage();

    if (button == kButtonMainPointerInput) {
        if (!pointerMoved && longPressPending && GetTime() - pressTime > longPressTime - kLongPressMargin && page) {
            longPressShown = 0;
            longPressPending = 0;
            bool handled = false;
            if (TPDAUIEngineElement* target = page->mouseTarget) {
                const TRectIG r = target->GetScreenRect();
                target->OnContextMenu(pointerX - r.left, pointerY - r.top, handled);
            }
            Repaint(0);
            if (handled) return 0;
        }
        if (page) {
            page->inInput = 1;
            TPDAUIEngineElement* target = page->mouseTarget;
            page->mouseTarget = nullptr;
            if (target) {
                if (TPDAUIEngineElementBox* box = ScrollingBox(ScrollStart(target, ScrollEvent::kRelease), false)) {
                    TPDAUIEngineScrollBarBase* bar = box->scrollBar;
                    const bool moving = bar->dragging || bar->scrolling;
                    bool barHandled = false;
                    bar->OnMouseUp(x - bar->GetScreenRect().left, y - scrollDragOrigin, kButtonMainPointerInput,
                                   barHandled);
                    // The drag scrolled the list: the element pressed at its start raises nothing.
                    if (moving) y = kReleaseOutside;
                }
                if (target->engine == this) {
                    page->mouseTarget = target;
                    bool handled = false;
                    const TRectIG r = target->GetScreenRect();
                    target->OnMouseUp(x - r.left, y == kReleaseOutside ? y : y - r.top, kButtonMainPointerInput,
                                      handled);
                }
            }
            page->mouseTarget = nullptr;
            page->inInput = 0;
        }
    } else if ((button == kButtonSecondPointerInput && secondButtonEnabled) || button == kButtonThirdPointerInput) {
        const bool contextMenu = button == kButtonSecondPointerInput;
        if (page) {
            page->inInput = 1;
            TPDAUIEngineElement* target = page->mouseTarget;
            page->mouseTarget = nullptr;
            // An element of this engine took the press; otherwise the page itself answers the release.
            TPDAUIEngineElement* receiver = target && target->engine == this ? target : page;
            page->mouseTarget = receiver;
            bool handled = false;
            const TRectIG r = receiver->GetScreenRect();
            receiver->OnMouseUp(x - r.left, y - r.top, button, handled);
            const bool stillTarget = page->mouseTarget == receiver;
            if (contextMenu && !handled && stillTarget && (receiver == page || !pointerMoved)) {
                bool menuHandled = false;
                receiver->OnContextMenu(x - r.left, y - r.top, menuHandled);
            }
            page->mouseTarget = nullptr;
            page->inInput = 0;
        }
    }
    pointerX = x;
    pointerY = y;
    OnInputHandled();
    return 0;
}

int TPDAUIEngine::OnMouseWheel(int x, int y, int amount) {
    TPDAUIEngineElementPage* page = TopPage();
    if (inputBlocked || !page) return 0;
    // The window's sign is the opposite of the elements'.
    const int turn = -amount;
    page->inInput = 1;
    int answer = 0;
    if (page->popups.Count() > 0) {
        TPDAUIEngineElement* last = page->popups[page->popups.Count() - 1];
        page->mouseTarget = last;
        answer = last->OnMouseWheel(x, y, turn);
    } else if (TPDAUIEngineElement* focused = page->focused) {
        const TRectIG r = focused->GetScreenRect();
        answer = focused->OnMouseWheel(x - r.left, y - r.top, turn);
    } else {
        answer = page->OnMouseWheel(x, y, turn);
    }
    page->inInput = 0;
    return answer;
}

int TPDAUIEngine::OnDoubleClick(int x, int y, double time) {
    TPDAUIEngineElementPage* page = TopPage();
    if (inputBlocked || !page) return 0;
    page->inInput = 1;
    int answer = 0;
    if (page->popups.Count() > 0) {
        answer = page->popups[page->popups.Count() - 1]->OnDoubleClick(x, y, int(time));
    } else if (TPDAUIEngineElement* focused = page->focused) {
        const TRectIG r = focused->GetScreenRect();
        answer = focused->OnDoubleClick(x - r.left, y - r.top, int(time));
    } else {
        answer = page->OnDoubleClick(x, y, int(time));
    }
    page->inInput = 0;
    return answer;
}
