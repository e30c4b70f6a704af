// TPageRadars ("pageRadars"): the speed-camera page: a fixed set of data fields laid out in the skin's slots,
// two alternative boxes that follow the next-manoeuvre state, and buttons for the status page, the options
// menu and quitting. Pushed above the root page with the return command "showPageRadarsEnd". Made through the
// application's page makers; owned by the page stack once shown; UI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/uiengine/element_base/page.h"
#include "model/interfaces/dispatch_numbers.h"

class TSarvikApp;

class TPageRadars : public TPDAUIEngineElementPage {
public:
    static constexpr uint32_t kIntervalo = 500;
    // The fields shown, in slot order.
    static constexpr char kCampos[] = "47,352,351,319,21,98,379,306,41,86";

    explicit TPageRadars(TSarvikApp& app);
    // The page's own timer stops while the page is whole.
    ~TPageRadars() override;
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    void OnTimer(uint32_t interval, uint32_t now) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    void FillDataFields();
    // Shows one of the two boxes by field 319; true when a visibility changed (the page then lays out again).
    bool UpdateBistables();

    TSarvikApp& app;
    TPDAUIEngineElement *lblTitle = nullptr, *boxBiestable1 = nullptr, *boxBiestable2 = nullptr;
    TPDAUIEngineElement* boxFieldTemplates[4] = {};
    TPDAUIEngineElement *btnOptions = nullptr, *btnQuit = nullptr, *btnMap = nullptr;
    // The field boxes in slot order, and the number of layouts the bistable boxes asked for.
    std::vector<TPDAUIEngineElement*> boxes;
    int relayouts = 0;
};
