// Generated tracks and a bitmap holder for the profile painter and profile frame tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>

#include "charts/profile_graph.h"
#include "geodesy/datums.h"
#include "graphics/color.h"
#include "graphics/imagen.h"
#include "settings/config.h"
#include "test_support/datum_table.h"
#include "tracks/track_point.h"
#include "tracks/tracks.h"

namespace profile_test {

constexpr double kT0 = 1.6e9; // 2020-09-13 12:26:40 UTC

inline void CargaDatums() {
    ASSERT_TRUE(test_support::LoadDatumTable());
}

inline TPuntVol P(double metros, float altitud, double tiempo) {
    TPuntVol p;
    p.punto.De_Doubles(7.0 + metros / 80000.0, 46.0);
    p.punto.altitude = altitud;
    p.tiempo = tiempo;
    return p;
}

// n points paso metres and one second apart, the altitude given by the function of the index.
inline void Genera(TTrack& t, int n, double paso, const std::function<float(int)>& altitud, int desde = 0) {
    for (int i = desde; i < desde + n; ++i)
        t.Anyade_Punto(P(paso * i, altitud(i), kT0 + i), -1, true);
    t.Recalculate(true, true, true, nullptr);
}

// The painter's own context painting into a white bitmap of w x h.
struct Lienzo {
    TDibIGrasterizable bmp;
    TGraficaPerfil& g;
    int w, h;
    Lienzo(TGraficaPerfil& g_, int w_, int h_) : g(g_), w(w_), h(h_) {
        EXPECT_TRUE(bmp.Crea(w, h));
        bmp.GetRasterizer()->Clear(TColoresIG::F_White());
        g.dc.BeginPaint(bmp);
        g.dc.screen_scale = 1.0f;
        g.dc.SetFont("Arial", 11);
        g.dc.ancho = w;
        g.dc.alto = h;
    }
    ~Lienzo() { g.dc.EndPaint(); }
    uint16_t at(int x, int y) const { return bmp.GetPixel(x, y).Col16bits_565(); }
    // Pixels of exactly colour c (as RGB565) inside x0 <= x < x1, y0 <= y < y1.
    int Cuenta(TColorIG c, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) const {
        if (x1 < 0) x1 = w;
        if (y1 < 0) y1 = h;
        const uint16_t p = c.Col16bits_565();
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x)
                n += at(x, y) == p;
        return n;
    }
};

} // namespace profile_test
