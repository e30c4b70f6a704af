// The POI name search pages (see page_menu_pois_by_name.h).
#include "app/pages/search/page_menu_pois_by_name.h"

#include <memory>
#include <string>
#include <vector>

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/keyboard_box.h"
#include "app/elements/list_box.h"
#include "app/elements/text_box.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/pages/search/page_choose_country.h"
#include "app/pages/data/page_data_tree.h"
#include "app/pages/search/page_menu_poi_detail.h"
#include "app/pages/search/page_menu_pois.h"
#include "app/pages/search/search_services.h"
#include "app/uiengine/core/engine.h"
#include "base/buffered_file.h"
#include "layers/polyline_layer.h"

namespace {

// Searches places by typed name, in one class that serves two pages: placeNames picks the page of
// plain place names, without categories and countries, and the other variant starts by asking for
// a category. Keys reach txtName through Escribe and Tecla, Busca turns its text into results and
// rows, and Seleccion copies the selected one into chosen. On "ok" a single place goes to Completa
// directly, while a name shared by several opens the details page first, whose closing leads to
// Completa too. Completa then looks the place up once more and runs the mode's action.
constexpr char kPaginaPageMenuPoisByName[] = "pageMenuPOISByName";
constexpr char kPaginaLugares[] = "pageMenuPOISBdTulv";
constexpr char kPaginaDetalles[] = "pageMenuPOISByNameDetails";
// Flags of the completion of a chosen place.
constexpr int kFlagsCompleta = 1;
// The largest code point a keyboard command may type.
constexpr long kMaxCodigoMenuPoisByName = 0x10FFFF;

// One result row: its place name (with " - " and the city when asked), its icon, its second line.
TPDAUIEngineElementListBox::TListBoxItem* Fila(TGeoCode& g, bool conCiudad, bool conCuenta) {
    // With the city asked for, "Museo" in Madrid becomes "Museo - Madrid"; a place without a city
    // keeps the bare name.
    DString etiqueta(g.lugar);
    if (conCiudad && !g.ciudad.IsEmpty()) etiqueta << " - " << g.ciudad;
    int indice = 0;
    TStringNomFitx fichero;
    // The row keeps the address of g, so g has to outlive it. Callers pass entries of their
    // results vector and empty the rows first.
    auto* fila = new TPDAUIEngineElementListBox::TListBoxItem(etiqueta.c_str(), g.GetIcon(indice, fichero), &g);
    fila->description = SegundaLinea(g, conCuenta);
    fila->showDescription = !fila->description.IsEmpty();
    return fila;
}

// Gives the selected row's place, or null when there is no list, no selection, or the place is no
// longer in results. The membership test comes before anyone reads through the pointer.
TGeoCode* FilaElegida(TPDAUIEngineElementListBox* l, const VectorP<TGeoCode>& results) {
    auto* fila = l ? l->SelectedItem() : nullptr;
    auto* g = fila ? static_cast<TGeoCode*>(fila->userData) : nullptr;
    return g && results.Busca(g) >= 0 ? g : nullptr;
}

} // namespace

TPageMenuPOISByName::TPageMenuPOISByName(TSarvikApp& app, const DString& title, int mode, const DString& map)
    : TPageMenuPOISByName(app, title, mode, map, false) {}

TPageMenuPOISByName::TPageMenuPOISByName(TSarvikApp& app, const DString& title, int mode, const DString& map,
                                         bool placeNames)
    : TPaginaDialogo(placeNames ? kPaginaLugares : kPaginaPageMenuPoisByName), app(app), title(title), mode(mode),
      mapName(map), placeNames(placeNames) {
    // The place name page offers no category choice, so the root is not requested and categoryRoot
    // keeps its initial value.
    if (placeNames) return;
    std::vector<TElementoGPS*> raices;
    VectorP<TGeoCode> nada(10, 10, true);
    TGeoCode vacio;
    // A call made for the category tree alone: the place list it needs is thrown away. Without
    // roots categoryRoot is null and the chooser is not opened.
    ServiciosBusqueda().poisCategoria(app, kFlagsRaiz, nullptr, 0, vacio, mapName.c_str(), raices, nada);
    categoryRoot = raices.empty() ? nullptr : raices.front();
}

TPageMenuPOISByName::~TPageMenuPOISByName() = default;

TPageMenuPOISBdTulv::TPageMenuPOISBdTulv(TSarvikApp& app, const DString& title, int mode, const DString& map)
    : TPageMenuPOISByName(app, title, mode, map, true) {}

bool TPageMenuPOISByName::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                               TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    // Both variants have to load the same page name that the constructor gave to the base class.
    const bool loaded = LoadPage(newEngine, newParent, placeNames ? kPaginaLugares : kPaginaPageMenuPoisByName);
    Enlaza({
        {"lblTitle", lblTitle},
        {"txtName", txtName},
        {"lstItems", lstItems},
        {"lblFooter", lblFooter},
        {"kbbKeyboardBox", kbbKeyboardBox},
    });
    if (placeNames) {
        // On this page the three buttons are part of the page itself and are bound by id, the
        // details one as "btnDetails". The other variant creates its buttons on the bottom bar
        // instead.
        Enlaza({
            {"btnOk", btnOk},
            {"btnDetails", btnShowDetails},
            {"btnCancel", btnCancel},
        });
        // Off until Seleccion finds a row that stands for one place.
        if (btnShowDetails) btnShowDetails->enabled = 0;
        return loaded;
    }
    Enlaza({
        {"boxCountry", boxCountry},
        {"btnCountry", btnCountry},
        {"btnCategory", btnCategory},
        {"boxContainer", boxContainer},
        {"usercontrolBottomBar", usercontrolBottomBar},
    });
    AnyadeHerramientas(
        {
            {&btnCancel, "", "cancel", "commonCancel"},
            {&btnOk, "", "ok", "commonOKgreen"},
            {&btnShowDetails, "", "showDetails", "commonDetails"},
        },
        usercontrolBottomBar);
    Muestra(btnShowDetails, false);
    AnyadeHerramientas(
        {
            {&btnScrollUp, "", "scrollUp", "commonScrollUp"},
            {&btnScrollDown, "", "scrollDown", "commonScrollDown"},
        },
        usercontrolBottomBar);
    ServiciosBusqueda().liberaRaster(app);
    // The country row starts hidden, though its commands are handled in OnCommand.
    Muestra(boxCountry, false);
    if (!title.IsEmpty() && lblTitle) lblTitle->label = title;
    return loaded;
}

void TPageMenuPOISByName::Unload() {
    // The rows are dropped while the list still exists; the pointers are cleared after the base
    // class has unloaded the elements.
    if (lstItems) lstItems->items.Vacia();
    TPDAUIEngineElementPage::Unload();
    lblTitle = boxCountry = btnCountry = btnCategory = boxContainer = lblFooter = usercontrolBottomBar = btnOk =
        btnShowDetails = btnScrollUp = btnScrollDown = btnCancel = nullptr;
    txtName = nullptr;
    lstItems = nullptr;
    kbbKeyboardBox = nullptr;
}

void TPageMenuPOISByName::Paint(IDC& dc, int x, int y) {
    // The scroll buttons are brought up to date before the base class paints, so this same paint
    // shows their new state. The place name page has no such buttons.
    if (!placeNames) EstadoBotonesScroll(*this, boxContainer, btnScrollUp, btnScrollDown);
    TPDAUIEngineElementPage::Paint(dc, x, y);
}

void TPageMenuPOISByName::Relayout() {
    if (placeNames) {
        TPDAUIEngineElementPage::Relayout();
        return;
    }
    ReglaContenedor(*this, boxContainer, btnScrollUp, btnScrollDown);
}

// Sends typed characters to the text box wherever the focus is. Busca moves the focus to the list
// when it finds something, and typing on must still extend the name.
void TPageMenuPOISByName::OnKeyChar(int key, bool& handled, bool& suppressed) {
    if (placeNames || !txtName) {
        TPDAUIEngineElementPage::OnKeyChar(key, handled, suppressed);
        return;
    }
    // Backspace edits and is no character to insert, so it goes to the box as a key press.
    if (key == TPDAUIEngineElementTextBox::kKeyBackspace) {
        Tecla(key);
    } else {
        Escribe(key);
    }
    handled = true;
}

void TPageMenuPOISByName::Escribe(int code) {
    if (!txtName || code <= 0 || code > kMaxCodigoMenuPoisByName) return;
    bool handled = false, suppressed = false;
    // The box takes UTF-16 units, so a code above 0xFFFF is sent as a surrogate pair. For 0x1F600,
    // v is 0xF600: the first half is 0xD800 + 0x3D = 0xD83D, the second 0xDC00 + 0x200 = 0xDE00.
    if (code > 0xFFFF) {
        const int v = code - 0x10000;
        txtName->OnKeyChar(0xD800 + (v >> 10), handled, suppressed);
        // Cleared so that the second half does not arrive marked as already handled.
        handled = suppressed = false;
        txtName->OnKeyChar(0xDC00 + (v & 0x3FF), handled, suppressed);
    } else {
        txtName->OnKeyChar(code, handled, suppressed);
    }
}

void TPageMenuPOISByName::Tecla(int key) {
    if (!txtName) return;
    bool handled = false, suppressed = false;
    txtName->OnKeyDown(key, handled, suppressed);
    // The release is sent as an event of its own, with fresh flags, so the box sees a complete key
    // stroke.
    handled = suppressed = false;
    txtName->OnKeyUp(key, handled, suppressed);
}

void TPageMenuPOISByName::Busca() {
    if (lstItems) {
        // The rows point into results and therefore go first.
        lstItems->items.Vacia();
        lstItems->selectedIndex = -1;
        lstItems->scrollBar.position = 0;
    }
    results.Vacia();
    TGeoCode q;
    q.lugar = txtName ? txtName->value : DString();
    q.fuente = mapName;
    auto* capa = placeNames ? nullptr : dynamic_cast<TCapaPolilineas*>(category);
    // A category limits the search just when it is a TCapaPolilineas, whose id can be sent. Other
    // categories, none at all, and the place name page send 0.
    q.categoria = capa ? capa->id : 0;
    VectorP<TGeoCode> halladas(5, 5, true);
    DString next;
    const int n = ServiciosBusqueda().geocodeACoords(app, q, halladas, 0, kResultados, next);
    // next tells the keyboard which keys can continue the name. A search without a match, or one
    // that returns no such text, uses "*" so that SetEnabledKeys is not given an empty string.
    if (n <= 0) next = "*";
    if (kbbKeyboardBox) kbbKeyboardBox->SetEnabledKeys(next.IsEmpty() ? DString("*") : next);
    for (int i = 0; i < halladas.Count(); ++i) {
        // On the place name page the category of each match is reset before it is listed.
        if (placeNames) halladas[i]->categoria = 0;
        results.Inserta(halladas[i]);
    }
    // results has taken over the pointers, so halladas lets go of them without deleting.
    halladas.Vacia(false);
    if (lstItems)
        for (int i = 0; i < results.Count(); ++i)
            lstItems->items.Inserta(Fila(*results[i], false, true));
    const int filas = lstItems ? lstItems->items.Count() : 0;
    if (lblFooter) lblFooter->label = TextoPie(*this, filas, !placeNames);
    if (kbbKeyboardBox && kbbKeyboardBox->backKey)
        kbbKeyboardBox->backKey->enabled = txtName && !txtName->value.IsEmpty() ? 1 : 0;
    // filas is 0 when the list is missing, so lstItems can be used here without another test.
    if (filas > 0) {
        lstItems->selectedIndex = 0;
        lstItems->EnsureItemVisible(0);
        SetFocus(lstItems, true);
    } else if (placeNames && btnCancel) {
        SetFocus(btnCancel, true);
    }
    // Leads to Seleccion, which sets chosen and the buttons for the new list, empty or not.
    RaiseCommand("listboxSelectedIndexChanged", 0, 0, false, 0);
    Relayout();
    RequestRepaint();
}

// Keeps chosen in step with the selected row. Without a row both buttons go off, but chosen keeps
// its last value.
void TPageMenuPOISByName::Seleccion() {
    TGeoCode* g = FilaElegida(lstItems, results);
    if (!g) {
        if (btnOk) btnOk->enabled = 0;
        if (btnShowDetails) btnShowDetails->enabled = 0;
        return;
    }
    chosen = *g;
    if (btnOk) btnOk->enabled = 1;
    // Details need one definite place: a row with puntos 3 stands for three places of the same
    // name, so its button is off while OK stays on.
    if (btnShowDetails) btnShowDetails->enabled = chosen.puntos == 1 ? 1 : 0;
}

void TPageMenuPOISByName::Cancela() {
    CancelaModoPOI(app, *this, mode, chosen, kPOIMuestra);
}

// Reached in two ways. For a single place "ok" calls it with a command that has no sender, so the
// cast gives null and chosen is used as it is. When the details page closes it is the sender, and
// its own choice replaces chosen if it closed with 1.
void TPageMenuPOISByName::Completa(TPDAUIEngineCommand& command) {
    if (auto* lugares = dynamic_cast<TPageMenuPOISByNameDetails*>(command.sender)) {
        // The user left the details page without choosing; the search page stays as it was.
        if (command.result != 1) return;
        chosen = lugares->chosen;
    }
    VectorP<TGeoCode> halladas(5, 5, true);
    DString next;
    TGeoCode q(chosen);
    // If the lookup finds nothing, chosen goes on to the action as it stands, so a failed
    // completion does not stop it.
    if (ServiciosBusqueda().geocodeACoords(app, q, halladas, kFlagsCompleta, kResultados, next) > 0 &&
        halladas.Count() > 0)
        chosen = *halladas[0];
    AccionModoPOI(app, *this, mode, chosen, kPOIMuestra);
}

void TPageMenuPOISByName::Detalles() {
    // With an empty reference and false, the detail page looks the place up around its own
    // coordinate.
    auto* p = new TPageMenuPOIDetail(app, chosen, TGeoCode(), false);
    if (engine) engine->ShowPage(p, nullptr, false);
}

void TPageMenuPOISByName::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") {
        // "load" can arrive again, so the category chooser and the key setup are tied to started
        // and run once. Later loads merely restore the category label and the layout.
        if (!started) {
            if (!placeNames) RaiseCommand("changeCategory", 0, 0, false, 0);
            if (kbbKeyboardBox) {
                for (TPDAUIEngineElement* k : {static_cast<TPDAUIEngineElement*>(kbbKeyboardBox->backKey),
                                               static_cast<TPDAUIEngineElement*>(kbbKeyboardBox->leftKey),
                                               static_cast<TPDAUIEngineElement*>(kbbKeyboardBox->rightKey)})
                    if (k) k->enabled = 0;
            }
            if (placeNames && txtName) SetFocus(txtName, true);
            started = true;
        }
        if (category && btnCategory) category->Nom__Elemento(btnCategory->label);
        TPDAUIEngineElementPage::Relayout();
        return;
    }
    // The place name page skips this block, so the country and category commands fall through to
    // its unhandled case at the end.
    if (!placeNames) {
        if (n == "changeCountry") {
            auto* p = new TPageChooseCountry(app);
            p->closeCommand = TPDAUIEngineCommand(nullptr, "changeCountryEnd");
            if (engine) engine->ShowPage(p, nullptr, false);
            return;
        }
        if (n == "changeCountryEnd") {
            auto* p = dynamic_cast<TPageChooseCountry*>(command.sender);
            if (p && command.result == 1) {
                // The country is set before Busca, so that the new search already runs with it.
                ServiciosBusqueda().setDefaultCountry(app, p->country.c_str());
                if (btnCountry) btnCountry->label = p->country;
                Busca();
                if (txtName) SetFocus(txtName, true);
            }
            return;
        }
        if (n == "changeCategory") {
            if (categoryRoot) {
                const DString titulo = lblTitle ? lblTitle->label : DString();
                TPDAUIEngineElementPage* p =
                    CreaPagina(app, "TPageArbolDeDatos",
                               {static_cast<const void*>(categoryRoot), int64_t(1), static_cast<const void*>(nullptr),
                                int64_t(1), std::string(titulo.c_str() ? titulo.c_str() : ""), int64_t(0)});
                p->closeCommand = TPDAUIEngineCommand(nullptr, "changeCategoryEnd");
                if (engine) engine->ShowPage(p, nullptr, false);
            }
            // The typed name is cleared as soon as the category is to be changed, so the search
            // after the choice lists the category without a name. Cancelling the chooser does not
            // bring the text back.
            if (txtName) txtName->value = "";
            return;
        }
        if (n == "changeCategoryEnd") {
            auto* arbol = dynamic_cast<TPageArbolDeDatos*>(command.sender);
            if (arbol && command.result == 1 && arbol->chosen) {
                category = arbol->chosen;
                if (btnCategory) category->Nom__Elemento(btnCategory->label);
                Busca();
            } else if (!categoryChosenOnce) {
                categoryChosenOnce = true;
                Cancela();
                return;
            }
            if (txtName) SetFocus(txtName, true);
            categoryChosenOnce = true;
            return;
        }
    }
    if (n == "space") {
        Escribe(' ');
        return;
    }
    if (n == "back") {
        Tecla(TPDAUIEngineElementTextBox::kKeyBackspace);
        return;
    }
    if (n.StartsWith("key")) {
        // The code is kept as a long and checked against both ends of the range before it is
        // narrowed to int.
        const long code = CodigoDeTecla(n);
        // Control codes type nothing.
        if (code >= 0x20 && code <= kMaxCodigoMenuPoisByName) Escribe(int(code));
        return;
    }
    if (n == "searchElements") {
        Busca();
        return;
    }
    if (n == "listboxSelectedIndexChanged") {
        Seleccion();
        RequestRepaint();
        return;
    }
    if (n == "showDetails") {
        Detalles();
        return;
    }
    if (n == "orvanEngine_datosModificados") {
        if (kbbKeyboardBox) kbbKeyboardBox->RebuildKeys();
        return;
    }
    if (n == "ok") {
        TGeoCode* g = FilaElegida(lstItems, results);
        if (!g) return;
        chosen = *g;
        // The row for further matches can be selected, but OK does nothing on it.
        if (EsFilaMas(chosen)) return;
        // puntos decides the way: up to 1 the place is final and is completed at once, above that
        // the user first picks one of the places sharing the name.
        if (chosen.puntos <= 1) {
            // This command is built just to satisfy Completa; its null sender marks the direct
            // way.
            TPDAUIEngineCommand fin(nullptr, "okEnd");
            Completa(fin);
        } else {
            auto* p = new TPageMenuPOISByNameDetails(app, chosen);
            // The details page reports back as "okEnd", which ends in the same Completa with that
            // page as sender.
            p->closeCommand = TPDAUIEngineCommand(nullptr, "okEnd");
            if (engine) engine->ShowPage(p, nullptr, false);
        }
        return;
    }
    if (n == "okEnd") {
        Completa(command);
        return;
    }
    if (n == "cancel") {
        Cancela();
        return;
    }
    // The place name page has no scroll container to pass commands to, so what is left is marked
    // as not handled.
    if (placeNames) {
        command.handled = 0;
        return;
    }
    OnCommandDialogo(*this, boxContainer, command);
}

// ---- The places of one name

TPageMenuPOISByNameDetails::TPageMenuPOISByNameDetails(TSarvikApp& app, const TGeoCode& group)
    : TPaginaDialogo(kPaginaDetalles), app(app), group(group) {
    // Hands the container and the two scroll buttons to the dialog base; the pointers are still
    // null at this point and are filled by Load.
    BotonesScroll(boxContainer, btnScrollUp, btnScrollDown);
}

TPageMenuPOISByNameDetails::~TPageMenuPOISByNameDetails() = default;

bool TPageMenuPOISByNameDetails::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                      TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node,
                                      TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaDetalles);
    Enlaza({
        {"lblTitle", lblTitle},
        {"lstItems", lstItems},
        {"boxContainer", boxContainer},
        {"lblFooter", lblFooter},
        {"usercontrolBottomBar", usercontrolBottomBar},
    });
    AnyadeHerramientas(
        {
            {&btnCancel, "", "cancel", "commonCancel"},
            {&btnOk, "", "ok", "commonOKgreen"},
            {&btnShowDetails, "", "showDetails", "commonDetails"},
            {&btnScrollUp, "", "scrollUp", "commonScrollUp"},
            {&btnScrollDown, "", "scrollDown", "commonScrollDown"},
        },
        usercontrolBottomBar);
    return loaded;
}

void TPageMenuPOISByNameDetails::Unload() {
    // The rows are removed before the list itself is unloaded and its pointer cleared.
    if (lstItems) lstItems->items.Vacia();
    TPDAUIEngineElementPage::Unload();
    lblTitle = boxContainer = lblFooter = usercontrolBottomBar = btnOk = btnShowDetails = btnScrollUp = btnScrollDown =
        btnCancel = nullptr;
    lstItems = nullptr;
}

// Lists the single places behind one name. It searches with the group itself as the query and adds
// the city to each row, since the names alone would look alike.
void TPageMenuPOISByNameDetails::Rellena() {
    if (lstItems) {
        lstItems->items.Vacia();
        lstItems->selectedIndex = -1;
    }
    results.Vacia();
    // Unset, so that the engine does not limit the search by position.
    group.coord = TPuntoCoord();
    VectorP<TGeoCode> halladas(5, 5, true);
    DString next;
    TGeoCode q(group);
    // Asks for ten more than the group announced: 7 places ask for 17, and a group without a count
    // asks for 10.
    const int cuenta = group.puntos > 0 ? group.puntos + 10 : 10;
    const TServiciosBusqueda& s = ServiciosBusqueda();
    if (s.geocodeACoords(app, q, halladas, 0, cuenta, next) <= 0) return;
    for (int i = 0; i < halladas.Count(); ++i) {
        // halladas keeps its entries and deletes them on return, so each one is copied. The
        // unique_ptr holds the copy until results takes it over.
        auto copia = std::make_unique<TGeoCode>(*halladas[i]);
        TGeoCode direccion;
        // The city is looked up from the coordinate; if that fails, the one from the search stays.
        if (s.coordsAGeocode(app, copia->coord, direccion)) copia->ciudad = direccion.ciudad;
        results.Inserta(copia.release());
    }
    if (lstItems)
        for (int i = 0; i < results.Count(); ++i)
            lstItems->items.Inserta(Fila(*results[i], true, false));
    const int filas = lstItems ? lstItems->items.Count() : 0;
    if (lblFooter) lblFooter->label = TextoPie(*this, filas, true);
    if (filas > 0) {
        lstItems->selectedIndex = 0;
        lstItems->EnsureItemVisible(0);
    }
    // The focus is set after the rows are in, because the choice between list and cancel button
    // depends on there being any.
    FocoInicialLista(*this, lstItems, btnCancel);
}

void TPageMenuPOISByNameDetails::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") {
        TPDAUIEngineElementPage::Relayout();
        // The rows are filled in before the selection command is raised and the second layout
        // runs, so the buttons and sizes match the finished list.
        Rellena();
        RaiseCommand("listboxSelectedIndexChanged", 0, 0, false, 0);
        Relayout();
        RequestRepaint();
        return;
    }
    if (n == "listboxSelectedIndexChanged") {
        TGeoCode* g = FilaElegida(lstItems, results);
        if (btnOk) btnOk->enabled = g ? 1 : 0;
        if (btnShowDetails) btnShowDetails->enabled = g ? 1 : 0;
        // chosen follows the selection, so "ok" and "showDetails" use it without asking the list
        // again.
        if (g) chosen = *g;
        RequestRepaint();
        return;
    }
    if (n == "showDetails") {
        auto* p = new TPageMenuPOIDetail(app, chosen, TGeoCode(), false);
        p->closeCommand = TPDAUIEngineCommand(nullptr, "showDetailsEnd");
        if (engine) engine->ShowPage(p, nullptr, false);
        return;
    }
    if (n == "showDetailsEnd") return;
    if (n == "ok") {
        // Closing with 1 is the whole answer: the opener's Completa reads chosen from this page.
        Close(1);
        return;
    }
    if (n == "cancel") {
        Close(0);
        return;
    }
    OnCommandDialogo(*this, boxContainer, command);
}
