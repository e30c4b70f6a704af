// A white 16-bit bitmap with a drawing context painting into it, and pixel counts over rectangles: the
// canvas of the chart painting tests.
#pragma once

#include <algorithm>
#include <cstdint>

#include "graphics/color.h"
#include "graphics/dib.h"
#include "graphics/idc.h"
#include "graphics/imagen.h"
#include "graphics/rasterizer16.h"

namespace chart_test {

constexpr uint32_t kBlanco = 0xFFFFFFu;

struct Lienzo {
    TDibIGrasterizable bmp;
    IDC dc;
    int w, h;
    Lienzo(int w_, int h_) : w(w_), h(h_) {
        EXPECT_TRUE(bmp.Crea(w, h));
        bmp.GetRasterizer()->Clear(TColorIG(kBlanco));
        dc.BeginPaint(bmp);
    }
    ~Lienzo() { dc.EndPaint(); }
    uint16_t at(int x, int y) const { return bmp.GetPixel(x, y).Col16bits_565(); }
    TColorIG Color(int x, int y) const { return bmp.GetPixel(x, y); }
    // Pixels of exactly colour c inside r.
    int Cuenta(uint32_t c, const TRectIG& r) const {
        const uint16_t p = TColorIG(c).Col16bits_565();
        int n = 0;
        for (int y = std::max(0, r.top); y < std::min(h, r.bottom); ++y)
            for (int x = std::max(0, r.left); x < std::min(w, r.right); ++x)
                n += at(x, y) == p;
        return n;
    }
    int Distintos(const TRectIG& r) const {
        int n = 0;
        for (int y = std::max(0, r.top); y < std::min(h, r.bottom); ++y)
            for (int x = std::max(0, r.left); x < std::min(w, r.right); ++x)
                n += at(x, y) != TColorIG(kBlanco).Col16bits_565();
        return n;
    }
    // Pixels whose red channel dominates (markers, selection).
    int Rojos(const TRectIG& r) const {
        int n = 0;
        for (int y = std::max(0, r.top); y < std::min(h, r.bottom); ++y)
            for (int x = std::max(0, r.left); x < std::min(w, r.right); ++x) {
                const TColorIG c = Color(x, y);
                n += c.Red() > 200 && c.Green() < 120 && c.Blue() < 120;
            }
        return n;
    }
    int Paint(TOrvanCharts& c) { return c.OnPaint(&dc, TRectIG(0, 0, w, h)); }
};

} // namespace chart_test
