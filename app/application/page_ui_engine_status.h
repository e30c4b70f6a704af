// TPageUIEngineStatus ("pageUIEngineStatus"): a diagnostic page that shows, in its label "lblMessage", a
// plain-text report of the UI engine's state, page stack, skin, device capabilities and folders, built once
// when the page loads. The command executor opens it (command 577). Owned by the page stack; UI thread.
#pragma once

#include "app/uiengine/element_base/page.h"
#include "base/dstring.h"

class TSarvikApp;

class TPageUIEngineStatus : public TPDAUIEngineElementPage {
public:
    explicit TPageUIEngineStatus(TSarvikApp& app);
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;

    // The report of the engine's state now.
    DString Report();

    TSarvikApp& app;
    TPDAUIEngineElement* lblMessage = nullptr;
};

// Registers the maker of "TPageUIEngineStatus".
void RegistraPaginaEstadoUI();
