// The two list pages of the data-field editors:
//   TPagePolivalentDataSelectorTemplate ("pagePolivalentDataSelectorTemplate"): picks the layout of a new data
//     page; the editor opens it and reads `chosen` when it closes with 1.
//   TPagePolivalentDataSelectorField ("pagePolivalentDataSelectorField"): replaces the field of one data-field
//     item by another chosen from a grouped list (command 2464 from the data-field context menu), or, in the
//     caller's form, the first occurrence of a field in a caller's list.
// Made through the page makers (or by the editor); owned by the page stack once shown; UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "app/uiengine/element_base/page.h"

class TCampos;
class TPDAUIEngineElementListBox;
class TSarvikApp;
class TstringConfig;
class TUserControlBottomBar;

class TPagePolivalentDataSelectorTemplate : public TPDAUIEngineElementPage {
public:
    static constexpr char kPagina[] = "pagePolivalentDataSelectorTemplate";
    // The layouts offered, in list order (by the number of fields they take).
    static constexpr int kLayoutsOfrecidos[] = {2, 3, 4, 5, 12, 6, 7, 8, 9, 10, 11};

    TPagePolivalentDataSelectorTemplate(TSarvikApp& app, int initial);
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    void Relayout() override;

    TSarvikApp& app;
    TPDAUIEngineElementListBox* lstItems = nullptr;
    TPDAUIEngineElement* btnOk = nullptr;
    TUserControlBottomBar* bottomBar = nullptr;
    TPDAUIEngineElement* barOk = nullptr;
    TPDAUIEngineElement* btnScrollUp = nullptr;
    TPDAUIEngineElement* btnScrollDown = nullptr;
    TPDAUIEngineElementBox* boxContainer = nullptr;
    int32_t chosen;

private:
    void EnableOk(bool on);
};

class TPagePolivalentDataSelectorField : public TPDAUIEngineElementPage {
public:
    static constexpr char kPagina[] = "pagePolivalentDataSelectorField";
    static constexpr int kTeclaBajar = 195, kTeclaSubir = 194;
    static constexpr int kFlechaAbajo = 40, kFlechaArriba = 38;
    static constexpr int kIconoAbierto = 63, kIconoCerrado = 9;
    static constexpr int kFactorPosicion = 256;

    using TProveedorCampos = std::function<void(TCampos&)>;

    // The data-page list form: the item of the position code (card × 256 + one-based position; position 0:
    // the first item showing the current field anywhere).
    TPagePolivalentDataSelectorField(TSarvikApp& app, int positionCode, int currentField);
    // The caller's form: the first occurrence of the current field in the caller's list setting (not owned).
    TPagePolivalentDataSelectorField(TSarvikApp& app, int currentField, TProveedorCampos provider,
                                     TstringConfig* setting);
    ~TPagePolivalentDataSelectorField() override;
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    void Relayout() override;

    // Fills the list from the offer (see the source).
    void Fill();
    // Replaces the field with g in the list text; false when nothing was replaced. Every item is kept.
    bool Replace(std::string& list, int g) const;

    // One list entry: the field id (0 for a group header), its group and whether it is indented.
    struct TEntrada {
        int value = 0;
        int group = -1;
        bool indent = false;
    };

    TSarvikApp& app;
    TPDAUIEngineElementListBox* lstItems = nullptr;
    TUserControlBottomBar* bottomBar = nullptr;
    TPDAUIEngineElement* barOk = nullptr;
    TPDAUIEngineElement* btnScrollUp = nullptr;
    TPDAUIEngineElement* btnScrollDown = nullptr;
    TPDAUIEngineElement* boxContainer = nullptr;
    TPDAUIEngineElement* btnOk = nullptr;
    int32_t positionCode;
    int32_t currentField;
    std::vector<bool> groups;
    std::vector<TEntrada> entries; // one per list item, in list order
    bool firstFill = true;
    TProveedorCampos provider;
    TstringConfig* setting = nullptr; // the caller's, not owned

private:
    void EnableOk(bool on);
    TstringConfig& Setting() const;
};

// Registers the makers of "TPagePolivalentDataSelector", "TPagePolivalentDataSelectorField",
// "TPagePolivalentDataSelectorTemplate" and "TPageChooseLanguage".
void RegistraEditoresDatos();
