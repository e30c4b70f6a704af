// The object list page (see page_object_list.h).
#include "app/pages/data/page_object_list.h"

#include "app/application/sarvik_app.h"
#include "app/elements/list_box.h"
#include "app/elements/menu.h"
#include "app/pages/data/data_tree_services.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "model/commands/command_catalogue.h"
#include "model/commands/commands.h"
#include "model/fields/field_lists.h"
#include "model/fields/field_values.h"

namespace {

constexpr char kPaginaPageObjectList[] = "pageListas";
// The choosing list modes.
constexpr int kPrimerModoElegir = 1, kUltimoModoElegir = 3;

} // namespace

// The constructor only stores its arguments; the controls and the first list come with Load. From
// then on OnCommand drives the page: it rebuilds the list through BuildList, opens menus through
// ShowContextMenu and leaves through End.
TPageListas::TPageListas(TSarvikApp& app, TElementoGPS* owner, int menuKind, int listMode)
    : TPaginaDialogo(kPaginaPageObjectList), app(app), owner(owner), menuKind(menuKind), listMode(listMode),
      commands(std::make_unique<TVectorComandas>()) {
    BotonesScroll(boxBody, btnScrollUp, btnScrollDown);
}

TPageListas::~TPageListas() = default;

// Clears the bound element pointers before the base class unloads. BuildList and ShowContextMenu
// test them for null, so after this they find no list, title or menu to work on.
void TPageListas::Unload() {
    lblTitle = lstItems = boxBody = ctmContextMenu = btnCancel = usercontrolBottomBar = nullptr;
    btnScrollUp = btnScrollDown = nullptr;
    TPDAUIEngineElementPage::Unload();
}

// With a node or a stream the base class does the loading and the steps below are skipped.
// Otherwise the named page is loaded, its elements are bound by name, and the list is filled last
// because it needs those bindings.
bool TPageListas::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                       const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageObjectList);
    Enlaza({
        {"lblTitle", lblTitle},
        {"lstItems", lstItems},
        {"boxBody", boxBody},
        {"ctmContextMenu", ctmContextMenu},
        {"usercontrolBottomBar", usercontrolBottomBar},
    });
    // Comes after the binding above, which sets the bar that these buttons go on.
    AnyadeHerramientas(
        {
            {&btnCancel, "{B1}", "cancel", "commonGoBack"},
            {&btnScrollUp, "", "scrollUp", "commonScrollUp"},
            {&btnScrollDown, "", "scrollDown", "commonScrollDown"},
        },
        usercontrolBottomBar);
    Muestra(ctmContextMenu, false);
    BuildList();
    return loaded;
}

// Refills the title and the rows from the owner's current children. Without an owner both end up
// empty.
void TPageListas::BuildList() {
    children.Vacia(false);
    if (owner) {
        TObtenHijosParams params;
        owner->ObtenHijos_Adv(children, &params);
    }
    if (lblTitle) {
        DString nombre;
        if (owner) owner->Nom__Elemento(nombre);
        lblTitle->label = nombre;
    }
    auto* l = dynamic_cast<TPDAUIEngineElementListBox*>(lstItems);
    if (!l) return;
    l->items.Vacia();
    for (int i = 0; i < children.Count(); ++i) {
        TElementoGPS* c = children[i];
        // Null children get no row, so a row's index may differ from its index in children; other
        // methods reach the element through userData.
        if (!c) continue;
        auto* item = new TPDAUIEngineElementListBox::TListBoxItem();
        item->userData = c;
        item->image = app.GetItemIcon(c);
        TCampos campos;
        c->Obten_Campos_Listas(campos);
        for (int k = 0; k < campos.Count(); ++k) {
            TValCampo v;
            c->Retorna_Val_Campo_Global1(campos.Dato(k).campo, v, false, true);
            // The first field becomes the label and the rest are joined in the description: fields
            // A, B, C give label "A" and description "B, C". A single field leaves the description
            // hidden.
            if (k == 0) {
                item->label = v.texto;
            } else {
                if (k > 1) item->description << ", ";
                item->description << v.texto;
            }
        }
        item->showDescription = campos.Count() > 1;
        l->items.Inserta(item);
    }
    if (l->items.Count() > 0) {
        // The selection is kept by index, not by element: index 4 in a list that shrinks to 3 rows
        // goes back to 0, while index 1 stays 1 even if another element now stands there.
        if (l->selectedIndex < 0 || l->selectedIndex >= l->items.Count()) l->selectedIndex = 0;
        SetFocus(l, false);
    } else {
        l->selectedIndex = -1;
    }
    RequestRelayout();
    RequestRepaint();
}

// Reports the outcome to the endLists service, when there is one, before closing. A choice gives
// result 1 with its element; the other exits give 0 and null.
void TPageListas::End(int resultado, TElementoGPS* elegido, int closeCode) {
    bool mantener = false;
    if (ServiciosArbol().endLists) ServiciosArbol().endLists(app, owner, resultado, elegido, mantener, nullptr);
    Close(closeCode);
}

void TPageListas::ShowContextMenu(int x, int y) {
    auto* l = dynamic_cast<TPDAUIEngineElementListBox*>(lstItems);
    TPDAUIEngineElementListBox::TListBoxItem* row = l ? l->SelectedItem() : nullptr;
    // With no row selected the menu is for the owner itself.
    TElementoGPS* e = row ? static_cast<TElementoGPS*>(row->userData) : owner;
    if (!e) return;
    if (ServiciosArbol().selecciona) ServiciosArbol().selecciona(app, e);
    // Held in a member, so the vector outlives this call while the menu is open.
    commands = std::make_unique<TVectorComandas>();
    if (ServiciosArbol().contextMenuLista) ServiciosArbol().contextMenuLista(app, *commands, menuKind, e);
    auto* menu = dynamic_cast<TPDAUIEngineElementMenu*>(ctmContextMenu);
    if (!menu) return;
    menu->RemoveAllChildren();
    const int n = app.FillMenuElement(menu, nullptr, *commands, 0, "menuItemClicked", 0, 0, 0, 0, true);
    if (n > 0) menu->ShowAt(x, y, menu->onHideCommand.c_str());
}

void TPageListas::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load" || n == "messageBoxEmptyListEnd") return;
    auto* l = dynamic_cast<TPDAUIEngineElementListBox*>(lstItems);
    if (n == "listBoxElementSelected") {
        TPDAUIEngineElementListBox::TListBoxItem* row = l ? l->SelectedItem() : nullptr;
        // Navigating, or having no selected row, turns the click into a menu request at the same
        // position. In the choosing modes, 1 to 3, the row's element is the answer and the page
        // ends.
        if (!row || listMode == kNavegar) {
            TPDAUIEngineCommand c(this, "showContextMenu", command.x, command.y);
            OnCommand(c);
        } else if (listMode >= kPrimerModoElegir && listMode <= kUltimoModoElegir) {
            End(1, static_cast<TElementoGPS*>(row->userData), 1);
        }
        return;
    }
    if (n == "showContextMenu") {
        ShowContextMenu(command.x, command.y);
        return;
    }
    if (n == "menuItemClicked") {
        auto* mi = dynamic_cast<TPDAUIEngineElementMenuItem*>(command.sender);
        const TItemComanda* e = mi ? mi->GetCommandItem() : nullptr;
        if (!e) return;
        TPDAUIEngineCommand reply(this, "menuItemClickedEnd", mi);
        // The id travels in x, where menuItemClickedEnd reads it to decide whether the page
        // closes.
        reply.x = e->command;
        app.ExecuteCommandById(e->command, &reply, -1.0, e->param.c_str());
        return;
    }
    if (n == "menuItemClickedEnd") {
        if (command.result == 0) return;
        // The command may have deleted the owner: the page then answers and goes without touching it.
        if (!owner || (ServiciosArbol().existe && !ServiciosArbol().existe(app, owner))) {
            // Cleared first, so that End hands null to the service and not a pointer to a deleted
            // element.
            owner = nullptr;
            End(0, nullptr, 0);
            return;
        }
        // A command that closes the menu ends the page with no element chosen; after the others
        // the page stays and its rows are read again.
        if (ComandaCierraMenu(command.x)) {
            End(0, nullptr, 1);
        } else {
            BuildList();
        }
        return;
    }
    if (n == "orvanEngine_datosModificados") {
        if (owner && ServiciosArbol().existe && !ServiciosArbol().existe(app, owner)) {
            owner = nullptr;
            End(0, nullptr, 0);
            return;
        }
        // Taken before the rebuild, which empties the list, and put back after it so the view
        // stays where the user left it.
        const float scroll = l ? l->scrollBar.position : 0.0f;
        BuildList();
        if (l) l->scrollBar.position = scroll;
        return;
    }
    if (n == "cancel") {
        End(0, nullptr, 0);
        return;
    }
    // Commands not handled above, such as scrollUp and scrollDown, go to the shared dialog
    // handler.
    OnCommandDialogo(*this, boxBody, command);
}
