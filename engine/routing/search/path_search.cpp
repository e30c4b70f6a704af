// The route calculation: placing the request's points, the same-edge shortcut, the virtual nodes and
// the sequence of passes (path_search.h). Failures become the request's message, never an exception.
#include "routing/search/path_search.h"

#include <new>

#include "base/program_language.h"
#include "base/progress_monitor.h"
#include "base/time_values.h"
#include "model/elements/polyline.h"
#include "routing/network/routing_error.h"
#include "routing/search/route_building.h"
#include "settings/config.h"
#include "tracks/route.h"
#include "tracks/track_categories.h"

namespace {

// Turns a route request into a route, or into a message that says why there is none.
// Routing_CalculaRuta snaps both points to a network, builds a corridor when a guide route is
// given, and settles for a straight line when the roads lie too far off. Otherwise Calcula_Camino
// handles two points on one edge itself or hands over to Pasadas, which loosens the search rules
// from pass to pass. The TBusquedaRuta object carries the corridor, its zone, the speed limits and
// the extra option bits that Busca reads, so they must be set before a pass starts.
constexpr float kFactorEstrecho = 1.39f;
// With ends 200 km apart the ellipse bound is about 288 km at 1.39 and 410 km at 2.0. The pass
// also tells narrow from wide by these factors (below 1.9, and below 1.4 for the nearest-distance
// cut), so new values must stay on their side of both limits.
constexpr float kFactorAncho = 2.0f;
constexpr float kAnchoCorredor = 1e-4f;      // degrees, the first passes
constexpr float kAnchoCorredorAncho = 0.01f; // degrees, the last pass
constexpr float kPosicionesIguales = 0.9f;   // two positions on one edge closer than this: no geometry

struct TTextoDefecto {
    const char* seccion;
    int numero;
    const char* texto;
};
// English texts for a program without its language file.
constexpr TTextoDefecto kTextos[] = {
    {"MovingMap", 129, "No route found"},
    {"MovingMap", 169, "The destination is not near a road"},
    {"MovingMap", 170, "The start is not near a road"},
    {"MovingMap", 191, "Destination"},
    {"MovingMap", 196, "The start and the destination lie on road networks that cannot be joined"},
    {"MovingMap", 211, "Road start"},
    {"MovingMap", 214, "Road end"},
    {"OLC", 21, "Start"},
};

// Only kFicheroMapa gives the map text; every other code gives the memory one.
void MensajeRouting(const TXErrorRouting& e, DString& mensaje) {
    mensaje = e.codigo == TXErrorRouting::kFicheroMapa ? textos_ruta::kErrorMapa : textos_ruta::kErrorMemoria;
}

} // namespace

DString textos_ruta::SinRuta(const char* motivo) {
    DString t = Texto("MovingMap", 129);
    t << ": " << motivo;
    return t;
}

// The language file wins, then the English table; a text found in neither comes back empty, so a
// new number used here needs a row in kTextos.
DString textos_ruta::Texto(const char* seccion, int numero) {
    if (const char* t = Texto_Idioma_Seccion(seccion, numero)) return DString(t);
    for (const TTextoDefecto& d : kTextos)
        if (d.numero == numero && DString(d.seccion) == seccion) return DString(d.texto);
    return DString();
}

bool ProfileActivity_EnGrupo(int32_t a) {
    return (a >= 4 && a <= 9) || a == 25;
}

// The end network falls back to the default one. A null router leaves both networks null, and
// placing a point on a null network fails.
TBusquedaRuta::TBusquedaRuta(TRouterRedes* router)
    : router(router), red_inicio(router ? router->RedDefecto() : nullptr),
      red_fin(router ? (router->RedFin() ? router->RedFin() : router->RedDefecto()) : nullptr) {}

TBusquedaRuta::~TBusquedaRuta() = default;

// 100 km/h gives 27.8 m/s, which caps the leg speeds, and speed code 20, as a code stands for 5
// km/h. At 4 km/h the division gives 0, and a cap of 0 would make the filter drop ordinary links,
// hence the minimum of 1.
void TBusquedaRuta::FijaActividad() {
    const int32_t kmh = Velocidad_Actividad(Config().ProfileActivity.GetValor());
    velocidad_actividad = float(kmh) * (1.0f / 3.6f);
    tope_velocidad = std::max(1, kmh / 5);
}

// Busca also calls this once it reaches the destination, before the path is rebuilt, so the
// rebuild must not touch the corridor or the zone. A second call does nothing more.
void TBusquedaRuta::LiberaCorredor() {
    if (zona) zona->Libera();
    zona.reset();
    corredor.reset();
}

bool TBusquedaRuta::Pasadas(TPeticionRuta& p, int32_t a, int32_t b, int modo) {
    const uint32_t t_antes = GetTickCountAdv();
    float coste = 0;
    int32_t iteraciones = 0;
    int8_t penalizacion = 0;
    // Gives each pass an empty route and a new leg list, so nothing from a failed pass is left in
    // the result. The reference outlives the move because only the pointer moves, not the list.
    auto pasada_nueva = [&]() -> TTramosOnRoad& {
        p.ruta->Vacia();
        auto t = std::unique_ptr<TTramosOnRoad>(new (std::nothrow) TTramosOnRoad());
        if (!t) throw TXErrorRouting(TXErrorRouting::kSinMemoria);
        TTramosOnRoad& r = *t;
        p.ruta->SetTramosOnRoad(std::move(t));
        return r;
    };
    pasada = 1;
    // The strictest pass: narrow ellipse, start heading respected, and minor roads far from both
    // ends pruned by level.
    bool ok = Busca(a, b, p.rumbo, pasada_nueva(), coste, p.monitor, p.mensaje, kFactorEstrecho, false, true,
                    iteraciones, penalizacion);
    if (!ok) {
        if (TMonitorProc::HayStop(p.monitor)) return false;
        ++p.pasadas;
        // A request without a second pass skips the third one and the search for a reason as well.
        if (p.segunda_pasada == 0) return false;
        // Busca wrote its "no route" text here; left in place, it would go with a route found by a
        // later pass.
        p.mensaje = "";
        pasada = 2;
        // Same bounds and heading as before, but without the pruning by road level.
        ok = Busca(a, b, p.rumbo, pasada_nueva(), coste, p.monitor, p.mensaje, kFactorEstrecho, false, false,
                   iteraciones, penalizacion);
    }
    if (!ok) {
        if (TMonitorProc::HayStop(p.monitor)) return false;
        p.mensaje = "";
        // The corridor is missing when no guide was given, or when Busca reached the destination
        // and released it but could not rebuild the path. The zone is drawn from the corridor's
        // boxes, so it has to be redrawn after they grow from about 11 m to 1.1 km of latitude.
        if (corredor && zona) {
            corredor->ReconstruyeCajas(kAnchoCorredorAncho, true, nullptr);
            zona->Libera();
            zona->Rasteriza(*corredor);
        }
        ++p.pasadas;
        pasada = 3;
        // Heading -1 switches off the heading test, and the relaxed filter ignores restricted
        // roads and the avoided road classes.
        ok = Busca(a, b, -1.0f, pasada_nueva(), coste, p.monitor, p.mensaje, kFactorAncho, true, false, iteraciones,
                   penalizacion);
        if (!ok) {
            // No route is an answer too: say why.
            if (!TMonitorProc::HayStop(p.monitor)) {
                // This is one more full search and can be stopped too; the message then stays as
                // the last pass left it, without a reason.
                const bool cerradas = HayCaminoPorCerradas(a, b, p.monitor);
                if (!TMonitorProc::HayStop(p.monitor))
                    p.mensaje =
                        textos_ruta::SinRuta(cerradas ? textos_ruta::kSoloPorCerradas : textos_ruta::kSinCamino);
            }
            return false;
        }
    }
    if (p.monitor) p.monitor->texto = ">>>";
    p.iteraciones = iteraciones;
    p.ms_antes = t_antes - tick_inicio;
    if (TTramosOnRoad* t = p.ruta->Get_Tramos_OnRoad()) {
        // Busca stored the rebuild time in this slot. It is taken off the total: 900 ms since
        // t_antes with 40 ms of rebuilding gives 860 ms of search, failed passes included.
        p.ms_reconstruccion = uint32_t(t->tiempos_red0[2]);
        p.ms_busqueda = GetTickCountAdv() - t_antes - p.ms_reconstruccion;
    }
    TContextoRouting contexto(router);
    return Routing_TerminaRuta(contexto, p, modo);
}

// When the settings already admit closed links, the three passes have tried them, so the answer is
// false without searching.
bool TBusquedaRuta::HayCaminoPorCerradas(int32_t a, int32_t b, TMonitorProc* monitor) {
    // Links of speed code 0, and links against their one-way direction, pass as speed code 1 (the
    // walking options' rule); the relaxed last pass with a wide ellipse.
    if (Config().Params_Shortest_Route.GetValor() & kOpcionVelocidadCero) return false;
    // The legs go to a local list because only the yes or no matters; the request's route is not
    // touched.
    TTramosOnRoad tramos;
    float coste = 0;
    int32_t iteraciones = 0;
    int8_t penalizacion = 0;
    DString mensaje;
    // The pass reads these bits when its searcher is constructed. They must be cleared on every
    // way out, exceptions included, or the next search with this object would also use closed
    // roads.
    opciones_extra = kOpcionVelocidadCero;
    bool ok = false;
    try {
        ok = Busca(a, b, -1.0f, tramos, coste, monitor, mensaje, kFactorAncho, true, false, iteraciones, penalizacion);
    } catch (...) {
        opciones_extra = 0;
        throw;
    }
    opciones_extra = 0;
    return ok;
}

// A negative node means the point lies along an edge, at pi or pf. No exception leaves this
// method: each becomes a message and false, the label pool's limit included.
bool TRedMapa::Calcula_Camino(TBusquedaRuta& busqueda, TPeticionRuta& p, int32_t inicio, const TPosicionRed& pi,
                              int32_t fin, const TPosicionRed& pf, int modo) {
    try {
        // The id alone is not enough, since several edges in a chain can carry the same one; the
        // end nodes must match too, in either order.
        if (inicio < 0 && fin < 0 && pi.id_tramo == pf.id_tramo &&
            ((pi.desde == pf.desde && pi.hasta == pf.hasta) || (pi.desde == pf.hasta && pi.hasta == pf.desde))) {
            TPolilineaCoords poli;
            bool ok = true;
            // Positions 120.0 and 120.5 skip the geometry and get a two-point line below; 120 and
            // 180 get the drawn shape of the edge. If that shape cannot be read, the normal search
            // runs instead.
            if (std::fabs(pi.posicion - pf.posicion) >= kPosicionesIguales) {
                int32_t id = pi.id_tramo;
                ok = GeometriaTramo(id, -1.0, pi.punto, pf.punto, poli);
            }
            if (ok) {
                if (poli.puntos.size() < 2)
                    poli.puntos = {p.inicio_red.Rellenado() ? p.inicio_red : p.inicio,
                                   p.fin_red.Rellenado() ? p.fin_red : p.fin};
                p.ruta->Ruta_De_Linea(poli);
                return true;
            }
        }
        TRouterRedes& router = *busqueda.router;
        router.Routing_CreaNodosVirtuales(inicio, pi, fin, pf);
        router.Routing_MarcaRedes(inicio, fin);
        bool ok = false;
        try {
            ok = busqueda.Pasadas(p, inicio, fin, modo);
        } catch (...) {
            // The virtual nodes belong to this calculation alone, so they are removed before the
            // exception goes on to the handlers below.
            router.Routing_BorraNodosVirtuales();
            throw;
        }
        router.Routing_BorraNodosVirtuales();
        return ok;
    } catch (const TXErrorRouting& e) {
        MensajeRouting(e, p.mensaje);
    } catch (...) {
        p.mensaje = textos_ruta::kErrorIndefinido;
    }
    return false;
}

bool Routing_CalculaRuta(TBusquedaRuta& b, TPeticionRuta& p, double limite_d, const TRuta* guia, int modo,
                         bool acepta_nodo) {
    try {
        b.tick_inicio = GetTickCountAdv();
        b.FijaActividad();
        if (p.monitor) {
            p.monitor->texto = "...";
            p.monitor->done = 0;
        }
        if (!p.ruta) {
            p.mensaje = textos_ruta::kErrorIndefinido;
            return false;
        }
        if (!p.inicio_red.Rellenado()) p.inicio_red = p.inicio;
        if (!p.fin_red.Rellenado()) p.fin_red = p.fin;
        float limite = float(limite_d);
        // Without the walking options a point goes on a road a car may drive; one that only a closed road
        // lies near is no route, with that reason.
        const bool solo_transitables = !(Config().Params_Shortest_Route.GetValor() & kOpcionVelocidadCero);
        // Keeps a placement the request already carries; otherwise snaps the point within lim,
        // which is passed by reference.
        auto coloca = [&](TColocacionRed& col, const TPuntoCoord& punto, TRedMapa* red, float& lim) {
            if (col.Valida()) return true;
            if (!red || !punto.Rellenado() || !punto.En_Rango()) return false;
            col.nodo = -1;
            return red->Engancha(punto, lim, acepta_nodo, col.nodo, col.pos, solo_transitables);
        };
        // Asks again with closed roads admitted, only to choose the message: a hit means a road is
        // near but closed. lim is a copy here, so the caller's distance does not change.
        auto en_cerrada = [&](const TPuntoCoord& punto, TRedMapa* red, float lim) {
            if (!solo_transitables || !red || !punto.Rellenado() || !punto.En_Rango()) return false;
            int32_t nodo = -1;
            TPosicionRed pos;
            return red->Engancha(punto, lim, acepta_nodo, nodo, pos, false);
        };
        auto colocado = [&](const TColocacionRed& col, TRedMapa* red) {
            return col.nodo >= 0 && red ? red->PuntoNodo(col.nodo) : col.pos.punto;
        };
        // The destination is placed first, so when both points fail its message is the one shown.
        if (!coloca(p.col_fin, p.fin_red, b.red_fin, limite)) {
            p.mensaje = en_cerrada(p.fin_red, b.red_fin, float(limite_d))
                            ? textos_ruta::SinRuta(textos_ruta::kFinCerrado)
                            : textos_ruta::Texto("MovingMap", 169);
            return false;
        }
        p.enganche_fin = colocado(p.col_fin, b.red_fin);
        float limite_inicio = float(limite_d);
        // The start is tried with the full distance first, then with limite as the destination's
        // placement left it.
        if (!coloca(p.col_inicio, p.inicio_red, b.red_inicio, limite_inicio) &&
            !coloca(p.col_inicio, p.inicio_red, b.red_inicio, limite)) {
            p.mensaje = en_cerrada(p.inicio_red, b.red_inicio, float(limite_d))
                            ? textos_ruta::SinRuta(textos_ruta::kInicioCerrado)
                            : textos_ruta::Texto("MovingMap", 170);
            return false;
        }
        p.enganche_inicio = colocado(p.col_inicio, b.red_inicio);

        b.LiberaCorredor();
        if (guia) {
            b.corredor.reset(new (std::nothrow) TCorredorBusqueda());
            if (!b.corredor) throw TXErrorRouting(TXErrorRouting::kSinMemoria);
            b.corredor->Construye(*guia, kAnchoCorredor);
            int32_t xi = p.inicio_red.lon, yi = p.inicio_red.lat, xf = p.fin_red.lon, yf = p.fin_red.lat;
            b.zona.reset(new (std::nothrow) TZonaBusqueda(xi, yi, xf, yf));
            if (!b.zona) throw TXErrorRouting(TXErrorRouting::kSinMemoria);
            b.zona->Rasteriza(*b.corredor);
        }

        const double recta = p.inicio_red.Distancia(p.fin_red, 1);
        // With the points 300 m apart and the start 450 m from its road, reaching the road is
        // longer than the whole trip, so the route is a straight line marked as off the road.
        if (recta < p.inicio_red.Distancia(p.enganche_inicio, 1) || recta < p.fin_red.Distancia(p.enganche_fin, 1)) {
            TContextoRouting contexto(b.router);
            Routing_RutaDirecta(contexto, p.inicio_red, p.fin_red, *p.ruta);
            p.en_carretera = false;
            b.LiberaCorredor();
            return true;
        }
        if (p.monitor) p.monitor->texto = "...";
        TRedMapa* red = b.red_inicio;
        const bool ok =
            red && red->Calcula_Camino(b, p, p.col_inicio.nodo, p.col_inicio.pos, p.col_fin.nodo, p.col_fin.pos, modo);
        b.LiberaCorredor();
        return ok;
    } catch (const TXErrorRouting& e) {
        MensajeRouting(e, p.mensaje);
    } catch (const TXErrorLimitesCaminoCorto&) {
        p.mensaje = textos_ruta::kErrorIndefinido;
    }
    // Both handlers fall through to here, so a failed calculation does not keep its corridor.
    b.LiberaCorredor();
    return false;
}
