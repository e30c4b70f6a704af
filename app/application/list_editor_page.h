// TPaginaEditorLista: what the key assignment and tool bar buttons pages share: the bottom bar with
// cancel, OK and the scroll buttons, the scrolling container whose bar those buttons follow, the modified
// flag, the question before a change is thrown away ("{E318}", yes closes with 0) and the error shown when
// a save fails (the page then stays open with the user's choices). Owned by the page stack; UI thread.
#pragma once

#include "app/uiengine/element_base/page.h"
#include "base/dstring.h"

class TPDAUIEngineElementBox;
class TSarvikApp;
class TUserControlBottomBar;

class TPaginaEditorLista : public TPDAUIEngineElementPage {
public:
    TPaginaEditorLista(TSarvikApp& app, const char* pageName);
    void Paint(IDC& dc, int x, int y) override;
    void Relayout() override;

    // The bottom bar's tools: cancel, OK (disabled until a change when disableOk), scroll up and down.
    void AddTools();
    // Handles "cancel", "showCancelAdvice", "showCancelAdviceEnd" and the scroll commands; false for others.
    bool OnEditorCommand(TPDAUIEngineCommand& command);
    // Shows the translated error text over the page (which stays open).
    void ShowSaveError(const char* text);

    TSarvikApp& app;
    TUserControlBottomBar* bottomBar = nullptr;
    TPDAUIEngineElementBox* scrollContainer = nullptr;
    TPDAUIEngineElement *btnOk = nullptr, *btnCancel = nullptr, *btnScrollUp = nullptr, *btnScrollDown = nullptr;
    uint8_t modified = 0;
    // The error of the last failed save (empty while none failed).
    DString lastError;
};
