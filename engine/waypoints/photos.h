// Photos as far as the data set needs them today: TFoto (a geotagged photo, type 36), TFotos (a watched
// photo folder, type 35) and TCjtoFotos, the data set's set of photo folders. Still to come from the
// waypoint subsystem: reading the pictures' positions, watching folders and drawing.
#pragma once

#include "model/data_set_neighbours.h"
#include "model/element.h"

class TFoto : public TElementoGPS {
public:
    explicit TFoto(TElementoGPS* padre = nullptr) : TElementoGPS(OBJ_FOTO, padre) {}
};

class TFotos : public TElementoGPS {
public:
    explicit TFotos(TElementoGPS* padre = nullptr) : TElementoGPS(OBJ_CARPETA_FOTOS, padre) {}
    bool IsFile() const override { return true; }
};

// The data set's photo set: keeps photos and folders of the classes above only.
class TCjtoFotos : public TCjtoFotosBase {
public:
    explicit TCjtoFotos(TElementoGPS* padre) : TCjtoFotosBase(padre) {}

protected:
    bool EsFoto(const TElementoGPS* e) const override { return dynamic_cast<const TFoto*>(e) != nullptr; }
    bool EsCarpeta(const TElementoGPS* e) const override { return dynamic_cast<const TFotos*>(e) != nullptr; }
};
