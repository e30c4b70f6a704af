// TTElementoGPS_Sels: the selection state with which the viewer asks an element to paint itself
// (TElementoGPS::Pinta_Elemento).
#pragma once

#include <cstdint>

class TTElementoGPS_Sels {
public:
    static constexpr uint32_t kSeleccionado = 0x1; // selected
    static constexpr uint32_t kSeleccion2 = 0x2;   // the second selection state
    uint32_t flags = 0;
};
