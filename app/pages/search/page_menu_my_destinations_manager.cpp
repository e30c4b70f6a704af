// The favourites manager and the new-favourite page (see page_menu_my_destinations_manager.h).
#include "app/pages/search/page_menu_my_destinations_manager.h"

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/list_box.h"
#include "app/elements/radio_button.h"
#include "app/elements/text_box.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/pages/dialogs/page_input_box.h"
#include "app/pages/search/page_menu_my_destinations.h"
#include "app/pages/search/page_menu_pois.h"
#include "app/pages/dialogs/page_message_box.h"
#include "app/pages/search/search_services.h"
#include "app/uiengine/core/engine.h"
#include "model/interfaces/system_numbers.h"
#include "vectormaps/geocode_list.h"

namespace {

// Edits the engine's favourites in place through a chain of dialogs, and names new ones. The
// manager never waits for an answer: it opens a page or box with a closing command such as
// "addEnd", returns, and carries on when that command reaches OnCommand with the closed page as
// sender. Adding runs from the location chooser to the naming page and back to the manager, which
// inserts and saves. Between a question and its answer the entry concerned is held in pendiente_,
// and it is looked up in the list again before use.
constexpr char kPaginaGestor[] = "pageMenuMyDestinationsManager";
constexpr char kPaginaNuevo[] = "pageMenuMyDestinationsManagerNew";

} // namespace

// ---- The manager

TPageMenuMyDestinationsManager::TPageMenuMyDestinationsManager(TSarvikApp& app, int homeMode)
    : TPaginaDialogo(kPaginaGestor), app(app), homeMode(homeMode) {}

TPageMenuMyDestinationsManager::~TPageMenuMyDestinationsManager() = default;

// Enlaza must run before AnyadeHerramientas, which needs the bottom bar, and both before Refresca,
// which fills the list box and sets which tools show. A node or stream skips all of this and uses
// the base loader alone.
bool TPageMenuMyDestinationsManager::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                          TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node,
                                          TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaGestor);
    Enlaza({
        {"lblTitle", lblTitle},
        {"txtFilter", txtFilter},
        {"lstItems", lstItems},
        {"lblInfo", lblInfo},
        {"boxContainer", boxContainer},
        {"usercontrolBottomBar", usercontrolBottomBar},
    });
    AnyadeHerramientas(
        {
            {&btnCancel, "", "cancel", "commonGoBack"},
            {&btnAdd, "", "add", "commonMyDestinationsAdd"},
            {&btnDelete, "", "delete", "commonMyDestinationsDelete"},
            {&btnRename, "", "rename", "commonMyDestinationsRename"},
            {&btnGo, "", "go", "commonMyDestinationsGo"},
        },
        usercontrolBottomBar);
    Refresca(nullptr, -1);
    FocoInicialLista(*this, lstItems, btnCancel);
    return loaded;
}

// The rows go first, while the list box still exists. The pointers are cleared after the base has
// unloaded, so that a late command finds null instead of an old element.
void TPageMenuMyDestinationsManager::Unload() {
    if (lstItems) lstItems->items.Vacia();
    TPDAUIEngineElementPage::Unload();
    txtFilter = nullptr;
    lblTitle = lblInfo = usercontrolBottomBar = boxContainer = btnCancel = btnAdd = btnDelete = btnRename = btnGo =
        nullptr;
    lstItems = nullptr;
}

void TPageMenuMyDestinationsManager::Relayout() {
    // The bottom bar's tools come and go with the selection: a second pass settles the sizes.
    TPDAUIEngineElementPage::Relayout();
    TPDAUIEngineElementPage::Relayout();
}

// Unlike the list page, this keeps the list's order, so a new favourite added at the end also
// shows at the end.
void TPageMenuMyDestinationsManager::Refresca(const TGeoCode* select, int row) {
    TListaGeoCodes* lista = ServiciosFavoritos().lista(app);
    if (lstItems) {
        lstItems->selectedIndex = RellenaFavoritos(*this, *lstItems, lista, txtFilter, select);
        const int n = lstItems->items.Count();
        if (n == 0) {
            lstItems->selectedIndex = -1;
        } else {
            // After a deletion the selection stays at the same height: with rows 0 to 4 and row 2
            // deleted, row 2 is now the next entry; with row 4 deleted, four rows remain and row 3
            // is taken.
            if (lstItems->selectedIndex < 0 && row >= 0) lstItems->selectedIndex = row < n ? row : n - 1;
            if (lstItems->selectedIndex < 0) lstItems->selectedIndex = 0;
            lstItems->EnsureItemVisible(lstItems->selectedIndex);
        }
    }
    // Raised after the selection is settled, because the "refreshButtons" branch shows go, delete
    // and rename according to the selected row.
    RaiseCommand("refreshButtons", 0, 0, false, 0);
    if (lblInfo) lblInfo->label = TextoPie(*this, lstItems ? lstItems->items.Count() : 0, true);
    RequestRelayout();
    RequestRepaint();
}

// Closing commands are created with a null sender, yet the branches read the closed page from
// command.sender. Each casts it and gives up or steps back when it is not the expected type.
void TPageMenuMyDestinationsManager::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    const TServiciosBusqueda& busqueda = ServiciosBusqueda();
    if (n == "load") {
        Relayout();
        // Setting the home needs no list, so this mode goes straight to the location chooser.
        if (homeMode == kModoCasa) RaiseCommand("add", 0, 0, false, 0);
        return;
    }
    if (n == "refreshButtons") {
        const bool fila = lstItems && lstItems->SelectedItem() != nullptr;
        Muestra(btnAdd, true);
        Muestra(btnCancel, true);
        Muestra(btnGo, fila);
        Muestra(btnDelete, fila);
        Muestra(btnRename, fila);
        RequestRelayout();
        RequestRepaint();
        return;
    }
    if (n == "refresh" || n == "listBoxElementSelectedIndexChanged") {
        // A change of selection only updates the tools. Refilling the rows here would put the
        // selection back on the first row, so the user could never settle on another.
        if (n == "refresh") {
            Refresca(nullptr, -1);
        } else {
            RaiseCommand("refreshButtons", 0, 0, false, 0);
        }
        return;
    }
    if (n == "add") {
        TPDAUIEngineElementPage* p = CreaPagina(app, "TPageChooseLocation", {std::string(), int64_t(0), int64_t(0)});
        p->closeCommand = TPDAUIEngineCommand(nullptr, "chooseLocationEnd");
        if (engine) engine->ShowPage(p, nullptr, false);
        return;
    }
    if (n == "chooseLocationEnd") {
        auto* selector = dynamic_cast<TPDAUIEngineElementPage*>(command.sender);
        // A place counts only if the chooser closed with result 1 and actually holds one; anything
        // else is treated as a cancel.
        const TGeoCode* elegido = command.result == 1 && selector ? busqueda.lugarElegido(selector) : nullptr;
        if (!elegido) {
            // Home mode has nothing else to offer once the chooser is left, so the page closes
            // with 0; in normal mode the user is back at the list.
            if (homeMode == kModoCasa) Close(0);
            return;
        }
        // The chosen place is read from the chooser page, so the coordinate step works on a copy
        // and leaves the chooser's own untouched.
        TGeoCode copia(*elegido);
        busqueda.reCalculaCoord(app, copia);
        if (homeMode == kModoCasa) {
            if (!AnyadeFavorito(app, *this, copia, DString(), true)) {
                GuardaFavoritos(app, *this);
                return;
            }
            // The page closes only when the save succeeded; after a failure it stays open with the
            // error shown.
            if (GuardaFavoritos(app, *this)) Close(1);
            return;
        }
        // The address of a local is enough here, since the maker copies the place before
        // CreaPagina returns. The final 0 is kGuardaGestor: the naming page will not touch the
        // list, and "addEnd" does the adding.
        TPDAUIEngineElementPage* p =
            CreaPagina(app, "TPageMenuMyDestinationsManagerNew", {static_cast<const void*>(&copia), int64_t(0)});
        p->closeCommand = TPDAUIEngineCommand(nullptr, "addEnd");
        if (engine) engine->ShowPage(p, nullptr, false);
        return;
    }
    if (n == "addEnd") {
        auto* nuevo = dynamic_cast<TPageMenuMyDestinationsManagerNew*>(command.sender);
        // Cancelling the naming page goes one step back, to a new location chooser, rather than to
        // the list. Cancelling that chooser is what ends the adding in normal mode.
        if (!nuevo || command.result != 1) {
            RaiseCommand("add", 0, 0, false, 0);
            return;
        }
        TGeoCode* g = AnyadeFavorito(app, *this, nuevo->favourite, nuevo->name, nuevo->home);
        if (!GuardaFavoritos(app, *this) || !g) return;
        const TGeoCode copia(*g);
        // The new entry is matched by value among the rows that pass the filter. If the typed
        // filter hides it, no row matches, and with row at -1 the first row is selected.
        Refresca(&copia, -1);
        return;
    }
    if (n == "delete") {
        TGeoCode* g = FavoritoDeFila(app, lstItems);
        if (!g) return;
        // The answer arrives in a later command, so the entry and its row are kept in the page.
        // The row is needed to place the selection once the entry is gone.
        pendiente_ = g;
        filaPendiente_ = lstItems->selectedIndex;
        const DString titulo = lblTitle ? lblTitle->label : DString();
        app.ShowMessageBox(Traduce(*this, "{R150}").c_str(), titulo.c_str(), CAJA_EMPUJADA_SI_NO, 0, nullptr,
                           "deleteEnd");
        return;
    }
    if (n == "deleteEnd") {
        auto* caja = dynamic_cast<TPageMessageBox*>(command.sender);
        TListaGeoCodes* lista = ServiciosFavoritos().lista(app);
        TGeoCode* g = pendiente_;
        // Cleared before any of the checks, so that a refused or failed answer leaves no entry
        // pending for the next question.
        pendiente_ = nullptr;
        // The answer is read from the button pressed and not from command.result, so closing the
        // box in any way other than yes deletes nothing.
        if (!caja || caja->button != TPageMessageBox::kSi || !lista) return;
        // The list may have changed while the question was open, so the position is looked up now.
        // The row number would not do, because with a filter it differs from the position in the
        // list.
        const int i = lista->lista.Busca(g);
        if (i < 0) return;
        lista->lista.Elimina(i);
        if (GuardaFavoritos(app, *this)) Refresca(nullptr, filaPendiente_);
        return;
    }
    if (n == "rename") {
        TGeoCode* g = FavoritoDeFila(app, lstItems);
        if (!g) return;
        pendiente_ = g;
        const char* titulo = engine ? engine->skin.productName.c_str() : "";
        // The current name is passed along as the text to edit, and the answer comes back as
        // "renameEnd".
        app.ShowInputBox(titulo, Traduce(*this, "{R147}").c_str(), g->nombre.c_str(), "", 0, false,
                         TPDAUIEngineCommand(nullptr, "renameEnd"));
        return;
    }
    if (n == "renameEnd") {
        auto* entrada = dynamic_cast<TPageInputBox*>(command.sender);
        TListaGeoCodes* lista = ServiciosFavoritos().lista(app);
        TGeoCode* g = pendiente_;
        pendiente_ = nullptr;
        // The entry must still be in the list before its name is written, since g is only a
        // pointer kept from before the question.
        if (!entrada || command.result != 1 || !lista || lista->lista.Busca(g) < 0) return;
        DString nombre = entrada->resultText;
        nombre.Trim();
        // A blank answer would leave a row with nothing to show: the old name stays.
        if (nombre.IsEmpty()) return;
        g->nombre = nombre;
        if (!GuardaFavoritos(app, *this)) return;
        // Refresca finds the row again by comparing with this copy. If the new name no longer
        // passes the filter, the first row is selected instead.
        const TGeoCode copia(*g);
        Refresca(&copia, -1);
        return;
    }
    if (n == "go") {
        TGeoCode* g = FavoritoDeFila(app, lstItems);
        if (!g) return;
        // The map gets a copy, so the call does not depend on the entry staying in the engine's
        // list.
        const TGeoCode copia(*g);
        busqueda.navegaA(app, copia);
        // This page can be among those being closed, so the branch returns at once without
        // touching its fields.
        if (engine) engine->ClosePagesAbove(0, nullptr);
        return;
    }
    if (n == "cancel") {
        Close(0);
        return;
    }
    OnCommandDialogo(*this, boxContainer, command);
}

// ---- The new favourite

TPageMenuMyDestinationsManagerNew::TPageMenuMyDestinationsManagerNew(TSarvikApp& app, const TGeoCode& place,
                                                                     int saveMode)
    : TPaginaDialogo(kPaginaNuevo), app(app), favourite(place), saveMode(saveMode) {
    BotonesScroll(boxContainer, btnScrollUp, btnScrollDown);
}

TPageMenuMyDestinationsManagerNew::~TPageMenuMyDestinationsManagerNew() = default;

// Only binds the elements and builds the toolbar; the proposed name and the first choice of radio
// button wait for the "load" command. Cancel keeps no pointer because its state never changes
// here.
bool TPageMenuMyDestinationsManagerNew::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                             TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node,
                                             TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaNuevo);
    Enlaza({
        {"rdbIsHome", rdbIsHome},
        {"rdbIsOther", rdbIsOther},
        {"boxName", boxName},
        {"txtName", txtName},
        {"boxContainer", boxContainer},
        {"usercontrolBottomBar", usercontrolBottomBar},
    });
    AnyadeHerramientas(
        {
            {nullptr, "", "cancel", "commonCancel"},
            {&btnOk, "", "ok", "commonOKgreen"},
            {&btnScrollUp, "", "scrollUp", "commonScrollUp"},
            {&btnScrollDown, "", "scrollDown", "commonScrollDown"},
        },
        usercontrolBottomBar);
    return loaded;
}

void TPageMenuMyDestinationsManagerNew::Unload() {
    TPDAUIEngineElementPage::Unload();
    rdbIsHome = rdbIsOther = nullptr;
    txtName = nullptr;
    boxName = usercontrolBottomBar = boxContainer = btnOk = btnScrollUp = btnScrollDown = nullptr;
}

// The street comes first here, while LineaSecundaria starts with the city: "Calle Mayor", 12 and
// "Madrid" give "Calle Mayor, 12, Madrid". Without a street the number is dropped too, leaving
// "Madrid". If the place text is empty as well, the result is empty, and OK stays disabled until a
// name is typed.
DString TPageMenuMyDestinationsManagerNew::NombrePropuesto(const TGeoCode& g) {
    DString nombre;
    DString calle;
    g.GetCompleteStreet(calle);
    if (!calle.IsEmpty()) {
        nombre << calle;
        if (g.numero > 0) nombre << ", " << int(g.numero);
        if (!g.ciudad.IsEmpty()) nombre << ", " << g.ciudad;
    } else if (!g.ciudad.IsEmpty()) {
        nombre = g.ciudad;
    } else {
        nombre = g.lugar;
    }
    return nombre;
}

// BotonOk and "ok" both read the name through here, so a name of spaces alone counts as empty in
// both places.
DString TPageMenuMyDestinationsManagerNew::NombreEscrito() const {
    DString t = txtName ? txtName->value : DString();
    t.Trim();
    return t;
}

// The home needs no typed name, as AnyadeFavorito gives it the translated one; any other favourite
// needs a name that is not blank.
void TPageMenuMyDestinationsManagerNew::BotonOk() {
    if (!btnOk) return;
    const bool casa = rdbIsHome && rdbIsHome->checked;
    btnOk->enabled = casa || !NombreEscrito().IsEmpty() ? 1 : 0;
}

void TPageMenuMyDestinationsManagerNew::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") {
        Relayout();
        // The name is filled in before the radio button is checked, so that the OK button is
        // judged with the proposal already in the box.
        if (txtName) txtName->SetValue(NombrePropuesto(favourite), -1, false);
        if (rdbIsOther) {
            rdbIsOther->Check();
        } else {
            // Without that radio button there is nothing to check, so the OK button has to be set
            // directly.
            BotonOk();
        }
        return;
    }
    if (n == "radioButtonChanged") {
        if (rdbIsHome && rdbIsHome->checked) {
            // The box is only hidden and its text kept, so switching back to the other choice
            // brings the typed name back.
            Muestra(boxName, false);
        } else {
            Muestra(boxName, true);
            if (txtName) SetFocus(txtName, true);
        }
        BotonOk();
        RequestRelayout();
        RequestRepaint();
        return;
    }
    if (n == "refreshButtons") {
        BotonOk();
        RequestRepaint();
        return;
    }
    if (n == "ok") {
        home = rdbIsHome && rdbIsHome->checked;
        name = home ? DString() : NombreEscrito();
        // Tested again here because the command itself does not look at whether the button is
        // enabled.
        if (!home && name.IsEmpty()) return;
        // Only one side may add: with kGuardaGestor the manager reads favourite, name and home in
        // "addEnd" and inserts the entry, so adding here as well would list it twice.
        if (saveMode == kGuardaPropio) {
            AnyadeFavorito(app, *this, favourite, name, home);
            GuardaFavoritos(app, *this);
        }
        Close(1);
        return;
    }
    if (n == "cancel") {
        Close(0);
        return;
    }
    OnCommandDialogo(*this, boxContainer, command);
}
