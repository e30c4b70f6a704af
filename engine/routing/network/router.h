// TRouterRedes: the one view of the road networks of every loaded vector map as a single graph, by
// network id (node id bits 25-30), with the virtual start, end and junction nodes a calculation lays
// over them.
//
// Owned by the set of loaded maps for its whole life. Whoever calculates holds its lock; everything
// else here (cells, marks, virtual nodes) is used under that lock by one thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/dstring.h"
#include "base/threads.h"
#include "geodesy/point.h"
#include "routing/network/road_network.h"

class TPolilineaCoords;

// The maps a router sees: the set of loaded maps answers with its maps in use (in resolution order)
// and loads the map of a network id on demand. Until the set of loaded maps gives its own, tests and
// callers hand one in.
class TFuenteRedes {
public:
    virtual ~TFuenteRedes() = default;
    virtual int32_t NumMapasEnUso() = 0;
    // The routing data of map i; null when it has none.
    virtual TRedesMapa* RedesMapaEnUso(int32_t i) = 0;
    // Finds, loads and answers the routing data of the map whose network has this id and second
    // value; null when there is none.
    virtual TRedesMapa* CargaMapaDeRed(int32_t id_red, int32_t segundo) = 0;
};

// Where a point lies on a network edge (filled by snapping).
struct TPosicionRed {
    int32_t id_tramo = -1;  // edge id (bytes 1-3 of the edge record); -1 when not on an edge
    float posicion = -1.0f; // position along the edge's geometry
    TPuntoCoord punto;      // nearest point of the edge
    int32_t desde = -1;     // node whose link carries the edge (first end); -1 when on a node
    int32_t hasta = -1;     // target node of that link (second end)
};

// The virtual nodes of one calculation: fixed arrays, nothing allocated per calculation but the
// junction walk's visited set.
struct TNodosVirtuales {
    static constexpr int32_t kTamCopia = 4 + 7 * 8;
    static constexpr int32_t kMaxCruce = 16;
    static constexpr int32_t kTramos = 30;

    struct TExtremo {
        int32_t id = -1;
        float pos[2] = {0, 0};
        uint8_t nodo[kTamCopia] = {};
    };

    uint8_t inicio[4 + 2 * 8] = {};
    float pos_inicio[2] = {0, 0};
    TExtremo extremos[4]; // first and second end of the start edge, then of the end edge
    uint8_t fin[4] = {};
    float pos_fin[2] = {0, 0};
    std::array<std::unique_ptr<TPolilineaCoords>, 4> polilineas;
    int32_t tramo_inicio = -1, tramo_fin = -1;
    int32_t ancla = -1;
    uint8_t tramos[kTramos * 8] = {};
    int32_t num_tramos = 0;
    int32_t num_cruce = 0;
    uint8_t cruce[4 + kMaxCruce * 8] = {};
    std::vector<int32_t> visitados;
    float pos_cruce[2] = {0, 0};
    float pos_aux[2] = {0, 0};
    uint8_t tramos_cruce[kTramos * 8] = {};
    TRedMapa* red_inicio = nullptr;
    TRedMapa* red_fin = nullptr;
    TRedMapa* red_cruce = nullptr;

    TNodosVirtuales();
    ~TNodosVirtuales();
};

class TRouterRedes {
public:
    static constexpr int32_t kNodoInicio = -0x40000;
    static constexpr int32_t kNodoFin = -0x40001;
    static constexpr int32_t kNodoCruce = -0x40002;
    static constexpr int32_t kRedes = 64;

    explicit TRouterRedes(TFuenteRedes* fuente);
    ~TRouterRedes();
    TRouterRedes(const TRouterRedes&) = delete;
    TRouterRedes& operator=(const TRouterRedes&) = delete;

    bool Routing_RecogeRedes();
    void Routing_FijaRedes(int eleccion, TRedMapa* inicio, TRedMapa* fin);
    void Routing_CargaRed(int32_t id_red);
    // The network of an id, whose network bits are stripped in place; null when unavailable.
    TRedMapa* Routing_RedDeNodo(int32_t& id);
    // celda: a guess at the node's cell (checked; -1 for none).
    bool Routing_LeeNodo(int32_t id, TVistaNodo& vista, int32_t celda = -1);
    bool Routing_CoordNodo(int32_t id, float& lon, float& lat);
    // celda, when given: in, a guess at the node's cell (checked, -1 for none); out, its cell (-1 for a
    // virtual node). Guesses are cell indices of the network of the node's own id bits.
    bool Routing_CoordNodoFija(int32_t id, int32_t& x, int32_t& y, int32_t* celda = nullptr);
    TPuntoCoord Routing_PuntoNodo(int32_t id);
    bool Routing_NodoCerrado(int32_t id, int32_t vecino, int32_t enlace, int32_t celda_n = -1, int32_t celda_v = -1);
    void Routing_CierraNodo(int32_t id, int32_t vecino, int32_t enlace, int32_t celda_n = -1, int32_t celda_v = -1);
    int32_t Routing_CeldaNodo(int32_t id);
    int32_t Routing_TramoEntreNodos(int32_t a, int32_t b, int32_t pista = -1);
    int32_t Routing_VecinoEnlace(const TVistaNodo& vista, int32_t enlace);
    // Bearing (radians) leaving the node along the link over its first 5 m, the road's name and kind.
    bool Routing_InfoEnlace(const TVistaNodo& vista, int32_t enlace, float& rumbo, DString& nombre, int32_t& tipo);
    void Routing_MarcaRedes(int32_t& inicio, int32_t& fin);
    void Routing_CreaNodosVirtuales(int32_t& inicio, const TPosicionRed& pos_inicio, int32_t& fin,
                                    const TPosicionRed& pos_fin);
    void Routing_BorraNodosVirtuales();
    int32_t Routing_CreaNodoCruce(int32_t ancla, int32_t excluido, int32_t lejano);
    void Routing_LimpiaMarcas();
    void Routing_ActivaNombres(bool activar);
    void Routing_LiberaCeldas();
    void Routing_IniciaCronos();
    uint32_t Routing_TiempoCarga();
    // Memory of every network the router sees (default, end and tabled), counted once each.
    int64_t Routing_Memoria();

    TCriticalSectionZVK& Bloqueo() { return bloqueo; }
    TRedMapa* RedDefecto() const { return defecto; }
    TRedMapa* RedFin() const { return red_fin; }
    const TNodosVirtuales& Virtuales() const { return virtuales; }

    // An id tagged with a network's id (ids of 0 and below are never tagged).
    static int32_t Marca(int32_t id, const TRedMapa* red);

private:
    // A slot of the network table: 0 not looked up, 1 unavailable, else the network.
    struct TSlot {
        int32_t estado = 0;
        TRedMapa* red = nullptr;
    };
    std::vector<TRedMapa*> RedesTabladas();
    void LimpiaTabla();
    // Routing_RedDeNodo for this file's per-node calls (defined inline there).
    TRedMapa* RedDe(int32_t& id);
    bool DistanciaParcial(TRedMapa* red, int32_t id_tramo, const TPuntoCoord& desde, const TPuntoCoord& hasta,
                          TPolilineaCoords& polilinea, double& metros);
    void ParcheaExtremo(TNodosVirtuales::TExtremo& ext, TRedMapa* red, int32_t nodo, int32_t otro, int32_t virtual_id,
                        double parcial);
    void OfreceEnlaceCruce(int32_t destino, const uint8_t* tramo, bool transitable);

    TRedMapa* defecto = nullptr;
    TRedMapa* red_fin = nullptr;
    TFuenteRedes* fuente;
    TNodosVirtuales virtuales;
    TCriticalSectionZVK bloqueo;
    uint8_t multired = 0;
    std::unique_ptr<std::array<TSlot, kRedes>> tabla;
    int eleccion = 0;
    int32_t segundo = 0;
};
