// The byte exchange of kind 4 cells of the program's raster container (raster_format.h), shared by every
// reader and writer of the format: the engine's reader and the data tools' writer (tools/raster) include
// this header alone, so both use one definition. Fixed, keyless and its own inverse: each even byte trades
// places with the byte after it; an odd last byte stays.
#pragma once

#include <cstddef>
#include <cstdint>

inline void IntercambiaBytesCeldaRaster(uint8_t* data, size_t length) {
    for (size_t i = 0; i + 1 < length; i += 2) {
        const uint8_t t = data[i];
        data[i] = data[i + 1];
        data[i + 1] = t;
    }
}
