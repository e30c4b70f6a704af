// Drawing surfaces with guard pixels and PNG golden images for the rasterizer tests of lines, blits
// and the map scene. A golden PNG is 8-bit RGB with each RGB565 field widened by bit replication, so
// it holds the 16-bit pixels exactly; ORVAN_REGEN_GOLDEN=1 rewrites it from the current output.
#pragma once

#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/rasterizer16.h"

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

inline std::vector<int> Rango(int a, int b) {
    std::vector<int> v;
    for (int i = a; i <= b; ++i)
        v.push_back(i);
    return v;
}

// The golden-image helpers take any surface with w, h and at(x, y) giving RGB565 pixels.
template <class Superficie> inline bool EscribePNG(const std::string& ruta, const Superficie& l) {
    FILE* f = std::fopen(ruta.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(l.w), png_uint_32(l.h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> fila(size_t(l.w) * 3);
    for (int y = 0; y < l.h; ++y) {
        for (int x = 0; x < l.w; ++x) {
            const uint16_t p = l.at(x, y);
            const unsigned r = p >> 11, g = (p >> 5) & 63, b = p & 31;
            fila[size_t(x) * 3] = png_byte((r << 3) | (r >> 2));
            fila[size_t(x) * 3 + 1] = png_byte((g << 2) | (g >> 4));
            fila[size_t(x) * 3 + 2] = png_byte((b << 3) | (b >> 2));
        }
        png_write_row(png, fila.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

inline bool LeePNG(const std::string& ruta, int& w, int& h, std::vector<uint16_t>& out) {
    FILE* f = std::fopen(ruta.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB || png_get_bit_depth(png, info) != 8) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    w = int(png_get_image_width(png, info));
    h = int(png_get_image_height(png, info));
    out.assign(size_t(w) * size_t(h), 0);
    std::vector<png_byte> fila(size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        png_read_row(png, fila.data(), nullptr);
        for (int x = 0; x < w; ++x)
            out[size_t(y) * size_t(w) + size_t(x)] =
                uint16_t(((fila[size_t(x) * 3] >> 3) << 11) | ((fila[size_t(x) * 3 + 1] >> 2) << 5) |
                         (fila[size_t(x) * 3 + 2] >> 3));
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

template <class Superficie> inline void CompruebaDorada(const std::string& nombre, const Superficie& l) {
    const std::string ruta = std::string(ORVAN_TEST_DATA) + "/raster/" + nombre + ".png";
    const char* regen = std::getenv("ORVAN_REGEN_GOLDEN");
    if (regen && std::string(regen) == "1") {
        ASSERT_TRUE(EscribePNG(ruta, l)) << ruta;
        return;
    }
    int w = 0, h = 0;
    std::vector<uint16_t> esperado;
    ASSERT_TRUE(LeePNG(ruta, w, h, esperado)) << "missing or unreadable golden image " << ruta;
    ASSERT_EQ(w, l.w);
    ASSERT_EQ(h, l.h);
    int distintos = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (esperado[size_t(y) * size_t(w) + size_t(x)] != l.at(x, y)) {
                if (distintos < 5)
                    ADD_FAILURE() << nombre << ": pixel " << x << "," << y << " is " << l.at(x, y) << ", expected "
                                  << esperado[size_t(y) * size_t(w) + size_t(x)];
                ++distintos;
            }
    EXPECT_EQ(distintos, 0) << nombre;
}

} // namespace rastertest
