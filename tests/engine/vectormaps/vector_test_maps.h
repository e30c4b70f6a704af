// Small vector maps and cells for the drawing, query and repaint tests, made with our writer
// (tools/vectormap) and read back with the engine's own reader.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "base/memory_file.h"
#include "vectormaps/vector_cell.h"
#include "vmap_container.h"
#include "vmap_writer.h"
#include "layers/layer_set.h"
#include "layers/polyline_layer.h"

namespace vmaptest {

using Puntos = std::vector<std::pair<int32_t, int32_t>>;

inline orvan_vmap::Objeto Linea(int32_t tipo, Puntos p, int modo_nombre = 0) {
    orvan_vmap::Objeto o;
    o.tipo = tipo;
    o.geometria = 1;
    o.puntos = std::move(p);
    o.modo_nombre = modo_nombre;
    return o;
}

inline orvan_vmap::Objeto Punto(int32_t tipo, int32_t x, int32_t y, int modo_nombre = 0) {
    orvan_vmap::Objeto o;
    o.tipo = tipo;
    o.geometria = 2;
    o.puntos = {{x, y}};
    o.modo_nombre = modo_nombre;
    return o;
}

inline orvan_vmap::Objeto Area(int32_t tipo, Puntos p) {
    orvan_vmap::Objeto o;
    o.tipo = tipo;
    o.geometria = 3;
    o.puntos = std::move(p);
    return o;
}

// A cell of version 15 over [x0, x0 + lado] x [y0, y0 + lado] map units.
inline orvan_vmap::Celda Celda(float x0, float y0, float lado) {
    orvan_vmap::Celda c;
    c.version = 15;
    c.min_x = x0;
    c.min_y = y0;
    c.max_x = x0 + lado;
    c.max_y = y0 + lado;
    return c;
}

// Decodes cell bytes (coding 2, version 15) with the layers given.
inline bool Decodifica(TDibVect& d, const orvan_vmap::Celda& c, const TCapasPolilineas* capas) {
    const std::string bytes = orvan_vmap::CeldaCodificada(c, 2);
    TFicheroZVKdatos f(TFicheroZVK::kLee | TFicheroZVK::kBinario, bytes.data(), int32_t(bytes.size()));
    try {
        return d.LeeCelda(f, 2, 15, 12, capas);
    } catch (const char*) {
        return false;
    }
}

// A layer with its day style.
struct Capa {
    int32_t id;
    uint32_t linea;       // 0x00BBGGRR
    uint32_t relleno;     // 0xFF000000 and above: none
    int estilo = 0;       // pen style
    float metros = -1.0f; // width on the ground
    int pixels = 1;       // minimum width
    int16_t alfa = -1;
    int32_t opciones_relleno = 0;
    float escala_maxima = 0.0f;
};

inline void PonCapas(TCapasPolilineasMain& set, const std::vector<Capa>& capas) {
    for (const Capa& c : capas) {
        const TColorIG l(c.linea), r(c.relleno);
        const std::string nombre = "layer " + std::to_string(c.id); // names are unique in a set
        set.Anyade_Capa(nombre.c_str(), true, c.escala_maxima > 0 ? c.escala_maxima : -1.0f, &l, &r, 1.0f, c.id);
        TCapaPolilineas* capa = set.Busca_Capa(c.id);
        ASSERT_NE(capa, nullptr);
        for (TEstiloPolilinea* e : {&capa->estilo_dia, &capa->estilo_noche}) {
            e->color_linea = l;
            e->color_relleno = r;
            e->estilo_linea = int16_t(c.estilo);
            e->ancho_metros = c.metros;
            e->ancho_pixels = c.pixels;
            e->alfa = c.alfa;
        }
        capa->opciones_relleno = c.opciones_relleno;
    }
}

inline std::string BloqueCapas(const std::vector<Capa>& capas) {
    TCapasPolilineasMain set;
    PonCapas(set, capas);
    std::string b;
    set.Graba_Fichero(b, 18, "");
    return b;
}

inline void Escribe(const std::string& ruta, const std::string& bytes) {
    std::ofstream(ruta, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

} // namespace vmaptest
