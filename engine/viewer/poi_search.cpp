// The viewer's search of points of interest around a centre (viewer.h): the category roots of the maps in use,
// or the POIs of one category nearest first. The engine interface's proximity search (facade) runs it, at once
// or as a slow process. User-interface thread; the slow process runs it where the registered services say.
#include <vector>

#include "base/dstring.h"
#include "base/program_language.h"
#include "layers/layer_set.h"
#include "layers/polyline_layer.h"
#include "maps/map.h"
#include "maps/map_set.h"
#include "model/dataset/data_set.h"
#include "model/dataset/geocode_results.h"
#include "model/interfaces/shell_services.h"
#include "model/dataset/data_set_neighbours.h"
#include "viewer/map_view_context.h"
#include "viewer/viewer.h"
#include "vectormaps/vector_map_fast.h"

namespace {

// The busy text of a search that runs as a slow process.
constexpr char kTextoBuscandoPOIs[] = "Searching POIs.....";

// The title of the slow process: language text E1 (the product's name).
const char* TituloBuscaPOIs() {
    const char* t = Texto_Idioma_Seccion("DezorOZI", kTextoTituloMensajes);
    return t ? t : "";
}

// The vector maps a search covers: the named one (empty name: every vector map in use), in the order of use.
std::vector<TMapa*> MapasBuscaPOIs(TCjtoCharts& cjto, const char* nombre) {
    std::vector<TMapa*> mapas;
    if (nombre && *nombre) {
        TMapa* m = cjto.MapaPorNombre(nombre);
        if (m && m->vectorial) mapas.push_back(m);
        return mapas;
    }
    for (TElementoGPS* e : cjto.EnUso()) {
        auto* m = dynamic_cast<TMapa*>(e);
        if (m && m->vectorial) mapas.push_back(m);
    }
    return mapas;
}

// A search handed to the slow process, and what it found.
struct TBusquedaPOIs {
    TVisor_Orvandal_Comun* visor;
    int flags;
    TElementoGPS* capa;
    int centro;
    const TGeoCode* lugar;
    const char* texto;
    std::vector<TElementoGPS*>* elementos;
    VectorP<TGeoCode>* resultados;
};

bool PasoBuscaPOIs(void* argumento, DString& /*error*/, TMonitorProc* /*monitor*/) {
    auto* b = static_cast<TBusquedaPOIs*>(argumento);
    b->visor->Busca_POIs_Punto(b->flags, b->capa, b->centro, *b->lugar, b->texto, *b->elementos, *b->resultados);
    return true;
}

} // namespace

bool TVisor_Orvandal_Comun::Centro_Busca_POIs(int centro, const TGeoCode& lugar, TPuntoCoord& punto) {
    punto = TPuntoCoord();
    if (Datos() == nullptr) return false;
    TControlFlotaBase& flota = Datos()->Flota();
    if (centro == kCentroPOIsMovil) {
        flota.PosicionMovilActualCorregida(punto);
    } else if (centro == kCentroPOIsDestino) {
        TGeoCode destino;
        if (flota.GeocodeDestino(destino)) punto = destino.coord;
    } else if (centro == kCentroPOIsLugar) {
        // A place that carries its position is searched there; one given by its texts is looked up first.
        punto = lugar.coord;
        if (!punto.Rellenado() || !punto.En_Rango()) {
            TGeoCode resuelto(lugar);
            if (Resuelve_Geocode(resuelto) && resuelto.coord.Rellenado()) punto = resuelto.coord;
        }
    }
    // An unset centre: the current mobile, then the middle of the view.
    if (!punto.Rellenado() && !(flota.PosicionMovilActualCorregida(punto) && punto.Rellenado())) {
        punto = TPuntoCoord();
        float escala = 0.0f;
        if (IDC_Orvandal* dc = ContextoMapa()) dc->GetCentreAndScale(punto, escala);
    }
    return punto.Rellenado();
}

int TVisor_Orvandal_Comun::Busca_POIs_Punto(int flags, TElementoGPS* capa, int centro, const TGeoCode& lugar,
                                            const char* texto, std::vector<TElementoGPS*>& elementos,
                                            VectorP<TGeoCode>& resultados) {
    auto* cjto = Datos() != nullptr ? dynamic_cast<TCjtoCharts*>(&Datos()->Mapas()) : nullptr;
    if (cjto == nullptr) return 0;
    const std::vector<TMapa*> mapas = MapasBuscaPOIs(*cjto, texto);
    if (capa == nullptr) {
        // The category roots: each map's "POIs" layer; a map whose layer set has none offers its whole set.
        const size_t antes = elementos.size();
        for (TMapa* m : mapas) {
            auto* vf = dynamic_cast<TMapaVectorialFast*>(m->vectorial.get());
            if (!vf || !vf->capas) continue;
            TVectorElementosGPS pois;
            vf->capas->Obten_Capas_POIs(pois, true);
            if (pois.Count() > 0) {
                for (int i = 0; i < pois.Count(); ++i)
                    elementos.push_back(pois[i]);
            } else {
                elementos.push_back(vf->capas);
            }
            if (flags & kBuscaPOIsSoloRaiz) break;
        }
        return int(elementos.size() - antes);
    }
    auto* categoria = dynamic_cast<TCapaPolilineas*>(capa);
    if (categoria == nullptr) return 0;
    TPuntoCoord punto;
    if (!Centro_Busca_POIs(centro, lugar, punto)) return 0;
    const bool por_nombre = texto && *texto;
    const int antes = resultados.Count();
    for (TMapa* m : mapas) {
        if (!por_nombre && !m->Cubre_Punto(punto, 0)) continue;
        VectorP<TGeoCode> halladas(10, 10, true);
        m->vectorial->BuscaPOIsCerca(punto, categoria->id, DString(""), halladas, &elementos, nullptr);
        for (int i = 0; i < halladas.Count(); ++i)
            resultados.Inserta(halladas[i]);
        halladas.Vacia(false);
    }
    if (resultados.Count() - antes > 1) {
        // Nearest first over every map searched, cut to the list's limit.
        VectorP<TGeoCode> nuevos(10, 10, true);
        for (int i = antes; i < resultados.Count(); ++i)
            nuevos.Inserta(resultados[i]);
        while (resultados.Count() > antes)
            resultados.Extrae(resultados.Count() - 1);
        Ordena_Y_Corta_GeoCodes(nuevos);
        for (int i = 0; i < nuevos.Count(); ++i)
            resultados.Inserta(nuevos[i]);
        nuevos.Vacia(false);
    }
    return resultados.Count() - antes;
}

bool TVisor_Orvandal_Comun::Busca_POIs(int flags, TElementoGPS* capa, int centro, const TGeoCode& lugar,
                                       const char* texto, std::vector<TElementoGPS*>& elementos,
                                       VectorP<TGeoCode>& resultados) {
    if (flags & kBuscaPOIsAlMomento) {
        Busca_POIs_Punto(flags, capa, centro, lugar, texto, elementos, resultados);
        return true;
    }
    TBusquedaPOIs b{this, flags, capa, centro, &lugar, texto, &elementos, &resultados};
    DString error;
    ServiciosFachada().Ejecuta_Proceso_Lento(PasoBuscaPOIs, &b, error, kTextoBuscandoPOIs, TituloBuscaPOIs());
    return true;
}
