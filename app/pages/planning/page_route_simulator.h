// TPageRouteSimulator: plans a route between two places, each picked from a source (the current position,
// an address, a point of the map, a POI, a POI by name, a recent destination, home, a favourite, a
// waypoint) through that source's picker page, and has the engine simulate it on "ok". Opened by numbered
// command 807; the engine keeps the last simulated pair, which the next opening shows. Owned by the page
// stack; UI thread only.
#pragma once

#include <cstdint>

#include "app/pages/dialogs/dialog_page.h"
#include "base/dstring.h"
#include "model/dataset/geocode_results.h"

class TSarvikApp;
class TPDAUIEngineElementComboBox;

// The label of a chosen place: the display name for a favourite or waypoint, home's text, else the place
// name; then the street (with " / " and the crossing, ", " and the house number above 0), the city and the
// country, each on a line of its own when there is text before it.
DString TextoLugarRuta(TPDAUIEngineElementPage& page, const TGeoCode& place);

class TPageRouteSimulator : public TPaginaDialogo {
public:
    // The source entries' values (the place kinds they give); there is no 6.
    enum EFuente : int32_t {
        kPosicion = 0,
        kDireccion = 1,
        kMapa = 2,
        kPOI = 3,
        kHistorico = 4,
        kCasa = 5,
        kBaliza = 7,
        kFavorito = 8,
        kPOIPorNombre = 9
    };

    explicit TPageRouteSimulator(TSarvikApp& app);
    ~TPageRouteSimulator() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;

    TSarvikApp& app;
    TGeoCode from, to;

    TPDAUIEngineElement *lblTitle = nullptr, *lblFrom = nullptr, *lblTo = nullptr, *btnOk = nullptr,
                        *btnCancel = nullptr, *usercontrolBottomBar = nullptr, *boxContainer = nullptr,
                        *barOk = nullptr, *barCancel = nullptr, *btnScrollUp = nullptr, *btnScrollDown = nullptr;
    TPDAUIEngineElementComboBox *cbbFrom = nullptr, *cbbTo = nullptr;

private:
    void LlenaCombo(TPDAUIEngineElementComboBox* combo, bool rutables);
    void Refresca();
    void EligeFuente(bool desde);
    // A picker's reply: the end takes its place when it closed with 1; then the page refreshes.
    void TomaLugar(TPDAUIEngineCommand& command, bool desde);
};
