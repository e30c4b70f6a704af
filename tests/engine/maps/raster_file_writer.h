// A writer of the program's own raster map container for the tests: a header of any version, layers
// (some absent), cells of any kind and length, and the extra data text.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/dib.h"
#include "maps/raster_format.h"

namespace rasterfile {

// A little-endian byte writer.
struct Bytes {
    std::string b;
    Bytes& I32(int32_t v) {
        for (int i = 0; i < 4; ++i)
            b += char(uint32_t(v) >> (8 * i) & 0xff);
        return *this;
    }
    Bytes& I64(int64_t v) {
        for (int i = 0; i < 8; ++i)
            b += char(uint64_t(v) >> (8 * i) & 0xff);
        return *this;
    }
    Bytes& Raw(const std::string& s) {
        b += s;
        return *this;
    }
    void I64At(size_t pos, int64_t v) {
        for (int i = 0; i < 8; ++i)
            b[pos + i] = char(uint64_t(v) >> (8 * i) & 0xff);
    }
};

inline std::string Zlib(const std::string& raw) {
    uLongf n = compressBound(raw.size());
    std::string out(n, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
    out.resize(n);
    return out;
}

// One cell record: kind, then (for the pixel kinds) width, height, length and the payload.
struct Celda {
    int32_t tipo = kCeldaZlib;
    int32_t ancho = 0;
    int32_t alto = 0;
    std::string datos;
    int32_t largo = -1; // the stored length; -1: the payload's own
};

// A layer: its size and its cells, row-major.
struct Capa {
    int32_t ancho = 0;
    int32_t alto = 0;
    int32_t columnas = 0;
    int32_t filas = 0;
    std::vector<Celda> celdas;
    bool ausente = false;
};

struct Fichero {
    int32_t version = 10;
    int32_t ancho = 16;
    int32_t alto = 16;
    int32_t bits = 8;
    int32_t ancho_celda = 8;
    int32_t alto_celda = 8;
    std::vector<uint32_t> colores;
    std::vector<Capa> capas;
    bool con_extra = true;
    int32_t tipo_extra = 1;
    std::string extra;

    std::string Escribe() const {
        Bytes f;
        f.Raw(kMagicOrvandalRaster).I32(version);
        if (version >= 6) f.I32(77);
        if (version >= 7) f.I32(0);
        f.I32(ancho).I32(alto).I32(bits).I32(0).I32(ancho_celda).I32(alto_celda);
        const size_t pos_extra = f.b.size();
        f.I64(0).I32(int32_t(colores.size()));
        for (uint32_t c : colores)
            f.I32(int32_t(c));
        f.I32(int32_t(capas.size()));
        const size_t pos_capas = f.b.size();
        for (size_t i = 0; i < capas.size(); ++i)
            f.I64(0);
        for (size_t i = 0; i < capas.size(); ++i) {
            const Capa& c = capas[i];
            if (c.ausente) continue;
            f.I64At(pos_capas + 8 * i, int64_t(f.b.size()));
            f.I32(c.ancho).I32(c.alto).I32(c.columnas).I32(c.filas);
            const size_t tabla = f.b.size();
            for (size_t k = 0; k < c.celdas.size(); ++k)
                f.I64(0);
            for (size_t k = 0; k < c.celdas.size(); ++k) {
                const Celda& cel = c.celdas[k];
                f.I64At(tabla + 8 * k, int64_t(f.b.size()));
                f.I32(cel.tipo);
                const int32_t largo = cel.largo >= 0 ? cel.largo : int32_t(cel.datos.size());
                if (cel.tipo == kCeldaJpeg)
                    f.I32(largo).Raw(cel.datos);
                else if (cel.tipo != kCeldaVacia)
                    f.I32(cel.ancho).I32(cel.alto).I32(largo).Raw(cel.datos);
            }
        }
        if (con_extra) {
            f.I64At(pos_extra, int64_t(f.b.size()));
            f.I32(tipo_extra).I32(int32_t(extra.size())).Raw(extra);
        }
        return f.b;
    }
};

// An 8-bit cell whose every pixel is valor (rows padded to 4 bytes).
inline Celda CeldaGris(int32_t w, int32_t h, uint8_t valor, int32_t tipo = kCeldaZlib) {
    std::string raw(size_t(TDibIG::ScanBytes(w, 8)) * size_t(h < 0 ? -h : h), char(valor));
    if (tipo == kCeldaZlibIntercambiada)
        IntercambiaBytesCeldaRaster(reinterpret_cast<uint8_t*>(raw.data()), raw.size());
    return Celda{tipo, w, h, Zlib(raw)};
}

inline std::vector<uint32_t> Grises() {
    std::vector<uint32_t> t(256);
    for (uint32_t i = 0; i < 256; ++i)
        t[i] = i * 0x010101u;
    return t;
}

// Three layers of 16, 8 and 4 pixels in cells of 8: layer n's cells have the value 10 * (n + 1) + cell.
inline Fichero Piramide() {
    Fichero f;
    f.colores = Grises();
    f.capas.push_back(
        {16, 16, 2, 2, {CeldaGris(8, 8, 10), CeldaGris(8, 8, 11), CeldaGris(8, 8, 12), CeldaGris(8, 8, 13)}});
    f.capas.push_back({8, 8, 1, 1, {CeldaGris(8, 8, 20)}});
    f.capas.push_back({4, 4, 1, 1, {CeldaGris(4, 4, 30)}});
    return f;
}

} // namespace rasterfile
