// Road search over the loaded maps: the router of the set of loaded maps (TRouterMapas, the set's
// routing context, made through the set's maker hook by routing_hooks.cpp), the snapping of places onto
// the road networks of the maps in use, the search of one leg and of a list of route points.
//
// The set owns its TRouterMapas. Every search and every rebuild of the network list runs under the
// router's lock; the set takes the same lock while a map leaves it. Maps are opened from the map index
// before the lock is taken (opening adds to the set, which takes it too).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/dstring.h"
#include "geodesy/point.h"
#include "maps/map_set.h"
#include "routing/network/router.h"
#include "routing/search/route_request.h"

class TMapa;
class TMonitorProc;
class TRuta;

// Where a place was snapped onto the networks of the loaded maps.
struct TPuntoEnRed {
    TRedesMapa* redes = nullptr;   // the routing data of the map snapped to; null = not snapped
    TRedMapa* red = nullptr;       // its network the place was snapped on
    float distancia = -1.0f;       // degrees from the place to the snapped point
    TPuntoCoord lugar_red;         // the place in the network's datum
    TColocacionRed colocacion;     // the node or edge position the search starts from
    uint8_t datum_configurado = 0; // the network's datum is the configured one
};

// The routing context of a set of loaded maps: the router over the networks of its maps in use, in
// their order on the screen, and the lock of every routing use of them.
class TRouterMapas : public TRoutingMapasBase, public TFuenteRedes {
public:
    explicit TRouterMapas(TCjtoCharts& mapas) : mapas(mapas), router(this) {}

    TCriticalSectionZVK& Bloqueo() override { return router.Bloqueo(); }
    void Mapa_Quitado(TElementoGPS* mapa) override;

    int32_t NumMapasEnUso() override;
    TRedesMapa* RedesMapaEnUso(int32_t i) override;
    TRedesMapa* CargaMapaDeRed(int32_t id_red, int32_t segundo) override;

    TCjtoCharts& mapas;
    TRouterRedes router;
};

// The routing data of a map (its vector map's TRedesMapa); null when it has none.
TRedesMapa* RedesDeMapa(TElementoGPS* mapa);
// The set's router; null until the routing registered its maker.
TRouterMapas* RouterDeMapas(TCjtoCharts& mapas);

// The snap radius of a leg's points, degrees.
constexpr double kRadioSituaRed = 0.000895;
// Legs longer than this (metres) search a coarse route first when both networks have a long-distance level.
constexpr double kDistanciaRutaGlobal = 1000.0;
// A lower map's snap must be closer than this share of the best so far.
constexpr double kFactorMapaInferior = 0.9;
// Bit of "Rutas"/"Params_Shortest_Route" that switches the request's heading off.
constexpr int32_t kParamsSinRumbo = 0x8;
// Leg kinds of BuscaRutaPuntos: before the route's split index, and from it on.
constexpr int32_t kTramoAntesDivision = 1700;
constexpr int32_t kTramoTrasDivision = 402;

// Snaps a place onto one map's network within radio (degrees; lowered to the distance found). False
// when the map has no routing data or nothing lies within the radius; the record is written only on success.
// Unless the route options admit links closed to cars (kOpcionVelocidadCero), only roads a car may drive
// take the place; cerrada (when given) is then set when the place failed only for that, a closed road
// lying within the radius.
bool SituaEnRedMapa(TElementoGPS* mapa, const TPuntoCoord& lugar, double& radio, bool acepta_nodo, TPuntoEnRed& r,
                    bool* cerrada = nullptr);
// Snaps a place onto the networks of the maps in use that cover it, top first; a lower map wins only
// closer than 0.9 times the best snap so far. Routing errors count as not snapped. Call under the lock.
// cerrada as for SituaEnRedMapa, set when no map snapped it and one had a closed road there.
bool SituaEnRed(TCjtoCharts& mapas, const TPuntoCoord& lugar, double radio, bool acepta_nodo, TPuntoEnRed& r,
                bool* cerrada = nullptr);
// Opens, from the map index, map files at the place until one has a network there; nothing when a map
// in use already has one. Call without the routing lock.
void AbreMapasRedEnPunto(TCjtoCharts& mapas, const TPuntoCoord& lugar);

// The road search of one leg from the request's start to its destination. With a result route the
// detailed route is built into it; without one only a coarse route over the long-distance networks is
// asked for, which the request's route then holds (owned by the caller). False with the request's message.
bool BuscaTramoVectorial(TCjtoCharts& mapas, TPeticionRuta& peticion);
// The coarse route between the request's points over two long-distance networks (the router's lock
// held); null with the request's message when none is found. nodos receives the search's iterations.
std::unique_ptr<TRuta> BuscaRutaGlobal(TRouterMapas& router, TPeticionRuta& peticion, TRedMapa* inicio, TRedMapa* fin,
                                       int32_t& nodos);

// Route points with their cumulative distance (metres) and time (seconds; -2 where a leg failed).
struct TPuntosRuta {
    struct TPunto {
        TPuntoCoord punto;
        double distancia = 0.0;
        int32_t tiempo = 0;
    };
    std::vector<TPunto> puntos;
    int32_t primero = 0;  // the first point whose leg is searched
    int32_t division = 0; // legs to points before it are of kind 1700, the others 402
};
// Searches leg by leg, from the given first point to points[primero], then on; each leg adds its coarse
// route's length and time. False at the first failed leg, whose point gets time -2.
bool BuscaRutaPuntos(TCjtoCharts& mapas, TPuntosRuta& ruta, const TPuntoCoord& primero, float rumbo,
                     TMonitorProc* monitor);

// Under the router's lock: collects the networks of the maps in use again and releases their cells.
void Routing_ActualizaRedes(TCjtoCharts& mapas);

// Texts of the road search, from the language's "MovingMap" section with their English defaults.
namespace textos_ruta {
constexpr int kRedesNoUnibles = 196;
constexpr const char* kSinRouter = "No road routing is available";
constexpr const char* kSinRedLarga = "No long-distance road network for a coarse route";
} // namespace textos_ruta
