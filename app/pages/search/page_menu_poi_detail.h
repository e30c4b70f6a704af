// TPageMenuPOIDetail: one POI or named place as a column of title-and-value rows (note, name, the address
// at its position, info text, distance) under its icon. The POI is first looked up again by its name so
// that what the search result lacked is filled in. Opened by the POI pages' "showDetails"; it only goes
// back. Owned by the page stack; UI thread only.
#pragma once

#include "app/pages/dialogs/dialog_page.h"
#include "base/dstring.h"
#include "model/dataset/geocode_results.h"

class TSarvikApp;

class TPageMenuPOIDetail : public TPaginaDialogo {
public:
    // Values longer than this many stored bytes get a two-line row.
    static constexpr int kBytesUnaLinea = 25;
    // Lookup flags: complete a known place; around the query's own coordinate.
    static constexpr int kFlagsCompleta = 1, kFlagCentroPropio = 8;

    TPageMenuPOIDetail(TSarvikApp& app, const TGeoCode& poi, const TGeoCode& reference, bool nearReference);
    ~TPageMenuPOIDetail() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    void Relayout() override;
    void Unload() override;

    // The street line of an address: the number first for maps whose file name holds "france".
    static DString LineaCalle(const TGeoCode& address);

    TSarvikApp& app;
    TGeoCode poi;
    TGeoCode reference;
    bool nearReference = false;

    TPDAUIEngineElement *boxResult = nullptr, *boxResultTemplate = nullptr, *imgDetail = nullptr, *boxBody = nullptr,
                        *usercontrolBottomBar = nullptr;

private:
    void Fila(const char* title, const DString& value);
};
