// The makers of relief layers, the map set and the map index, registered with the element factory and
// the data set.
#include "maps/map_set.h"

namespace {

// Registers the makers while the engine library loads.
struct TRegistro {
    TRegistro() {
        RegistraCreadorElemento(OBJ_RELIEVE, [](TElementoGPS* padre) -> TElementoGPS* { return new TRelieve(padre); });
        RegistraCreadorVecino(TVecinoDatos::Mapas, [](TElementoGPS* padre, TDatos_Orvandal*) -> TElementoGPS* {
            return new TCjtoCharts(padre);
        });
        RegistraCreadorVecino(TVecinoDatos::Indice, [](TElementoGPS* padre, TDatos_Orvandal*) -> TElementoGPS* {
            return new TIndiceMapas(padre);
        });
    }
} g_registro;

} // namespace
