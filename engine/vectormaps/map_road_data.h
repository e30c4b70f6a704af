// TCarreterasMapaMPVF: the road data a fast vector map gives its address index (address_index.h) to
// place house numbers and find crossings: the polyline of a road line by its link id, gathered from the
// cells of the map's first level, and the nodes of the map's road network (their positions, the far end
// of a road line, the names of the roads that meet at one), which the routing subsystem answers through
// SetNodosRedCarreteras. The map owns it beside its index; searches call it under the index's lock.
#pragma once

#include "vectormaps/address_index.h"

class TMapaVectorialFast;

// The road network's answers about its nodes, for the address index of a vector map; registered by the
// routing subsystem, which reads the networks (engine/routing/network_hooks.cpp). Until then a map has
// no network for its index: house numbers are placed inside their municipality's rectangle and
// crossings are not found.
struct TNodosRedCarreteras {
    // Usable road networks of the map.
    int (*num_redes)(TMapaVectorialFast& mapa) = nullptr;
    bool (*posicion_nodo)(TMapaVectorialFast& mapa, int32_t nodo, TPuntoCoord& p) = nullptr;
    // The node at the far end of the road line with this link id.
    bool (*nodo_final)(TMapaVectorialFast& mapa, int32_t clave, int32_t& nodo) = nullptr;
    bool (*nombres_en_nodo)(TMapaVectorialFast& mapa, int32_t nodo, std::vector<DString>& nombres) = nullptr;
};
// The table is kept by pointer (null: none); it must outlive its registration.
void SetNodosRedCarreteras(const TNodosRedCarreteras* nodos);
const TNodosRedCarreteras* NodosRedCarreteras();

class TCarreterasMapaMPVF : public TDatosCarreteras {
public:
    explicit TCarreterasMapaMPVF(TMapaVectorialFast& mapa) : mapa_(mapa) {}
    int NumRedes() const override;
    // The road line of link clave over the cells between the two corners (mode 2), or followed from
    // the first corner's cell (mode 1), in the order of its points.
    bool Polilinea(int32_t clave, int modo, const TPuntoCoord& a, const TPuntoCoord& b,
                   std::vector<TPuntoCoord>& puntos) override;
    bool PosicionNodo(int32_t nodo, TPuntoCoord& p) override;
    bool NodoFinal(int32_t clave, int32_t& nodo) override;
    bool NombresEnNodo(int32_t nodo, std::vector<DString>& nombres) override;

private:
    TMapaVectorialFast& mapa_;
};
