// TGeoCode: one search result (an address, a place or a POI) with its distance from the searched point,
// and the result lists that searches fill: kept sorted by distance, nearest first, and cut to 50. The
// POI collection appends its POIs to such lists; the vector-map searches fill them with addresses.
#pragma once

#include "base/vectors.h"
#include "model/interfaces/geocode_place.h"

class TDibIG;

// A search result; plain data owned by the result list that holds it. One thread at a time.
class TGeoCode : public TGeoCodeBase {
public:
    // The most results a list keeps.
    static constexpr int kMaxResultados = 50;

    TGeoCode() = default;

    // The short display text of the result: its name.
    virtual DString A_StrCurt() const;

    double distancia = 0.0;  // metres from the searched point
    TDibIG* icono = nullptr; // not owned (the symbol cache keeps it)
};

// Sorts the results by distance, nearest first (equal distances keep their order), and drops all but
// the first kMaxResultados (destroying them when the list owns its items).
void Ordena_Y_Corta_GeoCodes(VectorP<TGeoCode>& lista);
