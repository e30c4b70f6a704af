// The country chooser page (see page_choose_country.h).
#include "app/pages/search/page_choose_country.h"

#include <vector>

#include "app/elements/list_box.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/pages/search/search_services.h"
#include "app/uiengine/core/engine.h"

namespace {
// Shows the countries the search services list and hands the chosen name back to the opener. Load
// fills the rows and remembers which one was current; each selection change then passes through
// CambiaSeleccion, which allows "ok" only for a different row. On "ok" the name is copied into the
// page before it closes with 1, and "cancel" closes with 0 and leaves the name empty.
constexpr char kPaginaPageChooseCountry[] = "pageChooseCountry";
} // namespace

TPageChooseCountry::TPageChooseCountry(TSarvikApp& app) : TPaginaDialogo(kPaginaPageChooseCountry), app(app) {
    BotonesScroll(boxContainer, btnScrollUp, btnScrollDown);
}

TPageChooseCountry::~TPageChooseCountry() = default;

bool TPageChooseCountry::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                              const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // A load from a node or a stream is left to the base class, which skips the binding and the
    // filling of the list below.
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageChooseCountry);
    Enlaza({
        {"lstItems", lstItems},
        {"btnOk", btnOk},
        {"btnCancel", btnCancel},
        {"usercontrolBottomBar", usercontrolBottomBar},
        {"boxContainer", boxContainer},
    });
    AnyadeHerramientas(
        {
            {nullptr, "", "cancel", "commonCancel"},
            {&barOk, "{B0}", "ok", "commonOKgreen"},
            {&btnScrollUp, "{L19}", "scrollUp", "commonScrollUp"},
            {&btnScrollDown, "{L20}", "scrollDown", "commonScrollDown"},
        },
        usercontrolBottomBar);
    if (barOk) barOk->enabled = 0;
    // Reset because the page may be loaded again with another list or another current country.
    currentIndex = -1;
    std::vector<DString> paises;
    int actual = -1;
    ServiciosBusqueda().listaPaises(app, paises, actual);
    if (lstItems) {
        lstItems->items.Vacia();
        for (size_t i = 0; i < paises.size(); ++i) {
            auto* fila = new TPDAUIEngineElementListBox::TListBoxItem(paises[i].c_str(), nullptr, nullptr);
            fila->checked = int(i) == actual;
            lstItems->items.Inserta(fila);
        }
        // The service may report no current country, or an index outside the list. Then no row is
        // selected and currentIndex stays -1, so whichever row is picked counts as a change.
        if (actual >= 0 && actual < int(paises.size())) {
            lstItems->selectedIndex = actual;
            currentIndex = actual;
        }
    }
    // The row selected here is the current country, and accepting it would change nothing.
    if (btnOk) btnOk->enabled = 0;
    Relayout();
    if (lstItems && lstItems->selectedIndex >= 0) lstItems->EnsureItemVisible(lstItems->selectedIndex);
    return loaded;
}

// Allows "ok" only for a row other than the one current at load: with currentIndex 3, picking row
// 5 enables it and going back to row 3 disables it. The mark follows the selection, and no
// selection clears it from the rows.
void TPageChooseCountry::CambiaSeleccion() {
    const int i = lstItems ? lstItems->selectedIndex : -1;
    const bool valida = lstItems && i >= 0 && i < lstItems->items.Count() && i != currentIndex;
    if (btnOk) btnOk->enabled = valida ? 1 : 0;
    if (TercerDisenyo(engine) && barOk) barOk->enabled = valida ? 1 : 0;
    if (lstItems)
        for (int k = 0; k < lstItems->items.Count(); ++k)
            lstItems->items[k]->checked = k == i;
}

void TPageChooseCountry::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") {
        Relayout();
        if (lstItems && lstItems->selectedIndex >= 0) lstItems->EnsureItemVisible(lstItems->selectedIndex);
        RequestRepaint();
        return;
    }
    if (n == "listBoxElementSelectedIndexChanged") {
        CambiaSeleccion();
        RequestRepaint();
        return;
    }
    if (n == "ok") {
        TPDAUIEngineElementListBox::TListBoxItem* fila = lstItems ? lstItems->SelectedItem() : nullptr;
        if (!fila) return;
        // Copied before Close, because the opener reads it from the page that sends the close
        // command.
        country = fila->label;
        Close(1);
        return;
    }
    if (n == "cancel") {
        Close(0);
        return;
    }
    // The tool bar's scrollUp and scrollDown are among the commands that end up here.
    OnCommandDialogo(*this, boxContainer, command);
}
