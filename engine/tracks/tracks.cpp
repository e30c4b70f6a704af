// Tracks, routes and their collections; their makers are registered with the element factory and the
// data set here.
#include "tracks/tracks.h"

#include "model/data_set_neighbours.h"
#include "model/field_values.h"

namespace {

// Registers the makers while the engine library loads.
struct TRegistro {
    TRegistro() {
        RegistraCreadorElemento(OBJ_TRACK, [](TElementoGPS* padre) -> TElementoGPS* { return new TTrack(padre); });
        RegistraCreadorElemento(OBJ_RUTA, [](TElementoGPS* padre) -> TElementoGPS* { return new TRuta(padre); });
        RegistraCreadorVecino(TVecinoDatos::Tracks, [](TElementoGPS* padre, TDatos_Orvandal* datos) -> TElementoGPS* {
            return new TVecVuelos(padre, datos);
        });
        RegistraCreadorVecino(TVecinoDatos::Rutas, [](TElementoGPS* padre, TDatos_Orvandal*) -> TElementoGPS* {
            return new TVecRutas(padre);
        });
    }
} g_registro;

} // namespace

bool TTrack::FormatoPropio() const {
    return Nombre().es_extension("TRK") || Nombre().es_extension("BTRK");
}

void TTrack::Anyade_Punto(const TPuntVol& punto, int indice) {
    puntos_.Inserta(&punto, indice < 0 ? -1 : indice);
}

bool TTrack::Retorna_Val_Campo_Global2(TEnumCampo campo, TValCampo& valor, const TParamsRetValCampo& params) {
    if (campo == kCampoOrigen) {
        valor.SetDouble(origen_);
        return true;
    }
    return TTrackRutaBase::Retorna_Val_Campo_Global2(campo, valor, params);
}

bool TTrack::Modifica_Campo_Global2(TEnumCampo campo, const TValCampo& valor, DString& error) {
    if (campo == kCampoOrigen) {
        origen_ = valor.AsDouble();
        TeModifique(static_cast<TeModifiqueParam>(0));
        return true;
    }
    return TTrackRutaBase::Modifica_Campo_Global2(campo, valor, error);
}

TCjtoVuelos::TCjtoVuelos(TElementoGPS* padre, TDatos_Orvandal* datos)
    : TListaFicheros(OBJ_TRACKS, OBJ_TRACK, padre), datos(datos) {
    SetNombre(TStringNomFitx("Tracks"));
}

bool TCjtoVuelos::Acepta(const TElementoGPS* elemento) const {
    return dynamic_cast<const TTrack*>(elemento) != nullptr;
}

bool TVecRutas::Acepta(const TElementoGPS* elemento) const {
    return dynamic_cast<const TRuta*>(elemento) != nullptr;
}
