// TXErrorRouting: the exception a road network raises when a cell it needs cannot be loaded or its
// search marks cannot be kept. The route calculation catches it and reports its text.
#pragma once

#include <cstdint>

#include "base/dstring.h"

class TXErrorRouting {
public:
    static constexpr int32_t kSinMemoria = 0;  // a load failed (memory, damaged data)
    static constexpr int32_t kFicheroMapa = 1; // the map file could not be read

    explicit TXErrorRouting(int32_t codigo, const char* detalle = nullptr) : codigo(codigo) {
        if (detalle) this->detalle = detalle;
    }

    // "Error Accesing Map file" for code 1, else "Error TXErrorRouting: Out of memory"; a detail
    // (the series reader's or the names block's text) follows after a blank.
    DString Texto() const;

    int32_t codigo;
    DString detalle;
};
