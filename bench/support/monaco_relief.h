// The SRTM tile of Monaco (tests/data/terrain, read with unzip) and the colour relief the raster benchmarks
// draw from its heights: sea blue, then green to brown to white with height.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "bench_pairs.h"

namespace orvan_bench {

inline constexpr int kLadoSrtm = 1201; // a 3-arc-second tile

// The tile's samples (big-endian, kLadoSrtm rows north first), or empty when it could not be read.
inline std::string TeselaSrtmMonaco() {
    std::string hgt;
    const std::string zip = std::string(ORVAN_SOURCE_DIR) + "/tests/data/terrain/N43E007.hgt.zip";
    if (!CommandOutput("unzip -p '" + zip + "' N43E007.hgt", hgt) || hgt.size() != size_t(kLadoSrtm) * kLadoSrtm * 2)
        hgt.clear();
    return hgt;
}

inline int16_t AlturaSrtm(const std::string& hgt, int x, int y) {
    const size_t i = (size_t(y) * kLadoSrtm + size_t(x)) * 2;
    return int16_t(uint16_t(uint8_t(hgt[i]) << 8 | uint8_t(hgt[i + 1])));
}

// The relief's colour of height h into p[0..2] (red, green, blue).
inline void ColorRelieve(int h, uint8_t* p) {
    if (h <= 0) {
        p[0] = 20, p[1] = 60, p[2] = 140;
        return;
    }
    const int t = std::min(h, 1500) * 255 / 1500;
    p[0] = uint8_t(60 + t * 195 / 255), p[1] = uint8_t(140 + (t - 128) * (t - 128) / 200),
    p[2] = uint8_t(60 + t * 150 / 255);
}

} // namespace orvan_bench
