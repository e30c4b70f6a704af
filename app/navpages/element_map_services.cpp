// The default answers of the element map services (see element_map_services.h).
#include "app/navpages/element_map_services.h"

#include "app/application/sarvik_app.h"
#include "model/dataset/data_set.h"
#include "model/dataset/file_collection.h"
#include "model/dataset/geocode_results.h"
#include "model/elements/element.h"
#include "geodesy/rect_coord.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "settings/config.h"
#include "viewer/map_view_context.h"
#include "viewer/device_viewer.h"

namespace {

// A borrowed pointer: nothing here deletes it, so the installed object must outlive its use or be
// taken out first by installing null. It is read at each request for the services, so a new
// installation counts from the next request, while a reference fetched earlier still leads to the
// former object.
TServiciosMapaElemento* instalados = nullptr;

// A squared distance, compared without taking a root, so the real limit is about 1.41 pixels: two
// pixels off in a single axis give 4 and already count as off centre.
constexpr int64_t kDistanciaCentrado2 = 2;

// Whether a loaded file of the collection is the element or holds it (the files are asked, never the
// element).
bool EnColeccion(const TListaFicheros& lista, const TElementoGPS* elemento) {
    for (int i = 0; i < lista.Count(); ++i) {
        const TElementoGPS* f = lista[i];
        // Null entries are skipped, and an entry that is itself the element matches before its
        // contents are searched.
        if (f && (f == elemento || f->Busca_Elemento_GPS(elemento))) return true;
    }
    return false;
}

} // namespace

void TServiciosMapaElemento::EstadoVisor(TSarvikApp& app, int estado) {
    // Without a viewer the request is dropped silently.
    if (TVisor_OrvandalDuvari* visor = app.engineInterface.Visor()) visor->SetEstado(estado);
}

int TServiciosMapaElemento::EstadoVisorActual(TSarvikApp& app) {
    TVisor_OrvandalDuvari* visor = app.engineInterface.Visor();
    // The 0 is ambiguous for a caller: it stands for the plain map and also for no viewer.
    return visor ? visor->EstadoWinMapa() : 0;
}

bool TServiciosMapaElemento::ComandaElemento(TSarvikApp& app, int comanda, TElementoGPS* elemento,
                                             const char* argumento) {
    TVisor_OrvandalDuvari* visor = app.engineInterface.Visor();
    if (!visor) return false;
    // A null argument becomes an empty text here, so the command is built from a real string in
    // either case.
    TCommandOrvandaladv c(comanda, argumento ? argumento : "");
    c.elemento = elemento;
    return visor->Ejecuta_Comanda_Elemento(c);
}

bool TServiciosMapaElemento::ComandaVisor(TSarvikApp& app, int comanda) {
    TVisor_OrvandalDuvari* visor = app.engineInterface.Visor();
    if (!visor) return false;
    TCommandOrvandaladv c(comanda, "");
    return visor->Ejecuta_Comanda(c);
}

bool TServiciosMapaElemento::EstadoComanda(TSarvikApp& app, int comanda, int& valor, bool& habilitado) {
    TCommandOrvandaladv c(comanda, "");
    int tipo = 0;
    bool visible = true;
    // The outputs get their defaults before the query, so a query that fails without writing them
    // still leaves 0 and enabled. The type and the visible flag are needed for the call but are
    // not handed on.
    valor = 0;
    habilitado = true;
    return app.QueryCommandState(c, tipo, valor, visible, habilitado);
}

// The element's extent centre and the view centre are projected to the screen and compared in whole pixels:
// one pixel off in one axis (squared distance 1) or in both (2) still counts as centred.
bool TServiciosMapaElemento::Descentrado(TSarvikApp& app, TElementoGPS* elemento) {
    TVisor_OrvandalDuvari* visor = app.engineInterface.Visor();
    IDC_Orvandal* dc = visor ? visor->ContextoMapa() : nullptr;
    // The context is non-null only when there is a viewer, so testing dc first is what permits the
    // call on visor after it. From here on false means either centred or impossible to tell: no
    // extent, no view centre or a failed projection.
    if (!elemento || !dc || visor->SinPosicionVista()) return false;
    TRectCoord rect;
    TPuntoCoord centroElemento, centroVista;
    if (!elemento->Incre_Extremos(rect) || !rect.Rellenado() || !rect.Centro(centroElemento)) return false;
    if (!visor->Centro_Vista(centroVista) || !centroVista.Rellenado()) return false;
    TPointIG a(0, 0), b(0, 0);
    if (!dc->GeoToScreen(centroElemento, a) || !dc->GeoToScreen(centroVista, b)) return false;
    // Widened before subtracting, because projected points can lie far outside the screen: an
    // offset of 100000 pixels squares to 10000000000, past 32 bits.
    const int64_t dx = int64_t(a.x) - b.x, dy = int64_t(a.y) - b.y;
    return dx * dx + dy * dy > kDistanciaCentrado2;
}

bool TServiciosMapaElemento::ExisteElemento(TSarvikApp& app, const TElementoGPS* elemento) {
    if (!elemento) return false;
    TVisor_OrvandalDuvari* visor = app.engineInterface.Visor();
    // The selected element and the home place are compared first because they need no data set;
    // they are found even when Datos gives null.
    if (visor && visor->ObjetoSeleccionado() == elemento) return true;
    if (app.engineInterface.GetHomeGeocode() == elemento) return true;
    TDatos_Orvandal_Duvari* datos = app.engineInterface.Datos();
    if (!datos) return false;
    return EnColeccion(datos->Tracks(), elemento) || EnColeccion(datos->Balizas(), elemento) ||
           EnColeccion(datos->Rutas(), elemento);
}

void TServiciosMapaElemento::FinPropiedades(TSarvikApp& app, TElementoGPS* elemento, int resultado) {
    app.engineInterface.EndProperties(elemento, resultado, nullptr);
}

void TServiciosMapaElemento::PausaCentrado(TSarvikApp& app, bool pausa) {
    app.PauseMapCentering(pausa);
}

void TServiciosMapaElemento::FocoEnPuntero(TSarvikApp& app) {
    // The point is the one TGadgetVisor2D stores on a press, a release or a context menu, in
    // screen coordinates.
    app.FocusObjectAt(app.lastMapPointer.x, app.lastMapPointer.y);
}

// The engine decides whether the bar shows and refreshes the viewer's record on the way.
bool TServiciosMapaElemento::BarraRadar(TSarvikApp& app, TRegistroBarraRadar& registro) {
    TVisor_OrvandalDuvari* visor = app.engineInterface.Visor();
    if (!visor) return false;
    // This must come before the fields are copied, or the record would carry the values of the
    // previous refresh. The record is filled even when the bar is hidden, and stays untouched
    // without a viewer.
    const bool visible = app.engineInterface.SpeedRadarBar_Visible();
    const TSpeedGadgetZVK& g = visor->SpeedGadget();
    registro.puntero = g.velocidad;
    registro.referencia = g.limite;
    registro.marca = g.limite_radar;
    registro.texto = g.etiqueta_radar;
    return visible;
}

bool TServiciosMapaElemento::Campo(TSarvikApp& app, int field, TValCampo& value) {
    return app.ReadGlobalFieldFormatted(field, value, false, false);
}

TServiciosMapaElemento& ServiciosMapaElemento() {
    // Built on the first call and kept until the program ends, so references to the default stay
    // valid across installations.
    static TServiciosMapaElemento porDefecto;
    return instalados ? *instalados : porDefecto;
}

void SetServiciosMapaElemento(TServiciosMapaElemento* servicios) {
    instalados = servicios;
}
