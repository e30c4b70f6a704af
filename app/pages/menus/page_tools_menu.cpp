// The tools menu page (see page_tools_menu.h).
#include "app/pages/menus/page_tools_menu.h"

#include "app/application/sarvik_app.h"
#include "app/elements/list_box.h"
#include "app/elements/menu.h"
#include "app/elements/slider_box.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/pages/menus/menu_services.h"
#include "model/commands/commands.h"
#include "viewer/viewer_callbacks.h"

namespace {

// Fills a popup with the tools listed for one object and turns the chosen row into a posted engine
// command. Load collects the commands, builds the menu from them and shows the main card.
// OnCommand then depends on the card: card 0 holds the main rows, the other card the rows of an
// opened submenu. Choosing a row clicks it before the page closes with 1; the toolsMenuItemClicked
// handler takes the entry from the sending menu item and posts it.
constexpr char kPaginaToolsMenu[] = "pageToolsMenu";
// The third layout has one page file for both menus.
constexpr char kPaginaTercera[] = "pageContextMenu";
constexpr char kComandaItemsToolsMenu[] = "toolsMenuItemClicked";

} // namespace

TPageToolsMenu::TPageToolsMenu(TSarvikApp& app, TElementoGPS* object, uint32_t flags)
    : TPageMenuFilas(app, kPaginaToolsMenu), object(object), toolFlags(flags) {
    clearMenuOnDetach = false;
}

TPageToolsMenu::~TPageToolsMenu() = default;

bool TPageToolsMenu::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                          const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadFrame(newEngine, newParent, app.newStyleSkin ? kPaginaTercera : kPaginaToolsMenu);
    ServiciosMenus().getTools(app, *commands, object, toolFlags);
    // Children the menu already has are removed first, so that it holds only rows built from this
    // command list.
    menu->RemoveAllChildren();
    app.FillMenuElement(menu.get(), nullptr, *commands, 0, kComandaItemsToolsMenu, 0, 0, 0, toolFlags, false);
    // An empty list closes the page with 0, but Load still runs to its end and returns its usual
    // result.
    if (commands->Vacio()) Close(0);
    LookUp();
    ShowMain();
    return loaded;
}

void TPageToolsMenu::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") return;
    if (n == "menuItemClicked") {
        TPDAUIEngineElement* lista = Card() == 0 ? lstItems : lstSubItems;
        TPDAUIEngineElement* c = SelectedItem(lista);
        if (!c) return;
        if (HasSubmenu(c)) {
            // Submenus go one level deep: a row with a submenu on the second card does nothing.
            if (Card() != 0) return;
            OpenSubmenu(c, lstItems);
            if (auto* s = dynamic_cast<TPDAUIEngineElementSliderBox*>(slbSliderBox)) s->SetSelectedIndex(1);
            return;
        }
        Click(c);
        Close(1);
        return;
    }
    if (n == "orvanEngine_datosModificados") return;
    if (n == kComandaItemsToolsMenu) {
        if (ToParent(command)) return;
        auto* mi = dynamic_cast<TPDAUIEngineElementMenuItem*>(command.sender);
        const TItemComanda* e = mi ? mi->GetCommandItem() : nullptr;
        if (e) app.PostEngineCommand(TCommandOrvandaladv(e->command, e->param.c_str()));
        return;
    }
    if (n == "cancel") {
        // Cancel goes back one card: from a submenu it returns to card 0, and only there does it
        // close the page.
        if (Card() == 0) {
            Close(0);
        } else {
            if (auto* s = dynamic_cast<TPDAUIEngineElementSliderBox*>(slbSliderBox)) s->SetSelectedIndex(0);
            SetFocus(lstItems, true);
            Relayout();
            RequestRepaint();
        }
        return;
    }
    if (EsComandaScroll(n)) {
        if (TPDAUIEngineElementListBox* l = CurrentList()) l->scrollBar.OnCommand(command);
        return;
    }
    Reply(command);
}
