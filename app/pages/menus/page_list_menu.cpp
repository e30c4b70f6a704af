// The plain list menu page (see page_list_menu.h).
#include "app/pages/menus/page_list_menu.h"

#include <memory>

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/list_box.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/pages/menus/menu_services.h"
#include "app/uiengine/core/engine.h"
#include "base/program_language.h"
#include "model/commands/commands.h"
#include "model/interfaces/system_numbers.h"
#include "viewer/viewer_callbacks.h"

namespace {

// Shows one command list, the main one or the submenu of entry, as rows that borrow the entries
// themselves. On "ok" the selected row leads back to its entry, which is either run or opened as a
// further page of the same kind, so depth lives in the page stack and not in this class. The
// entry, the rows and shownList all point into the engine's lists. A data-change notice therefore
// runs Fill again, and rootSeen tells it whether those lists were replaced.
constexpr char kPaginaPageListMenu[] = "pageMenuRaw";
// The first level's title: the main menu's (the list menus show the same main command list).
constexpr char kTituloMenu[] = "{H163}";
constexpr char kPrefijoIconoListMenu[] = "pageMenuIcon";

} // namespace

TPageMenuRaw::TPageMenuRaw(TSarvikApp& app, const TItemComanda* entry)
    : TPaginaDialogo(kPaginaPageListMenu), app(app), entry(entry) {}

TPageMenuRaw::~TPageMenuRaw() = default;

bool TPageMenuRaw::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                        const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // A call with a node or a stream is plain element loading and does not fill the list.
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageListMenu);
    Enlaza({
        {"lblTitle", lblTitle},
        {"boxCaption", boxCaption},
        {"lstItems", lstItems},
    });
    Fill();
    return loaded;
}

void TPageMenuRaw::Fill() {
    const TVectorComandas* principal = ServiciosMenus().listaPrincipal(app);
    // A re-read of the command files replaced the lists this page's entry belonged to: show the new main
    // list rather than a list that is gone.
    if (entry && rootSeen && principal != rootSeen) entry = nullptr;
    // Stored only after the comparison above. On the first fill rootSeen is still null, so the
    // entry given to the constructor is kept.
    rootSeen = principal;
    DString titulo;
    if (!entry) {
        shownList = principal;
        titulo = Traduce(*this, kTituloMenu);
    } else {
        // Null when the entry has no submenu; the loop below then adds nothing and the page stays
        // empty under its title.
        shownList = entry->submenu.get();
        titulo = entry->Nombre();
        IdiomaGPS().Sustituye_Id_Idioma(titulo);
    }
    if (lblTitle) {
        lblTitle->label = titulo;
        lblTitle->ClearSizeCache();
    }
    auto* lista = dynamic_cast<TPDAUIEngineElementListBox*>(lstItems);
    if (!lista) return;
    lista->items.Vacia(true);
    lista->selectedIndex = -1;
    for (int i = 0; shownList && i < shownList->Count(); ++i) {
        const TItemComanda& e = (*shownList)[i];
        auto fila = std::make_unique<TPDAUIEngineElementListBox::TListBoxItem>();
        DString texto(e.Nombre());
        IdiomaGPS().Sustituye_Id_Idioma(texto);
        texto.Sustituye('>', ' ');
        texto.Saca_Espacios_AntesDespues();
        fila->label = texto;
        // userData takes a non-const pointer, so the const is dropped here; OnCommand puts it back
        // and does not write through it.
        fila->userData = const_cast<TItemComanda*>(&e);
        DString img(e.icon);
        if (img.IsEmpty()) img << kPrefijoIconoListMenu << e.command;
        const TEstadoComandaMenu estado = EstadoComandaMenu(app, e, e.inverse);
        // Hidden entries stay in the list as invisible rows, so a row's index equals the entry's
        // index in shownList.
        fila->visible = estado.visible;
        fila->enabled = estado.enabled;
        fila->showCheckBox = estado.estilo == 1;
        fila->checked = estado.marcado;
        // The suffix must be on the name before the bitmap is fetched. An icon "foo" becomes
        // "fooChecked" in mode 1 and "fooChecked2" in mode 2; in other modes it stays "foo".
        if (e.command == COMANDA_VISTA_3D) {
            const int modo = app.Get3DMode();
            if (modo == 1) img << "Checked";
            if (modo == 2) img << "Checked2";
        }
        fila->image = resources.GetBitmap(img.c_str());
        lista->items.Inserta(fila.release());
    }
    lista->ClearSizeCache();
    RequestRelayout();
    RequestRepaint();
}

void TPageMenuRaw::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load" || n == "okEnd") return;
    if (n == "orvanEngine_datosModificados") {
        Fill();
        return;
    }
    if (n == "ok") {
        auto* lista = dynamic_cast<TPDAUIEngineElementListBox*>(lstItems);
        TPDAUIEngineElementListBox::TListBoxItem* fila = lista ? lista->SelectedItem() : nullptr;
        const auto* e = fila ? static_cast<const TItemComanda*>(fila->userData) : nullptr;
        if (!e) return;
        // An empty submenu counts as none, so the entry runs as a command.
        if (!e->submenu || e->submenu->Vacio()) {
            // The answer comes back as "okEnd", which is ignored above, so the page stays open
            // whatever the result.
            TPDAUIEngineCommand reply(this, "okEnd");
            app.ExecuteCommandById(e->command, &reply, -1.0, e->param.c_str());
        } else if (engine) {
            // The new page borrows this entry, as this page borrows its own.
            engine->ShowPage(CreaPagina(app, "TPageMenuRaw", {static_cast<const void*>(e)}), nullptr, false);
        }
        return;
    }
    if (n == "cancel") {
        Close(0);
        return;
    }
    // Closes all levels in one go, where "cancel" closes just this one.
    if (n == "returnToMap") {
        if (engine) engine->ClosePagesAbove(0, "");
        return;
    }
    // Tells the sender that the command was not taken here.
    command.handled = 0;
}
