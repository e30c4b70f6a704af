// The raster-map subsystem's part of the data set as far as it is needed today: TRelieve (a relief
// layer, type 6), TCjtoCharts (the set of loaded maps, type 25) and TIndiceMapas (the map index). Still
// to come from the raster-map subsystem: map objects and opening them, the maps' relief layers,
// altitudes, the index's entries and rebuilding, and the format plug-ins' answers.
#pragma once

#include "model/interfaces/data_set_neighbours.h"
#include "model/elements/element.h"

class TRelieve : public TElementoGPS {
public:
    explicit TRelieve(TElementoGPS* padre = nullptr) : TElementoGPS(OBJ_RELIEVE, padre) {}
    bool IsFile() const override { return true; }
};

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
