// The POI detail page (see page_menu_poi_detail.h).
#include "app/pages/search/page_menu_poi_detail.h"

#include <algorithm>
#include <string>

#include "app/pages/dialogs/dialog_frame.h"
#include "app/pages/search/search_services.h"
#include "app/uiengine/core/engine.h"
#include "app/uiengine/element_base/box.h"

namespace {
// Shows one place as title-and-value rows in a dialog. Load does the work: it looks the place up
// again by name, overwrites poi with the first match, asks for the address at the resulting
// position, and clones a hidden template row for each value that is not empty. Because the rows
// are built from poi, the lookup has to come before them. After that OnCommand has little left to
// do but close the page and scroll the body.
constexpr char kPaginaPageMenuPoiDetail[] = "pageMenuPOIDetail";
constexpr char kMasMenuPoiDetail[] = "...";
constexpr char kFrancia[] = "france";
// The page takes this share of the screen in each direction.
constexpr int kPorcentajePantalla = 90;
} // namespace

TPageMenuPOIDetail::TPageMenuPOIDetail(TSarvikApp& app, const TGeoCode& poi, const TGeoCode& reference,
                                       bool nearReference)
    : TPaginaDialogo(kPaginaPageMenuPoiDetail), app(app), poi(poi), reference(reference), nearReference(nearReference) {
}

TPageMenuPOIDetail::~TPageMenuPOIDetail() = default;

// A negative numero means there is no house number and leaves the street alone. With numero 12, a
// fuente holding "France" in any letter case gives "12 Rue X", other sources give "Rue X 12".
DString TPageMenuPOIDetail::LineaCalle(const TGeoCode& a) {
    std::string fichero = a.fuente.c_str() ? a.fuente.c_str() : "";
    std::transform(fichero.begin(), fichero.end(), fichero.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    const bool numeroPrimero = fichero.find(kFrancia) != std::string::npos;
    DString t;
    // The line takes the street's codepage before any text is added, since the street's bytes are
    // appended to it.
    t.SetCodepage(a.calle.GetCodepage());
    const bool conNumero = a.numero >= 0;
    if (numeroPrimero) {
        if (conNumero) t << int(a.numero) << " ";
        t << a.calle;
    } else {
        t << a.calle;
        if (conNumero) t << " " << int(a.numero);
    }
    return t;
}

void TPageMenuPOIDetail::Fila(const char* title, const DString& value) {
    // An empty value makes no row, so callers can pass fields without testing them first.
    if (value.IsEmpty() || !boxResultTemplate || !boxResult) return;
    TPDAUIEngineElement* fila = boxResultTemplate->Clone();
    if (!fila) return;
    auto* caja = dynamic_cast<TPDAUIEngineElementBox*>(fila);
    TPDAUIEngineElement* titulo = caja ? caja->FindElementById("lblResultTemplateTitle", false) : nullptr;
    TPDAUIEngineElement* valor = caja ? caja->FindElementById("lblResultTemplateValue", false) : nullptr;
    if (titulo) {
        DString t = Traduce(*this, title);
        titulo->label = t;
    }
    if (valor) {
        valor->label = value;
        // A value of 25 stored bytes still gets one line and 26 get two. The count is in bytes, so
        // multibyte text reaches the limit with fewer characters.
        if (value.strlen() > kBytesUnaLinea) valor->minimumHeight = 2 * valor->font.size;
    }
    // Load hides the template, so the copy has to be made visible itself.
    fila->visible = 1;
    if (auto* destino = dynamic_cast<TPDAUIEngineElementBox*>(boxResult)) {
        destino->AddChild(fila);
    } else {
        // Without a box to take the row nobody else owns it, so it is deleted here.
        delete fila;
    }
}

bool TPageMenuPOIDetail::Load(TPDAUIEngine* newEngine, TPDAUIEngineElementPage* newPage, TPDAUIEngineElement* newParent,
                              const TPDAUIEngineXml* node, TFicheroZVK* stream) {
    if (node || stream) return TPDAUIEngineElementPage::Load(newEngine, newPage, newParent, node, stream);
    const bool loaded = LoadPage(newEngine, newParent, kPaginaPageMenuPoiDetail);
    Enlaza({
        {"boxResult", boxResult},
        {"boxResultTemplate", boxResultTemplate},
        {"imgDetail", imgDetail},
        {"boxBody", boxBody},
        {"usercontrolBottomBar", usercontrolBottomBar},
    });
    AnyadeHerramienta(*this, usercontrolBottomBar, "", "cancel", "commonGoBack");
    Muestra(boxResultTemplate, false);

    const DString nombre = poi.lugar;
    // The distance is saved now because the lookup below may replace the whole of poi, and the row
    // shows the distance the caller passed in.
    const double distancia = poi.distancia;
    if (poi.puntos < 0) poi.puntos = 1;
    const TPuntoCoord propia = poi.coord;
    int flags = kFlagsCompleta;
    // Near a reference the query carries the reference's coordinate and flags 1 | 8 = 9; otherwise
    // it keeps the POI's own coordinate and flag 1.
    if (nearReference) {
        flags |= kFlagCentroPropio;
        poi.coord = reference.coord;
    }
    VectorP<TGeoCode> halladas(5, 5, true);
    DString siguientes;
    TGeoCode consulta(poi);
    consulta.lugar = nombre;
    const TServiciosBusqueda& s = ServiciosBusqueda();
    if (s.geocodeACoords(app, consulta, halladas, flags, 10, siguientes) > 0 && halladas.Count() > 0) {
        poi = *halladas[0];
    } else {
        // Nothing found near the reference: the POI keeps its own position, so that the address rows
        // describe the POI and not the reference point.
        poi.coord = propia;
    }

    Fila("{R135}: ", poi.texto_categoria);
    Fila("{B19}: ", poi.lugar);
    TGeoCode direccion;
    if (s.coordsAGeocode(app, poi.coord, direccion)) {
        Fila("{E279}: ", direccion.ciudad);
        Fila("{R185}: ", direccion.ruta_zonas);
        // A street of "..." is a placeholder and gets no row.
        if (!direccion.calle.IsEmpty() && direccion.calle != kMasMenuPoiDetail) Fila("{U65}: ", LineaCalle(direccion));
        Fila("{H244}: ", direccion.codigo_postal);
    }
    Fila("{H245}: ", poi.descripcion);
    if (distancia > 0) Fila("{E7}: ", TextoDistancia(distancia));

    int indice = 0;
    TStringNomFitx fichero;
    if (TDibIG* icono = poi.GetIcon(indice, fichero)) {
        // The symbol cache keeps the icon; the element only borrows it.
        if (imgDetail) imgDetail->imageBitmap = icono;
    }
    return loaded;
}

void TPageMenuPOIDetail::Unload() {
    TPDAUIEngineElementPage::Unload();
    // The element pointers are cleared with the page's elements; the null tests in Load and Fila
    // rely on null meaning absent.
    boxResult = boxResultTemplate = imgDetail = boxBody = usercontrolBottomBar = nullptr;
}

void TPageMenuPOIDetail::Relayout() {
    TPDAUIEngineElementPage::Relayout();
    if (engine) {
        // Multiplying before dividing keeps the integer share: a width of 480 gives 432, a height
        // of 272 gives 244. The base layout then runs again so that the contents follow the new
        // size.
        width = engine->skin.width * kPorcentajePantalla / 100;
        height = engine->skin.height * kPorcentajePantalla / 100;
    }
    TPDAUIEngineElementPage::Relayout();
}

void TPageMenuPOIDetail::OnCommand(TPDAUIEngineCommand& command) {
    const DString& n = command.name;
    // Load has already filled the rows, so nothing is left to do here.
    if (n == "load") return;
    if (n == "cancel") {
        Close(0);
        return;
    }
    if (EsComandaScroll(n)) {
        PasaABarra(boxBody, command);
        return;
    }
    command.handled = 0;
}
