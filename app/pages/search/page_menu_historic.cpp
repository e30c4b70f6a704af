// The recent destinations page (see page_menu_historic.h). The list is the engine's (the place-picking
// services); navigation goes through the search services.
#include "app/pages/search/page_menu_historic.h"

#include "app/application/sarvik_app.h"
#include "app/elements/list_box.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/pages/places/place_pick_services.h"
#include "app/pages/search/search_services.h"
#include "app/uiengine/core/engine.h"
#include "vectormaps/geocode_list.h"

namespace {

// Both the base constructor and LoadPage get this id, so the two keep naming the same page.
constexpr char kPaginaPageMenuHistoric[] = "pageMenuHistoric";
constexpr char kImagenFila[] = "commonHistoric";
// Language texts: the home's name {R109}, a city's centre {H575}, the row count format {E224}.
constexpr char kTextoCasa[] = "{R109}";
constexpr char kTextoSinNumero[] = "{H575}";
constexpr char kTextoFilas[] = "{E224}";
// The name an entry may carry that stands for home whatever the language.
constexpr char kNombreCasa[] = "HOME";
constexpr int kTeclaArribaMenuHistoric = 38, kTeclaAbajoMenuHistoric = 40;

DString NumeroMenuHistoric(int32_t n) {
    DString t;
    t << int(n);
    return t;
}

// "a, b" with the comma only between two texts.
void AnyadeMenuHistoric(DString& linea, const DString& texto) {
    if (!linea.IsEmpty()) linea << ", ";
    linea << texto;
}

} // namespace

TPageMenuHistoric::TPageMenuHistoric(TSarvikApp& app, int mode)
    : TPaginaDialogo(kPaginaPageMenuHistoric), app(app), mode(mode) {
    BotonesScroll(boxContainer, btnScrollUp, btnScrollDown);
}

TPageMenuHistoric::~TPageMenuHistoric() = default;

// The first filled field among name, place, street, city, country and coordinates decides the
// layout, and the later ones only feed the second line. Both outputs are cleared first, so an
// entry with nothing filled gives two empty texts. The entry itself may be changed, see below.
void TPageMenuHistoric::RowTexts(TGeoCode& g, const DString& casa, const DString& sinNumero, DString& main,
                                 DString& second) {
    main = "";
    second = "";
    // An entry that isn't of the home type but is named as home loses that name and is shown by
    // its place or address instead. With Fill this writes into the engine's own entry, so Ok later
    // picks it up without the name too.
    if (g.tipo_geocode != kGeoCodeCasa && (g.nombre == kNombreCasa || (!casa.IsEmpty() && g.nombre == casa)))
        g.nombre = "";
    // Zero counts as a number here; only negative values mean that there is none.
    const bool numero = g.numero >= 0;
    if (!g.nombre.IsEmpty()) {
        main = g.nombre;
        second = g.pais;
        // The country may be empty, so the helper decides on the comma: "Spain" and "Madrid" give
        // "Spain, Madrid", an empty country gives just "Madrid".
        if (!g.ciudad.IsEmpty()) AnyadeMenuHistoric(second, g.ciudad);
        if (!g.calle.IsEmpty()) {
            second << ", " << g.calle;
            if (numero) second << ", " << NumeroMenuHistoric(g.numero);
        }
    } else if (!g.lugar.IsEmpty()) {
        main = g.lugar;
        if (g.coord.Rellenado()) g.coord.Coord_a_String(second, false, -1);
    } else if (!g.calle.IsEmpty()) {
        main = g.calle;
        if (numero) main << ", " << NumeroMenuHistoric(g.numero);
        second = g.pais;
        if (!g.ciudad.IsEmpty()) second << ", " << g.ciudad;
    } else if (!g.ciudad.IsEmpty()) {
        main = g.ciudad;
        if (numero) second = NumeroMenuHistoric(g.numero);
        // In a city entry number 0 stands for the centre: 0 shows the centre text, 5 shows "5" and
        // -1 leaves the second line empty.
        if (second == "0") second = sinNumero;
    } else if (!g.pais.IsEmpty()) {
        main = g.pais;
        if (numero) second = NumeroMenuHistoric(g.numero);
    } else if (g.coord.Rellenado()) {
        g.coord.Coord_a_String(main, false, -1);
    }
    // Done last so that it overrides whichever branch ran; the second line that branch made stays.
    if (g.tipo_geocode == kGeoCodeCasa) main = casa;
}

bool TPageMenuHistoric::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                             const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // Loading from a node or a stream is left wholly to the base class: nothing is bound or filled
    // here.
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageMenuHistoric);
    Enlaza({
        {"lblTitle", lblTitle},
        {"lstItems", lstItems},
        {"lblInfo", lblInfo},
        {"usercontrolBottomBar", usercontrolBottomBar},
        {"boxContainer", boxContainer},
    });
    // Comes after Enlaza, which binds the bottom bar that the tools are put into.
    AnyadeHerramientas(
        {
            {&barCancel, "", "cancel", "commonCancel"},
            {&barOk, "", "ok", "commonOKgreen"},
            {&btnScrollUp, "", "scrollUp", "commonScrollUp"},
            {&btnScrollDown, "", "scrollDown", "commonScrollDown"},
        },
        usercontrolBottomBar);
    Fill();
    const bool filas = lstItems && lstItems->items.Count() > 0;
    if (focusToFirstVisibleElementOnLoad) {
        if (filas) {
            lstItems->selectedIndex = 0;
            SetFocus(lstItems, true);
        } else if (barCancel) {
            SetFocus(barCancel, true);
        }
    }
    if (barOk) barOk->enabled = lstItems && lstItems->SelectedItem() ? 1 : 0;
    return loaded;
}

// Makes one row for each entry, in the engine's order, because Ok uses the row index to find the
// entry again. A null entry therefore still gets a row, with empty texts; skipping or sorting rows
// here would make Ok take the wrong destination.
void TPageMenuHistoric::Fill() {
    if (!lstItems) return;
    lstItems->items.Vacia();
    lstItems->selectedIndex = -1;
    TListaGeoCodes* lista = ServiciosElegirLugar().historicos(app);
    const DString casa = Traduce(*this, kTextoCasa);
    const DString sinNumero = Traduce(*this, kTextoSinNumero);
    TDibIG* imagen = resources.GetBitmap(kImagenFila);
    const int n = lista ? lista->lista.Count() : 0;
    for (int i = 0; i < n; ++i) {
        TGeoCode* g = lista->lista[i];
        DString principal, segunda;
        if (g) RowTexts(*g, casa, sinNumero, principal, segunda);
        auto* fila = new TPDAUIEngineElementListBox::TListBoxItem(principal.c_str(), imagen, nullptr);
        fila->description = segunda;
        fila->showDescription = !segunda.IsEmpty();
        lstItems->items.Inserta(fila);
    }
    if (lstItems->items.Count() > 0) {
        lstItems->selectedIndex = 0;
        SetFocus(lstItems, true);
    }
    if (lblInfo) {
        DString cuenta;
        // The translated text is itself the format string, so each language's version must suit a
        // single integer argument.
        cuenta.Dsprintf(Traduce(*this, kTextoFilas).c_str(), lstItems->CountVisibleItems());
        DString texto("(");
        texto << cuenta << ")";
        lblInfo->label = texto;
    }
    lstItems->RequestRepaint();
}

void TPageMenuHistoric::OnKeyDown(int key, bool& handled, bool& suppressed) {
    const int n = lstItems ? lstItems->items.Count() : 0;
    if ((key == kTeclaArribaMenuHistoric || key == kTeclaAbajoMenuHistoric) && n > 0) {
        int i = lstItems->selectedIndex;
        if (key == kTeclaAbajoMenuHistoric) {
            // Both directions wrap round, and an index out of range lands on an end: with 3 rows,
            // down from 2 or -1 goes to 0, and up from 0 or -1 goes to 2.
            i = i + 1 >= n || i < 0 ? 0 : i + 1;
        } else {
            i = i <= 0 || i >= n ? n - 1 : i - 1;
        }
        lstItems->selectedIndex = i;
        lstItems->EnsureItemVisible(i);
        if (barOk) barOk->enabled = 1;
        handled = true;
        RequestRepaint();
        return;
    }
    RequestRepaint();
    TPDAUIEngineElementPage::OnKeyDown(key, handled, suppressed);
}

void TPageMenuHistoric::Ok() {
    const int i = lstItems && lstItems->SelectedItem() ? lstItems->selectedIndex : -1;
    // Without a selected row the page stays open and nothing is changed.
    if (i < 0) return;
    // The list is the engine's: taken again, and the row must still be there.
    TListaGeoCodes* lista = ServiciosElegirLugar().historicos(app);
    // If the list has shrunk to 4 entries, row 4 is refused and the page stays open.
    if (!lista || i >= lista->lista.Count() || !lista->lista[i]) return;
    // Set in every mode and before closing; only the navigate mode also starts the route from
    // here. Close gets 1 for a choice, against 0 on cancel.
    destination = *lista->lista[i];
    if (mode == kModoNavegar) ServiciosBusqueda().navegaA(app, destination);
    Close(1);
}

void TPageMenuHistoric::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") {
        Relayout();
    } else if (n == "cancel") {
        Close(0);
    } else if (n == "listBoxElementSelected" || n == "listBoxElementSelectedIndexChanged") {
        // OK follows the selection on both list events, as it does at the end of Load.
        if (barOk) barOk->enabled = lstItems && lstItems->SelectedItem() ? 1 : 0;
        RequestRepaint();
    } else if (n == "ok") {
        Ok();
    } else {
        OnCommandDialogo(*this, boxContainer, command);
    }
}
