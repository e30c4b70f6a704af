// A node's record copied with its edges into full form, for code that reads further nodes while it
// still looks at this one (the path search's expansion, the junction analysis): reading another node
// may release the first node's cell from the cache.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/byte_order.h"
#include "routing/network/node_records.h"
#include "routing/network/road_network.h"

struct TCopiaNodo {
    static constexpr int32_t kMax = 7; // links a node record can hold (3 bits of its header)
    uint8_t nodo[4 + kMax * 8] = {};
    uint8_t tramos[kMax * 8] = {};
    int8_t sobre[kMax] = {};
    TVistaNodo vista;

    explicit TCopiaNodo(const TVistaNodo& v) {
        vista = v;
        if (!v.nodo) return;
        const int32_t n = std::min(v.num_enlaces, kMax);
        StoreLE32(nodo, (uint32_t(n) << 28) | (red::Cabecera(v.nodo) & 0x0FFFFFFFu));
        for (int32_t l = 0; l < n; ++l) {
            const int32_t e = red::IndiceTramo(v.nodo, l);
            std::memcpy(tramos + 8 * l, red::Tramo(v.tramos, e), 8);
            sobre[l] = v.sobre ? v.sobre[e] : 0;
            const bool externo = red::Externo(v.nodo, l);
            uint8_t* enl = nodo + 4 + 8 * l;
            StoreLE32(enl, uint32_t(externo ? 0 : red::Destino(v.nodo, l, v.id)));
            StoreLE16(enl + 4, uint16_t(l | (red::Abierto(v.nodo, l) ? 1u << 12 : 0) | (externo ? 1u << 13 : 0)));
            StoreLE16(enl + 6, red::PalabraGiro(v.nodo, l));
        }
        vista.nodo = nodo;
        vista.tramos = tramos;
        vista.sobre = sobre;
        vista.num_enlaces = n;
    }
};
