// The element's default operations on the tree, the pointer, keys, focus, timers and commands (see
// element.h). Boxes and widgets override what they use and fall back to these.
#include <cstdint>

#include "app/uiengine/core/engine.h"
#include "app/uiengine/core/engine_command.h"
#include "app/uiengine/element_base/box.h"
#include "app/uiengine/element_base/element.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/element_base/scroll_bar_base.h"
#include "base/threads.h"

namespace {

// Commands queued for one element: this prefix, the element's unique number, ":" and the command.
constexpr char kElementCommandPrefix[] = "PDAUIEngineElement:";
// Commands of scroll arrows play no click.
constexpr char kSilentCommandPrefix[] = "scroll";

// Gives null both for a null pointer and for an element that is no box, so callers may pass parent
// unchecked and test only the result.
TPDAUIEngineElementBox* AsBox(TPDAUIEngineElement* e) {
    return dynamic_cast<TPDAUIEngineElementBox*>(e);
}

} // namespace

TPDAUIEngineElement::~TPDAUIEngineElement() {
    // The page lists running timers by unique number. The entry is removed while this element's
    // number and page pointer can still be read.
    if (timerRunning) StopTimer();
    // Commands queued by other threads may still name this element; the tick must not reach it.
    TPDAUIEngine::ForgetQueuedCommandsOf(this);
}

// ---- Hit tests and searches

TPDAUIEngineElement* TPDAUIEngineElement::HitTest(int x, int y) {
    const int w = GetWidth();
    const int h = GetHeight();
    // x and y are in the parent's coordinates. Left and top are inside, right and bottom are not:
    // with left 10 and width 20, x from 10 to 29 hits. An element that is not clickable gives null
    // even when the point is inside.
    if (left <= x && x < left + w && top <= y && y < top + h && isClickable) return this;
    return nullptr;
}

TPDAUIEngineElement* TPDAUIEngineElement::FindByClass(const char* classText) {
    return classText && className == classText ? this : nullptr;
}

TPDAUIEngineElement* TPDAUIEngineElement::FindByTag(const char* tag) {
    // Compares the element's type name, not the number set by the "tag" attribute.
    return tag && typeName == tag ? this : nullptr;
}

TPDAUIEngineElement* TPDAUIEngineElement::GetNextSibling() {
    TPDAUIEngineElementBox* box = AsBox(parent);
    if (!box) return nullptr;
    const int i = box->IndexOfChild(this);
    // The test i >= 0 matters: for an element the box does not know, a -1 plus one would return
    // the first child as its sibling.
    return i >= 0 && i + 1 < box->GetChildCount() ? box->ChildAt(i + 1) : nullptr;
}

TPDAUIEngineElement* TPDAUIEngineElement::GetPreviousSibling() {
    TPDAUIEngineElementBox* box = AsBox(parent);
    if (!box) return nullptr;
    const int i = box->IndexOfChild(this);
    // i > 0 rules out both the first child and an element that was not found.
    return i > 0 ? box->ChildAt(i - 1) : nullptr;
}

void TPDAUIEngineElement::CollectAncestors(VectorP<TPDAUIEngineElement>& out) {
    // The element itself goes in before its parent, so the list runs from here up to the root.
    out.Inserta(this);
    if (parent) parent->CollectAncestors(out);
}

bool TPDAUIEngineElement::IsShownAsPopup() {
    TPDAUIEngineElementPage* p = GetPage();
    return p && p->popups.Busca(this) >= 0;
}

TRectIG TPDAUIEngineElement::GetScreenRect() {
    // A popup's left and top are not relative to its parent, so the climb stops there. Otherwise
    // the offsets add up: a parent at 100, 50 and a child at 10, 5 sized 20 by 8 give 110, 55,
    // 130, 63.
    if (!parent || IsShownAsPopup()) return TRectIG(left, top, left + width, top + height);
    const TRectIG r = parent->GetScreenRect();
    return TRectIG(r.left + left, r.top + top, r.left + left + width, r.top + top + height);
}

TRectIG TPDAUIEngineElement::GetPaintRect() {
    if (!parent || IsShownAsPopup()) return TRectIG(left, top, left + width, top + height);
    const TRectIG r = parent->GetPaintRect();
    return TRectIG(r.left + left, r.top + top, r.left + left + width, r.top + top + height);
}

// ---- Pointer

void TPDAUIEngineElement::OnMouseEnter(int x, int y, int c) {
    // An element that is disabled or cannot take focus passes the event up until one that can
    // reacts. One that reacts also tells its parent, but only if the parent propagates its state
    // and so changes its look along with it.
    if (enabled && isFocusable) {
        if (parent && parent->propagateState) parent->OnMouseEnter(x, y, c);
        RequestRepaint();
    } else if (parent) {
        parent->OnMouseEnter(x, y, c);
    }
}

void TPDAUIEngineElement::OnMouseLeave(int x, int y, int c) {
    // An element that the page still names as hovered handles the event itself even if it was
    // disabled meanwhile; otherwise it would not be repainted without its hover look.
    if (!(enabled && isFocusable) && !IsHovered()) {
        if (parent) parent->OnMouseLeave(x, y, c);
        return;
    }
    if (parent && parent->propagateState) parent->OnMouseLeave(x, y, c);
    RequestRepaint();
}

int TPDAUIEngineElement::OnMouseDown(int x, int y, int button, int d, int e) {
    TPDAUIEngineElementPage* p = GetPage();
    // Focus moves for every button and before the command is looked at. It stays put when an
    // ancestor has it and each parent on the way up to that ancestor propagates its state, because
    // this element then already shows as focused (see IsFocused).
    if (isFocusable && p && p->focused != this) {
        bool parentFocused = false;
        for (TPDAUIEngineElement* a = parent; a && !parentFocused; a = a->parent) {
            if (!a->propagateState) break;
            parentFocused = p->focused == a;
        }
        if (!parentFocused) p->SetFocus(this, false);
    }
    // Without a command, or for a button other than 0, the event belongs to the parent. Adding
    // left and top turns the point into the parent's coordinates: 5 in an element at left 10 is 15
    // there.
    if (onCommand.IsEmpty() || button != 0) return parent ? parent->OnMouseDown(x + left, y + top, button, d, e) : 0;
    pressed = 1;
    if (parent && parent->propagateState) parent->OnMouseDown(x, y, 0, d, e);
    RequestRepaint();
    return 0;
}

int TPDAUIEngineElement::OnMouseMove(int x, int y, int button, int d, int e) {
    return parent ? parent->OnMouseMove(x + left, y + top, button, d, e) : 0;
}

int TPDAUIEngineElement::OnMouseWheel(int x, int y, int amount) {
    return parent ? parent->OnMouseWheel(x + left, y + top, amount) : 0;
}

void TPDAUIEngineElement::OnMouseUp(int x, int y, int button, bool& handled) {
    TPDAUIEngineElementPage* p = GetPage();
    if (onCommand.IsEmpty() || button != 0 || !p || p->popups.Count() > 0) {
        if (parent) parent->OnMouseUp(x + left, y + top, button, handled);
        return;
    }
    // Cleared before the position is tested, so letting go outside the element ends the press
    // without raising the command.
    pressed = 0;
    if (parent && parent->propagateState) parent->OnMouseUp(x, y, 0, handled);
    RequestRepaint();
    // The bottom edge counts as inside, the right edge does not.
    if (x >= 0 && x < width && y >= 0 && y <= height && enabled) {
        // Only the beginning of the name is tested, so any command that starts with "scroll" is
        // silent.
        const bool sound = !CDString(onCommand.c_str()).StartsWith(kSilentCommandPrefix);
        const DString commandName(onCommand); // a handler may change the element's command
        RaiseCommand(commandName.c_str(), x + left, y + top, sound, 0);
    }
}

int TPDAUIEngineElement::OnDoubleClick(int x, int y, int button) {
    return parent ? parent->OnDoubleClick(x + left, y + top, button) : 0;
}

void TPDAUIEngineElement::OnContextMenu(int x, int y, bool& handled) {
    if (!onContextMenuCommand.IsEmpty()) {
        // The command gets screen coordinates here, whereas OnMouseUp passes the point relative to
        // the parent.
        const TRectIG r = GetScreenRect();
        const DString commandName(onContextMenuCommand);
        RaiseCommand(commandName.c_str(), x + r.left, y + r.top, true, 0);
        handled = true;
    } else if (parent) {
        parent->OnContextMenu(x + left, y + top, handled);
    }
}

// ---- Keys and focus

void TPDAUIEngineElement::OnKeyDown(int key, bool& handled, bool& suppressed) {
    if (parent) parent->OnKeyDown(key, handled, suppressed);
}

void TPDAUIEngineElement::OnKeyChar(int key, bool& handled, bool& suppressed) {
    if (parent) parent->OnKeyChar(key, handled, suppressed);
}

void TPDAUIEngineElement::OnKeyUp(int key, bool& handled, bool& suppressed) {
    if (parent) parent->OnKeyUp(key, handled, suppressed);
}

void TPDAUIEngineElement::Activate() {
    pressed = 1;
    // Copied for the same reason as in OnMouseUp: the handler may replace onCommand while the name
    // is in use.
    const DString commandName(onCommand);
    RaiseCommand(commandName.c_str(), 0, 0, false, 0);
}

void TPDAUIEngineElement::OnFocusIn(int x) {
    // Another element can show focus on behalf of this one. Its focusWithin flag makes ChooseState
    // treat it as focused until OnFocusOut clears the flag.
    if (focusNotifyElement) {
        focusNotifyElement->focusWithin = 1;
        focusNotifyElement->EnsureVisible(x, 1);
    }
    if (ensureVisibleOnFocus) EnsureVisible(x, 1);
    RequestRepaint();
}

void TPDAUIEngineElement::OnFocusOut() {
    if (focusNotifyElement) focusNotifyElement->focusWithin = 0;
    RequestRepaint();
}

int TPDAUIEngineElement::OnInputEvent(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e) {
    return parent ? parent->OnInputEvent(a, b, c, d, e) : 0;
}

bool TPDAUIEngineElement::OnDrop(int x, int y, const char* files, const char* text, bool queryOnly) {
    return parent ? parent->OnDrop(x + left, y + top, files, text, queryOnly) : false;
}

bool TPDAUIEngineElement::KeepsVirtualKeyboard() {
    // A negative value means not set here, and the nearest ancestor with a setting decides. If
    // none has one the answer is false.
    if (keepsVirtualKeyboard >= 0) return keepsVirtualKeyboard != 0;
    return parent ? parent->KeepsVirtualKeyboard() : false;
}

// ---- Commands

int TPDAUIEngineElement::RaiseCommand(const char* commandName, int x, int y, bool sound, int fromPress) {
    // Commands are delivered by the parent, so without one nothing is raised and the result is 1.
    if (!parent) return 1;
    TPDAUIEngineCommand command(this, commandName, x, y);
    command.fromPress = uint8_t(fromPress);
    if (timerRunning && engine) {
        const uint32_t now = uint32_t(engine->GetTime());
        // The time since the last tick, which then moves on to now: 1500 after 1200 gives 300. The
        // unsigned subtraction stays right when the clock wraps: 10 after 4294967290 gives 16.
        command.interval = int32_t(now - lastTimerTick);
        lastTimerTick = now;
    }
    if (sound && !onCommandSound.IsEmpty() && engine) engine->PlaySound(onCommandSound.c_str(), 1, 1);
    // The handlers run inside this call, and the result they leave in the command is read straight
    // after it.
    parent->OnCommand(command);
    return command.result;
}

void TPDAUIEngineElement::PostCommand(const char* commandName, int x, int y, TPDAUIEngineElement* value) {
    if (!engine) return;
    DString full(kElementCommandPrefix);
    // Element 42 with the command "refresh" posts "PDAUIEngineElement:42:refresh". A null command
    // name leaves the part after the last colon empty.
    full << static_cast<int>(uniqueNumber) << ":" << (commandName ? commandName : "");
    TPDAUIEngineCommand command(this, full.c_str(), x, y);
    command.target = value;
    if (timerRunning) {
        const uint32_t now = uint32_t(engine->GetTime());
        command.interval = int32_t(now - lastTimerTick);
        lastTimerTick = now;
    }
    engine->PostEngineCommand(command);
}

// ---- Repaint, timers, scrolling

void TPDAUIEngineElement::RequestRepaint() {
    if (engine) {
        engine->RepaintElement(this);
    } else {
        // With no engine there is nothing to repaint, but the call is still held to the main
        // thread.
        TThreadZVK::VerifyInMainThreadNow();
    }
}

void TPDAUIEngineElement::StartTimer() {
    if (engine) engine->StartElementTimer(this, 0);
}

void TPDAUIEngineElement::StopTimer() {
    if (!timerRunning) return;
    // Also while the engine is gone (an element that outlives it): the list is the page's.
    TPDAUIEngineElementPage* p = page ? GetPage() : nullptr;
    if (p) {
        // Runs from the end so that removing an entry does not shift those still to be looked at.
        for (int i = p->timerElements.Count() - 1; i >= 0; --i)
            if (*p->timerElements[i] == uniqueNumber) p->timerElements.Elimina(i);
    }
    timerRunning = 0;
    lastTimerTick = timerStartTick = 0;
}

void TPDAUIEngineElement::SetScrolling(bool on) {
    if (bool(scrolling) == on) return;
    scrolling = on ? 1 : 0;
    TPDAUIEngineElementPage* p = GetPage();
    if (p) {
        // The page's flag covers all its elements, so one that stops must not simply clear it. It
        // is reset before IsScrolling is asked so that the old value cannot influence the answer.
        p->anythingScrolling = 0;
        p->anythingScrolling = p->IsScrolling() ? 1 : 0;
    }
    if (engine) engine->WakeTimer();
}

// ---- Visibility

void TPDAUIEngineElement::EnsureVisible(int, int) {
    // acc is this element's top measured in the ancestor being looked at, and child is that
    // ancestor's direct child on the way here. An element at 20 in a panel at 100 has acc 120 one
    // level up.
    int acc = top;
    TPDAUIEngineElement* child = this;
    for (TPDAUIEngineElement* a = parent; a; a = a->parent) {
        TPDAUIEngineElementBox* box = AsBox(a);
        TPDAUIEngineScrollBarBase* bar = box ? box->scrollBar : nullptr;
        // bar != child keeps a scroll bar, or a part of it, from scrolling the box it belongs to.
        if (box && box->layout == kLayoutVerticalScroll && bar && bar != child) {
            float o = bar->position;
            const int v = bar->viewHeight;
            const int H = bar->height;
            const int h = GetHeight();
            // The direct child begins at or above the scroll offset, so the element's own position
            // decides. If its bottom is below the view, that bottom is brought to the lower edge:
            // acc 500, height 20, bar height 200 and no padding give 320.
            if (float(child->top) <= o) {
                if (float(acc + h) >= float(H) + o) {
                    o = float(acc + h + padding.topPixels + padding.bottomPixels + box->padding.topPixels +
                              box->padding.bottomPixels - H);
                } else if (float(acc) <= o) {
                    // The element begins above the view, so its top becomes the offset.
                    o = float(acc);
                }
            } else if (v != 0 && float(child->top + child->height) > float(v + box->padding.topPixels) + o) {
                // The direct child ends below the view and is moved up as a whole: top 300, height
                // 40, view 200 and box padding 10 give 130.
                o = float(child->top + child->height - box->padding.topPixels - v);
            } else {
                // Nothing to scroll in this box, so the search goes on to an outer one.
                acc += a->top;
                child = a;
                continue;
            }
            // A hidden bar is held at 0. The walk ends with this box, and scrolling boxes further
            // out keep their position.
            bar->position = bar->visible ? o : 0.0f;
            box->RequestRepaint();
            return;
        }
        acc += a->top;
        child = a;
    }
}

bool TPDAUIEngineElement::IsShownInTree() {
    if (!visible) return false;
    TPDAUIEngineElementBox* box = AsBox(parent);
    // In a card layout only the child at layoutCardIndex is shown, so the visible flag alone is
    // not enough.
    if (box && (box->layout == kLayoutCardVertical || box->layout == kLayoutCardHorizontal)) {
        return box->IndexOfChild(this) == box->layoutCardIndex;
    }
    return parent ? parent->IsShownInTree() : true;
}

void TPDAUIEngineElement::GetFont() {
    if (engine) font.CreateFont(nullptr);
}

void TPDAUIEngineElement::TranslateLabel() {
    if (page && engine) engine->TranslateTextInPlace(label, 1);
}

// ---- Leaving the page

void TPDAUIEngineElement::Detach() {
    TPDAUIEngineElementPage* p = page ? GetPage() : nullptr;
    // Empties the whole popup list, not just this element's entry.
    if (p && p->popups.Busca(this) >= 0) p->popups.Vacia(false);
    // Has to come before page is cleared, because StopTimer finds the timer list through it.
    if (timerRunning) StopTimer();
    if (p) {
        // The page must not keep a pointer to an element that has left it. A new element pointer
        // in the page has to be added to this list.
        for (TPDAUIEngineElement** ref : {&p->repaintElement, &p->mouseTarget, &p->hovered, &p->keyTarget, &p->focused,
                                          &p->textInputElement, &p->lastTextBox, &p->focusReceiver})
            if (*ref == this) *ref = nullptr;
    }
    engine = nullptr;
    page = nullptr;
}
