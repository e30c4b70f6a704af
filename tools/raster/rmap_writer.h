// Writer of the program's own raster map files ("rmap"): the raster container of the engine's reader
// (engine/maps/raster_format.h, written by tools/raster_container/raster_container_writer.h) holding a pyramid
// of 24-bit pictures in zlib cells (kind 2) or JPEG cells (kind 7, libjpeg) and a map calibration text (a
// sectioned IMP file) as its extra data. Header only and independent of the engine, so the engine's readers
// are tested against it; used by make_rmap and by the map tests.
//
// Cells written (the container's header, tables and extra text are the shared writer's, bits 24, any
// version 4-10, layers absent and empty cells (kind 8) as its options say):
//   int32 kind 2 | int32 width | int32 -height | int32 length | zlib stream of the cell's rows
//              (blue, green, red per pixel as in device-independent bitmaps, each row padded to 4 bytes)
//   or:        int32 kind 4 | the same, the rows' bytes exchanged in pairs before compression
//              (engine/maps/raster_cell_exchange.h, the reader's own definition)
//   or:        int32 kind 7 | int32 length | a whole JPEG file of the cell (quality kCalidadJpeg)
// Layer n is layer 0 sampled every 2^n pixels (its sides halve, rounding down); layers are added while
// the last one has more than one column or row of cells, and never past a side of one pixel.
#pragma once

#include <jpeglib.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "maps/raster_cell_exchange.h"
#include "raster_container/raster_container_writer.h"

namespace rmap_writer {

inline constexpr int32_t kCeldaZlib = 2;
inline constexpr int32_t kCeldaZlibIntercambiada = 4;
inline constexpr int32_t kCeldaJpeg = 7;
inline constexpr int kCalidadJpeg = 95;

// A picture of 8-bit red, green, blue pixels, rows top first.
struct TImagenRGB {
    int32_t ancho = 0;
    int32_t alto = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* Pixel(int32_t x, int32_t y) const { return &rgb[(size_t(y) * size_t(ancho) + size_t(x)) * 3]; }
};

// Every other pixel of the picture, the sides halved rounding down.
inline TImagenRGB Reduce(const TImagenRGB& p) {
    TImagenRGB r;
    r.ancho = p.ancho / 2;
    r.alto = p.alto / 2;
    r.rgb.resize(size_t(r.ancho) * size_t(r.alto) * 3);
    for (int32_t y = 0; y < r.alto; ++y)
        for (int32_t x = 0; x < r.ancho; ++x)
            for (int k = 0; k < 3; ++k)
                r.rgb[(size_t(y) * size_t(r.ancho) + size_t(x)) * 3 + size_t(k)] = p.Pixel(2 * x, 2 * y)[k];
    return r;
}

// The layers of a picture: layer 0 and its reductions.
inline std::vector<TImagenRGB> Piramide(const TImagenRGB& p, int32_t lado) {
    std::vector<TImagenRGB> capas{p};
    while ((capas.back().ancho > lado || capas.back().alto > lado) && capas.back().ancho >= 2 && capas.back().alto >= 2)
        capas.push_back(Reduce(capas.back()));
    return capas;
}

// The cell of w x h pixels at (x0, y0) as rows padded to 4 bytes, compressed; false when zlib fails.
// With intercambia, the rows' bytes are exchanged in pairs first (kind 4).
inline bool CeldaZlib(const TImagenRGB& p, int32_t x0, int32_t y0, int32_t w, int32_t h, std::vector<uint8_t>& out,
                      bool intercambia = false) {
    const size_t fila = (size_t(w) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> raw(fila * size_t(h), 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k)
                raw[size_t(y) * fila + size_t(x) * 3 + size_t(k)] = p.Pixel(x0 + x, y0 + y)[2 - k];
    if (intercambia) IntercambiaBytesCeldaRaster(raw.data(), raw.size());
    uLongf n = compressBound(uLong(raw.size()));
    out.resize(n);
    if (compress2(out.data(), &n, raw.data(), uLong(raw.size()), 9) != Z_OK) return false;
    out.resize(n);
    return true;
}

// The cell of w x h pixels at (x0, y0) as a JPEG file image; false when libjpeg fails.
inline bool CeldaJpeg(const TImagenRGB& p, int32_t x0, int32_t y0, int32_t w, int32_t h, std::vector<uint8_t>& out) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long largo = 0;
    jpeg_mem_dest(&c, &buffer, &largo);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, kCalidadJpeg, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> fila(size_t(w) * 3);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k)
                fila[size_t(x) * 3 + size_t(k)] = p.Pixel(x0 + x, y0 + y)[k];
        JSAMPROW r = fila.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    out.assign(buffer, buffer + largo);
    std::free(buffer);
    return !out.empty();
}

// The whole file in memory: the picture's pyramid in cells of lado x lado pixels of kind tipo (2, 4 or 7)
// and the calibration text, laid out as opciones says.
inline bool ComponeRmap(const TImagenRGB& imagen, const std::string& calibracion, int32_t lado,
                        std::vector<uint8_t>& salida, int32_t tipo = kCeldaZlib,
                        const orvan_contenedor::TOpciones& opciones = orvan_contenedor::TOpciones()) {
    if (imagen.ancho < 1 || imagen.alto < 1 || lado < 1 ||
        imagen.rgb.size() != size_t(imagen.ancho) * size_t(imagen.alto) * 3 ||
        (tipo != kCeldaZlib && tipo != kCeldaZlibIntercambiada && tipo != kCeldaJpeg))
        return false;
    const std::vector<TImagenRGB> capas = Piramide(imagen, lado);
    std::vector<orvan_contenedor::TLado> lados;
    for (const TImagenRGB& c : capas)
        lados.push_back({c.ancho, c.alto});
    const auto celda = [&](size_t capa, int32_t x0, int32_t y0, int32_t w, int32_t h, orvan_contenedor::TBytes& f) {
        std::vector<uint8_t> z;
        if (tipo == kCeldaJpeg) {
            if (!CeldaJpeg(capas[capa], x0, y0, w, h, z)) return false;
            f.I32(kCeldaJpeg);
            f.I32(int32_t(z.size()));
            f.Anade(z.data(), z.size());
            return true;
        }
        if (!CeldaZlib(capas[capa], x0, y0, w, h, z, tipo == kCeldaZlibIntercambiada)) return false;
        f.I32(tipo);
        f.I32(w);
        f.I32(opciones.altos_positivos ? h : -h);
        f.I32(int32_t(z.size()));
        f.Anade(z.data(), z.size());
        return true;
    };
    return orvan_contenedor::Compone(lados, 24, lado, celda, calibracion, salida, opciones);
}

// Writes the file through a temporary file renamed over the target; false with the reason.
inline bool EscribeRmap(const std::string& ruta, const TImagenRGB& imagen, const std::string& calibracion, int32_t lado,
                        std::string& error, int32_t tipo = kCeldaZlib,
                        const orvan_contenedor::TOpciones& opciones = orvan_contenedor::TOpciones()) {
    std::vector<uint8_t> bytes;
    if (!ComponeRmap(imagen, calibracion, lado, bytes, tipo, opciones)) {
        error = "picture, cell size, cell kind or version not usable";
        return false;
    }
    return orvan_contenedor::Escribe(ruta, bytes, error);
}

} // namespace rmap_writer
