// The on-road legs of a route: what road routing leaves in a route it computed (one record per road
// stretch between route nodes, with distance, speed, time, road class and geometry) and the statistics of
// the calculation. The routing subsystem builds, reverses, merges and compacts the list; the route
// (route.h) reads it for its times, field values and drawing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/vectors.h"
#include "model/fields/field_values.h"

class TPolilineaCoords;

// One on-road leg. Owns its geometry. Copies copy the geometry too (the list copies records when it
// packs a list of records it does not own into one block).
class TPuntRutaOnRoad {
public:
    // Speeds are never kept below this (metres per second); above kVelocidadRapida a leg is fast.
    static constexpr float kVelocidadMinima = 1.0f;
    static constexpr float kVelocidadRapida = 20.0f;

    TPuntRutaOnRoad();
    ~TPuntRutaOnRoad();
    TPuntRutaOnRoad(const TPuntRutaOnRoad& otro);
    TPuntRutaOnRoad& operator=(const TPuntRutaOnRoad& otro);
    TPuntRutaOnRoad(TPuntRutaOnRoad&& otro) noexcept;
    TPuntRutaOnRoad& operator=(TPuntRutaOnRoad&& otro) noexcept;

    int32_t nodo = 0;                            // network node (or route point) where the leg starts
    int32_t enlace = -1;                         // the routing's link
    int32_t siguiente = -1;                      // the following element on the network; -1 for the closing leg
    float distancia = 0.0f;                      // metres
    float velocidad = 1.0f;                      // metres per second
    float tiempo = 0.0f;                         // seconds
    int8_t clase = 0;                            // road class; a merge keeps the larger
    int32_t valor = -1;                          // the routing's value
    bool rapido = false;                         // speed above kVelocidadRapida
    std::unique_ptr<TPolilineaCoords> geometria; // road geometry, or null
    bool pintar = true;                          // the route painter follows the geometry
    // The turn arrow the route detailing draws at the leg's start, and its marker: 0 none built, 1 the
    // leg's own arrow, kFlechaUnida when it was joined into the arrow of the leg before.
    static constexpr uint8_t kFlechaUnida = 'c';
    std::unique_ptr<TPolilineaCoords> flecha;
    uint8_t marca_flecha = 0;
};

// The leg list of a route with the statistics of its calculation. Records live in one block or one
// allocation each (VectorQ); a list made not owning leaves its records alive when cleared. Owned by its
// route; the routing thread fills it before handing the route over, then the user-interface thread.
class TTramosOnRoad : public VectorQ<TPuntRutaOnRoad> {
public:
    explicit TTramosOnRoad(bool propios = true) : VectorQ<TPuntRutaOnRoad>(propios) {}

    // Appends a leg; a speed below 1 m/s is taken as 1 m/s.
    void Anyade_Tramo(int32_t nodo, int32_t siguiente, float distancia, float velocidad, int8_t clase, int32_t valor);
    // Reverses the list and moves the data of every leg one place down (node, link and geometry stay);
    // the last leg is left with next -1 and distance 0. The routing appends legs from the goal back.
    void Invierte_Desplaza();
    // Leg a absorbs leg a+1 (distances and times added, speed recomputed); leg a+1 is deleted. Nothing
    // for other pairs.
    void Une_Tramos(int a, int b);
    void Invierte();
    void Intercambia(int i, int j);
    // Removes the leg at an index: deleted when asked; with desplaza the later legs move down, else the
    // slot stays empty (the count drops when it was the last).
    void Quita(int indice, bool desplaza, bool borra);
    // Drops empty slots, into one block of records when asked.
    void Compacta_Tramos(bool bloque) { Compacta(bloque); }
    // Sum of the leg distances (metres), computed once and then kept.
    double Distancia_Total();
    // Sum of the leg times, seconds.
    double Tiempo_Total() const;
    // Fields 108 and 1209-1221; false for any other.
    bool Retorna_Val_Campo(TEnumCampo campo, TValCampo& valor) const;
    unsigned MemoriaUsada() const;
    // Every leg destroyed (kept alive when the list does not own them) and the count 0.
    void Vacia_Tramos() { Vacia(Owns()); }

    int32_t indice_etiqueta = -1;            // leg at which the painter last placed its label
    double distancia_total = -1.0;           // cache of Distancia_Total; negative: not computed
    float tiempos_calculo[3] = {0, 0, 0};    // fields 1211, 1210, 1209: network level 0, level 1, total
    int32_t reintentos[2] = {0, 0};          // fields 1212 (total) and 1213 (partial)
    float tiempos_red0[5] = {0, 0, 0, 0, 0}; // fields 1214-1218: search, intersections, back, waypoints, polygons
    float recargas = 0.0f;                   // field 1219
    int32_t ramas_maximas = 0;               // field 1220
    int32_t nodos_visitados = 0;             // field 1221
    int32_t detallados = 0;                  // legs 0..detallados-1 hold their road geometry and manoeuvres

private:
    // Every present leg's pointer in order, the list turned to one allocation per leg.
    void Punteros(std::vector<TPuntRutaOnRoad*>& tramos);
    // Rebuilds the slots from the pointers (already owned by the list).
    void Repone(const std::vector<TPuntRutaOnRoad*>& tramos);
};
