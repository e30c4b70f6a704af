// TPDAUIEngineElementMenu (tag "menu"): a vertical box of menu items and separators that can be shown as a
// popup of its page at a point (ShowAt) or handed to the application's menu window. The page hears its
// onHideCommand when the popup closes. TPDAUIEngineElementMenuItem (tag "menuitem"): one entry, a label
// with an optional image, check mark, pressed and disabled images; a tap raises its onCommand or, when its
// first child is a menu, opens that child as a submenu beside it (below or above it in a tool bar).
//
// Files: menu.cpp (the menu, the item's attributes, records, input and submenus), menu_item_paint.cpp (the
// item's measuring and painting). The tool bar (toolbar.h) derives from the menu.
// Bitmaps belong to the page's resource cache. A submenu is the first child of its item and is shown only
// as an open popup of the page (its visible flag stays clear). Owned by the parent box; UI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "app/uiengine/element_base/box.h"
#include "base/dstring.h"

class TDibIG;
class TItemComanda;

// The menu's display modes ("mode").
enum MenuMode : int32_t {
    kMenuModeDefault = 0, // a popup element of the page
    kMenuModeWindow = 1,  // the application's menu window (the engine's menu-window hook)
};

class TPDAUIEngineElementMenu : public TPDAUIEngineElementBox {
public:
    TPDAUIEngineElementMenu();
    ~TPDAUIEngineElementMenu() override;

    void SetAttribute(const char* name, const char* value) override;
    DString GetAttribute(const char* name) override;
    // Tab and the arrows are consumed (the items move the focus themselves).
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    // Return and Space are consumed; Escape closes the menu when it is an open popup.
    void OnKeyUp(int key, bool& handled, bool& suppressed) override;
    void CopyFrom(const TPDAUIEngineElement& other) override;
    // The box record, then onHideCommand (text), showImages (byte), mode (int).
    bool SaveRecord(TFicheroZVK& file) override;
    bool LoadRecord(TFicheroZVK& file) override;
    DString GetHideCommand() override { return onHideCommand; }

    // Shows the menu with its top-left corner at (x, y) of the screen, kept on the screen; the page hears
    // hideCommand when the popup closes. In mode Window the engine's menu-window hook shows it instead.
    void ShowAt(int x, int y, const char* hideCommand);

    DString onHideCommand;
    uint8_t showImages = 1; // copied into each built item's showImage by the application's builders
    int32_t mode = kMenuModeDefault;
};

class TPDAUIEngineElementMenuItem : public TPDAUIEngineElementBox {
public:
    // The label of the tool bar's overflow button: drawn as an arrow instead of text.
    static constexpr const char* kOverflowLabel = "AAA";

    TPDAUIEngineElementMenuItem();
    ~TPDAUIEngineElementMenuItem() override;

    // The box's load, the item's own attributes from the node (bools also "True"), the pressed and
    // disabled images and the skin's check image by name, and inToolBar from the parent's type.
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    int GetPreferredHeight(int availableWidth) override;
    int GetPreferredWidth(int availableHeight) override;
    void Paint(IDC& dc, int x, int y) override;
    // The plain element test: the whole rectangle when clickable, never a child.
    TPDAUIEngineElement* HitTest(int x, int y) override;
    void SetAttribute(const char* name, const char* value) override;
    DString GetAttribute(const char* name) override;
    void OnMouseEnter(int x, int y, int c) override;
    int OnMouseDown(int x, int y, int button, int d, int e) override;
    int OnMouseMove(int, int, int, int, int) override { return 0; }
    void OnMouseUp(int x, int y, int button, bool& handled) override;
    void OnMouseLeave(int x, int y, int c) override;
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    void OnKeyUp(int key, bool& handled, bool& suppressed) override;
    // While pressed with raiseMultipleCommandsWhenPressed: raises onCommand again.
    void OnTimer(uint32_t interval, uint32_t now) override;
    void CopyFrom(const TPDAUIEngineElement& other) override;
    // The box record, then inToolBar (byte), checked (int), showcheck, showImage, showLabel (bytes),
    // imagePressed, imageDisabled (texts), raiseMultipleCommandsWhenPressed (byte), imageScale (float).
    bool SaveRecord(TFicheroZVK& file) override;
    bool LoadRecord(TFicheroZVK& file) override;

    // Opens the submenu (the first child when it is a menu) at the point (x, y) of the item, or, without
    // one, closes the page's popups and raises onCommand. A submenu without entries is not opened.
    void OpenSubMenu(int x, int y);
    // The submenu: the first child when it is a menu, else none.
    TPDAUIEngineElementMenu* SubMenu() const;
    // The submenu is an open popup of the page.
    bool IsSubMenuOpen();
    // The scale the item's images draw at: imageScale above 0.1, else the skin scale.
    float ImageScaleInUse() const;
    // The command item the application's builders made the item for (a copy the item owns; none else).
    const TItemComanda* GetCommandItem() const { return commandItem.get(); }
    void SetCommandItem(const TItemComanda* item);

    uint8_t inToolBar = 0;
    int32_t checked = 1;
    uint8_t showcheck = 1;
    uint8_t showImage = 1;
    uint8_t showLabel = 1;
    DString imagePressed;
    TDibIG* pressedBitmap = nullptr;
    DString imageDisabled;
    TDibIG* disabledBitmap = nullptr;
    TDibIG* checkImage = nullptr;
    uint8_t raiseMultipleCommandsWhenPressed = 0;
    uint8_t raisedByTimer = 0;
    float imageScale = 0.0f;
    // The three numbers the application's builders give each item (handed back with its command).
    intptr_t value1 = 0;
    intptr_t value2 = 0;
    intptr_t value3 = 0;

private:
    TDibIG* LookUp(const DString& name) const;
    // Raises onCommand (values 0, 0); answers false when the item was destroyed by the command's handler.
    bool RaiseOwnCommand(bool sound);
    // The menu holding the item when it is an open popup; none else.
    TPDAUIEngineElementMenu* PopupParent();
    void MoveFocusToSibling(bool forward);

    std::unique_ptr<TItemComanda> commandItem;
    // Cleared by the destructor: a handler that deleted the item is noticed through a copy of it.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
