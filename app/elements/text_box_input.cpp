// The text box's input (see text_box.h): keys, typed characters, taps and drags, the context menu, drops,
// the focus and the caret's blink timer.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/elements/text_box.h"
#include "app/elements/widget_common.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/core/engine_application.h"
#include "app/uiengine/element_base/page.h"

using namespace widgets;

namespace {

// Letters of the clipboard keys, as the key messages give them in either case.
bool IsLetterKey(int key, char upper) {
    // Adding 'a' - 'A', which is 32, gives the lower-case code: 'X' matches both 88 and 120.
    return key == upper || key == upper + ('a' - 'A');
}

// UTF-16 writes a character beyond U+FFFF as a high unit followed by a low one: U+1F600 arrives as
// D83D and then DE00. OnKeyChar uses these ranges to join the two.
constexpr char16_t kHighSurrogateFirst = 0xD800, kHighSurrogateLast = 0xDBFF;
constexpr char16_t kLowSurrogateFirst = 0xDC00, kLowSurrogateLast = 0xDFFF;

} // namespace

// ---- Keys

void TPDAUIEngineElementTextBox::MoveCaret(int key, bool ctrl, bool shift) {
    const std::string v = Bytes();
    const int n = static_cast<int>(v.size());
    caret = std::clamp(caret, 0, n);
    if (key == kKeyHome || key == kKeyEnd) {
        if (shift) {
            // The anchor is set only when a selection begins and then stays, so repeated Shift
            // moves stretch the selection from the same point. The caret must not move before this
            // line.
            if (anchor < 0) anchor = caret;
        } else {
            ClearSelection();
        }
        caret = key == kKeyHome ? 0 : n;
        return;
    }
    if (shift) {
        if (anchor < 0) anchor = caret;
    } else {
        ClearSelection();
    }
    // Indexes outside the text answer false, so the word steps below may test caret - 1 at the
    // start and caret at the end.
    auto space = [&](int i) { return i >= 0 && i < n && v[static_cast<size_t>(i)] == ' '; };
    if (key == kKeyLeft) {
        // Steps over a space directly before the caret, runs back to the previous space and then
        // moves one past it. In "ab cd" caret 5 goes to 3, the start of "cd", and from 3 to 0. The
        // byte steps are sound in UTF-8 because they end only beside a space or at the start of
        // the text.
        if (ctrl) {
            if (space(caret - 1)) caret -= 1;
            do
                caret -= 1;
            while (caret > 0 && !space(caret));
            if (caret < 0) caret = 0;
            if (caret > 0 && space(caret)) caret += 1;
        } else {
            caret = PreviousCharacter(caret);
        }
    } else {
        // Runs to the next space and steps over it, so caret 0 in "ab cd" goes to 3. From the end
        // the loop overshoots by one, which the clamp takes back.
        if (ctrl) {
            if (space(caret)) caret += 1;
            do
                caret += 1;
            while (caret < n && !space(caret));
            if (caret > n) caret = n;
            if (space(caret)) caret += 1;
        } else {
            caret = NextCharacter(caret);
        }
    }
    caret = std::clamp(caret, 0, n);
}

void TPDAUIEngineElementTextBox::DeleteBackward() {
    // Moving to the end also clears the selection, so an append-only box loses just its last
    // character.
    if (onlyAllowAppend) MoveCaretToEnd();
    if (HasSelection()) {
        DeleteSelection();
        return;
    }
    ClearSelection();
    std::string v = Bytes();
    const int n = static_cast<int>(v.size());
    if (Mirrored()) {
        // In "12345" with caret 2 this is index 3: the 4 goes and the caret becomes 1, now between
        // the 3 and the 5. At caret 0 there is nothing on that side to remove.
        const int at = n - caret;
        if (caret > 0 && at >= 0 && at < n) v.erase(static_cast<size_t>(at), 1);
        SetBytes(v);
        caret = std::max(0, caret - 1);
        return;
    }
    caret = std::clamp(caret, 0, n);
    if (caret > 0) {
        // The start is found while value still holds the old text; the whole character between it
        // and the caret goes, however many bytes it has.
        const int start = PreviousCharacter(caret);
        v.erase(static_cast<size_t>(start), static_cast<size_t>(caret - start));
        SetBytes(v);
        caret = start;
        EnsureCaretVisible();
    }
}

void TPDAUIEngineElementTextBox::DeleteForward() {
    // An append-only box deletes nothing forward; the caret just returns to the end.
    if (onlyAllowAppend) {
        MoveCaretToEnd();
        return;
    }
    if (HasSelection()) {
        DeleteSelection();
        // modified is set here and not by the caller, so a Delete that removes nothing leaves it
        // as it was. For Backspace OnKeyDown sets it in every case.
        modified = 1;
        caretVisible = 1;
        return;
    }
    ClearSelection();
    std::string v = Bytes();
    const int n = static_cast<int>(v.size());
    if (Mirrored()) {
        // In "12345" with caret 2 this is index 2, so the 3 goes. The caret keeps its number
        // because the text between it and the end has not changed.
        const int at = n - caret - 1;
        if (at >= 0 && at < n) {
            v.erase(static_cast<size_t>(at), 1);
            SetBytes(v);
            modified = 1;
            caretVisible = 1;
        }
        return;
    }
    if (caret >= 0 && caret < n) {
        const int end = NextCharacter(caret);
        v.erase(static_cast<size_t>(caret), static_cast<size_t>(end - caret));
        SetBytes(v);
        EnsureCaretVisible();
        modified = 1;
        caretVisible = 1;
    }
}

void TPDAUIEngineElementTextBox::StepNumber(int delta) {
    // Only a leading whole number is read: "12.5" stepped up becomes "13", and a value without one
    // counts as 0, so an empty box goes to 1 or -1.
    const long long number = std::strtoll(value.c_str(), nullptr, 10);
    const long long next =
        std::clamp(number + delta, static_cast<long long>(INT32_MIN), static_cast<long long>(INT32_MAX));
    std::string text = std::to_string(next);
    // Overwrite boxes keep their width with leading zeros: at maxLength 3, "009" stepped up gives
    // 10 and is stored as "010".
    if (overwrite && maxLength > 0 && static_cast<int>(text.size()) < maxLength)
        text.insert(0, static_cast<size_t>(maxLength) - text.size(), '0');
    SetBytes(text);
}

void TPDAUIEngineElementTextBox::OnKeyDown(int key, bool& handled, bool& suppressed) {
    if (!enabled) {
        TPDAUIEngineElement::OnKeyDown(key, handled, suppressed);
        return;
    }
    typed = 1;
    if (onlyAllowAppend) ClearSelection();
    const bool ctrl = engine && engine->keysManager.ctrlDown;
    const bool shift = engine && engine->keysManager.shiftDown;
    // In a right-to-left skin the arrows swap meaning for this box. The swap stays in k; the
    // parent and the base class are given the original key.
    int k = key;
    if (SkinRightToLeft()) {
        if (k == kKeyLeft)
            k = kKeyRight;
        else if (k == kKeyRight)
            k = kKeyLeft;
    }
    const int n = Length();
    switch (k) {
    case kKeyLeft:
    case kKeyRight:
    case kKeyHome:
    case kKeyEnd: {
        // In overwrite mode the arrows leave the box at its ends, so the focus can move on.
        const bool plain = !shift && !ctrl && anchor < 0;
        const bool atStart = k == kKeyLeft && caret <= 0;
        // True on the last cell of a full value: with maxLength 4 and four bytes stored, that is
        // caret 3.
        const bool atEnd = k == kKeyRight && maxLength > 0 && caret == n - 1 && caret == maxLength - 1;
        if (overwrite && plain && (atStart || atEnd)) {
            RaiseCursorChanged();
            TPDAUIEngineElement::OnKeyDown(key, handled, suppressed);
            return;
        }
        MoveCaret(k, ctrl, shift);
        caretVisible = 1;
        // The move is undone for append-only boxes before it is reported, so the page sees the
        // caret at the end.
        if (onlyAllowAppend) MoveCaretToEnd();
        ReportCaretChange();
        handled = true;
        return;
    }
    case kKeyBackspace:
        DeleteBackward();
        caretVisible = 1;
        modified = 1;
        RaiseValueChanged();
        RaiseCursorChanged();
        RequestRepaint();
        handled = true;
        return;
    case kKeyDelete:
        DeleteForward();
        RaiseValueChanged();
        RaiseCursorChanged();
        RequestRepaint();
        handled = true;
        return;
    case kKeyUp:
    case kKeyDown:
        // Without the setting the key leaves the switch, matches none of the clipboard keys and
        // goes to the base class.
        if (!useUpDownKeysToUpdateNumericValue) break;
        StepNumber(k == kKeyUp ? 1 : -1);
        RaiseValueChanged();
        RaiseCursorChanged();
        RequestRepaint();
        handled = true;
        return;
    case kKeyEnter:
        if (!parent) {
            handled = true;
            return;
        }
        // The key press of Enter belongs to the parent; the box's own onCommand is raised from
        // OnKeyChar.
        parent->OnKeyDown(key, handled, suppressed);
        return;
    default:
        break;
    }
    if (ctrl && IsLetterKey(k, 'X')) {
        // Cut: the selection goes to the clipboard before it leaves the value.
        if (onlyAllowAppend) {
            MoveCaretToEnd();
        } else if (HasSelection()) {
            Copy();
            DeleteSelection();
            caretVisible = 1;
            modified = 1;
        }
        RaiseValueChanged();
        RaiseCursorChanged();
        RequestRepaint();
        handled = true;
        return;
    }
    if (ctrl && IsLetterKey(k, 'C')) {
        if (onlyAllowAppend)
            MoveCaretToEnd();
        else if (HasSelection())
            Copy();
        handled = suppressed = true;
        return;
    }
    if (ctrl && IsLetterKey(k, 'V')) {
        Paste();
        handled = suppressed = true;
        return;
    }
    TPDAUIEngineElement::OnKeyDown(key, handled, suppressed);
}

void TPDAUIEngineElementTextBox::OnKeyChar(int key, bool& handled, bool& suppressed) {
    if (!enabled) {
        TPDAUIEngineElement::OnKeyChar(key, handled, suppressed);
        return;
    }
    typed = 1;
    if (key == kKeyEnter) {
        // Enter counts as the commit, so a later focus loss does not post onCommand for the same
        // edit.
        modified = 0;
        if (NoHardwareKeyboard() && showVirtualKeyboard) {
            if (showVirtualKeyboardOnlyOnClick) RequestKeyboard();
        } else if (!onCommand.IsEmpty()) {
            RaiseCommand(onCommand.c_str(), 0, 0, false, 0);
        }
        handled = true;
        return;
    }
    if (key == kKeyEscape) {
        handled = true;
        return;
    }
    // Stopped here and started again at the end, so that the caret stays lit for a full interval
    // after each character instead of blinking out while one is typed.
    StopTimer();
    const auto unit = static_cast<char16_t>(key);
    char16_t units[2] = {unit, 0};
    int count = 1;
    bool complete = true;
    if (unit >= kHighSurrogateFirst && unit <= kHighSurrogateLast) {
        // The first half of a character beyond the basic plane: it waits for its second half.
        pendingHighSurrogate = unit;
        complete = false;
    } else if (unit >= kLowSurrogateFirst && unit <= kLowSurrogateLast) {
        // A second half with no first half waiting is dropped. After D83D, DE00 completes the pair
        // and both units are converted together.
        complete = pendingHighSurrogate != 0;
        units[0] = pendingHighSurrogate;
        units[1] = unit;
        count = 2;
        pendingHighSurrogate = 0;
    } else {
        pendingHighSurrogate = 0;
    }
    // The range is tested on key because unit has already been cut to 16 bits. For a pair the
    // first half is judged, which a number box refuses like any other character that is not a
    // digit, separator or sign.
    if (complete && key >= 0 && key <= 0xFFFF && Accepts(units[0])) {
        modified = 1;
        DString typedText;
        // The code page is set before the units are read in, so that the bytes are in the encoding
        // of the value they join.
        typedText.SetCodepage(value.GetCodepage());
        typedText.Lee_Unicode(units, count);
        const std::string bytes(typedText.c_str(), static_cast<size_t>(typedText.strlen()));
        if (!bytes.empty()) {
            InsertTyped(bytes);
            // Remembers the last byte typed, which a box with showAsteriscs leaves readable until
            // OnTimer or OnFocusOut resets the index.
            lastTypedIndex = caret - 1;
            RaiseValueChanged();
            EnsureCaretVisible();
        }
    }
    // Refused characters and waiting first halves are consumed as well, and the caret is still
    // reported and lit.
    handled = true;
    if (onlyAllowAppend) MoveCaretToEnd();
    RaiseCursorChanged();
    StartTimer();
    caretVisible = 1;
    RequestRepaint();
}

void TPDAUIEngineElementTextBox::OnKeyUp(int key, bool& handled, bool& suppressed) {
    if (!enabled) {
        TPDAUIEngineElement::OnKeyUp(key, handled, suppressed);
        return;
    }
    typed = 1;
    if (key == kKeyEnter && NoHardwareKeyboard() && showVirtualKeyboard) {
        modified = 0;
        if (showVirtualKeyboardOnlyOnClick) RequestKeyboard();
        handled = true;
        return;
    }
    TPDAUIEngineElement::OnKeyUp(key, handled, suppressed);
}

// ---- Pointer

int TPDAUIEngineElementTextBox::OnMouseDown(int x, int, int button, int, int) {
    if (!enabled || button != 0) return 1;
    const int n = Length();
    int next = CaretIndexAt(x);
    if (onlyAllowAppend)
        next = n;
    else if (overwrite && maxLength > 0)
        next = std::min(next, maxLength - 1);
    // The caret follows a press only once the box is being edited, a state that OnFocusIn or the
    // release of an earlier press sets.
    if (editing) {
        int lo = 0, hi = 0;
        // A press inside the selection, its two ends included, leaves both the selection and the
        // caret as they are.
        const bool keep = SelectionRange(lo, hi) && next >= lo && next <= hi;
        if (!keep) {
            ClearSelection();
            caret = next;
        }
        ReportCaretChange();
        caretVisible = 1;
    }
    pressed = 1;
    return 0;
}

int TPDAUIEngineElementTextBox::OnMouseMove(int x, int y, int button, int d, int e) {
    if (!(enabled && pressed && editing)) return TPDAUIEngineElement::OnMouseMove(x, y, button, d, e);
    if (onlyAllowAppend) {
        MoveCaretToEnd();
    } else if (!overwrite) {
        // The first move fixes the anchor where the caret stood when the drag began; later moves
        // shift only the caret. Overwrite mode has no selection, so a drag there moves nothing.
        if (anchor < 0) anchor = caret;
        caret = CaretIndexAt(x);
    }
    ReportCaretChange();
    // Left unconsumed: the engine hands the drag on to the nearest scrolling box.
    return 0;
}

void TPDAUIEngineElementTextBox::OnMouseUp(int x, int y, int button, bool& handled) {
    if (!enabled || button != 0) return;
    // The press ends wherever the pointer is released, but only a release inside the box asks for
    // the text-input page.
    pressed = 0;
    caretVisible = 1;
    editing = 1;
    if (page) page->editing = 1;
    if (x >= 0 && x <= width && y >= 0 && y <= height) {
        RequestRepaint();
        if (showVirtualKeyboard && NoHardwareKeyboard()) RequestKeyboard();
    }
    handled = true;
}

void TPDAUIEngineElementTextBox::OnContextMenu(int x, int y, bool& handled) {
    // The generic menu is opened by the application directly, and the event counts as handled even
    // when there is none; other commands take the base class's way.
    if (onContextMenuCommand == kGenericContextMenu) {
        if (engine && engine->application) engine->application->ShowContextMenuFor(this);
        handled = true;
        return;
    }
    TPDAUIEngineElement::OnContextMenu(x, y, handled);
}

bool TPDAUIEngineElementTextBox::OnDrop(int, int, const char*, const char* text, bool queryOnly) {
    if (queryOnly) return true;
    if (!text || !*text) return false;
    // A drop replaces the value with what the typing rules let through; nothing through keeps the value.
    const DString before = value;
    const int caretBefore = caret, anchorBefore = anchor;
    DString dropped(text);
    dropped.SetCodepage(value.GetCodepage());
    // Emptied first so that the filter judges the dropped text alone: in a number box showing
    // "1.5" a dropped "2.7" keeps its point, and maxLength counts from zero.
    SetBytes(std::string());
    caret = 0;
    ClearSelection();
    typed = 1;
    InsertFiltered(dropped);
    if (Length() == 0) {
        value = before;
        caret = caretBefore;
        anchor = anchorBefore;
        return false;
    }
    RaiseCursorChanged();
    modified = 1;
    RequestRepaint();
    return true;
}

// ---- Focus and timer

void TPDAUIEngineElementTextBox::OnFocusIn(int x) {
    if (enabled) {
        if (onlyAllowAppend || insertAtEnd) {
            MoveCaretToEnd();
            RaiseCursorChanged();
        } else if (!overwrite) {
            // The caret goes to the end on focus, except in overwrite mode, where it keeps its
            // place.
            caret = Length();
        }
        caretVisible = 1;
        if (!alwaysShowCursor) StartTimer();
        editing = 1;
        if (page) page->editing = 1;
        if (showKeyboardOnFocus && showVirtualKeyboard && NoHardwareKeyboard()) RequestKeyboard();
    }
    TPDAUIEngineElement::OnFocusIn(x);
    RequestRepaint();
}

void TPDAUIEngineElementTextBox::OnFocusOut() {
    editing = 0;
    TPDAUIEngineElement* receiver = nullptr;
    if (page) {
        page->editing = 0;
        page->lastTextBox = this;
        // The element about to take the focus decides below whether the text-input request
        // survives: another text box keeps it, while an element that does not keep the keyboard,
        // or no receiver at all, withdraws it.
        receiver = page->focusReceiver;
    }
    caretVisible = 0;
    // The page's state and the caret are reset above even for a disabled box; the commit and the
    // keyboard request concern enabled ones.
    if (!enabled) {
        TPDAUIEngineElement::OnFocusOut();
        return;
    }
    if (!alwaysShowCursor) StopTimer();
    if (engine && !(receiver && receiver->KeepsVirtualKeyboard())) engine->HideTextInput(this);
    if (showAsteriscs) lastTypedIndex = -1;
    RequestRepaint();
    if (modified) {
        // Cleared before posting, so that each edit is committed once. With noCommitOnFocusLoss
        // the flag is cleared as well, and the edit is not posted later.
        modified = 0;
        if (!noCommitOnFocusLoss && !onCommand.IsEmpty()) PostCommand(onCommand.c_str(), 0, 0, nullptr);
    }
}

void TPDAUIEngineElementTextBox::OnTimer(uint32_t, uint32_t) {
    if (!enabled) {
        StopTimer();
        return;
    }
    // While the pointer is held down the caret stays lit, so its place can be followed during a
    // drag; otherwise each tick toggles it.
    caretVisible = pressed ? 1 : !caretVisible;
    // The first dark phase after a character was typed ends its exception from the asterisks.
    if (!caretVisible) lastTypedIndex = -1;
    RequestRepaint();
}
