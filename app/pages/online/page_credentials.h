// TPageCredentials: the online services that keep a login ("Dropbox", "MySarvik", "Zezave"), one row each
// with the login name or "not logged in" and a log-out button for the services logged in. The executor
// makes it for command 4500; owned by the page stack; UI thread only.
#pragma once

#include "app/uiengine/element_base/page.h"
#include "model/interfaces/system_numbers.h"

class TSarvikApp;

class TPageCredentials : public TPDAUIEngineElementPage {
public:
    static constexpr const char* kPrefijoLogout = "logout:";

    explicit TPageCredentials(TSarvikApp& app);
    ~TPageCredentials() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;

    TSarvikApp& app;
    TPDAUIEngineElement *lblTitle = nullptr, *btnOk = nullptr, *boxListCredentials = nullptr,
                        *boxCredentialTemplate = nullptr;

private:
    // Rebuilds one row per service from the template.
    void Rellena();
};
