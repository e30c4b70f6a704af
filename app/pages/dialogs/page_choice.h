// The choice pages:
//   TPageInputOptionsBox: the engine's radio question (ShowAskRadio): a title, a message and one radio
//     button per option; "ok" answers EndAskRadio with the ticked index, "cancel" with (0, 0).
//   TPageInputComboBox: the full-screen list of a combo box in "Window" mode (ShowComboChooser): it copies
//     the combo's items, lets the user pick one (or tick several when the combo allows several), writes the
//     choice back into the combo and closes; the combo's own command then reaches the combo's page. Its
//     title is the one given, else the name of the field the combo edits, else the page file's.
// Owned by the page stack; UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/pages/dialogs/dialog_page.h"
#include "base/deferred_calls.h"
#include "base/dstring.h"

class TSarvikApp;
class TPDAUIEngineElementComboBox;
class TPDAUIEngineElementListBox;

class TPageInputOptionsBox : public TPaginaDialogo {
public:
    // A message longer than this, or more options than that, makes the page span the screen width.
    static constexpr size_t kMaxMensajeEstrecho = 50;
    static constexpr int kMaxOpcionesEstrecho = 4;
    // The paddings of a page without icon.
    static constexpr int kRellenoSinIcono = 10;

    TPageInputOptionsBox(TSarvikApp& app, const DString& title, const DString& message,
                         std::vector<std::string> options, int selected, bool large, bool noIcon,
                         const TFuncEvent* next);
    ~TPageInputOptionsBox() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void OnCommand(TPDAUIEngineCommand& command) override;

    // The position of the last ticked radio button among the children of "boxOptions"; -1 when none.
    int IndiceElegido() const;
    // Whether a question of that message and that many options takes the whole screen width.
    static bool EsGrande(const DString& message, int options);

    TSarvikApp& app;
    DString title, message;
    std::vector<std::string> options;
    int32_t selected = -1;
    bool large = false;
    bool noIcon = false;
    // 1 after "ok", 0 after "cancel".
    int32_t answer = 0;
    bool answered = false;
    TFuncEvent continuation;
    TPDAUIEngineElement *imgIcon = nullptr, *lblTitle = nullptr, *lblMessage = nullptr, *boxOptions = nullptr,
                        *rbtTemplate = nullptr, *boxBody = nullptr, *usercontrolBottomBar = nullptr;
    TPDAUIEngineElement *btnOk = nullptr, *btnScrollUp = nullptr, *btnScrollDown = nullptr;
};

class TPageInputComboBox : public TPaginaDialogo {
public:
    TPageInputComboBox(TSarvikApp& app, const DString& title, TPDAUIEngineElementComboBox* combo);
    ~TPageInputComboBox() override;

    bool Load(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              const TPDAUIEngineXml* node = nullptr, TFicheroZVK* stream = nullptr) override;
    void Paint(IDC& dc, int x, int y) override;
    // "&" and "(" go to the list; other keys as on any page.
    void OnKeyDown(int key, bool& handled, bool& suppressed) override;
    void OnCommand(TPDAUIEngineCommand& command) override;
    // Empties the list without deleting the combo's items' images, then the page's detach.
    void Detach() override;
    void Relayout() override;

    // The item numbers (1-based) a choice text names that exist in a list of count items, in the text's
    // order; anything else in the text is skipped.
    static std::vector<int> NumerosElegidos(const DString& choice, int count);
    // The name of the field a combo edits: the text of the label or button of the combo's page whose
    // attribute "for" names the combo (a properties row's title); empty when the page names it nowhere.
    static DString NombreDelCampo(const TPDAUIEngineElementComboBox& combo);

    TSarvikApp& app;
    DString title;
    TPDAUIEngineElementComboBox* combo = nullptr; // borrowed from the combo's page
    TPDAUIEngineElement *lblTitle = nullptr, *boxContainer = nullptr, *usercontrolBottomBar = nullptr;
    TPDAUIEngineElementListBox* lstItems = nullptr;
    TPDAUIEngineElement *btnOk = nullptr, *btnScrollUp = nullptr, *btnScrollDown = nullptr;

private:
    // Selects the list's selection in the combo and closes with 1.
    void EligeYCierra();
    bool Varias() const;
};
