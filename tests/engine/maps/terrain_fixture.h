// Test helpers of the terrain suites: elevation models over grids held in memory, and the SRTM window of
// Monaco (tests/data/terrain/monaco.bil, made by make_fixtures.sh there).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/geodesy/datum_table.h"
#include "graphics/image_format.h"
#include "maps/elevation_model.h"
#include "test_support/build_paths.h"
#include "test_support/temp_folder.h"

namespace terrain_test {

inline constexpr const char* kGeografica = "Projection GEOGRAPHIC\nDatum WGS84\n";

// A reader holding a top-down 16-bit grid in memory, samples stored in the given byte order.
inline std::unique_ptr<TDibIGformat> Lector(int w, int h, const std::vector<int>& muestras, bool little_endian = true) {
    auto d = std::make_unique<TDibIGformat>();
    EXPECT_TRUE(d->Crea(w, -h, 16));
    for (int r = 0; r < h; ++r) {
        auto* p = reinterpret_cast<uint16_t*>(d->GetBits() + size_t(r) * size_t(d->LineSizeBytes()));
        for (int c = 0; c < w; ++c) {
            const uint16_t v = uint16_t(int16_t(muestras[size_t(r * w + c)]));
            p[c] = little_endian ? v : uint16_t((v >> 8) | (v << 8));
        }
    }
    return d;
}

// A model over a grid of degrees: (lon0, lat0) is the first sample's place, step in degrees.
inline std::unique_ptr<Tdem> Modelo(int w, int h, const std::vector<int>& muestras, double lon0, double lat0,
                                    double paso, const char* extra = "BYTEORDER I\nNODATA -9999\n",
                                    bool little_endian = true) {
    Carga_Tabla_Datums();
    std::ostringstream t;
    t.precision(12);
    t << "NROWS " << h << "\nNCOLS " << w << "\nNBITS 16\nULXMAP " << lon0 << "\nULYMAP " << lat0 << "\nXDIM " << paso
      << "\nYDIM " << paso << "\n"
      << extra << "|" << kGeografica;
    auto m = std::make_unique<Tdem>();
    DString error;
    EXPECT_TRUE(m->Abre_Con_Lector(Lector(w, h, muestras, little_endian), DString(t.str().c_str()), error))
        << error.c_str();
    return m;
}

inline TPuntoCoord Grados(double lon, double lat) {
    TPuntoCoord p;
    p.De_Doubles(lon, lat);
    return p;
}

struct TMonaco {
    static constexpr int kAncho = 241, kAlto = 181;
    std::vector<int> muestras;
    std::unique_ptr<Tdem> modelo;

    TMonaco() {
        const std::string carpeta = std::string(ORVAN_TEST_DATA) + "/terrain/";
        const std::vector<uint8_t> bil = test_support::SlurpBytes(carpeta + "monaco.bil");
        EXPECT_EQ(bil.size(), size_t(kAncho * kAlto * 2));
        for (size_t i = 0; i + 1 < bil.size(); i += 2)
            muestras.push_back(int16_t(bil[i] | (bil[i + 1] << 8)));
        const std::string hdr = test_support::Slurp(carpeta + "monaco.hdr");
        Carga_Tabla_Datums();
        modelo = std::make_unique<Tdem>();
        DString error;
        EXPECT_TRUE(
            modelo->Abre_Con_Lector(Lector(kAncho, kAlto, muestras), DString((hdr + "|" + kGeografica).c_str()), error))
            << error.c_str();
    }
    int En(int c, int r) const { return muestras[size_t(r * kAncho + c)]; }

    // A model of the window's samples: MinMax_Zona over columns c0..c1 - 1 and rows f0..f1 - 1 (its
    // corners a quarter cell inside) gives the samples' range, and each of the window's 19 voids reads as
    // no data.
    void CompruebaRangoYVacios(const Tdem& m, int c0, int c1, int f0, int f1) const {
        TRectCoord zona(Grados(7.35 + (c0 + 0.25) / 1200.0, 43.80 - (f1 - 0.25) / 1200.0),
                        Grados(7.35 + (c1 - 0.25) / 1200.0, 43.80 - (f0 + 0.25) / 1200.0));
        float mn = 0, mx = 0;
        ASSERT_TRUE(m.MinMax_Zona(mn, mx, zona));
        int emn = 32767, emx = 0;
        for (int r = f0; r < f1; ++r)
            for (int c = c0; c < c1; ++c) {
                emn = std::min(emn, En(c, r));
                emx = std::max(emx, En(c, r));
            }
        EXPECT_EQ(mn, float(emn));
        EXPECT_EQ(mx, float(emx));
        int vacios = 0;
        for (int r = 0; r < kAlto; ++r)
            for (int c = 0; c < kAncho; ++c)
                if (En(c, r) == -32768) {
                    ++vacios;
                    EXPECT_FALSE(
                        m.Tiene_Datos(Grados(7.35 + (c + 0.25) / 1200.0, 43.80 - (r + 0.25) / 1200.0), false, true));
                }
        EXPECT_EQ(vacios, 19);
    }
};

} // namespace terrain_test
