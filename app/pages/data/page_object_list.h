// TPageListas: the children of one data object, one row each with its icon, its first list field as text
// and the further list fields as a second line. Browsing, a tap opens the element's context menu and the
// chosen command runs through the application; choosing, a tap ends the engine's list request with that
// element. Opened by the lists callback and numbered command 870. Owned by the page stack; UI thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "app/pages/dialogs/dialog_page.h"
#include "model/elements/element.h"

class TSarvikApp;
class TVectorComandas;

class TPageListas : public TPaginaDialogo {
public:
    // List modes: browse; 1 to 3 choose; any other value leaves taps without effect.
    static constexpr int kNavegar = 0;
    TPageListas(TSarvikApp& app, TElementoGPS* owner, int menuKind, int listMode);
    ~TPageListas() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    // The page's elements go: their references are cleared first.
    void Unload() override;

    // Asks the owner for its children again and fills the rows.
    void BuildList();

    TSarvikApp& app;
    TElementoGPS* owner; // borrowed
    TVectorElementosGPS children{10, 10, false};
    int32_t menuKind;
    int32_t listMode;
    std::unique_ptr<TVectorComandas> commands;

    TPDAUIEngineElement *lblTitle = nullptr, *lstItems = nullptr, *boxBody = nullptr, *ctmContextMenu = nullptr,
                        *btnCancel = nullptr, *usercontrolBottomBar = nullptr;
    TPDAUIEngineElement *btnScrollUp = nullptr, *btnScrollDown = nullptr;

private:
    void ShowContextMenu(int x, int y);
    // Answers the engine's request and closes the page.
    void End(int resultado, TElementoGPS* elegido, int closeCode);
};
