// Road search over the loaded maps (see map_set_routing.h).
#include "routing/network/map_set_routing.h"

#include <cmath>
#include <new>

#include "base/program_language.h"
#include "base/progress_monitor.h"
#include "base/time_values.h"
#include "maps/map.h"
#include "model/elements/element_block.h"
#include "model/elements/polyline.h"
#include "routing/network/routing_error.h"
#include "routing/search/path_search.h"
#include "routing/search/route_building.h"
#include "routing/threads/routing_threads.h"
#include "settings/config.h"
#include "tracks/route.h"
#include "tracks/route_legs.h"
#include "vectormaps/vector_map_fast.h"
#include "waypoints/waypoint.h"

namespace {

constexpr int kModoDetalle = 0;             // route points of the path
constexpr int kModoGlobal = 2;              // one plain point per leg
constexpr const char* kTextoBloqueo = "cs"; // the monitor's text while the search waits for the lock

TMapa* ComoMapa(TElementoGPS* e) {
    return dynamic_cast<TMapa*>(e);
}

// Two detailed networks can be searched together when they are one, or both joinable of one family.
bool Unibles(const TRedMapa* a, const TRedMapa* b) {
    if (a == b) return true;
    return a->id_red >= 2 && b->id_red >= 2 && a->id_red < TRouterRedes::kRedes && b->id_red < TRouterRedes::kRedes &&
           a->segundo_valor == b->segundo_valor;
}

// The usable long-distance network of a map's routing data; null when it has none.
TRedMapa* RedLarga(TRedesMapa* redes) {
    TRedMapa* r = redes ? redes->segunda.get() : nullptr;
    return r && r->EsUtilizable() ? r : nullptr;
}

// Moves a route's points and leg shapes from a datum to the configured one.
void RutaADatumConfigurado(TRuta& ruta, int32_t datum) {
    TThreadBlockElem bloque(&ruta, true, "TCjtoCharts::BuscaTramoVectorial");
    for (int k = 0; k < ruta.Count(); ++k) {
        if (TBaliza* b = ruta.At(k)) b->punto.Cambia_Sistema(datum, -1);
        if (TPolilineaCoords* forma = ruta.Forma_Tramo(k))
            for (TPuntoCoord& q : forma->puntos)
                q.Cambia_Sistema(datum, -1);
    }
    ruta.RecalculateTodo();
}

// The road ahead of a start: the points the straight leg asks of the road-following route.
constexpr int kPuntosTramoRecto = 15;
// A route point's proximity radius where nothing is announced.
constexpr float kProximidadInicio = 0.001f;
constexpr double kVuelta = 6.283185307179586; // radians

// The node the road ahead starts from: the snapped node, else the end of the snapped edge that lies more
// nearly along the heading (the far end without one).
int32_t NodoDeSalida(TRouterRedes& router, const TPuntoEnRed& a, float rumbo) {
    const TColocacionRed& col = a.colocacion;
    if (col.nodo >= 0) return col.nodo;
    if (rumbo < 0 || col.pos.desde < 0) return col.pos.hasta >= 0 ? col.pos.hasta : col.pos.desde;
    auto desvio = [&](int32_t nodo) {
        const double d =
            std::remainder(double(a.lugar_red.Rumbo(router.Routing_PuntoNodo(nodo), false)) - double(rumbo), kVuelta);
        return std::abs(d);
    };
    return desvio(col.pos.desde) < desvio(col.pos.hasta) ? col.pos.desde : col.pos.hasta;
}

// The straight leg of a route that leads only ahead of its start (the virtual route of automatic routing):
// the start, then the roads that follow from the start's snapped place along the request's heading, in the
// network's datum.
bool TramoRecto(TRouterMapas& rm, TPeticionRuta& p, const TPuntoEnRed& a, const TPuntoEnRed& b) {
    rm.router.Routing_FijaRedes(0, a.red, b.red);
    TRuta& ruta = *p.ruta;
    bool ok = false;
    {
        TThreadBlockElem bloque(&ruta, true, "TCjtoCharts::BuscaTramoVectorial");
        ruta.VaciaPuntos();
        ruta.SetTramosOnRoad(std::make_unique<TTramosOnRoad>());
        auto* inicio = new TBaliza(&ruta);
        inicio->punto = a.lugar_red;
        inicio->codigo_icono = codigos_ruta::kInicio;
        inicio->SetRadio(kProximidadInicio);
        ruta.Anyade_Punto_Ruta(inicio);
        ruta.Get_Tramos_OnRoad()->Anyade_Tramo(NodoDeSalida(rm.router, a, p.rumbo), -1, 0.0f, 1.0f, 0, -1);
        (*ruta.Get_Tramos_OnRoad())[0]->tiempo = 1.0f;
        TContextoRouting c(&rm.router);
        ok = Routing_CalculaRutaDirecta(c, ruta, kPuntosTramoRecto, p.rumbo, p.monitor);
    }
    rm.router.Routing_LiberaCeldas();
    ruta.Limpia_Tabla_Aux();
    if (!ok && p.mensaje.IsEmpty()) p.mensaje = textos_ruta::SinRuta(textos_ruta::kSinCamino);
    return ok;
}

// The search's statistics, kept by the route's on-road legs (the route's fields 1209-1221): the nodes
// visited by the detailed and the coarse search (thousands), the whole time, the retried passes, and the
// phases' times (seconds).
void GuardaEstadisticas(TTramosOnRoad& t, const TPeticionRuta& p, int32_t nodos_global, uint32_t ms) {
    constexpr float kMilesimas = 0.001f;
    t.tiempos_calculo[0] = float(p.iteraciones) * kMilesimas;
    t.tiempos_calculo[1] = float(nodos_global) * kMilesimas;
    t.tiempos_calculo[2] = float(ms) * kMilesimas;
    t.reintentos[0] = p.pasadas;
    t.reintentos[1] = 0; // a search is retried whole, never in part
    t.tiempos_red0[0] = float(p.ms_busqueda) * kMilesimas;
    t.tiempos_red0[1] = float(p.ms_antes) * kMilesimas;
    t.tiempos_red0[2] = float(p.ms_reconstruccion) * kMilesimas;
    t.tiempos_red0[3] = float(p.ms_puntos) * kMilesimas;
    t.tiempos_red0[4] = float(p.ms_detalle) * kMilesimas;
    t.nodos_visitados = p.iteraciones;
}

// The maps in use that have a usable network and cover the place.
bool HayRedEnPunto(TCjtoCharts& mapas, const TPuntoCoord& lugar) {
    for (TElementoGPS* e : mapas.EnUso()) {
        TMapa* m = ComoMapa(e);
        if (m && m->vectorial && m->vectorial->TieneRedUtilizable() && m->Cubre_Punto(lugar, 0)) return true;
    }
    return false;
}

// The length of a route's legs along their shapes (straight where a leg has none), metres.
double LongitudRuta(const TRuta& ruta) {
    double metros = 0;
    for (int k = 0; k + 1 < ruta.Count(); ++k) {
        if (TPolilineaCoords* forma = ruta.Forma_Tramo(k))
            metros += forma->Calcula_Longitud(false);
        else
            metros += ruta.At(k)->punto.Distancia(ruta.At(k + 1)->punto, 1);
    }
    return metros;
}

} // namespace

// ---- The router of the set

void TRouterMapas::Mapa_Quitado(TElementoGPS*) {
    // The set holds the lock: nothing searches while the router forgets the networks it kept.
    router.Routing_RecogeRedes();
}

int32_t TRouterMapas::NumMapasEnUso() {
    return int32_t(mapas.EnUso().size());
}

TRedesMapa* TRouterMapas::RedesMapaEnUso(int32_t i) {
    const auto& en_uso = mapas.EnUso();
    return i >= 0 && size_t(i) < en_uso.size() ? RedesDeMapa(en_uso[size_t(i)]) : nullptr;
}

TRedesMapa* TRouterMapas::CargaMapaDeRed(int32_t id_red, int32_t segundo) {
    // Only loaded maps: opening a map here would take the set's lists while a search holds the lock.
    for (int i = 0; i < mapas.NumMapas(); ++i) {
        TRedesMapa* redes = RedesDeMapa(mapas.Mapa(i));
        TRedMapa* r = redes ? redes->Red(0) : nullptr;
        if (r && r->id_red == id_red && r->segundo_valor == segundo && r->EsUtilizable()) return redes;
    }
    return nullptr;
}

TRedesMapa* RedesDeMapa(TElementoGPS* mapa) {
    TMapa* m = ComoMapa(mapa);
    auto* v = m ? dynamic_cast<TMapaVectorialFast*>(m->vectorial.get()) : nullptr;
    return v && v->red_utilizable ? dynamic_cast<TRedesMapa*>(v->redes.get()) : nullptr;
}

TRouterMapas* RouterDeMapas(TCjtoCharts& mapas) {
    return dynamic_cast<TRouterMapas*>(mapas.RoutingMapas());
}

// ---- Snapping

bool SituaEnRedMapa(TElementoGPS* mapa, const TPuntoCoord& lugar, double& radio, bool acepta_nodo, TPuntoEnRed& r,
                    bool* cerrada) {
    TRedesMapa* redes = RedesDeMapa(mapa);
    TRedMapa* red = redes ? redes->Red(0) : nullptr;
    if (!red || !red->EsUtilizable() || !lugar.Rellenado() || !lugar.En_Rango() || !(radio > 0)) return false;
    TPuntoCoord q = lugar;
    if (red->datum_actual != Config().Datum.GetValor()) q.Cambia_Sistema(-1, red->datum_actual);
    float limite = float(radio * radio);
    TColocacionRed col;
    const bool solo_transitables = !(Config().Params_Shortest_Route.GetValor() & kOpcionVelocidadCero);
    if (!red->Engancha(q, limite, acepta_nodo, col.nodo, col.pos, solo_transitables)) {
        if (cerrada && solo_transitables) {
            float todo = float(radio * radio);
            TColocacionRed otra;
            if (red->Engancha(q, todo, acepta_nodo, otra.nodo, otra.pos, false)) *cerrada = true;
        }
        return false;
    }
    r.redes = redes;
    r.red = red;
    r.distancia = std::sqrt(std::max(0.0f, limite));
    r.lugar_red = q;
    r.colocacion = col;
    r.datum_configurado = red->datum_actual == Config().Datum.GetValor() ? 1 : 0;
    radio = r.distancia;
    return true;
}

bool SituaEnRed(TCjtoCharts& mapas, const TPuntoCoord& lugar, double radio, bool acepta_nodo, TPuntoEnRed& r,
                bool* cerrada) {
    bool situado = false, en_cerrada = false;
    try {
        for (TElementoGPS* e : mapas.EnUso()) {
            TMapa* m = ComoMapa(e);
            if (!m || !m->Cubre_Punto(lugar, 0)) continue;
            double d = radio;
            TPuntoEnRed intento;
            if (!SituaEnRedMapa(m, lugar, d, acepta_nodo, intento, &en_cerrada)) continue;
            r = intento;
            situado = true;
            radio = kFactorMapaInferior * d;
        }
    } catch (const TXErrorRouting&) {
        // A damaged network snaps nothing; an earlier map's snap stands.
    }
    if (cerrada) *cerrada = !situado && en_cerrada;
    return situado;
}

void AbreMapasRedEnPunto(TCjtoCharts& mapas, const TPuntoCoord& lugar) {
    if (!lugar.Rellenado() || !lugar.En_Rango() || HayRedEnPunto(mapas, lugar)) return;
    TIndiceMapas* indice = mapas.Indice();
    if (!indice) return;
    std::vector<std::shared_ptr<TChartIndex>> lista;
    indice->MapasEnPunto(lugar, lista, false, nullptr, false, {});
    for (const auto& entrada : lista) {
        const TStringNomFitx fichero = entrada->Nombre();
        if (mapas.BuscaMapaCargado(&fichero)) continue;
        mapas.AbreFicheroMapa(fichero, nullptr);
        if (HayRedEnPunto(mapas, lugar)) return;
    }
}

// ---- One leg

std::unique_ptr<TRuta> BuscaRutaGlobal(TRouterMapas& rm, TPeticionRuta& p, TRedMapa* inicio, TRedMapa* fin,
                                       int32_t& nodos) {
    nodos = 0;
    auto ruta = std::unique_ptr<TRuta>(new (std::nothrow) TRuta());
    if (!ruta) return nullptr;
    TPeticionRuta g;
    g.inicio = p.inicio;
    g.fin = p.fin;
    g.monitor = p.monitor;
    g.rumbo = -1.0f; // a coarse route follows no heading
    g.ruta = ruta.get();
    rm.router.Routing_FijaRedes(1, inicio, fin);
    bool ok = false;
    {
        TBusquedaRuta busqueda(&rm.router);
        ok = Routing_CalculaRuta(busqueda, g, kRadioSituaRed * kRadioSituaRed, nullptr, kModoGlobal, false);
        nodos = g.iteraciones;
    }
    rm.router.Routing_LiberaCeldas();
    if (!ok || ruta->Count() < 1) {
        p.mensaje = g.mensaje;
        return nullptr;
    }
    return ruta;
}

bool BuscaTramoVectorial(TCjtoCharts& mapas, TPeticionRuta& p) {
    TRouterMapas* rm = RouterDeMapas(mapas);
    if (!rm) {
        p.mensaje = textos_ruta::kSinRouter;
        return false;
    }
    const bool solo_global = p.ruta == nullptr;
    const uint32_t t0 = GetTickCountAdv();
    // Maps from the index are opened first: opening adds to the set, which takes the routing lock.
    AbreMapasRedEnPunto(mapas, p.inicio);
    AbreMapasRedEnPunto(mapas, p.fin);

    if (p.monitor) p.monitor->texto = kTextoBloqueo;
    TCriticalSectionZVKEntra entra(&rm->Bloqueo());
    if (p.monitor) p.monitor->texto = "";
    struct TLibera {
        TRouterMapas& rm;
        ~TLibera() { rm.router.Routing_LiberaCeldas(); }
    } libera{*rm};

    // Both points are snapped before either answer is looked at.
    TPuntoEnRed a, b;
    bool cerrada_a = false, cerrada_b = false;
    const bool en_red_a = SituaEnRed(mapas, p.inicio, kRadioSituaRed, false, a, &cerrada_a);
    const bool en_red_b = SituaEnRed(mapas, p.fin, kRadioSituaRed, false, b, &cerrada_b);
    if (!en_red_a) {
        p.mensaje =
            cerrada_a ? textos_ruta::SinRuta(textos_ruta::kInicioCerrado) : textos_ruta::Texto("MovingMap", 170);
        return false;
    }
    if (!en_red_b) {
        p.mensaje = cerrada_b ? textos_ruta::SinRuta(textos_ruta::kFinCerrado) : textos_ruta::Texto("MovingMap", 169);
        return false;
    }
    if (!Unibles(a.red, b.red)) {
        p.mensaje = textos_ruta::Texto("MovingMap", textos_ruta::kRedesNoUnibles);
        return false;
    }
    if (Config().Params_Shortest_Route.GetValor() & kParamsSinRumbo) p.rumbo = -1.0f;

    if (!solo_global && Hacia_Primer_Punto(*p.ruta)) {
        const bool recto = TramoRecto(*rm, p, a, b);
        if (recto && a.datum_configurado == 0) RutaADatumConfigurado(*p.ruta, a.red->datum_actual);
        return recto;
    }

    const double distancia = p.inicio.Distancia(p.fin, 1);
    std::unique_ptr<TRuta> global;
    int32_t nodos_global = 0;
    if (solo_global || distancia > kDistanciaRutaGlobal) {
        TRedMapa* la = RedLarga(a.redes);
        TRedMapa* lb = RedLarga(b.redes);
        if (la && lb && Unibles(la, lb)) {
            global = BuscaRutaGlobal(*rm, p, la, lb, nodos_global);
            if (!global) return false;
            // A coarse route of one point guides nothing.
            if (global->Count() == 1) global.reset();
            if (solo_global) {
                p.ruta = global.release();
                return true;
            }
        } else if (solo_global) {
            // Without long-distance networks there is no coarse route to give, and no route to build
            // the detailed one into.
            p.mensaje = textos_ruta::kSinRedLarga;
            return false;
        }
    }

    rm->router.Routing_FijaRedes(0, a.red, b.red);
    TBusquedaRuta busqueda(&rm->router);
    p.inicio_red = a.lugar_red;
    p.fin_red = b.lugar_red;
    p.col_inicio = a.colocacion;
    p.col_fin = b.colocacion;
    const bool ok =
        Routing_CalculaRuta(busqueda, p, kRadioSituaRed * kRadioSituaRed, global.get(), kModoDetalle, false);
    if (ok && p.ruta != nullptr)
        if (TTramosOnRoad* t = p.ruta->Get_Tramos_OnRoad())
            GuardaEstadisticas(*t, p, nodos_global, GetTickCountAdv() - t0);
    // The route was built from the network's nodes and roads, in the network's datum.
    if (ok && a.datum_configurado == 0 && p.ruta != nullptr) RutaADatumConfigurado(*p.ruta, a.red->datum_actual);
    return ok;
}

// ---- Route points

bool BuscaRutaPuntos(TCjtoCharts& mapas, TPuntosRuta& r, const TPuntoCoord& primero, float rumbo,
                     TMonitorProc* monitor) {
    for (int32_t i = std::max(0, r.primero); i < int32_t(r.puntos.size()); ++i) {
        TPeticionRuta p;
        p.inicio = i == r.primero ? primero : r.puntos[size_t(i - 1)].punto;
        p.fin = r.puntos[size_t(i)].punto;
        p.rumbo = rumbo;
        p.monitor = monitor;
        p.codigo_fin = i < r.division ? kTramoAntesDivision : kTramoTrasDivision;
        const bool ok = BuscaTramoVectorial(mapas, p);
        std::unique_ptr<TRuta> tramo(p.ruta);
        TPuntosRuta::TPunto& punto = r.puntos[size_t(i)];
        if (!ok) {
            punto.tiempo = -2;
            return false;
        }
        double metros = 0, segundos = 0;
        if (TTramosOnRoad* t = tramo ? tramo->Get_Tramos_OnRoad() : nullptr) {
            metros = t->Distancia_Total();
            segundos = t->Tiempo_Total();
        } else if (tramo) {
            // A leg on one road edge (or straight off the roads) is a line without on-road legs.
            metros = LongitudRuta(*tramo);
        }
        const TPuntosRuta::TPunto* previo = i > 0 ? &r.puntos[size_t(i - 1)] : nullptr;
        punto.distancia = (previo ? previo->distancia : 0.0) + metros;
        punto.tiempo = (previo ? previo->tiempo : 0) + int32_t(std::lround(segundos));
    }
    return true;
}

void Routing_ActualizaRedes(TCjtoCharts& mapas) {
    TRouterMapas* rm = RouterDeMapas(mapas);
    if (!rm) return;
    TCriticalSectionZVKEntra entra(&rm->Bloqueo());
    rm->router.Routing_RecogeRedes();
    rm->router.Routing_LiberaCeldas();
}
