// The location source chooser page (see page_choose_location.h).
#include "app/pages/places/page_choose_location.h"

#include <string>

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/list_box.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/pages/data/page_data_tree.h"
#include "app/pages/planning/planning_services.h"
#include "app/pages/search/search_services.h"
#include "app/uiengine/core/engine.h"
#include "model/commands/command_catalogue.h"
#include "model/fields/field_ids.h"
#include "model/interfaces/dispatch_numbers.h"
#include "waypoints/waypoint.h"

namespace {

// Offers a filtered list of place sources and turns the chosen row into a place held in location.
// Most rows raise a request command; its OnCommand branch opens the source's page through
// AbreFuente, and that page answers with the request's name plus "End". The End branch checks the
// result, copies the place and raises "okEnd", which leads to Termina and closes the page with 1.
// The position and destination rows skip this round trip and are read at once. Typed coordinates
// need a temporary waypoint, which the page owns from AbreCoordenadas until the reply or its own
// destruction.
constexpr char kPaginaPageChooseLocation[] = "pageChooseLocation";
// Place kinds the sources give: the position, the navigation's destination, a waypoint, typed coordinates.
constexpr int kTipoPosicion = 0, kTipoDestino = 6, kTipoBalizaChooseLocation = 7, kTipoCoordenadas = 10;
// The source pages' modes: the address search and the point chooser hand the place back (3 and 2), the
// course page returns its point (1), the POI name search and favourites hand it back (2 and 1).
constexpr int kModoDireccion = 3, kModoMapa = 2, kModoRumbo = 1, kModoPOI = 2, kModoFavorito = 1;
// The data tree as a chooser of a loaded element.
constexpr int kArbolElegirCargado = 2;

// One row of the list. Load skips it when live meets hideLive, or when routable meets a map that
// cannot route.
struct TFila {
    const char* text;
    TPageChooseLocation::EFuente source;
    bool live;     // left out with the hide flag
    bool routable; // only with a routable map
};
// The order here is the order on screen and need not follow the enum, since each row carries its
// source number. With hideLive set and no routable map, four of the nine rows drop out and the map
// row (source 3) becomes the first.
constexpr TFila kFilas[] = {
    {"{J41}", TPageChooseLocation::kPosicion, true, false},
    {"{R143}", TPageChooseLocation::kDestino, true, false},
    {"{E274}", TPageChooseLocation::kDireccion, false, true},
    {"{R114}", TPageChooseLocation::kMapa, false, false},
    {"{D2}", TPageChooseLocation::kBaliza, false, false},
    {"{H180}", TPageChooseLocation::kCoordenadas, false, false},
    {"{E62}", TPageChooseLocation::kRumbo, false, false},
    {"POI", TPageChooseLocation::kPOI, false, true},
    {"{R141}", TPageChooseLocation::kFavorito, false, false},
};

// The request each source number raises (none for the two read at once).
const char* Peticion(int source) {
    switch (source) {
    case TPageChooseLocation::kDireccion:
        return "selectAddress";
    case TPageChooseLocation::kMapa:
        return "selectChooseByMap";
    case TPageChooseLocation::kCoordenadas:
        return "selectCoordinates";
    case TPageChooseLocation::kBaliza:
        return "selectWaypoint";
    case TPageChooseLocation::kRumbo:
        return "selectByBearingAndDistance";
    case TPageChooseLocation::kPOI:
        return "selectPOI";
    case TPageChooseLocation::kFavorito:
        return "selectFavorite";
    // The position and the destination get null, which tells OnCommand that there is no request to
    // raise.
    default:
        return nullptr;
    }
}

// Building a std::string from a null pointer is undefined, so a text without a buffer becomes an
// empty string.
std::string S(const DString& t) {
    return t.c_str() ? t.c_str() : "";
}

} // namespace

TPageChooseLocation::TPageChooseLocation(TSarvikApp& app, const DString& title, int mode, bool hideLive)
    : TPaginaDialogo(kPaginaPageChooseLocation), app(app), title(title), mode(mode), hideLive(hideLive) {
    BotonesScroll(boxContainer, btnScrollUp, btnScrollDown);
}

// Covers a page destroyed while the coordinates page has not answered. The body runs before the
// members are destroyed, so the waypoint can still be compared with the field's parent. The parent
// is cleared only if it is this waypoint, because the node may have been attached to another
// element since.
TPageChooseLocation::~TPageChooseLocation() {
    if (coordinateField && coordinateWaypoint && coordinateField != coordinateWaypoint.get() &&
        static_cast<const TElementoGPS*>(coordinateField)->GetPadre() == coordinateWaypoint.get())
        coordinateField->SetPadre(nullptr);
}

bool TPageChooseLocation::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                               TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    // A page read from XML or a stream goes to the base loader and gets neither the toolbar nor
    // the source rows set up below.
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageChooseLocation);
    // Binding comes before the toolbar is added, because AnyadeHerramientas takes the bottom bar
    // that is bound here.
    Enlaza({
        {"lblTitle", lblTitle},
        {"lstItems", lstItems},
        {"boxContainer", boxContainer},
        {"usercontrolBottomBar", usercontrolBottomBar},
    });
    AnyadeHerramientas(
        {
            {nullptr, "", "cancel", "commonCancel"},
            {&barOk, "", "ok", "commonOKgreen"},
            {&btnScrollUp, "", "scrollUp", "commonScrollUp"},
            {&btnScrollDown, "", "scrollDown", "commonScrollDown"},
        },
        usercontrolBottomBar);
    const bool rutable = ServiciosPlanificacion().mapaRouting(app);
    if (lstItems) {
        // Emptied first so that loading again does not double the rows.
        lstItems->items.Vacia();
        for (const TFila& f : kFilas) {
            if ((f.live && hideLive) || (f.routable && !rutable)) continue;
            auto* fila = new TPDAUIEngineElementListBox::TListBoxItem(Traduce(*this, f.text).c_str(), nullptr, nullptr);
            // The id, not the index, identifies the source, because left-out rows shift the
            // indexes. With hideLive on a routable map, the address row has index 0 but id 2.
            fila->id = f.source;
            lstItems->items.Inserta(fila);
        }
        // Nothing is preselected, so OK stays disabled until a row is picked by tap or key.
        lstItems->selectedIndex = -1;
    }
    if (barOk) barOk->enabled = 0;
    // An empty title keeps the caption that the page already has.
    if (lblTitle && !title.IsEmpty()) lblTitle->label = title;
    Relayout();
    return loaded;
}

// Moves the selection with wrap-around, treating -1 as no selection. With five rows, down goes
// from 4 or -1 to 0, and up goes from 0 or -1 to 4. Other keys, or an empty list, return with
// handled untouched.
void TPageChooseLocation::OnKeyDown(int key, bool& handled, bool& suppressed) {
    (void)suppressed;
    const int n = lstItems ? lstItems->items.Count() : 0;
    if (n == 0 || (key != kTeclaAbajo && key != kTeclaArriba)) return;
    int i = lstItems->selectedIndex;
    if (key == kTeclaAbajo)
        i = i < 0 || i >= n - 1 ? 0 : i + 1;
    else
        i = i <= 0 ? n - 1 : i - 1;
    lstItems->selectedIndex = i;
    lstItems->EnsureItemVisible(i);
    // The key path enables OK itself, as the selection command's branch in OnCommand does.
    if (barOk) barOk->enabled = 1;
    handled = true;
    RequestRepaint();
}

void TPageChooseLocation::AbreFuente(TPDAUIEngineElementPage* page, const char* request) {
    // CreaPagina's result is passed straight in, so a page that could not be made ends here and
    // the chooser stays as it was.
    if (!page) return;
    // Builds the reply name that OnCommand tests for: "selectPOI" becomes "selectPOIEnd". The
    // request text and its End branch must therefore be changed together.
    std::string reply = request;
    reply += "End";
    page->closeCommand = TPDAUIEngineCommand(nullptr, reply.c_str());
    app.MuestraPagina(page, nullptr, nullptr, false, false);
}

void TPageChooseLocation::AbreCoordenadas() {
    // The page owns the new waypoint through this pointer; resetting it also frees one left from
    // an earlier request.
    coordinateWaypoint.reset(ServiciosPlanificacion().nuevaBaliza(app));
    auto* baliza = dynamic_cast<TBaliza*>(coordinateWaypoint.get());
    if (!baliza) {
        coordinateWaypoint.reset();
        return;
    }
    TGeoCode aqui;
    // The waypoint starts at the current position when there is one; otherwise its point is left
    // as it was made.
    if (ServiciosBusqueda().geocodeDeTipo(app, aqui, kTipoPosicion) && aqui.coord.Rellenado())
        baliza->punto = aqui.coord;
    TElementoGPS* campo = baliza->Retorna_Val_Campo_Elemento(TEnumCampo(CAMPO_PUNTO_BALIZA));
    // Kept so that the reply or the destructor can detach the node from the waypoint before the
    // waypoint is freed.
    coordinateField = campo;
    // Without a field node the whole waypoint is handed over. Both arms of the choice convert to
    // TElementoGPS*, so the untyped pointer holds the same kind of address either way.
    AbreFuente(CreaPagina(app, "TPageProperties3",
                          {static_cast<const void*>(campo ? campo : baliza), int64_t(kModoPropiedadCampo)}),
               "selectCoordinates");
}

void TPageChooseLocation::Termina(int result) {
    // In mode 1 the question is answered on cancel too, with result 0, and before the page closes.
    if (mode == 1) ServiciosBusqueda().respondePregunta(app, result, location);
    Close(result);
}

// A reply without result 1, from a sender that is not a page, or without a place is dropped, and
// the chooser stays open for another choice. The place is copied, so location does not depend on
// the source page.
void TPageChooseLocation::TomaLugar(TPDAUIEngineCommand& command) {
    if (command.result != 1) return;
    const TGeoCode* lugar = LugarDePagina(dynamic_cast<TPDAUIEngineElementPage*>(command.sender));
    if (!lugar) return;
    location = *lugar;
    RaiseCommand("okEnd", 0, 0, false, 0);
}

void TPageChooseLocation::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") {
        Relayout();
        return;
    }
    if (n == "selectedIndexChanged" || n == "listBoxElementSelectedIndexChanged") {
        if (barOk) barOk->enabled = 1;
        RequestRepaint();
        return;
    }
    if (n == "ok") {
        TPDAUIEngineElementListBox::TListBoxItem* fila = lstItems ? lstItems->SelectedItem() : nullptr;
        if (!fila) return;
        if (fila->id == kPosicion || fila->id == kDestino) {
            // Read into a local, so a failed lookup leaves location unchanged and the page open.
            TGeoCode g;
            if (ServiciosBusqueda().geocodeDeTipo(app, g, fila->id == kPosicion ? kTipoPosicion : kTipoDestino)) {
                location = g;
                RaiseCommand("okEnd", 0, 0, false, 0);
            }
            return;
        }
        if (const char* peticion = Peticion(fila->id)) RaiseCommand(peticion, 0, 0, false, 0);
        return;
    }
    const std::string elegir = S(Traduce(*this, "{R144}"));
    if (n == "selectAddress") {
        AbreFuente(CreaPagina(app, "TPageMenuAddress", {elegir, int64_t(kModoDireccion)}), "selectAddress");
        return;
    }
    if (n == "selectChooseByMap") {
        AbreFuente(CreaPagina(app, "TPageMenuChooseWithMap", {elegir, int64_t(kModoMapa)}), "selectChooseByMap");
        return;
    }
    if (n == "selectCoordinates") {
        AbreCoordenadas();
        return;
    }
    if (n == "selectWaypoint") {
        DString titulo;
        NomComanda(COMANDA_ARBOL_BALIZAS, titulo, nullptr);
        // Without a waypoint collection there is nothing to choose from, so no page is opened.
        TElementoGPS* raiz = ServiciosPlanificacion().coleccionBalizas(app);
        if (!raiz) return;
        AbreFuente(CreaPagina(app, "TPageArbolDeDatos",
                              {static_cast<const void*>(raiz), int64_t(kArbolElegirCargado),
                               static_cast<const void*>(nullptr), int64_t(1), S(titulo), int64_t(0)}),
                   "selectWaypoint");
        return;
    }
    if (n == "selectByBearingAndDistance") {
        AbreFuente(CreaPagina(app, "TPageMenuGotoByCourseAndDistance", {int64_t(kModoRumbo)}),
                   "selectByBearingAndDistance");
        return;
    }
    if (n == "selectPOI") {
        const std::string t = S(Traduce(*this, "{E223}")) + " / " + S(Traduce(*this, "{Y10}"));
        AbreFuente(CreaPagina(app, "TPageMenuPOISByName", {t, int64_t(kModoPOI), std::string()}), "selectPOI");
        return;
    }
    if (n == "selectFavorite") {
        AbreFuente(CreaPagina(app, "TPageMenuMyDestinations", {int64_t(kModoFavorito)}), "selectFavorite");
        return;
    }
    if (n == "selectAddressEnd") {
        if (command.result != 1) return;
        const TGeoCode* lugar = LugarDePagina(dynamic_cast<TPDAUIEngineElementPage*>(command.sender));
        if (!lugar) return;
        location = *lugar;
        // An address needs this extra step on the copied place, which is why it does not share
        // TomaLugar. If it fails, "okEnd" is not raised and the page stays open.
        if (ServiciosBusqueda().reCalculaCoord(app, location)) RaiseCommand("okEnd", 0, 0, false, 0);
        return;
    }
    if (n == "selectCoordinatesEnd") {
        // The waypoint lived only for the coordinates page: it goes whatever the answer.
        std::unique_ptr<TElementoGPS> baliza = std::move(coordinateWaypoint);
        // The field's node is shared by every properties page: it must not keep pointing at the waypoint.
        if (coordinateField && coordinateField != baliza.get() &&
            static_cast<const TElementoGPS*>(coordinateField)->GetPadre() == baliza.get())
            coordinateField->SetPadre(nullptr);
        // With both members cleared, the destructor has nothing left to detach.
        coordinateField = nullptr;
        auto* b = dynamic_cast<TBaliza*>(baliza.get());
        // An accepted reply still needs a filled point; otherwise the list stays open.
        if (command.result != 1 || !b || !b->punto.Rellenado()) return;
        // Starts from a blank place so that no field of an earlier attempt survives beside the new
        // name and point.
        location = TGeoCode();
        location.nombre = b->GetSubString(TBaliza::kNombre);
        location.coord = b->punto;
        location.tipo_geocode = kTipoCoordenadas;
        RaiseCommand("okEnd", 0, 0, false, 0);
        return;
    }
    if (n == "selectWaypointEnd") {
        auto* arbol = dynamic_cast<TPageArbolDeDatos*>(command.sender);
        // The tree's choice is read only when it closed with 1, and it must be a waypoint; other
        // elements are ignored.
        auto* b = arbol && command.result == 1 ? dynamic_cast<TBaliza*>(arbol->chosen) : nullptr;
        if (!b) return;
        location = TGeoCode();
        location.nombre = b->GetSubString(TBaliza::kNombre);
        location.coord = b->punto;
        location.tipo_geocode = kTipoBalizaChooseLocation;
        chosenWaypoint = b;
        RaiseCommand("okEnd", 0, 0, false, 0);
        return;
    }
    if (n == "selectChooseByMapEnd" || n == "selectByBearingAndDistanceEnd" || n == "selectPOIEnd" ||
        n == "selectFavoriteEnd") {
        TomaLugar(command);
        return;
    }
    // The common end of the successful paths, which have filled location before raising this.
    if (n == "okEnd") {
        Termina(1);
        return;
    }
    if (n == "cancel") {
        Termina(0);
        return;
    }
    // What is not handled above, such as the toolbar's "scrollUp" and "scrollDown", goes to the
    // shared dialog handling with the box to act on.
    OnCommandDialogo(*this, boxContainer, command);
}
