// The POI name search pages: TPageMenuPOISByName finds POIs of a vector map by typing their name on the
// page's keyboard (only the characters that may follow are enabled), optionally within one category;
// TPageMenuPOISBdTulv is its variant for the place-name map without categories; TPageMenuPOISByNameDetails
// lists the places sharing one name and hands back the one chosen. They share the modes of the category
// page (page_menu_pois.h). Owned by the page stack; UI thread only.
#pragma once

#include <cstdint>

#include "app/pages/dialogs/dialog_page.h"
#include "base/dstring.h"
#include "base/vectors.h"
#include "model/dataset/geocode_results.h"

class TElementoGPS;
class TSarvikApp;
class TPDAUIEngineElementKeyboardBox;
class TPDAUIEngineElementListBox;
class TPDAUIEngineElementTextBox;

class TPageMenuPOISByName : public TPaginaDialogo {
public:
    // Flags of the category root request: at once, root node only, maps only.
    static constexpr int kFlagsRaiz = 52;
    static constexpr int kResultados = 10;
    // The map of the variant without categories.
    static constexpr const char* kMapaNombresLugares = "Noms de lieux IGN.vmap";

    TPageMenuPOISByName(TSarvikApp& app, const DString& title, int mode, const DString& map);
    ~TPageMenuPOISByName() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    void OnKeyChar(int key, bool& handled, bool& suppressed) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    void Relayout() override;
    void Unload() override;

    void Busca();

    TSarvikApp& app;
    TGeoCode chosen;
    DString title;
    int32_t mode = 0;
    DString mapName;
    TElementoGPS* categoryRoot = nullptr; // the engine's
    VectorP<TGeoCode> results{10, 10, true};
    TElementoGPS* category = nullptr; // the engine's; null for every category
    bool categoryChosenOnce = false;
    bool started = false;

    TPDAUIEngineElement *lblTitle = nullptr, *boxCountry = nullptr, *btnCountry = nullptr, *btnCategory = nullptr,
                        *boxContainer = nullptr, *lblFooter = nullptr, *usercontrolBottomBar = nullptr,
                        *btnOk = nullptr, *btnShowDetails = nullptr, *btnScrollUp = nullptr, *btnScrollDown = nullptr,
                        *btnCancel = nullptr;
    TPDAUIEngineElementTextBox* txtName = nullptr;
    TPDAUIEngineElementListBox* lstItems = nullptr;
    TPDAUIEngineElementKeyboardBox* kbbKeyboardBox = nullptr;

protected:
    // The variant without categories (TPageMenuPOISBdTulv).
    TPageMenuPOISByName(TSarvikApp& app, const DString& title, int mode, const DString& map, bool placeNames);
    void Escribe(int code);
    void Tecla(int key);
    void Cancela();
    void Seleccion();
    void Completa(TPDAUIEngineCommand& command);
    void Detalles();

    bool placeNames = false;
};

class TPageMenuPOISBdTulv : public TPageMenuPOISByName {
public:
    TPageMenuPOISBdTulv(TSarvikApp& app, const DString& title, int mode, const DString& map);
};

class TPageMenuPOISByNameDetails : public TPaginaDialogo {
public:
    TPageMenuPOISByNameDetails(TSarvikApp& app, const TGeoCode& group);
    ~TPageMenuPOISByNameDetails() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    void Unload() override;

    void Rellena();

    TSarvikApp& app;
    TGeoCode group;
    VectorP<TGeoCode> results{10, 10, true};
    TGeoCode chosen;

    TPDAUIEngineElement *lblTitle = nullptr, *boxContainer = nullptr, *lblFooter = nullptr,
                        *usercontrolBottomBar = nullptr, *btnOk = nullptr, *btnShowDetails = nullptr,
                        *btnScrollUp = nullptr, *btnScrollDown = nullptr, *btnCancel = nullptr;
    TPDAUIEngineElementListBox* lstItems = nullptr;
};
