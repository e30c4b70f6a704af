// TGeoCodeBase: what the data model knows of a place found by geocoding (an address or a point): its
// position and its full text. The vector-map subsystem's TGeoCode derives from it and fills the address
// parts; the coordinate form asks a reverse-geocoding result for its text through it, and the
// appointment form keeps the place of an appointment in one.
#pragma once

#include "base/dstring.h"
#include "geodesy/point.h"
#include "model/elements/element.h"

// A place with a position. Plain data element owned by whoever holds it; one thread at a time.
class TGeoCodeBase : public TElementoGPS {
public:
    // Type code of a geocoding result.
    static constexpr TTipoObjetoGPS kTipo = TTipoObjetoGPS(60);

    TGeoCodeBase() : TElementoGPS(kTipo, nullptr) {}
    TGeoCodeBase(const TGeoCodeBase& otro) : TElementoGPS(otro), coord(otro.coord) {}
    TGeoCodeBase& operator=(const TGeoCodeBase& otro) {
        TElementoGPS::operator=(otro);
        coord = otro.coord;
        return *this;
    }

    // The full text of the place, its parts joined by the separator; true when it is not empty. The base
    // knows no address parts and answers the element's name.
    virtual bool A_StrTot(DString& texto, bool /*bandera*/, const char* /*separador*/) const {
        Nom__Elemento(texto);
        return !texto.IsEmpty();
    }

    const TPuntoCoord* CoordPtr(int64_t /*indice*/) override { return &coord; }

    TPuntoCoord coord; // unset until the place has a position
};
