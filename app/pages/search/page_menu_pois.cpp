// The POI category page and the mode actions the POI pages share (see page_menu_pois.h).
#include "app/pages/search/page_menu_pois.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/list_box.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/pages/data/page_data_tree.h"
#include "app/pages/search/page_menu_poi_detail.h"
#include "app/pages/search/search_services.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/box.h"
#include "base/string_format.h"
#include "model/interfaces/system_numbers.h"

namespace {

// Lists the points of interest of a category around a reference place and hands the chosen one to
// the action of the page's mode. On a first opening the commands form a chain: "load" asks for the
// reference, its end command asks for the category, and that one's end command calls Refresca;
// choosingAtStart marks the chain, so that cancelling either step cancels the page. With fixed
// categories the chain is skipped and the list is filled at once if a reference is known. List
// rows point into results, so the two are emptied and filled together. The free functions at the
// top are shared with the name search pages.
constexpr char kPaginaPageMenuPois[] = "pageMenuPOIS";
constexpr char kMasPageMenuPois[] = "...";
// Category numbers whose fixed lists name their button themselves.
constexpr const char* kGasolineras[] = {"4619", "4620"};
// Tested by OnCommand only after the two numbers above, so a list holding both kinds gets the
// label of the first.
constexpr char kAparcamientos[] = "4613";

// The data tree as a chooser of one element: mode "pick any", no types, chooser, no root row.
TPDAUIEngineElementPage* ArbolCategorias(TSarvikApp& app, TElementoGPS* raiz, const DString& titulo) {
    return CreaPagina(app, "TPageArbolDeDatos",
                      {static_cast<const void*>(raiz), int64_t(1), static_cast<const void*>(nullptr), int64_t(1),
                       std::string(titulo.c_str() ? titulo.c_str() : ""), int64_t(0)});
}

} // namespace

// Such a row is no real place, so the "ok" handlers stop at it instead of running the mode's
// action.
bool EsFilaMas(const TGeoCode& g) {
    return g.lugar == kMasPageMenuPois || g.ciudad == kMasPageMenuPois;
}

// Replaces the first %d or %i by hand instead of giving the translated text to a printf function,
// where a stray directive would read an argument that is not there. With "Found: %d", 12 rows and
// brackets the result is "(Found: 12)".
DString TextoPie(TPDAUIEngineElementPage& page, int rows, bool brackets) {
    const DString formato = Traduce(page, "{E224}");
    // The translated text is a format with one number; any other directive is written as it stands.
    std::string f = formato.c_str() ? formato.c_str() : "";
    std::string texto;
    bool hecho = false;
    for (size_t i = 0; i < f.size(); ++i) {
        // The test on i + 1 keeps a percent sign at the very end from being read past; it is
        // copied like other characters.
        if (!hecho && f[i] == '%' && i + 1 < f.size() && (f[i + 1] == 'd' || f[i + 1] == 'i')) {
            texto += std::to_string(rows);
            hecho = true;
            // Skips the directive's letter, as the loop's own step only passes the percent sign.
            ++i;
        } else {
            texto += f[i];
        }
    }
    DString t;
    if (brackets) t << "(";
    t << texto.c_str();
    if (brackets) t << ")";
    return t;
}

void AccionModoPOI(TSarvikApp& app, TPDAUIEngineElementPage& page, int mode, TGeoCode& place, int maxMode) {
    // The kind is set before the mode is checked, so the place is changed even when the mode is
    // out of range and nothing else happens.
    place.tipo_geocode = 3;
    // maxMode lets pages share the switch while supporting different modes: the category page
    // passes 4, the name page 3, so mode 4 does nothing there.
    if (mode < 0 || mode > maxMode) return;
    const TServiciosBusqueda& s = ServiciosBusqueda();
    switch (mode) {
    case kPOINavegar:
    case kPOICategorias:
        // The place is handed over before the page closes, because callers pass a member of the
        // page itself.
        s.navegaA(app, place);
        page.Close(1);
        break;
    case kPOIResponde:
        s.respondePregunta(app, 1, place);
        page.Close(1);
        break;
    case kPOIDevuelve:
        page.Close(1);
        break;
    case kPOIMuestra:
        s.seleccionaEnMapa(app, place);
        // Centring comes after the selection, and the page is not closed, so the user can go on to
        // show another row.
        app.ExecuteCommandById(COMANDA_CENTRAR);
        break;
    default:
        break;
    }
}

void CancelaModoPOI(TSarvikApp& app, TPDAUIEngineElementPage& page, int mode, TGeoCode& place, int maxMode) {
    place.tipo_geocode = 3;
    // The pending question is answered whatever maxMode is, with 0 and an empty place. Other modes
    // just close with 0, and those outside 0..maxMode leave the page open.
    if (mode == kPOIResponde) {
        TGeoCode ninguno;
        ServiciosBusqueda().respondePregunta(app, 0, ninguno);
        page.Close(0);
        return;
    }
    if (mode >= 0 && mode <= maxMode) page.Close(0);
}

void FocoInicialLista(TPDAUIEngineElementPage& page, TPDAUIEngineElementListBox* list, TPDAUIEngineElement* cancel) {
    if (!page.focusToFirstVisibleElementOnLoad) return;
    if (list && list->items.Count() > 0) {
        page.SetFocus(list, true);
    } else if (cancel) {
        page.SetFocus(cancel, true);
    }
}

bool MueveFilaCircular(TPDAUIEngineElementListBox* list, int key) {
    const int n = list ? list->items.Count() : 0;
    // A missing list counts as zero rows, so this test also guards the uses of list below.
    if (n == 0 || (key != TPageMenuPOIS::kTeclaAbajo && key != TPageMenuPOIS::kTeclaArriba)) return false;
    int i = list->selectedIndex;
    if (key == TPageMenuPOIS::kTeclaAbajo) {
        // With 5 rows, down goes from 4 to 0 and up from 0 to 4. With no selection (-1), down
        // starts at the first row and up at the last.
        i = i < 0 || i >= n - 1 ? 0 : i + 1;
    } else {
        i = i <= 0 ? n - 1 : i - 1;
    }
    list->selectedIndex = i;
    list->EnsureItemVisible(i);
    return true;
}

TPageMenuPOIS::TPageMenuPOIS(TSarvikApp& app, const DString& title, int mode, const DString& map,
                             const DString& categories)
    : TPaginaDialogo(kPaginaPageMenuPois), app(app), title(title), mode(mode), categoryList(categories), mapName(map) {
    BotonesScroll(boxBody, btnScrollUp, btnScrollDown);
    std::vector<TElementoGPS*> raices;
    VectorP<TGeoCode> nada(10, 10, true);
    TGeoCode vacio;
    // This call asks just for the category tree: the place list is a dummy and the place is empty.
    // The first root is kept, or null if there is none, in which case "changeCategory" opens no
    // chooser.
    ServiciosBusqueda().poisCategoria(app, kFlagsRaiz, nullptr, 0, vacio, mapName.c_str(), raices, nada);
    categoryRoot = raices.empty() ? nullptr : raices.front();
}

TPageMenuPOIS::~TPageMenuPOIS() = default;

bool TPageMenuPOIS::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                         const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // Loading from a node or a stream goes straight to the base class; the binding and the buttons
    // below belong to loading by page name.
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageMenuPois);
    Enlaza({
        {"lblTitle", lblTitle},
        {"boxBodyHeader", boxBodyHeader},
        {"boxBody", boxBody},
        {"btnReference", btnReference},
        {"btnCategory", btnCategory},
        {"lstItems", lstItems},
        {"lblFooter", lblFooter},
        {"usercontrolBottomBar", usercontrolBottomBar},
    });
    // The buttons are created here and their addresses stored through the given pointers, so btnOk
    // and the others are null until this has run.
    AnyadeHerramientas(
        {
            {nullptr, "", "cancel", "commonCancel"},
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
    // An empty title leaves the label that came with the page.
    if (!title.IsEmpty() && lblTitle) lblTitle->label = title;
    if (ServiciosBusqueda().geocodeDeTipo(app, reference, kGeoCodeMovil) && reference.coord.Rellenado())
        EtiquetaReferencia();
    // On a repeated load the elements are new while category still holds the user's choice, so the
    // label and the rows are built again from it.
    if (shown) {
        if (category && btnCategory) category->Nom__Elemento(btnCategory->label);
        EtiquetaReferencia();
        Refresca();
    } else {
        // Nothing is listed yet, so OK stays off until a selection turns it on.
        if (btnOk) btnOk->enabled = 0;
        Muestra(boxBodyHeader, true);
    }
    return loaded;
}

void TPageMenuPOIS::Unload() {
    // The rows go before the elements are unloaded, while lstItems is still valid. The results
    // themselves are kept.
    if (lstItems) lstItems->items.Vacia();
    TPDAUIEngineElementPage::Unload();
    lblTitle = boxBodyHeader = boxBody = btnReference = btnCategory = lblFooter = usercontrolBottomBar = btnOk =
        btnScrollUp = btnScrollDown = btnShowDetails = nullptr;
    lstItems = nullptr;
}

// Takes the first text that is filled: city, street, name, then a translated word for the kind of
// place. A kind not in the switch leaves the former label standing.
void TPageMenuPOIS::EtiquetaReferencia() {
    if (!btnReference) return;
    const TGeoCode& g = reference;
    if (!g.ciudad.IsEmpty()) {
        btnReference->label = g.ciudad;
    } else if (!g.calle.IsEmpty()) {
        btnReference->label = g.calle;
    } else if (!g.nombre.IsEmpty()) {
        btnReference->label = g.nombre;
    } else {
        const char* id = nullptr;
        // clang-format off
        switch (g.tipo_geocode) {
        case kGeoCodeMovil: id = "{J41}"; break;
        case kGeoCodeCasa: id = "{R109}"; break;
        case kGeoCodeDestino: id = "{E235}"; break;
        case kGeoCodeBaliza: id = "{L2}"; break;
        default: break;
        }
        // clang-format on
        if (id) btnReference->label = Traduce(*this, id);
    }
}

void TPageMenuPOIS::Refresca() {
    if (lstItems) {
        // Rows hold pointers into results as their user data, so they are removed before results
        // is emptied.
        lstItems->items.Vacia();
        lstItems->selectedIndex = -1;
        lstItems->scrollBar.position = 0;
    }
    results.Vacia();
    // Tells the search what the centre is: 0 for the current position, 1 for the destination, 2
    // for some other place.
    const int centro = reference.tipo_geocode == kGeoCodeMovil ? 0 : reference.tipo_geocode == kGeoCodeDestino ? 1 : 2;
    const TServiciosBusqueda& s = ServiciosBusqueda();
    if (mode == kPOICategorias) {
        const std::string lista = categoryList.c_str() ? categoryList.c_str() : "";
        size_t inicio = 0;
        // Splits the list at its commas. "4619,4620" gives the parts at 0 and 5, then inicio
        // becomes 10, past the size of 9, and the loop ends. An empty list or a trailing comma
        // gives one empty part, which is skipped below.
        while (inicio <= lista.size()) {
            size_t fin = lista.find(',', inicio);
            if (fin == std::string::npos) fin = lista.size();
            const std::string parte = lista.substr(inicio, fin - inicio);
            inicio = fin + 1;
            // strtol reports overflow through errno but does not reset it on success, so an old
            // value would make a good number look bad.
            errno = 0;
            char* resto = nullptr;
            const long n = std::strtol(parte.c_str(), &resto, 10);
            // A part that is no category number is passed over.
            if (parte.empty() || errno != 0 || !resto || *resto != '\0' || n < 0 || n > INT32_MAX) continue;
            VectorP<TGeoCode> halladas(10, 10, true);
            s.poisNumero(app, kFlagsBusca, int32_t(n), centro, reference, mapName.c_str(), found, halladas);
            for (int i = 0; i < halladas.Count(); ++i)
                results.Inserta(halladas[i]);
            // The pointers now belong to results as well; emptying without deleting keeps halladas
            // from destroying them at the end of the block.
            halladas.Vacia(false);
        }
        // The categories gathered while searching by number are not kept in this mode.
        found.clear();
    } else {
        s.poisCategoria(app, kFlagsBusca, category, centro, reference, mapName.c_str(), found, results);
    }
    if (lstItems) {
        for (int i = 0; i < results.Count(); ++i) {
            TGeoCode& g = *results[i];
            int indice = 0;
            TStringNomFitx fichero;
            TDibIG* icono = g.GetIcon(indice, fichero);
            // The address of the entry in results becomes the row's user data; "ok" and
            // "showDetails" get the place back from it.
            auto* fila = new TPDAUIEngineElementListBox::TListBoxItem(g.lugar.c_str(), icono, &g);
            fila->description = SegundaLinea(g, false);
            fila->showDescription = !fila->description.IsEmpty();
            lstItems->items.Inserta(fila);
        }
    }
    if (lblFooter) lblFooter->label = TextoPie(*this, lstItems ? lstItems->items.Count() : 0, true);
    if (lstItems && lstItems->items.Count() > 0) {
        lstItems->selectedIndex = 0;
        lstItems->EnsureItemVisible(0);
        SetFocus(lstItems, true);
    }
    // Raised for an empty list too, so that the OK and details buttons are switched off when no
    // row is selected.
    RaiseCommand("listboxSelectedIndexChanged", 0, 0, false, 0);
    Relayout();
    RequestRepaint();
}

void TPageMenuPOIS::Cancela() {
    CancelaModoPOI(app, *this, mode, chosen, kPOICategorias);
}

void TPageMenuPOIS::OnKeyDown(int key, bool& handled, bool& suppressed) {
    (void)suppressed;
    // handled is set just when the selection moved, so other keys stay open to further handling.
    if (MueveFilaCircular(lstItems, key)) handled = true;
    RequestRepaint();
}

void TPageMenuPOIS::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    const TServiciosBusqueda& s = ServiciosBusqueda();
    if (n == "load") {
        TPDAUIEngineElementPage::Relayout();
        if (mode == kPOICategorias) {
            // The current position is tried first and the destination second; if neither is known
            // the user has to pick. choosingAtStart stays false here, so cancelling that choice
            // leaves the page open, and a picked place leads directly to Refresca.
            if (s.geocodeDeTipo(app, reference, kGeoCodeMovil) || s.geocodeDeTipo(app, reference, kGeoCodeDestino)) {
                EtiquetaReferencia();
                Refresca();
            } else {
                RaiseCommand("changeReference", 0, 0, false, 0);
            }
        } else if (!shown) {
            // Marks the opening chain. It has to be set before the first chooser can end, since
            // both end commands decide by it.
            choosingAtStart = true;
            RaiseCommand("changeReference", 0, 0, false, 0);
        }
        const char* lista = categoryList.c_str() ? categoryList.c_str() : "";
        const char* texto = nullptr;
        if (std::strstr(lista, kGasolineras[0]) || std::strstr(lista, kGasolineras[1])) {
            texto = "{R217}";
        } else if (std::strstr(lista, kAparcamientos)) {
            texto = "{U85}";
        }
        if (texto && btnCategory) {
            btnCategory->label = Traduce(*this, texto);
            // The opener fixed the categories, so the button serves as a label and cannot be
            // pressed.
            btnCategory->enabled = 0;
        }
        return;
    }
    if (n == "changeReference") {
        TPDAUIEngineElementPage* p = CreaPagina(app, "TPageChooseLocation", {std::string(), int64_t(0), int64_t(0)});
        // When the chooser closes, this page receives the named command with the chooser as its
        // sender and its close code as the result.
        p->closeCommand = TPDAUIEngineCommand(nullptr, "changeReferenceEnd");
        if (engine) engine->ShowPage(p, nullptr, false);
        return;
    }
    if (n == "changeReferenceEnd") {
        auto* pagina = dynamic_cast<TPDAUIEngineElementPage*>(command.sender);
        // A place counts just when the chooser closed with 1 and the sender really is a page;
        // otherwise elegido is null and the choice is treated as cancelled.
        const TGeoCode* elegido = command.result == 1 && pagina ? s.lugarElegido(pagina) : nullptr;
        if (elegido) {
            // Copied into the page, because elegido is merely a pointer obtained through the
            // chooser.
            reference = *elegido;
            EtiquetaReferencia();
            // During the opening there is no category yet, so the next chooser comes before any
            // search. Later changes of reference search again at once.
            if (choosingAtStart) {
                RaiseCommand("changeCategory", 0, 0, false, 0);
            } else {
                Refresca();
            }
        } else if (choosingAtStart) {
            // The flag is cleared before cancelling, so the chain counts as over. A cancel outside
            // the chain does nothing and the old reference stays.
            choosingAtStart = false;
            Cancela();
        }
        return;
    }
    if (n == "changeCategory") {
        if (!categoryRoot) return;
        TPDAUIEngineElementPage* p = ArbolCategorias(app, categoryRoot, DString());
        p->closeCommand = TPDAUIEngineCommand(nullptr, "changeCategoryEnd");
        if (engine) engine->ShowPage(p, nullptr, false);
        return;
    }
    if (n == "changeCategoryEnd") {
        auto* arbol = dynamic_cast<TPageArbolDeDatos*>(command.sender);
        if (arbol && command.result == 1 && arbol->chosen) {
            category = arbol->chosen;
            if (btnCategory) category->Nom__Elemento(btnCategory->label);
            Refresca();
        } else if (choosingAtStart) {
            choosingAtStart = false;
            Cancela();
        }
        // Once a category has been chosen, the opening is over and a later cancel of either
        // chooser keeps the page and its list.
        choosingAtStart = false;
        return;
    }
    if (n == "listBoxElementSelected") return;
    if (n == "listboxSelectedIndexChanged") {
        const bool fila = lstItems && lstItems->SelectedItem() != nullptr;
        if (btnOk) btnOk->enabled = fila ? 1 : 0;
        if (btnShowDetails) btnShowDetails->enabled = fila ? 1 : 0;
        RequestRepaint();
        return;
    }
    if (n == "showDetails") {
        auto* fila = lstItems ? lstItems->SelectedItem() : nullptr;
        auto* g = fila ? static_cast<TGeoCode*>(fila->userData) : nullptr;
        // The pointer is looked for in results before it is read, so a row whose place is no
        // longer held there is ignored.
        if (!g || results.Busca(g) < 0) return;
        // The detail page gets the reference and true, so its lookup is centred on the reference
        // and not on the POI.
        auto* p = new TPageMenuPOIDetail(app, *g, reference, true);
        if (engine) engine->ShowPage(p, nullptr, false);
        return;
    }
    if (n == "ok") {
        auto* fila = lstItems ? lstItems->SelectedItem() : nullptr;
        auto* g = fila ? static_cast<TGeoCode*>(fila->userData) : nullptr;
        if (!g || results.Busca(g) < 0) return;
        // The action works on a copy in chosen, which an opener can read after the page closes in
        // mode 2.
        chosen = *g;
        chosen.tipo_geocode = 3;
        if (EsFilaMas(chosen)) return;
        AccionModoPOI(app, *this, mode, chosen, kPOICategorias);
        return;
    }
    if (n == "cancel") {
        Cancela();
        return;
    }
    OnCommandDialogo(*this, boxBody, command);
}
