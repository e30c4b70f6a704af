// TPageMenuHistoric: the recent destinations the engine keeps ("historics.gwpt"), one row each with a main
// line and a second line made from the entry's address, and the choice of one: mode 0 moves the map to it
// (command 273), mode 1 hands it to the opener (the route planning page). Made by the command executor and
// the route planning page; owned by the page stack; UI thread only.
#pragma once

#include <cstdint>

#include "app/pages/dialogs/dialog_page.h"
#include "base/dstring.h"
#include "model/dataset/geocode_results.h"

class TListaGeoCodes;
class TPDAUIEngineElementListBox;
class TSarvikApp;

class TPageMenuHistoric : public TPaginaDialogo {
public:
    static constexpr int kModoNavegar = 0;
    static constexpr int kModoDevolver = 1;

    TPageMenuHistoric(TSarvikApp& app, int mode);
    ~TPageMenuHistoric() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    void OnCommand(TPDAUIEngineCommand& command) override;

    // The two lines of an entry's row (the home's translated name passed in); an entry named as home that
    // is not the home loses its name first (in the list itself, as the rows always showed it).
    static void RowTexts(TGeoCode& entry, const DString& homeName, const DString& noNumber, DString& main,
                         DString& second);

    TSarvikApp& app;
    int32_t mode = kModoNavegar;
    // The chosen entry, read by the opener in mode 1.
    TGeoCode destination;

    TPDAUIEngineElementListBox* lstItems = nullptr;
    TPDAUIEngineElement *lblTitle = nullptr, *lblInfo = nullptr, *usercontrolBottomBar = nullptr,
                        *boxContainer = nullptr, *barCancel = nullptr, *barOk = nullptr, *btnScrollUp = nullptr,
                        *btnScrollDown = nullptr;

private:
    void Fill();
    void Ok();
};
