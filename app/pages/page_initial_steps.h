// TPageInitialSteps, as far as the start-up needs it so far: the invisible page that runs the start-up step
// list of "Windows"/"UIPageInitialSteps6" after the root page opens. It knows the advice step (the advice page
// while "Windows"/"Show_Warning" is on; its "cancel" ends the program) and skips every other step, leaving
// the list as it was; then it closes with 1 and the root page hears "showPageInitialStepsEnd". Made by the
// root page, owned by the page stack; UI thread only.
#pragma once

#include <string>
#include <vector>

#include "app/uiengine/element_base/page.h"

class TSarvikApp;

class TPageInitialSteps : public TPDAUIEngineElementPage {
public:
    TPageInitialSteps(TSarvikApp& app, const char* steps);
    ~TPageInitialSteps() override;

    // The page has no look of its own: nothing is read from the skin.
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;

    TSarvikApp& app;
    std::vector<std::string> steps;
    int current = -1;
};
