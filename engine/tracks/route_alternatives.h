// The ways out of one node of a road network (TAlternativasRuta): one TAlternativaRuta per road link
// leaving the node, with its label, shape and far end. The routing engine fills the list to pick the next
// link and the address index uses one to walk streets; it is an element so that it can be shown and
// grounded, but it is made as a local object and never joins the data set.
#pragma once

#include <cstdint>

#include "base/vectors.h"
#include "geodesy/point.h"
#include "model/elements/element.h"
#include "model/elements/polyline.h"

// One road link leaving the node. Built and filled by the routing engine.
class TAlternativaRuta {
public:
    DString etiqueta;           // link number, length in km, name and speed in km/h
    TPolilineaCoords polilinea; // the link's shape
    TPuntoCoord extremo;        // the far end
    DString texto{"_!!!"};
    int32_t entero = 0;
    bool bandera1 = false;
    bool bandera2 = false;
    int32_t valor = 0;
    DString texto2;
};

// The list of alternatives at a node (type 255, no parent). Owned by its maker; one thread at a time.
class TAlternativasRuta : public TElementoGPS {
public:
    static constexpr TTipoObjetoGPS kTipo = TTipoObjetoGPS(255);
    // The preferred view kind answered by GetCoordsView.
    static constexpr int32_t kVistaPreferida = 2;

    TAlternativasRuta();
    ~TAlternativasRuta() override;

    // The node's position when it is plausible and the list holds an alternative: altitude -1.0, distance
    // -10.0, visible, view kind 2. False otherwise.
    bool GetCoordsView(int a, TPuntoCoord& centro, float& altitud, bool& visible, float& distancia,
                       EPreferedPosView& vista, int c, float& d) override;
    // Drapes every alternative's shape; the answer is the server's for the node point.
    void ApoyaSuelo(TAltServer* servidor, int* nivel) override;
    // Destroys the alternatives; the link count back to 0, the first and second indexes to -1.
    void Vacia() override;

    VectorP<TAlternativaRuta> alternativas{10, 10, true};
    TPuntoCoord nodo; // unset until the routing engine sets it
    int32_t indice1 = -1;
    int32_t enlaces = 0;
    int32_t indice2 = -1;
    int32_t indice3 = -1; // set by the constructor only
};
