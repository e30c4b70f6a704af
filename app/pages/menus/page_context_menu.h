// TPageContextMenu: the popup list of commands pages open for the map, for an element, for a data field and
// for a text box. The engine fills a command list, the application turns it into the items of a menu element
// the page owns (FillMenuElement), and the page shows those items as rows of a list box, with one level of
// submenu on a second card of a slider box. Choosing a row clicks its menu item; the command runs through
// the application with the reply "toolsMenuItemClickedEnd" and the page closes, handing replies to the page
// beneath. TPageMenuFilas is the frame the tools menu (page_tools_menu.h) shares: the menu element, the two
// cards, the rows, the scroll tools and the replies. Owned by the page stack; UI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "app/pages/dialogs/dialog_page.h"
#include "base/dstring.h"

class TDibIG;
class TItemComanda;
class TPDAUIEngineElementListBox;
class TPDAUIEngineElementMenu;
class TPDAUIEngineElementSliderBox;
class TSarvikApp;
class TVectorComandas;

class TPageMenuFilas : public TPaginaDialogo {
public:
    ~TPageMenuFilas() override;

    void Paint(IDC& dc, int x, int y) override;
    // Up and down go to the list of the current card.
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    void Detach() override;
    // The popup rule with the scroll tools.
    void Relayout() override;

    // The current card: 0 the main list, 1 the submenu.
    int Card() const;
    TPDAUIEngineElementListBox* CurrentList() const;

    TSarvikApp& app;
    std::unique_ptr<TPDAUIEngineElementMenu> menu;
    std::unique_ptr<TVectorComandas> commands;
    TPDAUIEngineElement *lblElementTitle = nullptr, *slbSliderBox = nullptr, *boxItems = nullptr,
                        *boxSubItems = nullptr, *boxSubItemsTitle = nullptr, *lstItems = nullptr,
                        *lstSubItems = nullptr, *lblSubItemsTitle = nullptr, *imgSubItemsTitle = nullptr,
                        *usercontrolBottomBar = nullptr, *boxHead = nullptr;
    TPDAUIEngineElement *btnScrollUp = nullptr, *btnScrollDown = nullptr;

protected:
    TPageMenuFilas(TSarvikApp& app, const char* pageName);
    // Loads the page file and the menu element (the page as its parent) and empties the command list.
    bool LoadFrame(TPDAUIEngine* engine, TPDAUIEngineElement* parent, const char* pageFile);
    // Looks up the elements and fills the bottom bar.
    void LookUp();
    // The title, the rows of card 0, card 0 shown, the right-to-left title and the layout.
    void ShowMain();
    // The rows of the list from the items of the source menu; rows the engine reports invisible are left
    // out unless every row counts as visible (an element's own menu).
    void FillList(TPDAUIEngineElement* list, TPDAUIEngineElement* source, bool allVisible);
    // The skin's icon of a command entry's row, or null.
    TDibIG* IconoComanda(const TItemComanda& entry);
    // Whether a menu item stands for an entry with a non-empty submenu.
    static bool HasSubmenu(TPDAUIEngineElement* item);
    // The menu item of the selected row of the list, or null.
    TPDAUIEngineElement* SelectedItem(TPDAUIEngineElement* list) const;
    // Shows the submenu of the item on card 1 (nothing without one).
    void OpenSubmenu(TPDAUIEngineElement* item, TPDAUIEngineElement* list);
    // Clicks the menu item (raises its command as a tap would).
    static void Click(TPDAUIEngineElement* item);
    // Back from card 1 to card 0.
    void BackToMain();
    // A reply for a command this page ran (target set): the quit special, then the page beneath.
    void Reply(TPDAUIEngineCommand& command);
    // Hands the command to the parent element first; true when the parent took it.
    bool ToParent(TPDAUIEngineCommand& command);

    bool clearMenuOnDetach = true;
    bool allRowsVisible = false;
};

class TPageContextMenu : public TPageMenuFilas {
public:
    // The menu of the map (field -1 and number 0) or of a data field.
    TPageContextMenu(TSarvikApp& app, uint32_t flags, int field, int number);
    // The generic context menu of an element (copy and paste for a text box).
    TPageContextMenu(TSarvikApp& app, TPDAUIEngineElement* element);
    ~TPageContextMenu() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;

    uint32_t flags = 0;
    int32_t field = -1;
    int32_t number = 0;
    TPDAUIEngineElement* target = nullptr; // borrowed
};
