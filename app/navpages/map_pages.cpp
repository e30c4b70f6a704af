// The speed-alert, where-am-I and track graph pages (see map_pages.h).
#include "app/navpages/map_pages.h"

#include <memory>
#include <string>
#include <variant>

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/bottom_bar.h"
#include "app/elements/menu.h"
#include "app/navpages/gadget_visor2d.h"
#include "app/navpages/map_controls_services.h"
#include "app/navpages/profile_chart.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/core/engine_command.h"
#include "app/uiengine/skin/resource_cache.h"
#include "base/file_name.h"
#include "graphics/image_format.h"
#include "model/interfaces/system_numbers.h"
#include "platform/file_system.h"
#include "model/commands/commands.h"
#include "model/dataset/geocode_results.h"
#include "model/elements/element.h"
#include "settings/config.h"
#include "tracks/tracks.h"

namespace {

// Defines three map pages and registers a maker for each, so that CreaPagina can build them by
// name. Each page's Load builds it from its named skin page, looks up the elements it needs and
// adds what the skin cannot give: an image file, a map view or a chart. After that the pages work
// through OnCommand, which acts on the command names it knows and sets handled to 0 for the
// others. A missing element leaves its pointer null, and the steps that use it are skipped.
constexpr char kPaginaAlerta[] = "pageSpeedAlert";
constexpr char kPaginaDondeEstoy[] = "pageWhereIAm";
constexpr char kPaginaGrafico[] = "pageTrackGraph";
constexpr char kFicheroBase[] = "res.res";
constexpr char kCarpetaSimbolos[] = "symbols";
constexpr char kCarpetaInterna[] = "internal";
constexpr char kTituloGrafico[] = "{I41}";
// The chart of the page: interactive with the buttons over it, no axis label, its own chart object.
constexpr int kModoVistaPagina = 2;

TPDAUIEngineElementPage* CreaAlerta(TSarvikApp& app, const TArgsPagina&) {
    return new TPageSpeedAlert(app);
}

TPDAUIEngineElementPage* CreaDondeEstoy(TSarvikApp& app, const TArgsPagina&) {
    return new TPageWhereIAm(app);
}

// Arguments: the track or route (an element).
TPDAUIEngineElementPage* CreaGrafico(TSarvikApp& app, const TArgsPagina& a) {
    // A missing argument or one of another type gives a null element, and the page is then made
    // without a track.
    const void* p = !a.empty() && std::holds_alternative<const void*>(a[0]) ? std::get<const void*>(a[0]) : nullptr;
    // The pointer must have been stored as a TElementoGPS*, because a cast back from void* does
    // not adjust it. The dynamic_cast then turns an element that is not a track or route into
    // null.
    auto* elemento = static_cast<TElementoGPS*>(const_cast<void*>(p));
    return new TPageTrackGraph(app, dynamic_cast<TTrackRutaBase*>(elemento));
}

} // namespace

// Must run before the first CreaPagina call that uses one of these names.
void RegistraPaginasMapa() {
    RegistraCreadorPagina("TPageSpeedAlert", &CreaAlerta);
    RegistraCreadorPagina("TPageWhereIAm", &CreaDondeEstoy);
    RegistraCreadorPagina("TPageTrackGraph", &CreaGrafico);
}

// ---- Speed alert

TPageSpeedAlert::TPageSpeedAlert(TSarvikApp& app) : TPDAUIEngineElementPage(kPaginaAlerta), app(app) {}

TPageSpeedAlert::~TPageSpeedAlert() = default;

// The base file name only gives the object something to take the program's folder from; kImagen
// replaces it at the end. Trailing separators are dropped before joining, so "/opt/app/" gives
// "/opt/app/symbols/internal" without a double slash.
DString TPageSpeedAlert::ImagePath() {
    TStringNomFitx fichero(kFicheroBase);
    fichero.Set_Path_Exe();
    std::string carpeta = fichero.npath().c_str();
    while (!carpeta.empty() && TStringNomFitx::EsSeparador(carpeta.back()))
        carpeta.pop_back();
    carpeta += std::string("/") + kCarpetaSimbolos + "/" + kCarpetaInterna;
    fichero.Set_Path_y_Fitx(carpeta.c_str(), kImagen);
    return DString(fichero.c_str());
}

bool TPageSpeedAlert::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                           const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // With a node or a stream the base loads the page from that source and the set-up below is
    // skipped. The other two pages do the same.
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaAlerta);
    imbImage = FindElementById("imbImage", true);
    if (imbImage) {
        // The skin's resource cache reads only inside the skin, so the page reads the program's own image.
        const DString ruta = ImagePath();
        auto imagen = std::make_unique<TDibIGformat>();
        DString error;
        // If the file is missing or cannot be read, the element keeps the image the skin gave it,
        // and the result of Load is not affected.
        if (orvan_platform::PathExists(ruta.c_str()) && imagen->Lee(TStringNomFitx(ruta.c_str()), error)) {
            // The page owns the bitmap and the element holds a bare pointer to it, so image must
            // stay alive as long as imbImage can be painted.
            image = std::move(imagen);
            imbImage->image = ruta;
            imbImage->imageBitmap = image.get();
        }
    }
    return loaded;
}

// The first pass gives the contents their sizes, from which the popup's height is fitted; the
// second places them again within that height.
void TPageSpeedAlert::Relayout() {
    TPDAUIEngineElementPage::Relayout();
    FitPopupHeight();
    TPDAUIEngineElementPage::Relayout();
}

// "load" is accepted without doing anything, so that it does not reach the last line and get
// reported as unhandled.
void TPageSpeedAlert::OnCommand(TPDAUIEngineCommand& command) {
    if (command.name == "load") return;
    if (command.name == "cancel") {
        Close(0);
        return;
    }
    command.handled = 0;
}

// ---- Where am I

TPageWhereIAm::TPageWhereIAm(TSarvikApp& app) : TPDAUIEngineElementPage(kPaginaDondeEstoy), app(app) {}

// Joins country, city and street in that order. Empty parts are skipped together with their
// separator, so a geocode without a city gives the country, one kSeparador and the street.
DString TPageWhereIAm::Address(const TGeoCode& geocode) {
    DString texto;
    for (const DString* parte : {&geocode.pais, &geocode.ciudad, &geocode.calle}) {
        if (parte->IsEmpty()) continue;
        if (!texto.IsEmpty()) texto << kSeparador;
        texto << parte->c_str();
    }
    return texto;
}

bool TPageWhereIAm::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                         const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaDondeEstoy);
    boxVisor2D = FindElementById("boxVisor2D", true);
    lblCurrentAddress = FindElementById("lblCurrentAddress", true);
    lblCoordinates = FindElementById("lblCoordinates", true);
    // The map view is made only when the skin's element is a box that can take children; otherwise
    // visor is left unset and the rest of the page still loads.
    if (auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(boxVisor2D)) {
        visor = new TGadgetVisor2D(app);
        visor->Load(engine, this, caja);
        caja->AddChild(visor);
        visor->onCommand = "coordSelected";
        // Lets the map take the space the box's other children leave.
        visor->flex = 1;
    }
    // Set whether or not a map view was made.
    ServiciosControlesMapa().EstadoMapa(app, kEstadoMapa);
    return loaded;
}

void TPageWhereIAm::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") {
        TGeoCode geocode;
        // Without a geocode the skin's texts stay as they are, and the command still counts as
        // handled.
        if (!ServiciosControlesMapa().GeocodeActual(app, 0, geocode)) return;
        DString coordenadas;
        geocode.A_StrTot(coordenadas, false, nullptr);
        if (lblCoordinates) lblCoordinates->label = coordenadas;
        // The address is added after the text the skin gave the label, while the coordinates
        // replace theirs. This relies on "load" coming once per page.
        if (lblCurrentAddress) lblCurrentAddress->label << Address(geocode).c_str();
        RequestRelayout();
        return;
    }
    if (n == "cancel") {
        Close(0);
        return;
    }
    command.handled = 0;
}

// ---- Track graph

TPageTrackGraph::TPageTrackGraph(TSarvikApp& app, TTrackRutaBase* track)
    : TPDAUIEngineElementPage(kPaginaGrafico), app(app), track(track) {
    onContextMenuCommand = "showContextMenu";
}

bool TPageTrackGraph::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                           const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaGrafico);
    // Set again after LoadPage, so this command holds whatever the skin page put there.
    onContextMenuCommand = "showContextMenu";
    lblTitle = FindElementById("lblTitle", true);
    boxContainer = FindElementById("boxContainer", true);
    ctmContextMenu = FindElementById("ctmContextMenu", true);
    bottomBar = dynamic_cast<TUserControlBottomBar*>(FindElementById("usercontrolBottomBar", true));
    // The command names given to the two tools are the ones OnCommand tests for.
    if (bottomBar) {
        bottomBar->AddTool("", "cancel", "commonGoBack");
        bottomBar->AddTool("", "showToolsMenu", "commonOptions");
    }
    if (auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(boxContainer)) {
        // The track may be null here; it is handed to the chart unchecked.
        chart = new TUserControlGraficas_2011B(app, track, kModoVistaPagina, 0, nullptr);
        chart->Load(engine, this, caja);
        caja->AddChild(chart);
    }
    // The title is the translated text followed by the axis names from TextoEjesGrafico, and is
    // composed only when there is an engine to translate with.
    if (lblTitle && engine) {
        DString titulo = engine->TranslateText(kTituloGrafico);
        titulo << " " << TextoEjesGrafico().c_str();
        lblTitle->label = titulo;
    }
    return loaded;
}

void TPageTrackGraph::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") return;
    if (n == "showToolsMenu") {
        app.MuestraPagina(CreaPagina(app, "TPageToolsMenu", {int64_t(kFlagsHerramientas)}), nullptr, this, false,
                          false);
        return;
    }
    if (n == "showContextMenu") {
        // When context menus are not allowed nothing opens, but the command is still taken.
        if (!ServiciosControlesMapa().PuedeMenuContexto(app)) return;
        TPDAUIEngineCommand reply(this, "showToolsMenuEnd");
        app.MuestraPagina(CreaPagina(app, "TPageContextMenu", {int64_t(MENU_CENTRADO), int64_t(-1), int64_t(0)}),
                          &reply, this, false, false);
        return;
    }
    // Items from both menus arrive here with the menu item as sender. A sender of another kind, an
    // item without a command or a page without a chart ends the handling with no effect.
    if (n == "menuItemClicked" || n == "toolsMenuItemClicked") {
        auto* item = dynamic_cast<TPDAUIEngineElementMenuItem*>(command.sender);
        const TItemComanda* comanda = item ? item->GetCommandItem() : nullptr;
        if (!comanda || !chart) return;
        switch (comanda->command) {
        case COMANDA_ZOOM_PERFIL_XY:
        case COMANDA_ZOOM_PERFIL_X:
        case COMANDA_ZOOM_PERFIL_Y: {
            // The axis is the distance from COMANDA_ZOOM_PERFIL_XY, so XY gives 0. This needs the
            // three command numbers to stay consecutive. The choice goes both to the settings and
            // to the chart already on screen.
            const int eje = comanda->command - COMANDA_ZOOM_PERFIL_XY;
            Config().Graficas_Zooming_Axis = eje;
            chart->SetZoomAxis(eje);
            break;
        }
        case COMANDA_ZOOM_PERFIL_TOTAL:
            // Shows the full range again and leaves the stored zoom axis as it was.
            chart->ZoomFull();
            break;
        default:
            break;
        }
        return;
    }
    // The reply of the context menu needs no action; the return keeps it from being marked as
    // unhandled.
    if (n == "showToolsMenuEnd") return;
    if (n == "cancel") {
        Close(0);
        return;
    }
    command.handled = 0;
}
