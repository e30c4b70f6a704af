// Route building from a found path, the direct route and follow-the-road (route_building.h).
#include "routing/search/route_building.h"

#include <cmath>
#include <memory>

#include "base/progress_monitor.h"
#include "base/time_values.h"
#include "graphics/vector_math.h"
#include "model/elements/polyline.h"
#include "routing/guidance/route_detail.h"
#include "routing/network/node_records.h"
#include "routing/search/path_search.h"
#include "settings/config.h"
#include "tracks/route.h"
#include "tracks/route_alternatives.h"
#include "waypoints/waypoint.h"

namespace {

// Radius for end points, off-road points and plain points; the path points of
// Routing_PuntosDeCamino get 0 instead.
constexpr float kProximidad = 0.001f;
constexpr uint32_t kAtributoRuta = 4;
constexpr int32_t kModoPuntosSimples = 2;
constexpr float kMetrosRumboFinal = 20.0f; // a followed road's bearing is taken over its last 20 m

// Builds a point tied to the route but does not insert it. It returns a raw pointer, so the caller
// has to hand it to that same route at once, as all callers here do.
TBaliza* NuevoPunto(TRuta& ruta, const TPuntoCoord& punto, const DString& nombre, int16_t codigo, float proximidad) {
    auto* b = new TBaliza(&ruta);
    b->punto = punto;
    b->SetSubString(TBaliza::kNombre, nombre.c_str());
    b->codigo_icono = codigo;
    b->SetRadio(proximidad);
    return b;
}

// Puts in a leg without a road node (-1) to stand for an off-road stretch, which keeps the leg
// list in step with the route points. Speed and time are 1, not 0, and the list's total distance
// is set to -1 because the legs have changed.
void AnyadeTramoVacio(TTramosOnRoad& t, int indice) {
    auto* r = new TPuntRutaOnRoad();
    r->nodo = -1;
    r->siguiente = -1;
    r->distancia = 0.0f;
    r->velocidad = 1.0f;
    r->tiempo = 1.0f;
    t.Inserta(r, indice);
    t.distancia_total = -1.0;
}

} // namespace

// The option is read once here, so a later change of the setting does not reach a context that
// already exists.
TContextoRouting::TContextoRouting(TRouterRedes* router)
    : router(router), opciones(Config().Params_Shortest_Route.GetValor()) {}

void Routing_RutaDirecta(TContextoRouting&, const TPuntoCoord& inicio, const TPuntoCoord& fin, TRuta& ruta) {
    ruta.Vacia();
    TBaliza* a = NuevoPunto(ruta, inicio, textos_ruta::Texto("OLC", 21), TBaliza::kIconoWaypoint, kProximidad);
    TBaliza* b = NuevoPunto(ruta, fin, textos_ruta::Texto("MovingMap", 191), TBaliza::kIconoWaypoint, kProximidad);
    ruta.Inserta(a, -1, true);
    ruta.Inserta(b, -1, true);
}

// An index outside the route leaves it untouched, so callers need not check first. The leg is
// stored under a, the point it leaves.
void Routing_TramoRecto(TRuta& ruta, int a, int b) {
    if (b < 0 || b >= ruta.Count() || a < 0 || a >= ruta.Count()) return;
    auto poli = std::make_unique<TPolilineaCoords>();
    poli->puntos = {ruta.At(a)->punto, ruta.At(b)->punto};
    ruta.SetTramoOnRoad(a, std::move(poli), false);
}

// Walks the leg list and adds one route point per road node, then wraps the path in an extra point
// and an empty leg at each end that lies off the road. A stop by the monitor returns false before
// construida is set, and the points added so far stay in the route.
bool Routing_PuntosDeCamino(TContextoRouting& c, TPeticionRuta& p) {
    TRuta& ruta = *p.ruta;
    TTramosOnRoad* tramos = ruta.Get_Tramos_OnRoad();
    if (!tramos) return false;
    // The route is built in the networks' datum, as the snapped points are; the search over the loaded maps
    // moves it to the configured datum afterwards.
    const TPuntoCoord& inicio = p.inicio_red.Rellenado() ? p.inicio_red : p.inicio;
    const TPuntoCoord& fin = p.fin_red.Rellenado() ? p.fin_red : p.fin;
    // An end counts as off-road only when it lies farther from its snapped position than the
    // limit: with the default of 40 m, 55 m adds an extra point and exactly 40 m does not.
    const bool fuera_inicio = inicio.Distancia(p.enganche_inicio, 1) > p.distancia_fuera;
    const bool fuera_fin = fin.Distancia(p.enganche_fin, 1) > p.distancia_fuera;
    const DString nombre_inicio = textos_ruta::Texto(fuera_inicio ? "MovingMap" : "OLC", fuera_inicio ? 211 : 21);
    const DString nombre_fin = textos_ruta::Texto("MovingMap", fuera_fin ? 214 : 191);
    // The request's end code, 402 without one. A code field that reads negative is no code but a point's
    // display attributes taken for one: it would leave the end without its symbol and its arrival.
    const int16_t pedido = int16_t(p.codigo_fin);
    // The request's code is cut to 16 bits before the test: 0 gives 402, 65535 becomes -1 and also
    // gives 402, while 402 or another positive code passes through.
    const int16_t codigo_fin = pedido > 0 ? pedido : int16_t(codigos_ruta::kFin);
    // The user's own start must go in before the path points, so that it becomes point 0 and the
    // first road node point 1.
    if (fuera_inicio) {
        ruta.Anyade_Punto_Ruta(NuevoPunto(ruta, inicio, DString("Start"), codigos_ruta::kInicio, kProximidad));
        p.inicio_fuera = true;
    }
    const int n = tramos->Count();
    TMonitorProc::Start(p.monitor, n);
    for (int i = 0; i < n; ++i) {
        if (p.monitor && !p.monitor->Incre(1)) return false;
        TPuntRutaOnRoad* t = (*tramos)[i];
        DString nombre;
        int16_t codigo = codigos_ruta::kPunto;
        // The start is tested first, so a path of a single leg gets the start's name and code.
        if (i == 0) {
            nombre = nombre_inicio;
            codigo = fuera_inicio ? codigos_ruta::kEntraRed : codigos_ruta::kInicio;
        } else if (i == n - 1) {
            nombre = nombre_fin;
            // With an off-road end the last road node only marks where the road is left; the
            // arrival code goes to the extra point added after the loop.
            codigo = fuera_fin ? codigos_ruta::kSaleRed : codigo_fin;
        }
        TBaliza* b = NuevoPunto(ruta, c.router->Routing_PuntoNodo(t->nodo), nombre, codigo, 0.0f);
        b->SetByteBajo(0);
        b->PonBit(kAtributoRuta, true);
        ruta.Anyade_Punto_Ruta(b);
        // Links each leg back to the node of the leg before it. This has to happen before empty
        // legs are inserted, whose node is -1.
        if (i > 0) t->enlace = (*tramos)[i - 1]->nodo;
    }
    p.construida = true;
    p.inicio_fuera = false;
    p.fin_fuera = false;
    if (fuera_inicio) {
        // The leg goes in first, because the route already has its extra point in front: only then
        // is leg 0 the stretch from point 0 to point 1 that receives the straight line.
        AnyadeTramoVacio(*tramos, 0);
        Routing_TramoRecto(ruta, 0, 1);
        p.inicio_fuera = true;
    }
    if (fuera_fin) {
        ruta.Anyade_Punto_Ruta(NuevoPunto(ruta, fin, textos_ruta::Texto("MovingMap", 191), codigo_fin, kProximidad));
        p.fin_fuera = true;
        // The straight line belongs to the leg leaving the last road node, hence Count() - 2. With
        // five road nodes and both ends off-road there are seven points and seven legs, and the
        // straight lines lie on legs 0 and 5.
        AnyadeTramoVacio(*tramos, -1);
        Routing_TramoRecto(ruta, ruta.Count() - 2, ruta.Count() - 1);
    }
    return true;
}

// Last step after a path is found: it turns the leg list into points and, except in the simple
// mode, details the first legs. False means there is no leg list or the monitor stopped the point
// building.
bool Routing_TerminaRuta(TContextoRouting& c, TPeticionRuta& p, int modo) {
    TRuta& ruta = *p.ruta;
    TTramosOnRoad* tramos = ruta.Get_Tramos_OnRoad();
    if (!tramos) return false;
    const uint32_t t0 = GetTickCountAdv();
    if (modo == kModoPuntosSimples) {
        for (int i = 0; i < tramos->Count(); ++i)
            ruta.Anyade_Punto_Ruta(NuevoPunto(ruta, c.router->Routing_PuntoNodo((*tramos)[i]->nodo), DString(),
                                              codigos_ruta::kPunto, kProximidad));
        p.ms_puntos = GetTickCountAdv() - t0;
        return true;
    }
    if (!Routing_PuntosDeCamino(c, p)) return false;
    const uint32_t t1 = GetTickCountAdv();
    p.ms_puntos = t1 - t0;
    // The first legs get their road geometry, names and manoeuvres now; the detail thread does the rest.
    const int puntos = ruta.Count();
    // Detail stops at tramos_detalle only if that leaves legs over. With 20 wanted, a route of 50
    // points is detailed up to 20; one of 15 points up to 14, its full count of legs. Zero or less
    // also means the whole route.
    int limite = p.tramos_detalle >= 1 && p.tramos_detalle <= puntos - 2 ? p.tramos_detalle : puntos - 1;
    const uint32_t t2 = GetTickCountAdv();
    p.ms_hasta_detalle = t2 - t1;
    Routing_CalculaRutaDetallada(c, ruta, limite, p.monitor);
    p.ms_detalle = GetTickCountAdv() - t2;
    return true;
}

// Works in two passes: the first copies what it needs of each link, the second reads geometry and
// far nodes and builds the alternatives. A node that cannot be read leaves the list emptied.
void Routing_Alternativas(TRouterRedes& router, int32_t nodo, TAlternativasRuta& lista, bool todos) {
    lista.Vacia();
    TVistaNodo v;
    if (!router.Routing_LeeNodo(nodo, v)) return;
    lista.nodo = router.Routing_PuntoNodo(nodo);
    lista.enlaces = v.num_enlaces;
    // Copy the links first: reading the far nodes may release this node's cell.
    struct TEnlace {
        float velocidad;
        bool externo;
        int32_t lejano;
        int32_t id_tramo;
        int64_t metros;
    };
    std::vector<TEnlace> enlaces;
    for (int32_t l = 0; l < v.num_enlaces; ++l) {
        const uint8_t* t = red::Tramo(v.tramos, red::IndiceTramo(v.nodo, l));
        enlaces.push_back({float(red::VelocidadEfectiva(v.nodo, l, v.tramos, v.sobre)), red::Externo(v.nodo, l),
                           router.Routing_VecinoEnlace(v, l), red::IdTramo(t), red::Longitud(t)});
    }
    // Without a network no alternative results, since the geometry test below drops every link.
    TRedMapa* red_nodo = v.red;
    const double factor = red_nodo ? red_nodo->factor_velocidad : TRedMapa::kFactorVelocidad;
    for (size_t l = 0; l < enlaces.size(); ++l) {
        const TEnlace& e = enlaces[l];
        // The sign is ignored here: a speed of -30 counts as drivable, 0.3 does not.
        const bool transitable = e.velocidad > 0.5f || e.velocidad < -0.5f;
        if (e.externo) {
            // Leaves in enlaces the number of non-external links, including those skipped below as
            // undrivable or without geometry.
            --lista.enlaces;
            continue;
        }
        if (!transitable && !todos) continue;
        auto alt = std::make_unique<TAlternativaRuta>();
        const TPuntoCoord a = lista.nodo, b = router.Routing_PuntoNodo(e.lejano);
        int32_t id = e.id_tramo;
        if (!red_nodo || !red_nodo->GeometriaTramo(id, -1.0, a, b, alt->polilinea) || alt->polilinea.puntos.empty())
            continue;
        DString nombre;
        alt->polilinea.Nom__Elemento(nombre);
        const double km = double(e.metros) / 1000.0;
        DString texto;
        // Short links get more decimals: 85 m reads 0.085 Km, 850 m reads 0.85 Km. The leading
        // number is the link's position at the node, so skipped links leave gaps in the numbering.
        if (km < 0.1)
            texto.Dsprintf("%d: (%.3f Km) %s  (%.0fKm/h)", int(l) + 1, km, nombre.c_str(),
                           double(e.velocidad) * factor * 3.6);
        else if (km < 1.0)
            texto.Dsprintf("%d: (%.2f Km) %s  (%.0fKm/h)", int(l) + 1, km, nombre.c_str(),
                           double(e.velocidad) * factor * 3.6);
        else
            texto.Dsprintf("%d: (%g Km) %s  (%.0fKm/h)", int(l) + 1, km, nombre.c_str(),
                           double(e.velocidad) * factor * 3.6);
        alt->etiqueta = texto;
        alt->texto2 = nombre;
        alt->extremo = b;
        // Moves the line's ends exactly onto the two nodes, so that consecutive legs meet. A line
        // of one point is left alone, as both ends would be the same element.
        if (alt->polilinea.puntos.size() > 1) {
            alt->polilinea.puntos.front() = a;
            alt->polilinea.puntos.back() = b;
        }
        // The far node's index; Routing_SigueCarretera makes it the node of the next leg.
        alt->entero = e.lejano;
        alt->valor = int32_t(e.velocidad);
        lista.alternativas.Inserta(alt.release());
    }
}

// Keeps the last road that lies ahead and, separately, the last one that also carries the given
// name. An empty name on either side never counts as a match.
int Routing_EligeCarretera(TContextoRouting&, TAlternativasRuta& lista, float rumbo, const DString& nombre) {
    int preferida = -1, ultima = -1;
    for (int i = 0; i < lista.alternativas.Count(); ++i) {
        TAlternativaRuta* a = lista.alternativas[i];
        if (!a || a->polilinea.puntos.size() < 2) continue;
        const float r = a->polilinea.puntos[0].Rumbo(a->polilinea.puntos[1], false);
        // The difference is brought into -pi to pi before comparing: bearings 6.2 and 0.1 differ
        // by 6.1, which becomes about -0.18, so the road is ahead.
        double d = double(r) - double(rumbo);
        while (d > kPi)
            d -= 2 * kPi;
        while (d < -kPi)
            d += 2 * kPi;
        // Written as a negated test so that a difference that is not a number is rejected too. A
        // road at exactly 90 degrees is also left out.
        if (rumbo >= 0 && !(std::fabs(d) < kPi / 2)) continue;
        if (nombre.strlen() > 0 && a->texto2.strlen() > 0 && a->texto2 == nombre) preferida = i;
        ultima = i;
    }
    if (preferida >= 0) return preferida;
    if (ultima >= 0) return ultima;
    return lista.alternativas.Count() > 0 ? 0 : -1;
}

// Each pass reads the node of leg i, picks a road there and appends its far node as a new leg. For
// a route that starts with one leg, that is the leg the next pass reads.
bool Routing_SigueCarretera(TContextoRouting& c, TRuta& ruta, int& puntos, float rumbo, TMonitorProc* monitor) {
    TCriticalSectionZVKEntra bloqueo(&c.router->Bloqueo(), false);
    if (!bloqueo.TryEntra()) return false;
    c.router->Routing_RecogeRedes();
    TTramosOnRoad* tramos = ruta.Get_Tramos_OnRoad();
    if (!tramos || tramos->Count() < 1) return false;
    const int32_t minimo = Config().OnRoadVirtualRouteDist_p.GetValor();
    double acumulada = 0.0;
    DString nombre;
    for (int i = 0;; ++i) {
        // Both conditions must hold. With 3 points and 500 m asked for and links of 100 m, five
        // links are laid.
        if (i >= puntos && acumulada >= double(minimo)) break;
        if (TMonitorProc::HayStop(monitor)) return false;
        if (i >= tramos->Count()) break;
        TAlternativasRuta lista;
        Routing_Alternativas(*c.router, (*tramos)[i]->nodo, lista, false);
        const int k = Routing_EligeCarretera(c, lista, rumbo, nombre);
        if (k < 0) break;
        TAlternativaRuta* alt = lista.alternativas[k];
        // Needed only when the route lacks the leg's starting point, as on the first pass over an
        // empty route; otherwise the previous pass has added it.
        if (ruta.Count() <= i) ruta.Anyade_Punto_Ruta(NuevoPunto(ruta, lista.nodo, DString(), 0, kProximidad));
        ruta.Anyade_Punto_Ruta(NuevoPunto(ruta, alt->extremo, DString(), codigos_ruta::kNinguno, kProximidad));
        auto poli = std::make_unique<TPolilineaCoords>();
        poli->Copia(alt->polilinea);
        // Length and final bearing must be read before the line is moved into the route, which
        // leaves poli null.
        const float longitud = poli->Calcula_Longitud(false);
        const float rumbo_final = poli->Rumbo_Extremo(true, kMetrosRumboFinal);
        ruta.SetTramoOnRoad(i, std::move(poli), false);
        if (TBaliza* b = ruta.At(i); b && b->GetSubString(TBaliza::kNombre).strlen() == 0)
            b->SetSubString(TBaliza::kNombre, alt->texto2.c_str());
        tramos->Anyade_Tramo(alt->entero, -1, longitud, 1.0f, 0, -1);
        (*tramos)[tramos->Count() - 1]->tiempo = 1.0f;
        acumulada += longitud;
        rumbo = rumbo_final;
        nombre = alt->texto2;
    }
    if (ruta.Count() > 0) ruta.At(ruta.Count() - 1)->codigo_icono = codigos_ruta::kFin;
    tramos->Compacta_Tramos(false);
    return true;
}

// Compares point counts because Routing_SigueCarretera also returns true when it found no road to
// lay.
bool Routing_CalculaRutaDirecta(TContextoRouting& c, TRuta& ruta, int puntos, float rumbo, TMonitorProc* monitor) {
    const int antes = ruta.Count();
    return Routing_SigueCarretera(c, ruta, puntos, rumbo, monitor) && ruta.Count() > antes;
}
