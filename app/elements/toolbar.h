// TPDAUIEngineElementToolBar (tag "toolbar"): a horizontal bar of menu items (shown by their images only)
// and separators. When its entries do not fit, every layout moves the leading ones into an overflow menu
// hanging under a "more" button, which the bar makes at its first layout and keeps as its first child; the
// overflow menu is the more button's only child and shows its entries with their labels.
//
// The page that holds the bar may set reopenOverflow while it empties and refills the bar, so that the
// overflow menu that was open opens again at the next layout. Owned by its parent box; UI thread only.
#pragma once

#include <cstdint>

#include "app/elements/menu.h"
#include "app/uiengine/element_base/background.h"

class TPDAUIEngineElementToolBar : public TPDAUIEngineElementMenu {
public:
    // The more button's image, a page resource.
    static constexpr const char* kMoreImage = "commonToolBarButtonMore";

    TPDAUIEngineElementToolBar();
    ~TPDAUIEngineElementToolBar() override;

    // The menu's load; from a compiled page the overflow background's image is looked up afterwards.
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    // The entries of the bar and of the overflow menu side by side, within the limits.
    int GetPreferredWidth(int availableHeight) override;
    // The overflow layout: entries come back from the overflow menu, then the leading ones move into it
    // while some entry lies left of the bar; an open overflow menu is closed and opened again.
    void SetBounds(int x, int y, int w, int h) override;
    // With pack End the background starts at the first entry, and the bar takes no tap left of it.
    void Paint(IDC& dc, int x, int y) override;
    TPDAUIEngineElement* HitTest(int x, int y) override;
    void SetAttribute(const char* name, const char* value) override;
    DString GetAttribute(const char* name) override;
    void CopyFrom(const TPDAUIEngineElement& other) override;
    // The menu's record, then backgroundSubMenu, paddingSubMenu, marginTopSubMenu, marginLeftSubMenu.
    bool SaveRecord(TFicheroZVK& file) override;
    bool LoadRecord(TFicheroZVK& file) override;

    // Removes every entry, the more button with its overflow menu included.
    virtual void ClearItems();
    // The more button exists and its overflow menu is an open popup of the page.
    bool IsOverflowOpen();
    TPDAUIEngineElementMenuItem* MoreButton() const { return moreButton; }
    // The overflow menu, none before the first layout of a non-empty bar.
    TPDAUIEngineElementMenu* OverflowMenu() const { return moreButton ? moreButton->SubMenu() : nullptr; }

    TPDAUIEngineBackground backgroundSubMenu;
    int32_t paddingSubMenu = 0;
    int32_t marginTopSubMenu = 0;
    int32_t marginLeftSubMenu = 0;
    // Set by the page while it refills the bar with the overflow menu open; neither copied nor saved.
    uint8_t reopenOverflow = 0;

private:
    void CreateMoreButton();
    // The smallest left position of the visible entries; false when none is visible.
    bool FirstEntryLeft(int& m) const;

    TPDAUIEngineElementMenuItem* moreButton = nullptr; // the first child once made; owned as a child
};
