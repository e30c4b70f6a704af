// TPageToolbarButtonsSelector ("pageToolbarButtonsSelector"): the user chooses which commands the map's tool
// bar shows and in which order: the chosen commands first, checked, with move-up and move-down arrows, then
// the other offered commands, unchecked. "ok" replaces the tool bar's command list and saves it
// ("SvMenuTOOLBAR.qxml"); a failed save keeps the list as it was and the page open with the choices. The
// command executor opens it (command 508). Owned by the page stack; UI thread only.
#pragma once

#include <vector>

#include "app/application/list_editor_page.h"
#include "model/interfaces/dispatch_numbers.h"

class TVectorComandas;

class TPageToolbarButtonsSelector : public TPaginaEditorLista {
public:
    explicit TPageToolbarButtonsSelector(TSarvikApp& app);
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;

    // Rebuilds the rows; with focus, the row at focusIndex (or, when that is -1 or no row, every row of
    // focusCommand) takes the keyboard focus and is scrolled into view.
    void FillRows(int focusCommand, int focusIndex, bool focus);
    // Rebuilds the rows once the command being handled has returned: the rows' check boxes and arrows raise
    // the commands that change them.
    void RequestFill(int focusCommand, bool focus);
    // The tool bar's list being edited (the engine's), null when it does not exist.
    virtual TVectorComandas* ToolbarList();
    // "ok": replaces the list and saves it; false (list as before, page open) when it could not.
    bool Save();

    TPDAUIEngineElement *boxElements = nullptr, *boxElementTemplate = nullptr;
    std::vector<int> chosen; // the commands of the tool bar, in order
    int pendingFocusCommand = 0;
    bool pendingFocus = false;
};
