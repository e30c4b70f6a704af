// The map memory budget: one process-wide record and the two tests the raster map code asks before it
// gives more memory to maps (the set of loaded maps before it loads a map, the map index before it
// picks one). The record's limit and size callback are filled by whoever knows the memory status (the
// raster cache, or a test with fixed figures); while they are empty only the settings limit.
#pragma once

#include <cstdint>

// The budget record. Any thread reads it; it is set once at start (or by a test) on one thread.
struct TPresupuestoMemoriaMapas {
    // Given a size in bytes, the bytes needed besides it (the memory already in use); null: none.
    int64_t (*tamanyo_extra)(void* usuario, int64_t tamanyo) = nullptr;
    void* usuario = nullptr;
    // Bytes; 0 means no limit.
    int64_t limite = 0;
};

TPresupuestoMemoriaMapas& PresupuestoMemoriaMapas();

// A map of that size fits: below "Mapa"/Maximum_MegaRAM_for_Maps megabytes when that is set, else
// below the record's limit; no limit (0) refuses nothing.
bool CabeMemoriaMapa(int64_t tamanyo);
// Cache (or map) memory of that size fits beside what is in use: size plus the callback's extra stays
// below Maximum_MegaRAM_for_Maps megabytes, or below the record's limit less
// Maximum_MegaRAM_Cache_Maps_v25 megabytes; a limit of 0 or below refuses nothing.
bool CabeMemoriaCache(int64_t tamanyo);
