// TPageWeather: shown while the engine fetches the weather for the map (command 174); it asks the viewer to
// run command 174 on load and again on "ok", and closes only on "cancel". The engine presents the answer.
// Made by the command executor, pushed with ShowPage, owned by the page stack; UI thread only.
#pragma once

#include "app/uiengine/element_base/page.h"
#include "model/interfaces/dispatch_numbers.h"

class TSarvikApp;

class TPageWeather : public TPDAUIEngineElementPage {
public:
    explicit TPageWeather(TSarvikApp& app);

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;

    TSarvikApp& app;
    TPDAUIEngineElement *lblTitle = nullptr, *btnOk = nullptr, *btnCancel = nullptr;

private:
    void Pide();
};
