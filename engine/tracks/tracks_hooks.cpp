// The tracks' registration, run by the engine's wiring list (startup/engine_hooks.cpp): the makers of
// tracks, routes and their collections, the route builder, the XML exchange documents as the data set's
// and the waypoint files' formats, and the folder listings' track summaries.
#include "tracks/tracks_hooks.h"

#include <memory>

#include "model/dataset/data_set_neighbours.h"
#include "model/elements/element_set.h"
#include "model/dataset/folder_managers.h"
#include "model/interfaces/route_conversion.h"
#include "tracks/gpx_documents.h"
#include "tracks/route.h"
#include "tracks/tcx_documents.h"
#include "tracks/track_collections.h"
#include "tracks/track_summary.h"
#include "tracks/tracks.h"
#include "tracks/xml_documents.h"
#include "waypoints/xml_gps_state.h"

namespace {

constexpr const char* kErrorUnCurso = "A TCX or CRS file holds one course: save one track at a time";

// ---- The exchange formats and the waypoint files' XML documents

bool TiposHook(const TStringNomFitx& fichero, VectorS<int>& tipos) {
    return Tipos_Fichero_GPX(fichero, tipos);
}

bool LeeHook(const TStringNomFitx& fichero, TVectorElementosGPS& elementos, DString& error, TMonitorProc* monitor) {
    TDatosXMLGPS estado;
    return Lee_Fichero_XML_GPS(estado, fichero, "", elementos, error, monitor);
}

// A single track or route saved as GPX gets its own document (with the metadata), a single track saved
// as TCX or CRS the course writer; the rest goes to the document saving.
bool GuardaHook(const TStringNomFitx& fichero, const TVectorElementosGPS& elementos, DString& error,
                TMonitorProc* monitor) {
    if (elementos.Count() == 1) {
        TElementoGPS* e = elementos[0];
        if (e->Tipo_Obj() == OBJ_TRACK && (fichero.es_extension("TCX") || fichero.es_extension("CRS")))
            return Guarda_TCX(*static_cast<TTrack*>(e), fichero, error, monitor);
        if (e->Tipo_Obj() == OBJ_TRACK && fichero.es_extension("GPX"))
            return Guarda_GPX_Track(*static_cast<TTrack*>(e), fichero, error, monitor);
        if (e->Tipo_Obj() == OBJ_RUTA && fichero.es_extension("GPX"))
            return Guarda_GPX_Ruta(*static_cast<TRuta*>(e), fichero, error, monitor);
    }
    // A course file holds one track: anything else is refused with the reason, not as an unknown format.
    if (fichero.es_extension("TCX") || fichero.es_extension("CRS")) {
        error = kErrorUnCurso;
        return false;
    }
    TDatosXMLGPS estado;
    if (Guarda_Fichero_XML_GPS(estado, fichero, elementos, error, monitor)) return true;
    if (error.IsEmpty()) {
        error = "Unknown file format: ";
        error << fichero.c_str();
    }
    return false;
}

bool LeeDocumentoHook(TDatosXMLGPS& estado, const TStringNomFitx& fichero, TVectorElementosGPS& elementos,
                      DString& error, TMonitorProc* monitor) {
    return Lee_Fichero_XML_GPS(estado, fichero, "", elementos, error, monitor);
}

bool GuardaBalizasHook(TBalizasBase& lista, const TStringNomFitx& fichero, DString& error, TMonitorProc* monitor) {
    return Guarda_GPX_Balizas(lista, fichero, error, monitor);
}

// ---- The folder listings' track summaries

// A track's summary as a listing node holds it.
class TResumenTrackListado : public TResumenListado {
public:
    explicit TResumenTrackListado(const TResumenTrack& r) : resumen(r) {}
    bool Val_Campo(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) override {
        return Val_Campo_Resumen(resumen, campo, valor, params);
    }
    TResumenTrack resumen;
};

// Runs on the listing's job thread: opens the file as a temporary track, applies the track listing test
// and keeps the track's summary.
bool LeeResumen(const TStringNomFitx& fichero, TMonitorProc* monitor, TResultadoResumen& out, DString& error) {
    TTrack track;
    if (!track.LeeEx(fichero, error, monitor, false, "")) return false;
    out.listable = track.Visible_Modificable();
    if (!out.listable) return true;
    TResumenTrack r;
    track.Resumen(r);
    out.primero = r.primero;
    out.resumen = std::make_unique<TResumenTrackListado>(r);
    return true;
}

} // namespace

void RegistraHooksTracks() {
    RegistraCreadorElemento(OBJ_TRACK, [](TElementoGPS* padre) -> TElementoGPS* { return new TTrack(padre); });
    RegistraCreadorElemento(OBJ_RUTA, [](TElementoGPS* padre) -> TElementoGPS* { return new TRuta(padre); });
    RegistraCreadorVecino(TVecinoDatos::Tracks, [](TElementoGPS* padre, TDatos_Orvandal* datos) -> TElementoGPS* {
        return new TVecVuelos(padre, datos);
    });
    RegistraCreadorVecino(TVecinoDatos::Rutas,
                          [](TElementoGPS* padre, TDatos_Orvandal*) -> TElementoGPS* { return new TVecRutas(padre); });
    RegistraConstructorRuta(Construye_Ruta);

    TFormatosIntercambio f;
    f.tipos = TiposHook;
    f.lee = LeeHook;
    f.guarda = GuardaHook;
    SetFormatosIntercambio(f);
    TDocumentosXMLGPS d;
    d.lee = LeeDocumentoHook;
    d.guarda_balizas = GuardaBalizasHook;
    SetDocumentosXMLGPS(d);
    // The folder listings ask GPX, KML and KMZ files for their kinds of element.
    SetContieneTipoFichero(&Fichero_XML_Contiene_Tipo);
    SetLectorResumenTrack(&LeeResumen);
}
