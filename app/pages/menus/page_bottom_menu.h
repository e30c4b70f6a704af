// TPageMenuTalvex: the main menu of the "talvex" skins: a row of bottom buttons, one per entry of the main
// command list, and above it a table of icons with the submenu of the chosen bottom button, cut into pages
// with a next-page button. It walks, runs and replies as the main menu (page_main_menu.h) with its own page
// cut (hidden entries count and leave their cell empty) and off-road icon variants. Opened by the map
// page's "showMenu" on "talvex" skins. Owned by the page stack; UI thread only.
#pragma once

#include "app/pages/menus/page_main_menu.h"

class TPageMenuTalvex : public TPageMenu {
public:
    TPageMenuTalvex(TSarvikApp& app, int kind);
    ~TPageMenuTalvex() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    void Fill(TVectorComandas* list, const TItemComanda* focus) override;
    void FillItem(const DString& label, const DString& image, const DString& checkedImage, const char* commandName,
                  const TItemComanda* entry, TPDAUIEngineElement* box) override;
    // The page count of a level of n entries (all of them, hidden or not).
    static int PageCountAll(int entries, int itemsPerPage);

    TPDAUIEngineElement *btnMenuItemNextTemplate = nullptr, *btnMenuItemBottomTemplate = nullptr, *boxBack = nullptr;

protected:
    void CommandDone(TPDAUIEngineCommand& command) override;

private:
    // The bottom row from the start list.
    void BuildBottomRow(TVectorComandas* start);
    void BottomChosen(TPDAUIEngineElement* sender);
    TVectorComandas* StartList() const;
};
