// The page's keyboard focus, its moves by keys, its open popups and the scroll buttons of its lists (see
// page.h). The keys manager (app/uiengine/input/keys_manager.h) hands keys to the focused element, which
// passes what it does not use up to the page; the pointer dispatch closes popups through CloseAllPopups.
//
// Focus candidates are the page's visible and enabled elements in tree order. A candidate takes the focus
// when it is focusable and shown; a VerticalScroll box whose scroll bar is visible, focusable and not
// focused gives the focus to its bar instead, and a focused bar counts as standing at its box's place.
// Inside a Table box, with i a child's index: row = i / layoutColumns, column = i % layoutColumns (a
// layoutColumns or layoutRows below 1, which a skin may write, counts as 1).
// UI thread only.
#include <algorithm>

#include "app/uiengine/core/engine.h"
#include "app/uiengine/core/engine_command.h"
#include "app/uiengine/element_base/box.h"
#include "app/uiengine/element_base/page.h"
#include "app/uiengine/element_base/scroll_bar_base.h"

namespace {

// Virtual key codes the page moves the focus with.
constexpr int kKeyTab = 9;
constexpr int kKeyEscape = 27;
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;
// The command Escape sends to the page.
constexpr char kCancelCommand[] = "cancel";
// The command a scroll bar hears once its buttons are released.
constexpr char kScrollCommand[] = "scroll";

TPDAUIEngineElementBox* AsBoxPageFocus(TPDAUIEngineElement* e) {
    return dynamic_cast<TPDAUIEngineElementBox*>(e);
}

// The Table box that holds e directly; none else.
TPDAUIEngineElementBox* TableOf(TPDAUIEngineElement* e) {
    TPDAUIEngineElementBox* box = e ? AsBoxPageFocus(e->parent) : nullptr;
    return box && box->layout == kLayoutTable ? box : nullptr;
}

// The page that keeps focus and popups for page: the outermost page holding it.
TPDAUIEngineElementPage* OuterOf(TPDAUIEngineElementPage* page) {
    TPDAUIEngineElementPage* outer = page->GetPage();
    return outer ? outer : page;
}

// The element that takes the focus for a candidate, none when it cannot.
TPDAUIEngineElement* FocusTargetOf(TPDAUIEngineElement* candidate, const TPDAUIEngineElement* focused) {
    TPDAUIEngineElementBox* box = AsBoxPageFocus(candidate);
    if (box && box->layout == kLayoutVerticalScroll && box->scrollBar) {
        TPDAUIEngineElement* bar = box->scrollBar;
        if (bar->visible && bar->isFocusable && bar != focused) return bar;
    }
    return candidate->isFocusable && candidate->IsShownInTree() ? candidate : nullptr;
}

// Where e stands among the candidates: its own place, or for the scroll bar of a box its box's place;
// -1 when it is none of them.
int PositionOf(const VectorP<TPDAUIEngineElement>& candidates, TPDAUIEngineElement* e) {
    if (!e) return -1;
    const int at = candidates.Busca(e);
    if (at >= 0) return at;
    TPDAUIEngineElementBox* box = AsBoxPageFocus(e->parent);
    if (box && box->scrollBar == e) return candidates.Busca(box);
    return -1;
}

// The first target among the candidates from start on, stepping by step (+1 or -1) and wrapping around,
// each tried once; none when no candidate qualifies.
TPDAUIEngineElement* Search(const VectorP<TPDAUIEngineElement>& candidates, int start, int step,
                            const TPDAUIEngineElement* focused) {
    const int n = candidates.Count();
    for (int k = 0; k < n; ++k) {
        const int i = ((start + step * k) % n + n) % n;
        if (TPDAUIEngineElement* target = FocusTargetOf(candidates[i], focused)) return target;
    }
    return nullptr;
}

// A table cell that can take the focus by itself.
bool CellTakesFocus(const TPDAUIEngineElement* cell) {
    return cell->visible && cell->isFocusable && cell->enabled;
}

// Gives the focus to the first target after from (from the first candidate when from is none of them).
bool MoveForward(TPDAUIEngineElementPage& page, TPDAUIEngineElement* from) {
    VectorP<TPDAUIEngineElement> candidates(16, 16, false);
    page.CollectDescendants(candidates, true);
    const int at = PositionOf(candidates, from);
    TPDAUIEngineElement* target = Search(candidates, at >= 0 ? at + 1 : 0, 1, page.focused);
    if (!target) return false;
    if (target != page.focused) page.SetFocus(target, true);
    return true;
}

// Gives the focus to the first target before from (from the last candidate when from is none of them);
// the first child of a Table box stands at its table's place, so the focus leaves the table backwards.
bool MoveBackward(TPDAUIEngineElementPage& page, TPDAUIEngineElement* from) {
    VectorP<TPDAUIEngineElement> candidates(16, 16, false);
    page.CollectDescendants(candidates, true);
    const int n = candidates.Count();
    if (n == 0) return false;
    for (TPDAUIEngineElementBox* table = TableOf(from); table && table->IndexOfChild(from) == 0; table = TableOf(from))
        from = table;
    const int at = PositionOf(candidates, from);
    TPDAUIEngineElement* target = Search(candidates, at >= 0 ? at - 1 : n - 1, -1, page.focused);
    if (!target) return false;
    if (target != page.focused) page.SetFocus(target, true);
    return true;
}

} // namespace

void TPDAUIEngineElementPage::SetFocus(TPDAUIEngineElement* element, bool force) {
    if (closing || (!force && avoidChangeFocus)) return;
    TPDAUIEngineElementPage* outer = OuterOf(this);
    if (outer != this) {
        outer->SetFocus(element, force);
        return;
    }
    if (element == focused && !force) return;
    // By number: an element that left the page since the caller found it gives no focus.
    const int32_t number = element ? element->uniqueNumber : -1;
    if (TPDAUIEngineElement* old = focused) {
        focused = nullptr;
        if (old->engine == engine) {
            focusReceiver = element;
            old->OnFocusOut();
            focusReceiver = nullptr;
            // The element that lost the focus gave it to another one: that one keeps it.
            if (focused) {
                OnFocusChanged(focused);
                return;
            }
        }
    }
    focused = element ? FindByNumber(number) : nullptr;
    // Elements outside the tree that still belong to the page (a popup list its owner made) are found
    // through their parents; a detached element has no page any more.
    if (!focused && element && element->page && element->engine == engine && element->GetPage() == this)
        focused = element;
    if (focused) {
        focused->OnFocusIn(0);
        // A press brings its element into view by itself; the keys bring theirs.
        if (!engine || !engine->pointerDown) focused->EnsureVisible(0, 0);
    }
    OnFocusChanged(focused);
}

bool TPDAUIEngineElementPage::FocusNext() {
    TPDAUIEngineElementPage* outer = OuterOf(this);
    if (outer != this) return outer->FocusNext();
    return MoveForward(*this, focused);
}

bool TPDAUIEngineElementPage::FocusPrevious() {
    TPDAUIEngineElementPage* outer = OuterOf(this);
    if (outer != this) return outer->FocusPrevious();
    return MoveBackward(*this, focused);
}

bool TPDAUIEngineElementPage::FocusUp() {
    TPDAUIEngineElementPage* outer = OuterOf(this);
    if (outer != this) return outer->FocusUp();
    TPDAUIEngineElementBox* table = TableOf(focused);
    if (!table) return FocusPrevious();
    const int columns = std::max(1, table->layoutColumns);
    const int i = table->IndexOfChild(focused);
    const int row = i / columns;
    const int column = i % columns;
    // The first row leaves the table backwards.
    if (row == 0) return MoveBackward(*this, table);
    TPDAUIEngineElement* above = table->ChildAt(column + columns * (row - 1));
    if (CellTakesFocus(above)) {
        SetFocus(above, true);
        return true;
    }
    return FocusPrevious();
}

bool TPDAUIEngineElementPage::FocusDown() {
    TPDAUIEngineElementPage* outer = OuterOf(this);
    if (outer != this) return outer->FocusDown();
    if (!focused) return FocusPrevious();
    TPDAUIEngineElementBox* table = TableOf(focused);
    if (!table) return FocusNext();
    const int columns = std::max(1, table->layoutColumns);
    const int rows = std::max(1, table->layoutRows);
    const int i = table->IndexOfChild(focused);
    const int row = i / columns;
    const int column = i % columns;
    const int below = column + columns * (row + 1);
    if (below < table->GetChildCount() && CellTakesFocus(table->ChildAt(below))) {
        SetFocus(table->ChildAt(below), true);
        return true;
    }
    // The last row leaves the table forwards, as from its last child.
    if (row + 1 == rows) return MoveForward(*this, table->ChildAt(table->GetChildCount() - 1));
    return FocusNext();
}

void TPDAUIEngineElementPage::OnKeyDown(int key, bool& handled, bool& suppressed) {
    bool moved = false;
    bool moveKey = true;
    if (key == kKeyTab) {
        const bool back = engine && engine->keysManager.shiftDown;
        moved = back ? FocusPrevious() : FocusNext();
    } else if (avoidChangeFocus) {
        moveKey = false;
    } else if (key == kKeyLeft) {
        moved = FocusPrevious();
    } else if (key == kKeyRight) {
        moved = FocusNext();
    } else if (key == kKeyUp) {
        moved = FocusUp();
    } else if (key == kKeyDown) {
        moved = FocusDown();
    } else {
        moveKey = false;
    }
    if (moveKey && moved) {
        handled = true;
        suppressed = true;
        return;
    }
    TPDAUIEngineElementBox::OnKeyDown(key, handled, suppressed);
}

void TPDAUIEngineElementPage::OnKeyUp(int key, bool& handled, bool& suppressed) {
    if (key == kKeyEscape) {
        TPDAUIEngineCommand cancel(this, kCancelCommand);
        OnCommand(cancel);
        handled = cancel.handled != 0;
        return;
    }
    TPDAUIEngineElementBox::OnKeyUp(key, handled, suppressed);
}

void TPDAUIEngineElementPage::OpenPopup(TPDAUIEngineElement* element) {
    TPDAUIEngineElementPage* outer = OuterOf(this);
    if (outer != this) {
        outer->OpenPopup(element);
        return;
    }
    if (!element) return;
    popups.Inserta(element);
    element->tagValue = focused ? focused->uniqueNumber : 0;
    if (element->isFocusable) {
        SetFocus(element, false);
    } else {
        VectorP<TPDAUIEngineElement> inside(16, 16, false);
        element->CollectDescendants(inside, true);
        for (int i = 0; i < inside.Count(); ++i) {
            TPDAUIEngineElement* e = inside[i];
            if (e->isFocusable && e->visible && e->enabled) {
                SetFocus(e, false);
                break;
            }
        }
    }
    RequestRepaint();
}

void TPDAUIEngineElementPage::ClosePopup(TPDAUIEngineElement* element) {
    TPDAUIEngineElementPage* outer = OuterOf(this);
    if (outer != this) {
        outer->ClosePopup(element);
        return;
    }
    if (!element) return;
    bool focusGivenBack = false;
    const int at = popups.Busca(element);
    if (at >= 0) {
        popups.Elimina(at);
        if (element->tagValue != 0) {
            if (TPDAUIEngineElement* before = FindByNumber(element->tagValue)) {
                SetFocus(before, false);
                focusGivenBack = focused == before;
            }
        }
        RequestRepaint();
    }
    // The focus stays nowhere inside the closed popup; whatever the hide command's handler focuses stays.
    if (!focusGivenBack) focused = nullptr;
    const DString hideCommand = element->GetHideCommand();
    if (!hideCommand.IsEmpty()) {
        TPDAUIEngineCommand command(element, hideCommand.c_str());
        OnCommand(command);
    }
}

void TPDAUIEngineElement::CloseAllPopups() {
    TPDAUIEngineElementPage* outer = GetPage();
    if (!outer) return;
    // A hide command's handler may open popups again; each pass closes at most what was open before it.
    for (int guard = outer->popups.Count(); guard > 0 && outer->popups.Count() > 0; --guard)
        outer->ClosePopup(outer->popups[outer->popups.Count() - 1]);
}

void TPDAUIEngineElementPage::UpdateScrollButtons(TPDAUIEngineElement* up, TPDAUIEngineElement* down,
                                                  TPDAUIEngineScrollBarBase* bar) {
    if (!up || !bar) return;
    bool upEnabled = true;
    bool downEnabled = true;
    if (bar->position == 0.0f) {
        upEnabled = false;
    } else if (bar->position >= float(bar->contentHeight - bar->viewHeight)) {
        downEnabled = false;
    }
    up->enabled = upEnabled;
    if (!upEnabled) up->pressed = 0;
    if (down) {
        down->enabled = downEnabled;
        if (!downEnabled) down->pressed = 0;
    }
    if (up->pressed || (down && down->pressed)) {
        scrollCommandSent = 0;
    } else if (!scrollCommandSent) {
        scrollCommandSent = 1;
        TPDAUIEngineCommand scroll(nullptr, kScrollCommand);
        bar->OnCommand(scroll);
        RequestRepaint();
    }
}
