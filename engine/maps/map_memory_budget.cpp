// The map memory budget tests (map_memory_budget.h).
#include "maps/map_memory_budget.h"

#include "settings/config.h"

namespace {

constexpr int64_t kBytesPorMega = 1048576;

} // namespace

TPresupuestoMemoriaMapas& PresupuestoMemoriaMapas() {
    static TPresupuestoMemoriaMapas r;
    return r;
}

bool CabeMemoriaMapa(int64_t tamanyo) {
    // A setting of 512 gives 536870912 bytes; a map of exactly that size is refused, since the
    // comparison is strict.
    const int64_t mb = int64_t(Config().Maximum_MegaRAM_for_Maps);
    const int64_t limite = mb > 0 ? mb * kBytesPorMega : PresupuestoMemoriaMapas().limite;
    return limite == 0 || tamanyo < limite;
}

bool CabeMemoriaCache(int64_t tamanyo) {
    const TPresupuestoMemoriaMapas& r = PresupuestoMemoriaMapas();
    const int64_t extra = r.tamanyo_extra ? r.tamanyo_extra(r.usuario, tamanyo) : 0;
    const int64_t mb = int64_t(Config().Maximum_MegaRAM_for_Maps);
    int64_t limite = 0;
    if (mb > 0) {
        limite = mb * kBytesPorMega;
    } else {
        limite = r.limite;
        const int64_t cache = int64_t(Config().Maximum_MegaRAM_Cache_Maps_v25);
        // A limit of 1024 megabytes less a cache of 256 leaves 768; a negative cache setting takes
        // nothing off. An unset limit of 0 drops below zero here, hence the test for <= 0 next.
        if (cache >= 0) limite -= cache * kBytesPorMega;
    }
    if (limite <= 0) return true;
    return tamanyo + extra < limite;
}
