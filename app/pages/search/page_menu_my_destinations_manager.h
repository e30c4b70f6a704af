// The favourites manager (add through the location chooser, delete, rename, go) and the new-favourite page
// that names a new favourite or makes it the home. Opened by the command executor (2519, 367, 1101) and the
// favourites list's "edit"; the shared rows, filter and saving are in page_menu_my_destinations.h. The engine
// owns the list; the pages keep pointers into it only while they check that the entry is still there.
// Owned by the page stack; UI thread only.
#pragma once

#include <cstdint>

#include "app/pages/dialogs/dialog_page.h"
#include "base/dstring.h"
#include "model/dataset/geocode_results.h"

class TSarvikApp;
class TPDAUIEngineElementListBox;
class TPDAUIEngineElementRadioButton;
class TPDAUIEngineElementTextBox;

class TPageMenuMyDestinationsManager : public TPaginaDialogo {
public:
    // Home mode 1: the user sets the home position and the page closes once it is saved.
    static constexpr int kModoNormal = 0, kModoCasa = 1;

    TPageMenuMyDestinationsManager(TSarvikApp& app, int homeMode);
    ~TPageMenuMyDestinationsManager() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    void Relayout() override;
    void Unload() override;

    // Rebuilds the rows with the text of "txtFilter" (the list is not sorted here). Selected: the first
    // entry at the place's coordinate when one is given, else the row at row (the last row when beyond the
    // end) when it is 0 or more, else the first row.
    void Refresca(const TGeoCode* select, int row);

    TSarvikApp& app;
    int32_t homeMode = kModoNormal;

    TPDAUIEngineElementTextBox* txtFilter = nullptr;
    TPDAUIEngineElement *lblTitle = nullptr, *lblInfo = nullptr, *usercontrolBottomBar = nullptr,
                        *boxContainer = nullptr, *btnCancel = nullptr, *btnAdd = nullptr, *btnDelete = nullptr,
                        *btnRename = nullptr, *btnGo = nullptr;
    TPDAUIEngineElementListBox* lstItems = nullptr;

private:
    // The entry a question is about (delete, rename) and the row it stood at; checked again on the answer.
    TGeoCode* pendiente_ = nullptr;
    int filaPendiente_ = -1;
};

class TPageMenuMyDestinationsManagerNew : public TPaginaDialogo {
public:
    // Save mode 0: the manager reads the favourite, its name and the home flag after "ok"; 1: the page adds
    // the favourite and saves the list itself.
    static constexpr int kGuardaGestor = 0, kGuardaPropio = 1;

    TPageMenuMyDestinationsManagerNew(TSarvikApp& app, const TGeoCode& place, int saveMode);
    ~TPageMenuMyDestinationsManagerNew() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    void Unload() override;

    // The name the place proposes: street (with its number above 0) and city, or the city, or the place text.
    static DString NombrePropuesto(const TGeoCode& place);

    TSarvikApp& app;
    TGeoCode favourite;
    // Set by "ok": the trimmed name typed, or whether the favourite is to become the home. The home is a flag
    // of its own, so that no typed name can make a favourite the home.
    DString name;
    bool home = false;
    int32_t saveMode = kGuardaGestor;

    TPDAUIEngineElementRadioButton *rdbIsHome = nullptr, *rdbIsOther = nullptr;
    TPDAUIEngineElementTextBox* txtName = nullptr;
    TPDAUIEngineElement *boxName = nullptr, *usercontrolBottomBar = nullptr, *boxContainer = nullptr, *btnOk = nullptr,
                        *btnScrollUp = nullptr, *btnScrollDown = nullptr;

private:
    DString NombreEscrito() const;
    void BotonOk();
};
