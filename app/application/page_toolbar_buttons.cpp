// The tool bar buttons page (see page_toolbar_buttons.h).
#include "app/application/page_toolbar_buttons.h"

#include <algorithm>

#include "app/application/sarvik_app.h"
#include "app/elements/bottom_bar.h"
#include "app/elements/check_box.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/box.h"
#include "base/vectors.h"
#include "facade/command_lists.h"
#include "model/commands/command_catalogue.h"
#include "model/commands/commands.h"
#include "model/interfaces/dispatch_numbers.h"

namespace {

// Lets the user pick the tool bar's commands and their order. The working copy is a list of chosen
// command numbers; check boxes and arrows change that list, and the rows are then rebuilt from it,
// the chosen ones first and the rest of the offer after them. Each row and its controls carry the
// command number in tagValue, which tells the page what a press refers to. Save copies the result
// into the tool bar's list and stores it.
constexpr char kPaginaPageToolbarButtons[] = "pageToolbarButtonsSelector";
constexpr char kErrorGuardarPageToolbarButtons[] = "{R5233}";
// The page's own queued command that rebuilds the rows.
constexpr char kRelleno[] = "fillRows";

TPDAUIEngineElement* EnPageToolbarButtons(TPDAUIEngineElement* row, const char* id) {
    // The search is kept to one row, since the rows are clones with the same ids inside; a row
    // that is not a box gives null.
    auto* box = dynamic_cast<TPDAUIEngineElementBox*>(row);
    return box ? box->FindElementById(id, false) : nullptr;
}

} // namespace

TPageToolbarButtonsSelector::TPageToolbarButtonsSelector(TSarvikApp& app)
    : TPaginaEditorLista(app, kPaginaPageToolbarButtons) {}

TVectorComandas* TPageToolbarButtonsSelector::ToolbarList() {
    return ComandasToolBar();
}

bool TPageToolbarButtonsSelector::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                       TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node,
                                       TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageToolbarButtons);
    boxElements = FindElementById("boxElements", true);
    scrollContainer = dynamic_cast<TPDAUIEngineElementBox*>(FindElementById("boxBody", true));
    boxElementTemplate = FindElementById("boxElementTemplate", true);
    bottomBar = dynamic_cast<TUserControlBottomBar*>(FindElementById("usercontrolBottomBar", true));
    AddTools();
    if (boxElementTemplate) boxElementTemplate->visible = 0;
    // A rebuild in another skin keeps the choices made so far.
    if (!modified) {
        chosen.clear();
        if (const TVectorComandas* lista = ToolbarList())
            for (int i = 0; i < lista->Count(); ++i)
                chosen.push_back((*lista)[i].command);
    }
    FillRows(0, -1, false);
    return loaded;
}

void TPageToolbarButtonsSelector::FillRows(int focusCommand, int focusIndex, bool focus) {
    auto* filas = dynamic_cast<TPDAUIEngineElementBox*>(boxElements);
    if (!filas || !boxElementTemplate) return;
    filas->RemoveAllChildren();
    VectorS<int> lista(10, 10);
    Set_Comandas_Disponibles_ToolBar_Sarvik_2(lista);
    std::vector<int> ofrecidos;
    for (int i = 0; i < lista.Count(); ++i)
        ofrecidos.push_back(*lista[i]);
    // A chosen command stays only while the offer holds it, and only once.
    std::vector<int> kept;
    for (int c : chosen) {
        bool hallado = false;
        // Every match leaves the offer, so a repeated choice finds nothing the second time and is
        // dropped; going backwards keeps the remaining indexes valid. With chosen {5, 7, 5} and
        // offer {7, 5, 9}, kept becomes {5, 7} and the offer {9}.
        for (size_t k = ofrecidos.size(); k-- > 0;) {
            if (ofrecidos[k] != c) continue;
            ofrecidos.erase(ofrecidos.begin() + std::ptrdiff_t(k));
            hallado = true;
        }
        if (hallado) kept.push_back(c);
    }
    chosen = kept;
    auto fila = [&](int c, bool checked, bool up, bool down) {
        TPDAUIEngineElement* row = boxElementTemplate->Clone();
        if (!row) return;
        // The clone would otherwise share the template's id, and a search by id could find a row
        // in its place.
        row->id = "";
        filas->AddChild(row);
        row->tagValue = c;
        auto* chk = dynamic_cast<TPDAUIEngineElementCheckBox*>(EnPageToolbarButtons(row, "chkElement"));
        if (chk) {
            NomComanda(c, chk->label, nullptr);
            chk->checked = checked ? 1 : 0;
            // The name tells what a press will do, not the present state: a checked box sends
            // "fieldUnchecked".
            chk->onCommand = checked ? "fieldUnchecked" : "fieldChecked";
            chk->tagValue = c;
        }
        for (const char* id : {"boxMoveUp", "boxMoveDown"}) {
            TPDAUIEngineElement* flecha = EnPageToolbarButtons(row, id);
            if (!flecha) continue;
            flecha->tagValue = c;
            // The character at index 7 tells "boxMoveUp" (U) from "boxMoveDown" (D). With three
            // chosen commands the first row shows only down, the last only up, and rows not chosen
            // show neither.
            flecha->visible = (id[7] == 'U' ? up : down) ? 1 : 0;
        }
        row->visible = 1;
    };
    const int n = int(chosen.size());
    for (int i = 0; i < n; ++i)
        fila(chosen[size_t(i)], true, i > 0, i < n - 1);
    for (int c : ofrecidos)
        fila(c, false, false, false);
    RequestRelayout();
    if (focus) {
        auto enfoca = [this](TPDAUIEngineElement* row) {
            TPDAUIEngineElement* chk = EnPageToolbarButtons(row, "chkElement");
            SetFocus(chk ? chk : row, true);
            Relayout();
            row->EnsureVisible(0, 0);
        };
        if (focusIndex >= 0 && focusIndex < filas->GetChildCount()) {
            enfoca(filas->ChildAt(focusIndex));
        } else {
            for (int i = 0; i < filas->GetChildCount(); ++i)
                if (filas->ChildAt(i)->tagValue == focusCommand) enfoca(filas->ChildAt(i));
        }
    }
    RequestRepaint();
}

void TPageToolbarButtonsSelector::RequestFill(int focusCommand, bool focus) {
    // The queued command does not carry the focus, so it waits in these fields; a second request
    // before the fill replaces the first.
    pendingFocusCommand = focusCommand;
    pendingFocus = focus;
    if (engine) {
        // FillRows removes the rows, among them the one whose check box or arrow sent the command
        // being handled; queueing lets that handling end first.
        engine->PostEngineCommand(TPDAUIEngineCommand(this, kRelleno));
    } else {
        FillRows(focusCommand, -1, focus);
    }
}

bool TPageToolbarButtonsSelector::Save() {
    TVectorComandas* lista = ToolbarList();
    if (!lista) {
        ShowSaveError(kErrorGuardarPageToolbarButtons);
        return false;
    }
    // The list in use is changed before it is written, so this copy puts it back when writing
    // fails; chosen still holds the user's picks for another try.
    const TVectorComandas antes(*lista);
    lista->Vacia();
    for (int c : chosen)
        lista->Anyade_Comanda(c, false, nullptr, nullptr, nullptr, -1, false);
    if (!lista->GuardaXML()) {
        lista->Asigna(antes);
        ShowSaveError(kErrorGuardarPageToolbarButtons);
        return false;
    }
    lastError = "";
    return true;
}

void TPageToolbarButtonsSelector::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    const int c = command.sender ? command.sender->tagValue : 0;
    auto mueve = [&](int paso) {
        modified = 1;
        auto it = std::find(chosen.begin(), chosen.end(), c);
        if (it != chosen.end()) {
            const std::ptrdiff_t i = it - chosen.begin();
            // A step past either end is dropped. With chosen {5, 7, 9}, moving 9 up gives i = 2
            // and j = 1, so the order becomes {5, 9, 7}.
            const std::ptrdiff_t j = i + paso;
            if (j >= 0 && j < std::ptrdiff_t(chosen.size())) std::swap(chosen[size_t(i)], chosen[size_t(j)]);
        }
        if (engine) engine->PlaySound(engine->skin.soundClick.c_str(), 0, 0);
        RequestFill(0, false);
    };
    if (n == "load") {
        return;
    } else if (n == "fieldChecked") {
        modified = 1;
        chosen.push_back(c);
        RequestFill(c, true);
    } else if (n == "fieldUnchecked") {
        modified = 1;
        chosen.erase(std::remove(chosen.begin(), chosen.end(), c), chosen.end());
        RequestFill(0, false);
    } else if (n == kRelleno) {
        FillRows(pendingFocusCommand, -1, pendingFocus);
        // If two fills were queued, the first takes the latest focus and the second asks for none.
        pendingFocus = false;
    } else if (n == "moveUp") {
        mueve(-1);
    } else if (n == "moveDown") {
        mueve(+1);
    } else if (n == "reset") {
        app.ExecuteCommandById(COMANDA_RESETEAR_MENUS_2);
    } else if (n == "ok") {
        // A failed save leaves the page open with its choices; the change is broadcast only after
        // the list is stored.
        if (!Save()) return;
        app.BroadcastDataModified(nullptr, 0);
        Close(1);
    } else if (n == "pageSizeChanged") {
        Relayout();
    } else if (!OnEditorCommand(command)) {
        command.handled = 0;
    }
}
