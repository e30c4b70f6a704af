// The road lines of a fast vector map for its address index (map_road_data.h).
#include "vectormaps/map_road_data.h"

#include "vectormaps/vector_map_fast.h"

bool TCarreterasMapaMPVF::Polilinea(int32_t clave, int modo, const TPuntoCoord& a, const TPuntoCoord& b,
                                    std::vector<TPuntoCoord>& puntos) {
    if (mapa_.niveles.empty() || clave < 0) return false;
    TPolilineaCoords linea;
    const bool rectangulo = modo == 2;
    if (!mapa_.niveles[0]->Recoge_Tramo(a, rectangulo ? b : a, uint32_t(clave), linea, false,
                                        rectangulo ? TLevelVectorialFast::kRecogeRectangulo : 1))
        return false;
    puntos = linea.puntos;
    return !puntos.empty();
}
