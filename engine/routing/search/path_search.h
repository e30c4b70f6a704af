// The path search: Routing_CalculaRuta places a request's points, TRedMapa::Calcula_Camino handles two
// points on one edge and lays the virtual nodes, TBusquedaRuta::Pasadas runs up to three passes of
// TBuscadorCamino (a label-setting search ordered by cost through the open list) and hands the path
// to the route building (route_building.h).
//
// Files: path_search.cpp (calculation and passes), path_search_pass.cpp (one pass: steps, expansion,
// class filter, cost function and the path rebuild).
//
// Everything runs on the calling thread under the router's lock; the monitor may be stopped from
// another thread and is looked at every 128 iterations.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/dstring.h"
#include "routing/network/router.h"
#include "routing/network/search_open_list.h"
#include "routing/search/route_request.h"
#include "routing/search/search_corridor.h"

class TMonitorProc;
class TTramosOnRoad;

// One settled (or settling) step of the search, in the label pool.
struct TEtiquetaCamino {
    TEtiquetaCamino* padre = nullptr;
    int32_t nodo = -1; // -1: free slot
    float coste = 0.0f;
    int32_t tramo = 0;
    float longitud = 0.0f;
    int16_t corredor = -1;
    int8_t hijos = 0;    // live children
    int8_t abiertas = 0; // open entries that point here
    int8_t nivel = 0;
    uint8_t velocidad = 0; // km/h
    int8_t penalizacion = 0;
    int32_t celda = -1;  // the cell of nodo in its network once expanded; -1 unknown or virtual
    int32_t indice = -1; // its slot in the pool, set when handed out
};

// Labels in blocks of 1024 (at most 39), dead ones recycled through a free list of at most 20000.
class TReservaEtiquetas {
public:
    static constexpr int32_t kBloque = 1024;
    static constexpr int32_t kMaxBloques = 39;
    static constexpr int32_t kMaxLibres = 20000;

    TReservaEtiquetas();
    TEtiquetaCamino* Nueva();
    void Libera(TEtiquetaCamino* e);
    void Reinicia();
    int32_t Indice(const TEtiquetaCamino* e) const;
    TEtiquetaCamino* At(int32_t i) { return &bloques[size_t(i / kBloque)][size_t(i % kBloque)]; }
    bool Valida(int32_t i) { return i >= 0 && i < siguiente && At(i)->nodo != -1; }
    int32_t Siguiente() const { return siguiente; }
    int32_t EnUso() const { return siguiente - int32_t(libres.size()); }

private:
    std::vector<TBloqueCrudo<TEtiquetaCamino>> bloques; // each label written when handed out
    int32_t siguiente = 0;
    std::vector<int32_t> libres;
};

// The calculation object: made by the set of loaded maps for one calculation.
class TBusquedaRuta {
public:
    explicit TBusquedaRuta(TRouterRedes* router);
    ~TBusquedaRuta();

    bool Pasadas(TPeticionRuta& peticion, int32_t inicio, int32_t fin, int modo);
    // One pass; factor scales the ellipse bound. Fills the leg list; coste receives the path's cost.
    bool Busca(int32_t inicio, int32_t fin, float rumbo, TTramosOnRoad& tramos, float& coste, TMonitorProc* monitor,
               DString& mensaje, float factor, bool relajada, bool jerarquia, int32_t& iteraciones,
               int8_t& penalizacion);
    void FijaActividad();
    void LiberaCorredor();
    // After every pass failed: whether a path exists once links closed to this vehicle (speed code 0, or
    // against their one-way direction) are admitted, to tell why there is no route.
    bool HayCaminoPorCerradas(int32_t inicio, int32_t fin, TMonitorProc* monitor);

    TRouterRedes* router;
    TRedMapa* red_inicio;
    TRedMapa* red_fin;
    float velocidad_actividad = 160.0f / 3.6f; // m/s
    int32_t tope_velocidad = 32;               // speed code cap
    int pasada = 0;
    uint32_t tick_inicio = 0, tick_busqueda = 0;
    std::unique_ptr<TCorredorBusqueda> corredor;
    std::unique_ptr<TZonaBusqueda> zona;
    int32_t opciones_extra = 0; // route option bits a pass adds to the settings' (HayCaminoPorCerradas)
    // Told of every label a pass takes from its open list (its node and cost), in order: the checks of the
    // search's order watch it; empty otherwise.
    std::function<void(int32_t nodo, float coste)> al_asentar;
};

// Activities that travel in a group (4 to 9 and 25).
bool ProfileActivity_EnGrupo(int32_t actividad);
// The search's distance in metres between two fixed-point positions (integer arithmetic, about 11/16
// of the longitude difference).
int32_t Distancia_Busqueda(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Places the request's points and finds and builds its route; false with the request's message set.
bool Routing_CalculaRuta(TBusquedaRuta& busqueda, TPeticionRuta& peticion, double limite, const TRuta* guia, int modo,
                         bool acepta_nodo);

// Texts of the search, from the language's "MovingMap" section with their English defaults.
namespace textos_ruta {
DString Texto(const char* seccion, int numero);
constexpr const char* kErrorMapa = "Error Accesing Map file";
constexpr const char* kErrorMemoria = "Error TXErrorRouting: Out of memory";
constexpr const char* kErrorIndefinido = "Undef exception TRedMapa::Calcula_Camino";
// Why no route was found, after language text 129 ("No route found") and ": ".
constexpr const char* kInicioCerrado = "the start lies on a road closed to this vehicle";
constexpr const char* kFinCerrado = "the destination lies on a road closed to this vehicle";
constexpr const char* kSoloPorCerradas = "the only way runs over roads closed to this vehicle or against one-way roads";
constexpr const char* kSinCamino = "no road joins the start and the destination";
// Language text 129 with a reason.
DString SinRuta(const char* motivo);
} // namespace textos_ruta
