// TPageToolsMenu: the popup list of the tools the engine lists for an object (or none) and the place it is
// opened from (the tool flags). The frame, cards and rows are the context menu's (page_context_menu.h); a
// chosen tool is posted to the application's deferred command path after the menu closes, so a page the
// tool opens lies over the opener. Owned by the page stack; UI thread only.
#pragma once

#include <cstdint>

#include "app/pages/menus/page_context_menu.h"

class TElementoGPS;

class TPageToolsMenu : public TPageMenuFilas {
public:
    TPageToolsMenu(TSarvikApp& app, TElementoGPS* object, uint32_t flags);
    ~TPageToolsMenu() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;

    TElementoGPS* object = nullptr; // borrowed
    uint32_t toolFlags = 0;
};
