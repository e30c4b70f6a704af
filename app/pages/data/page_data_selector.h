// TPagePolivalentDataSelector ("pagePolivalentDataSelector"): the editor of a list of data panels in the
// format of the data-page list setting (app/application/data_page_list.h): which panels exist, the title and
// layout of each, and the ordered fields of each. The direct form edits the data-page list setting (the
// moving-map data bar and the data pages, commands 230); the caller form edits a caller's list setting with
// the fields the caller offers (command 2634, the properties control). Nothing is stored before "ok"; items
// after the tenth are neither shown nor edited, and are written back unchanged.
//
// Made through the page makers; owned by the page stack once shown; UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/uiengine/element_base/page.h"

class TCampos;
class TPDAUIEngineElementBox;
class TPDAUIEngineElementComboBox;
class TSarvikApp;
class TstringConfig;
class TUserControlBottomBar;

class TPagePolivalentDataSelector : public TPDAUIEngineElementPage {
public:
    static constexpr char kPagina[] = "pagePolivalentDataSelector";
    // Panels shown and edited; later ones are carried through unchanged.
    static constexpr int kPanelesEditables = 10;
    // Icons of a group header: expanded, collapsed.
    static constexpr int kIconoAbierto = 63, kIconoCerrado = 9;
    // Extra left margin of an offered field under a group header (pixels).
    static constexpr int kSangria = 10;
    static constexpr int kTeclaIzquierda = 37, kTeclaDerecha = 39;

    // The caller form's field provider: fills the fields offered.
    using TProveedorCampos = std::function<void(TCampos&)>;

    // Direct form: the data-page list setting, showing the panel first (0 or more).
    TPagePolivalentDataSelector(TSarvikApp& app, int firstPanel);
    // Caller form: the caller's list setting (not owned) with the fields the provider offers.
    TPagePolivalentDataSelector(TSarvikApp& app, TProveedorCampos provider, TstringConfig* setting);
    ~TPagePolivalentDataSelector() override;
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    void Relayout() override;

    // The text "ok" stores: the edited panels, then every item after the tenth unchanged.
    std::string ListText() const;
    // The selected panel, -1 for none.
    int Selected() const;
    // The rows of the element list (selected fields, headers, offered fields) in order.
    std::vector<TPDAUIEngineElementBox*> Rows() const;

    TSarvikApp& app;
    TPDAUIEngineElementComboBox* cbbPanels = nullptr;
    TPDAUIEngineElement* boxType = nullptr;
    TPDAUIEngineElementBox* boxElements = nullptr;
    TPDAUIEngineElement* boxElementTemplate = nullptr;
    TPDAUIEngineElementBox* boxContainer = nullptr;
    TPDAUIEngineElement* btnAddPage = nullptr;
    TPDAUIEngineElement* btnRemovePage = nullptr;
    TUserControlBottomBar* bottomBar = nullptr;
    TPDAUIEngineElement* btnOk = nullptr;
    TPDAUIEngineElement* btnScrollUp = nullptr;
    TPDAUIEngineElement* btnScrollDown = nullptr;
    int32_t editedPanel;
    int32_t fieldCount = 0;
    bool modified = false;
    bool direct;
    std::vector<bool> groups;
    TProveedorCampos provider;
    TstringConfig* setting = nullptr; // the caller's, not owned
    std::vector<std::string> panelFields;
    std::vector<std::string> panelPrefixes;
    // The stored items after the tenth, written back as they were read.
    std::vector<std::string> laterItems;
    std::string pendingName;

private:
    void ReadList();
    void PanelChanged();
    void AddField(int field);
    void RemoveField(int field);
    void MoveField(TPDAUIEngineElement* sender, bool up);
    void AddPanel(int layout);
    void Save();
    TPDAUIEngineElementBox* AddRow(int field, const char* label, const char* command);
    TstringConfig& Setting() const;
    int LayoutOf(int panel) const;
};
