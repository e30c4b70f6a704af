// The recording-control, destination and trip computer pages (see trip_pages.h).
#include "app/navpages/trip_pages.h"

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/bottom_bar.h"
#include "app/navpages/data_field_boxes.h"
#include "app/navpages/status_common.h"
#include "app/uiengine/core/engine.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "model/interfaces/dispatch_numbers.h"

using namespace status_pages;
using namespace data_field_boxes;

namespace {

constexpr char kPaginaControl[] = "pageControl3";
constexpr char kPaginaDestino[] = "pageDestination3";
constexpr char kPaginaTriplog[] = "pageTriplog3";
// What a field box shows while the engine gives no value.
constexpr char kTextoVacio[] = "--";
constexpr int kMenuPrincipal = -1;

} // namespace

// ---- Recording control

TPageControl3::TPageControl3(TSarvikApp& app) : TPaginaRefrescada(app, kPaginaControl) {}

void TPageControl3::Prepara() {
    BuscaElementos({
        {&btnTrackRecord, "btnTrackRecord"},
        {&btnTrackPause, "btnTrackPause"},
        {&btnTrackStop, "btnTrackStop"},
        {&lblTrackStatus, "lblTrackStatus"},
        {&lblMainField, "lblMainField"},
        {&lblDestination, "lblDestination"},
        {&lblTitleTriplog, "lblTitleTriplog"},
        {&boxTrack, "boxTrack"},
        {&boxField, "boxField"},
        {&boxFieldTrack, "boxFieldTrack"},
        {&boxCampoTemplate, "boxCampoTemplate"},
    });
    bottomBar = BarraInferior();
    if (bottomBar) {
        bottomBar->AddTool("", "cancel", "commonGoBack");
        bottomBar->AddTool("", "showToolsMenu", "commonOptions");
        bottomBar->AddTool("", "showZoomTo", "MainMenu/pageMenuIcon3014");
    }
    // The rows must be built before the first Refresh, which only walks the boxes already there
    // and makes none.
    BuildRow(boxField, kCamposArriba, 2);
    BuildRow(boxFieldTrack, kCamposAbajo, 2);
    // The layout's title stays: the page has no title of its own to put there.
    Refresh();
}

// Clones the template once per field and stores the field's number in the box's tagValue, which is
// how RefreshRow later knows what to read. It adds to what the row already holds, so calling it
// twice for the same row would double the boxes.
void TPageControl3::BuildRow(TPDAUIEngineElement* row, const int* fields, int count) {
    auto* fila = dynamic_cast<TPDAUIEngineElementBox*>(row);
    if (!fila || !boxCampoTemplate) return;
    for (int i = 0; i < count; ++i) {
        TPDAUIEngineElement* caja = boxCampoTemplate->Clone();
        auto* b = dynamic_cast<TPDAUIEngineElementBox*>(caja);
        if (!b) {
            // The clone hasn't been added to a parent yet, so it has to be freed here. When Clone
            // gave null, the delete does nothing.
            delete caja;
            continue;
        }
        // The copies drop the template's id, so a search for the template by id doesn't find one
        // of them.
        b->id = "";
        b->tagValue = fields[i];
        b->visible = 1;
        fila->AddChild(b);
        if (TPDAUIEngineElement* img = b->FindElementById("imgImage", false))
            img->imageBitmap = app.GetFieldIcon(fields[i]);
        // Empty until the first refresh gives the value.
        PonTexto(b->FindElementById("lblLabel", false), DString());
    }
}

// Takes each box's field from tagValue, so it needs no list of fields and works for both rows.
// Children that aren't boxes, and hidden boxes, are skipped without reading their field.
void TPageControl3::RefreshRow(TPDAUIEngineElement* row) {
    auto* fila = dynamic_cast<TPDAUIEngineElementBox*>(row);
    if (!fila) return;
    for (int i = 0; i < fila->GetChildCount(); ++i) {
        auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(fila->ChildAt(i));
        if (!caja || !caja->visible) continue;
        TValCampo v;
        DString texto;
        if (app.ReadGlobalFieldFormatted(caja->tagValue, v, false, true)) texto = v.AsString();
        // A failed read, an empty text and "--" all end up as the same placeholder, kSinValor, so
        // the boxes look alike whatever the reason for the lack of a value.
        if (texto.IsEmpty() || texto == kTextoVacio) texto = kSinValor;
        PonTexto(caja->FindElementById("lblLabel", false), texto);
    }
}

void TPageControl3::Refresh() {
    RefreshRow(boxField);
    RefreshRow(boxFieldTrack);
    TValCampo destino;
    // Both the read and the value's own valid flag are needed. When either fails, the label and
    // the box's visibility stay as they were.
    if (LeeCampo(app, CAMPO_PREVIEW_PRIMERO, destino) && destino.valido) {
        PonTexto(lblDestination, destino.AsString());
        Muestra(boxField, true);
    }
    TValCampo principal;
    if (LeeCampo(app, CAMPO_MENU_346, principal)) PonTexto(lblMainField, principal.AsString());
    // The track log: record while stopped, pause while recording or paused.
    const TVistaGrabacion* vista = nullptr;
    if (RefrescaFilaGrabacion(app, engine, {boxTrack, btnTrackRecord, btnTrackPause, btnTrackStop, lblTrackStatus},
                              &vista) &&
        vista) {
        // Must come after the recording row's refresh, so that the choice made here is the one
        // that stands. In state 0 the record button shows and pause is hidden; in the other states
        // it is the reverse, so the two are never shown together. The test compares addresses and
        // needs VistaGrabacion to give the same pointer for the same state.
        const bool parado = vista == VistaGrabacion(0);
        Muestra(btnTrackRecord, parado);
        Muestra(btnTrackPause, !parado);
    }
    // Buttons and boxes may have appeared or gone and texts may have changed length, so a new
    // layout is asked for as well as a repaint.
    RequestRelayout();
    RequestRepaint();
}

void TPageControl3::OnTimer(uint32_t, uint32_t) {
    Refresh();
}

void TPageControl3::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") return;
    if (n == "goToProfilePage") {
        app.ExecuteCommandById(COMANDA_ARBOL_PERFILES, &closeCommand, -1.0, "editprofiles");
    } else if (n == "returnToMap" || n == "previous") {
        closeCommand.name = "refresh";
        CierraHastaRaiz(engine);
    } else if (n == "showMenu") {
        // With the classic skins the command does nothing but still counts as handled, because the
        // return skips the branch that clears the flag.
        if (!app.newStyleSkin) return;
        TPDAUIEngineElementPage* holder = GetPage();
        if (holder && holder->pageName == "pagecontrol3") {
            app.ExecuteCommandById(COMANDA_MENU_NAVEGAR, &closeCommand, -1.0, "pagemenu3");
        } else {
            TPDAUIEngineCommand reply(this, "refresh");
            app.MuestraPagina(CreaPagina(app, "TPageMenu3", {int64_t(kMenuPrincipal)}), &reply, this, false, false);
        }
    } else if (n == "showToolsMenu") {
        // The casts give each argument an exact type, a pointer first and a 64-bit integer second.
        // The status pages open the same menu with a single integer of flags.
        app.MuestraPagina(
            CreaPagina(app, "TPageToolsMenu", {static_cast<const void*>(nullptr), int64_t(kOpcionHerramientas)}),
            nullptr, this, false, false);
    } else if (n == "next") {
        // Closes this page before the data page opens; the next branch runs the same command and
        // leaves this page where it is.
        Close(1);
        app.ExecuteCommandById(COMANDA_PAGINA_DATOS, nullptr, -1.0, nullptr, 1);
    } else if (n == "showPolivalentDatePageFirst") {
        app.ExecuteCommandById(COMANDA_PAGINA_DATOS, nullptr, -1.0, nullptr, 1);
    } else if (n == "showZoomTo") {
        TPDAUIEngineCommand reply(this, "menuItemClickedEnd");
        app.ExecuteCommandById(COMANDA_MENU_ACERCAR, &reply);
    } else if (EjecutaComandoGrabacion(app, n)) {
        // Shows the new recording state at once instead of at the next tick.
        Refresh();
        // Pausing and stopping change what the other pages show of the log.
        if (n != "trackRecord") app.BroadcastDataModified(nullptr, 0);
    } else if (n == "cancel") {
        Close(0);
    } else {
        command.handled = 0;
    }
}

// ---- Destination

TPageDestination3::TPageDestination3(TSarvikApp& app) : TPaginaRefrescada(app, kPaginaDestino) {}

void TPageDestination3::Prepara() {
    BuscaElementos({{&boxPageTemplate6, "boxPageTemplate6"},
                    {&boxFieldTemplate, "boxFieldTemplate"},
                    {&boxSlider, "boxSlider"},
                    {&boxContainer, "boxContainer"}});
    bottomBar = BarraInferior();
    if (bottomBar) {
        bottomBar->AddTool("", "cancel", "commonGoBack");
        bottomBar->AddTool("", "showToolsMenu", "commonOptions");
        btnScrollUp = bottomBar->AddTool("", "scrollUp", "commonScrollUp");
        btnScrollDown = bottomBar->AddTool("", "scrollDown", "commonScrollDown");
    }
    TEstiloCaja estilo;
    estilo.soloPrimerPlano = true;
    // Set from the skin style, so the unit goes in the title only with the new-style skins.
    estilo.unidadEnTitulo = app.newStyleSkin;
    estilo.camposEspeciales = false;
    // The boxes must exist before the Relayout below, or it would measure a page without its
    // content. The last argument is null because this page keeps no list of empty containers,
    // unlike the trip computer page.
    ConstruyeCarta(app, boxPageTemplate6, boxSlider, boxFieldTemplate, kCampos, kCamposCarta, estilo, boxes, nullptr);
    Relayout();
    RequestRepaint();
    // The command goes straight to this page's own handler, where it asks for a repaint.
    TPDAUIEngineCommand botones(nullptr, "refreshButtons");
    OnCommand(botones);
}

// The scroll buttons are set before the base class paints, so they match the current scroll
// position in the frame being drawn.
void TPageDestination3::Paint(IDC& dc, int x, int y) {
    BotonesScroll(*this, boxContainer, btnScrollUp, btnScrollDown);
    TPDAUIEngineElementPage::Paint(dc, x, y);
}

// Loading, resizing, the timer and Prepara all come through here, so changes to the scrolling
// rules belong in this method.
void TPageDestination3::Relayout() {
    ReglaConBarra(*this, boxContainer, btnScrollUp, btnScrollDown);
}

void TPageDestination3::OnTimer(uint32_t, uint32_t) {
    // The items read their values when painted.
    Relayout();
    RequestRepaint();
}

void TPageDestination3::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load" || n == "pageSizeChanged") {
        // Loading and a change of size both fall through to the end with handled untouched, so the
        // sender sees them as dealt with.
        Relayout();
    } else if (n == "goToTriplogPage" || n == "goToDestinationPage") {
        // The page doesn't open the other one itself: for either name it closes with 1, where
        // cancel closes with 0, which lets the two ways out be told apart.
        Close(1);
    } else if (n == "returnToMap") {
        CierraHastaRaiz(engine);
    } else if (n == "refreshButtons") {
        RequestRepaint();
    } else if (EsComandoScroll(n)) {
        // Scrolling is left to the container's own bar, which receives the command unchanged.
        PasaABarra(boxContainer, command);
    } else if (n == "cancel") {
        Close(0);
    } else {
        command.handled = 0;
    }
}

// ---- Trip computer

TPageTriplog3::TPageTriplog3(TSarvikApp& app) : TPaginaRefrescada(app, kPaginaTriplog) {}

void TPageTriplog3::Prepara() {
    BuscaElementos(
        {{&boxSlider, "boxSlider"}, {&boxPageTemplate9, "boxPageTemplate9"}, {&boxFieldTemplate, "boxFieldTemplate"}});
    bottomBar = BarraInferior();
    if (bottomBar) {
        bottomBar->AddTool("", "cancel", "commonGoBack");
        bottomBar->AddTool("", "returnToMap", "MainMenu/pageMenuIcon342");
        bottomBar->AddTool("", "scrollUp", "commonScrollUp");
        bottomBar->AddTool("", "scrollDown", "commonScrollDown");
    }
    TEstiloCaja estilo;
    estilo.unidadEnTitulo = app.newStyleSkin;
    // Unlike the destination page, this one also passes emptyContainers to be filled, and it
    // leaves the other style settings at their defaults.
    ConstruyeCarta(app, boxPageTemplate9, boxSlider, boxFieldTemplate, kCampos, kCamposCarta, estilo, boxes,
                   &emptyContainers);
    // The layout is only requested here, where the destination page runs its own Relayout
    // directly.
    RequestRelayout();
    RequestRepaint();
}

// Reads no values itself; it only asks for a new layout and repaint at each tick.
void TPageTriplog3::OnTimer(uint32_t, uint32_t) {
    RequestRelayout();
    RequestRepaint();
}

void TPageTriplog3::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    // Nothing is left to do on loading, since Prepara has already asked for the layout and the
    // repaint.
    if (n == "load") return;
    if (n == "goToTriplogPage" || n == "goToDestinationPage") {
        Close(1);
    } else if (n == "returnToMap") {
        // Goes back without renaming closeCommand, which the recording-control page does before
        // the same call.
        CierraHastaRaiz(engine);
    } else if (n == "cancel") {
        Close(0);
    } else {
        // Tells the sender that this page didn't recognise the command.
        command.handled = 0;
    }
}
