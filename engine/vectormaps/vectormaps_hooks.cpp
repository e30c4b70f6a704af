// The vector maps' registration, run by the engine's wiring list (online/engine_hooks.cpp).
#include "vectormaps/vectormaps_hooks.h"

#include "maps/map.h"
#include "vectormaps/vector_map_fast.h"

void RegistraHooksVectormaps() {
    SetCreadorMapaVectorial(&CreaMapaVectorialFast);
}

void TerminaHooksVectormaps() {
    SetCreadorMapaVectorial(nullptr);
}
