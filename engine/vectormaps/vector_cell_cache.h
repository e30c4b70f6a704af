// The process-wide cache of decoded vector map cells (all fast vector maps share it): about ten free
// cells stay decoded, evicted least recently used, plus every cell somebody holds. Painting
// (vector_map_repaint.cpp), searches and road geometry take cells through it with a TBlockerCelda.
//
// Locks: the cache list, its use clock and its read count are guarded by one cache lock, held briefly and
// never while waiting for a map file's lock; a cell is read and decoded under its map file's lock only.
// Use counts live under the raster cache's global cell-use lock (maps/raster_cache.h), innermost.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/matrix.h"
#include "maps/raster_cache.h"
#include "vectormaps/vector_cell.h"

class TLevelVectorialFast;

// One cached cell. Owned by its cache entry; the decoded cell is read once, then only read (its drawing
// data belongs to the user-interface thread).
class TCeldaMPVF : public TBlockedCell {
public:
    TCeldaMPVF(const TLevelVectorialFast& nivel, int32_t columna, int32_t fila);

    uint32_t creacion = 0; // tick of creation (ms)
    TDibVect dib;
    int32_t numero_nivel = 0;
    int32_t columna = 0;
    int32_t fila = 0;
    const TLevelVectorialFast& nivel;
    // The map-to-view transform and what it was built for (vector_map_repaint.cpp).
    uint16_t proyeccion_vista = 0;
    int32_t datum_vista = -1;
    uint8_t precision_vista = 0;
    bool transformacion_valida = false;
    TMatriz3 transformacion;
};

namespace CacheCeldasMPVF {

// Free cells kept before the next read evicts one.
inline constexpr int kCeldasLibres = 10;

// The cached cell or null; on a hit the holder takes the cell and its stamp becomes the next clock value.
TCeldaMPVF* Busca(const TLevelVectorialFast& nivel, int32_t fila, int32_t columna, TBlockerCelda& holder);
// Busca, else reads the cell under the map file's lock; null outside the level or when the read fails.
TCeldaMPVF* Busca_o_Lee(const TLevelVectorialFast& nivel, int32_t fila, int32_t columna, TBlockerCelda& holder);
// Evicts the least recently used free cell when the cache holds 10 or more.
void Descarga_Antiguo();
// Removes every cell of a level.
void Borra_Nivel(const TLevelVectorialFast& nivel);
// Cells held, cell reads so far (for the repaint's statistics).
int NumCeldas();
int Lecturas();
// Whether the cell of a level is cached (tests and statistics).
bool Contiene(const TLevelVectorialFast& nivel, int32_t fila, int32_t columna);
// Frees every free cell (the end of the program).
void Vacia();

} // namespace CacheCeldasMPVF

// Bytes held by all cached cells, for the memory report.
uint64_t MemoriaCacheCeldasMPVF();
