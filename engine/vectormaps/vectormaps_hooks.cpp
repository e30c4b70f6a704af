// The vector maps' registration, run by the engine's wiring list (startup/engine_hooks.cpp).
#include "vectormaps/vectormaps_hooks.h"

#include "maps/map.h"
#include "maps/map_set.h"
#include "model/interfaces/map_services.h"
#include "vectormaps/address_index.h"
#include "vectormaps/map_mix_rules.h"
#include "vectormaps/vector_map_fast.h"

namespace {

// The routing map's address index: whether it holds areas, and its keyboard.
bool DireccionesMapaRouting(TCjtoChartsBase& mapas, std::u16string& teclado) {
    auto* cjto = dynamic_cast<TCjtoCharts*>(&mapas);
    auto* v = cjto ? dynamic_cast<TMapaVectorialFast*>(cjto->MapaVectorialRouting()) : nullptr;
    if (v == nullptr || !v->indice || v->indice->NumAreas() <= 0) return false;
    teclado = v->indice->GetTeclado();
    return true;
}

} // namespace

void RegistraHooksVectormaps() {
    RegistraCreadorMapaVectorial(&CreaMapaVectorialFast);
    RegistraCreadorReglasMezcla([]() -> TReglasMezcla* { return new TReglasMezclaMapas(); });
    SetDireccionesMapas(&DireccionesMapaRouting);
}

void TerminaHooksVectormaps() {
    RegistraCreadorMapaVectorial(nullptr);
    RegistraCreadorReglasMezcla(nullptr);
    SetDireccionesMapas(nullptr);
}
