// The ways out of a road network node: view position, draping and clearing of the list.
#include "tracks/route_alternatives.h"

#include "model/interfaces/alt_server.h"

// Presents the links leaving one node as a single map element, located at the node itself, whose
// clearing routine also sets its starting state.
TAlternativasRuta::TAlternativasRuta() : TElementoGPS(kTipo, nullptr) {
    TAlternativasRuta::Vacia();
}

TAlternativasRuta::~TAlternativasRuta() = default;

bool TAlternativasRuta::GetCoordsView(int /*a*/, TPuntoCoord& centro, float& altitud, bool& visible, float& distancia,
                                      EPreferedPosView& vista, int /*c*/, float& /*d*/) {
    // On false the output arguments keep whatever the caller had in them.
    if (!nodo.En_Rango() || alternativas.Count() == 0) return false;
    centro = nodo;
    altitud = -1.0f;
    distancia = -10.0f;
    visible = true;
    vista = EPreferedPosView(kVistaPreferida);
    return true;
}

void TAlternativasRuta::ApoyaSuelo(TAltServer* servidor, int* nivel) {
    if (alternativas.Count() == 0) return;
    for (int i = 0; i < alternativas.Count(); ++i)
        if (alternativas[i] != nullptr) alternativas[i]->polilinea.ApoyaSuelo(servidor, nivel);
    if (servidor == nullptr) return;
    // The node's query starts from the level the shapes left in nivel, or from 0 when nivel is
    // null, and its result then overwrites nivel.
    int estado = nivel != nullptr ? *nivel : 0;
    servidor->GetAltitude(nodo, estado);
    if (nivel != nullptr) *nivel = estado;
}

// Leaves nodo and indice3 as they were; with the list empty, GetCoordsView answers false even if
// nodo still holds the previous position.
void TAlternativasRuta::Vacia() {
    alternativas.Vacia(true);
    enlaces = 0;
    indice1 = -1;
    indice2 = -1;
    TElementoGPS::Vacia();
}
