// TPageShowInMap: one element (the selected one, or the home place) on a small live map the user can zoom,
// pan, re-centre and long-press for the map's context menu, before going back ("ok", "cancel") or straight
// to the main map ("gotoMap"). While it is shown the viewer is in its show-in-map state (20); the page puts
// it back to the plain map however it leaves, and closes with 0 when its element leaves the engine's data.
// Made by the command executor for commands 123, 157 and 185; owned by the page stack or its modal opener;
// UI thread only.
#pragma once

#include "app/pages/dialogs/dialog_page.h"

class TElementoGPS;
class TGadgetVisor2D;
class TSarvikApp;

class TPageShowInMap : public TPaginaDialogo {
public:
    // Its single-instance kind: an older page showing the same element closes.
    static constexpr int32_t kInstancia = 20135;

    TPageShowInMap(TSarvikApp& app, TElementoGPS* element);
    ~TPageShowInMap() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    int OnMouseWheel(int x, int y, int amount) override;
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    TPageInstanceKey GetInstanceKey() override { return {kInstancia, kInstanceCloseSameObject, element}; }
    // Leaving the stack any way: the viewer goes back to the plain map if this page set the show-in-map
    // state and nothing has put it back yet.
    void Unload() override;
    bool IsCommand130Checked();
    // The value handed by the engine's setter, kept in the page base.
    void SetValue(int value) { tagValue = value; }

    TSarvikApp& app;
    TElementoGPS* element = nullptr; // not owned
    TPDAUIEngineElement *boxGadgetVisor2D = nullptr, *boxCaption = nullptr, *btnZoomIn = nullptr, *btnZoomOut = nullptr,
                        *btnCancel = nullptr, *ctmContextMenu = nullptr, *btnAutoCenter = nullptr,
                        *usercontrolBottomBar = nullptr;
    TGadgetVisor2D* map = nullptr; // owned by boxGadgetVisor2D
    bool centringPending = true;
    bool animatedCentring = false;
    // The page put the viewer into the show-in-map state and has not put it back.
    bool stateSet = false;
    // The element was one the engine keeps in its data when the page opened: only then can the page tell
    // that it died.
    bool elementTracked = false;

private:
    void LeaveState();
    // False (and the page closing with 0) when a tracked element left the engine's data.
    bool ElementLives();
};
