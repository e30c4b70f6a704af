// Feeds the routing block reader: the input is a whole block (header, network sections, external
// nodes, traffic table, cell directory and cells). When the block reads, every node of both networks
// (up to a bound) is read through the cell cache with names on, with its links, edges, lane codes and
// position; a damaged cell may only raise TXErrorRouting.
#include <string>

#include "base/memory_file.h"
#include "fuzz_support.h"
#include "routing/guidance/lanes.h"
#include "routing/network/node_records.h"
#include "routing/network/road_network.h"
#include "routing/network/routing_error.h"

namespace {

constexpr int32_t kMaxNodos = 4096;

void Recorre(TRedMapa& r) {
    r.ActivaNombres(true);
    const int32_t n = std::min(r.num_nodos, kMaxNodos);
    for (int32_t i = 0; i < n; ++i) {
        try {
            const uint8_t* tramos = nullptr;
            const uint8_t* nodo = r.Nodo(i, &tramos);
            if (!nodo) continue;
            const TDataRedCelda& d = *r.celdas[size_t(r.ultima_celda)].datos;
            FUZZ_CHECK(nodo >= d.datos.get() &&
                           nodo + red::TamNodo(red::Cabecera(nodo)) <= d.datos.get() + d.tam_decodificado,
                       "a node record outside its cell's block");
            for (int32_t l = 0; l < red::NumEnlaces(nodo); ++l) {
                FUZZ_CHECK(red::IndiceTramo(nodo, l) < d.num_tramos, "a link to an edge the cell lacks");
                const uint8_t* t = red::Tramo(tramos, red::IndiceTramo(nodo, l));
                (void)red::Longitud(t);
                (void)red::Destino(nodo, l, i);
                (void)r.NombreCalle(i, l);
                // A lane code entry, as guidance marks it for a turn.
                (void)Routing_MarcaCarriles(r.CarrilesEnlace(i, l).c_str(), 201);
            }
            int32_t x, y;
            r.PosicionNodo(i, x, y);
            if (i > 0) r.TramoEntreNodos(i - 1, i);
            r.CierraNodo(i, i > 0 ? i - 1 : -1, i % 9);
            (void)r.NodoCerrado(i, -1, 0);
        } catch (const TXErrorRouting&) {
        }
    }
    TPuntoCoord p;
    p.De_Doubles(r.offset_x + 30000 * r.escala_x, r.offset_y + 30000 * r.escala_y);
    DString texto;
    try {
        r.CodigoTMC(p, 1, texto);
    } catch (const TXErrorRouting&) {
    }
    r.LiberaVisitas();
    r.LiberaCeldas();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TFicheroZVKdatos fichero(TFicheroZVK::kLee | TFicheroZVK::kBinario, bytes.data(), int32_t(bytes.size()));
    TRedesMapa redes;
    DString error;
    if (!redes.Lee_Redes(fichero, 1, 0, nullptr, error)) {
        FUZZ_CHECK(error.strlen() > 0, "a failed block without a text");
        return 0;
    }
    Recorre(*redes.principal);
    Recorre(*redes.segunda);
    return 0;
}
