// The maker of the fleet control, registered with the data set.
#include "gps/fleet.h"

namespace {

// Registers the maker while the engine library loads.
struct TRegistro {
    TRegistro() {
        RegistraCreadorVecino(TVecinoDatos::Flota, [](TElementoGPS* padre, TDatos_Orvandal* datos) -> TElementoGPS* {
            return new TControlFlota(padre, datos);
        });
    }
} g_registro;

} // namespace
