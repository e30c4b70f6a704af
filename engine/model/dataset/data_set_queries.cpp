// The data set's answers to the map viewer's picks and the engine interface's map questions: which route
// point, route leg or waypoint lies under a tapped screen point, the map outline under it, what the loaded
// maps offer for address searches and the country list of the map index.
//
// Distances are in screen pixels: a point's is the sum of the horizontal and vertical distances between
// its projected position and the tap; a leg's is the straight distance from the tap to the segment
// between its two projected points (only when the perpendicular foot lies on the segment).
//
// Altitudes come from the relief set (TRelieves): the only layer, or the finest layer with data at the
// place.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "base/buffered_file.h"
#include "base/program_language.h"
#include "base/program_log.h"
#include "geodesy/idc_coord.h"
#include "graphics/vector_math.h"
#include "geodesy/distances.h"
#include "model/dataset/data_set.h"
#include "model/interfaces/map_services.h"
#include "model/interfaces/exchange_points.h"
#include "model/interfaces/waypoint_access.h"
#include "settings/config.h"

namespace {

// A mobile's navigation target is picked within this many pixels (|dx| + |dy|).
constexpr float kPixelesObjetivo = 10.0f;

// The pixel distance used for a point that was not hit: |dx| + |dy|.
float DistanciaPixeles(const TPointIG& a, const TPointIG& b) {
    return float(std::llabs(int64_t(a.x) - b.x) + std::llabs(int64_t(a.y) - b.y));
}

// The nearest of a list of places to the screen point; -1 when none can be drawn. The best distance so
// far (negative: none yet) takes the point's distance when it is the first or smaller than the best.
template <typename Punto>
int MasCercano(int cuantos, Punto punto, const TPointIG& pantalla, float& mejor, IDCcoord& dc) {
    int indice = -1;
    float distancia = -1.0f;
    for (int i = 0; i < cuantos; ++i) {
        TPuntoCoord p;
        if (!punto(i, p)) continue;
        TPointIG en_pantalla;
        if (!dc.cvar(p, en_pantalla)) continue;
        const float d = DistanciaPixeles(en_pantalla, pantalla);
        if (indice < 0 || d < distancia) {
            indice = i;
            distancia = d;
        }
    }
    if (indice < 0) return -1;
    if (mejor < 0.0f || distancia < mejor) {
        mejor = distancia;
        return indice;
    }
    return -1;
}

// The points of a route through its exchange view; false outside the list.
int MasCercanoRuta(const TPuntosIntercambio& ruta, const TPointIG& pantalla, float& mejor, IDCcoord& dc) {
    return MasCercano(
        ruta.NumPuntosIntercambio(),
        [&](int i, TPuntoCoord& p) {
            TPuntoIntercambio q;
            if (!ruta.PuntoIntercambio(i, q)) return false;
            p = q.punto;
            return true;
        },
        pantalla, mejor, dc);
}

} // namespace

TElementoGPS* TDatos_Orvandal::Busca_Punto_Ruta(const TPuntoCoord& /*lugar*/, float& mejor, int& indice_punto,
                                                const TPointIG& pantalla, int& indice_tramo, IDCcoord& dc) {
    mejor = -1.0f;
    indice_punto = -1;
    indice_tramo = -1;
    const float tolerancia = Config().tolerancia_seleccion.load();
    TVectorElementosGPS rutas(10, 10, false);
    CollectElementsOfType(rutas, OBJ_RUTA);

    TElementoGPS* resultado = nullptr;
    // Points of every route first, so that a point under the tap wins over a leg of another route.
    for (int r = 0; r < rutas.Count(); ++r) {
        TElementoGPS* e = rutas[r];
        const auto* puntos = dynamic_cast<const TPuntosIntercambio*>(e);
        if (puntos == nullptr || !e->TieneFlag(TElementoGPS::kFlagVisible)) continue;
        const int i = MasCercanoRuta(*puntos, pantalla, mejor, dc);
        if (mejor < tolerancia && i >= 0) {
            resultado = e;
            indice_punto = i;
        }
    }
    if (resultado != nullptr) return resultado;

    mejor = -1.0f;
    const vector2D tap(pantalla.x, pantalla.y);
    for (int r = 0; r < rutas.Count(); ++r) {
        TElementoGPS* e = rutas[r];
        const auto* puntos = dynamic_cast<const TPuntosIntercambio*>(e);
        if (puntos == nullptr || !e->TieneFlag(TElementoGPS::kFlagVisible)) continue;
        TPointIG anterior(0, 0);
        bool hay_anterior = false;
        for (int i = 0; i < puntos->NumPuntosIntercambio(); ++i) {
            TPuntoIntercambio q;
            TPointIG actual;
            const bool ok = puntos->PuntoIntercambio(i, q) && dc.cvar(q.punto, actual);
            if (ok && hay_anterior) {
                const TLine2D tramo(vector2D(anterior.x, anterior.y), vector2D(actual.x, actual.y));
                const float d = float(tramo.Distance(tap, nullptr));
                if (d >= 0.0f && (resultado == nullptr || d < mejor)) {
                    mejor = d;
                    resultado = e;
                    indice_tramo = i - 1;
                }
            }
            anterior = actual;
            hay_anterior = ok;
        }
    }
    // The nearest leg answers whatever its distance: the viewer weighs it against its other picks.
    return resultado;
}

TElementoGPS* TDatos_Orvandal::Busca_Baliza(const TPointIG& pantalla, const TPuntoCoord& /*lugar*/, float& mejor,
                                            IDCcoord& dc) {
    mejor = -1.0f;
    const float tolerancia = Config().tolerancia_seleccion.load();
    TVectorElementosGPS listas(10, 10, false);
    CollectElementsOfType(listas, OBJ_LISTA_BALIZAS);
    for (int l = 0; l < listas.Count(); ++l) {
        TVectorElementosGPS puntos(10, 10, false);
        TObtenHijosParams params;
        params.tipo = OBJ_BALIZA;
        listas[l]->ObtenHijos_Adv(puntos, &params);
        const int i = MasCercano(
            puntos.Count(),
            [&](int k, TPuntoCoord& p) {
                const TPuntoCoord* c = puntos[k]->CoordPtr(-1);
                if (c == nullptr) return false;
                p = *c;
                return true;
            },
            pantalla, mejor, dc);
        if (mejor < tolerancia && i >= 0) return puntos[i];
    }
    // The navigation targets of the mobiles, which belong to no loaded list.
    TVectorElementosGPS objetivos(4, 4, false);
    flota_->ObjetivosMoviles(objetivos);
    for (int k = 0; k < objetivos.Count(); ++k) {
        const TPuntoCoord* c = objetivos[k]->CoordPtr(-1);
        TPointIG en_pantalla;
        if (c != nullptr && dc.cvar(*c, en_pantalla) && DistanciaPixeles(en_pantalla, pantalla) < kPixelesObjetivo)
            return objetivos[k];
    }
    return nullptr;
}

namespace {
TPaisesMapas g_paises_mapas = nullptr;
TDireccionesMapas g_direcciones_mapas = nullptr;
TMarcosMapas g_marcos_mapas = nullptr;
TPintaMarcosMapas g_pinta_marcos_mapas = nullptr;
// The routing map's keyboard as GetCountryMapKeyboard last handed it out (user-interface thread).
std::u16string g_teclado_mapa;
} // namespace

TPaisesMapas SetPaisesMapas(TPaisesMapas funcion) {
    return std::exchange(g_paises_mapas, funcion);
}

TDireccionesMapas SetDireccionesMapas(TDireccionesMapas funcion) {
    return std::exchange(g_direcciones_mapas, funcion);
}

TMarcosMapas SetMarcosMapas(TMarcosMapas funcion) {
    return std::exchange(g_marcos_mapas, funcion);
}

TPintaMarcosMapas SetPintaMarcosMapas(TPintaMarcosMapas funcion) {
    return std::exchange(g_pinta_marcos_mapas, funcion);
}

void TDatos_Orvandal::Pinta_Marcos_Mapas(IDCcoord& dc) {
    if (dc.GetProyeccion() == nullptr || !Config().Pintar_RecuadrosMapas) return;
    if (g_pinta_marcos_mapas != nullptr) g_pinta_marcos_mapas(*indice_, dc);
}

void TDatos_Orvandal::Busca_Marco_Mapa(const TPointIG& pantalla, float& mejor, int& indice, IDCcoord& dc) {
    mejor = -1.0f;
    indice = -1;
    if (!Config().Pintar_RecuadrosMapas) return;
    if (g_marcos_mapas != nullptr) g_marcos_mapas(*indice_, pantalla, mejor, indice, dc);
}

TElementoGPS* TDatos_Orvandal::Coords_a_Geocode(const TPuntoCoord& lugar) {
    try {
        return mapas_->Coords_a_Geocode(lugar);
    } catch (...) {
        // Damaged map data must not end the caller's work: no address.
        Warning_Orvandal(kWarningGeocode, "TDatos_Orvandal::Coords_a_Geocode", 0);
        return nullptr;
    }
}

uint32_t TDatos_Orvandal::GetAdvGeocodingCaps() const {
    uint32_t bits = 0;
    std::u16string teclado;
    if (g_direcciones_mapas != nullptr && g_direcciones_mapas(*mapas_, teclado)) bits |= kGeocodingDirecciones;
    if (relieves_.NumRelieves() > 0) bits |= kGeocodingRelieve;
    return bits;
}

bool TDatos_Orvandal::GetCountryList(std::vector<DString>& lista, int& posicion) {
    TConfig& config = Config();
    DString buscado = config.DefaultCountry.d_str();
    DString alternativo = buscado;
    // The wanted name settled against the routing map's countries; the list is the map index's (UTF-8).
    if (g_paises_mapas != nullptr) g_paises_mapas(*mapas_, lista, buscado, alternativo);
    buscado.ChangeCodepage(TFicheroZVK::kCpUtf8);
    alternativo.ChangeCodepage(TFicheroZVK::kCpUtf8);
    posicion = 0;
    for (int i = 0; i < int(lista.size()); ++i) {
        const DString& n = lista[size_t(i)];
        if ((!buscado.IsEmpty() && n.Strcmpi(buscado.c_str()) == 0) ||
            (!alternativo.IsEmpty() && n.Strcmpi(alternativo.c_str()) == 0))
            posicion = i;
    }
    if (posicion >= int(lista.size())) {
        posicion = -1;
        buscado = "";
    }
    config.DefaultCountry = buscado;
    return !lista.empty();
}

const char16_t* TDatos_Orvandal::GetKeyboard() {
    return IdiomaGPS().GetKeyboard();
}

const char16_t* TDatos_Orvandal::GetCountryMapKeyboard() {
    std::u16string teclado;
    if (g_direcciones_mapas != nullptr && g_direcciones_mapas(*mapas_, teclado) && !teclado.empty()) {
        g_teclado_mapa = std::move(teclado);
        return g_teclado_mapa.c_str();
    }
    return TIdiomaDef::GetStaticCountryKeyboard();
}

bool TDatos_Orvandal::IsRightToLeft() const {
    return IdiomaGPS().IsRightToLeft();
}

int TDatos_Orvandal::RelieveEnPunto(const TPuntoCoord& lugar, bool todas, int& indice) {
    indice = lugar.Rellenado() ? relieves_.RelieveEnPunto(lugar, todas) : -1;
    return indice;
}

float TDatos_Orvandal::Altura_DEM(const TPuntoCoord& lugar, bool con_progreso, float defecto, float /*extra*/) {
    if (!lugar.Rellenado()) return defecto;
    return relieves_.AlturaEn(lugar, con_progreso, defecto);
}

bool TDatos_Orvandal::Alturas_Track_DEM(TElementoGPS* elemento, DString& texto, bool marca_modificado) {
    TElementoGPS* track = TrackOfElement(elemento);
    auto* puntos = dynamic_cast<TPuntosIntercambio*>(track);
    if (puntos == nullptr) return false;
    int puestas = 0;
    for (int i = 0; i < puntos->NumPuntosIntercambio(); ++i) {
        TPuntoIntercambio p;
        if (!puntos->PuntoIntercambio(i, p)) continue;
        const float altura = Altura_DEM(p.punto, true, -9999.0f, 0.0f);
        if (altura > kSinAlturaTrack && puntos->PonAltitudIntercambio(i, altura)) ++puestas;
    }
    if (marca_modificado) track->TeModifique(static_cast<TeModifiqueParam>(0));
    track->RecalculateTodo();
    // Language references: the page that shows the text resolves them.
    texto = puestas > 0 ? "{I117}" : "{H1191}";
    return puestas > 0;
}

bool TDatos_Orvandal::Alturas_Balizas_DEM(TElementoGPS* lista) {
    auto* balizas = dynamic_cast<TAccesoBalizas*>(lista);
    if (balizas == nullptr) return true;
    bool cambiada = false;
    for (int i = 0; i < balizas->NumBalizas(); ++i) {
        TDatosBaliza b;
        if (!balizas->LeeBaliza(i, b)) continue;
        const float altura = Altura_DEM(b.punto, false, -9999.0f, 0.0f);
        if (altura > kSinAlturaBaliza && altura != b.altitud) cambiada |= balizas->MueveBaliza(i, b.punto, altura);
    }
    if (cambiada) lista->TeModifique(static_cast<TeModifiqueParam>(0));
    return true;
}

namespace {

// Below the metres of a degree of latitude on the sphere of the great-circle distance (6,371 km: 111,195
// m), with a margin: a difference of latitude times this never exceeds the distance of two points.
constexpr double kMetrosGradoMinimo = 105000.0;

// The points of the collection's lists whose alarm radius plus the margin covers the place, in order:
// the first only when una, else those of every list (todas_listas) or of the first list that has any.
// Answers the first one's distance.
bool EnAlarma(const TListaFicheros& coleccion, const TPuntoCoord& lugar, float margen, bool una, bool todas_listas,
              TVectorElementosGPS& encontradas, float& distancia) {
    if (!lugar.Rellenado()) return false;
    const int antes = encontradas.Count();
    const double latitud = lugar.Latitud();
    for (int l = 0; l < coleccion.Count(); ++l) {
        const auto* lista = dynamic_cast<const TAccesoBalizas*>(coleccion[l]);
        if (lista == nullptr) continue;
        for (int i = 0; i < lista->NumBalizas(); ++i) {
            TPuntoCoord punto;
            uint16_t radio = 0;
            if (!lista->LeeAlarma(i, punto, radio) || radio == 0 || !punto.Rellenado()) continue;
            // The difference of latitude alone puts most points out of reach without the trigonometry.
            const double alcance = double(radio) + double(margen);
            if (std::fabs(punto.Latitud() - latitud) * kMetrosGradoMinimo > alcance) continue;
            const double d = lugar.Distancia(punto, kDistanciaCirculoMaximo);
            if (d < 0.0 || d > double(radio) + double(margen)) continue;
            if (encontradas.Count() == antes) distancia = float(d);
            encontradas.Inserta(lista->ElementoBaliza(i));
            if (una) return true;
        }
        if (encontradas.Count() > antes && !todas_listas) break;
    }
    return encontradas.Count() > antes;
}

} // namespace

TElementoGPS* TDatos_Orvandal::Baliza_Alarma_En(const TPuntoCoord& lugar, float margen, float& distancia) {
    TVectorElementosGPS encontradas(1, 1, false);
    if (Config().PlayRADAR_alert && EnAlarma(*pois_, lugar, margen, true, false, encontradas, distancia))
        return encontradas[0];
    if (TElementoGPS* objetivo = flota_->ObjetivoEnAlarma(lugar, distancia)) return objetivo;
    if (EnAlarma(*balizas_, lugar, margen, true, false, encontradas, distancia)) return encontradas[0];
    return nullptr;
}

bool TDatos_Orvandal::Balizas_Alarma_En(const TPuntoCoord& lugar, float margen, float& distancia,
                                        TVectorElementosGPS& lista) {
    const int antes = lista.Count();
    if (Config().PlayRADAR_alert && EnAlarma(*pois_, lugar, margen, true, false, lista, distancia)) return true;
    float d = 0.0f;
    if (TElementoGPS* objetivo = flota_->ObjetivoEnAlarma(lugar, d)) {
        if (lista.Count() == antes) distancia = d;
        lista.Inserta(objetivo);
    }
    const bool todas = Config().InfoCurrentMultiple;
    if (lista.Count() > antes) {
        float resto = 0.0f;
        EnAlarma(*balizas_, lugar, margen, false, todas, lista, resto);
    } else {
        EnAlarma(*balizas_, lugar, margen, false, todas, lista, distancia);
    }
    return lista.Count() > antes;
}
