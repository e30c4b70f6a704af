// The bottom-button menu page (see page_bottom_menu.h).
//
// Page cut: with I items per page and N entries (hidden ones included), one page when N <= I; else every
// page holds I - 1 entries and the next-page button in its last cell: ceil(N / (I - 1)) pages.
#include "app/pages/menus/page_bottom_menu.h"

#include <algorithm>

#include "app/application/sarvik_app.h"
#include "app/elements/button.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/pages/menus/menu_services.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/box.h"
#include "base/program_language.h"
#include "model/commands/command_catalogue.h"
#include "model/commands/commands.h"
#include "model/interfaces/dispatch_numbers.h"
#include "settings/config.h"
#include "viewer/viewer_callbacks.h"

namespace {

// Shows a command list as pages of item boxes, with a bottom row of buttons that switch between
// top-level entries. Load builds the row and presses its second button; a press goes through
// BottomChosen to EntryChosen, and Fill draws the current page of a list. The stacks lists, titles
// and entries hold the way down to the list on show, whose last element is what gets redrawn.
// After a command has run, CommandDone closes the page, reloads it or refills it in place. Boxes
// are tied to entries of the command lists, so those ties are dropped before the boxes are
// removed.
constexpr char kPaginaPageBottomMenu[] = "pageMenuTalvex";
constexpr char kTextoSiguiente[] = "{B9}";
constexpr char kPrefijoIcono[] = "pageMenuIcon";
constexpr char kVistaOculta[] = "hidden";
constexpr char kParamMenusRuta[] = "Windows|WindowsMenus_Rtng";
// Fill looks at no more than this many titles when it picks the heading.
constexpr size_t kNivelesTitulo = 6;

// Gives null for a null element and for one that is not a box, so callers test the result.
TPDAUIEngineElementBox* CajaBottomMenu(TPDAUIEngineElement* e) {
    return dynamic_cast<TPDAUIEngineElementBox*>(e);
}

// An entry's own icon wins; otherwise the name is built from the command number, so command 12
// gives "pageMenuIcon12".
DString NombreIcono(const TItemComanda& e) {
    if (!e.icon.IsEmpty()) return e.icon;
    DString n(kPrefijoIcono);
    n << e.command;
    return n;
}

// Buttons keep their pressed look in held, other elements in pressed. Null is ignored.
void Pulsado(TPDAUIEngineElement* e, bool on) {
    if (auto* b = dynamic_cast<TPDAUIEngineElementButton*>(e))
        b->held = on ? 1 : 0;
    else if (e)
        e->pressed = on ? 1 : 0;
}

} // namespace

int TPageMenuTalvex::PageCountAll(int entries, int perPage) {
    return PageCount(entries, perPage);
}

TPageMenuTalvex::TPageMenuTalvex(TSarvikApp& app, int kind) : TPageMenu(app, kind, kPaginaPageBottomMenu) {}

TPageMenuTalvex::~TPageMenuTalvex() = default;

// Kind -1 means the main list itself. Any other kind selects the submenu of the first main entry
// with that command; if there is none, the main list is used. The result is null only when there
// is no main list, and the submenu stays owned by its entry.
TVectorComandas* TPageMenuTalvex::StartList() const {
    TVectorComandas* principal = ServiciosMenus().listaPrincipal(app);
    if (kind == -1 || !principal) return principal;
    for (int i = 0; i < principal->Count(); ++i) {
        const TItemComanda& e = (*principal)[i];
        if (e.command == kind && e.submenu) return e.submenu.get();
    }
    return principal;
}

bool TPageMenuTalvex::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                           const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    // Emptied before the page is loaded, because the boxes it refers to belong to the previous
    // load.
    boxEntries.clear();
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageBottomMenu);
    Enlaza({
        {"lblTitle", lblTitle},
        {"boxMenuItems", boxMenuItems},
        {"boxMenuItemTemplate", boxMenuItemTemplate},
        {"btnMenuItemNextTemplate", btnMenuItemNextTemplate},
        {"btnMenuItemBottomTemplate", btnMenuItemBottomTemplate},
        {"boxButtons", boxButtons},
        {"boxBack", boxBack},
    });
    // The template stays in the page only to be cloned for each item.
    Muestra(boxMenuItemTemplate, false);
    auto* tabla = CajaBottomMenu(boxMenuItems);
    // A table of 3 rows by 4 columns gives 12 items per page; any other layout uses the default.
    itemsPerPage =
        tabla && tabla->layout == kLayoutTable ? tabla->layoutRows * tabla->layoutColumns : int(kItemsPerPageDefault);
    // A page in a longer list gives one cell to the next-page button, so a single cell would leave
    // no room for entries and make I - 1 zero.
    itemsPerPage = std::max(itemsPerPage, int(kMinItemsPerPage));
    TVectorComandas* principal = ServiciosMenus().listaPrincipal(app);
    TVectorComandas* inicio = StartList();
    // Coming back to a page already shown keeps the stacks and the page number, provided the main
    // list is still the same object; with another one the stacked pointers could refer to old
    // lists. The elements are new, so the row is rebuilt, the button named by the first title is
    // pressed again and the last list is redrawn.
    if (shown && !titles.empty() && principal == rootSeen) {
        BuildBottomRow(inicio);
        if (auto* botones = CajaBottomMenu(boxButtons)) {
            for (int i = 0; i < botones->GetChildCount(); ++i) {
                const TItemComanda* e = EntryOf(botones->ChildAt(i));
                Pulsado(botones->ChildAt(i), e && e->Nombre() == titles.front());
            }
        }
        if (!lists.empty()) Fill(lists.back(), nullptr);
        return loaded;
    }
    lists.clear();
    titles.clear();
    entries.clear();
    rootSeen = principal;
    // A negative page makes the next Fill start at the first one.
    currentPage = -1;
    BuildBottomRow(inicio);
    // Opens the second visible bottom entry through the same path as a user's press. With fewer
    // than two buttons no list is opened here.
    if (auto* botones = CajaBottomMenu(boxButtons); botones && botones->GetChildCount() >= 2) {
        TPDAUIEngineCommand c(botones->ChildAt(1), "menuItemBottomClicked");
        OnCommand(c);
    }
    return loaded;
}

void TPageMenuTalvex::BuildBottomRow(TVectorComandas* start) {
    auto* botones = CajaBottomMenu(boxButtons);
    Muestra(boxBack, false);
    if (!botones) return;
    // Must come before RemoveAllChildren, while the boxes to forget are still there.
    ForgetBoxes(botones);
    botones->RemoveAllChildren();
    for (int i = 0; start && i < start->Count(); ++i) {
        const TItemComanda& e = (*start)[i];
        // Hidden entries get no button, so a button's position may differ from its entry's index
        // in the list; use EntryOf to get from one to the other.
        if (e.view == kVistaOculta) continue;
        DString img = NombreIcono(e);
        // Suffixes add up: "pageMenuIcon12" gives "pageMenuIcon12Small", and its pressed image is
        // "pageMenuIcon12SmallPressed".
        img << "Small";
        TPDAUIEngineElement* b = btnMenuItemBottomTemplate ? btnMenuItemBottomTemplate->Clone() : nullptr;
        if (!b) break;
        b->visible = 1;
        botones->AddChild(b);
        b->image = img;
        b->imageBitmap = resources.GetBitmap(img.c_str());
        if (auto* boton = dynamic_cast<TPDAUIEngineElementButton*>(b)) {
            DString pulsada(img);
            pulsada << "Pressed";
            boton->imagePressed = pulsada;
            boton->pressedBitmap = resources.GetBitmap(pulsada.c_str());
        }
        b->ClearSizeCache();
        Remember(b, &e);
        b->onCommand = "menuItemBottomClicked";
    }
}

void TPageMenuTalvex::BottomChosen(TPDAUIEngineElement* sender) {
    // A bottom button starts a new way down, so everything stacked under the previous one is
    // dropped before EntryChosen handles the press as an ordinary item click.
    lists.clear();
    titles.clear();
    entries.clear();
    if (auto* botones = CajaBottomMenu(boxButtons))
        for (int i = 0; i < botones->GetChildCount(); ++i)
            Pulsado(botones->ChildAt(i), botones->ChildAt(i) == sender);
    TPDAUIEngineCommand c(sender, "menuItemClicked");
    EntryChosen(c);
}

void TPageMenuTalvex::Fill(TVectorComandas* list, const TItemComanda* focus) {
    // The focus is released first because the focused element may be one of the boxes removed
    // below.
    SetFocus(nullptr, true);
    ranInPlace = false;
    const int n = list ? list->Count() : 0;
    const int I = itemsPerPage;
    pageCount = PageCountAll(n, I);
    // Also handles "showNextPage" on the last page: the number runs past the end and returns to
    // the first page.
    if (currentPage < 0 || currentPage >= pageCount) currentPage = 0;
    // With I = 6 and 13 entries there are 3 pages of up to 5 entries; page index 2 runs from 10 up
    // to min(15, 13) = 13 and shows three.
    const int desde = pageCount == 1 ? 0 : (I - 1) * currentPage;
    const int hasta = pageCount == 1 ? n : std::min(desde + I - 1, n);
    auto* items = CajaBottomMenu(boxMenuItems);
    TPDAUIEngineElement* foco = nullptr;
    ForgetBoxes(items);
    if (items) items->RemoveAllChildren();
    for (int i = desde; i < hasta && items; ++i) {
        const TItemComanda& e = (*list)[i];
        if (e.view == kVistaOculta) {
            // A hidden entry leaves an empty box, so the others keep their cells and the page
            // count, which includes it, still fits.
            items->AddChild(new TPDAUIEngineElementBox());
            continue;
        }
        const DString img = NombreIcono(e);
        DString marcada(img);
        marcada << "Checked";
        TPDAUIEngineElement* c = NewItemBox(boxMenuItemTemplate);
        if (!c) break;
        items->AddChild(c);
        FillItem(e.Nombre(), img, marcada, "menuItemClicked", &e, c);
        // Tested after FillItem, which applies the entry's state to the box, so a disabled item
        // does not take the focus.
        if (&e == focus && c->enabled) foco = c;
    }
    if (pageCount > 1 && items) {
        TPDAUIEngineElement* siguiente = btnMenuItemNextTemplate ? btnMenuItemNextTemplate->Clone() : nullptr;
        if (siguiente) {
            siguiente->visible = 1;
            siguiente->label = Traduce(*this, kTextoSiguiente);
            siguiente->label.Elimina_Caracter_Todos('&'); // the dialog button's accelerator mark
            siguiente->onCommand = "showNextPage";
            // Fills a short page with empty boxes so that the button lands in the last cell: with
            // I = 6 and three entries, two are added and the button is the sixth child.
            while (items->GetChildCount() < I - 1)
                items->AddChild(new TPDAUIEngineElementBox());
            items->AddChild(siguiente);
        }
    }
    if (lblTitle) {
        DString t;
        // Each turn overwrites t, so the deepest title within the limit remains.
        for (size_t k = 0; k < titles.size() && k < kNivelesTitulo; ++k) {
            t = titles[k];
            IdiomaGPS().Sustituye_Id_Idioma(t);
        }
        if (pageCount > 1) t << " " << (currentPage + 1) << "/" << pageCount << " ";
        lblTitle->label = t;
        lblTitle->ClearSizeCache();
    }
    // At the first level the bottom row is shown; from the second title on, the back box takes its
    // place.
    Muestra(boxButtons, titles.size() < 2);
    Muestra(boxBack, titles.size() >= 2);
    RequestRelayout();
    if (foco) {
        // The item is focused and scrolled into view only on devices without a mouse or touch
        // screen.
        if (engine && !engine->HasHardwareMouseTouchScreen()) {
            SetFocus(foco, true);
            foco->EnsureVisible(0, 0);
        } else {
            SetFocus(nullptr, true);
        }
    }
    RequestRepaint();
}

// Dresses one cloned box: label, image, state, then check marks. Parts that the template lacks are
// skipped, and a null box is ignored.
void TPageMenuTalvex::FillItem(const DString& label, const DString& image, const DString& checkedImage,
                               const char* commandName, const TItemComanda* entry, TPDAUIEngineElement* box) {
    if (!box) return;
    auto* b = CajaBottomMenu(box);
    auto busca = [&](const char* id) { return b ? b->FindElementById(id, false) : nullptr; };
    TPDAUIEngineElement* check = busca("imgImageCheck");
    TPDAUIEngineElement* uncheck = busca("imgImageUncheck");
    TPDAUIEngineElement* img = busca("imgImage");
    if (TPDAUIEngineElement* lbl = busca("lblLabel")) {
        DString t(label);
        IdiomaGPS().Sustituye_Id_Idioma(t);
        t.Sustituye('>', ' ');
        t.Saca_Espacios_AntesDespues();
        lbl->label = t;
        lbl->ClearSizeCache();
    }
    const bool offRoad = int(Config().OffRoadOnRoadMode2) == 0;
    auto pon = [&](const DString& nombre) {
        if (!img) return;
        img->image = nombre;
        img->imageBitmap = resources.GetBitmap(nombre.c_str());
        img->ClearSizeCache();
    };
    // In off-road mode the "OffRoad" variant is tried first; if it yields no bitmap, the plain
    // image is set instead.
    if (img) {
        if (offRoad) {
            DString variante(image);
            pon(variante << "OffRoad");
        }
        if (!img->imageBitmap) pon(image);
    }
    const TEstadoComandaMenu estado = MuestraEntrada(commandName, entry, box);
    const bool marcado = estado.marcado;
    if (!check || !uncheck) return;
    // Style 1 shows either the checked or the unchecked mark. If a checked picture exists, it
    // replaces the item's image when checked, and both marks are hidden in either state.
    if (estado.estilo == 1) {
        Muestra(check, marcado);
        Muestra(uncheck, !marcado);
        if (checkedImage.IsEmpty()) return;
        DString encontrada;
        // The off-road checked picture is preferred, for example "pageMenuIcon12CheckedOffRoad"
        // before "pageMenuIcon12Checked".
        if (offRoad) {
            DString v(checkedImage);
            v << "OffRoad";
            if (resources.GetBitmap(v.c_str())) encontrada = v;
        }
        if (encontrada.IsEmpty() && resources.GetBitmap(checkedImage.c_str())) encontrada = checkedImage;
        if (!encontrada.IsEmpty() && img && img->visible) {
            if (marcado) pon(encontrada);
            Muestra(check, false);
            Muestra(uncheck, false);
        }
    } else {
        // Other styles show a mark only when checked and have no unchecked mark.
        Muestra(check, marcado);
        Muestra(uncheck, false);
    }
}

// Takes the entry that ran off the stack and decides what happens to the page. An empty stack or a
// null entry ends it at once.
void TPageMenuTalvex::CommandDone(TPDAUIEngineCommand& command) {
    if (entries.empty()) return;
    const TItemComanda* e = entries.back();
    entries.pop_back();
    if (!e) return;
    const int id = e->command;
    // Worked out before any Reload, while the entry can still be read.
    const bool recarga = id == COMANDA_MODO_NOCTURNO || id == COMANDA_RESETEAR_MENUS ||
                         (id == COMANDA_CONMUTA_AJUSTE && e->param == kParamMenusRuta);
    // This command reloads the page even when its result is zero; the other reloads need a nonzero
    // result.
    if (id == COMANDA_MENU_TRACKLOG) Reload();
    if (!command.result) return;
    if (recarga) Reload();
    if (ComandaCierraMenu(id)) {
        Close(1);
        return;
    }
    if (RootChanged() || lists.empty()) return;
    // After a reload for these commands no item is focused; otherwise the focus returns to the
    // entry that ran. Fill only compares this pointer with entry addresses and does not read
    // through it.
    Fill(lists.back(), recarga ? nullptr : e);
    // Set after Fill, which clears it.
    ranInPlace = true;
}

void TPageMenuTalvex::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "menuItemBottomClicked") {
        if (command.sender) BottomChosen(command.sender);
        return;
    }
    if (n == "showNextPage") {
        // May go past the last page; Fill brings it back to the first.
        ++currentPage;
        if (!lists.empty()) Fill(lists.back(), nullptr);
        return;
    }
    if (n == "orvanEngine_datosModificados" && RootChanged()) {
        // The command files were read again: a fresh first load on the new lists.
        shown = 0;
        // Load tests shown, so while it is zero the stacks are rebuilt instead of restored.
        Reload();
        shown = 1;
        return;
    }
    if (n == "pageSizeChanged") {
        // Marked as not handled and returned here, so TPageMenu does not see it.
        command.handled = 0;
        return;
    }
    TPageMenu::OnCommand(command);
}
