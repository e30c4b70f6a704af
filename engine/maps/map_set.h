// The raster-map subsystem's part of the data set as far as it is needed: TRelieve (a relief layer,
// type 6, in maps/relief.h), TCjtoCharts (the set of loaded maps, type 25) and TIndiceMapas (the map index).
#pragma once

#include "model/interfaces/data_set_neighbours.h"
#include "model/elements/element.h"
#include "maps/relief.h"

// Holds no map yet: every answer is the base's "no map loaded".
class TCjtoCharts : public TCjtoChartsBase {
public:
    explicit TCjtoCharts(TElementoGPS* padre) : TCjtoChartsBase(padre) {}
};

// Indexes no map yet.
class TIndiceMapas : public TElementoGPS {
public:
    explicit TIndiceMapas(TElementoGPS* padre) : TElementoGPS(OBJ_SINGLETON, padre) {}
    // Replaces a file name by the indexed map file of the same name; false: not indexed.
    bool BuscaFicheroMapa(TStringNomFitx& /*fichero*/) const { return false; }
};
