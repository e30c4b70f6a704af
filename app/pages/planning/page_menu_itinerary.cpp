// The itinerary editor page (see page_menu_itinerary.h).
#include "app/pages/planning/page_menu_itinerary.h"

#include <memory>

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/repeater.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/pages/dialogs/page_message_box.h"
#include "app/pages/planning/planning_services.h"
#include "app/pages/search/search_services.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/box.h"
#include "app/uiengine/element_base/scroll_bar_base.h"
#include "model/interfaces/system_numbers.h"
#include "vectormaps/geocode_list.h"

namespace {

// Shows an engine-owned list of stops as repeater rows and edits that list in place. An edit goes
// through GuardaYRefresca, which saves, restarts the leg calculation and calls Refill; Refill
// discards the rows and clones new ones from a template row. The timer calls Refill too, so that
// leg times appear as they are worked out. Row positions and the tagValue of the move buttons are
// used directly as list indexes, so rows and list must stay in the same order.
constexpr char kPaginaPageMenuItinerary[] = "pageMenuItinerary";
// The place kind of home.
constexpr int kTipoCasa = 5;
// The leg times the engine leaves: not calculated yet, could not be calculated.
constexpr int32_t kSinCalcular = -1, kFallido = -2;

} // namespace

TPageMenuItinerary::TPageMenuItinerary(TSarvikApp& app) : TPaginaDialogo(kPaginaPageMenuItinerary), app(app) {}

TPageMenuItinerary::~TPageMenuItinerary() {
    // The refill timer stops while the page is still whole: the element's own destructor would look for the
    // timer list in a page that is no longer one.
    StopTimer();
}

bool TPageMenuItinerary::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                              const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageMenuItinerary);
    Enlaza({
        {"lblTitle", lblTitle},
        {"btnAdd", btnAdd},
        {"btnGo", btnGo},
        {"btnCancel", btnCancel},
        {"btnZoom", btnZoom},
        {"btnRemove", btnRemove},
        {"rptRepeater", rptRepeater},
        {"rpiRepeaterItem", rpiRepeaterItem},
    });
    // The first fill happens here so that the rows are there at once, not after the first timer
    // period. It already reads listKind, so the opener has to set that before loading.
    Refill(-1);
    timerInterval = kPeriodoMs;
    StartTimer();
    return loaded;
}

// Asked of the services each time and not kept, because the engine owns the list. The callers
// allow for null.
TListaGeoCodes* TPageMenuItinerary::Lista() {
    return ServiciosPlanificacion().destinos(app, listKind);
}

void TPageMenuItinerary::Refill(int select) {
    if (!rptRepeater) return;
    // Read before the rows go and put back after the new ones are in, so that a periodic refill
    // does not throw the user back to the top. The fraction is dropped: 37.8 comes back as 37.
    const int scroll = rptRepeater->scrollBar ? int(rptRepeater->scrollBar->position) : 0;
    TListaGeoCodes* lista = Lista();
    rptRepeater->RemoveAllChildren();
    // Without a list or a template row the count is 0 and the page simply shows no rows.
    const int n = lista && rpiRepeaterItem ? lista->lista.Count() : 0;
    for (int i = 0; i < n; ++i) {
        TGeoCode* g = lista->lista[i];
        TPDAUIEngineElement* copia = rpiRepeaterItem->Clone();
        auto* fila = dynamic_cast<TPDAUIEngineElementBox*>(copia);
        if (!fila) {
            // A clone that is not a box never reaches the repeater, so it has to be deleted here.
            delete copia;
            continue;
        }
        TPDAUIEngineElement* titulo = fila->FindElementById("lblElementTitle", false);
        TPDAUIEngineElement* descripcion = fila->FindElementById("lblElementDescription", false);
        TPDAUIEngineElement* distancia = fila->FindElementById("lblElementDistance", false);
        fila->visible = 1;
        fila->tagValue = i;
        // The move buttons carry the index themselves, because the move commands read it from the
        // button that sent them and not from the selection.
        for (const char* id : {"btnMoveUp", "btnMoveDown"})
            if (TPDAUIEngineElement* b = fila->FindElementById(id, false)) b->tagValue = i;
        if (titulo) {
            DString t;
            // Home shows just its translated name, without a number. Another stop gets its
            // position counted from 1: index 2 with name "Museum" and city "Girona" reads "3
            // Museum Girona".
            if (g->tipo_geocode == kTipoCasa) {
                t = Traduce(*this, "{R109}");
            } else {
                t << (i + 1) << " " << g->nombre.c_str();
                if (!g->ciudad.IsEmpty()) t << " " << g->ciudad.c_str();
            }
            t.Trim();
            titulo->label = t;
            titulo->imageBitmap = g->CalculaSimbolo();
        }
        if (descripcion) {
            // The text is added after the label of the template, so a caption there stays in
            // front. As each refill starts from a fresh clone, it does not pile up.
            DString d(descripcion->label);
            // With a city the street is shown, plus the number when it is above 0, as in "Main
            // Street, 12"; without a city the place name is used if there is one.
            if (!g->ciudad.IsEmpty()) {
                d << " " << g->calle.c_str();
                if (g->numero > 0) d << ", " << g->numero;
            } else if (!g->lugar.IsEmpty()) {
                d << " " << g->lugar.c_str();
            }
            d.Trim();
            descripcion->label = d;
        }
        if (distancia) {
            DString d(distancia->label);
            const DString metros = TextoDistancia(g->distancia);
            // A leg still to be calculated shows its message and the distance, a failed one its
            // message alone. Other times, 0 included, are formatted after the distance.
            if (g->tiempo == kSinCalcular) {
                d << " " << Traduce(*this, "{H344}").c_str() << " " << metros.c_str();
            } else if (g->tiempo == kFallido) {
                d << " " << Traduce(*this, "{H345}").c_str() << " ";
            } else {
                DString tiempo;
                lista->FormateaTiempo(i, tiempo);
                d << " " << metros.c_str() << ", " << tiempo.c_str();
            }
            d.Trim();
            distancia->label = d;
        }
        rptRepeater->AddChild(fila);
    }
    // The selection needs the new rows in place, and RefreshButtons must follow it because the
    // remove button depends on the selected index.
    rptRepeater->SetSelectedIndex(select);
    RefreshButtons();
    RequestRelayout();
    if (rptRepeater->scrollBar) rptRepeater->scrollBar->position = float(scroll);
    RequestRepaint();
}

void TPageMenuItinerary::RefreshButtons() {
    const int filas = rptRepeater ? rptRepeater->children.Count() : 0;
    const bool hay = filas > 0;
    if (btnAdd) btnAdd->enabled = 1;
    if (btnGo) btnGo->enabled = hay ? 1 : 0;
    if (btnZoom) btnZoom->enabled = hay ? 1 : 0;
    if (btnRemove) btnRemove->enabled = hay && rptRepeater->GetSelectedIndex() >= 0 ? 1 : 0;
    // The ends of the list cannot move outwards: of three rows, row 0 has no up and row 2 no down,
    // since 2 + 1 is not below 3. A single row has neither.
    for (int i = 0; i < filas; ++i) {
        auto* fila = dynamic_cast<TPDAUIEngineElementBox*>(rptRepeater->children[i]);
        if (!fila) continue;
        if (TPDAUIEngineElement* b = fila->FindElementById("btnMoveUp", false)) b->enabled = i > 0 ? 1 : 0;
        if (TPDAUIEngineElement* b = fila->FindElementById("btnMoveDown", false)) b->enabled = i + 1 < filas ? 1 : 0;
    }
    RequestRepaint();
}

void TPageMenuItinerary::MuestraError(const DString& error) {
    app.ShowMessageBox(error.c_str(), lblTitle ? lblTitle->label.c_str() : "", CAJA_EMPUJADA, 0, nullptr);
}

void TPageMenuItinerary::GuardaYRefresca(int select) {
    DString error;
    const TServiciosPlanificacion& s = ServiciosPlanificacion();
    // An empty error text is what counts as success below, so a save that fails without a message
    // is given one.
    if (!s.guardaDestinos(app, listKind, error) && error.IsEmpty()) error = "The list could not be saved";
    // The legs are restarted only after a save without error. If either step fails, the message is
    // shown and the rows are not rebuilt here.
    if (error.IsEmpty()) s.refrescaItinerario(app, listKind, error, false);
    if (!error.IsEmpty()) {
        MuestraError(error);
        return;
    }
    Refill(select);
}

void TPageMenuItinerary::OnTimer(uint32_t, uint32_t) {
    if (closing) return;
    // Hands the current selection back to Refill; with -1 the remove button would go dead at each
    // tick.
    Refill(rptRepeater ? rptRepeater->GetSelectedIndex() : -1);
}

void TPageMenuItinerary::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    const TServiciosPlanificacion& s = ServiciosPlanificacion();
    // List, count and selection are read afresh for each command, because a dialog opened by one
    // command answers in a later one and things may have changed in between.
    TListaGeoCodes* lista = Lista();
    const int cuenta = lista ? lista->lista.Count() : 0;
    const int elegida = rptRepeater ? rptRepeater->GetSelectedIndex() : -1;
    if (n == "load") return;
    if (n == "refreshButtons") {
        RefreshButtons();
        return;
    }
    if (n == "refresh" || n == "orvanEngine_datosModificados") {
        if (!closing) Refill(-1);
        return;
    }
    if (n == "add") {
        TPDAUIEngineElementPage* p = CreaPagina(app, "TPageChooseLocation", {std::string(), int64_t(0), int64_t(1)});
        // The chooser answers through this command when it closes, with itself as the sender, and
        // "addEnd" then takes the place from it.
        p->closeCommand = TPDAUIEngineCommand(nullptr, "addEnd");
        app.MuestraPagina(p, nullptr, nullptr, false, false);
        return;
    }
    if (n == "addEnd") {
        const TGeoCode* lugar =
            command.result == 1 ? LugarDePagina(dynamic_cast<TPDAUIEngineElementPage*>(command.sender)) : nullptr;
        if (!lugar || !lista) return;
        // The chosen place belongs to the chooser page, so the list gets a copy of its own. The
        // smart pointer holds it until the insertion takes it over.
        auto nuevo = std::make_unique<TGeoCode>(*lugar);
        ServiciosBusqueda().reCalculaCoord(app, *nuevo);
        lista->lista.Inserta(nuevo.release());
        // The addition is saved as moves and deletions are, so that a stop added is not lost.
        GuardaYRefresca(lista->lista.Count() - 1);
        return;
    }
    if (n == "delete") {
        if (elegida < 0 || elegida >= cuenta) return;
        app.ShowMessageBox(Traduce(*this, "{R150}").c_str(), lblTitle ? lblTitle->label.c_str() : "",
                           CAJA_EMPUJADA_SI_NO, 0, nullptr, "deleteEnd");
        return;
    }
    if (n == "deleteEnd") {
        auto* caja = dynamic_cast<TPageMessageBox*>(command.sender);
        // The index is checked again, since the list or the selection may have changed while the
        // question was on screen.
        if (!caja || caja->button != RESPUESTA_SI || elegida < 0 || elegida >= cuenta) return;
        lista->lista.Elimina(elegida);
        // The same index now holds the stop that followed: deleting index 1 of four selects the
        // former index 2.
        GuardaYRefresca(elegida);
        return;
    }
    if (n == "moveUp" || n == "moveDown") {
        // A missing sender gives -1 and is refused by the range check, as is moving the first stop
        // up, where j becomes -1.
        const int i = command.sender ? command.sender->tagValue : -1;
        const int j = n == "moveUp" ? i - 1 : i + 1;
        if (i < 0 || i >= cuenta || j < 0 || j >= cuenta) return;
        lista->lista.SwapItems(i, j);
        // Selecting j keeps the selection on the stop that moved: up from 2 selects 1.
        GuardaYRefresca(j);
        return;
    }
    if (n == "zoom") {
        if (elegida < 0 || elegida >= cuenta) return;
        // The viewer is handed a copy that outlives this page (see seleccionaEnMapa).
        ServiciosBusqueda().seleccionaEnMapa(app, *lista->lista[elegida]);
        // The selection has to come first, as this command is not told which place to centre on.
        app.ExecuteCommandById(COMANDA_CENTRAR);
        return;
    }
    if (n == "go") {
        DString error;
        // Navigation starts only if this refresh reports no error; otherwise the page stays open
        // with the message.
        s.refrescaItinerario(app, listKind, error, true);
        if (!error.IsEmpty()) {
            MuestraError(error);
            return;
        }
        s.navegaItinerario(app);
        if (engine) engine->ClosePagesAbove(0, "");
        return;
    }
    if (n == "cancel") {
        DString error;
        // The error is not looked at here, so leaving the page cannot be held up by a failed
        // recalculation.
        s.refrescaItinerario(app, listKind, error, true);
        Close(0);
        return;
    }
    command.handled = 0;
}
