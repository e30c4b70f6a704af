// Shared by the road network tests: a chain network written by the block writer (tools/roadnet) and a
// reader over the block held in memory.
#pragma once

#include <memory>
#include <vector>

#include "base/memory_file.h"
#include "road_network_writer.h"
#include "routing/network/road_network.h"

namespace routing_test {

namespace rn = orvan_roadnet;

// cells side by side eastwards (0.01 degrees each from 7.40 E, 43.72-43.74 N), each with n nodes on a
// line across it; every node links to the one before and after it (edge lengths 100 m, speed code 10,
// edge id = 2 x node index + 0 forwards / 1 backwards). Odd nodes are compact, even ones full.
inline rn::Red RedCadena(int32_t version, int32_t compresion, int32_t celdas = 2, int32_t n = 4) {
    rn::Red r;
    r.version = version;
    r.compresion = compresion;
    const int32_t total = celdas * n;
    for (int32_t c = 0; c < celdas; ++c) {
        rn::Celda cel;
        cel.oeste = 7.40f + 0.01f * float(c);
        cel.este = cel.oeste + 0.01f;
        cel.sur = 43.72f;
        cel.norte = 43.74f;
        for (int32_t i = 0; i < n; ++i) {
            const int32_t g = c * n + i;
            rn::Nodo nodo;
            nodo.x = 1 + (16381 * i) / std::max(n - 1, 1);
            nodo.y = 8000 + i;
            nodo.compacto = (g % 2) == 1;
            for (int32_t vecino : {g - 1, g + 1}) {
                if (vecino < 0 || vecino >= total) continue;
                rn::Enlace e;
                e.destino = vecino;
                e.tramo = int32_t(cel.tramos.size());
                rn::Tramo t;
                t.id = 2 * g + (vecino > g ? 0 : 1);
                t.longitud = 100;
                t.velocidad = 10;
                t.clase = 1;
                t.nivel = 2;
                cel.tramos.push_back(t);
                // A compact link cannot reach across cells in another network, but here it stays inside.
                nodo.enlaces.push_back(e);
            }
            cel.nodos.push_back(nodo);
        }
        r.celdas.push_back(std::move(cel));
    }
    return r;
}

// A block in memory with the reader's file over it.
struct Bloque {
    std::vector<uint8_t> bytes;
    std::unique_ptr<TFicheroZVKdatos> fichero;

    explicit Bloque(std::vector<uint8_t> b) : bytes(std::move(b)) { Reabre(); }
    void Reabre() {
        fichero = std::make_unique<TFicheroZVKdatos>(TFicheroZVK::kLee | TFicheroZVK::kBinario, bytes.data(),
                                                     int32_t(bytes.size()));
    }
};

} // namespace routing_test
