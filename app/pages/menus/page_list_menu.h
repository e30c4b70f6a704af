// TPageMenuRaw: one command list of the main menu as the rows of a list box, for the "android" skins. Each
// level is a page of its own: a row with a submenu opens a new TPageMenuRaw over this one; a row without one
// runs its command and the page stays open. Opened by the map page's "showMenu" (no entry: the main list).
// The entry and the lists are the engine's (borrowed); when the command files are read again the page
// shows the new main list. Owned by the page stack; UI thread only.
#pragma once

#include "app/pages/dialogs/dialog_page.h"

class TItemComanda;
class TSarvikApp;
class TVectorComandas;

class TPageMenuRaw : public TPaginaDialogo {
public:
    TPageMenuRaw(TSarvikApp& app, const TItemComanda* entry);
    ~TPageMenuRaw() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    void Fill();

    TSarvikApp& app;
    const TItemComanda* entry = nullptr;        // borrowed; null: the main list
    const TVectorComandas* shownList = nullptr; // borrowed
    const TVectorComandas* rootSeen = nullptr;  // the main list when the page was filled
    TPDAUIEngineElement *lblTitle = nullptr, *boxCaption = nullptr, *lstItems = nullptr;
};
