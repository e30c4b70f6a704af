// TPageChooseCountry: the countries of the loaded address indexes as a list, the current one marked; the
// opener (the address search and the POI name search) reads the chosen name after the page closed with 1
// and makes it the default country itself. Owned by the page stack; UI thread only.
#pragma once

#include <cstdint>

#include "app/pages/dialogs/dialog_page.h"
#include "base/dstring.h"

class TSarvikApp;
class TPDAUIEngineElementListBox;

class TPageChooseCountry : public TPaginaDialogo {
public:
    explicit TPageChooseCountry(TSarvikApp& app);
    ~TPageChooseCountry() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;

    TSarvikApp& app;
    DString country;           // the chosen name, empty until "ok"
    int32_t currentIndex = -1; // the row of the country current at load, -1 none

    TPDAUIEngineElementListBox* lstItems = nullptr;
    TPDAUIEngineElement *btnOk = nullptr, *btnCancel = nullptr, *usercontrolBottomBar = nullptr,
                        *boxContainer = nullptr, *barOk = nullptr, *btnScrollUp = nullptr, *btnScrollDown = nullptr;

private:
    void CambiaSeleccion();
};
