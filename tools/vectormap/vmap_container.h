// Writer of the fast vector map container: header fields for format versions 4 to 26, the body (icon
// pack, layer block, road network and index blocks, coding, map identifier, extras) and the levels with
// their cell offset tables. The cells come already encoded (vmap_writer.h); the layer block comes as
// the bytes the engine's layer set writes. Header only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vmap_writer.h"

namespace orvan_vmap {

struct Region {
    // (name, language index) pairs; version 26 writes them all, earlier versions the first name.
    std::vector<std::pair<std::string, uint8_t>> nombres;
};

struct Nivel {
    int32_t columnas = 1;
    int32_t filas = 1;
    double escala = 1.0;
    int8_t codigo = 12;
    std::vector<std::string> celdas; // row by row, columnas x filas encoded cells; empty = offset 0
};

struct Mapa {
    int32_t version = 26;
    std::string datum = "WGS 84";
    std::string producto = "OrvanDuvari|Map";
    double lon1 = 0, lat1 = 0, lon2 = 1, lat2 = 1;
    std::string proyeccion = "0,UTM,32,N";
    double izquierda = 0, arriba = 1000, derecha = 1000, abajo = 0;
    double escala = 1.0;
    int32_t tipo = 1;
    int32_t codepage = 65001;
    // The languages' short names as the program's language file gives them (two letters), index 0 first.
    std::vector<std::string> idiomas{"en", "fr"};
    int32_t grupo = 0, subgrupo = 0;
    std::vector<Region> regiones;
    // Border polyline: geographic (longitude, latitude) points; none when empty.
    std::vector<std::pair<double, double>> borde;
    int32_t cuenta_borde = -1; // -1: 1 when there is a border, else 0
    std::string pack_iconos = "poi_icons.zip";
    std::string iconos; // embedded pack bytes
    std::string capas;  // layer block bytes
    std::string red;    // road network block (after its size field); written when not empty
    int32_t codificacion = 2;
    int32_t id_mapa = 0;
    std::string codigo_mapa;
    int tipo_indice = 0;
    std::string indice;       // index block bytes (after its size field)
    int32_t extra_indice = 7; // the index's extra value: the POI block's file position (-1 none)
    int32_t extra_a = 0, extra_b = 0, extra_c = 0;
    double extra_valor = 0;
    std::string extra_texto;
    std::vector<Nivel> niveles;
    std::vector<int64_t> offsets_forzados; // when not empty, written as the level offsets as they are
};

inline void Polilinea(Bytes& b, const std::vector<std::pair<double, double>>& puntos) {
    b.I32(3); // kind: area
    b.I32(int32_t(puntos.size()));
    for (const auto& p : puntos) {
        b.F64(p.first);
        b.F64(p.second);
        b.F64(0.0);
    }
}

// The header up to the border (fields 1 to 21).
inline void Cabecera(Bytes& b, const Mapa& m) {
    const int v = m.version;
    b.I32(v);
    if (v < 4 || v > 26) return;
    b.Str(m.datum);
    if (v >= 24) b.Str(m.producto);
    b.F64(m.lon1);
    b.F64(m.lat1);
    b.F64(0);
    b.F64(m.lon2);
    b.F64(m.lat2);
    b.F64(0);
    b.Str(m.proyeccion);
    b.F64(m.izquierda);
    b.F64(m.arriba);
    b.F64(m.derecha);
    b.F64(m.abajo);
    if (v >= 11) b.F64(m.escala);
    if (v >= 14) b.I32(m.tipo);
    if (v >= 19) b.I32(m.codepage);
    if (v >= 26) {
        b.I32(int32_t(m.idiomas.size()));
        for (const auto& s : m.idiomas)
            b.Str(s);
    }
    if (v >= 23) {
        b.I32(m.grupo);
        b.I32(m.subgrupo);
        b.U8(!m.regiones.empty());
        if (!m.regiones.empty()) {
            b.I16(int16_t(m.regiones.size()));
            for (const auto& r : m.regiones) {
                if (v >= 26) {
                    b.U8(uint8_t(r.nombres.size()));
                    for (const auto& n : r.nombres) {
                        b.Str(n.first);
                        b.U8(n.second);
                    }
                } else {
                    b.Str(r.nombres.empty() ? std::string() : r.nombres[0].first);
                }
            }
        }
    }
    if (v >= 26) {
        const int32_t n = m.cuenta_borde >= 0 ? m.cuenta_borde : (m.borde.empty() ? 0 : 1);
        b.I32(n);
        if (n == 1) Polilinea(b, m.borde);
    }
}

// The whole file; pos_indice receives the file position of the index block's first byte (-1 none).
// The index holds file positions: write the file once to learn it, then again with the block.
inline std::string Fichero(const Mapa& m, int64_t* pos_indice = nullptr) {
    if (pos_indice) *pos_indice = -1;
    Bytes b;
    Cabecera(b, m);
    const int v = m.version;
    if (v < 4 || v > 26) return b.b;
    if (v >= 19) b.Str(m.pack_iconos);
    if (v >= 20) {
        b.I32(int32_t(m.iconos.size()));
        b.Append(m.iconos);
    }
    if (v >= 6) {
        b.Append(m.capas);
        b.U8(!m.red.empty());
        if (!m.red.empty()) {
            b.I64(int64_t(m.red.size()) + 8);
            b.Append(m.red);
        }
    }
    if (v >= 7) b.I32(m.codificacion);
    if (v >= 9) {
        b.I32(m.id_mapa);
        b.Str(m.codigo_mapa);
    }
    if (v >= 10) {
        b.U8(uint8_t(m.tipo_indice));
        if (m.tipo_indice != 0) {
            const bool extra = v >= 24 && m.tipo_indice >= 2;
            b.I32(int32_t(4 + (extra ? 4 : 0) + m.indice.size()));
            if (extra) b.I32(m.extra_indice);
            if (pos_indice) *pos_indice = int64_t(b.size());
            b.Append(m.indice);
        }
    }
    if (v >= 15) {
        b.I32(m.extra_a);
        b.I32(m.extra_b);
        b.I32(m.extra_c);
        b.F64(m.extra_valor);
        b.Str(m.extra_texto);
    }
    if (!m.offsets_forzados.empty()) {
        b.I32(int32_t(m.offsets_forzados.size()));
        for (int64_t o : m.offsets_forzados)
            b.I64(o);
        return b.b;
    }
    b.I32(int32_t(m.niveles.size()));
    const size_t tabla_niveles = b.size();
    for (size_t k = 0; k < m.niveles.size(); ++k)
        b.I64(0);
    for (size_t k = 0; k < m.niveles.size(); ++k) {
        const Nivel& n = m.niveles[k];
        const int64_t inicio = int64_t(b.size());
        std::memcpy(&b.b[tabla_niveles + 8 * k], &inicio, 8);
        b.I32(n.columnas);
        b.I32(n.filas);
        b.F64(n.escala);
        if (v >= 20) b.b.push_back(char(n.codigo));
        const size_t tabla = b.size();
        for (int32_t c = 0; c < n.columnas * n.filas; ++c)
            b.I64(0);
        for (size_t c = 0; c < n.celdas.size() && c < size_t(n.columnas * n.filas); ++c) {
            if (n.celdas[c].empty()) continue;
            const int64_t o = int64_t(b.size());
            std::memcpy(&b.b[tabla + 8 * c], &o, 8);
            b.Append(n.celdas[c]);
        }
    }
    return b.b;
}

} // namespace orvan_vmap
