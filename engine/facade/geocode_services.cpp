// The engine interface's address and POI searches over the loaded maps: addresses to coordinates (the
// address indexes of the vector maps), coordinates to an address, POIs around a point by category, and the
// caches the search pages free (see engine_interface.h). UI thread only.
#include <algorithm>
#include <cstring>

#include "base/dstring.h"
#include "facade/engine_interface.h"
#include "maps/map.h"
#include "maps/map_set.h"
#include "maps/raster_cache.h"
#include "model/dataset/geocode_results.h"
#include "settings/config.h"
#include "vectormaps/address_index.h"
#include "vectormaps/vector_map_fast.h"
#include "viewer/device_viewer.h"
#include "layers/polyline_layer.h"

namespace {

TCjtoCharts* Cjto(TDatos_Orvandal_Duvari* datos) {
    return datos ? dynamic_cast<TCjtoCharts*>(&datos->Mapas()) : nullptr;
}

// The loaded maps that carry a vector map, in the order of use.
std::vector<TMapa*> MapasVectoriales(TCjtoCharts& cjto) {
    std::vector<TMapa*> mapas;
    for (TElementoGPS* e : cjto.EnUso()) {
        auto* m = dynamic_cast<TMapa*>(e);
        if (m && m->vectorial) mapas.push_back(m);
    }
    return mapas;
}

// The interface's flags are the viewer's own.
static_assert(TOrvandalEngineInterface::kPOIsAlMomento == TVisor_Orvandal_Comun::kBuscaPOIsAlMomento);
static_assert(TOrvandalEngineInterface::kPOIsSoloRaiz == TVisor_Orvandal_Comun::kBuscaPOIsSoloRaiz);

} // namespace

int TOrvandalEngineInterface::Geocode_a_Coords(TGeoCode& query, VectorP<TGeoCode>& resultados, int flags, int n,
                                               DString& siguientes) {
    siguientes = "*";
    if (!datos_) return 0;
    TPuntoCoord referencia;
    if (flags & kGeocodeCentroPropio) {
        referencia = query.coord;
    } else {
        TGeoCode aqui;
        if (GetGeocode(aqui, kGeoCodeMovil)) referencia = aqui.coord;
    }
    // A query for the current position is its own answer.
    if (query.tipo_geocode == kGeoCodeMovil) {
        auto* copia = new TGeoCode(query);
        if (referencia.Rellenado()) copia->coord = referencia;
        resultados.Inserta(copia);
        return 1;
    }
    TCjtoCharts* cjto = Cjto(datos_);
    if (!cjto || n <= 0) return 0;
    TGeoCode q(query);
    if (q.pais.IsEmpty()) q.pais = config_->DefaultCountry.d_str();
    auto pregunta = [&](TMapa* m) -> int {
        if (!m || !m->vectorial) return 0;
        TGeoCode copia(q);
        DString texto;
        VectorP<TGeoCode> halladas(5, 5, true);
        if (!m->vectorial->BuscaGeoCodes(copia, halladas, flags, n, texto, referencia)) return 0;
        const int cuenta = m->vectorial->cuenta_busqueda;
        if (halladas.Count() == 0 && cuenta <= 0) return 0;
        siguientes = texto;
        for (int i = 0; i < halladas.Count(); ++i)
            resultados.Inserta(halladas[i]);
        halladas.Vacia(false);
        return cuenta > 0 ? cuenta : resultados.Count();
    };
    if (!q.fuente.IsEmpty()) {
        if (TMapa* m = cjto->MapaPorNombre(q.fuente.c_str())) return std::max(0, pregunta(m));
    }
    for (TMapa* m : MapasVectoriales(*cjto)) {
        const int cuenta = pregunta(m);
        if (cuenta > 0) return cuenta;
    }
    return 0;
}

bool TOrvandalEngineInterface::ReCalcula_Coord_Geocode(TGeoCode& geocode) {
    VectorP<TGeoCode> r(5, 5, true);
    DString siguientes;
    TGeoCode q(geocode);
    if (Geocode_a_Coords(q, r, kGeocodeCompleta, 1, siguientes) <= 0 || r.Count() == 0) return false;
    if (!r[0]->coord.Rellenado()) return false;
    geocode.coord = r[0]->coord;
    return true;
}

bool TOrvandalEngineInterface::Coords_a_Geocode(const TPuntoCoord& punto, float radio, TGeoCode& direccion, int flags,
                                                int /*reservado*/, double /*escala*/, double rumbo) {
    TCjtoCharts* cjto = Cjto(datos_);
    if (!cjto || !punto.Rellenado()) return false;
    for (TMapa* m : MapasVectoriales(*cjto)) {
        if (!m->Cubre_Punto(punto, 0)) continue;
        TGeoCode g;
        if (m->vectorial->GeoCodeEnPunto(punto, radio, g, flags, 1.0f, rumbo)) {
            if (g.fuente.IsEmpty()) g.fuente = m->Nombre().nom_fitx_ext();
            direccion = g;
            return true;
        }
    }
    return false;
}

bool TOrvandalEngineInterface::GetProximityPOIS(int flags, TElementoGPS* categoria, int centro, const TGeoCode& geocode,
                                                const char* mapa, std::vector<TElementoGPS*>& elementos,
                                                VectorP<TGeoCode>& resultados) {
    // The viewer searches, at once or as a slow process; before the engine starts nothing is found.
    if (!visor_) return true;
    return visor_->Busca_POIs(flags, categoria, centro, geocode, mapa, elementos, resultados);
}

bool TOrvandalEngineInterface::GetProximityPOIS(int flags, int32_t categoria, int centro, const TGeoCode& geocode,
                                                const char* mapa, std::vector<TElementoGPS*>& elementos,
                                                VectorP<TGeoCode>& resultados) {
    // The number travels in a layer of its own for the search.
    TCapaPolilineas capa;
    capa.id = categoria;
    return GetProximityPOIS(flags, &capa, centro, geocode, mapa, elementos, resultados);
}

void TOrvandalEngineInterface::ClearRasterCache() {
    VaciaCacheRaster();
}

void TOrvandalEngineInterface::ClearGeocodeCache() {
    TCjtoCharts* cjto = Cjto(datos_);
    if (!cjto) return;
    for (TMapa* m : MapasVectoriales(*cjto))
        if (auto* vf = dynamic_cast<TMapaVectorialFast*>(m->vectorial.get()))
            if (vf->indice) vf->indice->LiberaCache();
}
