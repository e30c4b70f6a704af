// The maker of the fleet control, registered with the data set, and the replay's sentences for the
// simulated serial input.
#include "gps/fleet.h"

#include "gps/gps_state.h"
#include "gps/nmea_sentences.h"
#include "model/dataset/simulated_port.h"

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

bool TControlFlota::EnviaNMEASimulado(const TPosicionTrack& fix) {
    TDatosGPSActual datos_fix;
    Fix_De_Replay(fix, datos_fix);
    const DString frase = FraseGGA(datos_fix);
    TPuertoSimulado::Entrega(frase.c_str());
    return true;
}
