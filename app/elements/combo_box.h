// TPDAUIEngineElementComboBox (tag "combobox"): one value, the label of the selected item of a list, with a
// drop-down arrow; a tap opens the list. In "Default" mode the embedded list opens as a popup of the page
// under the combo box (moved up to end at the screen's bottom when it does not fit); in "Window" mode the
// application shows the choice in a page of its own through the engine's comboListHook. Pages fill the
// list's items, set and read the selection through SetSelectedIndex / GetSelectedIndex and receive the
// combo box's onCommand on a tap and on every choice.
//
// The combo box owns its list; the arrow bitmaps belong to the page's resource cache. UI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "app/elements/list_box.h"
#include "app/uiengine/element_base/element.h"
#include "base/dstring.h"

class TDibIG;

class TPDAUIEngineElementComboBox : public TPDAUIEngineElement {
public:
    enum Mode : int32_t { kModeDefault = 0, kModeWindow = 1 };

    TPDAUIEngineElementComboBox();
    ~TPDAUIEngineElementComboBox() override;

    // The element's load, the list's (without node or stream), then the list styled like the combo box and
    // the arrow bitmaps from the page's cache.
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    int GetPreferredHeight(int availableWidth) override;
    int GetPreferredWidth(int availableHeight) override;
    // Hands the list its paddings and border, then places the combo box.
    void SetBounds(int x, int y, int w, int h) override;
    void Paint(IDC& dc, int x, int y) override;
    TPDAUIEngineElement* FindByNumber(int32_t number) override;
    void SetAttribute(const char* name, const char* value) override;
    DString GetAttribute(const char* name) override;
    int OnMouseDown(int x, int y, int button, int d, int e) override;
    void OnMouseUp(int x, int y, int button, bool& handled) override;
    int OnMouseWheel(int x, int y, int amount) override;
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    void OnKeyUp(int key, bool& handled, bool& suppressed) override;
    // A dropped text becomes the value: a is a const VectorP<DString>* of offered texts (or 0), b the text
    // (const char*, or 0), c a flag that ends it at once. Raises "dragDrop"; answers 1.
    int OnInputEvent(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e) override;
    // "selectedIndexChanged" from the list is the user's choice; every other command stops here.
    void OnCommand(TPDAUIEngineCommand& command) override;
    void Detach() override;
    void CopyFrom(const TPDAUIEngineElement& other) override;
    bool SaveRecord(TFicheroZVK& file) override;
    bool LoadRecord(TFicheroZVK& file) override;
    // For derived combo boxes that draw list items themselves; nothing here.
    virtual void PaintItem(IDC&, TPDAUIEngineElementListBox::TListBoxItem&, int, const TRectIG&) {}

    int GetSelectedIndex() const { return list->selectedIndex; }
    // -1 .. item count - 1: selects the item and shows its label (-1: none, empty value); others are ignored.
    void SetSelectedIndex(int index);
    // Opens the list (after beforeShowListCommand, when set, was handled).
    void ShowList();
    void HideList();

    DString value;
    int32_t mode = kModeDefault;
    std::unique_ptr<TPDAUIEngineElementListBox> list;
    DString beforeShowListCommand;
    TDibIG* arrowBitmap = nullptr;
    TDibIG* pressedArrowBitmap = nullptr;
    uint8_t hideImageInSelectedItem = 1;
    uint8_t wrapValue = 0; // set in code: the value wraps
    uint8_t listWindowOpen = 0;
    // Several items may be ticked ("multipleChoice"; only the "Window" list offers it); the ticked item
    // numbers, 1-based, separated by "," ("choiceText").
    uint8_t multipleChoice = 0;
    DString choiceText;

private:
    // The alignment painted: Auto resolved by the reading direction.
    int EffectiveAlign() const;
    bool ListShown();
};
