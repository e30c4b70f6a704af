// TPagePolivalentData ("pagePolivalentData"): the full-screen data pages. A row of cards the user flips
// through, each laid out by one of thirteen layouts of the page file and filled with data-field items
// (TGadgetPolivalentDataItem) for the fields of one item of the data-page list setting
// (app/application/data_page_list.h). A timer repaints the page five times a second, and every repaint
// makes each item fetch its value again. Command 193 opens it and flips its cards.
//
// Made through the page makers; owned by the page stack once shown; UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/uiengine/element_base/page.h"
#include "model/interfaces/dispatch_numbers.h"

class TGadgetPolivalentDataItem;
class TPDAUIEngineElementBox;
class TPDAUIEngineElementSliderBox;
class TSarvikApp;
class TstringConfig;
class TUserControlBottomBar;
class TUserControlPageIndicator;

class TPagePolivalentData : public TPDAUIEngineElementPage {
public:
    static constexpr char kPagina[] = "pagePolivalentData";
    static constexpr int kLayouts = 13;
    static constexpr uint32_t kIntervalo = 200;         // ms between repaints
    static constexpr uint32_t kPausaPulsaciones = 1000; // ms a held previous/next waits between cards
    // Context-menu kind of the data fields.
    static constexpr int kTipoMenuCampo = 1;
    // Position codes: card number times this, plus the one-based item position.
    static constexpr int kFactorPosicion = 256;

    explicit TPagePolivalentData(TSarvikApp& app);
    ~TPagePolivalentData() override;
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    // A long press anywhere: the page sends itself "showContextMenu" without a sender.
    void OnContextMenu(int x, int y, bool& handled) override;
    void OnTimer(uint32_t interval, uint32_t now) override;
    void OnCommand(TPDAUIEngineCommand& command) override;

    // The setting of an active training mode (its text is the last card), null when none is active.
    virtual TstringConfig* TrainingSetting();
    // The stored items with the training item appended.
    std::vector<std::string> Items();
    // Rebuilds the cards from the setting.
    void BuildCards();
    // The title and the page indicator for the current card (correcting a stored index out of range).
    void RefreshButtons();
    // The current card and the number of visible cards.
    int Index() const;
    int VisibleCards() const;
    // The data-field items of the current card that are shown and enabled, in document order.
    std::vector<TGadgetPolivalentDataItem*> CurrentGadgets() const;

    TSarvikApp& app;
    TPDAUIEngineElement* lblTitle = nullptr;
    TPDAUIEngineElementSliderBox* boxSlider = nullptr;
    TPDAUIEngineElement* layouts[kLayouts] = {};
    TPDAUIEngineElement* boxFieldTemplate = nullptr;
    TPDAUIEngineElement* ctmContextMenu = nullptr;
    TUserControlPageIndicator* pageIndicator = nullptr;
    TUserControlBottomBar* bottomBar = nullptr;
    bool graphReset = true;
    uint32_t lastPress = 0;
    bool pressSeen = false;
    bool showFirst = false, showLast = false;
    int32_t indicatorIndex = -1;
    // The position code handed to the last context menu: the field chooser edits that item.
    int32_t contextPosition = 0;
    // Cards built so far (tests count rebuilds).
    int32_t builds = 0;

private:
    void FillBottomBar();
    void Step(bool forward);
    void ShowContextMenu(TPDAUIEngineCommand& command);
    void MenuItemClicked(TPDAUIEngineCommand& command);
    TPDAUIEngineElement* MakeItem();
};

// Registers the maker of "TPagePolivalentData" (arguments: show first, show last) and those of the editor,
// the two choosers and the language chooser (page_data_choosers.h).
void RegistraPaginasDatos();
