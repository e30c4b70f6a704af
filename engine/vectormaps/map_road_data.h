// TCarreterasMapaMPVF: the road data a fast vector map gives its address index (address_index.h) to
// place house numbers: the polyline of a road line by its link id, gathered from the cells of the
// map's first level. The map owns it beside its index; searches call it under the index's lock.
#pragma once

#include "vectormaps/address_index.h"

class TMapaVectorialFast;

class TCarreterasMapaMPVF : public TDatosCarreteras {
public:
    explicit TCarreterasMapaMPVF(TMapaVectorialFast& mapa) : mapa_(mapa) {}
    // No network nodes are known here: the index asks for a road line inside its area's rectangle.
    int NumRedes() const override { return 0; }
    // The road line of link clave over the cells between the two corners (mode 2), or followed from
    // the first corner's cell (mode 1), in the order of its points.
    bool Polilinea(int32_t clave, int modo, const TPuntoCoord& a, const TPuntoCoord& b,
                   std::vector<TPuntoCoord>& puntos) override;
    bool PosicionNodo(int32_t, TPuntoCoord&) override { return false; }
    bool NodoFinal(int32_t, int32_t&) override { return false; }
    bool NombresEnNodo(int32_t, std::vector<DString>&) override { return false; }

private:
    TMapaVectorialFast& mapa_;
};
