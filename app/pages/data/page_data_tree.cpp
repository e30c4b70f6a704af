// The data tree page's options, load and commands (see page_data_tree.h); its rows are in
// page_data_tree_rows.cpp.
#include "app/pages/data/page_data_tree.h"

#include <algorithm>
#include <cstring>

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/pages/data/data_tree_services.h"
#include "app/elements/text_box.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/pages/dialogs/page_input_box.h"
#include "app/uiengine/core/engine.h"
#include "graphics/symbol_cache.h"
#include "maps/map_index.h"
#include "model/commands/commands.h"
#include "model/dataset/folder_managers.h"
#include "model/elements/element_lifetime.h"
#include "model/interfaces/element_types.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "viewer/device_viewer.h"
#include "viewer/viewer_callbacks.h"

namespace {

constexpr char kPagina[] = "pageArbolDeDatos";
// The single-instance kind of the data tree.
constexpr int32_t kInstanciaArbol = 131;
// Children of "boxButtons" that belong to the page file: the first two and the last two.
constexpr int kBotonesFijos = 4;
// Generated buttons go in from this index, after the first two fixed children. With 7 children, 4
// are fixed and the generated ones stand at 2, 3 and 4.
constexpr int kPrimerBoton = 2;
// Commands with a meaning of their own here.
constexpr int kCierranHastaPrimera[] = {COMANDA_NAVEGAR_A_BALIZA, COMANDA_REPRODUCIR_TRACK, COMANDA_NAVEGAR_RUTA,
                                        COMANDA_LISTA_AMIGOS};
// Type codes: a track list (the category filter button) and a friend root (the chat command).
constexpr int kTipoListaTracks = 26;
constexpr int kTipoAmigos = 86;
// Flags of the tools that replace the buttons (the element's menu on a single tap is MENU_SOLO_PROPIEDADES).
constexpr uint32_t kFlagsToolsBotones = 0x80000000u;
// State bit of a row that counts as checked besides a loaded element.
constexpr uint8_t kBitMarcado = 0x40;
// Data-change flag: keep the scroll position.
constexpr int kFlagMantenScroll = 0x200;
// How long the self-closing message boxes stay.
constexpr int kSegundosCaja = 1;
// Keys handed to the list.
constexpr int kTeclaArriba = 0x26, kTeclaAbajo = 0x28;

// Blank text comes back empty, so a finder text of spaces counts as no filter in OnFinderText.
DString Trim(const DString& text) {
    std::string s = text.c_str();
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return DString();
    const size_t b = s.find_last_not_of(" \t\r\n");
    return DString(s.substr(a, b - a + 1).c_str());
}

// Unticking a track, route or waypoint file, or a loaded map or relief, only hides it: its own unload closes
// the file, and a closed file has no row left to tick it back. Other elements (folders, the map index's
// entries) unload as they define.
bool SoloOculta(const TElementoGPS& e) {
    const TTipoObjetoGPS tipo = e.Tipo_Obj();
    // A map index shares the map type codes checked here, so the class decides: a TMapa that is
    // not a TChartIndex is hidden, while an index takes the normal unload.
    if (tipo == OBJ_MAPA || tipo == OBJ_RELIEVE)
        return dynamic_cast<const TMapa*>(&e) != nullptr && dynamic_cast<const TChartIndex*>(&e) == nullptr;
    return tipo == OBJ_TRACK || tipo == OBJ_RUTA || tipo == OBJ_LISTA_BALIZAS;
}

} // namespace

// ---- Construction ---------------------------------------------------------------------------------

TPageArbolDeDatos::TPageArbolDeDatos(TSarvikApp& app, TElementoGPS* raiz, int modo, const int32_t* tipos_, bool chooser,
                                     const DString& titulo, bool filaRaiz)
    : TPaginaDialogo(kPagina), app(app), raiz(raiz), modo(modo), chooser(chooser), titulo(titulo), filaRaiz(filaRaiz) {
    // The parameter hides the member of the same name, hence this->. A missing root is replaced by
    // the viewer's when that service is set, and may still be null afterwards.
    if (!this->raiz && ServiciosArbol().raizVisor) this->raiz = ServiciosArbol().raizVisor(app);
    if (tipos_) {
        // Set even when the list turns out empty, because Accepts tells the two apart: no list
        // takes elements of all types, an empty list takes none.
        tiposLista = true;
        // The list ends at -1; a list longer than any type table is cut there.
        constexpr int kMaxTipos = 256;
        for (int i = 0; i < kMaxTipos && tipos_[i] != -1; ++i)
            tipos.push_back(tipos_[i]);
    }
    std::fill(std::begin(descriptionFields), std::end(descriptionFields), -1);
    showCommandButtons = modo != kElegirCualquiera;
    // Noted before the tree can open the root, so that the destructor can close a root that was
    // closed when the page was made.
    rootWasExpanded = this->raiz && this->raiz->TieneFlag(TElementoGPS::kFlagExpandido);
    commandButtons = std::make_unique<TVectorComandas>();
    flyIn.Reset();
}

TPageArbolDeDatos::~TPageArbolDeDatos() {
    // Every request is answered once more as not accepted; after an answer the engine's event is not fired
    // again.
    bool mantener = false;
    Answer(0, nullptr, mantener);
    if (ServiciosArbol().cerrada) ServiciosArbol().cerrada(app, this);
    // Branches a finder text opened go back as they were, so that the next tree shows them so.
    if (!expandedState.empty()) {
        // Elements may have been deleted while the page was open. The recorded pointers are
        // compared with the live set first and used only if they are found in it.
        std::unordered_set<const TElementoGPS*> vivos;
        if (ServiciosArbol().vivos) ServiciosArbol().vivos(app, raiz, vivos);
        // Undone from last to first, so an element recorded twice ends in its oldest state:
        // recorded closed and later open, it is left closed.
        for (auto it = expandedState.rbegin(); it != expandedState.rend(); ++it)
            if (vivos.count(it->elemento)) it->elemento->SetBitExpanded(it->expandido);
    }
    // The root is closed again only if it still exists. Without a service to ask, it is taken to
    // exist.
    if (raiz && !rootWasExpanded && (!ServiciosArbol().existe || ServiciosArbol().existe(app, raiz)))
        raiz->SetBitExpanded(false);
    Unload();
}

void TPageArbolDeDatos::Unload() {
    // The rows go with the list: the hooks must not reach this page from a list that outlives it.
    if (TPDAUIEngineElementListBox* l = List()) {
        l->labelHook = l->descriptionHook = l->overlayHook = nullptr;
        l->hookContext = nullptr;
    }
    flyIn.Reset();
    // The bound pointers are dropped together with the page's elements. List() then gives null,
    // which the methods that use it check for.
    lblTitle = lstItems = lblInfo = ctmContextMenu = boxContainer = boxButtons = btnItemButtonTemplate = nullptr;
    btnToolsMenu = txtFind = boxFilter = usercontrolBottomBar = nullptr;
    btnCancel = btnOk = btnTools = btnBlank = btnScrollUp = btnScrollDown = nullptr;
    TPDAUIEngineElementPage::Unload();
}

TPageInstanceKey TPageArbolDeDatos::GetInstanceKey() {
    // The root is part of the key, so trees over different roots have different keys.
    return {kInstanciaArbol, kInstanceKeepSameObject, raiz};
}

// Passes the result to the service that ends the request. The service may set mantener to ask for
// the page to stay; it starts as false, so a page without that service closes normally.
void TPageArbolDeDatos::Answer(int resultado, TElementoGPS* elegido, bool& mantener) {
    mantener = false;
    if (!ServiciosArbol().endLists) return;
    // The event goes along with the first answer only; later ones pass null. The flag is set
    // before the call, so an answer given again from inside it does not fire the event twice.
    TFuncEvent* evento = answered ? nullptr : replyEvent.get();
    answered = true;
    ServiciosArbol().endLists(app, raiz, resultado, elegido, mantener, evento);
}

// Tells whether a row's element may still be used. The pointer is looked up in a fresh set of live
// elements and never followed, so a deleted element is handled too. Without the service the set is
// empty and the answer is no.
bool TPageArbolDeDatos::Existe(TElementoGPS* elemento, const TTreeItem* row) {
    if (!elemento) return false;
    std::unordered_set<const TElementoGPS*> vivos;
    if (ServiciosArbol().vivos) ServiciosArbol().vivos(app, raiz, vivos);
    if (vivos.count(elemento)) return true;
    // A child of a branch that loads in the background counts while its branch does.
    return row && row->padre && row->padre != elemento && vivos.count(row->padre) &&
           row->padre->CanDoObtenHijos_Adv_Delayed();
}

TPDAUIEngineElementListBox* TPageArbolDeDatos::List() const {
    // Null before the page is loaded and after Unload.
    return dynamic_cast<TPDAUIEngineElementListBox*>(lstItems);
}

// An index out of range, including the -1 of no selection, gives null. The cast relies on this
// list holding nothing but TTreeItem rows.
TTreeItem* TPageArbolDeDatos::Row(int index) const {
    TPDAUIEngineElementListBox* l = List();
    if (!l || index < 0 || index >= l->items.Count()) return nullptr;
    return static_cast<TTreeItem*>(l->items[index]);
}

// Without a type list each element that is not null is accepted; with one, its type code must be
// in the list.
bool TPageArbolDeDatos::Accepts(TElementoGPS* elemento) const {
    if (!elemento) return false;
    if (!tiposLista) return true;
    return std::find(tipos.begin(), tipos.end(), int32_t(elemento->Tipo_Obj())) != tipos.end();
}

// Runs the command at once, inside the caller, with this page as sender. PostCommand is used where
// the work has to wait until the current command is over.
void TPageArbolDeDatos::Raise(const char* name, const char* argument) {
    TPDAUIEngineCommand c(this, name);
    if (argument) c.argument = argument;
    OnCommand(c);
}

// ---- Load --------------------------------------------------------------------------------------------

bool TPageArbolDeDatos::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                             const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPagina);
    Enlaza({
        {"lblTitle", lblTitle},
        {"lstItems", lstItems},
        {"lblInfo", lblInfo},
        {"ctmContextMenu", ctmContextMenu},
        {"boxContainer", boxContainer},
        {"boxButtons", boxButtons},
        {"btnItemButtonTemplate", btnItemButtonTemplate},
        {"btnToolsMenu", btnToolsMenu},
        {"txtFind", txtFind},
        {"boxFilter", boxFilter},
        {"usercontrolBottomBar", usercontrolBottomBar},
    });
    flyIn.Reset();

    // Hidden until ShowCommandButtons has at least one generated button to put in it.
    Muestra(boxButtons, false);
    btnCancel =
        AnyadeHerramienta(*this, usercontrolBottomBar, "{B1}", "cancel", chooser ? "commonCancel" : "commonGoBack");
    // A disabled tool without text or image. The mode switch below shows it in some cases where
    // there is no tools button.
    btnBlank = AnyadeHerramienta(*this, usercontrolBottomBar, "", "", "");
    if (btnBlank) btnBlank->enabled = 0;
    Muestra(btnBlank, false);
    AnyadeHerramientas(
        {
            {&btnTools, "", "showToolsMenu", "commonOptions"},
            {&btnOk, "{B0}", "ok", "commonOKgreen"},
            {&btnScrollUp, "", "scrollUp", "commonScrollUp"},
            {&btnScrollDown, "", "scrollDown", "commonScrollDown"},
        },
        usercontrolBottomBar);
    Muestra(boxFilter, filterBox);

    // With no vector to fill, the call serves as a plain question: does this root have tools?
    const bool conTools = ServiciosArbol().tools && ServiciosArbol().tools(app, nullptr, raiz, 0);
    Muestra(btnTools, conTools);
    if (btnTools) btnTools->enabled = 1;

    if (lblTitle) lblTitle->label = Traduce(*this, "{B30}");
    switch (modo) {
    case kNavegar:
        Muestra(btnOk, false);
        Muestra(btnBlank, !conTools);
        showCommandButtons = true;
        break;
    case kElegirCualquiera:
        if (chooser) {
            Muestra(btnOk, true);
            // OK starts disabled in a chooser and is enabled by OnSelectionChanged, or after a
            // load in OnCheckToggled.
            if (btnOk) btnOk->enabled = 0;
            Muestra(btnTools, false);
            Muestra(btnBlank, false);
        } else {
            Muestra(btnOk, false);
        }
        showCommandButtons = false;
        focusToFirstVisibleElementOnLoad = 1;
        break;
    // The remaining modes, kElegirCargado among them, show command buttons like kNavegar, but
    // offer OK when the page is a chooser.
    default:
        if (chooser) {
            Muestra(btnOk, true);
            if (btnOk) btnOk->enabled = 0;
            Muestra(btnTools, false);
            Muestra(btnBlank, false);
        } else {
            Muestra(btnOk, false);
            Muestra(btnBlank, !conTools);
        }
        showCommandButtons = true;
        break;
    }
    // This skin goes without the bottom bar. Choosers keep it, because their OK button stands
    // there.
    if (!chooser && newEngine && std::strstr(newEngine->skin.name.c_str(), "zunda"))
        Muestra(usercontrolBottomBar, false);
    if (lblTitle && !titulo.IsEmpty()) lblTitle->label = titulo;
    // Whichever title won, the caller's or the default, becomes the base text that WriteTitle
    // starts from.
    if (lblTitle) titulo = lblTitle->label;
    WriteTitle();

    Muestra(ctmContextMenu, false);
    Muestra(btnItemButtonTemplate, false);
    if (TPDAUIEngineElementListBox* l = List()) {
        l->showImage = icons ? 1 : 0;
        // The hooks are static functions, so the page is handed over as their context. Unload
        // clears both.
        l->labelHook = &TPageArbolDeDatos::PaintItemHook;
        l->descriptionHook = &TPageArbolDeDatos::PaintDescriptionHook;
        l->overlayHook = &TPageArbolDeDatos::OnListPainted;
        l->hookContext = this;
    }
    // The engine's element painters draw these by name.
    for (const char* nombre :
         {"commonMiniArrowDirection", "buttonsCampos24", "buttonsCampos16", "chat_messages_status", "loadingImg"}) {
        TDibIG* dib = resources.GetBitmap(nombre, true);
        if (dib && !CacheBMP::Existe(nombre)) CacheBMP::GuardaCopiaDIB(TStringNomFitx(nombre), *dib);
    }
    if (lstItems) SetFocus(lstItems, false);
    return loaded;
}

// Builds the label from titulo each time and never from the label itself, so repeated calls do not
// pile up the scanning note. It is called again on data changes, which adds or drops the note as
// the scan starts or ends.
void TPageArbolDeDatos::WriteTitle() {
    if (!lblTitle) return;
    DString t = titulo;
    if ((listFlags & kFlagTituloEscaneo) && ServiciosArbol().escaneandoMapas && ServiciosArbol().escaneandoMapas(app))
        t << " (" << Traduce(*this, "{H530}") << ")";
    lblTitle->label = t;
}

// ---- Commands ----------------------------------------------------------------------------------------

void TPageArbolDeDatos::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") {
        OnLoadCommand();
    } else if (n == "listboxSelectedIndexChanged") {
        OnSelectionChanged();
    } else if (n == "listBoxElementSelected") {
        OnRowTapped(command.argument == "avoidSingleClick");
    } else if (n == "listBoxElementImageSelected") {
        ToggleExpandSelected();
    } else if (n == "listBoxElementCheckedUnchecked") {
        OnCheckToggled();
    } else if (n == "showContextMenu") {
        ShowContextMenu();
    } else if (n == "showContextMenuEnd") {
        // A page that is already closing does not rebuild its buttons.
        if (!closing) Raise("showContextMenuAsButtons");
    } else if (n == "orvanEngine_cambiadoObjetoSeleccionado") {
        TElementoGPS* sel = ServiciosArbol().seleccionado ? ServiciosArbol().seleccionado(app) : nullptr;
        if (sel) SelectElementRow(sel);
    } else if (n == "showContextMenuAsButtons") {
        ShowCommandButtons();
    } else if (n == "refreshPathElementoGPSSeleccionado") {
        RefreshPath();
    } else if (n == "menuItemClicked") {
        OnMenuItemClicked(command);
    } else if (n == "menuItemClickedEnd") {
        OnMenuItemClickedEnd(command);
    } else if (n == "orvanEngine_datosModificados") {
        OnDataModified(command);
    } else if (n == "filterSelect") {
        TPDAUIEngineCommand reply(this, "filterSelectEnd", command.target);
        // The last stored finder text is offered as the starting value; OnFinderText stores it.
        app.ShowInputBox("", (Traduce(*this, "{H294}") + ":").c_str(), Config().UIPageArbolDeDatosFilter, "", 0, false,
                         reply);
    } else if (n == "filterSelectEnd") {
        auto* input = dynamic_cast<TPageInputBox*>(command.sender);
        if (command.result != 0 && input) OnFinderText(input->resultText, true);
    } else if (n == "textFinderChanged") {
        // Text typed in the box filters without a message, while the input dialog above passes
        // true and gets one.
        if (auto* t = dynamic_cast<TPDAUIEngineElementTextBox*>(txtFind)) OnFinderText(t->value, false);
    } else if (n == "filterTrackCategoriesSelect") {
        TPDAUIEngineCommand reply(this, "filterTrackCategoriesSelectEnd");
        app.ExecuteCommandById(COMANDA_CAMPO_AJUSTE, &reply, -1.0, "catfilters");
    } else if (n == "filterTrackCategoriesSelectEnd") {
    } else if (n == "ok") {
        OnOk();
    } else if (n == "cancel") {
        OnCancel();
    } else if (n == "showToolsMenu") {
        if (app.engine)
            app.MuestraPagina(CreaPagina(app, "TPageToolsMenu", {static_cast<const void*>(raiz), int64_t(0)}), nullptr,
                              nullptr, false, false);
    } else {
        // What this page does not know goes to the handler shared by the dialogs, along with the
        // list.
        OnCommandDialogo(*this, lstItems, command);
    }
}

// Fills the list and picks the first selection: the root's selected child if it has one, then the
// element selected in the application, then row 0.
void TPageArbolDeDatos::OnLoadCommand() {
    TPDAUIEngineElementPage::Relayout();
    Rebuild();
    TElementoGPS* primero = raiz ? raiz->ObtenHijoSelect() : nullptr;
    if (!primero && ServiciosArbol().seleccionado) primero = ServiciosArbol().seleccionado(app);
    TPDAUIEngineElementListBox* l = List();
    if (primero) {
        SelectElementRow(primero);
    } else if (l) {
        // A chooser of kElegirCualquiera with an empty list does not put the focus on it; in the
        // other modes the list takes focus even when empty.
        if (modo != kElegirCualquiera || l->items.Count() > 0) SetFocus(l, false);
        if (l->items.Count() > 0) l->selectedIndex = 0;
    }
    // Setting the index directly does not by itself update the OK and command buttons, so the
    // selection handling is run once here.
    Raise("listboxSelectedIndexChanged");
}

// Refreshes the path first, then OK, then the command buttons. For kElegirCualquiera a selected
// row is enough to enable OK; kElegirCargado also wants the element alive, of an accepted type and
// loaded.
void TPageArbolDeDatos::OnSelectionChanged() {
    Raise("refreshPathElementoGPSSeleccionado");
    TPDAUIEngineElementListBox* l = List();
    TTreeItem* row = l ? Row(l->selectedIndex) : nullptr;
    if (row) {
        TElementoGPS* e = row->elemento;
        if (modo == kElegirCualquiera) {
            if (chooser && btnOk) btnOk->enabled = 1;
            if (shown && Config().PlayElemContenedor && ServiciosArbol().play && Existe(e, row))
                ServiciosArbol().play(app, e);
        } else if (modo == kElegirCargado) {
            // Existe stands first because the two tests after it read the element, which must not
            // happen once it is gone.
            const bool vale = Existe(e, row) && Accepts(e) && e->IsLoadChecked();
            if (chooser && btnOk) btnOk->enabled = vale ? 1 : 0;
        }
    }
    if (showCommandButtons) Raise("showContextMenuAsButtons");
}

// A tap does one of three things: a file listing opens or closes, a loaded element runs its
// command if its menu has exactly one, and an unloaded element is ticked.
void TPageArbolDeDatos::OnRowTapped(bool avoidSingleClick) {
    TPDAUIEngineElementListBox* l = List();
    TTreeItem* row = l ? Row(l->selectedIndex) : nullptr;
    if (!row || !Existe(row->elemento, row)) return;
    TElementoGPS* e = row->elemento;
    // Rows of the file listings open and close on a tap, as folders do.
    if (!avoidSingleClick && dynamic_cast<TManagerFiles*>(e)) {
        Raise("listBoxElementImageSelected");
        return;
    }
    if (e->IsLoadChecked()) {
        TVectorComandas comandas;
        if (ServiciosArbol().contextMenu) ServiciosArbol().contextMenu(app, comandas, MENU_SOLO_PROPIEDADES, e);
        // The avoidSingleClick case comes from OnCheckToggled: an element that was just loaded by
        // its tick must not also run its command.
        if (comandas.Count() == 1 && !chooser && !avoidSingleClick) {
            if (singleTapConfirms) {
                Raise("ok");
            } else {
                TItemComanda* c = &comandas[0];
                TPDAUIEngineCommand reply(this, "menuItemSingleClick");
                app.ExecuteCommandById(c->command, &reply, -1.0, c->param.c_str());
            }
        }
        return;
    }
    // Posted and not raised, so the tick is handled after this tap is done. While a toggle is
    // running nothing is queued.
    if (!toggleBusy) PostCommand("listBoxElementCheckedUnchecked", 0, 0, nullptr);
}

// Flips the box and loads, hides or unloads the element to match, then has the tree rebuilt.
// toggleBusy covers the whole operation, because loading can report data changes that would
// otherwise rebuild the rows while they are in use here.
void TPageArbolDeDatos::OnCheckToggled() {
    TPDAUIEngineElementListBox* l = List();
    if (toggleBusy || !l || !Row(l->selectedIndex)) return;
    toggleBusy = true;
    const int i = l->selectedIndex;
    TTreeItem* row = Row(i);
    // If the element is gone, just the box flips, and the refresh at the end sorts out the row.
    TElementoGPS* e = Existe(row->elemento, row) ? row->elemento : nullptr;
    row->checked = !row->checked;
    justUnchecked = !row->checked;
    bool resincroniza = false, alPrincipio = false, oculto = false;
    if (e) {
        if (justUnchecked && SoloOculta(*e)) {
            // The qualified name calls the base class version and bypasses the element's own
            // unload, which would close the file.
            e->TElementoGPS::UnLoad();
            if (TVisor_OrvandalDuvari* visor = app.engineInterface.Visor()) visor->Repinta_Visor();
            resincroniza = oculto = true;
        } else if (justUnchecked) {
            // A true result closes the branch and moves the selection to the top. After false the
            // marks are read again from the elements, since the box may no longer match.
            if (e->UnLoad()) {
                CollapseElement(e);
                alPrincipio = true;
            } else {
                resincroniza = true;
            }
        } else {
            // The result of the load is not looked at here; reading the marks again below shows
            // whether the element really is loaded.
            e->Load();
            if (TVisor_OrvandalDuvari* visor = app.engineInterface.Visor()) visor->Repinta_Visor();
            // Loading may have changed the number of rows, so the old index is cut to the last
            // one.
            l->selectedIndex = std::min(i, l->items.Count() - 1);
            if (chooser && btnOk) btnOk->enabled = 1;
            resincroniza = true;
        }
        if (resincroniza) {
            std::unordered_set<const TElementoGPS*> vivos;
            // One live set is taken after the load or unload and used for all rows, applying the
            // same rule as Existe without building the set anew for each row.
            if (ServiciosArbol().vivos) ServiciosArbol().vivos(app, raiz, vivos);
            if (vivos.count(e)) CollapseElement(e);
            for (int k = 0; k < l->items.Count(); ++k) {
                TTreeItem* r = Row(k);
                const bool vive = vivos.count(r->elemento) ||
                                  (r->padre && vivos.count(r->padre) && r->padre->CanDoObtenHijos_Adv_Delayed());
                // A hidden element keeps the mark of the list that handed it out: its box tells whether it shows.
                if (vive)
                    r->checked = (!SoloOculta(*r->elemento) && (r->elemento->Flags() & kBitMarcado)) ||
                                 r->elemento->IsLoadChecked();
            }
            if (!justUnchecked) {
                // toggleBusy is still set, so if the load failed the tap does not post another
                // toggle and start a loop.
                Raise("listBoxElementSelected", "avoidSingleClick");
                if (!finderText.IsEmpty()) {
                    // Ticking a found element ends the search: the text is cleared here and the
                    // rebuild at the end runs without it, which the message tells the user.
                    finderText = DString();
                    if (auto* t = dynamic_cast<TPDAUIEngineElementTextBox*>(txtFind)) t->value = DString();
                    app.ShowMessageBox(Traduce(*this, "{H313}").c_str(), "", CAJA_EMPUJADA, kSegundosCaja, nullptr);
                }
            } else if (!oculto) {
                alPrincipio = true;
            }
        }
        // After an unload row 0 takes the selection without scrolling to it: the list stays where the
        // user left it.
        if (alPrincipio && l->items.Count() > 0) {
            l->selectedIndex = 0;
            if (!justUnchecked) l->EnsureItemVisible(0);
            keepSelection = true;
        }
    }
    l->RequestRepaint();
    // Cleared before the refresh, because OnDataModified returns at once while it is set.
    toggleBusy = false;
    if (!flyIn.running) Raise("orvanEngine_datosModificados");
    // Cleared after the refresh, because OnDataModified reads it to keep the scroll position.
    justUnchecked = false;
    keepSelection = false;
}

void TPageArbolDeDatos::ShowContextMenu() {
    TPDAUIEngineElementListBox* l = List();
    TTreeItem* row = l ? Row(l->selectedIndex) : nullptr;
    if (!row || !app.engineInterface.CanShowContextMenu()) return;
    if (!Existe(row->elemento, row)) return;
    // The menu is not given an element in its arguments, so the row's element is made the selected
    // one first. A page that is not on top leaves the selection alone.
    if (IsTopPage() && ServiciosArbol().selecciona) ServiciosArbol().selecciona(app, row->elemento);
    TPDAUIEngineElementPage* menu =
        CreaPagina(app, "TPageContextMenu", {int64_t(int32_t(listFlags)), int64_t(-1), int64_t(0)});
    menu->closeCommand = TPDAUIEngineCommand(this, "showToolsMenuEnd");
    app.MuestraPagina(menu, nullptr, nullptr, false, false);
}

void TPageArbolDeDatos::OnContextMenu(int x, int y, bool& handled) {
    TPDAUIEngineElementPage::OnContextMenu(x, y, handled);
    Raise("showContextMenu");
    // Marked as handled even if no menu opened, for example with no row selected.
    handled = true;
}

// Rebuilds the button row for the selected element, or for the root when no row is selected. A row
// whose element is gone leaves just the fixed children, and the box is hidden.
void TPageArbolDeDatos::ShowCommandButtons() {
    auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(boxButtons);
    if (!caja) return;
    DString raton, encima;
    // The buttons are about to be replaced by new ones, so the state is saved here and restored
    // once they exist.
    SaveElementState(raton, encima);
    // Removing at the same index works because the rest move down: from 7 children, three removals
    // at index 2 leave the first two and the last two.
    while (caja->GetChildCount() > kBotonesFijos)
        caja->RemoveChild(caja->ChildAt(kPrimerBoton));
    TPDAUIEngineElementListBox* l = List();
    TTreeItem* row = l ? Row(l->selectedIndex) : nullptr;
    TElementoGPS* e = row ? (Existe(row->elemento, row) ? row->elemento : nullptr) : raiz;
    if (e) {
        if (IsTopPage()) {
            if (ServiciosArbol().selecciona) ServiciosArbol().selecciona(app, e);
            if (shown && Config().PlayElemContenedor && ServiciosArbol().play) ServiciosArbol().play(app, e);
        }
        // The buttons' tags index this vector, so it is kept as a member and replaced together
        // with them.
        commandButtons = std::make_unique<TVectorComandas>();
        if (!chooser) {
            // Tools of the root take precedence; the element's own menu is used only when there
            // are none. Choosers get neither.
            const bool tools =
                ServiciosArbol().tools && ServiciosArbol().tools(app, commandButtons.get(), raiz, kFlagsToolsBotones);
            // Buttons take the short menu.
            if (!tools && ServiciosArbol().contextMenu)
                ServiciosArbol().contextMenu(app, *commandButtons, listFlags | MENU_REDUCIDO, e);
        }
        int at = kPrimerBoton;
        for (int i = 0; btnItemButtonTemplate && i < commandButtons->Count(); ++i) {
            TItemComanda* c = &(*commandButtons)[i];
            if (c->command == COMANDA_SEPARADOR) continue;
            TPDAUIEngineElement* b = btnItemButtonTemplate->Clone();
            if (!b) break;
            b->enabled = 1;
            b->visible = 1;
            b->label = c->Nombre();
            b->onCommand = "menuItemClicked";
            // The tag is the position in the vector, not among the buttons. With a separator at
            // index 1, the first two buttons carry 0 and 2.
            b->tagValue = i;
            b->id = c->GetId2();
            DString imagen = c->icon;
            // A command without its own icon gets one named after its number, such as
            // "commonCommand230" for command 230.
            if (imagen.IsEmpty()) imagen << "commonCommand" << c->command;
            b->image = imagen;
            int tipo = 0, valor = 0;
            bool visible = true, habilitado = true;
            TCommandOrvandaladv q(c->command, c->param.c_str());
            // A command that reports its state can hide or disable its button, and one with a
            // state type other than 0 also gets a checked mark. If the query fails, the button
            // stays visible and enabled.
            if (app.QueryCommandState(q, tipo, valor, visible, habilitado)) {
                b->visible = visible ? 1 : 0;
                b->enabled = habilitado ? 1 : 0;
                if (tipo != 0) b->SetAttribute("checked", valor ? "true" : "false");
            }
            caja->InsertChild(b, at++);
        }
        if (raiz && int(raiz->Tipo_Obj()) == kTipoListaTracks &&
            Config().UIPageArbolDeDatosTracksShowFilterByCategory && btnItemButtonTemplate) {
            if (TPDAUIEngineElement* b = btnItemButtonTemplate->Clone()) {
                b->enabled = b->visible = 1;
                b->label = DString();
                b->onCommand = "filterTrackCategoriesSelect";
                b->image = "commonFilterTrackCategories";
                // Two from the end puts the filter button after the generated ones and before the
                // last two fixed children.
                caja->InsertChild(b, caja->GetChildCount() - 2);
            }
        }
    }
    Muestra(boxButtons, caja->GetChildCount() > kBotonesFijos);
    RestoreElementState(raton, encima);
    Relayout();
    RequestRepaint();
}

void TPageArbolDeDatos::OnMenuItemClicked(TPDAUIEngineCommand& command) {
    TPDAUIEngineElement* boton = command.sender;
    // The tag is checked against the current vector, since it is used as an index right after.
    if (!boton || !commandButtons || boton->tagValue < 0 || boton->tagValue >= commandButtons->Count()) return;
    TItemComanda* c = &(*commandButtons)[boton->tagValue];
    if (c->command == COMANDA_AMIGO_CHAT && raiz && int(raiz->Tipo_Obj()) == kTipoAmigos) {
        // The chat command closes this page before it runs. It is posted because the button that
        // sent the command belongs to the page and must not go away while its click is being
        // handled.
        PostExecuteF(&TPageArbolDeDatos::RunChatAfterClose, nullptr, 0);
        return;
    }
    TPDAUIEngineCommand reply(this, "menuItemClickedEnd", boton);
    // The command's number travels in x, where OnMenuItemClickedEnd picks it up to decide what to
    // close.
    reply.x = c->command;
    TCommandOrvandaladv orden(c->command, c->param.c_str(), SelectedElement());
    app.ExecuteCommand(orden, &reply, 0, 0, nullptr, 0);
}

void TPageArbolDeDatos::RunChatAfterClose(void*) {
    // Copied to locals because the members go away with the page.
    TSarvikApp& a = app;
    TPDAUIEngine* e = engine;
    Close(0);
    // Removing the closed pages deletes this page: nothing of it is touched afterwards.
    if (e) e->CloseMarkedPages(false);
    a.ExecuteCommandById(COMANDA_AMIGO_CHAT);
}

void TPageArbolDeDatos::OnMenuItemClickedEnd(TPDAUIEngineCommand& command) {
    if (command.result == 0) return;
    const int id = command.x;
    // These commands lead away from the tree, so the pages above the first are closed and nothing
    // is refreshed. After other commands the rows and buttons are rebuilt, as the command may have
    // changed them.
    if (std::find(std::begin(kCierranHastaPrimera), std::end(kCierranHastaPrimera), id) !=
        std::end(kCierranHastaPrimera)) {
        if (engine) engine->ClosePagesAbove(0, "");
        return;
    }
    Raise("orvanEngine_datosModificados");
    Raise("showContextMenuAsButtons");
}

void TPageArbolDeDatos::OnDataModified(TPDAUIEngineCommand& command) {
    auto* e = reinterpret_cast<TElementoGPS*>(command.target);
    if (command.argument == "DM_loadAnim" && e && int(Config().Animations_Tree) != 0) {
        // The load animation runs between the element and the one linked to it. If it starts, the
        // rebuild is left out for now; without a linked element the normal refresh goes on.
        TElementoGPS* otro = TTablaLinksElemGPS::GetOtro(e);
        if (otro && StartFlyIn(otro, e, command.x)) return;
    }
    // No rebuild while rows are flying or a toggle is at work. OnCheckToggled raises this command
    // itself when it is done.
    if (flyIn.running || toggleBusy) return;
    if (!raiz || (ServiciosArbol().existe && !ServiciosArbol().existe(app, raiz))) {
        // With its root gone the tree has nothing left to show, so it closes.
        if (!closing) Close(0);
        return;
    }
    WriteTitle();
    TPDAUIEngineElementListBox* l = List();
    const bool keep = keepScroll || justUnchecked || (command.x & kFlagMantenScroll);
    float scroll = 0.0f;
    if (keep && l) {
        scroll = l->scrollBar.position;
        // The position is zeroed for the rebuild and written back after the selection has been
        // restored, since selecting a row could scroll the list.
        l->scrollBar.position = 0.0f;
    }
    Rebuild();
    Raise("orvanEngine_cambiadoObjetoSeleccionado");
    if (showCommandButtons) Raise("listboxSelectedIndexChanged");
    if (keep && l) l->scrollBar.position = scroll;
    RequestRelayout();
    RequestRepaint();
}

void TPageArbolDeDatos::OnFinderText(const DString& text, bool confirm) {
    finderText = Trim(text);
    // Clearing the filter does not clear the stored text, so the input dialog can still offer the
    // last search.
    if (!finderText.IsEmpty()) Config().UIPageArbolDeDatosFilter = finderText;
    Rebuild();
    if (TPDAUIEngineElementListBox* l = List()) l->scrollBar.position = 0.0f;
    if (confirm && !finderText.IsEmpty())
        app.ShowMessageBox(Traduce(*this, "{H312}").c_str(), "", CAJA_EMPUJADA, kSegundosCaja, nullptr);
}

// Accepts the selected row. Depending on the list flags it either centres the map on the element
// and leaves the page open, or answers the request and closes.
void TPageArbolDeDatos::OnOk() {
    TPDAUIEngineElementListBox* l = List();
    TTreeItem* row = l ? Row(l->selectedIndex) : nullptr;
    if (!row) return;
    TElementoGPS* e = row->elemento;
    const bool vale = Existe(e, row) && Accepts(e) && (modo != kElegirCargado || e->IsLoadChecked());
    if (vale && (listFlags & kFlagOkMuestraEnMapa)) {
        if (ServiciosArbol().selecciona) ServiciosArbol().selecciona(app, e);
        app.ExecuteCommandById(COMANDA_CENTRAR);
    } else if (vale) {
        chosen = e;
        // Hidden while the answer is processed. If the receiver asks to keep the page it is shown
        // again, unless it began closing in the meantime.
        visible = 0;
        bool mantener = false;
        Answer(1, e, mantener);
        if (!mantener) {
            Close(1);
        } else if (!closing) {
            visible = 1;
            RequestRepaint();
        }
    }
    TPDAUIEngineElement* destino = closeCommand.sender;
    // The receiver gets a copy of the close command with this page as sender and 1 as result. The
    // page itself is excluded, so it does not send the command to itself.
    if (destino && !closeCommand.name.IsEmpty() && destino != this) {
        TPDAUIEngineCommand c = closeCommand;
        c.sender = this;
        c.result = 1;
        destino->OnCommand(c);
    }
}

void TPageArbolDeDatos::OnCancel() {
    bool mantener = false;
    Answer(0, nullptr, mantener);
    // Closes whatever the answer put in mantener; a request to stay counts only for OK.
    Close(0);
}

// ---- Keys, painting, layout ------------------------------------------------------------------------

void TPageArbolDeDatos::OnKeyDown(int key, bool& handled, bool& suppressed) {
    TPDAUIEngineElementListBox* l = List();
    // The arrow keys go to the list wherever the focus is, so the user can walk the rows from a
    // button or the finder. An empty list leaves them to the page.
    if ((key == kTeclaArriba || key == kTeclaAbajo) && l && l->items.Count() > 0) {
        l->OnKeyDown(key, handled, suppressed);
        return;
    }
    TPDAUIEngineElementPage::OnKeyDown(key, handled, suppressed);
}

void TPageArbolDeDatos::OnKeyUp(int key, bool& handled, bool& suppressed) {
    TPDAUIEngineElementPage::OnKeyUp(key, handled, suppressed);
}

void TPageArbolDeDatos::Paint(IDC& dc, int x, int y) {
    TPDAUIEngineElementListBox* l = List();
    // Scroll buttons follow the list's own bar here, and a missing list passes null.
    UpdateScrollButtons(btnScrollUp, btnScrollDown, l ? &l->scrollBar : nullptr);
    TPDAUIEngineElementPage::Paint(dc, x, y);
}

bool TPageArbolDeDatos::IsAnimating() {
    // The fly-in counts as an animation of the page for as long as it runs.
    return TPDAUIEngineElementPage::IsAnimating() || flyIn.running;
}

void TPageArbolDeDatos::Relayout() {
    TPDAUIEngineElementListBox* l = List();
    TPDAUIEngineElementPage::Relayout();
    // The bar's visibility is known only after the first layout. The second one makes room for the
    // scroll buttons or takes it back.
    const bool barra = l && l->scrollBar.visible;
    Muestra(btnScrollUp, barra);
    Muestra(btnScrollDown, barra);
    TPDAUIEngineElementPage::Relayout();
}
