// Drawing surfaces with guard pixels for the rasterizer tests of lines, blits and the map scene, which
// compare them with golden images (test_support/golden_image.h).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/idc.h"
#include "graphics/imagen.h"
#include "graphics/rasterizer16.h"
#include "test_support/golden_image.h"

namespace rastertest {

// A rasterizer that lets the tests read its protected state.
class RasterPrueba : public TRasterizerZVK16s {
public:
    int32_t HalfBefore() const { return halfWidthBefore_; }
    int32_t HalfAfter() const { return halfWidthAfter_; }
    int32_t Reduccion() const { return widthReduction_; }
    uint8_t DashStep() const { return dashStep_; }
    uint8_t DashShift() const { return dashShift_; }
    uint16_t BrushColor() const { return brushColor_; }
    const TPerfilPluma* Perfil() const { return perfilPluma_.get(); }
};

// RGB565 pixels with guard words before and after the buffer, drawn by a rasterizer of type Raster (a test's
// own subclass when it watches or sets protected state).
template <class Raster> struct LienzoDe {
    static constexpr uint16_t kGuarda = 0xA5A5;
    static constexpr int kMargen = 64;
    int w, h, stride;
    std::vector<uint16_t> mem;
    Raster r;

    uint16_t fondo;

    LienzoDe(int w_, int h_, uint16_t fondo_ = 0) : w(w_), h(h_), stride(w_ + (w_ & 1)), fondo(fondo_) {
        mem.assign(size_t(stride) * size_t(h) + 2 * kMargen, kGuarda);
        std::fill(pix(), pix() + size_t(stride) * size_t(h), fondo);
        r.Init16(w, h, 565, pix());
    }
    uint16_t* pix() { return mem.data() + kMargen; }
    const uint16_t* pix() const { return mem.data() + kMargen; }
    uint16_t at(int x, int y) const { return pix()[size_t(y) * size_t(stride) + size_t(x)]; }
    void set(int x, int y, uint16_t c) { pix()[size_t(y) * size_t(stride) + size_t(x)] = c; }
    bool GuardasIntactas() const {
        for (int i = 0; i < kMargen; ++i)
            if (mem[size_t(i)] != kGuarda || mem[mem.size() - 1 - size_t(i)] != kGuarda) return false;
        // The pad column of an odd width is outside the image too.
        if (w & 1)
            for (int y = 0; y < h; ++y)
                if (pix()[size_t(y) * size_t(stride) + size_t(w)] != fondo) return false;
        return true;
    }
    int Pintados(uint16_t bg = 0) const {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                n += at(x, y) != bg;
        return n;
    }
    // Rows (or columns) painted in one column (row).
    std::vector<int> FilasPintadas(int x, uint16_t bg = 0) const {
        std::vector<int> v;
        for (int y = 0; y < h; ++y)
            if (at(x, y) != bg) v.push_back(y);
        return v;
    }
    std::vector<int> ColumnasPintadas(int y, uint16_t bg = 0) const {
        std::vector<int> v;
        for (int x = 0; x < w; ++x)
            if (at(x, y) != bg) v.push_back(x);
        return v;
    }
    // The painted columns of row y as "first..last" runs, e.g. "2..5 8..8".
    std::string Fila(int y, uint16_t bg = 0) const {
        std::string s;
        for (int x = 0; x < w; ++x) {
            if (at(x, y) == bg) continue;
            int fin = x;
            while (fin + 1 < w && at(fin + 1, y) != bg)
                ++fin;
            if (!s.empty()) s += ' ';
            s += std::to_string(x) + ".." + std::to_string(fin);
            x = fin;
        }
        return s;
    }
};

using Lienzo = LienzoDe<RasterPrueba>;

// A drawing context (IDC, or a map context derived from it) over a 16-bit memory device cleared to a
// background colour: what the context paints is read back pixel by pixel.
template <class Contexto = IDC> struct DispositivoDe {
    TImagenIG img;
    Contexto dc;
    int w, h;
    DispositivoDe(int w_, int h_, TColorIG fondo) : w(w_), h(h_) {
        EXPECT_TRUE(img.CreaCompatible(w, -h, 16));
        img.GetRasterizer()->Clear(fondo);
        dc.Set_hDC(img.RetornaHDC());
    }
    uint16_t at(int x, int y) const { return img.GetRasterizer()->GetPixel(TPointIG(x, y)).Col16bits_565(); }
    // Pixels that differ from the given colour.
    int Distintos(uint16_t color) const {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                n += at(x, y) != color;
        return n;
    }
};

inline std::vector<int> Rango(int a, int b) {
    std::vector<int> v;
    for (int i = a; i <= b; ++i)
        v.push_back(i);
    return v;
}

// The golden-image helpers (tests/test_support/golden_image.h) under their usual names here.
using goldenimage::CompruebaDorada;
using goldenimage::EscribePNG;
using goldenimage::LeePNG;

} // namespace rastertest
