// TPageKeysSelector ("pageKeysSelector"): the user chooses which command each editable hardware key
// definition of the keys manager runs: one row per definition, its title and a combo box of the commands a
// key may run. "ok" writes the choices into the definitions and saves them ("SvKeys.qxml" in the
// application-data folder); a failed save keeps the page open with the choices. The command executor opens
// it (command 546). Owned by the page stack; UI thread only.
#pragma once

#include <vector>

#include "app/application/list_editor_page.h"

class TPDAUIEngineElementComboBox;

class TPageKeysSelector : public TPaginaEditorLista {
public:
    // The file the definitions are saved under, and the prefix of a numbered command.
    static constexpr char kFicheroTeclas[] = "SvKeys.qxml";
    static constexpr char kPrefijoComanda[] = "OrvanEngCommand:";
    // The press kind that holds the key down: only repeating commands make sense there.
    static constexpr int kPulsada = 1;
    // Offered command numbers have at most this many digits.
    static constexpr int kDigitosComanda = 4;

    explicit TPageKeysSelector(TSarvikApp& app);
    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;

    // Rebuilds the rows from the keys manager's editable definitions.
    void FillList();
    // Enables every row, then disables the rows of a key that another row makes repeat and that run a
    // non-repeating command or none.
    void UpdateRowStates();
    // The italic text shown for "no command".
    DString NoCommandText();
    // The command shown for a definition's command text.
    DString CommandText(const DString& command);
    // The offered command of a combo box's selection; none (false) without a selection.
    bool SelectedCommand(TPDAUIEngineElementComboBox* combo, int& command) const;
    // "ok": writes the choices and saves; false (the page stays) when it could not.
    bool Save();

    TPDAUIEngineElement *rptRepeater = nullptr, *rpiRepeaterItem = nullptr;
    std::vector<int> offered;                         // the commands a key may run, -1 for none
    std::vector<TPDAUIEngineElementComboBox*> combos; // one per row, in row order; owned by the rows
    std::vector<TPDAUIEngineElement*> labels;         // likewise
    std::vector<int> initialSelection;                // each combo's selection as filled
};

// Registers the makers of the key assignment, tool bar buttons and skin pages.
void RegistraPaginasEditores();
