// The route planning page (see page_route_simulator.h).
#include "app/pages/planning/page_route_simulator.h"

#include <string>

#include "app/application/page_makers.h"
#include "app/application/sarvik_app.h"
#include "app/elements/combo_box.h"
#include "app/elements/list_box.h"
#include "app/pages/dialogs/dialog_frame.h"
#include "app/pages/data/page_data_tree.h"
#include "app/pages/planning/planning_services.h"
#include "app/pages/search/search_services.h"
#include "app/uiengine/core/engine.h"
#include "model/commands/command_catalogue.h"
#include "model/interfaces/dispatch_numbers.h"
#include "model/interfaces/system_numbers.h"
#include "settings/config.h"
#include "waypoints/waypoint.h"

namespace {

// Lets the user choose a start and a destination, each from a combo of sources, and hands the pair
// to the simulation service. EligeFuente either sets the end directly or opens a picker page,
// whose closing command names both the picker and the end it was opened for; OnCommand reads that
// name to know which place to fill. The places from and to are the real state. Refresca derives
// the combos, labels and OK buttons from them, so it must run after either one changes, usually
// through "refreshButtons".
constexpr char kPaginaPageRouteSimulator[] = "pageRouteSimulator";
// Place kinds with a label of their own: home, a waypoint, a favourite.
constexpr int kTipoCasaPageRouteSimulator = 5, kTipoBalizaRouteSimulator = 7, kTipoFavorito = 8;
// The pickers' modes: the address search and the POI pages hand the place back (3 and 2), the point
// chooser too (2), the recent and favourite destinations (1).
constexpr int kModoDireccionRouteSimulator = 3, kModoDevuelve = 2, kModoLista = 1;
constexpr const char* kMapaRouting = "/routingmap";
// The data tree as a chooser of a loaded element.
constexpr int kArbolElegirCargadoRouteSimulator = 2;

struct TEntrada {
    const char* label;
    const char* label2; // joined with ", " when set
    const char* image;
    TPageRouteSimulator::EFuente value;
    // Listed only when there are maps to route on. Without them, four sources remain: position,
    // map, favourite and waypoint.
    bool routable;
};
// The order here is the order on screen. The current position comes first and is not tied to
// routable maps, so index 0 is that source in either case.
constexpr TEntrada kEntradas[] = {
    {"{J41}", nullptr, "commonCurrentPosition", TPageRouteSimulator::kPosicion, false},
    {"{E274}", nullptr, "commonAddress", TPageRouteSimulator::kDireccion, true},
    {"{R114}", nullptr, "commonMap", TPageRouteSimulator::kMapa, false},
    {"{R115}", nullptr, "commonPOI", TPageRouteSimulator::kPOI, true},
    {"{R115}", "{Y10}", "commonPOI", TPageRouteSimulator::kPOIPorNombre, true},
    {"{R110}", nullptr, "commonHistoric", TPageRouteSimulator::kHistorico, true},
    {"{R109}", nullptr, "commonHome", TPageRouteSimulator::kCasa, true},
    {"{R141}", nullptr, "commonMyDestination", TPageRouteSimulator::kFavorito, false},
    {"{D2}", nullptr, "commonWaypoint", TPageRouteSimulator::kBaliza, false},
};

std::string SRouteSimulator(const DString& t) {
    // A string without a buffer becomes an empty one, because building a std::string from a null
    // pointer is undefined.
    return t.c_str() ? t.c_str() : "";
}

// Appends a part, after the separator when the text already holds something.
void ParteRouteSimulator(DString& texto, const char* separador, const DString& parte) {
    // An empty part adds neither text nor separator, so missing fields leave no stray commas or
    // blank lines.
    if (parte.IsEmpty()) return;
    if (!texto.IsEmpty()) texto << separador;
    texto << parte.c_str();
}

// Searches by id and not by position, because rows can be left out: the map source is at index 2
// in the full list but at 1 without routable maps. When no row has the value, the selection stays
// as it was.
void SeleccionaValor(TPDAUIEngineElementComboBox* combo, int value) {
    if (!combo || !combo->list) return;
    for (int i = 0; i < combo->list->items.Count(); ++i)
        if (combo->list->items[i]->id == value) {
            combo->SetSelectedIndex(i);
            return;
        }
}

} // namespace

// Builds the label from a heading and the address parts that are filled in. With no place name,
// street "Main Street", number 12 and city "Girona", it gives "Main Street, 12" and "Girona" on a
// second line.
DString TextoLugarRuta(TPDAUIEngineElementPage& page, const TGeoCode& g) {
    DString texto;
    if (g.tipo_geocode == kTipoFavorito || g.tipo_geocode == kTipoBalizaRouteSimulator) {
        DString nombre;
        g.Nom__Elemento(nombre);
        // The element's own name is preferred; the name stored in the place serves when that comes
        // back empty.
        if (nombre.IsEmpty()) nombre = g.nombre;
        texto = nombre;
    } else if (g.tipo_geocode == kTipoCasaPageRouteSimulator) {
        texto = Traduce(page, "{R109}");
    } else {
        texto = g.lugar;
    }
    ParteRouteSimulator(texto, "\n", g.calle);
    ParteRouteSimulator(texto, " / ", g.cruce);
    // Zero or less means there is no house number to show.
    if (g.numero > 0) {
        DString numero;
        numero << g.numero;
        ParteRouteSimulator(texto, ", ", numero);
    }
    ParteRouteSimulator(texto, "\n", g.ciudad);
    ParteRouteSimulator(texto, "\n", g.pais);
    return texto;
}

TPageRouteSimulator::TPageRouteSimulator(TSarvikApp& app) : TPaginaDialogo(kPaginaPageRouteSimulator), app(app) {
    BotonesScroll(boxContainer, btnScrollUp, btnScrollDown);
}

TPageRouteSimulator::~TPageRouteSimulator() = default;

void TPageRouteSimulator::LlenaCombo(TPDAUIEngineElementComboBox* combo, bool rutables) {
    if (!combo || !combo->list) return;
    combo->mode = TPDAUIEngineElementComboBox::kModeWindow;
    // Emptied first, so that filling the combo again does not double its rows.
    combo->list->items.Vacia();
    for (const TEntrada& e : kEntradas) {
        if (e.routable && !rutables) continue;
        DString texto = Traduce(*this, e.label);
        if (e.label2) texto << ", " << Traduce(*this, e.label2).c_str();
        auto* fila = new TPDAUIEngineElementListBox::TListBoxItem(texto.c_str(), resources.GetBitmap(e.image), nullptr);
        // The source value travels as the row id: EligeFuente switches on it and SeleccionaValor
        // looks it up.
        fila->id = e.value;
        combo->list->items.Inserta(fila);
    }
    combo->SetSelectedIndex(0);
}

bool TPageRouteSimulator::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage,
                               TPDAUIEngineElement* newParent, const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageRouteSimulator);
    Enlaza({
        {"lblTitle", lblTitle},
        {"cbbFrom", cbbFrom},
        {"cbbTo", cbbTo},
        {"lblFrom", lblFrom},
        {"lblTo", lblTo},
        {"btnOk", btnOk},
        {"btnCancel", btnCancel},
        {"usercontrolBottomBar", usercontrolBottomBar},
        {"boxContainer", boxContainer},
    });
    AnyadeHerramientas(
        {
            {&barCancel, "", "cancel", "commonCancel"},
            {&barOk, "", "ok", "commonOKgreen"},
            {&btnScrollUp, "", "scrollUp", "commonScrollUp"},
            {&btnScrollDown, "", "scrollDown", "commonScrollDown"},
        },
        usercontrolBottomBar);
    // Asked once per load and used for both combos, so the two offer the same sources.
    const bool rutables = ServiciosPlanificacion().hayMapasRutables(app);
    LlenaCombo(cbbFrom, rutables);
    LlenaCombo(cbbTo, rutables);
    Muestra(lblFrom, false);
    Muestra(lblTo, false);
    // OK stays off and the labels hidden until the "load" command has set both places and Refresca
    // has judged them.
    if (btnOk) btnOk->enabled = 0;
    if (barOk && TercerDisenyo(engine)) barOk->enabled = 0;
    Relayout();
    return loaded;
}

void TPageRouteSimulator::Refresca() {
    // The kind of the place is looked up as a row id, which brings the combos into line with the
    // places, also when a place came from a picker or from the last simulation.
    SeleccionaValor(cbbFrom, from.tipo_geocode);
    SeleccionaValor(cbbTo, to.tipo_geocode);
    // One end away from the current position is enough: position to home enables OK.
    const bool alguno = from.tipo_geocode != kPosicion || to.tipo_geocode != kPosicion;
    if (btnOk) btnOk->enabled = alguno ? 1 : 0;
    if (barOk && TercerDisenyo(engine)) barOk->enabled = alguno ? 1 : 0;
    for (auto [label, lugar] : {std::pair{lblFrom, &from}, std::pair{lblTo, &to}}) {
        if (!label) continue;
        // The current position has no address to show, so its label is hidden instead of being
        // left with the text of an earlier place.
        if (lugar->tipo_geocode == kPosicion) {
            Muestra(label, false);
            continue;
        }
        label->label = TextoLugarRuta(*this, *lugar);
        Muestra(label, true);
    }
    RequestRelayout();
    RequestRepaint();
}

// Acts on the row just chosen in one combo. The current position and home are settled here; the
// other sources open a page and the place arrives later through OnCommand, so until then the end
// keeps its former value.
void TPageRouteSimulator::EligeFuente(bool desde) {
    TPDAUIEngineElementComboBox* combo = desde ? cbbFrom : cbbTo;
    TGeoCode& lugar = desde ? from : to;
    TPDAUIEngineElementListBox::TListBoxItem* fila = combo && combo->list ? combo->list->SelectedItem() : nullptr;
    if (!fila) return;
    const char* extremo = desde ? "From" : "To";
    const std::string titulo = SRouteSimulator(Traduce(*this, "{R144}"));
    auto abre = [&](TPDAUIEngineElementPage* p, const char* peticion) {
        if (!p) return;
        // The closing command is joined from three parts: "pageMenuPOIS", "To" and "End" give
        // "pageMenuPOISToEnd". OnCommand compares with exactly these names, so a prefix changed
        // here must change there too.
        p->closeCommand = TPDAUIEngineCommand(nullptr, (std::string(peticion) + extremo + "End").c_str());
        app.MuestraPagina(p, nullptr, nullptr, false, false);
    };
    switch (fila->id) {
    case kPosicion:
        lugar.tipo_geocode = kPosicion;
        Refresca();
        break;
    case kDireccion:
        abre(CreaPagina(app, "TPageMenuAddress", {titulo, int64_t(kModoDireccionRouteSimulator)}), "pageMenuAddress");
        break;
    case kMapa:
        abre(CreaPagina(app, "TPageMenuChooseWithMap", {titulo, int64_t(kModoDevuelve)}), "pageMenuChooseWithMap");
        break;
    case kPOI:
        abre(CreaPagina(app, "TPageMenuPOIS",
                        {titulo, int64_t(kModoDevuelve), std::string(kMapaRouting), std::string()}),
             "pageMenuPOIS");
        break;
    case kPOIPorNombre:
        abre(CreaPagina(app, "TPageMenuPOISByName", {titulo, int64_t(kModoDevuelve), std::string(kMapaRouting)}),
             "pageMenuPOISByName");
        break;
    case kHistorico:
        abre(CreaPagina(app, "TPageMenuHistoric", {int64_t(kModoLista)}), "pageMenuHistoric");
        break;
    case kCasa: {
        // Looked up into a local, so that when no home is found the end keeps the place it had and
        // only the message appears.
        TGeoCode casa;
        if (ServiciosBusqueda().geocodeDeTipo(app, casa, kTipoCasaPageRouteSimulator)) {
            lugar = casa;
            // The kind is set explicitly, since both the combo row and the heading of the label
            // are chosen by it.
            lugar.tipo_geocode = kTipoCasaPageRouteSimulator;
            Refresca();
        } else {
            app.ShowMessageBox(Traduce(*this, "{R120}").c_str(), "", CAJA_EMPUJADA, 0, nullptr);
        }
        break;
    }
    case kBaliza: {
        DString t;
        // The title of the tree is the name of the command for the waypoint tree, not the title
        // shared by some of the other pickers.
        NomComanda(COMANDA_ARBOL_BALIZAS, t, nullptr);
        TElementoGPS* raiz = ServiciosPlanificacion().coleccionBalizas(app);
        // Without a waypoint collection there is nothing to choose from, and no page is opened.
        if (!raiz) break;
        abre(CreaPagina(app, "TPageArbolDeDatos",
                        {static_cast<const void*>(raiz), int64_t(kArbolElegirCargadoRouteSimulator),
                         static_cast<const void*>(nullptr), int64_t(1), SRouteSimulator(t), int64_t(0)}),
             "pageArbolDeDatos");
        break;
    }
    case kFavorito:
        abre(CreaPagina(app, "TPageMenuMyDestinations", {int64_t(kModoLista)}), "pageMenuMyDestinations");
        break;
    default:
        break;
    }
}

void TPageRouteSimulator::TomaLugar(TPDAUIEngineCommand& command, bool desde) {
    const TGeoCode* lugar =
        command.result == 1 ? LugarDePagina(dynamic_cast<TPDAUIEngineElementPage*>(command.sender)) : nullptr;
    // Copied, because the place belongs to the picker page. Any result other than 1, or a page
    // without a place, leaves the end as it was.
    if (lugar) (desde ? from : to) = *lugar;
    // Raised even when no place came back: the combo already shows the newly chosen source, and
    // Refresca sets it back to the kind of the place that was kept.
    RaiseCommand("refreshButtons", 0, 0, false, 0);
}

void TPageRouteSimulator::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    if (n == "load") {
        TGeoCode a, b;
        // Starts from the last simulated pair when there is one. Reading into locals keeps a
        // failed lookup from leaving half-filled places behind.
        if (ServiciosPlanificacion().ultimaSimulacion(app, a, b)) {
            from = a;
            to = b;
        } else {
            from.tipo_geocode = kPosicion;
            to.tipo_geocode = kPosicion;
        }
        RaiseCommand("refreshButtons", 0, 0, false, 0);
        return;
    }
    if (n == "fromChange" || n == "toChange") {
        TPDAUIEngineElementComboBox* combo = n == "fromChange" ? cbbFrom : cbbTo;
        if (combo) combo->ShowList();
        return;
    }
    if (n == "fromChanged" || n == "toChanged") {
        // A zero result chooses nothing, so no picker opens and both ends stay.
        if (command.result) EligeFuente(n == "fromChanged");
        return;
    }
    // These pickers hand back a place and share one path. A new one opened in EligeFuente must be
    // listed here too, or its answer ends up unhandled.
    static constexpr const char* kPickers[] = {"pageMenuAddress",    "pageMenuChooseWithMap", "pageMenuPOIS",
                                               "pageMenuPOISByName", "pageMenuHistoric",      "pageMenuMyDestinations"};
    for (const char* p : kPickers) {
        const std::string nombre = SRouteSimulator(n);
        // Whole names are compared, so "pageMenuPOISByNameToEnd" is not taken for "pageMenuPOIS",
        // which must be followed directly by "FromEnd" or "ToEnd".
        if (nombre == std::string(p) + "FromEnd" || nombre == std::string(p) + "ToEnd") {
            TomaLugar(command, nombre == std::string(p) + "FromEnd");
            return;
        }
    }
    if (n == "pageArbolDeDatosFromEnd" || n == "pageArbolDeDatosToEnd") {
        auto* arbol = dynamic_cast<TPageArbolDeDatos*>(command.sender);
        // The tree hands back an element and not a place, hence its own branch. A chosen element
        // that is not a waypoint fails the cast and changes nothing.
        auto* b = arbol && command.result == 1 ? dynamic_cast<TBaliza*>(arbol->chosen) : nullptr;
        if (!b) return;
        TGeoCode& lugar = n == "pageArbolDeDatosFromEnd" ? from : to;
        // Starts from a blank place; otherwise the street and city of the previous choice would
        // appear under the name of the waypoint.
        lugar = TGeoCode();
        lugar.nombre = b->GetSubString(TBaliza::kNombre);
        lugar.coord = b->punto;
        // This kind makes TextoLugarRuta use the name as the heading; with another kind it would
        // show the place name, which is not set here.
        lugar.tipo_geocode = kTipoBalizaRouteSimulator;
        RaiseCommand("refreshButtons", 0, 0, false, 0);
        return;
    }
    if (n == "refreshButtons") {
        Refresca();
        return;
    }
    if (n == "ok") {
        // Both ends on the position make no route: "ok" is disabled then, whoever raises it.
        if (from.tipo_geocode == kPosicion && to.tipo_geocode == kPosicion) return;
        ServiciosPlanificacion().simula(app, from, to);
        // With the route overview setting on, the page stays open after the simulation is started;
        // with it at 0 the page closes with 1.
        if (Config().Show_Route_Overview == 0) Close(1);
        return;
    }
    if (n == "cancel") {
        Close(0);
        return;
    }
    if (EsComandaScroll(n) || n == "pageSizeChanged") {
        OnCommandDialogo(*this, boxContainer, command);
        return;
    }
    command.handled = 0;
}
