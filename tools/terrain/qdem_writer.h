// Writer of the program's elevation files ("qdem"): the raster container of the engine's reader
// (engine/maps/raster_format.h, written by tools/raster_container/raster_container_writer.h) holding a
// pyramid of 16-bit elevation grids as packed tiles (kind 9, the DEM9 bit stream of engine/maps/dem9.h) and
// the elevation model's metadata text as its extra data. Header only and independent of the engine, so the
// engine's readers are tested against it; used by make_qdem (the demonstration relief) and by the terrain tests.
//
// Cells written (the container's header, tables and extra text are the shared writer's, bits 16):
//   int32 kind 9 | int32 width | int32 -height | int32 length | packed tile
// Layer n is layer 0 sampled every 2^n samples (its sides halve, rounding down, as the engine's cell
// cache halves them); layers are added while the last one has more than one column of cells.
//
// Packed tiles: a tile of zeros is kind 0; otherwise kind 1 with rows coded against the row above: each
// row is tried as 1, 2, 4 and 8 segments (those that divide the width) and each segment takes the
// predictor (left, slope, mean of left and up, up) and residual width that cost the fewest bits; a
// segment whose residuals need more than 15 bits stores its samples whole (width 16).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "raster_container/raster_container_writer.h"

namespace orvan_qdem {

inline constexpr int32_t kCeldaDem9 = 9;
// Largest residual width a segment codes as residuals; wider ones store samples whole.
inline constexpr int kAnchoMaximoResiduo = 15;
inline constexpr int kAnchoEntero = 16;

// A grid of samples, rows top first.
struct TRejilla {
    int32_t ancho = 0;
    int32_t alto = 0;
    std::vector<int16_t> muestras;

    int16_t En(int32_t c, int32_t r) const { return muestras[size_t(r) * size_t(ancho) + size_t(c)]; }
};

// Bits fill 32-bit little-endian words from the least significant bit up.
class TEscritorBits {
public:
    void Escribe(uint32_t v, int n) {
        for (int k = 0; k < n; ++k, ++bits_) {
            if ((bits_ & 31) == 0) palabras_.push_back(0);
            if ((v >> k) & 1u) palabras_.back() |= 1u << (bits_ & 31);
        }
    }
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out;
        out.reserve(palabras_.size() * 4);
        for (uint32_t w : palabras_)
            for (int k = 0; k < 4; ++k)
                out.push_back(uint8_t(w >> (8 * k)));
        return out;
    }

private:
    std::vector<uint32_t> palabras_;
    uint64_t bits_ = 0;
};

// Width of a two's complement field holding v (at least 1).
inline int AnchoConSigno(int32_t v) {
    uint32_t u = v >= 0 ? uint32_t(v) : uint32_t(-(int64_t(v) + 1));
    int n = 1;
    while (u) {
        ++n;
        u >>= 1;
    }
    return n;
}

// The value a predictor gives for cell i of a row (the decoder's arithmetic, before the residual).
inline int32_t Prediccion(int p, const int16_t* fila, const int16_t* arriba, int32_t i) {
    const int32_t left = fila[i - 1];
    const int32_t up = arriba ? arriba[i] : 0;
    switch (p) {
    case 0:
        return left;
    case 1:
        return left + (i >= 2 ? left - fila[i - 2] : 0);
    case 2:
        return (left + up) >> 1;
    default:
        return up;
    }
}

struct TSegmento {
    int predictor = 0;
    int ancho = 0; // 0 or 2..16
    int64_t coste = 0;
};

// The cheapest predictor and width for cells [a, b) of a row.
inline TSegmento MejorSegmento(const int16_t* fila, const int16_t* arriba, int32_t a, int32_t b) {
    TSegmento mejor;
    mejor.coste = -1;
    for (int p = 0; p < 4; ++p) {
        int ancho = 0;
        bool cero = true;
        for (int32_t i = a; i < b; ++i) {
            const int32_t u = int32_t(fila[i]) - Prediccion(p, fila, arriba, i);
            if (u != 0) cero = false;
            ancho = std::max(ancho, AnchoConSigno(u));
        }
        if (cero)
            ancho = 0;
        else if (ancho < 2)
            ancho = 2;
        if (ancho > kAnchoMaximoResiduo) ancho = kAnchoEntero;
        const int64_t coste = 7 + int64_t(ancho) * (b - a);
        if (mejor.coste < 0 || coste < mejor.coste) mejor = TSegmento{ancho == kAnchoEntero ? 0 : p, ancho, coste};
    }
    return mejor;
}

// The packed tile of w x h samples (rows top first, pitch samples apart).
inline std::vector<uint8_t> CodificaDEM9(const int16_t* datos, int32_t w, int32_t h, int32_t pitch) {
    TEscritorBits b;
    bool ceros = true;
    for (int32_t r = 0; r < h && ceros; ++r)
        for (int32_t c = 0; c < w; ++c)
            if (datos[size_t(r) * pitch + c] != 0) {
                ceros = false;
                break;
            }
    if (ceros || w == 0) {
        b.Escribe(0, 2);
        return b.Bytes();
    }
    // Row starts after the first: differences from the sample above in d bits, or whole in 16.
    int d = 0;
    bool diferencias = false;
    for (int32_t r = 1; r < h; ++r) {
        const int32_t dif = int32_t(datos[size_t(r) * pitch]) - datos[size_t(r - 1) * pitch];
        if (dif != 0) diferencias = true;
        d = std::max(d, AnchoConSigno(dif));
    }
    if (!diferencias) d = 0;
    if (d > kAnchoMaximoResiduo) d = kAnchoEntero;
    b.Escribe(1, 2);
    b.Escribe(uint32_t(d), 5);
    for (int32_t r = 0; r < h; ++r) {
        const int16_t* fila = datos + size_t(r) * pitch;
        const int16_t* arriba = r > 0 ? fila - pitch : nullptr;
        int mejor_s = 0;
        int64_t mejor_coste = -1;
        std::vector<TSegmento> mejores;
        for (int s = 0; s < 4; ++s) {
            const int32_t n = 1 << s;
            if (w % n != 0 || w / n < 1) continue;
            const int32_t largo = w / n;
            std::vector<TSegmento> segs;
            int64_t coste = 0;
            for (int32_t j = 0; j < n; ++j) {
                segs.push_back(MejorSegmento(fila, arriba, j == 0 ? 1 : j * largo, (j + 1) * largo));
                coste += segs.back().coste;
            }
            if (mejor_coste < 0 || coste < mejor_coste) {
                mejor_coste = coste;
                mejor_s = s;
                mejores = segs;
            }
        }
        b.Escribe(uint32_t(mejor_s), 3);
        const int ancho_inicio = r == 0 ? kAnchoEntero : d;
        if (ancho_inicio >= kAnchoEntero)
            b.Escribe(uint16_t(fila[0]), ancho_inicio);
        else
            b.Escribe(uint32_t(int32_t(fila[0]) - arriba[0]), ancho_inicio);
        const int32_t largo = w >> mejor_s;
        for (int32_t j = 0; j < int32_t(mejores.size()); ++j) {
            const TSegmento& s = mejores[size_t(j)];
            b.Escribe(uint32_t(s.predictor), 3);
            b.Escribe(s.ancho == 0 ? 0u : uint32_t(s.ancho - 1), 4);
            for (int32_t i = j == 0 ? 1 : j * largo; i < (j + 1) * largo; ++i) {
                if (s.ancho == kAnchoEntero)
                    b.Escribe(uint16_t(fila[i]), kAnchoEntero);
                else if (s.ancho > 0)
                    b.Escribe(uint32_t(int32_t(fila[i]) - Prediccion(s.predictor, fila, arriba, i)), s.ancho);
            }
        }
    }
    return b.Bytes();
}

// Layer n + 1: every other sample of layer n, the sides halved rounding down.
inline TRejilla Reduce(const TRejilla& g) {
    TRejilla r;
    r.ancho = g.ancho / 2;
    r.alto = g.alto / 2;
    r.muestras.resize(size_t(r.ancho) * size_t(r.alto));
    for (int32_t y = 0; y < r.alto; ++y)
        for (int32_t x = 0; x < r.ancho; ++x)
            r.muestras[size_t(y) * r.ancho + x] = g.En(2 * x, 2 * y);
    return r;
}

// The whole file in memory: the grid's pyramid in cells of lado x lado samples and the metadata text.
inline std::vector<uint8_t> ComponeQdem(const TRejilla& grid, const std::string& metadatos, int32_t lado = 256,
                                        const orvan_contenedor::TOpciones& opciones = orvan_contenedor::TOpciones()) {
    std::vector<TRejilla> capas{grid};
    while ((capas.back().ancho - 1) / lado + 1 > 1 && capas.back().ancho >= 2 && capas.back().alto >= 2)
        capas.push_back(Reduce(capas.back()));
    std::vector<orvan_contenedor::TLado> lados;
    for (const TRejilla& c : capas)
        lados.push_back({c.ancho, c.alto});
    const auto celda = [&](size_t capa, int32_t x0, int32_t y0, int32_t w, int32_t h, orvan_contenedor::TBytes& f) {
        const TRejilla& c = capas[capa];
        const std::vector<uint8_t> tile =
            CodificaDEM9(c.muestras.data() + size_t(y0) * c.ancho + size_t(x0), w, h, c.ancho);
        f.I32(kCeldaDem9);
        f.I32(w);
        f.I32(opciones.altos_positivos ? h : -h);
        f.I32(int32_t(tile.size()));
        f.Anade(tile.data(), tile.size());
        return true;
    };
    std::vector<uint8_t> salida;
    orvan_contenedor::Compone(lados, 16, lado, celda, metadatos, salida, opciones);
    return salida;
}

// Writes the file through a temporary file renamed over the target; false with the reason.
inline bool EscribeQdem(const std::string& ruta, const TRejilla& grid, const std::string& metadatos, std::string& error,
                        int32_t lado = 256,
                        const orvan_contenedor::TOpciones& opciones = orvan_contenedor::TOpciones()) {
    if (grid.ancho < 1 || grid.alto < 1 || grid.muestras.size() != size_t(grid.ancho) * size_t(grid.alto)) {
        error = "the grid is empty or its samples do not fill it";
        return false;
    }
    if (lado < 1) {
        error = "the cell side must be at least 1";
        return false;
    }
    const std::vector<uint8_t> bytes = ComponeQdem(grid, metadatos, lado, opciones);
    if (bytes.empty()) {
        error = "the version is not 4-10";
        return false;
    }
    return orvan_contenedor::Escribe(ruta, bytes, error);
}

// The metadata text of a geographic grid: (lon0, lat0) the first sample's place, step in degrees.
inline std::string MetadatosGeograficos(const TRejilla& g, double lon0, double lat0, double paso, int nodata) {
    char t[512];
    std::snprintf(t, sizeof t,
                  "BYTEORDER I\nNROWS %d\nNCOLS %d\nNBANDS 1\nNBITS 16\nULXMAP %.12g\nULYMAP %.12g\nXDIM %.15g\n"
                  "YDIM %.15g\nNODATA %d\n|Projection GEOGRAPHIC\nDatum WGS84\n",
                  g.alto, g.ancho, lon0, lat0, paso, paso, nodata);
    return t;
}

} // namespace orvan_qdem
