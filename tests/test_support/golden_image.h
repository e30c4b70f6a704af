// Golden images of 16-bit drawings: a PNG in tests/data/raster is 8-bit RGB with each RGB565 field widened
// by bit replication, so it holds the 16-bit pixels exactly; ORVAN_REGEN_GOLDEN=1 rewrites it from the
// current output. Used by the drawing tests of every folder.
#pragma once

#include <gtest/gtest.h>

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace goldenimage {

// A frame as RGB565 pixels, row after row: a screenshot's PNG read back, or an OpenGL frame.
struct Marco565 {
    int w = 0, h = 0;
    std::vector<uint16_t> px;
    uint16_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
    bool operator==(const Marco565&) const = default;
};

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

// The golden image of a frame: with ORVAN_REGEN_GOLDEN=1 the frame is written as it and nothing is compared
// (comparar false); else the image is read into esperado, its size checked against the frame's.
template <class Superficie>
inline void LeeDorada(const std::string& nombre, const Superficie& l, std::vector<uint16_t>& esperado, bool& comparar) {
    comparar = false;
    const std::string ruta = std::string(ORVAN_TEST_DATA) + "/raster/" + nombre + ".png";
    const char* regen = std::getenv("ORVAN_REGEN_GOLDEN");
    if (regen && std::string(regen) == "1") {
        ASSERT_TRUE(EscribePNG(ruta, l)) << ruta;
        return;
    }
    int w = 0, h = 0;
    ASSERT_TRUE(LeePNG(ruta, w, h, esperado)) << "missing or unreadable golden image " << ruta;
    ASSERT_EQ(w, l.w);
    ASSERT_EQ(h, l.h);
    comparar = true;
}

template <class Superficie> inline void CompruebaDorada(const std::string& nombre, const Superficie& l) {
    std::vector<uint16_t> esperado;
    bool comparar = false;
    LeeDorada(nombre, l, esperado, comparar);
    if (!comparar) return;
    const int w = l.w, h = l.h;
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

// ---- Frames of the OpenGL library (Mesa's llvmpipe), whose edges may move by a pixel between versions
// and colours by a few 5-6-5 levels.

// A frame read back from an OpenGL context (any bitmap with GetPixel(x, y) giving a colour with Red,
// Green and Blue) as RGB565 pixels.
using MarcoGL = Marco565;
template <class Mapa> inline MarcoGL LeeMarcoGL(const Mapa& leido, int w, int h) {
    MarcoGL m;
    m.w = w;
    m.h = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto c = leido.GetPixel(x, y);
            m.px.push_back(uint16_t(((c.Red() >> 3) << 11) | ((c.Green() >> 2) << 5) | (c.Blue() >> 3)));
        }
    return m;
}

// The golden image check of such a frame (ORVAN_REGEN_GOLDEN=1 rewrites it): at least 98 % of the pixels
// agree within 2, 4 and 2 levels, and more than a tenth differ from the background (the scene is not blank).
inline void CompruebaDoradaGL(const std::string& nombre, const MarcoGL& l, uint16_t fondo) {
    std::vector<uint16_t> esperado;
    bool comparar = false;
    LeeDorada(nombre, l, esperado, comparar);
    if (!comparar) return;
    const int w = l.w, h = l.h;
    int iguales = 0, pintados = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint16_t a = esperado[size_t(y) * size_t(w) + size_t(x)], b = l.at(x, y);
            const int dr = std::abs(int(a >> 11) - int(b >> 11));
            const int dg = std::abs(int((a >> 5) & 63) - int((b >> 5) & 63));
            const int db = std::abs(int(a & 31) - int(b & 31));
            if (dr <= 2 && dg <= 4 && db <= 2) ++iguales;
            if (b != fondo) ++pintados;
        }
    EXPECT_GE(iguales, w * h * 98 / 100) << nombre << ": " << iguales << " of " << w * h;
    EXPECT_GT(pintados, w * h / 10) << nombre;
}

} // namespace goldenimage
