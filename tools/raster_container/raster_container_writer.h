// The raster container the engine's reader opens (engine/maps/raster_format.h), written by our data tools:
// the header, the layer and cell offset tables, the extra text, and the write through a temporary file.
// Header only and independent of the engine; the raster map writer (tools/raster/rmap_writer.h) and the
// elevation writer (tools/terrain/qdem_writer.h) fill its cells with their own kinds.
//
// File written (little-endian; offsets are 64-bit absolute positions):
//   "OrvandalRasterImage" | int32 version (4-10, 10 unless asked) | int32 kept value (from version 6) |
//   int32 coding mode (from version 7) | int32 width | int32 -height (rows top first) | int32 bits per sample |
//   int32 0 | int32 cell width | int32 cell height | int64 extra data offset | int32 colours 0 | int32 layers |
//   int64 layer offsets... (0: the layer is absent)
//   per layer: int32 width | int32 -height | int32 columns | int32 rows | int64 cell offsets (row-major)
//   per cell:  whatever the writer's cell function appends (its own kind first), or int32 kind 8 alone for
//              a cell asked to be empty
//   extra:     int32 kind 1 | int32 length | text (UTF-8 from version 10, Latin-1 before, no terminator)
// Cells are square (the side "lado"); the last column and row of a layer hold what is left of it. Old
// elevation files (version 4) wrote their heights positive though their rows run top first: the option
// altos_positivos writes them so.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace orvan_contenedor {

inline constexpr char kMagia[] = "OrvandalRasterImage";
inline constexpr int kLargoMagia = 19;
inline constexpr int32_t kVersion = 10;
inline constexpr int32_t kVersionMinima = 4;
// Version from which the extra text is UTF-8 (Latin-1 before).
inline constexpr int32_t kVersionUtf8 = 10;
// Kind of an empty cell record: the kind alone.
inline constexpr int32_t kCeldaVacia = 8;
// Kind of the extra data: a text.
inline constexpr int32_t kExtraTexto = 1;

// Little-endian bytes of a file being composed in memory.
class TBytes {
public:
    std::vector<uint8_t> datos;
    void I32(int32_t v) {
        for (int k = 0; k < 4; ++k)
            datos.push_back(uint8_t(uint32_t(v) >> (8 * k)));
    }
    void I64(int64_t v) {
        for (int k = 0; k < 8; ++k)
            datos.push_back(uint8_t(uint64_t(v) >> (8 * k)));
    }
    void PonI64(size_t pos, int64_t v) {
        for (int k = 0; k < 8; ++k)
            datos[pos + size_t(k)] = uint8_t(uint64_t(v) >> (8 * k));
    }
    void Anade(const void* p, size_t n) {
        if (n == 0) return;
        const size_t en = datos.size();
        datos.resize(en + n);
        std::memcpy(datos.data() + en, p, n);
    }
};

// Width and height of one layer of the pyramid.
struct TLado {
    int32_t ancho = 0;
    int32_t alto = 0;
};

// Appends the cell of w x h samples at (x0, y0) of layer `capa` to f, its kind first; false when it cannot.
using TEscribeCelda = std::function<bool(size_t capa, int32_t x0, int32_t y0, int32_t w, int32_t h, TBytes& f)>;

// How a file is laid out beyond its pictures: the version and its header fields, layers left absent,
// cells written empty.
struct TOpciones {
    int32_t version = kVersion;
    int32_t valor_guardado = 0; // written from version 6
    int32_t modo_celdas = 0;    // written from version 7
    bool altos_positivos = false;
    std::vector<bool> capas_ausentes; // layer i is absent where true
    // The cell (column, row) of a layer is written as an empty record (kind 8) where this answers true.
    std::function<bool(size_t capa, int32_t columna, int32_t fila)> celda_vacia;
};

// UTF-8 text as Latin-1: characters past 0xFF become '?'.
inline std::string Latin1(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const uint8_t b = uint8_t(utf8[i]);
        uint32_t c = b;
        size_t n = 1;
        if (b >= 0xF0)
            n = 4, c = b & 0x07u;
        else if (b >= 0xE0)
            n = 3, c = b & 0x0Fu;
        else if (b >= 0xC0)
            n = 2, c = b & 0x1Fu;
        for (size_t k = 1; k < n && i + k < utf8.size(); ++k)
            c = c << 6 | (uint8_t(utf8[i + k]) & 0x3Fu);
        out += c <= 0xFF ? char(c) : '?';
        i += n;
    }
    return out;
}

// The whole file in memory: layer 0 of bits per sample and the layers' sides as given, in cells of lado x lado,
// then the extra text. False (nothing in salida) when a cell cannot be written or the version is not 4-10.
inline bool Compone(const std::vector<TLado>& capas, int32_t bits, int32_t lado, const TEscribeCelda& celda,
                    const std::string& extra, std::vector<uint8_t>& salida, const TOpciones& o = TOpciones()) {
    if (capas.empty() || lado < 1 || o.version < kVersionMinima || o.version > kVersion) return false;
    const int32_t signo = o.altos_positivos ? 1 : -1;
    TBytes f;
    f.Anade(kMagia, kLargoMagia);
    f.I32(o.version);
    if (o.version >= 6) f.I32(o.valor_guardado);
    if (o.version >= 7) f.I32(o.modo_celdas);
    f.I32(capas[0].ancho);
    f.I32(signo * capas[0].alto);
    f.I32(bits);
    f.I32(0);
    f.I32(lado);
    f.I32(lado);
    const size_t pos_extra = f.datos.size();
    f.I64(0);
    f.I32(0); // colours
    f.I32(int32_t(capas.size()));
    const size_t pos_capas = f.datos.size();
    for (size_t i = 0; i < capas.size(); ++i)
        f.I64(0);
    for (size_t i = 0; i < capas.size(); ++i) {
        if (i < o.capas_ausentes.size() && o.capas_ausentes[i]) continue;
        const TLado& c = capas[i];
        const int32_t columnas = (c.ancho + lado - 1) / lado, filas = (c.alto + lado - 1) / lado;
        f.PonI64(pos_capas + 8 * i, int64_t(f.datos.size()));
        f.I32(c.ancho);
        f.I32(signo * c.alto);
        f.I32(columnas);
        f.I32(filas);
        const size_t tabla = f.datos.size();
        for (int32_t k = 0; k < columnas * filas; ++k)
            f.I64(0);
        for (int32_t r = 0; r < filas; ++r)
            for (int32_t col = 0; col < columnas; ++col) {
                const int32_t x0 = col * lado, y0 = r * lado;
                f.PonI64(tabla + 8 * size_t(r * columnas + col), int64_t(f.datos.size()));
                if (o.celda_vacia && o.celda_vacia(i, col, r)) {
                    f.I32(kCeldaVacia);
                    continue;
                }
                if (!celda(i, x0, y0, std::min(lado, c.ancho - x0), std::min(lado, c.alto - y0), f)) return false;
            }
    }
    f.PonI64(pos_extra, int64_t(f.datos.size()));
    const std::string texto = o.version >= kVersionUtf8 ? extra : Latin1(extra);
    f.I32(kExtraTexto);
    f.I32(int32_t(texto.size()));
    f.Anade(texto.data(), texto.size());
    salida = std::move(f.datos);
    return true;
}

// Writes bytes through a temporary file renamed over the target; false with the reason.
inline bool Escribe(const std::string& ruta, const std::vector<uint8_t>& bytes, std::string& error) {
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

} // namespace orvan_contenedor
