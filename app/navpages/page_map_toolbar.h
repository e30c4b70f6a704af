// TPageMapToolbar: the small menu page the moving-map page opens to offer the entries of a command list
// (the engine's tool bar list) as a menu; the chosen entry's command runs through the application and the
// page closes once it answered. It also closes on "cancel" and when the engine reports changed data.
// Layout "pageMapToolbar": "lblTitle", "btnCancel" and the menu "mnuMenu".
//
// Made and pushed by the moving-map page; the UI engine deletes it once closed. The command list is not
// owned and must outlive the page's load. UI thread only.
#pragma once

#include "app/uiengine/element_base/page.h"

class TSarvikApp;
class TVectorComandas;
class TPDAUIEngineElementMenu;
class TPDAUIEngineElementMenuItem;

class TPageMapToolbar : public TPDAUIEngineElementPage {
public:
    TPageMapToolbar(TSarvikApp& app, const TVectorComandas* list);
    ~TPageMapToolbar() override;

    // Loads "pageMapToolbar" and fills "mnuMenu" from the list (command text "menuItemClicked").
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;

    // The menu item a command names as its target when it is an item of this page's menu that stands for a
    // command; none else (an item since removed is never reached through the command).
    TPDAUIEngineElementMenuItem* CarriedItem(const TPDAUIEngineCommand& command);

    TSarvikApp& app;
    const TVectorComandas* list; // not owned
    TPDAUIEngineElement* lblTitle = nullptr;
    TPDAUIEngineElement* btnCancel = nullptr;
    TPDAUIEngineElementMenu* mnuMenu = nullptr;
};
