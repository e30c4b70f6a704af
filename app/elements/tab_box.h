// The tab box family: a TPDAUIEngineElementTabBox (tag "tabbox") holds a row of tab buttons
// (TPDAUIEngineElementTabBoxButtons, "tabboxbuttons", of TPDAUIEngineElementTabBoxButton, "tabboxbutton")
// and a stack of pages (TPDAUIEngineElementTabBoxPages, "tabboxpages", of TPDAUIEngineElementTabBoxPage,
// "tabboxpage"). Pressing a button selects its tab: the button stays pressed and only the page at the same
// position shows. The selected tab is not stored: it is the first pressed visible button, counted among
// the visible buttons. Each is owned by its parent box; UI thread only.
#pragma once

#include <cstdint>

#include "app/elements/button.h"
#include "app/uiengine/element_base/box.h"

class TPDAUIEngineElementTabBoxButtons : public TPDAUIEngineElementBox {
public:
    TPDAUIEngineElementTabBoxButtons();
};

class TPDAUIEngineElementTabBoxButton : public TPDAUIEngineElementButton {
public:
    TPDAUIEngineElementTabBoxButton();
    // The button's own press (it toggles), then, in a tab box, selects its tab and lays the box out again.
    int OnMouseDown(int x, int y, int button, int d, int e) override;
};

class TPDAUIEngineElementTabBoxPages : public TPDAUIEngineElementBox {
public:
    TPDAUIEngineElementTabBoxPages();
};

class TPDAUIEngineElementTabBoxPage : public TPDAUIEngineElementBox {
public:
    TPDAUIEngineElementTabBoxPage();
};

class TPDAUIEngineElementTabBox : public TPDAUIEngineElementBox {
public:
    TPDAUIEngineElementTabBox();
    // The box's load; then, with exactly two children, the buttons and pages boxes are found, and the tab
    // of the compiled page (tab 0 from a description) is selected.
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void SetAttribute(const char* name, const char* value) override;
    DString GetAttribute(const char* name) override;
    // The box record and children, then the selected tab (int32).
    bool SaveRecord(TFicheroZVK& file) override;
    bool LoadRecord(TFicheroZVK& file) override;
    void CopyFrom(const TPDAUIEngineElement& other) override;

    // Presses the visible button counted index among the visible ones and shows its page; every other
    // visible button is released and every other page hidden. Neither lays out nor repaints.
    void SelectTab(int index);
    // The position among the visible buttons of the first pressed visible one; -1 when none.
    int GetSelectedIndex() const;
    // Finds the buttons and pages boxes among the children (none unless there are exactly two).
    void FindParts();

    TPDAUIEngineElementTabBoxButtons* buttons = nullptr; // children of this box
    TPDAUIEngineElementTabBoxPages* pages = nullptr;

private:
    int32_t loadedTab = 0; // the tab a compiled page gave, selected once the children are known
};
