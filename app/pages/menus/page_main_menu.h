// TPageMenu: the main menu as pages of icons. It walks the engine's main command list down into submenus
// and back up (a stack of lists, one of titles and one of the entries entered), cuts a level into pages of
// a table with a next-page icon in the last cell, runs an entry's numbered command through the application
// and closes once a command has done its work. TPageMenu3: the same walk on one scrolling page of large and
// small icons with a bottom bar, for the third-layout skins. Opened by the command executor (12, 3001,
// 3007, 3014), the map page's "showMenu", the radars and control pages. The command lists and their entries
// are the engine's (borrowed); a re-read of the command files replaces the main list, and a menu that sees
// a new main list starts afresh at its root. Owned by the page stack; UI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "app/pages/menus/menu_services.h"
#include "app/pages/dialogs/dialog_page.h"
#include "base/dstring.h"

class TItemComanda;
class TSarvikApp;
class TVectorComandas;

class TPageMenu : public TPaginaDialogo {
public:
    // kind: -1 the whole main menu; else the command id of a main-list entry with a submenu to start in.
    TPageMenu(TSarvikApp& app, int kind);
    ~TPageMenu() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    // Enter and Space raise the focused element's onCommand.
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    void OnCommand(TPDAUIEngineCommand& command) override;

    // Shows the list (the top of the list stack) and gives the focus to the box of the focus entry.
    virtual void Fill(TVectorComandas* list, const TItemComanda* focus);
    // Fills one item box: name, label, icon, check marks and the engine's state of its entry (none for the
    // next-page icon).
    virtual void FillItem(const DString& label, const DString& image, const DString& checkedImage,
                          const char* commandName, const TItemComanda* entry, TPDAUIEngineElement* box);
    // Shows an item box's enabled state on its label and icon: a command that cannot run now reads as greyed,
    // its label in its disabled colour and its icon the skin's "Disabled" variant where the skin draws one.
    void ShowItemEnabled(TPDAUIEngineElement* box);
    // The entry an item box stands for; null for other elements.
    const TItemComanda* EntryOf(const TPDAUIEngineElement* box) const;
    // The current level's title as shown.
    DString Title() const;

    TSarvikApp& app;
    int32_t kind = -1;
    std::vector<TVectorComandas*> lists; // borrowed; the last is on screen
    std::vector<DString> titles;
    std::vector<const TItemComanda*> entries; // borrowed: the entries entered, and on top the one running
    int32_t itemsPerPage = 6;
    int32_t pageCount = 0;
    int32_t currentPage = -1;
    bool ranInPlace = false;
    const TVectorComandas* rootSeen = nullptr;
    bool listSubmenus = false;

    TPDAUIEngineElement *lblTitle = nullptr, *boxCaption = nullptr, *boxHeader = nullptr,
                        *boxHeaderBackgroundOn = nullptr, *boxHeaderBackgroundOff = nullptr,
                        *boxHeaderBackground = nullptr, *btnOnRoad = nullptr, *btnOffRoad = nullptr, *btnQuit = nullptr,
                        *boxMenuItems = nullptr, *boxMenuItemTemplate = nullptr, *boxMenuItemMainTemplate = nullptr,
                        *boxSubMenuItemTemplate = nullptr, *btnCancel = nullptr, *btnMap = nullptr,
                        *boxButtons = nullptr, *sliderMenu = nullptr, *boxSubMenuItems = nullptr;

    // Item counts of a paged level: at least this many items per page (the cut steps by one less).
    static constexpr int kMinItemsPerPage = 2;
    // Items per page when "boxMenuItems" is not a table.
    static constexpr int kItemsPerPageDefault = 6;
    // The page count of a level of visible entries with items per page (a next-page icon takes the last
    // cell of every page once there is more than one).
    static int PageCount(int visible, int itemsPerPage);

protected:
    TPageMenu(TSarvikApp& app, int kind, const char* pageName);
    // At load: the level on screen again when the page was shown before over the same main list, else a
    // fresh walk (the 240 x 240 "morlecca" skins drop the item template's icon and background first).
    void ShowMainList();
    // The start of a fresh walk: the start list and its title on the stacks.
    void StartAfresh(TVectorComandas* mainList);
    // Whether the engine reports the entry's command visible.
    bool EngineVisible(const TItemComanda& entry) const;
    // Whether the focus rules give this page a focused item.
    bool FocusAllowed() const;
    void Focus(TPDAUIEngineElement* element);
    void EntryChosen(TPDAUIEngineCommand& command);
    virtual void CommandDone(TPDAUIEngineCommand& command);
    void Back(bool popEmptyOnly);
    // Runs 2462 once when the user leaves the submenu of 3006 after a command ran in it.
    void LeaveSubmenuHook();
    // The main list changed under the menu (the command files were read again): start afresh.
    bool RootChanged() const;
    TPDAUIEngineElement* NewItemBox(TPDAUIEngineElement* templ);
    void Remember(const TPDAUIEngineElement* box, const TItemComanda* entry) { boxEntries[box] = entry; }
    // What every item box gets: it is remembered for the entry, takes the command, is shown and focusable, then
    // shown and enabled as the engine states the entry's command; that state (the default one without entry).
    TEstadoComandaMenu MuestraEntrada(const char* commandName, const TItemComanda* entry, TPDAUIEngineElement* box);
    void ForgetBoxes(TPDAUIEngineElement* container);

    std::map<const TPDAUIEngineElement*, const TItemComanda*> boxEntries;
};

class TPageMenu3 : public TPageMenu {
public:
    TPageMenu3(TSarvikApp& app, int kind);
    ~TPageMenu3() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    void Relayout() override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    void Fill(TVectorComandas* list, const TItemComanda* focus) override;
    void FillItem(const DString& label, const DString& image, const DString& checkedImage, const char* commandName,
                  const TItemComanda* entry, TPDAUIEngineElement* box) override;

    TPDAUIEngineElement *boxContainer = nullptr, *boxMenuItemsSmall = nullptr, *boxMenuItemTemplateBig = nullptr,
                        *boxMenuItemTemplateHorizontal = nullptr, *boxBottomBarMain = nullptr,
                        *usercontrolBottomBar = nullptr, *btnScrollUp = nullptr, *btnScrollDown = nullptr;
};
