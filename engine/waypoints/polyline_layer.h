// TCapaPolilineas: a layer of polylines (drawn features read from layer files) as far as the drawing of
// its elements needs it: the switch that shows the names of its one-point elements and its day and
// night styles, the fallback style of every element that has none of its own.
#pragma once

#include <cstdint>

#include "model/polyline.h"

// Owned by the data set with its elements; read by the painting code of the user-interface thread.
class TCapaPolilineas : public TCapaPolilineasBase {
public:
    // 0 hides the names of the one-point elements in normal drawing.
    int8_t mostrar_nombres = 1;
    TEstiloPolilinea estilo_dia;
    TEstiloPolilinea estilo_noche;

    int8_t MostrarNombres() const override { return mostrar_nombres; }
    // The night style while night vision ("Vision_Nocturna") is on, else the day style.
    const TEstiloPolilinea* Estilo_Actual() const override;
};
