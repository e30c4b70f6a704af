// The process-wide cache of decoded vector map cells.
#include "vectormaps/vector_cell_cache.h"

#include <mutex>
#include <vector>

#include "base/time_values.h"
#include "vectormaps/vector_map_fast.h"

namespace {

// Serves cell requests from one list guarded by a mutex, and reads a missing cell with that mutex
// released and the map file's lock held. A hit is blocked through the caller's holder before the
// mutex is released, so eviction, which skips cells in use, cannot take it in between. Entries are
// matched by the level's address, row and column, so a level's entries have to go through
// Borra_Nivel before the level itself does.
struct TElemCeldaCache_MPVF {
    // Held by pointer so that the cell keeps its address when the vector grows or erases.
    std::unique_ptr<TCeldaMPVF> celda;
    const TLevelVectorialFast* nivel = nullptr;
    int32_t columna = 0;
    int32_t fila = 0;
    int32_t sello = 0; // a value of the use clock
};

struct Cache {
    std::mutex cerrojo;
    std::vector<TElemCeldaCache_MPVF> entradas;
    int32_t reloj = 0;
    int lecturas = 0;
};

Cache& LaCache() {
    static Cache c;
    return c;
}

// Under the cache lock.
TCeldaMPVF* BuscaBloqueado(Cache& c, const TLevelVectorialFast& nivel, int32_t fila, int32_t columna,
                           TBlockerCelda& holder) {
    for (auto& e : c.entradas)
        if (e.nivel == &nivel && e.fila == fila && e.columna == columna) {
            holder.Block(e.celda.get());
            e.sello = ++c.reloj;
            return e.celda.get();
        }
    return nullptr;
}

// Under the cache lock.
void DescargaBloqueado(Cache& c) {
    // Held cells count towards the limit too: with 12 entries, 3 of them free, one call removes
    // one free cell and leaves 11.
    if (int(c.entradas.size()) < CacheCeldasMPVF::kCeldasLibres) return;
    // The size stands for "no free cell found"; if every cell is held, nothing is erased and the
    // list grows past the limit.
    size_t mejor = c.entradas.size();
    for (size_t k = 0; k < c.entradas.size(); ++k) {
        if (UsosCelda(*c.entradas[k].celda) != 0) continue;
        // With stamps 7 (held), 9 and 8, index 2 is chosen.
        if (mejor == c.entradas.size() || c.entradas[k].sello < c.entradas[mejor].sello) mejor = k;
    }
    if (mejor < c.entradas.size()) c.entradas.erase(c.entradas.begin() + ptrdiff_t(mejor));
}

} // namespace

TCeldaMPVF::TCeldaMPVF(const TLevelVectorialFast& n, int32_t c, int32_t f)
    : creacion(GetTickCountAdv()), numero_nivel(n.numero), columna(c), fila(f), nivel(n) {}

namespace CacheCeldasMPVF {

TCeldaMPVF* Busca(const TLevelVectorialFast& nivel, int32_t fila, int32_t columna, TBlockerCelda& holder) {
    Cache& c = LaCache();
    std::lock_guard<std::mutex> g(c.cerrojo);
    return BuscaBloqueado(c, nivel, fila, columna, holder);
}

TCeldaMPVF* Busca_o_Lee(const TLevelVectorialFast& nivel, int32_t fila, int32_t columna, TBlockerCelda& holder) {
    // Tried before taking the file lock, so a hit does not wait for another thread's read.
    if (TCeldaMPVF* h = Busca(nivel, fila, columna, holder)) return h;
    if (fila < 0 || fila >= nivel.filas || columna < 0 || columna >= nivel.columnas) return nullptr;
    TMapaVectorialFast& mapa = nivel.mapa;
    TCriticalSectionZVKEntra fichero(&mapa.fichero.seccion);
    Cache& c = LaCache();
    {
        std::lock_guard<std::mutex> g(c.cerrojo);
        // Another thread may have read it while this one waited for the file.
        if (TCeldaMPVF* h = BuscaBloqueado(c, nivel, fila, columna, holder)) return h;
        DescargaBloqueado(c);
        // Counts attempts, so a read that fails below is included.
        ++c.lecturas;
    }
    // The constructor takes column before row, the reverse of this function.
    auto celda = std::make_unique<TCeldaMPVF>(nivel, columna, fila);
    // A failed read caches nothing, so the next request tries again.
    if (!mapa.Lee_Celda(celda->dib, nivel, fila, columna)) return nullptr;
    if (!mapa.tiene_imagen && celda->dib.bitmap) mapa.tiene_imagen = true;
    // Taken before the move below empties celda.
    TCeldaMPVF* r = celda.get();
    std::lock_guard<std::mutex> g(c.cerrojo);
    holder.Block(r);
    c.entradas.push_back({std::move(celda), &nivel, columna, fila, ++c.reloj});
    return r;
}

// The mutex is not recursive, so code already holding it calls DescargaBloqueado instead.
void Descarga_Antiguo() {
    Cache& c = LaCache();
    std::lock_guard<std::mutex> g(c.cerrojo);
    DescargaBloqueado(c);
}

void Borra_Nivel(const TLevelVectorialFast& nivel) {
    Cache& c = LaCache();
    std::lock_guard<std::mutex> g(c.cerrojo);
    // Going backwards keeps the indices still to visit valid after an erase.
    for (size_t k = c.entradas.size(); k-- > 0;)
        if (c.entradas[k].nivel == &nivel) c.entradas.erase(c.entradas.begin() + ptrdiff_t(k));
}

int NumCeldas() {
    Cache& c = LaCache();
    std::lock_guard<std::mutex> g(c.cerrojo);
    return int(c.entradas.size());
}

int Lecturas() {
    Cache& c = LaCache();
    std::lock_guard<std::mutex> g(c.cerrojo);
    return c.lecturas;
}

// Neither holds the cell nor renews its stamp, so asking does not change the eviction order.
bool Contiene(const TLevelVectorialFast& nivel, int32_t fila, int32_t columna) {
    Cache& c = LaCache();
    std::lock_guard<std::mutex> g(c.cerrojo);
    for (const auto& e : c.entradas)
        if (e.nivel == &nivel && e.fila == fila && e.columna == columna) return true;
    return false;
}

void Vacia() {
    Cache& c = LaCache();
    std::lock_guard<std::mutex> g(c.cerrojo);
    for (size_t k = c.entradas.size(); k-- > 0;)
        if (UsosCelda(*c.entradas[k].celda) == 0) c.entradas.erase(c.entradas.begin() + ptrdiff_t(k));
}

} // namespace CacheCeldasMPVF

uint64_t MemoriaCacheCeldasMPVF() {
    Cache& c = LaCache();
    std::lock_guard<std::mutex> g(c.cerrojo);
    uint64_t total = 0;
    for (const auto& e : c.entradas)
        total += e.celda->dib.MemoriaUsada();
    return total;
}
