// The vector maps' registration, run by the engine's wiring list (charts/engine_hooks.cpp).
#include "vectormaps/vectormaps_hooks.h"

#include "maps/map.h"
#include "maps/map_set.h"
#include "vectormaps/map_mix_rules.h"
#include "vectormaps/vector_map_fast.h"

void RegistraHooksVectormaps() {
    SetCreadorMapaVectorial(&CreaMapaVectorialFast);
    SetCreadorReglasMezcla([]() -> TReglasMezcla* { return new TReglasMezclaMapas(); });
}

void TerminaHooksVectormaps() {
    SetCreadorMapaVectorial(nullptr);
    SetCreadorReglasMezcla(nullptr);
}
