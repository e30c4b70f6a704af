// The fleet control's replay sentences for the simulated serial input (its maker is registered by
// gps_hooks.cpp).
#include "gps/fleet.h"

#include "gps/gps_state.h"
#include "gps/nmea_sentences.h"
#include "model/dataset/simulated_port.h"

bool TControlFlota::EnviaNMEASimulado(const TPosicionTrack& fix) {
    TDatosGPSActual datos_fix;
    Fix_De_Replay(fix, datos_fix);
    const DString frase = FraseGGA(datos_fix);
    TPuertoSimulado::Entrega(frase.c_str());
    return true;
}
