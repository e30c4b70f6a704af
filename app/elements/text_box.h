// TPDAUIEngineElementTextBox (tag "textbox"): the one-line text entry of the pages. It holds a value, a caret,
// an optional selection and a horizontal scroll position, edits the value from keys, characters, taps,
// drags, the clipboard and drops, and reports changes to its page through its three command names. On a
// device without a hardware keyboard it asks the engine for the text-input page (the application fills
// the engine's text-input hook) and withdraws that request when the focus moves to an element that does
// not keep the keyboard.
//
// Files: text_box.cpp (fields, attributes, records, commands, clipboard), text_box_input.cpp (keys,
// characters, pointer, focus, timer), text_box_paint.cpp (measuring and painting).
//
// Positions are byte positions in the stored text; only in UTF-8 text (code page 65001) do caret moves and
// deletions step over whole characters. Owned by its parent box; UI thread only.
#pragma once

#include <cstdint>

#include "app/uiengine/element_base/element.h"
#include "base/dstring.h"

class TPDAUIEngineElementTextBox : public TPDAUIEngineElement {
public:
    // Virtual-key codes the text box acts on.
    static constexpr int kKeyBackspace = 8;
    static constexpr int kKeyEnter = 13;
    static constexpr int kKeyEscape = 27;
    static constexpr int kKeyEnd = 35;
    static constexpr int kKeyHome = 36;
    static constexpr int kKeyLeft = 37;
    static constexpr int kKeyUp = 38;
    static constexpr int kKeyRight = 39;
    static constexpr int kKeyDown = 40;
    static constexpr int kKeyDelete = 46;
    // The caret blinks at this period whatever the page gives.
    static constexpr uint32_t kBlinkIntervalMs = 750;
    // The context-menu command that opens the application's generic text menu.
    static constexpr const char* kGenericContextMenu = "showContextMenuGeneric";
    // The background an error paints, parsed as a background attribute (a nine-slice skin image).
    static constexpr const char* kErrorBackground = "=commonTextBoxBackgroundError";

    TPDAUIEngineElementTextBox();
    // Clears the page's last-text-box reference when it points here.
    ~TPDAUIEngineElementTextBox() override;

    // The element's load; then overwrite puts the caret at 0, the blink interval is set, onlyAllowAppend
    // clears the selection, alwaysShowCursor starts the timer and the page's last-text-box reference is
    // cleared.
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    // Paddings, twice the border and the height of "A"; the text never counts for the width.
    int GetPreferredHeight(int availableWidth) override;
    int GetPreferredWidth(int availableHeight) override;
    void Paint(IDC& dc, int x, int y) override;
    void SetAttribute(const char* name, const char* value) override;
    DString GetAttribute(const char* name) override;
    int OnMouseDown(int x, int y, int button, int d, int e) override;
    int OnMouseMove(int x, int y, int button, int d, int e) override;
    void OnMouseUp(int x, int y, int button, bool& handled) override;
    void OnContextMenu(int x, int y, bool& handled) override;
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    void OnKeyChar(int key, bool& handled, bool& suppressed) override;
    void OnKeyUp(int key, bool& handled, bool& suppressed) override;
    void OnFocusIn(int x) override;
    void OnFocusOut() override;
    // A query is answered yes; a non-empty text goes through the typing rules and the value changes.
    bool OnDrop(int x, int y, const char* files, const char* text, bool queryOnly) override;
    void OnTimer(uint32_t interval, uint32_t now) override;
    // The element part and the settings a style gives; not the value, the cursor command,
    // alwaysShowCursor or useUpDownKeysToUpdateNumericValue.
    void CopyFrom(const TPDAUIEngineElement& other) override;
    bool SaveRecord(TFicheroZVK& file) override;
    bool LoadRecord(TFicheroZVK& file) override;
    bool KeepsVirtualKeyboard() override { return true; }
    int64_t MemoryUsed() const override { return int64_t(sizeof *this) + value.clentot(); }

    // ---- Operations of pages (text_box.cpp)
    // Replaces the value (no filter), puts the caret at caret and raises onCommandValueChanged; with
    // showKeyboard asks for the text-input page where the engine allows it.
    void SetValue(const DString& text, int caret, bool showKeyboard);
    // Inserts text at the caret (or at the end with onlyAllowAppend or insertAtEnd), replacing a
    // selection; no filter: pages insert what they mean to.
    void InsertText(const DString& text);
    // The user's paste: the clipboard text through the typing filter and maxLength.
    void Paste();
    // Puts the selected text on the clipboard, also when it is empty.
    void Copy();
    DString GetSelectedText() const;
    bool HasSelection() const;
    void SelectAll();
    void SetExcludedCharacters(const DString& text) { excludedCharacters = text; }
    void RaiseCursorChanged();
    // Keeps the caret inside the text area and scrolls horizontally so that it shows.
    void EnsureCaretVisible();
    // The caret position for x (relative to the element's left edge).
    int CaretIndexAt(int x);

    DString value;
    uint8_t caretVisible = 0;
    int32_t caret = 0;
    int32_t anchor = -1; // the other end of the selection; -1 for none
    int32_t firstVisible = 0;
    int32_t maxLength = 0; // bytes; 0 for no limit
    uint8_t modified = 0;
    uint8_t onlyAllowAppend = 0;
    uint8_t onlyAcceptKeyCharNumbers = 0;
    uint8_t overwrite = 0;
    uint8_t overwriteSimple = 0;
    DString onCommandValueChanged;
    DString onCommandCursorChanged;
    uint8_t useUpDownKeysToUpdateNumericValue = 0;
    uint8_t showVirtualKeyboard = 1;
    uint8_t showVirtualKeyboardOnlyOnClick = 1;
    uint8_t showKeyboardOnFocus = 0;
    uint8_t alwaysShowCursor = 0;
    uint8_t showAsteriscs = 0;
    int32_t lastTypedIndex = -1;
    int32_t screenLeft = 0, screenTop = 0, screenRight = 0, screenBottom = 0;
    uint8_t insertAtEnd = 0;
    uint8_t noCommitOnFocusLoss = 0;
    DString excludedCharacters;
    uint8_t error = 0;
    uint8_t typed = 0;
    uint8_t editing = 0;

private:
    // Length of the value in bytes.
    int Length() const;
    // The value's bytes as a std::string, and the value set from one (keeping the code page).
    std::string Bytes() const;
    void SetBytes(const std::string& bytes);
    bool Utf8() const;
    // The start of the character before pos and the end of the character at pos (whole UTF-8 characters).
    int PreviousCharacter(int pos) const;
    int NextCharacter(int pos) const;
    void ClearSelection() { anchor = -1; }
    // The selection as lo <= hi within the text; false without one.
    bool SelectionRange(int& lo, int& hi) const;
    // Deletes the selection (caret to its start, cleared); in a mirrored box at the mirrored positions.
    void DeleteSelection();
    void MoveCaretToEnd();
    // Right-to-left number boxes keep caret and anchor counted from the end of the stored text.
    bool Mirrored() const;
    // Whether a typed character is accepted before it is inserted.
    bool Accepts(char16_t unit) const;
    // Inserts one typed character's bytes at the caret (or over the selection), as OnKeyChar does.
    void InsertTyped(const std::string& bytes);
    // The user's paste or drop: every character through the typing filter, maxLength and overwrite.
    void InsertFiltered(const DString& text);
    // EnsureCaretVisible, RaiseCursorChanged, repaint.
    void ReportCaretChange();
    void RaiseValueChanged();
    // Requests the text-input page where there is no hardware keyboard.
    void RequestKeyboard();
    bool NoHardwareKeyboard();
    // Width of value[from, to) in the element's font.
    int TextWidth(const DString& text, int from, int to);
    // The value as painted: one "*" per byte with showAsteriscs, but the last typed character.
    DString ShownText() const;
    bool EndAligned() const;
    // Text area available for the value.
    int AvailableWidth() const;
    // The key parts of OnKeyDown (text_box_input.cpp).
    void MoveCaret(int key, bool ctrl, bool shift);
    void DeleteBackward();
    void DeleteForward();
    void StepNumber(int delta);

    char16_t pendingHighSurrogate = 0; // the first half of a character typed as two UTF-16 units
};
