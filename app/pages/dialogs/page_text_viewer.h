// TPageTextViewer: a long text shown read-only in a scrolling box under a title, with a back button and
// scroll buttons; for driving instructions the text can go into the signpost control instead of the label.
// Opened by the engine's text-view request (which also closes every open viewer), the property grid and the
// next-manoeuvre widget. Owned by the page stack, or by the opener of a modal run; UI thread only.
#pragma once

#include "app/pages/dialogs/dialog_page.h"
#include "base/dstring.h"

class TSarvikApp;

class TPageTextViewer : public TPaginaDialogo {
public:
    TPageTextViewer(TSarvikApp& app, const DString& title, const DString& text, bool signpost);
    ~TPageTextViewer() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    // The wheel scrolls the text wherever the pointer is.
    int OnMouseWheel(int x, int y, int amount) override;
    void OnCommand(TPDAUIEngineCommand& command) override;

    TSarvikApp& app;
    DString title;
    DString text;
    bool signpost = false;

    TPDAUIEngineElement *boxContainer = nullptr, *lblTitle = nullptr, *lblText = nullptr,
                        *usercontrolSignpost = nullptr, *usercontrolBottomBar = nullptr;
    TPDAUIEngineElement *btnScrollUp = nullptr, *btnScrollDown = nullptr;
};
