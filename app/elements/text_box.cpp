// The text box (see text_box.h): construction, attributes, compiled records, the operations pages call,
// the clipboard, horizontal scrolling and caret placement.
#include "app/elements/text_box.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/elements/widget_common.h"
#include "app/elements/widget_record.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/page.h"

using namespace widgets;

namespace {

// Grey of the focus and hover borders.
constexpr int kFocusBorderGrey = 100;
// Normal background colour: the colour of selected and caret text.
constexpr int kNormalBackgroundRed = 64, kNormalBackgroundGreen = 64, kNormalBackgroundBlue = 66;
// Widest text the measurements look at.
constexpr int kMeasureWidthTextBox = 10000;
// Overwrite mode pads the value to maxLength; a page asking for more than this gets this many bytes.
constexpr int kMaxPaddedLength = 65536;

} // namespace

// One skin unit serves as the padding and as the focus and hover border width, so both scale with
// the skin. The interval of 500 lasts only until Load replaces it with kBlinkIntervalMs.
TPDAUIEngineElementTextBox::TPDAUIEngineElementTextBox() {
    typeName = "textbox";
    pack = kAlignCenter;
    align = kAlignAuto;
    isFocusable = 1;
    timerInterval = 500;
    onContextMenuCommand = kGenericContextMenu;
    background[kStateNormal].colour = TColorIG(kNormalBackgroundRed, kNormalBackgroundGreen, kNormalBackgroundBlue);
    const int unit = static_cast<int>(SkinScale());
    for (int state : {kStateFocus, kStateHover}) {
        border[state].width = unit;
        border[state].style = kBorderRound;
        border[state].colour = TColorIG(kFocusBorderGrey, kFocusBorderGrey, kFocusBorderGrey);
    }
    padding.leftPixels = padding.topPixels = padding.rightPixels = padding.bottomPixels = unit;
    padding.leftWritten = padding.topWritten = padding.rightWritten = padding.bottomWritten = 1;
}

TPDAUIEngineElementTextBox::~TPDAUIEngineElementTextBox() {
    // OnFocusOut leaves a raw pointer to this box in the page; without this reset it would dangle
    // once the box is destroyed. A reference to another box is left alone.
    if (page && page->lastTextBox == this) page->lastTextBox = nullptr;
}

bool TPDAUIEngineElementTextBox::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                      TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node,
                                      TFicheroZVK* stream) {
    // The base load comes first because the lines below read settings it fills in, such as
    // overwrite and onlyAllowAppend, and replace the interval a page may have given. They run even
    // when it fails; its result is passed on unchanged.
    const bool ok = TPDAUIEngineElement::Load(newEngine, newPage, newParent, node, stream);
    if (overwrite) caret = 0;
    timerInterval = kBlinkIntervalMs;
    if (!overwrite && onlyAllowAppend) ClearSelection();
    // With alwaysShowCursor the timer runs from here on, because OnFocusIn and OnFocusOut then
    // leave it alone.
    if (alwaysShowCursor) StartTimer();
    if (page) page->lastTextBox = nullptr;
    return ok;
}

// ---- Attributes and records

void TPDAUIEngineElementTextBox::SetAttribute(const char* name, const char* v) {
    if (!name || !v) return;
    struct FlagAttribute {
        const char* name;
        uint8_t TPDAUIEngineElementTextBox::*field;
    };
    // Pairs each flag's attribute name with its member so that one loop assigns them. A new flag
    // needs an entry here, a line in GetAttribute and, if records are to carry it, a place in
    // SaveRecord and LoadRecord.
    static const FlagAttribute kFlags[] = {
        {"showVirtualKeyboard", &TPDAUIEngineElementTextBox::showVirtualKeyboard},
        {"showVirtualKeyboardOnlyOnClick", &TPDAUIEngineElementTextBox::showVirtualKeyboardOnlyOnClick},
        {"onlyAllowAppend", &TPDAUIEngineElementTextBox::onlyAllowAppend},
        {"onlyAcceptKeyCharNumbers", &TPDAUIEngineElementTextBox::onlyAcceptKeyCharNumbers},
        {"overwrite", &TPDAUIEngineElementTextBox::overwrite},
        {"overwriteSimple", &TPDAUIEngineElementTextBox::overwriteSimple},
        {"alwaysShowCursor", &TPDAUIEngineElementTextBox::alwaysShowCursor},
        {"useUpDownKeysToUpdateNumericValue", &TPDAUIEngineElementTextBox::useUpDownKeysToUpdateNumericValue},
        {"showAsteriscs", &TPDAUIEngineElementTextBox::showAsteriscs},
    };
    for (const FlagAttribute& f : kFlags)
        if (Is(name, f.name)) {
            this->*f.field = Flag(v);
            return;
        }
    if (Is(name, "value")) {
        value = v;
    } else if (Is(name, "onCommandValueChanged")) {
        onCommandValueChanged = v;
    } else if (Is(name, "onCommandCursorChanged")) {
        onCommandCursorChanged = v;
    } else if (Is(name, "maxLength")) {
        maxLength = Int(v);
    } else {
        TPDAUIEngineElement::SetAttribute(name, v);
    }
}

DString TPDAUIEngineElementTextBox::GetAttribute(const char* name) {
    if (!name) return DString();
    if (Is(name, "value")) return value;
    if (Is(name, "onCommandValueChanged")) return onCommandValueChanged;
    if (Is(name, "onCommandCursorChanged")) return onCommandCursorChanged;
    if (Is(name, "maxLength")) return Decimal(maxLength);
    if (Is(name, "showVirtualKeyboard")) return TrueOrFalse(showVirtualKeyboard);
    if (Is(name, "showVirtualKeyboardOnlyOnClick")) return TrueOrFalse(showVirtualKeyboardOnlyOnClick);
    if (Is(name, "onlyAllowAppend")) return TrueOrFalse(onlyAllowAppend);
    if (Is(name, "onlyAcceptKeyCharNumbers")) return TrueOrFalse(onlyAcceptKeyCharNumbers);
    if (Is(name, "overwrite")) return TrueOrFalse(overwrite);
    if (Is(name, "overwriteSimple")) return TrueOrFalse(overwriteSimple);
    if (Is(name, "alwaysShowCursor")) return TrueOrFalse(alwaysShowCursor);
    if (Is(name, "useUpDownKeysToUpdateNumericValue")) return TrueOrFalse(useUpDownKeysToUpdateNumericValue);
    if (Is(name, "showAsteriscs")) return TrueOrFalse(showAsteriscs);
    return TPDAUIEngineElement::GetAttribute(name);
}

void TPDAUIEngineElementTextBox::CopyFrom(const TPDAUIEngineElement& other) {
    TPDAUIEngineElement::CopyFrom(other);
    // An element of another type still gives its base part; the settings below come only from a
    // text box.
    const auto* o = dynamic_cast<const TPDAUIEngineElementTextBox*>(&other);
    if (!o) return;
    onCommandValueChanged = o->onCommandValueChanged;
    showVirtualKeyboard = o->showVirtualKeyboard;
    showVirtualKeyboardOnlyOnClick = o->showVirtualKeyboardOnlyOnClick;
    onlyAllowAppend = o->onlyAllowAppend;
    onlyAcceptKeyCharNumbers = o->onlyAcceptKeyCharNumbers;
    maxLength = o->maxLength;
    overwrite = o->overwrite;
    overwriteSimple = o->overwriteSimple;
    showAsteriscs = o->showAsteriscs;
}

// Record: value, onCommandValueChanged (texts), showVirtualKeyboard, showVirtualKeyboardOnlyOnClick,
// onlyAllowAppend, onlyAcceptKeyCharNumbers (bytes), maxLength (int32), overwrite, overwriteSimple (bytes),
// onCommandCursorChanged (text), alwaysShowCursor, useUpDownKeysToUpdateNumericValue, showAsteriscs (bytes).
bool TPDAUIEngineElementTextBox::SaveRecord(TFicheroZVK& file) {
    // The order of the writes is the record format. LoadRecord reads the fields back in the same
    // sequence, so a field moved or added in one must be moved or added in the other.
    if (!TPDAUIEngineElement::SaveRecord(file)) return false;
    file << value << onCommandValueChanged;
    file << showVirtualKeyboard << showVirtualKeyboardOnlyOnClick << onlyAllowAppend << onlyAcceptKeyCharNumbers;
    file << static_cast<int>(maxLength);
    file << overwrite << overwriteSimple;
    file << onCommandCursorChanged;
    file << alwaysShowCursor << useUpDownKeysToUpdateNumericValue << showAsteriscs;
    return true;
}

bool TPDAUIEngineElementTextBox::LoadRecord(TFicheroZVK& file) {
    if (!TPDAUIEngineElement::LoadRecord(file)) return false;
    if (!ReadRecordTexts(file, {&value, &onCommandValueChanged})) return false;
    for (uint8_t* flag :
         {&showVirtualKeyboard, &showVirtualKeyboardOnlyOnClick, &onlyAllowAppend, &onlyAcceptKeyCharNumbers})
        ReadRecordFlag(file, *flag);
    ReadRecordInt(file, maxLength);
    ReadRecordFlag(file, overwrite);
    ReadRecordFlag(file, overwriteSimple);
    if (!ReadRecordText(file, onCommandCursorChanged)) return false;
    for (uint8_t* flag : {&alwaysShowCursor, &useUpDownKeysToUpdateNumericValue, &showAsteriscs})
        ReadRecordFlag(file, *flag);
    // The flag and integer reads above are not checked one by one; their failures are left to this
    // final test.
    return !RecordReadFailed(file);
}

// ---- Text helpers

int TPDAUIEngineElementTextBox::Length() const {
    return value.strlen();
}

std::string TPDAUIEngineElementTextBox::Bytes() const {
    return std::string(value.c_str(), static_cast<size_t>(Length()));
}

void TPDAUIEngineElementTextBox::SetBytes(const std::string& bytes) {
    // The code page is taken before the assignment and put back after it, so that Utf8() gives the
    // same answer after an edit and caret moves keep stepping over whole characters.
    const int cp = value.GetCodepage();
    value = bytes.c_str();
    value.SetCodepage(cp);
}

bool TPDAUIEngineElementTextBox::Utf8() const {
    return value.GetCodepage() == CP_UTF8_ORVAN;
}

namespace {

// UTF-8 continuation bytes have the top bits 10: 0xA9 masked with 0xC0 gives 0x80 and matches,
// while the lead byte 0xC3 gives 0xC0 and does not.
bool Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

// Steps back one byte, then on over continuation bytes to the lead byte. In UTF-8 "aé" (61 C3 A9)
// position 3 goes to 2, finds A9 and ends at 1. Position 0 stays 0, and positions outside the text
// are clamped first.
int TPDAUIEngineElementTextBox::PreviousCharacter(int pos) const {
    const int n = Length();
    pos = std::clamp(pos, 0, n);
    if (pos == 0) return 0;
    --pos;
    if (Utf8()) {
        const char* s = value.c_str();
        while (pos > 0 && Continuation(s[pos]))
            --pos;
    }
    return pos;
}

// The counterpart of PreviousCharacter: in the same "aé" position 1 goes to 2, finds the
// continuation byte A9 and ends at 3. The end of the text returns itself, so loops that walk the
// characters must stop at n themselves.
int TPDAUIEngineElementTextBox::NextCharacter(int pos) const {
    const int n = Length();
    pos = std::clamp(pos, 0, n);
    if (pos == n) return n;
    ++pos;
    if (Utf8()) {
        const char* s = value.c_str();
        while (pos < n && Continuation(s[pos]))
            ++pos;
    }
    return pos;
}

bool TPDAUIEngineElementTextBox::SelectionRange(int& lo, int& hi) const {
    if (anchor < 0) return false;
    const int n = Length();
    // Anchor and caret may lie in either order and may be left over from a longer value, so they
    // are sorted and clamped: anchor 5 and caret 2 give lo 2 and hi 5. Without an anchor lo and hi
    // stay untouched, which is why callers initialise them.
    lo = std::clamp(std::min(anchor, caret), 0, n);
    hi = std::clamp(std::max(anchor, caret), 0, n);
    return lo < hi;
}

bool TPDAUIEngineElementTextBox::Mirrored() const {
    // In such a box "12345" has caret 0 behind the 5 and caret 2 between the 3 and the 4.
    // DeleteSelection, InsertTyped and the two delete keys convert these positions before they
    // touch the stored bytes.
    return onlyAcceptKeyCharNumbers && SkinRightToLeft();
}

void TPDAUIEngineElementTextBox::DeleteSelection() {
    int lo = 0, hi = 0;
    // An anchor that selects nothing is dropped too; otherwise the next caret move would turn it
    // into a selection.
    if (!SelectionRange(lo, hi)) {
        ClearSelection();
        return;
    }
    std::string v = Bytes();
    const int n = static_cast<int>(v.size());
    // Positions counted from the end are turned into a stored offset. In "12345" with lo 1 and hi
    // 3, the erase starts at 5 - 3 = 2 and takes "34", leaving "125". The caret at lo is then
    // still one character from the end.
    if (Mirrored())
        v.erase(static_cast<size_t>(n - hi), static_cast<size_t>(hi - lo));
    else
        v.erase(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
    SetBytes(v);
    caret = lo;
    ClearSelection();
}

void TPDAUIEngineElementTextBox::MoveCaretToEnd() {
    ClearSelection();
    caret = Length();
}

DString TPDAUIEngineElementTextBox::GetSelectedText() const {
    int lo = 0, hi = 0;
    DString out;
    if (!SelectionRange(lo, hi)) return out;
    const int n = Length();
    // The same conversion as in DeleteSelection, so that the copied text is exactly what a cut
    // would remove.
    const int from = Mirrored() ? n - hi : lo;
    out.strncpy(value.c_str() + from, hi - lo);
    out.SetCodepage(value.GetCodepage());
    return out;
}

bool TPDAUIEngineElementTextBox::HasSelection() const {
    int lo = 0, hi = 0;
    return SelectionRange(lo, hi);
}

void TPDAUIEngineElementTextBox::SelectAll() {
    // An empty value gets no anchor, since anchor and caret would both be 0 and select nothing.
    if (Length() == 0) return;
    anchor = 0;
    caret = Length();
}

// ---- Commands

void TPDAUIEngineElementTextBox::RaiseValueChanged() {
    if (!onCommandValueChanged.IsEmpty()) RaiseCommand(onCommandValueChanged.c_str(), 0, 0, false, 0);
}

void TPDAUIEngineElementTextBox::RaiseCursorChanged() {
    if (!onCommandCursorChanged.IsEmpty()) RaiseCommand(onCommandCursorChanged.c_str(), 0, 0, true, 0);
}

void TPDAUIEngineElementTextBox::ReportCaretChange() {
    // EnsureCaretVisible raises the cursor command itself when it changes the caret, the anchor or
    // the scroll position, so a page may receive the command twice for one move.
    EnsureCaretVisible();
    RaiseCursorChanged();
    RequestRepaint();
}

bool TPDAUIEngineElementTextBox::NoHardwareKeyboard() {
    // Without an engine the answer is false, so a caller that gets true may use engine without
    // testing it again.
    return engine && !engine->HasHardwareKeyboard();
}

void TPDAUIEngineElementTextBox::RequestKeyboard() {
    if (engine) engine->RequestTextInput(this, 0);
}

// ---- Operations of pages

void TPDAUIEngineElementTextBox::SetValue(const DString& text, int newCaret, bool showKeyboard) {
    typed = 1;
    // Compared before the assignment overwrites the old text. Setting an equal text keeps the
    // selection and the modified flag but still raises onCommandValueChanged below.
    const bool differs = std::string(value.c_str()) != std::string(text.c_str());
    value = text;
    if (differs) {
        ClearSelection();
        modified = 1;
    }
    // Taken as given and brought into range by EnsureCaretVisible: a negative position becomes 0,
    // and outside overwrite mode one past the end also becomes 0, so position 9 in a 5-byte value
    // ends at the start.
    caret = newCaret;
    EnsureCaretVisible();
    RaiseValueChanged();
    // NoHardwareKeyboard must stand before the call on engine, because it is what rules out a null
    // engine.
    if (showKeyboard && NoHardwareKeyboard() && showVirtualKeyboard && engine->CanRequestKeyboard()) RequestKeyboard();
    RequestRepaint();
}

void TPDAUIEngineElementTextBox::InsertText(const DString& text) {
    typed = 1;
    // When text goes to the end, a selection is dropped and its text kept; otherwise the new text
    // replaces it. The selection has to go before Bytes() is read, or the copy would still contain
    // it.
    if (onlyAllowAppend || insertAtEnd)
        MoveCaretToEnd();
    else if (anchor >= 0)
        DeleteSelection();
    std::string v = Bytes();
    const int at = std::clamp(caret, 0, static_cast<int>(v.size()));
    const std::string add(text.c_str(), static_cast<size_t>(text.strlen()));
    v.insert(static_cast<size_t>(at), add);
    SetBytes(v);
    caret = at + static_cast<int>(add.size());
    EnsureCaretVisible();
    RaiseValueChanged();
    RaiseCursorChanged();
    modified = 1;
    RequestRepaint();
}

void TPDAUIEngineElementTextBox::InsertFiltered(const DString& text) {
    // The selection is removed before the first character is judged, so it is gone even when the
    // filter then lets nothing through.
    if (onlyAllowAppend || insertAtEnd)
        MoveCaretToEnd();
    else if (anchor >= 0)
        DeleteSelection();
    const char* s = text.c_str();
    const int n = text.strlen();
    const bool utf8 = text.GetCodepage() == CP_UTF8_ORVAN;
    // Walks the text by whole characters, using the code page of the incoming text and not that of
    // the value. Each character is judged against the value as it has grown so far: with maxLength
    // 5 and "abcd" in the box, pasting "xyz" adds only the x.
    for (int i = 0; i < n;) {
        int end = i + 1;
        if (utf8)
            while (end < n && Continuation(s[end]))
                ++end;
        const auto first = static_cast<unsigned char>(s[i]);
        // Only the first byte decides: the filter looks at ASCII and treats every other character alike.
        if (Accepts(static_cast<char16_t>(first))) {
            InsertTyped(std::string(s + i, static_cast<size_t>(end - i)));
            modified = 1;
        }
        i = end;
    }
}

void TPDAUIEngineElementTextBox::Paste() {
    const DString clip = engine ? engine->GetClipboardText() : DString();
    typed = 1;
    InsertFiltered(clip);
    EnsureCaretVisible();
    // InsertTyped raises no commands, so a paste of many characters reports the value change once,
    // after the last of them.
    RaiseValueChanged();
    RaiseCursorChanged();
    modified = 1;
    RequestRepaint();
}

void TPDAUIEngineElementTextBox::Copy() {
    if (engine) engine->SetClipboardText(GetSelectedText());
}

// ---- Typing rules

bool TPDAUIEngineElementTextBox::Accepts(char16_t unit) const {
    // A character typed over a selection replaces it: it is judged where the selection starts, in the text
    // without the selection (a number shown selected whole takes a minus sign, and its point refuses no
    // new one).
    std::string v = Bytes();
    int at = caret;
    int lo = 0, hi = 0;
    if (SelectionRange(lo, hi)) {
        v.erase(static_cast<size_t>(Mirrored() ? int(v.size()) - hi : lo), static_cast<size_t>(hi - lo));
        at = lo;
    }
    bool ok = false;
    if (!onlyAcceptKeyCharNumbers) {
        ok = unit >= 30;
    } else if (unit >= '0' && unit <= '9') {
        ok = true;
    } else if (unit == ',' || unit == '.') {
        // The two separators count as one kind: a value with a point refuses a comma as well as a
        // second point.
        ok = v.find(',') == std::string::npos && v.find('.') == std::string::npos;
    } else if (unit == '-') {
        // A sign is taken only at position 0, and the minus can also be switched off through
        // excludedCharacters.
        ok = at == 0 && std::string(excludedCharacters.c_str()).find('-') == std::string::npos;
    } else if (unit == '+') {
        ok = at == 0;
    }
    // The limit is compared with the bytes left once the selection is taken out: at maxLength 4,
    // "1234" with "23" selected counts as 2 and accepts a character. Overwrite mode is exempt
    // because typing there replaces characters inside a fixed width.
    if (ok && !overwrite && maxLength > 0 && int(v.size()) >= maxLength) ok = false;
    return ok;
}

void TPDAUIEngineElementTextBox::InsertTyped(const std::string& s) {
    std::string v = Bytes();
    const int n = static_cast<int>(v.size());
    const int len = static_cast<int>(s.size());
    int lo = 0, hi = 0;
    const bool selection = SelectionRange(lo, hi);
    // An anchor at the caret selects nothing; kept, it would select what is typed now, and the next key
    // would replace it (an empty box the text input page opens selected whole took one letter at a time).
    if (!selection) ClearSelection();
    if (selection) {
        if (Mirrored()) {
            v.erase(static_cast<size_t>(n - hi), static_cast<size_t>(hi - lo));
            v.insert(static_cast<size_t>(n - hi), s);
            // The caret is recounted from the end of the new text. With "34" selected in "12345"
            // (lo 1, hi 3), typing 9 gives "1295", and the caret becomes 4 - (2 + 1) = 1, just
            // behind the 9.
            caret = static_cast<int>(v.size()) - (n - hi + len);
        } else {
            v.erase(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
            v.insert(static_cast<size_t>(lo), s);
            caret = lo + len;
        }
        ClearSelection();
    } else if (Mirrored()) {
        if (overwrite) {
            // In "12345" with caret 2 this is index 2, so the 3 is replaced. The caret then drops
            // to 1, and the next digit replaces the 4.
            const int at = n - caret - 1;
            if (at >= 0 && at < n)
                v.replace(static_cast<size_t>(at), 1, s);
            else
                v.insert(0, s);
            caret = std::max(0, caret - len);
        } else {
            // The caret needs no update here, because text inserted before it leaves its distance
            // from the end unchanged: a 9 typed at caret 2 in "12345" goes in at index 3, giving
            // "123945" with the caret still at 2.
            const int at = (caret >= n || caret < 0) ? 0 : n - caret;
            v.insert(static_cast<size_t>(at), s);
        }
    } else if (caret < 0 || caret >= n) {
        v += s;
        caret = static_cast<int>(v.size());
    } else if (overwrite) {
        // Fixed width: the value is padded to maxLength, then the whole character at the caret is replaced.
        const size_t width = static_cast<size_t>(std::min(maxLength, kMaxPaddedLength));
        if (maxLength > 0 && v.size() < width) v.append(width - v.size(), ' ');
        // NextCharacter reads the member value and not v, so the padded text must be stored first.
        // With maxLength 4, "12" and caret 1, the text becomes "12" plus two spaces, the 2 is
        // replaced and the caret moves to 2.
        SetBytes(v);
        const int end = NextCharacter(caret);
        v.replace(static_cast<size_t>(caret), static_cast<size_t>(end - caret), s);
        caret += len;
    } else {
        v.insert(static_cast<size_t>(caret), s);
        caret += len;
    }
    SetBytes(v);
}

// ---- Scrolling and caret placement

int TPDAUIEngineElementTextBox::AvailableWidth() const {
    // Each side loses its padding, the normal state's border and one more pixel: width 200, border
    // 1 and paddings of 2 leave 200 - 4 - 4 = 192.
    const int w = width - 2 * (border[kStateNormal].width + 1) - padding.leftPixels - padding.rightPixels;
    return std::max(0, w);
}

int TPDAUIEngineElementTextBox::TextWidth(const DString& text, int from, int to) {
    if (!engine || to <= from) return 0;
    DString part;
    part.strncpy(text.c_str() + from, to - from);
    part.SetCodepage(text.GetCodepage());
    return engine->MeasureText(font, part, kMeasureWidthTextBox, 0).cx;
}

// The widths of value[f, caret) shrink as f grows, and those of value[0, i) grow with i: both searches
// below are binary searches over character starts, so a long value costs a few measurements per key.
void TPDAUIEngineElementTextBox::EnsureCaretVisible() {
    // Kept for the comparison at the end, which raises the cursor command only when something has
    // moved.
    const int caret0 = caret, anchor0 = anchor, first0 = firstVisible;
    const int w = AvailableWidth();
    const int n = Length();
    if (overwrite) {
        ClearSelection();
        // In overwrite mode the caret stands on a character and not behind the last one, so
        // maxLength 4 allows positions 0 to 3.
        if (maxLength > 0) caret = std::min(caret, maxLength - 1);
    }
    if (caret < 0) caret = 0;
    firstVisible = std::clamp(firstVisible, 0, n);
    if (caret < firstVisible) {
        firstVisible = caret;
    } else if (caret > n) {
        caret = 0;
        firstVisible = 0;
    } else {
        std::vector<int> starts; // character starts from firstVisible to the end, then the end
        for (int p = firstVisible; p < n; p = NextCharacter(p))
            starts.push_back(p);
        // The end is added as a last entry so that a caret behind the last character is also found
        // in the list.
        starts.push_back(n);
        // The first start f <= caret with value[f, caret) not wider than w.
        if (caret > firstVisible && TextWidth(value, firstVisible, caret) > w) {
            // The upper bound is the caret itself, whose empty range always fits, so the search
            // has an answer. With characters 10 wide, w 50, caret 8 and firstVisible 0, the tests
            // at 4, 2 and 3 settle on 3, since value[3, 8) is exactly 50.
            size_t a = 0,
                   b = static_cast<size_t>(std::lower_bound(starts.begin(), starts.end(), caret) - starts.begin());
            while (a < b) {
                const size_t m = (a + b) / 2;
                if (TextWidth(value, starts[m], caret) > w)
                    a = m + 1;
                else
                    b = m;
            }
            firstVisible = starts[a];
        }
        if (firstVisible > 0 && caret == n) {
            // The caret is at the end and the tail leaves room, as after deleting: the text is
            // pulled back to fill the box. With characters 10 wide and w 50, a 4-character value
            // scrolled to 3 returns to 0, since all 40 fit.
            if (TextWidth(value, firstVisible, n) < w) {
                // The smallest start p <= firstVisible whose tail value[p, end) is narrower than w.
                std::vector<int> before;
                for (int p = 0; p < firstVisible; p = NextCharacter(p))
                    before.push_back(p);
                size_t a = 0, b = before.size();
                while (a < b) {
                    const size_t m = (a + b) / 2;
                    if (TextWidth(value, before[m], n) < w)
                        b = m;
                    else
                        a = m + 1;
                }
                if (a < before.size()) firstVisible = before[a];
            } else {
                // Reached when the tail fills the width exactly; one more character scrolls out,
                // which leaves room for the caret behind the last one.
                firstVisible = NextCharacter(firstVisible);
            }
        }
    }
    // Raised last, so that the page's handler finds the caret and the scroll position already
    // settled.
    if (!onCommandCursorChanged.IsEmpty() && (caret != caret0 || anchor != anchor0 || firstVisible != first0))
        RaiseCommand(onCommandCursorChanged.c_str(), 0, 0, true, 0);
}

int TPDAUIEngineElementTextBox::CaretIndexAt(int x) {
    if (SkinRightToLeft()) x = width - padding.rightPixels - x;
    const int n = Length();
    const int first = std::clamp(firstVisible, 0, n);
    // Adding the width of the text scrolled out on the left turns x into a distance from the start
    // of the whole value, which the prefix widths below can be compared with.
    const int X = std::max(0, x + TextWidth(value, 0, first));
    std::vector<int> starts;
    for (int p = 0; p < n; p = NextCharacter(p))
        starts.push_back(p);
    // The first character start whose prefix is at least X wide; the caret goes before the character
    // that ends there.
    size_t a = 0, b = starts.size();
    while (a < b) {
        const size_t m = (a + b) / 2;
        if (TextWidth(value, 0, starts[m]) >= X)
            b = m;
        else
            a = m + 1;
    }
    // With four characters 10 wide, X 15 finds start 2 (prefix 20) and returns 1, before the
    // character covering 10 to 20. X 35 finds none and returns the last start, 3, while X 40 or
    // more returns the end.
    if (a < starts.size()) return a == 0 ? 0 : starts[a - 1];
    if (TextWidth(value, 0, n) <= X) return n;
    return starts.empty() ? 0 : starts.back();
}
