// The road lines and network nodes of a fast vector map for its address index (map_road_data.h).
#include "vectormaps/map_road_data.h"

#include <atomic>

#include "vectormaps/vector_map_fast.h"

namespace {
// Atomic, so a search on one thread may load the pointer while another thread registers a table;
// the table's own contents get no such protection.
std::atomic<const TNodosRedCarreteras*> g_nodos{nullptr};
} // namespace

void SetNodosRedCarreteras(const TNodosRedCarreteras* nodos) {
    g_nodos = nodos;
}

const TNodosRedCarreteras* NodosRedCarreteras() {
    return g_nodos;
}

int TCarreterasMapaMPVF::NumRedes() const {
    const TNodosRedCarreteras* s = g_nodos;
    // The pointer is loaded once into s, so the test and the call use the same table even if the
    // registration changes in between. No table or no function counts as no networks.
    return s && s->num_redes ? s->num_redes(mapa_) : 0;
}

bool TCarreterasMapaMPVF::PosicionNodo(int32_t nodo, TPuntoCoord& p) {
    const TNodosRedCarreteras* s = g_nodos;
    return s && s->posicion_nodo && s->posicion_nodo(mapa_, nodo, p);
}

bool TCarreterasMapaMPVF::NodoFinal(int32_t clave, int32_t& nodo) {
    const TNodosRedCarreteras* s = g_nodos;
    return s && s->nodo_final && s->nodo_final(mapa_, clave, nodo);
}

bool TCarreterasMapaMPVF::NombresEnNodo(int32_t nodo, std::vector<DString>& nombres) {
    const TNodosRedCarreteras* s = g_nodos;
    return s && s->nombres_en_nodo && s->nombres_en_nodo(mapa_, nodo, nombres);
}

bool TCarreterasMapaMPVF::Polilinea(int32_t clave, int modo, const TPuntoCoord& a, const TPuntoCoord& b,
                                    std::vector<TPuntoCoord>& puntos) {
    // A negative clave is refused here because the cast below would wrap it: -1 would become
    // 4294967295.
    if (mapa_.niveles.empty() || clave < 0) return false;
    TPolilineaCoords linea;
    const bool rectangulo = modo == 2;
    // Only mode 2 uses b; any other mode passes a twice and walks from its cell.
    if (!mapa_.niveles[0]->Recoge_Tramo(a, rectangulo ? b : a, uint32_t(clave), linea, false,
                                        rectangulo ? TLevelVectorialFast::kRecogeRectangulo : 1))
        return false;
    puntos = linea.puntos;
    return !puntos.empty();
}
