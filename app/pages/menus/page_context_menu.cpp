// The context menu page and the frame it shares with the tools menu (see page_context_menu.h).
#include "app/pages/menus/page_context_menu.h"

#include "app/application/sarvik_app.h"
#include "app/elements/list_box.h"
#include "app/elements/menu.h"
#include "app/elements/slider_box.h"
#include "app/elements/text_box.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/pages/menus/menu_services.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/box.h"
#include "base/program_language.h"
#include "model/commands/commands.h"
#include "model/interfaces/dispatch_numbers.h"
#include "viewer/viewer_callbacks.h"

namespace {

// Turns a flat command list into a popup of at most two levels. Load fills the list for a text
// box, the map or a data field, the application makes menu items of it, and FillList gives each
// shown item a row whose userData points back at the item. A choice follows that pointer to Click,
// comes back to OnCommand as an item command, is run there, and its answer ends in Reply. The
// slider box index is the one record of which level is showing. Rows borrow the items, so they are
// good just as long as the menu element keeps its children.
constexpr char kPaginaPageContextMenu[] = "pageContextMenu";
constexpr char kComandaItems[] = "toolsMenuItemClicked";
// OnCommand has no branch for this name: the answer falls through to its last line, and Reply
// knows it by its target.
constexpr char kRespuesta[] = "toolsMenuItemClickedEnd";
// A selection or clipboard text shorter than this many characters is not worth copying or pasting.
constexpr int kMinimoCaracteres = 2;
constexpr int kTeclaArribaContextMenu = 38, kTeclaAbajoContextMenu = 40;
// The skin's small menu icon of a command: the prefix, the command's number and the suffix.
constexpr char kPrefijoIconoComanda[] = "pageMenuIcon";
constexpr char kSufijoIconoFila[] = "Small";
constexpr char kLogSalida[] = "----> SHUTDOWN TPageContextMenu::OnLoad";

// Characters (code points) of a UTF-8 text.
int Caracteres(const DString& s) {
    int n = 0;
    // Continuation bytes have the form 10xxxxxx and are skipped, so each character counts once, at
    // its first byte. For the two bytes C3 B1, C3 & C0 is C0 and counts, B1 & C0 is 80 and does
    // not: one character. A null or empty text gives 0.
    for (const char* p = s.c_str(); p && *p; ++p)
        n += (static_cast<unsigned char>(*p) & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

TPDAUIEngineElementListBox* Lista(TPDAUIEngineElement* e) {
    return dynamic_cast<TPDAUIEngineElementListBox*>(e);
}

} // namespace

// ---- The frame

TPageMenuFilas::TPageMenuFilas(TSarvikApp& app, const char* pageName)
    : TPaginaDialogo(pageName), app(app), menu(std::make_unique<TPDAUIEngineElementMenu>()),
      commands(std::make_unique<TVectorComandas>()) {}

// The rows only point at the menu's items; the list boxes go with the page's tree.
TPageMenuFilas::~TPageMenuFilas() = default;

// The page file comes first because the menu element is then loaded with this page as its page and
// parent. The result tells of the page file alone.
bool TPageMenuFilas::LoadFrame(TPDAUIEngine* newEngine, TPDAUIEngineElement* newParent, const char* pageFile) {
    const bool loaded = LoadPage(newEngine, newParent, pageFile);
    menu->Load(newEngine, this, this);
    // Load appends to this list, so a second load without this would show every entry twice.
    commands->Vacia();
    // The list's name is the menu's title: a list filled for another element must not lend it its name.
    commands->nombre = "";
    return loaded;
}

// The tools go into usercontrolBottomBar, which is bound by the first call, so the two calls
// cannot change places. The scroll buttons exist after this and not before.
void TPageMenuFilas::LookUp() {
    Enlaza({
        {"lblElementTitle", lblElementTitle},
        {"slbSliderBox", slbSliderBox},
        {"boxItems", boxItems},
        {"boxSubItems", boxSubItems},
        {"boxSubItemsTitle", boxSubItemsTitle},
        {"lstItems", lstItems},
        {"lstSubItems", lstSubItems},
        {"lblSubItemsTitle", lblSubItemsTitle},
        {"imgSubItemsTitle", imgSubItemsTitle},
        {"usercontrolBottomBar", usercontrolBottomBar},
        {"boxHead", boxHead},
    });
    AnyadeHerramientas(
        {
            {nullptr, "{B1}", "cancel", "commonGoBack"},
            {&btnScrollUp, "", "scrollUp", "commonScrollUp"},
            {&btnScrollDown, "", "scrollDown", "commonScrollDown"},
        },
        usercontrolBottomBar);
}

// Reads menu->label and the menu's items, so both must be in place before the call. An empty title
// hides the whole head instead of leaving a blank strip.
void TPageMenuFilas::ShowMain() {
    DString titulo(menu->label);
    IdiomaGPS().Sustituye_Id_Idioma(titulo);
    if (lblElementTitle) lblElementTitle->label = titulo;
    Muestra(boxHead, !titulo.IsEmpty());
    FillList(lstItems, menu.get(), allRowsVisible);
    // Card() reads this index, so a rebuild made while the submenu was open must set it back, or
    // choices would be looked up in lstSubItems.
    if (auto* s = dynamic_cast<TPDAUIEngineElementSliderBox*>(slbSliderBox)) s->SetSelectedIndex(0);
    if (auto* t = dynamic_cast<TPDAUIEngineElementBox*>(boxSubItemsTitle); t && engine && engine->skin.rtl)
        t->layout = kLayoutHorizontalInverted;
    Relayout();
}

// A submenu without items counts as none, so such a row runs its command instead of opening an
// empty card.
bool TPageMenuFilas::HasSubmenu(TPDAUIEngineElement* item) {
    auto* mi = dynamic_cast<TPDAUIEngineElementMenuItem*>(item);
    TPDAUIEngineElementMenu* sub = mi ? mi->SubMenu() : nullptr;
    return sub && sub->GetChildCount() > 0;
}

// Makes rows from two kinds of items: those with a command entry, whose state comes from the
// application, and those without one but with a command name, whose state is their own. Anything
// else gets no row. A null source leaves the list empty.
void TPageMenuFilas::FillList(TPDAUIEngineElement* list, TPDAUIEngineElement* source, bool allVisible) {
    auto* lista = Lista(list);
    auto* origen = dynamic_cast<TPDAUIEngineElementBox*>(source);
    if (!lista) return;
    lista->items.Vacia(true);
    // An index kept from the old rows would select an unrelated new one.
    lista->selectedIndex = -1;
    for (int i = 0; origen && i < origen->GetChildCount(); ++i) {
        TPDAUIEngineElement* c = origen->ChildAt(i);
        auto* mi = dynamic_cast<TPDAUIEngineElementMenuItem*>(c);
        const TItemComanda* e = mi ? mi->GetCommandItem() : nullptr;
        // A separator fails this test, and the other branch wants an item without an entry, so
        // separators never become rows.
        if (e && e->command != COMANDA_SEPARADOR) {
            auto fila = std::make_unique<TPDAUIEngineElementListBox::TListBoxItem>();
            DString texto(e->Nombre());
            IdiomaGPS().Sustituye_Id_Idioma(texto);
            texto.Elimina_Umpersand();
            texto.Primera_Letra_Mayusculas();
            fila->label = texto;
            // Stored as TPDAUIEngineElement*, the very type SelectedItem casts back to. The list
            // does not own the item.
            fila->userData = c;
            fila->image = mi->imageBitmap ? mi->imageBitmap : IconoComanda(*e);
            const TEstadoComandaMenu estado = EstadoComandaMenu(app, *e, false);
            bool visible = estado.visible;
            fila->checked = estado.marcado;
            fila->showCheckBox = estado.estilo != 0;
            fila->enabled = estado.enabled;
            // An element's own menu takes its state from the entry instead of the engine. With one
            // character on the clipboard Load sets habilitado to false for paste, and the row is
            // shown greyed out instead of being dropped.
            if (allVisible) {
                visible = true;
                fila->enabled = e->habilitado;
            }
            fila->hasChildren = HasSubmenu(c);
            // The list takes over a row only through release(); a row left out is deleted when
            // fila goes out of scope.
            if (visible) lista->items.Inserta(fila.release());
        } else if (!e && c && !c->onCommand.IsEmpty()) {
            auto fila = std::make_unique<TPDAUIEngineElementListBox::TListBoxItem>();
            DString texto(c->label);
            texto.Primera_Letra_Mayusculas();
            fila->label = texto;
            fila->userData = c;
            if (mi) {
                fila->checked = mi->checked != 0;
                fila->showCheckBox = mi->showcheck != 0;
            }
            fila->enabled = c->enabled != 0;
            if (c->visible) lista->items.Inserta(fila.release());
        }
    }
    lista->ClearSizeCache();
    // Selects the first enabled row, so the keyboard starts on something that can run. If no row
    // is enabled, the index stays -1 and the focus is left alone.
    if (focusToFirstVisibleElementOnLoad) {
        for (int i = 0; i < lista->items.Count(); ++i) {
            if (!lista->items[i]->enabled) continue;
            lista->selectedIndex = i;
            SetFocus(lista, true);
            break;
        }
    }
}

TDibIG* TPageMenuFilas::IconoComanda(const TItemComanda& entry) {
    // The menu items are made without images: a row shows the picture its entry names, else the small menu icon
    // of its command, as the main menu's list rows do.
    DString nombre(entry.icon);
    // For command 123 without an icon of its own this gives "pageMenuIcon123Small". A name given
    // by the entry is used as it is, without the suffix.
    if (nombre.IsEmpty()) nombre << kPrefijoIconoComanda << entry.command << kSufijoIconoFila;
    return resources.GetBitmap(nombre.c_str());
}

// Without a slider box the answer is 0, so all choices go to the main list.
int TPageMenuFilas::Card() const {
    auto* s = dynamic_cast<TPDAUIEngineElementSliderBox*>(slbSliderBox);
    return s ? s->GetSelectedIndex() : 0;
}

TPDAUIEngineElementListBox* TPageMenuFilas::CurrentList() const {
    return Lista(Card() == 1 ? lstSubItems : lstItems);
}

TPDAUIEngineElement* TPageMenuFilas::SelectedItem(TPDAUIEngineElement* list) const {
    auto* l = Lista(list);
    TPDAUIEngineElementListBox::TListBoxItem* fila = l ? l->SelectedItem() : nullptr;
    return fila ? static_cast<TPDAUIEngineElement*>(fila->userData) : nullptr;
}

// Fills the second card before sliding to it. The rows of the first card are not touched, so its
// selection is still there when BackToMain returns.
void TPageMenuFilas::OpenSubmenu(TPDAUIEngineElement* item, TPDAUIEngineElement* list) {
    auto* mi = dynamic_cast<TPDAUIEngineElementMenuItem*>(item);
    TPDAUIEngineElementMenu* sub = mi ? mi->SubMenu() : nullptr;
    if (!sub) return;
    FillList(lstSubItems, sub, allRowsVisible);
    auto* l = Lista(list);
    TPDAUIEngineElementListBox::TListBoxItem* fila = l ? l->SelectedItem() : nullptr;
    if (lblSubItemsTitle && fila) lblSubItemsTitle->label = fila->label;
    if (imgSubItemsTitle && fila) {
        imgSubItemsTitle->imageBitmap = fila->image;
        imgSubItemsTitle->ClearSizeCache();
    }
    // OnCommand calls this on card 0, so one step leads to card 1, the index that CurrentList and
    // OnCommand take for the submenu.
    if (auto* s = dynamic_cast<TPDAUIEngineElementSliderBox*>(slbSliderBox)) s->ShowNext();
    SetFocus(lstSubItems, true);
    Relayout();
}

void TPageMenuFilas::Click(TPDAUIEngineElement* item) {
    if (!item || !item->enabled) return;
    // The local copy keeps the name valid while the command is handled, whatever the handlers do
    // to the item.
    const DString nombre(item->onCommand);
    item->RaiseCommand(nombre.c_str(), 0, 0, false, 0);
}

void TPageMenuFilas::BackToMain() {
    if (auto* s = dynamic_cast<TPDAUIEngineElementSliderBox*>(slbSliderBox)) s->ShowPrevious();
    SetFocus(lstItems, true);
    Relayout();
    RequestRepaint();
}

// The mark is set before the call, and a handler that does not know the command clears it, as
// Reply does for a command without a target. Still set afterwards means the parent took it.
bool TPageMenuFilas::ToParent(TPDAUIEngineCommand& command) {
    if (!parent) return false;
    command.handled = 1;
    parent->OnCommand(command);
    return command.handled != 0;
}

// The last stop for names OnCommand does not know. Without a target the command is not this page's
// and is given back unhandled. With one, a non-zero result closes the page, and the answer goes on
// to the page beneath whatever the result.
void TPageMenuFilas::Reply(TPDAUIEngineCommand& command) {
    if (!command.target) {
        command.handled = 0;
        return;
    }
    if (command.result) {
        auto* mi = dynamic_cast<TPDAUIEngineElementMenuItem*>(command.target);
        const TItemComanda* e = mi ? mi->GetCommandItem() : nullptr;
        // Quitting stops the real-time work and logs before the engine is told to quit. The
        // shutingDown test keeps a second answer from starting it again.
        if (engine && !engine->shutingDown && e && e->command == COMANDA_SALIR) {
            app.StopRealTime();
            app.engineInterface.RegistraGPS2(kLogSalida, true);
            engine->Quit();
        }
        Close(1);
    }
    if (engine && engine->pages.Count() > 1) {
        // The page under the top one. In a stack of map, menu and a third page, Count() is 3 and
        // index 1 is this menu itself; the test below then stops the call, which would otherwise
        // come back here without end.
        TPDAUIEngineElementPage* debajo = engine->pages[engine->pages.Count() - 2];
        if (debajo != this) debajo->OnCommand(command);
    }
    command.handled = 1;
}

// The buttons are set at each paint because the current card, and with it the scroll bar to
// follow, can change between two paints. Hidden buttons are left alone.
void TPageMenuFilas::Paint(IDC& dc, int x, int y) {
    TPDAUIEngineElementListBox* l = CurrentList();
    if (btnScrollUp && btnScrollUp->visible)
        UpdateScrollButtons(btnScrollUp, btnScrollDown, l ? &l->scrollBar : nullptr);
    TPDAUIEngineElementPage::Paint(dc, x, y);
}

// The arrow keys reach the list even when another element has the focus; with no list they go the
// normal way.
void TPageMenuFilas::OnKeyDown(int key, bool& handled, bool& suppressed) {
    if (key == kTeclaArribaContextMenu || key == kTeclaAbajoContextMenu) {
        if (TPDAUIEngineElementListBox* l = CurrentList()) {
            l->OnKeyDown(key, handled, suppressed);
            return;
        }
    }
    TPDAUIEngineElementPage::OnKeyDown(key, handled, suppressed);
}

// The rows go before the menu items because their userData points at them. A page that must keep
// its items after this sets clearMenuOnDetach to false.
void TPageMenuFilas::Detach() {
    for (TPDAUIEngineElement* l : {lstItems, lstSubItems})
        if (auto* b = Lista(l)) b->items.Vacia(true);
    if (clearMenuOnDetach && menu) menu->RemoveAllChildren();
    TPDAUIEngineElementPage::Detach();
}

void TPageMenuFilas::Relayout() {
    ReglaPopup(*this, btnScrollUp, btnScrollDown);
}

// ---- The context menu

TPageContextMenu::TPageContextMenu(TSarvikApp& app, uint32_t flags, int field, int number)
    : TPageMenuFilas(app, kPaginaPageContextMenu), flags(flags), field(field), number(number) {}

TPageContextMenu::TPageContextMenu(TSarvikApp& app, TPDAUIEngineElement* element)
    : TPageMenuFilas(app, kPaginaPageContextMenu), target(element) {}

TPageContextMenu::~TPageContextMenu() = default;

bool TPageContextMenu::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                            const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // A call with a node or a stream is plain element loading and builds no menu.
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadFrame(newEngine, newParent, kPaginaPageContextMenu);
    DString comanda;
    allRowsVisible = false;
    // Tested before the field and number: an element's menu keeps field -1 and number 0, which the
    // next branch would take for the map's menu.
    if (target) {
        allRowsVisible = true;
        if (auto* texto = dynamic_cast<TPDAUIEngineElementTextBox*>(target)) {
            const DString portapapeles = engine ? engine->GetClipboardText() : DString();
            commands->Anyade_Comanda(COMANDA_COPIAR_TEXTO).habilitado =
                Caracteres(texto->GetSelectedText()) >= kMinimoCaracteres;
            commands->Anyade_Comanda(COMANDA_PEGAR).habilitado = Caracteres(portapapeles) >= kMinimoCaracteres;
        }
    } else if (field == -1 && number == 0) {
        // Must come before the next line, which reads the selection to build the menu for.
        if (flags & MENU_CENTRADO) ServiciosMenus().quitaSeleccion(app);
        ServiciosMenus().contextMenuMapa(app, *commands, flags, ServiciosMenus().seleccionado(app));
        comanda = kComandaItems;
    } else {
        ServiciosMenus().contextMenuPolivData(app, *commands, field);
        // Runs backwards because removing an entry moves the later ones down. With entries 3 and 4
        // both to go, a forward run would remove 3, find the old 4 at index 3 and step past it.
        for (int i = commands->Count() - 1; i >= 0; --i)
            if ((*commands)[i].command == COMANDA_CAMPO_MENU_240 ||
                (*commands)[i].command == COMANDA_EDITOR_PAGINAS_DATOS)
                commands->Elimina(i);
        comanda = kComandaItems;
    }
    // A rebuild (rotation, skin) asks the engine again: the items of the last load go.
    menu->RemoveAllChildren();
    app.FillMenuElement(menu.get(), nullptr, *commands, 0, comanda.c_str(), 0, field, 0, flags, false);
    // The engine names the list after the element or the data field the menu is for; that is the title.
    menu->label = commands->nombre.c_str();
    // Closing does not end the load: the steps below still run, and must work with a menu that has
    // no items.
    if (commands->Vacio()) Close(0);
    LookUp();
    // Possible only after LookUp has made the buttons. Paint does not touch them while they are
    // hidden.
    Muestra(btnScrollUp, false);
    Muestra(btnScrollDown, false);
    ShowMain();
    return loaded;
}

// The same row command means different things by card: card 0 may open a submenu or serve a text
// box, card 1 just runs its item.
void TPageContextMenu::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") {
        Relayout();
        return;
    }
    if (n == "menuItemClicked") {
        if (Card() == 0) {
            TPDAUIEngineElement* c = SelectedItem(lstItems);
            if (!c) return;
            if (HasSubmenu(c)) {
                OpenSubmenu(c, lstItems);
                return;
            }
            auto* mi = dynamic_cast<TPDAUIEngineElementMenuItem*>(c);
            const TItemComanda* e = mi ? mi->GetCommandItem() : nullptr;
            // Copy and paste act on the text box directly and do not go through
            // ExecuteCommandById. The page closes even when neither applies.
            if (target) {
                auto* texto = dynamic_cast<TPDAUIEngineElementTextBox*>(target);
                if (texto && e && e->command == COMANDA_COPIAR_TEXTO) texto->Copy();
                if (texto && e && e->command == COMANDA_PEGAR) texto->Paste();
                Close(1);
                return;
            }
            // Set before Click, because the item command raised by it passes mi->value1 on to
            // ExecuteCommandById.
            if (mi && e && e->command == COMANDA_CAMPO_CAMBIAR) mi->value1 = number;
            Click(c);
            Close(1);
            return;
        }
        TPDAUIEngineElement* c = SelectedItem(lstSubItems);
        // There are two cards and no third, so a row with a deeper submenu is ignored.
        if (!c || HasSubmenu(c)) return;
        // Hides the page before the command runs, since Close comes only after Click.
        visible = 0;
        Click(c);
        Close(1);
        return;
    }
    if (n == kComandaItems) {
        // A parent that takes the command runs it itself; going on would run it twice.
        if (ToParent(command)) return;
        auto* mi = dynamic_cast<TPDAUIEngineElementMenuItem*>(command.sender);
        const TItemComanda* e = mi ? mi->GetCommandItem() : nullptr;
        if (!e) return;
        TPDAUIEngineCommand reply(this, kRespuesta);
        // Without this mark Reply would hand the answer back as unhandled, and neither the quit
        // step nor the closing would happen.
        reply.target = mi;
        app.ExecuteCommandById(e->command, &reply, -1.0, e->param.c_str(), mi->value1, mi->value2, nullptr, mi->value3);
        return;
    }
    // Swallowed on purpose: the rows keep the state they were loaded with, and the notice does not
    // reach Reply.
    if (n == "orvanEngine_datosModificados") return;
    if (EsComandaScroll(n)) {
        if (TPDAUIEngineElementListBox* l = CurrentList()) l->scrollBar.OnCommand(command);
        return;
    }
    if (n == "cancel") {
        // From the submenu this goes up one level; only the main card closes the page.
        if (Card() == 0)
            Close(0);
        else
            BackToMain();
        return;
    }
    if (n == "pageSizeChanged") {
        Relayout();
        return;
    }
    Reply(command);
}
