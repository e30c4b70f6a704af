// The favourites list page and what the favourites pages share (see page_menu_my_destinations.h).
#include "app/pages/search/page_menu_my_destinations.h"

#include <memory>

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/list_box.h"
#include "app/elements/text_box.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/pages/search/page_menu_my_destinations_manager.h"
#include "app/pages/search/page_menu_pois.h"
#include "app/pages/search/search_services.h"
#include "app/uiengine/core/engine.h"
#include "facade/engine_interface.h"
#include "model/interfaces/dispatch_numbers.h"
#include "vectormaps/geocode_list.h"

namespace {

// Keeps one way of reading, filtering, showing and saving the favourites for three pages, and
// holds the page that picks one of them. Every access to the list goes through the table returned
// by ServiciosFavoritos, so replacing that table redirects all three pages at once. Rows carry raw
// pointers to the engine's entries, which FavoritoDeFila looks up in the list again before use. In
// the list page, commands drive everything: Refresca sorts and refills the rows, "ok" copies the
// selected entry into the page, and FavoritoElegido lets the opener read that copy after the
// close.
constexpr char kPaginaPageMenuMyDestinations[] = "pageMenuMyDestinations";
// Shown when a save fails without saying why.
constexpr char kTextoNoGuardado[] = "{R4654}";

// Asked afresh on every call and not kept, so the pages follow the engine when its list appears or
// goes.
TListaGeoCodes* ListaMotor(TSarvikApp& app) {
    return app.engineInterface.GetMyDestinations(kTipoFavoritos);
}
bool GuardaMotorMenuMyDestinations(TSarvikApp& app, DString& error) {
    return app.engineInterface.SaveMyDestinations(kTipoFavoritos, error);
}

const TServiciosFavoritos kServiciosMotorMenuMyDestinations{&ListaMotor, &GuardaMotorMenuMyDestinations};
// Never null: it starts at the default table, and SetServiciosFavoritos falls back to that table
// when given null, so ServiciosFavoritos can dereference it unchecked.
const TServiciosFavoritos* serviciosMenuMyDestinations = &kServiciosMotorMenuMyDestinations;

// A missing argument or one of another type counts as 0, which is the default mode of all three
// pages.
int64_t IntMenuMyDestinations(const TArgsPagina& a, size_t i) {
    return i < a.size() && std::holds_alternative<int64_t>(a[i]) ? std::get<int64_t>(a[i]) : 0;
}
// Clamps to the nearest limit instead of wrapping: 3000000000 becomes 2147483647, where a plain
// cast would turn it into a negative mode.
int32_t Int32MenuMyDestinations(int64_t v) {
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : int32_t(v);
}

// Argument: the mode.
TPDAUIEngineElementPage* CreaLista(TSarvikApp& app, const TArgsPagina& a) {
    return new TPageMenuMyDestinations(app, Int32MenuMyDestinations(IntMenuMyDestinations(a, 0)));
}
// Argument: the home mode.
TPDAUIEngineElementPage* CreaGestor(TSarvikApp& app, const TArgsPagina& a) {
    return new TPageMenuMyDestinationsManager(app, Int32MenuMyDestinations(IntMenuMyDestinations(a, 0)));
}
// Arguments: the place (a TGeoCode, copied), the save mode.
TPDAUIEngineElementPage* CreaNuevo(TSarvikApp& app, const TArgsPagina& a) {
    // The argument carries no type beyond a bare pointer, so the caller must pass the address of a
    // TGeoCode, already converted to const void*. It only has to live until this maker returns,
    // because the page stores its own copy. Without a place the page starts from an empty one.
    const void* p = !a.empty() && std::holds_alternative<const void*>(a[0]) ? std::get<const void*>(a[0]) : nullptr;
    const auto* g = static_cast<const TGeoCode*>(p);
    return new TPageMenuMyDestinationsManagerNew(app, g ? *g : TGeoCode(),
                                                 Int32MenuMyDestinations(IntMenuMyDestinations(a, 1)));
}

} // namespace

// Only the pointer is kept, so a table given here must outlive its use, or be replaced by passing
// null first.
void SetServiciosFavoritos(const TServiciosFavoritos* nuevos) {
    serviciosMenuMyDestinations = nuevos ? nuevos : &kServiciosMotorMenuMyDestinations;
}

const TServiciosFavoritos& ServiciosFavoritos() {
    return *serviciosMenuMyDestinations;
}

// Both sides of a comparison must go through here: the typed text once per fill, each field as it
// is tested. With accents folded and letters upper-cased, a typed "leon" finds "León". The
// codepage is set on the copy before folding, since accented letters are read according to it. A
// null c_str() becomes an empty string, as std::string cannot be built from null.
std::string TextoFiltro(const DString& text) {
    DString t(text);
    t.SetCodepage(text.GetCodepage());
    t.SimplificaAcentosEnyesEtc();
    t.A_Mayusculas();
    return t.c_str() ? t.c_str() : "";
}

// The fields are tested one by one and never joined, so a filter that spans the name and the city
// finds nothing.
bool PasaFiltro(const TGeoCode& g, const std::string& filter) {
    if (filter.empty()) return true;
    auto contiene = [&](const DString& campo) {
        return !campo.IsEmpty() && TextoFiltro(campo).find(filter) != std::string::npos;
    };
    return contiene(g.nombre) || contiene(g.ciudad) || contiene(g.lugar);
}

DString LineaPrincipal(TPDAUIEngineElementPage& page, const TGeoCode& g) {
    if (g.tipo_geocode == kGeoCodeCasa) return Traduce(page, "{R109}");
    return g.nombre;
}

// With city "Madrid", street "Calle Mayor" and number 12 the line is "Madrid, Calle Mayor, 12";
// without a street it is "Madrid, 12". A number of 0 or less is left out. The place text serves
// only when there is no city, and with neither the line is empty, which makes RellenaFavoritos
// hide it.
DString LineaSecundaria(const TGeoCode& g) {
    DString linea;
    if (!g.ciudad.IsEmpty()) {
        linea << g.ciudad;
        DString calle;
        g.GetCompleteStreet(calle);
        if (!calle.IsEmpty()) linea << ", " << calle;
        if (g.numero > 0) linea << ", " << int(g.numero);
    } else if (!g.lugar.IsEmpty()) {
        linea = g.lugar;
    }
    return linea;
}

// Only reports the row that matches select and leaves selectedIndex at -1, so the caller must set
// the selection afterwards. A null list just empties the rows.
int RellenaFavoritos(TPDAUIEngineElementPage& page, TPDAUIEngineElementListBox& rows, TListaGeoCodes* lista,
                     const TPDAUIEngineElementTextBox* filter, const TGeoCode* select) {
    rows.items.Vacia();
    rows.selectedIndex = -1;
    int elegida = -1;
    const std::string filtro = filter ? TextoFiltro(filter->value) : std::string();
    for (int i = 0; lista && i < lista->lista.Count(); ++i) {
        TGeoCode& g = *lista->lista[i];
        if (!PasaFiltro(g, filtro)) continue;
        auto* fila =
            new TPDAUIEngineElementListBox::TListBoxItem(LineaPrincipal(page, g).c_str(), g.CalculaSimbolo(), &g);
        // The id is the position in the engine's list, not the row: if only entries 1 and 4 pass
        // the filter, rows 0 and 1 carry ids 1 and 4.
        fila->id = i;
        fila->description = LineaSecundaria(g);
        fila->showDescription = !fila->description.IsEmpty();
        const int indice = rows.items.Inserta(fila);
        // The first match wins, so a later entry that compares equal does not move the selection.
        if (select && elegida < 0 && g == *select) elegida = indice;
    }
    return elegida;
}

// The pointer is searched for in the list before anything reads through it, because the entry may
// have been deleted since the rows were filled.
TGeoCode* FavoritoDeFila(TSarvikApp& app, const TPDAUIEngineElementListBox* rows) {
    auto* fila = rows ? rows->SelectedItem() : nullptr;
    auto* g = fila ? static_cast<TGeoCode*>(fila->userData) : nullptr;
    TListaGeoCodes* lista = ServiciosFavoritos().lista(app);
    return g && lista && lista->lista.Busca(g) >= 0 ? g : nullptr;
}

bool GuardaFavoritos(TSarvikApp& app, TPDAUIEngineElementPage& page) {
    DString error;
    const bool ok = ServiciosFavoritos().guarda(app, error);
    // Success needs both a true answer and an empty error text; true with a text is still shown
    // and reported as a failure.
    if (ok && error.IsEmpty()) return true;
    if (error.IsEmpty()) error = Traduce(page, kTextoNoGuardado);
    if (page.engine) page.engine->ShowErrorMessage(error.c_str(), page.engine->skin.productName.c_str());
    return false;
}

// Changes the list in memory only, so the caller has to follow with GuardaFavoritos. The pointer
// returned belongs to the list.
TGeoCode* AnyadeFavorito(TSarvikApp& app, TPDAUIEngineElementPage& page, const TGeoCode& place, const DString& name,
                         bool home) {
    TListaGeoCodes* lista = ServiciosFavoritos().lista(app);
    if (!lista) return nullptr;
    auto g = std::make_unique<TGeoCode>(place);
    // The symbol follows the kind, which may change here.
    g->icono = nullptr;
    g->icono_buscado = false;
    if (home) {
        g->nombre = Traduce(page, "{R109}");
        TGeoCode* casa = g.release();
        lista->Anyade_Home(casa);
        return casa;
    }
    g->nombre = name;
    // The list takes the entry first and the unique_ptr lets go of it after, so the copy is still
    // freed if the insertion throws.
    lista->lista.Inserta(g.get());
    return g.release();
}

TPageMenuMyDestinations::TPageMenuMyDestinations(TSarvikApp& app, int mode)
    : TPaginaDialogo(kPaginaPageMenuMyDestinations), app(app), mode(mode) {
    BotonesScroll(boxContainer, btnScrollUp, btnScrollDown);
}

TPageMenuMyDestinations::~TPageMenuMyDestinations() = default;

// A node or stream goes straight to the base loader, with no binding and no toolbar. Otherwise the
// order matters: Enlaza finds the bottom bar that AnyadeHerramientas fills, and Refresca needs the
// list box, the filter and the OK button in place.
bool TPageMenuMyDestinations::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                                   TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageMenuMyDestinations);
    Enlaza({
        {"txtFilter", txtFilter},
        {"lstItems", lstItems},
        {"lblInfo", lblInfo},
        {"boxContainer", boxContainer},
        {"usercontrolBottomBar", usercontrolBottomBar},
    });
    AnyadeHerramientas(
        {
            {&btnCancel, "", "cancel", "commonCancel"},
            {&btnOk, "", "ok", "commonOKgreen"},
            {nullptr, "", "edit", "commonEdit"},
            {&btnScrollUp, "", "scrollUp", "commonScrollUp"},
            {&btnScrollDown, "", "scrollDown", "commonScrollDown"},
        },
        usercontrolBottomBar);
    Refresca();
    FocoInicialLista(*this, lstItems, btnCancel);
    BotonOk();
    return loaded;
}

// The rows are emptied while the list box still exists, and the element pointers are cleared
// afterwards so that later calls meet the null checks in BotonOk and Refresca.
void TPageMenuMyDestinations::Unload() {
    if (lstItems) lstItems->items.Vacia();
    TPDAUIEngineElementPage::Unload();
    txtFilter = nullptr;
    lblInfo = usercontrolBottomBar = boxContainer = btnCancel = btnOk = btnScrollUp = btnScrollDown = nullptr;
    lstItems = nullptr;
}

void TPageMenuMyDestinations::BotonOk() {
    if (btnOk) btnOk->enabled = lstItems && lstItems->SelectedItem() ? 1 : 0;
}

void TPageMenuMyDestinations::Refresca() {
    TListaGeoCodes* lista = ServiciosFavoritos().lista(app);
    // Sorting reorders the engine's own list, so it has to come before the fill, which stores list
    // positions as row ids.
    if (lista) lista->Sort_By(0);
    if (lstItems) {
        lstItems->scrollBar.position = 0;
        RellenaFavoritos(*this, *lstItems, lista, txtFilter, nullptr);
        if (lstItems->items.Count() > 0) {
            lstItems->selectedIndex = 0;
            lstItems->EnsureItemVisible(0);
        }
    }
    if (lblInfo) lblInfo->label = TextoPie(*this, lstItems ? lstItems->items.Count() : 0, true);
    BotonOk();
    RequestRelayout();
    RequestRepaint();
}

void TPageMenuMyDestinations::OnKeyDown(int key, bool& handled, bool& suppressed) {
    (void)suppressed;
    // The OK button is updated here directly after the row moves. handled is only ever set to
    // true, so a value set earlier survives a key this page does not use.
    if (MueveFilaCircular(lstItems, key)) {
        BotonOk();
        handled = true;
    }
    RequestRepaint();
}

void TPageMenuMyDestinations::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") {
        TPDAUIEngineElementPage::Relayout();
        return;
    }
    if (n == "listBoxElementSelectedIndexChanged") {
        BotonOk();
        RequestRepaint();
        return;
    }
    if (n == "refresh") {
        Refresca();
        return;
    }
    if (n == "edit") {
        // The manager changes the same engine list, and this reply brings control back to the
        // "refresh" branch, which rebuilds the rows.
        TPDAUIEngineCommand respuesta(this, "refresh");
        app.ExecuteCommandById(COMANDA_GESTOR_FAVORITOS, &respuesta);
        return;
    }
    if (n == "ok") {
        const TGeoCode* g = FavoritoDeFila(app, lstItems);
        if (!g) return;
        // The kind is changed on the page's copy, so the engine's entry keeps its own. The copy
        // and the chosen flag are set before Close, because the opener reads them through
        // FavoritoElegido.
        favourite = *g;
        favourite.tipo_geocode = kGeoCodeFavorito;
        chosen = true;
        if (mode == kModoMapa) ServiciosBusqueda().navegaA(app, favourite);
        Close(1);
        return;
    }
    if (n == "cancel") {
        Close(0);
        return;
    }
    OnCommandDialogo(*this, boxContainer, command);
}

// The result points into the page, so the caller must copy it before the page is destroyed. A null
// page gives null.
const TGeoCode* FavoritoElegido(const TPDAUIEngineElementPage* page) {
    const auto* p = dynamic_cast<const TPageMenuMyDestinations*>(page);
    return p && p->chosen ? &p->favourite : nullptr;
}

// These names are the keys callers pass to CreaPagina; the manager asks for
// "TPageMenuMyDestinationsManagerNew" by this exact text.
void RegistraPaginasFavoritos() {
    RegistraCreadorPagina("TPageMenuMyDestinations", &CreaLista);
    RegistraCreadorPagina("TPageMenuMyDestinationsManager", &CreaGestor);
    RegistraCreadorPagina("TPageMenuMyDestinationsManagerNew", &CreaNuevo);
}
