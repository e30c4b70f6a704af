// The element that shows a list of elements as its children (element_vector.h).

#include "model/elements/element_vector.h"

// Lets an arbitrary list stand as one node: queries walk the items in list order, and the
// constructor's flag goes to the vector, fixing whether it owns them.
TElementoGPSvec::TElementoGPSvec(bool propietario)
    : TElementoGPS(OBJ_SINGLETON, nullptr), elementos(kPaso, kPaso, propietario) {}

void TElementoGPSvec::Vacia() {
    elementos.Vacia();
    TElementoGPS::Vacia();
}

int TElementoGPSvec::ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* /*params*/) {
    for (int i = 0; i < elementos.Count(); ++i)
        hijos.Inserta(elementos[i]);
    return elementos.Count();
}

bool TElementoGPSvec::Busca_Elemento_GPS(const TElementoGPS* elemento) const {
    // Without this check a null argument would match a null entry in the loop below, which
    // tolerates such entries.
    if (!elemento) return false;
    if (elemento == this) return true;
    for (int i = 0; i < elementos.Count(); ++i)
        if (elementos[i] == elemento || (elementos[i] && elementos[i]->Busca_Elemento_GPS(elemento))) return true;
    return false;
}

bool TElementoGPSvec::Saca_Hijo(TElementoGPS* hijo) {
    return elementos.Elimina_Ptr(hijo);
}
