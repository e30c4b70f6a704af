// The main menu pages (see page_main_menu.h): the walk through the command lists, the cut of a level into
// pages of a table and the item boxes cloned from the page file's templates.
//
// Page cut: with I items per page and V entries the engine reports visible, one page when V <= I; else
// every page holds I - 1 entries and the next-page icon in its last cell, so there are ceil(V / (I - 1))
// pages. A page starts at each visible entry whose ordinal is a multiple of I - 1; hidden entries between
// two starts belong to the earlier page.
//
// Separators (command 10) divide the rows of list mode, where they become a thin divider (none first, none
// twice in a row, none last); a table of icons has no rows to divide, so there they are left out and do not
// count as entries.
#include "app/pages/menus/page_main_menu.h"

#include <algorithm>

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/button.h"
#include "app/elements/separator.h"
#include "app/elements/slider_box.h"
#include "app/elements/vscrollbar.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/pages/menus/menu_services.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/core/element_factory.h"
#include "app/uiengine/element_base/box.h"
#include "app/uiengine/element_base/scroll_bar_base.h"
#include "base/program_language.h"
#include "model/commands/command_catalogue.h"
#include "model/commands/commands.h"
#include "model/interfaces/dispatch_numbers.h"
#include "settings/config.h"
#include "viewer/viewer_callbacks.h"

namespace {

// Walks a tree of command lists one level at a time. The stacks lists and titles grow together on
// the way down, while entries holds the choices that led there and, while a command runs, that
// command on top. Fill rebuilds the boxes from the top list; a tap leads through boxEntries to
// EntryChosen, which goes down or runs the command, and CommandDone takes the answer. The stacks
// point into the engine's lists, so a main list other than rootSeen makes StartAfresh drop them.
// TPageMenu3 keeps this walk and replaces the loading, the filling and the look of the boxes.
constexpr char kPaginaPageMainMenu[] = "pageMenu";
constexpr char kPagina3[] = "pageMenu3";
constexpr char kTituloMenuPageMainMenu[] = "{H163}";
constexpr char kTextoSiguienteMainMenu[] = "{B9}";
constexpr char kIconoSiguiente[] = "pageMenuIcon-2";
constexpr char kIconoSiguientePulsado[] = "pageMenuIcon-2Pressed";
constexpr char kPrefijoIconoPageMainMenu[] = "pageMenuIcon";
constexpr char kCarpetaIconos3[] = "MainMenu\\";
constexpr char kVistaOcultaMainMenu[] = "hidden";
constexpr char kVistaGrande[] = "big";
constexpr char kVistaPequena[] = "small";
constexpr char kVistaControl[] = "usercontrol";
constexpr char kParamMenusRutaMainMenu[] = "Windows|WindowsMenus_Rtng";
// Titles deeper than this many levels are not shown.
constexpr size_t kNivelesTituloMainMenu = 6;
// Keys that run the focused item.
constexpr int kTeclaIntroPageMainMenu = 13, kTeclaEspacio = 32;
// Only these skins get a focused item on a touch screen.
const char* const kSkinsConFoco[] = {"Zunda", "zunda"};
// The control page's entry is drawn in this colour on the third layout.
const TColorIG kColorControl(181, 208, 69);
// Items per page on the third layout's small table.
constexpr int kFilasPequenas = 5;
constexpr int kColumnas3 = 2;

// The label of an entry as the menu shows it: language references replaced, ">" as blanks, trimmed.
DString EtiquetaMenu(const DString& texto) {
    DString t(texto);
    IdiomaGPS().Sustituye_Id_Idioma(t);
    // Fill joins the levels of a title with " > ", so the same sign inside a label would read as
    // one more level.
    t.Sustituye('>', ' ');
    t.Saca_Espacios_AntesDespues();
    return t;
}

DString NombreIconoMainMenu(const TItemComanda& e) {
    if (!e.icon.IsEmpty()) return e.icon;
    DString n(kPrefijoIconoPageMainMenu);
    n << e.command;
    return n;
}

bool EsSeparadorMenu(const TPDAUIEngineElement* e) {
    return dynamic_cast<const TPDAUIEngineElementSeparator*>(e) != nullptr;
}

// Whether an entry other than a separator follows from index i on.
bool QuedaEntrada(const TVectorComandas& list, int i) {
    for (; i < list.Count(); ++i)
        if (list[i].command != COMANDA_SEPARADOR) return true;
    return false;
}

TPDAUIEngineElementBox* CajaPageMainMenu(TPDAUIEngineElement* e) {
    return dynamic_cast<TPDAUIEngineElementBox*>(e);
}

// The name is kept beside the bitmap because ShowItemEnabled builds the name of the disabled
// picture from it. An empty name clears the picture.
void PonImagen(TPDAUIEngineElementPage& page, TPDAUIEngineElement* img, const DString& name) {
    if (!img) return;
    img->image = name;
    img->imageBitmap = name.IsEmpty() ? nullptr : page.resources.GetBitmap(name.c_str());
    img->ClearSizeCache();
}

// Buttons keep their pressed look in held, other elements in pressed, so the type decides which
// field is set.
void PulsadoMainMenu(TPDAUIEngineElement* e, bool on) {
    if (!e) return;
    if (auto* b = dynamic_cast<TPDAUIEngineElementButton*>(e))
        b->held = on ? 1 : 0;
    else
        e->pressed = on ? 1 : 0;
}

// The background that paints nothing.
void SinFondo(TPDAUIEngineElement* e) {
    if (!e) return;
    for (int s = 0; s < kStateCount; ++s) {
        e->background[s] = TPDAUIEngineBackground();
        e->background[s].kind = kBackgroundNone;
    }
}

} // namespace

// Example with 6 items per page: 6 entries fit on one page, as no next-page icon is needed. With
// 13 entries each page holds 5, and (13 + 4) / 5 gives 3 pages of 5, 5 and 3.
int TPageMenu::PageCount(int visible, int perPage) {
    // The result is divided by perPage - 1, so too small a table must be raised to the minimum
    // first.
    perPage = std::max(perPage, int(kMinItemsPerPage));
    if (visible <= perPage) return 1;
    return (visible + perPage - 2) / (perPage - 1);
}

TPageMenu::TPageMenu(TSarvikApp& app, int kind) : TPageMenu(app, kind, kPaginaPageMainMenu) {}

TPageMenu::TPageMenu(TSarvikApp& app, int kind, const char* pageName)
    : TPaginaDialogo(pageName), app(app), kind(kind) {}

TPageMenu::~TPageMenu() = default;

// Null both for a box that was never remembered and for one without an entry, such as the
// next-page icon.
const TItemComanda* TPageMenu::EntryOf(const TPDAUIEngineElement* box) const {
    auto it = boxEntries.find(box);
    return it == boxEntries.end() ? nullptr : it->second;
}

// Must run before the children are removed: the map is keyed by address, and a new box could be
// given the address of an old one and find its entry. It looks at direct children only.
void TPageMenu::ForgetBoxes(TPDAUIEngineElement* container) {
    auto* c = CajaPageMainMenu(container);
    if (!c) return;
    for (int i = 0; i < c->GetChildCount(); ++i)
        boxEntries.erase(c->ChildAt(i));
}

// Compares pointers, not contents: it answers whether the lists were replaced, not whether an
// entry changed its state.
bool TPageMenu::RootChanged() const {
    return ServiciosMenus().listaPrincipal(app) != rootSeen;
}

// A command whose state query fails counts as visible.
bool TPageMenu::EngineVisible(const TItemComanda& e) const {
    TCommandOrvandaladv q(e.command, e.param.c_str());
    int tipo = 0, valor = 0;
    bool visible = true, enabled = true;
    if (!app.QueryCommandState(q, tipo, valor, visible, enabled)) return true;
    return visible;
}

// The listed skins always allow a focused item; all others allow it only when neither touch screen
// test holds.
bool TPageMenu::FocusAllowed() const {
    if (!engine) return false;
    for (const char* s : kSkinsConFoco)
        if (engine->skin.title == s) return true;
    return !(engine->HasHardwareMouseTouchScreen() || engine->HasHardwareMouseTouchScreenDouble());
}

// Where focus is not allowed this clears it instead of leaving the old one. A hidden element
// passes it on to the next.
void TPageMenu::Focus(TPDAUIEngineElement* e) {
    if (!e) return;
    if (!FocusAllowed()) {
        SetFocus(nullptr, true);
        return;
    }
    if (e->visible) {
        SetFocus(e, true);
        e->EnsureVisible(0, 0);
    } else {
        FocusNext();
    }
}

TPDAUIEngineElement* TPageMenu::NewItemBox(TPDAUIEngineElement* templ) {
    if (!templ) return nullptr;
    TPDAUIEngineElement* c = templ->Clone();
    // Load hides the templates, so the clone is switched on by hand. It belongs to the caller
    // until it is added to a container.
    if (c) c->visible = 1;
    return c;
}

bool TPageMenu::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                     const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    // The keys are addresses of boxes from the earlier load, which LoadPage replaces.
    boxEntries.clear();
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageMainMenu);
    Enlaza({
        {"lblTitle", lblTitle},
        {"boxCaption", boxCaption},
        {"boxHeader", boxHeader},
        {"boxHeaderBackgroundOn", boxHeaderBackgroundOn},
        {"boxHeaderBackgroundOff", boxHeaderBackgroundOff},
        {"boxHeaderBackground", boxHeaderBackground},
        {"btnOnRoad", btnOnRoad},
        {"btnOffRoad", btnOffRoad},
        {"btnQuit", btnQuit},
        {"boxMenuItems", boxMenuItems},
        {"boxMenuItemTemplate", boxMenuItemTemplate},
        {"boxMenuItemMainTemplate", boxMenuItemMainTemplate},
        {"boxSubMenuItemTemplate", boxSubMenuItemTemplate},
        {"btnCancel", btnCancel},
        {"btnMap", btnMap},
        {"boxButtons", boxButtons},
        {"sliderMenu", sliderMenu},
        {"boxSubMenuItems", boxSubMenuItems},
    });
    Muestra(boxMenuItemTemplate, false);
    Muestra(boxMenuItemMainTemplate, false);
    auto* tabla = CajaPageMainMenu(boxMenuItems);
    // A table of 3 rows and 4 columns gives 12 items. A table with no rows or columns gives 0,
    // which the next line raises to the minimum, so the page cut never divides by zero or less.
    itemsPerPage =
        tabla && tabla->layout == kLayoutTable ? tabla->layoutRows * tabla->layoutColumns : int(kItemsPerPageDefault);
    itemsPerPage = std::max(itemsPerPage, int(kMinItemsPerPage));
    listSubmenus = int(Config().WindowsMenus) == 1;
    ShowMainList();
    if (bool(Config().UIPageMenuHideExitButton)) Muestra(btnQuit, false);
    return loaded;
}

// A reload with the same main list keeps the level and the page the user was on. With a new list,
// or on first showing, the walk starts over.
void TPageMenu::ShowMainList() {
    TVectorComandas* principal = ServiciosMenus().listaPrincipal(app);
    if (shown && !lists.empty() && principal == rootSeen) {
        Fill(lists.back(), nullptr);
        return;
    }
    // The template is changed before StartAfresh, because the boxes are cloned from it and would
    // not pick up a later change.
    if (engine && engine->skin.width == 240 && engine->skin.height == 240 &&
        std::string(engine->skin.name.c_str()).find("morlecca") != std::string::npos) {
        if (auto* t = CajaPageMainMenu(boxMenuItemTemplate)) Muestra(t->FindElementById("imgImage", false), false);
        SinFondo(boxMenuItemTemplate);
    }
    StartAfresh(principal);
}

// The stacks are emptied before anything else, since they may point into lists that are gone.
void TPageMenu::StartAfresh(TVectorComandas* principal) {
    lists.clear();
    titles.clear();
    entries.clear();
    rootSeen = principal;
    // Any value out of range will do: Fill turns it into page 0.
    currentPage = -1;
    DString titulo(kTituloMenuPageMainMenu);
    TVectorComandas* inicio = principal;
    // A kind other than -1 starts at the submenu of the entry with that command number. If there
    // is none, the main list is shown under the main title.
    if (kind != -1 && principal) {
        for (int i = 0; i < principal->Count(); ++i) {
            const TItemComanda& e = (*principal)[i];
            if (e.command == kind && e.submenu) {
                titulo = e.Nombre();
                inicio = e.submenu.get();
                break;
            }
        }
    }
    lists.push_back(inicio);
    titles.push_back(titulo);
    Fill(inicio, nullptr);
}

DString TPageMenu::Title() const {
    return lblTitle ? lblTitle->label : DString();
}

// Rebuilds the shown level in one of two ways: as scrolling rows with dividers, or as one page of
// an icon table. Title, header and road buttons follow for both. The focus goes to the box of the
// entry given, if it is on the page and enabled, else to the first box, then the next-page icon,
// then the map button.
void TPageMenu::Fill(TVectorComandas* list, const TItemComanda* focus) {
    // Dropped first, because the focused box is about to be removed.
    SetFocus(nullptr, true);
    // CommandDone sets this flag after its own Fill, so it lasts until the next rebuild and no
    // longer.
    ranInPlace = false;
    const bool atRoot = lists.size() == 1 && kind == -1;
    const int n = list ? list->Count() : 0;
    TPDAUIEngineElement* foco = nullptr;
    TPDAUIEngineElement* siguiente = nullptr;
    // The root is shown as icons whatever the setting.
    const bool modoLista = listSubmenus && lists.size() > 1;
    DString destino, encima;
    bool guardado = false;
    if (modoLista) {
        Muestra(boxMenuItemMainTemplate, false);
        Muestra(boxMenuItems, false);
        Muestra(boxSubMenuItems, true);
        auto* sub = CajaPageMainMenu(boxSubMenuItems);
        ForgetBoxes(sub);
        if (sub) sub->RemoveAllChildren();
        for (int i = 0; i < n && sub; ++i) {
            const TItemComanda& e = (*list)[i];
            if (e.command == COMANDA_SEPARADOR) {
                // A divider between two rows, never a row of its own: none first, none twice, none last.
                const int hijos = sub->GetChildCount();
                // For the entries separator, A, separator, separator, B, separator the rows are A,
                // divider, B. The first has no row before it, the third follows a divider, and
                // nothing comes after the last.
                if (hijos > 0 && !EsSeparadorMenu(sub->ChildAt(hijos - 1)) && QuedaEntrada(*list, i + 1)) {
                    auto* separador = new TPDAUIEngineElementSeparator;
                    sub->AddChild(separador);
                    separador->Load(engine, this, sub, nullptr);
                }
                continue;
            }
            const DString img = NombreIconoMainMenu(e);
            DString marcada(img);
            marcada << "Checked";
            TPDAUIEngineElement* c = NewItemBox(boxSubMenuItemTemplate);
            if (!c) break;
            sub->AddChild(c);
            FillItem(e.Nombre(), img, marcada, "menuItemClicked", &e, c);
            // Compared by address, so the entry must belong to this very list; an equal entry of
            // another list is not found.
            if (&e == focus && c->enabled) foco = c;
        }
        // A disabled first row is passed over in favour of the map button; the rows after it are
        // not tried.
        if (!foco) foco = sub && sub->GetChildCount() > 0 && sub->ChildAt(0)->enabled ? sub->ChildAt(0) : btnMap;
    } else {
        const int I = itemsPerPage;
        std::vector<bool> visibles(size_t(n), false);
        int V = 0;
        for (int i = 0; i < n; ++i) {
            // A separator divides rows of a list; a table of icons has no rows to divide, so it leaves them out.
            visibles[size_t(i)] = (*list)[i].command != COMANDA_SEPARADOR && EngineVisible((*list)[i]);
            V += visibles[size_t(i)] ? 1 : 0;
        }
        pageCount = PageCount(V, I);
        // This is also what makes the next-page icon go round: with 3 pages, going on from page 2
        // gives 3, which is out of range and becomes 0.
        if (currentPage < 0 || currentPage >= pageCount) currentPage = 0;
        std::vector<int> inicios;
        if (pageCount == 1) {
            inicios.push_back(0);
        } else {
            int ordinal = 0;
            for (int i = 0; i < n; ++i) {
                if (!visibles[size_t(i)]) continue;
                // With 4 items per page and 8 entries of which index 1 is hidden, the visible
                // ordinals 0, 3 and 6 fall on the indices 0, 4 and 7. These are the starts of the
                // 3 pages.
                if (ordinal % (I - 1) == 0) inicios.push_back(i);
                ++ordinal;
            }
        }
        // The vector has at least one start here: either 0 was pushed, or there are more visible
        // entries than fit one page. So size() - 1 cannot wrap round.
        const size_t p = std::min(size_t(currentPage), inicios.size() - 1);
        const int desde = inicios[p];
        const int hasta = p + 1 < inicios.size() ? inicios[p + 1] : n;
        Muestra(boxMenuItems, true);
        Muestra(boxSubMenuItems, false);
        // Must be taken while the old boxes still exist; it is given back at the end, once the new
        // ones are laid out.
        SaveElementState(destino, encima);
        guardado = true;
        auto* items = CajaPageMainMenu(boxMenuItems);
        ForgetBoxes(items);
        if (items) items->RemoveAllChildren();
        for (int i = desde; i < hasta && items; ++i) {
            const TItemComanda& e = (*list)[i];
            if (e.view == kVistaOcultaMainMenu || e.command == COMANDA_SEPARADOR) continue;
            const DString img = NombreIconoMainMenu(e);
            DString marcada(img);
            marcada << "Checked";
            // Only the very first entry of the root gets the main template. On later pages desde
            // is above 0, so all their boxes are of the ordinary size.
            const bool principal = atRoot && i == 0;
            TPDAUIEngineElement* c = NewItemBox(principal ? boxMenuItemMainTemplate : boxMenuItemTemplate);
            if (!c) break;
            c->id = principal ? "boxMenuItemCloned-BIG" : "boxMenuItemCloned-small";
            // The index in the list makes the id the same after each rebuild, so a box can be
            // matched with its predecessor. Entry 3 gives "boxMenuItemCloned-small3".
            c->id << i;
            items->AddChild(c);
            FillItem(e.Nombre(), img, marcada, "menuItemClicked", &e, c);
            if (&e == focus && c->enabled) foco = c;
        }
        if (pageCount > 1 && items) {
            // Empty boxes push the next-page icon into the last cell, so it does not move from
            // page to page. With 6 cells and 3 entries two fillers are added, and the icon becomes
            // the sixth child.
            while (items->GetChildCount() < I - 1)
                items->AddChild(new TPDAUIEngineElementBox());
            siguiente = NewItemBox(boxMenuItemTemplate);
            if (siguiente) {
                items->AddChild(siguiente);
                DString siguienteTexto = Traduce(*this, kTextoSiguienteMainMenu);
                siguienteTexto.Elimina_Caracter_Todos('&');
                // Passed without an entry: a tap raises "showNextPage" and leaves the stacks
                // alone.
                FillItem(siguienteTexto, kIconoSiguiente, kIconoSiguientePulsado, "showNextPage", nullptr, siguiente);
            }
        }
        if (!foco) {
            if (items && items->GetChildCount() > 0 && items->ChildAt(0)->enabled)
                foco = items->ChildAt(0);
            else
                foco = siguiente ? siguiente : btnMap;
        }
    }
    // Title: the levels below the main menu's own title (kind -1) or from the start level, then the page.
    if (lblTitle) {
        DString t;
        // Level 0 of the main menu is left out of the title. With the titles main, A and B this
        // gives "A > B", and on the second of three pages " 2/3 " is added.
        const size_t desde = kind == -1 ? 1 : 0;
        for (size_t k = desde; k < titles.size() && k < kNivelesTituloMainMenu; ++k) {
            if (k > desde) t << " > ";
            t << EtiquetaMenu(titles[k]);
        }
        if (!modoLista && pageCount > 1) t << " " << (currentPage + 1) << "/" << pageCount << " ";
        lblTitle->label = t;
        lblTitle->ClearSizeCache();
    }
    // Header: the road buttons at the root of the main menu; the caption and back button elsewhere.
    if (atRoot) {
        Muestra(boxHeader, true);
        Muestra(boxCaption, false);
        Muestra(btnCancel, false);
        // The on-road side is enabled only if there are maps for it; the off-road side always is.
        // The buttons take over the state of their backgrounds.
        if (boxHeaderBackgroundOn) boxHeaderBackgroundOn->enabled = ServiciosMenus().hayMapasRutablesOnRoad(app);
        if (boxHeaderBackgroundOff) boxHeaderBackgroundOff->enabled = 1;
        if (btnOnRoad && boxHeaderBackgroundOn) btnOnRoad->enabled = boxHeaderBackgroundOn->enabled;
        if (btnOffRoad && boxHeaderBackgroundOff) btnOffRoad->enabled = boxHeaderBackgroundOff->enabled;
    } else {
        Muestra(boxHeader, false);
        Muestra(boxCaption, true);
        Muestra(btnCancel, true);
    }
    Muestra(btnMap, kind == -1);
    const bool offRoad = int(Config().OffRoadOnRoadMode2) == 0;
    PulsadoMainMenu(btnOffRoad, offRoad);
    PulsadoMainMenu(btnOnRoad, !offRoad);
    // The button of the mode in use cannot be focused, as pressing it would change nothing; the
    // other one can.
    if (btnOffRoad) btnOffRoad->isFocusable = offRoad ? 0 : 1;
    if (btnOnRoad) btnOnRoad->isFocusable = offRoad ? 1 : 0;
    TPDAUIEngineElement* activo = offRoad ? boxHeaderBackgroundOff : boxHeaderBackgroundOn;
    // The background of the mode in use must not stay the first child, so it changes places with
    // the third. The count is tested because index 2 has to exist.
    if (auto* h = CajaPageMainMenu(boxHeader); h && activo && h->GetChildCount() >= 3 && h->ChildAt(0) == activo)
        h->children.SwapItems(0, 2);
    // The layout comes before Focus, which scrolls the box into view and needs its place.
    TPDAUIEngineElementPage::Relayout();
    if (foco) Focus(foco);
    if (guardado) RestoreElementState(destino, encima);
    RequestRepaint();
}

// The order matters: the plain picture goes in first, the entry's state decides whether a checked
// one replaces it, the 3D entry has its own variants, and ShowItemEnabled comes last because it
// builds on the picture then shown.
void TPageMenu::FillItem(const DString& label, const DString& image, const DString& checkedImage,
                         const char* commandName, const TItemComanda* entry, TPDAUIEngineElement* box) {
    if (!box) return;
    box->name = "";
    if (entry) box->name << "eBox:" << entry->GetId2();
    box->name << "-" << label;
    auto* b = CajaPageMainMenu(box);
    auto busca = [&](const char* id) { return b ? b->FindElementById(id, false) : nullptr; };
    TPDAUIEngineElement* check = busca("imgImageCheck");
    TPDAUIEngineElement* uncheck = busca("imgImageUncheck");
    TPDAUIEngineElement* img = busca("imgImage");
    if (TPDAUIEngineElement* lbl = busca("lblLabel")) {
        lbl->label = EtiquetaMenu(label);
        lbl->ClearSizeCache();
    }
    PonImagen(*this, img, image);
    const TEstadoComandaMenu estado = MuestraEntrada(commandName, entry, box);
    const bool marcado = estado.marcado;
    // An entry of this style shows exactly one of two marks, checked or unchecked. If the skin has
    // a checked picture, the picture tells the state and both marks are hidden.
    if (estado.estilo == 1) {
        Muestra(check, marcado);
        Muestra(uncheck, !marcado);
        TDibIG* bitmap = checkedImage.IsEmpty() ? nullptr : resources.GetBitmap(checkedImage.c_str());
        if (bitmap && img && img->visible) {
            if (marcado) PonImagen(*this, img, checkedImage);
            Muestra(check, false);
            Muestra(uncheck, false);
        }
    } else {
        Muestra(check, marcado);
        Muestra(uncheck, false);
    }
    if (entry && entry->command == COMANDA_VISTA_3D) {
        const int modo = app.Get3DMode();
        DString variante(image);
        // The suffix is appended to variante itself. Only one of the two tests can hold, so the
        // name never gets both.
        if (modo == 1) PonImagen(*this, img, variante << "Checked");
        if (modo == 2) PonImagen(*this, img, variante << "Checked2");
    }
    ShowItemEnabled(box);
}

void TPageMenu::ShowItemEnabled(TPDAUIEngineElement* box) {
    auto* b = CajaPageMainMenu(box);
    if (!b) return;
    TPDAUIEngineElement* lbl = b->FindElementById("lblLabel", false);
    TPDAUIEngineElement* img = b->FindElementById("imgImage", false);
    if (lbl) lbl->enabled = box->enabled;
    if (img) img->enabled = box->enabled;
    // The suffix goes on the picture shown at this moment, so "fooChecked" turns into
    // "fooCheckedDisabled". If the skin has no such bitmap, the picture stays as it is.
    if (!box->enabled && img && !img->image.IsEmpty()) {
        DString apagada(img->image);
        apagada << "Disabled";
        if (resources.GetBitmap(apagada.c_str())) PonImagen(*this, img, apagada);
    }
}

// The part of filling both layouts share: it ties the box to its entry, names the command a tap
// raises and applies the visible and enabled state.
TEstadoComandaMenu TPageMenu::MuestraEntrada(const char* commandName, const TItemComanda* entry,
                                             TPDAUIEngineElement* box) {
    Remember(box, entry);
    box->onCommand = commandName;
    box->visible = 1;
    box->isFocusable = 1;
    // A box without an entry stays visible and keeps the enabled state of its template.
    if (!entry) return {};
    const TEstadoComandaMenu estado = EstadoComandaMenu(app, *entry, entry->inverse);
    box->visible = estado.visible ? 1 : 0;
    box->enabled = estado.enabled ? 1 : 0;
    return estado;
}

void TPageMenu::OnKeyDown(int key, bool& handled, bool& suppressed) {
    if ((key == kTeclaIntroPageMainMenu || key == kTeclaEspacio) && focused && !focused->onCommand.IsEmpty()) {
        // Copied because the command may rebuild the page and remove the focused box together with
        // its own string.
        const DString nombre(focused->onCommand);
        focused->RaiseCommand(nombre.c_str(), 0, 0, true, 0);
        handled = true;
        return;
    }
    TPDAUIEngineElementPage::OnKeyDown(key, handled, suppressed);
}

void TPageMenu::EntryChosen(TPDAUIEngineCommand& command) {
    const TItemComanda* e = EntryOf(command.sender);
    if (!e) return;
    SetFocus(command.sender, true);
    // Pushed for submenus and commands alike. A submenu's entry stays until Back takes it off, a
    // command's until its answer arrives in CommandDone.
    entries.push_back(e);
    // Going down pushes onto lists and titles together; Back relies on both having the same depth.
    if (e->submenu && !e->submenu->Vacio()) {
        lists.push_back(e->submenu.get());
        titles.push_back(e->Nombre());
        currentPage = 0;
        Fill(lists.back(), nullptr);
        return;
    }
    // The reply names no element: the box may be rebuilt before the command's page closes; the entry that
    // ran is the top of the entry stack.
    TPDAUIEngineCommand reply(this, "menuItemClickedEnd");
    app.ExecuteCommandById(e->command, &reply, -1.0, e->param.c_str());
}

// Takes the command's entry off the stack whatever the result, so the top is again the submenu it
// was chosen in. A zero result changes nothing else.
void TPageMenu::CommandDone(TPDAUIEngineCommand& command) {
    if (entries.empty()) return;
    const TItemComanda* e = entries.back();
    entries.pop_back();
    if (!command.result || !e) return;
    // Copied before the reload, which may replace the lists that e points into.
    const int id = e->command;
    // These commands need a full reload: the page file and listSubmenus are read in Load, and Fill
    // alone would not see a change in them.
    const bool recarga = id == COMANDA_MODO_NOCTURNO || id == COMANDA_RESETEAR_MENUS ||
                         (id == COMANDA_CONMUTA_AJUSTE && e->param == kParamMenusRutaMainMenu);
    if (recarga) {
        Reload();
        // A rebuild that found a new main list started afresh: the entry belongs to the old one.
        if (lists.empty() || rootSeen != ServiciosMenus().listaPrincipal(app)) e = nullptr;
    }
    // Asked after the reload and before the rebuild, since a page about to close needs no new
    // boxes.
    if (ComandaCierraMenu(id)) {
        Close(1);
        return;
    }
    // The command itself may have caused the lists to be read again. The stacks then point at the
    // old ones and must not be used.
    if (RootChanged()) {
        StartAfresh(ServiciosMenus().listaPrincipal(app));
        return;
    }
    if (lists.empty()) return;
    // Stays on the same page of the table and puts the focus back on the entry that ran, with its
    // new state showing.
    Fill(lists.back(), e);
    // Only after Fill, which clears the flag.
    ranInPlace = true;
}

// Recalculates when the user leaves that one submenu after a command ran in it. It reads the top
// of entries and ranInPlace, so it must be called before the entry is popped and before the next
// Fill.
void TPageMenu::LeaveSubmenuHook() {
    if (!entries.empty() && ranInPlace && entries.back() && entries.back()->command == COMANDA_SUBMENU_SALIDA)
        app.ExecuteCommandById(COMANDA_RECALCULAR_SI_OPCIONES);
}

void TPageMenu::Back(bool popEmptyOnly) {
    (void)popEmptyOnly;
    // Leaving the start level empties the stack, and the page then closes with result 0.
    if (!lists.empty()) lists.pop_back();
    if (!titles.empty()) titles.pop_back();
    // At this point the submenu's entry is still on top; the pop comes below.
    LeaveSubmenuHook();
    if (!lists.empty()) {
        const TItemComanda* e = nullptr;
        if (!entries.empty()) {
            e = entries.back();
            entries.pop_back();
        }
        // The level above opens at its first page. The entry left gets the focus if it is there,
        // otherwise Fill falls back to its usual choice.
        currentPage = 0;
        Fill(lists.back(), e);
    } else {
        Close(0);
    }
}

void TPageMenu::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") return;
    if (n == "menuItemClicked") {
        EntryChosen(command);
        return;
    }
    if (n == "menuItemClickedEnd") {
        CommandDone(command);
        return;
    }
    if (n == "showNextPage") {
        // There is no upper limit here, as Fill turns a number past the last page into 0.
        ++currentPage;
        if (auto* s = dynamic_cast<TPDAUIEngineElementSliderBox*>(sliderMenu)) {
            s->sliderKind = TPDAUIEngineElementSliderBox::kHorizontal;
            s->SetSelectedIndex(0);
        }
        if (!lists.empty()) Fill(lists.back(), nullptr);
        return;
    }
    if (n == "orvanEngine_datosModificados") {
        // The test comes first because lists.back() may belong to lists that were replaced.
        if (RootChanged())
            StartAfresh(ServiciosMenus().listaPrincipal(app));
        else if (!lists.empty())
            Fill(lists.back(), nullptr);
        return;
    }
    if (n == "cancel") {
        Back(false);
        return;
    }
    if (n == "showPageRadarsEnd") {
        // This page is closed before the root page is told, so the root does not act with the menu
        // still in front by its own account.
        Close(1);
        TSarvikApp::EnviaComando(app.GetRootPage(), "showPageRadarsEnd");
        return;
    }
    if (n == "quit") {
        app.ExecuteCommandById(COMANDA_SALIR);
        return;
    }
    if (n == "returnToMap") {
        // Going straight to the map also leaves the submenu, so a pending recalculation is started
        // here as well.
        LeaveSubmenuHook();
        Close(0);
        return;
    }
    if (n == "pageSizeChanged") {
        if (bool(Config().UIPageMenuHideExitButton)) Muestra(btnQuit, false);
        return;
    }
    // Tells the sender, or a ToParent call, that nobody here took the command.
    command.handled = 0;
}

// ---- The third layout

TPageMenu3::TPageMenu3(TSarvikApp& app, int kind) : TPageMenu(app, kind, kPagina3) {}

TPageMenu3::~TPageMenu3() = default;

bool TPageMenu3::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                      const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    boxEntries.clear();
    const bool loaded = LoadPage(newEngine, newParent, kPagina3);
    Enlaza({
        {"lblTitle", lblTitle},
        {"boxCaption", boxCaption},
        {"boxContainer", boxContainer},
        {"boxMenuItems", boxMenuItems},
        {"boxMenuItemsSmall", boxMenuItemsSmall},
        {"boxMenuItemTemplate", boxMenuItemTemplate},
        {"boxMenuItemTemplateBig", boxMenuItemTemplateBig},
        {"boxMenuItemTemplateHorizontal", boxMenuItemTemplateHorizontal},
        {"boxBottomBarMain", boxBottomBarMain},
        {"usercontrolBottomBar", usercontrolBottomBar},
    });
    AnyadeHerramienta(*this, usercontrolBottomBar, "{B1}", "cancel", "commonGoBack");
    // An empty, disabled tool keeps a place in the bar between the back button and the scroll
    // buttons.
    if (TPDAUIEngineElement* vacia = AnyadeHerramienta(*this, usercontrolBottomBar, "", "", "")) vacia->enabled = 0;
    AnyadeHerramientas(
        {
            {&btnScrollUp, "", "scrollUp", "commonScrollUp"},
            {&btnScrollDown, "", "scrollDown", "commonScrollDown"},
        },
        usercontrolBottomBar);
    // The page's own scroll tools stand for the bar's arrow buttons.
    if (auto* bar = dynamic_cast<TPDAUIEngineElementVScrollBar*>(BarraDe(boxContainer))) bar->showArrows = 0;
    Muestra(boxMenuItemTemplate, false);
    // This class makes no page cut; the values only leave the base fields in a valid state.
    itemsPerPage = kMinItemsPerPage;
    listSubmenus = false;
    ShowMainList();
    return loaded;
}

// The scroll position may have changed since the last paint, so the buttons are brought up to date
// before they are drawn.
void TPageMenu3::Paint(IDC& dc, int x, int y) {
    EstadoBotonesScroll(*this, boxContainer, btnScrollUp, btnScrollDown);
    TPDAUIEngineElementPage::Paint(dc, x, y);
}

void TPageMenu3::Relayout() {
    ReglaContenedor(*this, boxContainer, btnScrollUp, btnScrollDown);
}

// Puts all visible entries of the level on one scrolling page with two tables: entries with the
// view "big" go to the first, the rest to the second. Each box is cloned from the template its
// view asks for.
void TPageMenu3::Fill(TVectorComandas* list, const TItemComanda* focus) {
    SetFocus(nullptr, true);
    ranInPlace = false;
    const bool atRoot = lists.size() == 1 && kind == -1;
    const int n = list ? list->Count() : 0;
    // With a single page the next-page icon and the page number in the title are not needed.
    pageCount = 1;
    currentPage = 0;
    TPDAUIEngineElement* foco = nullptr;
    auto* grandes = CajaPageMainMenu(boxMenuItems);
    auto* pequenos = CajaPageMainMenu(boxMenuItemsSmall);
    for (TPDAUIEngineElementBox* b : {grandes, pequenos}) {
        if (!b) continue;
        Muestra(b, true);
        // Done for both tables before they are emptied, so no entry stays tied to the address of a
        // removed box.
        ForgetBoxes(b);
        b->RemoveAllChildren();
        b->layout = kLayoutTable;
        b->layoutColumns = kColumnas3;
        b->layoutTableOnCellOverflowYResizeCell = 1;
    }
    if (pequenos) pequenos->layoutRows = kFilasPequenas;
    for (int i = 0; i < n; ++i) {
        const TItemComanda& e = (*list)[i];
        // Hidden entries are skipped before a box is made, so they leave no gap in the tables.
        if (e.view == kVistaOcultaMainMenu || e.command == COMANDA_SEPARADOR || !EngineVisible(e)) continue;
        // The folder is put before both kinds of names: an icon "foo" becomes "MainMenu\foo".
        DString img(kCarpetaIconos3);
        if (e.icon.IsEmpty())
            img << kPrefijoIconoPageMainMenu << e.command;
        else
            img << e.icon;
        DString marcada(img);
        marcada << "Checked";
        Muestra(boxCaption, false);
        TPDAUIEngineElement* plantilla = boxMenuItemTemplate;
        TPDAUIEngineElementBox* destino = pequenos;
        const bool control = e.view.StartsWith(kVistaControl);
        // The views "small" and "usercontrol" change only the template to the horizontal one;
        // their boxes still go into the small table.
        if (e.view == kVistaGrande) {
            plantilla = boxMenuItemTemplateBig;
            destino = grandes;
        } else if (e.view == kVistaPequena || control) {
            plantilla = boxMenuItemTemplateHorizontal;
        }
        TPDAUIEngineElement* c = NewItemBox(plantilla);
        if (!c || !destino) {
            // The clone has no owner until it is added to a table, so it is deleted here. Deleting
            // null does nothing.
            delete c;
            continue;
        }
        if (e.view == kVistaGrande) c->id << e.command;
        // The view names the element to create, and the clone serves as its emptied frame, already
        // in the tree when the element goes in. FillItem is not called, so the frame raises no
        // menu command of its own.
        if (control) {
            auto* caja = CajaPageMainMenu(c);
            if (caja) caja->RemoveAllChildren();
            destino->AddChild(c);
            if (caja) {
                TPDAUIEngineElement* uc = CreateElement(engine, e.view.c_str());
                if (uc) caja->AddChild(uc);
            }
            continue;
        }
        destino->AddChild(c);
        FillItem(e.Nombre(), img, marcada, "menuItemClicked", &e, c);
        if (&e == focus && c->enabled) foco = c;
        if (plantilla == boxMenuItemTemplate) Muestra(boxCaption, true);
    }
    if (lblTitle) {
        DString t;
        const size_t desde = kind == -1 ? 1 : 0;
        for (size_t k = desde; k < titles.size() && k < kNivelesTituloMainMenu; ++k) {
            if (k > desde) t << " > ";
            t << EtiquetaMenu(titles[k]);
        }
        lblTitle->label = t;
        lblTitle->ClearSizeCache();
    }
    // The two bars take turns: the main one at the root, the one with the back and scroll buttons
    // on the levels below.
    Muestra(boxBottomBarMain, atRoot);
    Muestra(usercontrolBottomBar, !atRoot);
    // Before Focus, so that the box to scroll to already has its place.
    Relayout();
    if (foco) Focus(foco);
    RequestRepaint();
}

// Differs from the base in having no separate check marks: a checked entry shows only through its
// picture, and keeps the plain one if the skin has no checked bitmap.
void TPageMenu3::FillItem(const DString& label, const DString& image, const DString& checkedImage,
                          const char* commandName, const TItemComanda* entry, TPDAUIEngineElement* box) {
    if (!box) return;
    box->name = "";
    if (entry) box->name << "eBox:" << entry->GetId2();
    box->name << "-" << label;
    auto* b = CajaPageMainMenu(box);
    TPDAUIEngineElement* img = b ? b->FindElementById("imgImage", true) : nullptr;
    TPDAUIEngineElement* lbl = b ? b->FindElementById("lblLabel", true) : nullptr;
    if (lbl) {
        lbl->label = EtiquetaMenu(label);
        lbl->ClearSizeCache();
    }
    PonImagen(*this, img, image);
    const TEstadoComandaMenu estado = MuestraEntrada(commandName, entry, box);
    if (!entry) return;
    const bool marcado = estado.marcado;
    if (estado.estilo == 1 && marcado && img && img->visible && !checkedImage.IsEmpty() &&
        resources.GetBitmap(checkedImage.c_str()))
        PonImagen(*this, img, checkedImage);
    if (entry->command == COMANDA_VISTA_3D) {
        const int modo = app.Get3DMode();
        DString variante(image);
        if (modo == 1) PonImagen(*this, img, variante << "Checked");
        if (modo == 2) PonImagen(*this, img, variante << "Checked2");
    }
    if (entry->command == COMANDA_PAGINA_CONTROL) {
        for (TPDAUIEngineElement* e : {img, lbl}) {
            if (!e) continue;
            // Both states get the colour, or it would be lost as soon as the entry has the focus.
            e->foreground[kStateNormal] = kColorControl;
            e->foreground[kStateFocus] = kColorControl;
        }
    }
}

// Takes the names special to this layout and leaves the walk itself to the base class.
void TPageMenu3::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load" || n == "pageSizeChanged") {
        Relayout();
        return;
    }
    if (n == "returnToMap") {
        LeaveSubmenuHook();
        // Named before ClosePagesAbove, which closes this page along with the others above the
        // root.
        closeCommand.name = "refresh";
        if (engine) engine->ClosePagesAbove(0, "");
        return;
    }
    if (n == "showPolivalentDatePageFirst") {
        app.ExecuteCommandById(COMANDA_PAGINA_DATOS, nullptr, -1.0, nullptr, 1);
        return;
    }
    if (n == "showControlPage") {
        // The answer is a copy of this page's own close command, so it goes where the closing of
        // the menu would be reported and not to this page.
        TPDAUIEngineCommand reply = closeCommand;
        app.ExecuteCommandById(COMANDA_PAGINA_CONTROL, &reply, -1.0);
        return;
    }
    if (n == "showToolsMenu") {
        constexpr int kFlagsToolsMenu = 512;
        TPDAUIEngineElementPage* tools =
            CreaPagina(app, "TPageToolsMenu", {static_cast<const void*>(nullptr), int64_t(kFlagsToolsMenu)});
        // Set before the page is shown, so that however soon it closes, the answer finds its way
        // here.
        tools->closeCommand = TPDAUIEngineCommand(this, "showToolsMenuEnd");
        if (engine) engine->ShowPage(tools, nullptr, false);
        return;
    }
    // Taken without doing anything; the base class would report it as unhandled.
    if (n == "showToolsMenuEnd") return;
    if (EsComandaScroll(n)) {
        PasaABarra(boxContainer, command);
        return;
    }
    // Choices, answers, "cancel" and the data-change notice are handled by the base, whose calls
    // to Fill come back to this class.
    TPageMenu::OnCommand(command);
}
