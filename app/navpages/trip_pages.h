// The trip pages of the new-style skins:
//   TPageControl3 ("pageControl3"): the live track log's control (command 615): its state with record, pause
//     and stop buttons, the destination, a main value and two rows of small field boxes.
//   TPageDestination3 ("pageDestination3"): four data fields about the destination on one card (command 617).
//   TPageTriplog3 ("pageTriplog3"): the trip computer, a page of data fields laid out from a skin template
//     (command 616).
// Each refreshes every second (TPaginaRefrescada). Made through the application's page makers; owned by the page stack
// once shown; UI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/navpages/refreshing_page.h"

class TSarvikApp;
class TUserControlBottomBar;

class TPageControl3 : public TPaginaRefrescada {
public:
    // The upper row's fields, the lower row's, the destination and the main value.
    static constexpr int kCamposArriba[] = {301, 303};
    static constexpr int kCamposAbajo[] = {112, 124};
    // The field boxes' text while a field has no value.
    static constexpr char kSinValor[] = "N/A";
    // The tools menu's option value.
    static constexpr int kOpcionHerramientas = 2048;

    explicit TPageControl3(TSarvikApp& app);
    void OnTimer(uint32_t interval, uint32_t now) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    void Refresh();

    TPDAUIEngineElement *btnTrackRecord = nullptr, *btnTrackPause = nullptr, *btnTrackStop = nullptr;
    TPDAUIEngineElement *lblTrackStatus = nullptr, *lblMainField = nullptr, *lblDestination = nullptr,
                        *lblTitleTriplog = nullptr;
    TPDAUIEngineElement *boxTrack = nullptr, *boxField = nullptr, *boxFieldTrack = nullptr, *boxCampoTemplate = nullptr;
    TUserControlBottomBar* bottomBar = nullptr;

protected:
    void Prepara() override;

private:
    void BuildRow(TPDAUIEngineElement* row, const int* fields, int count);
    void RefreshRow(TPDAUIEngineElement* row);
};

class TPageDestination3 : public TPaginaRefrescada {
public:
    static constexpr char kCampos[] = "301,303,305,338";
    // Slots of a card: the field list is padded with -1 up to this many.
    static constexpr int kCamposCarta = 8;

    explicit TPageDestination3(TSarvikApp& app);
    void Paint(IDC& dc, int x, int y) override;
    void Relayout() override;
    void OnTimer(uint32_t interval, uint32_t now) override;
    void OnCommand(TPDAUIEngineCommand& command) override;

    TPDAUIEngineElement *boxPageTemplate6 = nullptr, *boxFieldTemplate = nullptr, *boxSlider = nullptr,
                        *boxContainer = nullptr;
    TUserControlBottomBar* bottomBar = nullptr;
    TPDAUIEngineElement *btnScrollUp = nullptr, *btnScrollDown = nullptr;
    // The field boxes of the card, in slot order.
    std::vector<TPDAUIEngineElement*> boxes;

protected:
    void Prepara() override;
};

class TPageTriplog3 : public TPaginaRefrescada {
public:
    static constexpr char kCampos[] = "65,346,124,83,306,326";
    static constexpr int kCamposCarta = 8;

    explicit TPageTriplog3(TSarvikApp& app);
    void OnTimer(uint32_t interval, uint32_t now) override;
    void OnCommand(TPDAUIEngineCommand& command) override;

    TPDAUIEngineElement *boxSlider = nullptr, *boxPageTemplate9 = nullptr, *boxFieldTemplate = nullptr;
    TUserControlBottomBar* bottomBar = nullptr;
    // The field boxes in container order, and the containers left empty.
    std::vector<TPDAUIEngineElement*> boxes;
    std::vector<TPDAUIEngineElement*> emptyContainers;

protected:
    void Prepara() override;
};
