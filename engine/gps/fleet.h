// The fleet of mobiles as far as the data set needs it today: TControlFlota, the data set's fleet
// control. Still to come from the GPS input subsystem: the mobiles (the own live position, track
// replays, other devices), position sources with their reader threads and the fleet's fields.
#pragma once

#include "model/interfaces/data_set_neighbours.h"

// Holds no mobile and starts no source yet: every other answer is the base's.
class TControlFlota : public TControlFlotaBase {
public:
    TControlFlota(TElementoGPS* padre, TDatos_Orvandal* datos) : TControlFlotaBase(padre, datos) {}
    // Writes the fix's GGA sentence into the simulated serial input.
    bool EnviaNMEASimulado(const TPosicionTrack& fix) override;
};
