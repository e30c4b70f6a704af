// A data set for tests of the model and the subsystems above it: the device variant's view answers
// (redraws and the data rectangle) are left out.
#pragma once

#include "model/dataset/data_set.h"

class TDatosSinVista : public TDatos_Orvandal {
public:
    explicit TDatosSinVista(TElementoGPS* padre) : TDatos_Orvandal(padre) {}
    int Actu_Rect_Datos(int, int) override { return 0; }
    void Repinta(int, int) override {}
    void Repinta2(int, int) override {}
};
