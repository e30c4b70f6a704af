// Writer of the program's own raster map files ("rmap"): the raster container of the engine's reader
// (engine/maps/raster_format.h) holding a pyramid of 24-bit pictures in zlib cells (kind 2) or JPEG cells
// (kind 7, libjpeg) and a map calibration text (a sectioned IMP file) as its extra data. Header only and independent of
// the engine, so the engine's readers are tested against it; used by make_rmap and by the map tests.
//
// File written (little-endian; offsets are 64-bit absolute positions):
//   "OrvandalRasterImage" | int32 version 10 | int32 kept value 0 | int32 coding mode 0 | int32 width |
//   int32 -height (rows top first) | int32 bits 24 | int32 0 | int32 cell width | int32 cell height |
//   int64 extra data offset | int32 colours 0 | int32 layers | int64 layer offsets...
//   per layer: int32 width | int32 -height | int32 columns | int32 rows | int64 cell offsets (row-major)
//   per cell:  int32 kind 2 | int32 width | int32 -height | int32 length | zlib stream of the cell's rows
//              (blue, green, red per pixel as in device-independent bitmaps, each row padded to 4 bytes)
//   or:        int32 kind 7 | int32 length | a whole JPEG file of the cell (quality kCalidadJpeg)
//   extra:     int32 kind 1 | int32 length | calibration text (UTF-8, no terminator)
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

namespace rmap_writer {

inline constexpr char kMagia[] = "OrvandalRasterImage";
inline constexpr int kLargoMagia = 19;
inline constexpr int32_t kVersion = 10;
inline constexpr int32_t kCeldaZlib = 2;
inline constexpr int32_t kCeldaJpeg = 7;
inline constexpr int kCalidadJpeg = 95;
inline constexpr int32_t kExtraTexto = 1;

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

class TBytes {
public:
    std::vector<uint8_t> b;
    void I32(int32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    }
    void I64(int64_t v) {
        for (int i = 0; i < 8; ++i)
            b.push_back(uint8_t(uint64_t(v) >> (8 * i)));
    }
    void I64At(size_t pos, int64_t v) {
        for (int i = 0; i < 8; ++i)
            b[pos + size_t(i)] = uint8_t(uint64_t(v) >> (8 * i));
    }
    void Raw(const void* p, size_t n) {
        const uint8_t* q = static_cast<const uint8_t*>(p);
        b.insert(b.end(), q, q + n);
    }
};

// The cell of w x h pixels at (x0, y0) as rows padded to 4 bytes, compressed; false when zlib fails.
inline bool CeldaZlib(const TImagenRGB& p, int32_t x0, int32_t y0, int32_t w, int32_t h, std::vector<uint8_t>& out) {
    const size_t fila = (size_t(w) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> raw(fila * size_t(h), 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int k = 0; k < 3; ++k)
                raw[size_t(y) * fila + size_t(x) * 3 + size_t(k)] = p.Pixel(x0 + x, y0 + y)[2 - k];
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

// The whole file in memory: the picture's pyramid in cells of lado x lado pixels and the calibration text.
inline bool ComponeRmap(const TImagenRGB& imagen, const std::string& calibracion, int32_t lado,
                        std::vector<uint8_t>& salida, int32_t tipo = kCeldaZlib) {
    if (imagen.ancho < 1 || imagen.alto < 1 || lado < 1 ||
        imagen.rgb.size() != size_t(imagen.ancho) * size_t(imagen.alto) * 3)
        return false;
    const std::vector<TImagenRGB> capas = Piramide(imagen, lado);
    TBytes f;
    f.Raw(kMagia, kLargoMagia);
    f.I32(kVersion);
    f.I32(0);
    f.I32(0);
    f.I32(imagen.ancho);
    f.I32(-imagen.alto);
    f.I32(24);
    f.I32(0);
    f.I32(lado);
    f.I32(lado);
    const size_t pos_extra = f.b.size();
    f.I64(0);
    f.I32(0);
    f.I32(int32_t(capas.size()));
    const size_t pos_capas = f.b.size();
    for (size_t i = 0; i < capas.size(); ++i)
        f.I64(0);
    for (size_t i = 0; i < capas.size(); ++i) {
        const TImagenRGB& c = capas[i];
        const int32_t columnas = (c.ancho + lado - 1) / lado, filas = (c.alto + lado - 1) / lado;
        f.I64At(pos_capas + 8 * i, int64_t(f.b.size()));
        f.I32(c.ancho);
        f.I32(-c.alto);
        f.I32(columnas);
        f.I32(filas);
        const size_t tabla = f.b.size();
        for (int32_t k = 0; k < columnas * filas; ++k)
            f.I64(0);
        for (int32_t r = 0; r < filas; ++r)
            for (int32_t col = 0; col < columnas; ++col) {
                const int32_t x0 = col * lado, y0 = r * lado;
                const int32_t w = std::min(lado, c.ancho - x0), h = std::min(lado, c.alto - y0);
                std::vector<uint8_t> z;
                f.I64At(tabla + 8 * size_t(r * columnas + col), int64_t(f.b.size()));
                if (tipo == kCeldaJpeg) {
                    if (!CeldaJpeg(c, x0, y0, w, h, z)) return false;
                    f.I32(kCeldaJpeg);
                    f.I32(int32_t(z.size()));
                    f.Raw(z.data(), z.size());
                    continue;
                }
                if (!CeldaZlib(c, x0, y0, w, h, z)) return false;
                f.I32(kCeldaZlib);
                f.I32(w);
                f.I32(-h);
                f.I32(int32_t(z.size()));
                f.Raw(z.data(), z.size());
            }
    }
    f.I64At(pos_extra, int64_t(f.b.size()));
    f.I32(kExtraTexto);
    f.I32(int32_t(calibracion.size()));
    f.Raw(calibracion.data(), calibracion.size());
    salida = std::move(f.b);
    return true;
}

// Writes the file through a temporary file renamed over the target; false with the reason.
inline bool EscribeRmap(const std::string& ruta, const TImagenRGB& imagen, const std::string& calibracion, int32_t lado,
                        std::string& error, int32_t tipo = kCeldaZlib) {
    std::vector<uint8_t> bytes;
    if (!ComponeRmap(imagen, calibracion, lado, bytes, tipo)) {
        error = "picture or cell size not usable";
        return false;
    }
    const std::string temporal = ruta + ".tmp";
    FILE* f = std::fopen(temporal.c_str(), "wb");
    if (!f) {
        error = "cannot write " + temporal;
        return false;
    }
    const bool escrito = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !escrito || std::rename(temporal.c_str(), ruta.c_str()) != 0) {
        std::remove(temporal.c_str());
        error = "cannot write " + ruta;
        return false;
    }
    return true;
}

} // namespace rmap_writer
