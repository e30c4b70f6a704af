// The POI search pages. TPageMenuPOIS lists the POIs of one category around a reference point (the
// position, the navigation's destination or a place the user picks) and acts on the chosen one by the
// opener's mode; the name pages (page_menu_pois_by_name.h) and the detail page (page_menu_poi_detail.h)
// share its modes and rows. Opened by the command executor (2508, 2463), the engine's geocode question and
// the route planning page. Owned by the page stack; UI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "app/pages/dialogs/dialog_page.h"
#include "base/dstring.h"
#include "base/vectors.h"
#include "model/dataset/geocode_results.h"

class TElementoGPS;
class TSarvikApp;
class TPDAUIEngineElementListBox;

// What a POI page does with the chosen POI, by mode.
enum EModoPOI : int32_t {
    kPOINavegar = 0,   // navigate to it, close with 1
    kPOIResponde = 1,  // answer the engine's question, close with 1
    kPOIDevuelve = 2,  // close with 1; the opener reads it
    kPOIMuestra = 3,   // select it and show it on the map; the page stays
    kPOICategorias = 4 // fixed categories: as navigate
};

// Runs the mode's action on the chosen place (kind 3) for the page; modes outside 0..maxMode do nothing.
void AccionModoPOI(TSarvikApp& app, TPDAUIEngineElementPage& page, int mode, TGeoCode& place, int maxMode);
// The cancel of a POI page: the chosen place's kind becomes 3; mode 1 answers the question with 0; modes up
// to maxMode close with 0.
void CancelaModoPOI(TSarvikApp& app, TPDAUIEngineElementPage& page, int mode, TGeoCode& place, int maxMode);
// Whether a row stands for more matches than listed ("..." as its place name or city).
bool EsFilaMas(const TGeoCode& g);
// The footer text: the "{E224}" format with the row count, in brackets when asked.
DString TextoPie(TPDAUIEngineElementPage& page, int rows, bool brackets);
// The focus a list page takes on loading when its file asks for it: the list when it has rows, else the cancel
// button (either may be missing).
void FocoInicialLista(TPDAUIEngineElementPage& page, TPDAUIEngineElementListBox* list, TPDAUIEngineElement* cancel);
// The down and up arrows move the list's selection by one row, wrapping around at either end, and show the
// row; false (nothing moved) for other keys or a list without rows.
bool MueveFilaCircular(TPDAUIEngineElementListBox* list, int key);

class TPageMenuPOIS : public TPaginaDialogo {
public:
    // Flags of the category root request; of the POI search.
    static constexpr int kFlagsRaiz = 20;
    static constexpr int kFlagsBusca = 4;
    static constexpr int kTeclaAbajo = 0x28, kTeclaArriba = 0x26;

    TPageMenuPOIS(TSarvikApp& app, const DString& title, int mode, const DString& map, const DString& categories);
    ~TPageMenuPOIS() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    void Unload() override;

    void Refresca();

    TSarvikApp& app;
    TGeoCode chosen;
    DString title;
    int32_t mode = 0;
    DString categoryList;
    DString mapName;
    TElementoGPS* categoryRoot = nullptr; // the engine's
    VectorP<TGeoCode> results{10, 10, true};
    std::vector<TElementoGPS*> found;
    bool choosingAtStart = false;
    TGeoCode reference;
    TElementoGPS* category = nullptr; // the engine's

    TPDAUIEngineElement *lblTitle = nullptr, *boxBodyHeader = nullptr, *boxBody = nullptr, *btnReference = nullptr,
                        *btnCategory = nullptr, *lblFooter = nullptr, *usercontrolBottomBar = nullptr, *btnOk = nullptr,
                        *btnScrollUp = nullptr, *btnScrollDown = nullptr, *btnShowDetails = nullptr;
    TPDAUIEngineElementListBox* lstItems = nullptr;

private:
    void EtiquetaReferencia();
    void Cancela();
};
