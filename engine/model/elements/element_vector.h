// TElementoGPSvec: an element whose children are an arbitrary list of other elements, so that a page
// or the data tree can show any set of elements as one node (the viewer shows the friends list or a
// chooser of friends through it).
#pragma once

#include "model/elements/element.h"

// Made by whoever shows the list; no parent. It owns its items only when made owning. One thread at a
// time.
class TElementoGPSvec : public TElementoGPS {
public:
    // Growth of the item vector.
    static constexpr int kPaso = 50;

    explicit TElementoGPSvec(bool propietario);

    // The number of items and the item at an index (null outside 0..NumElementos()-1).
    virtual int NumElementos() const { return elementos.Count(); }
    virtual TElementoGPS* Elemento(int indice) const { return elementos.Existe(indice) ? elementos[indice] : nullptr; }

    // Empties the list, deleting the items when it owns them.
    void Vacia() override;
    // Appends every item; answers their number.
    int ObtenHijos_Adv(TVectorElementosGPS& hijos, TObtenHijosParams* params) override;
    int TieneHijos() const override { return elementos.Count(); }
    // Itself, one of its items, or an element one of its items finds among its descendants.
    bool Busca_Elemento_GPS(const TElementoGPS* elemento) const override;
    // Takes the item out of the list without deleting it.
    bool Saca_Hijo(TElementoGPS* hijo) override;

    TVectorElementosGPS elementos;
};
