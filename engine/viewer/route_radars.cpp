// The proximity part's radars and chosen kinds of point of interest ahead on the element the current mobile
// navigates: the element's alert table (tracks.h), refreshed each time the device viewer fills its speed
// gadget and read by the element's data fields.
//
// A candidate is placed on the element's legs from the mobile's leg on: a leg with a shape locates it
// itself (Localiza_En_Tramo), a straight leg by the nearest point of the segment. The mobile's own search
// (Localiza_Posicion) is not used: it keeps passing state of the mobile in the element.
#include <algorithm>
#include <cmath>
#include <strings.h>
#include <numbers>
#include <string>

#include "base/program_log.h"
#include "base/string_format.h"
#include "base/time_values.h"
#include "geodesy/rect_coord.h"
#include "model/dataset/data_set.h"
#include "model/dataset/file_collection.h"
#include "model/elements/element_block.h"
#include "model/dataset/data_set_neighbours.h"
#include "settings/config.h"
#include "tracks/list_positions.h"
#include "tracks/track_position.h"
#include "tracks/tracks.h"
#include "viewer/navigation_targets.h"
#include "viewer/viewer.h"
#include "viewer/viewer_proximity.h"
#include "waypoints/poi_collections.h"
#include "waypoints/waypoint.h"

namespace {

constexpr float kAtrasRadares = -100.0f;            // an entry found this far behind is searched again
constexpr float kRecorridoMinimoRadares = 1.0f;     // metres run before anything is searched
constexpr float kAdelanteMinimoRadares = 2.0f;      // a candidate counts this far past the mobile
constexpr double kFueraRutaRadares = 30.0;          // and less than this off the element
constexpr uint32_t kTiempoLogRadares = 10;          // ms: a longer pass is logged
constexpr int kVelocidadDefectoRadares = 5;         // code given to a found point without one (50 km/h)
constexpr double kMetrosGradoRadares = 111320.0;    // metres per degree of latitude
constexpr double kGradosPasoDireccionRadares = 2.0; // a waypoint's direction byte, in steps of 2 degrees

struct TSitioRadar {
    float progreso = 0.0f; // metres along the element
    double fuera = 0.0;    // metres off it
    float rumbo = -1.0f;   // the element's heading there, radians; negative unknown
};

// The nearest point of the straight leg a -> b to p, in local metres around a.
void SobreRecta(const TPuntoCoord& a, const TPuntoCoord& b, const TPuntoCoord& p, double& t, double& fuera,
                float& rumbo) {
    const double k = std::cos(a.Latitud() * std::numbers::pi / 180.0) * kMetrosGradoRadares;
    const double bx = (b.Longitud() - a.Longitud()) * k, by = (b.Latitud() - a.Latitud()) * kMetrosGradoRadares;
    const double px = (p.Longitud() - a.Longitud()) * k, py = (p.Latitud() - a.Latitud()) * kMetrosGradoRadares;
    const double l2 = bx * bx + by * by;
    t = l2 > 0.0 ? std::clamp((px * bx + py * by) / l2, 0.0, 1.0) : 0.0;
    fuera = std::hypot(px - t * bx, py - t * by);
    double r = l2 > 0.0 ? std::atan2(bx, by) : -1.0;
    if (r < 0.0 && l2 > 0.0) r += 2.0 * std::numbers::pi;
    rumbo = float(r);
}

// The candidate's place on the legs from primero on: the nearest to it of those past desde metres.
bool SituaEnElemento(TTrackRutaBase& linea, int primero, float desde, const TPuntoCoord& p, TSitioRadar& sitio) {
    const int n = Num_Posiciones_Lista(linea);
    bool hallado = false;
    for (int i = std::max(primero, 0); i + 1 < n; ++i) {
        TSitioRadar s;
        if (linea.Tiene_Forma_Tramo(i)) {
            TDatosPosicionTrack datos;
            datos.flags = TDatosPosicionTrack::kBuscaPuntos | TDatosPosicionTrack::kBuscaEnlaces |
                          TDatosPosicionTrack::kDaCercano | TDatosPosicionTrack::kDaDistancia |
                          TDatosPosicionTrack::kDaRumboDelante;
            datos.distancia_maxima = float(kFueraRutaRadares);
            datos.distancia_delante = 0.0f;
            datos.progreso_en_tramo = -1.0f;
            datos.rumbo = -1.0f;
            if (!linea.Localiza_En_Tramo(i, p, datos)) continue;
            s.progreso = linea.Distancia_Desde_Inicio(i) + datos.distancia_en_tramo;
            s.fuera = p.Distancia(datos.cercano, 1);
            s.rumbo = datos.rumbo_delante;
        } else {
            const TBaliza* a = Baliza_Lista(linea, i);
            const TBaliza* b = Baliza_Lista(linea, i + 1);
            if (a == nullptr || b == nullptr) continue;
            double t = 0.0;
            SobreRecta(a->punto, b->punto, p, t, s.fuera, s.rumbo);
            s.progreso = linea.Distancia_Desde_Inicio(i) + float(t) * linea.Distancia_Entre_Puntos(i, i + 1);
        }
        if (s.progreso < desde) continue;
        if (!hallado || s.fuera < sitio.fuera) {
            sitio = s;
            hallado = true;
        }
    }
    return hallado;
}

// Whether the point lies in the rectangle grown by what may still count as beside the element; a rectangle
// that is not set or not in degrees lets every point through.
bool CercaDeZona(const TRectCoord& zona, const TPuntoCoord& p) {
    if (!zona.Rellenado() || zona.esquina1.kind != kTipoGrados || zona.esquina2.kind != kTipoGrados) return true;
    const double lat = p.Latitud(), lon = p.Longitud();
    const double mlat = kFueraRutaRadares / kMetrosGradoRadares;
    const double mlon = mlat / std::max(std::cos(lat * std::numbers::pi / 180.0), 0.01);
    const double x1 = std::min(zona.esquina1.x, zona.esquina2.x), x2 = std::max(zona.esquina1.x, zona.esquina2.x);
    const double y1 = std::min(zona.esquina1.y, zona.esquina2.y), y2 = std::max(zona.esquina1.y, zona.esquina2.y);
    return lon >= x1 - mlon && lon <= x2 + mlon && lat >= y1 - mlat && lat <= y2 + mlat;
}

// The rectangle of the element from list position primero to its end. A track's list positions are its marks
// and its rectangle counts points; the road legs of a route lie outside its points' rectangle, so such a
// route gives none (every candidate is placed).
void ZonaAdelante(TTrackRutaBase& linea, int primero, TRectCoord& zona) {
    zona.Vacia();
    if (auto* track = dynamic_cast<TTrack*>(&linea)) {
        const size_t m = size_t(std::max(primero, 0));
        track->Extremos_Puntos(zona, m < track->marcas.size() ? track->marcas[m].indice : 0, -1);
    } else if (!linea.Tiene_Tramos_OnRoad()) {
        linea.Extremos_Puntos(zona, primero, Num_Posiciones_Lista(linea) - 1);
    }
}

// Whether the list belongs to entry i: radar lists to entry 0, the lists named as type i to entry i.
bool ListaDeEntrada(TElementoGPS& lista, int i, const DString& tipo) {
    if (i == 0) return lista.IsRadar();
    if (lista.IsRadar()) return false;
    return !tipo.IsEmpty() && strcasecmp(lista.Nombre().nom_fitx_sinext().c_str(), tipo.c_str()) == 0;
}

} // namespace

void TProximidadVisor::Actu_Radares_Ruta() {
    TDatos_Orvandal* datos = visor_.Datos();
    TNavegacionMoviles* navegacion = NavegacionMoviles();
    if (datos == nullptr || navegacion == nullptr) return;
    TElementoGPS* movil = datos->Flota().MovilActual();
    if (movil == nullptr) return;
    auto* linea = dynamic_cast<TTrackRutaBase*>(navegacion->ElementoNavegado(movil));
    float indice = -1.0f, recorrido = -1.0f;
    if (linea == nullptr || !navegacion->PosicionEnElemento(movil, indice, recorrido)) return;
    TEntradaTablaAux* tabla = linea->GetTablaAux(true);
    if (tabla == nullptr) return;
    // The routing thread may be detailing the element's legs meanwhile.
    TThreadBlockElem bloqueo(linea, false, "Actu_Radares_Ruta");
    const uint32_t inicio = GetTickCountAdv();
    TConfig& c = Config();
    c.DistToNext_Poi_Types.Parse();
    const int tipos = std::min(c.DistToNext_Poi_Types.Numero(), TEntradaTablaAux::kEntradas - 1);
    TListaFicheros& pois = datos->POIs();
    for (int i = 0; i <= tipos; ++i) {
        TEntradaTablaAux& e = tabla[i];
        if (e.estado == TEntradaTablaAux::kEncontrado && e.progreso - recorrido < kAtrasRadares)
            e.estado = TEntradaTablaAux::kBuscar;
        if (e.estado != TEntradaTablaAux::kBuscar || !(recorrido > kRecorridoMinimoRadares)) continue;
        const DString tipo = i > 0 ? c.DistToNext_Poi_Types.Palabra(i - 1) : DString();
        const int primero = indice < 0.0f ? 0 : int(indice);
        TRectCoord zona;
        ZonaAdelante(*linea, primero, zona);
        TBaliza* elegido = nullptr;
        float mejor = 0.0f;
        for (int f = 0; f < pois.Count(); ++f) {
            auto* lista = dynamic_cast<TBalizasPOIs*>(pois[f]);
            if (lista == nullptr || !ListaDeEntrada(*lista, i, tipo)) continue;
            for (int k = 0; k < lista->Count(); ++k) {
                TBaliza* b = lista->At(k);
                if (b == nullptr || !b->punto.Rellenado()) continue;
                if (!CercaDeZona(zona, b->punto)) continue;
                TSitioRadar sitio;
                if (!SituaEnElemento(*linea, primero, recorrido + kRecorridoMinimoRadares, b->punto, sitio)) continue;
                if (!(sitio.progreso - recorrido > kAdelanteMinimoRadares) || !(sitio.fuera < kFueraRutaRadares))
                    continue;
                const float propio =
                    b->Direccion() == TBaliza::kSinDireccion
                        ? -1.0f
                        : float(b->Direccion() * kGradosPasoDireccionRadares * std::numbers::pi / 180.0);
                if (propio > -0.5f && sitio.rumbo > -0.5f) {
                    float dif = std::fabs(propio - sitio.rumbo);
                    if (dif > float(std::numbers::pi)) dif = float(2.0 * std::numbers::pi) - dif;
                    if (!(dif < float(std::numbers::pi / 2.0))) continue;
                }
                if (elegido == nullptr || sitio.progreso < mejor) {
                    elegido = b;
                    mejor = sitio.progreso;
                }
            }
        }
        if (elegido != nullptr) {
            e.elemento = elegido;
            e.progreso = mejor;
            e.estado = TEntradaTablaAux::kEncontrado;
            if (elegido->Velocidad() == 0) elegido->SetVelocidad(kVelocidadDefectoRadares);
        } else {
            e.elemento = nullptr;
            e.progreso = -1.0f;
            e.estado = TEntradaTablaAux::kNinguno;
        }
    }
    const uint32_t dt = GetTickCountAdv() - inicio;
    if (dt > kTiempoLogRadares) {
        DString linea_log("Calulated route radars! dt=");
        linea_log << int(dt);
        RegistraComun(linea_log.c_str(), true);
    }
}
