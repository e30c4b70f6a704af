// The key assignment page (see page_keys_selector.h).
#include "app/application/page_keys_selector.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/application/page_makers.h"
#include "app/application/page_skin_manager.h"
#include "app/application/page_toolbar_buttons.h"
#include "app/application/sarvik_app.h"
#include "app/elements/bottom_bar.h"
#include "app/elements/combo_box.h"
#include "app/elements/label.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/box.h"
#include "app/uiengine/input/keys_manager.h"
#include "base/rich_text.h"
#include "base/vectors.h"
#include "model/commands/command_catalogue.h"

namespace {

constexpr char kPagina[] = "pageKeysSelector";
constexpr char kTextoSinComanda[] = "{H367}";
// The words of the press kinds in the definitions' titles and the texts that replace them.
constexpr struct {
    // The leading space makes the search match only at the start of a word. The replacement uses
    // the word without it, so the space before it survives in the title.
    const char* buscado;
    const char* palabra;
    const char* texto;
} kPalabrasPulsacion[] = {
    {" short", "short", "{H443}"}, {" long", "long", "{H444}"}, {" pressed", "pressed", "{H613}"}};
// Errors of "ok".
constexpr char kErrorGuardar[] = "{R5231}";
constexpr char kErrorFilas[] = "{R5232}";

// Null when the row is not a box or has no such element; FillList checks for both before using the
// result.
TPDAUIEngineElement* En(TPDAUIEngineElement* row, const char* id) {
    auto* box = dynamic_cast<TPDAUIEngineElementBox*>(row);
    return box ? box->FindElementById(id, false) : nullptr;
}

void Habilita(TPDAUIEngineElement* e, bool on) {
    if (e) e->enabled = on ? 1 : 0;
}

// Every occurrence of word in text replaced by with.
DString Reemplaza(const DString& text, const char* word, const DString& with) {
    std::string s = text.c_str();
    const std::string w = word;
    // The search goes on after the inserted text, not inside it. Replacing "long" by "long press"
    // at 0 continues at 10, so a replacement that contains the word cannot loop for ever.
    for (size_t at = s.find(w); at != std::string::npos; at = s.find(w, at + std::strlen(with.c_str())))
        s.replace(at, w.size(), with.c_str());
    return DString(s.c_str());
}

} // namespace

TPageKeysSelector::TPageKeysSelector(TSarvikApp& app) : TPaginaEditorLista(app, kPagina) {}

bool TPageKeysSelector::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                             const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPagina);
    rptRepeater = FindElementById("rptRepeater", true);
    rpiRepeaterItem = FindElementById("rpiRepeaterItem", true);
    bottomBar = dynamic_cast<TUserControlBottomBar*>(FindElementById("usercontrolBottomBar", true));
    scrollContainer = dynamic_cast<TPDAUIEngineElementBox*>(FindElementById("boxContainer", true));
    AddTools();
    // The element from the page file is only the template that FillList clones; it stays hidden
    // and each clone is made visible.
    if (rpiRepeaterItem) rpiRepeaterItem->visible = 0;
    VectorS<int> lista(10, 10);
    Set_Comandas_Disponibles_ToolBar_Sarvik_1(lista);
    // The position in this list is also the item's position in every combo box, which is how
    // SelectedCommand gets from a selection back to a command. It must be complete before FillList
    // runs and must not be reordered while the rows exist.
    offered.clear();
    for (int i = 0; i < lista.Count(); ++i)
        offered.push_back(*lista[i]);
    FillList();
    Habilita(btnOk, modified != 0);
    return loaded;
}

DString TPageKeysSelector::NoCommandText() {
    DString t(kMarcaTextoEnriquecido);
    t << "\\i;" << (engine ? engine->TranslateText(DString(kTextoSinComanda)) : DString(kTextoSinComanda));
    return t;
}

// "OrvanEngCommand:546" gives the name of command 546. An empty text, or a prefix followed by no
// number, gives the "no command" text; a text without the prefix is shown unchanged.
DString TPageKeysSelector::CommandText(const DString& command) {
    if (command.IsEmpty()) return NoCommandText();
    if (!command.StartsWith(kPrefijoComanda)) return command;
    // The offered commands have at most four digits: a longer number names the one of its first four.
    const std::string resto = command.c_str() + std::string(kPrefijoComanda).size();
    const int numero = std::atoi(resto.substr(0, kDigitosComanda).c_str());
    if (numero == 0) return NoCommandText();
    DString nombre;
    NomComanda(numero, nombre, nullptr);
    return nombre;
}

// Builds one row per editable definition by cloning the template, and keeps combos, labels and
// initialSelection in step, so index i means the same row in all three. Save relies on the rows
// following the order of the editable definitions.
void TPageKeysSelector::FillList() {
    auto* repetidor = dynamic_cast<TPDAUIEngineElementBox*>(rptRepeater);
    if (!repetidor || !rpiRepeaterItem || !engine) return;
    repetidor->RemoveAllChildren();
    // The removed rows owned these elements, so the pointers must go with them.
    combos.clear();
    labels.clear();
    initialSelection.clear();
    const DString sinComanda = NoCommandText();
    auto& defs = engine->keysManager.definitions;
    for (int d = 0; d < defs.Count(); ++d) {
        const TPDAUIEngineKeysManager::TKeyDefinition& def = *defs[d];
        if (!def.editable) continue;
        TPDAUIEngineElement* row = rpiRepeaterItem->Clone();
        // A row that cannot be cloned is left out of the vectors as well; Save then finds fewer
        // rows than editable definitions and refuses to write.
        if (!row) continue;
        // Rows carry no id, so a search for the template's id cannot find one of them.
        row->id = "";
        repetidor->AddChild(row);
        TPDAUIEngineElement* label = En(row, "lblElementTitle");
        auto* combo = dynamic_cast<TPDAUIEngineElementComboBox*>(En(row, "cbbElementCommand"));
        if (label) {
            DString titulo = engine->TranslateText(def.title);
            titulo << ":";
            // Only the first press kind found is translated; the break leaves the other words
            // alone.
            for (const auto& p : kPalabrasPulsacion) {
                if (std::string(titulo.c_str()).find(p.buscado) == std::string::npos) continue;
                titulo = Reemplaza(titulo, p.palabra, engine->TranslateText(DString(p.texto)));
                break;
            }
            label->label = titulo;
        }
        int seleccion = -1;
        if (combo) {
            // The current command is matched to the items by its shown text, not by its number, so
            // both sides must get their names from the same functions.
            const DString texto = CommandText(def.command);
            combo->tagValue = def.key;
            combo->list->items.Vacia(true);
            for (size_t i = 0; i < offered.size(); ++i) {
                const int c = offered[i];
                auto* item = new TPDAUIEngineElementListBox::TListBoxItem(int32_t(i));
                if (c == -1) {
                    item->label = sinComanda;
                } else {
                    NomComanda(c, item->label, nullptr);
                }
                // A definition for a held key accepts only "no command" and repeating commands.
                // The other items are hidden and disabled but still inserted, because leaving them
                // out would shift the positions shared with offered.
                const bool permitido = c == -1 || def.when != kPulsada || ComandaRepetitiva(c);
                item->visible = item->enabled = permitido;
                combo->list->items.Inserta(item);
                if (seleccion < 0 && permitido && item->label == texto) seleccion = int(i);
            }
            combo->SetSelectedIndex(seleccion);
            // A command that is not offered, or not allowed for this press kind, still shows as
            // text but has no selection. Save then leaves that definition as it is.
            if (seleccion < 0) combo->value = texto;
            combo->onCommand = "comboBoxValueChanged";
            // A distinct id per row, so that the label focuses its own combo box.
            combo->id = "";
            combo->id << combo->uniqueNumber;
            if (label) label->SetAttribute("for", combo->id.c_str());
        }
        row->visible = 1;
        // Null pointers are stored too, since skipping them would shift the later rows; code that
        // reads these vectors has to check for null.
        combos.push_back(combo);
        labels.push_back(label);
        initialSelection.push_back(seleccion);
    }
    UpdateRowStates();
    RequestRelayout();
    RequestRepaint();
}

// "No command" is a real choice: it returns true with -1. False means that nothing is selected,
// and command is then left untouched.
bool TPageKeysSelector::SelectedCommand(TPDAUIEngineElementComboBox* combo, int& command) const {
    if (!combo) return false;
    const int s = combo->GetSelectedIndex();
    if (s < 0 || size_t(s) >= offered.size()) return false;
    command = offered[size_t(s)];
    return true;
}

// Works in two passes: the first enables all rows and collects the keys with a repeating command,
// the second disables the other rows of those keys. If key 7 repeats in its "pressed" row, its
// "short" row with an ordinary command is disabled. Enabling first frees the rows again once the
// repeating command is taken away. A disabled row keeps its selection, and Save still writes it.
void TPageKeysSelector::UpdateRowStates() {
    std::vector<int> repiten;
    for (size_t i = 0; i < combos.size(); ++i) {
        Habilita(labels[i], true);
        Habilita(combos[i], true);
        int c = 0;
        // tagValue holds the definition's key, set in FillList, so rows of the same key share it.
        if (combos[i] && SelectedCommand(combos[i], c) && ComandaRepetitiva(c)) repiten.push_back(combos[i]->tagValue);
    }
    for (size_t i = 0; i < combos.size(); ++i) {
        if (!combos[i]) continue;
        bool tecla = false;
        for (int k : repiten)
            tecla = tecla || k == combos[i]->tagValue;
        if (!tecla) continue;
        int c = 0;
        // The row that repeats stays enabled; otherwise the user could not undo the choice that
        // disabled the others.
        if (!SelectedCommand(combos[i], c) || !ComandaRepetitiva(c)) {
            Habilita(labels[i], false);
            Habilita(combos[i], false);
        }
    }
}

bool TPageKeysSelector::Save() {
    if (!engine) return false;
    auto& defs = engine->keysManager.definitions;
    std::vector<TPDAUIEngineKeysManager::TKeyDefinition*> editables;
    for (int d = 0; d < defs.Count(); ++d)
        if (defs[d]->editable) editables.push_back(defs[d]);
    if (editables.size() != combos.size()) {
        // The definitions changed under the page: its rows no longer say which key they are.
        ShowSaveError(kErrorFilas);
        return false;
    }
    // The commands are copied before any is changed, so that a failed save can put the definitions
    // in use back as they were.
    std::vector<DString> antes;
    for (auto* def : editables)
        antes.push_back(def->command);
    for (size_t i = 0; i < combos.size(); ++i) {
        int c = 0;
        // Without a selection the definition keeps its command, including one that the combo box
        // could only show as text.
        if (!SelectedCommand(combos[i], c)) continue;
        editables[i]->command = "";
        // Command 546 is written as "OrvanEngCommand:546" and -1 as an empty text, the two forms
        // that CommandText reads back.
        if (c != -1) editables[i]->command << kPrefijoComanda << c;
    }
    if (!engine->keysManager.SaveKeysDefinitions(kFicheroTeclas)) {
        // The keys in use stay as saved; the choices stay on the page.
        for (size_t i = 0; i < editables.size(); ++i)
            editables[i]->command = antes[i];
        ShowSaveError(kErrorGuardar);
        return false;
    }
    lastError = "";
    return true;
}

void TPageKeysSelector::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load" || n == "pageSizeChanged") {
        Relayout();
    } else if (n == "comboBoxValueChanged") {
        auto* combo = dynamic_cast<TPDAUIEngineElementComboBox*>(command.sender);
        // Clearing the selection does not count as a change.
        if (!combo || combo->GetSelectedIndex() == -1) return;
        // The comparison is with the selection at filling time. Once set, modified is not cleared
        // here: going from item 3 to 5 and back to 3 still leaves OK enabled.
        for (size_t i = 0; i < combos.size(); ++i)
            if (combos[i] == combo && combo->GetSelectedIndex() != initialSelection[i]) modified = 1;
        Habilita(btnOk, modified != 0);
        UpdateRowStates();
        RequestRepaint();
    } else if (n == "ok") {
        // Save has already shown its error, and returning here keeps the page open with the
        // choices.
        if (!Save()) return;
        // Sent only after a successful save, when the definitions already hold the new commands.
        app.BroadcastDataModified(nullptr, 0);
        Close(1);
    } else if (!OnEditorCommand(command)) {
        command.handled = 0;
    }
}

namespace {

TPDAUIEngineElementPage* CreaTeclas(TSarvikApp& app, const TArgsPagina&) {
    return new TPageKeysSelector(app);
}

TPDAUIEngineElementPage* CreaBotonesToolbar(TSarvikApp& app, const TArgsPagina&) {
    return new TPageToolbarButtonsSelector(app);
}

TPDAUIEngineElementPage* CreaSkins(TSarvikApp& app, const TArgsPagina&) {
    return new TPageMenuSkinManager(app);
}

} // namespace

// Has to run before CreaPagina is asked for one of these classes, which would otherwise give a
// placeholder. Running it again stores the same makers.
void RegistraPaginasEditores() {
    RegistraCreadorPagina("TPageKeysSelector", &CreaTeclas);
    RegistraCreadorPagina("TPageToolbarButtonsSelector", &CreaBotonesToolbar);
    RegistraCreadorPagina("TPageMenuSkinManager", &CreaSkins);
}
