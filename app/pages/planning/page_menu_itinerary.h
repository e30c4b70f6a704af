// TPageMenuItinerary: edits the engine's itinerary (a list of stops navigated in order): adds stops through
// the location source chooser, moves and deletes them (each edit saved and the legs recalculated), shows one
// on the map and starts navigation along the list. Each row shows the stop's number, name and address and,
// as the engine's routing thread works through the legs, the distance and time from the start; the rows are
// rebuilt every two seconds to follow it. Opened by numbered command 2465 with the list kind 1. Owned by
// the page stack; UI thread only.
#pragma once

#include <cstdint>

#include "app/pages/dialogs/dialog_page.h"
#include "base/dstring.h"
#include "model/interfaces/system_numbers.h"

class TGeoCode;
class TListaGeoCodes;
class TSarvikApp;
class TPDAUIEngineElementRepeater;

class TPageMenuItinerary : public TPaginaDialogo {
public:
    // The refill period (ms) that follows the leg calculation.
    static constexpr uint32_t kPeriodoMs = 2000;

    explicit TPageMenuItinerary(TSarvikApp& app);
    ~TPageMenuItinerary() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnTimer(uint32_t interval, uint32_t now) override;
    void OnCommand(TPDAUIEngineCommand& command) override;

    // Rebuilds the rows from the engine's list and selects the index (out of range: none, or the last).
    void Refill(int select);

    int32_t listKind = 0; // 0 my destinations, 1 the itinerary; set by the opener
    TSarvikApp& app;

    TPDAUIEngineElement *lblTitle = nullptr, *btnAdd = nullptr, *btnGo = nullptr, *btnCancel = nullptr,
                        *btnZoom = nullptr, *btnRemove = nullptr, *rpiRepeaterItem = nullptr;
    TPDAUIEngineElementRepeater* rptRepeater = nullptr;

private:
    TListaGeoCodes* Lista();
    void RefreshButtons();
    // Saves the list and restarts the legs; on success the rows are rebuilt with select chosen.
    void GuardaYRefresca(int select);
    void MuestraError(const DString& error);
};
