// Feeds one road network cell's stored data to both decoders. The first byte picks the form (bit 0:
// series or zlib) and the network version (bits 1-3: 55 to 59), the next two the directory's decoded
// size, the fourth the node count (1 to 64), then the directory's edge count, edge offset, precision
// offset and traffic offset (16 bits each) and traffic index count (8 bits); the rest is the stored
// data of the only cell of a block written around it. Seeds: cells of tools/roadnet's writer. A cell that loads must
// keep every record inside its block; one that fails may only raise TXErrorRouting.
#include <string>

#include "base/memory_file.h"
#include "fuzz_support.h"
#include "road_network_writer.h"
#include "routing/network/node_records.h"
#include "routing/network/road_network.h"
#include "routing/network/routing_error.h"

namespace {
constexpr size_t kCabecera = 13;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kCabecera) return 0;
    namespace rn = orvan_roadnet;
    const bool series = (data[0] & 1) == 0;
    const int32_t version = 55 + ((data[0] >> 1) & 7) % 5;
    const int32_t decodificado = int32_t(data[1] | (data[2] << 8));
    const int32_t nodos = 1 + data[3] % 64;

    rn::Red red;
    red.version = version;
    red.compresion = series ? rn::kCompresionSeries : rn::kCompresionZlib;
    rn::Celda celda;
    celda.oeste = 7.4f;
    celda.este = 7.5f;
    celda.sur = 43.7f;
    celda.norte = 43.8f;
    celda.nodos.resize(size_t(nodos));
    celda.tramos.resize(4);
    red.celdas.push_back(celda);
    rn::Posiciones p;
    std::vector<uint8_t> bloque = rn::EscribeBloque({red}, &p);
    const size_t dir = p.directorio[0];
    const size_t pos = size_t(LoadLE32(bloque.data() + dir + 32));
    bloque.resize(pos);
    bloque.insert(bloque.end(), data + kCabecera, data + size);
    StoreLE32(bloque.data() + dir + 24, uint32_t(decodificado));
    StoreLE32(bloque.data() + dir + 28, uint32_t(size - kCabecera));
    for (int k = 0; k < 3; ++k)
        StoreLE32(bloque.data() + dir + 40 + 4 * size_t(k), LoadLE16(data + 4 + 2 * k));
    if (version >= 57) {
        StoreLE32(bloque.data() + dir + 52, LoadLE16(data + 10));
        StoreLE16(bloque.data() + dir + 60, data[12]);
    }
    if (version >= 57) StoreLE16(bloque.data() + dir + 62, 0); // no names block

    TFicheroZVKdatos fichero(TFicheroZVK::kLee | TFicheroZVK::kBinario, bloque.data(), int32_t(bloque.size()));
    TRedesMapa redes;
    DString error;
    FUZZ_CHECK(redes.Lee_Redes(fichero, 1, 0, nullptr, error), "the block around the cell did not read");
    TRedMapa& r = *redes.principal;
    try {
        const uint8_t* tramos = nullptr;
        r.Nodo(0, &tramos);
        const TDataRedCelda& d = *r.celdas[0].datos;
        for (int32_t i = 0; i < nodos; ++i) {
            const uint8_t* nodo = r.Nodo(i);
            FUZZ_CHECK(nodo + red::TamNodo(red::Cabecera(nodo)) <= d.datos.get() + d.tam_decodificado,
                       "a node record past its block");
            for (int32_t l = 0; l < red::NumEnlaces(nodo); ++l) {
                FUZZ_CHECK(red::IndiceTramo(nodo, l) < d.num_tramos, "a link to an edge the cell lacks");
                (void)red::Longitud(red::Tramo(tramos, red::IndiceTramo(nodo, l)));
            }
            int32_t x, y;
            r.PosicionNodo(i, x, y);
        }
        if (d.trafico) (void)LoadLE32(d.trafico + 4 * (d.num_trafico - 1));
        if (d.precision) (void)d.precision[2 * nodos - 1];
    } catch (const TXErrorRouting&) {
    }
    return 0;
}
