// The own mobile of the viewer tests: live, with two fixes a few seconds apart at Monaco.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "gps/live/fleet.h"
#include "gps/live/mobile.h"

namespace viewer_test {

inline TDatosMovilMovingMap* MovilConDosFixes(TControlFlota& flota) {
    TTempsUTC ahora;
    ahora.Set_Ahora();
    for (int i = 0; i < 2; ++i) {
        TDatosGPSActual d;
        d.posicion.De_Doubles(7.4200 + 0.00005 * i, 43.7300);
        d.hora.SetSegs1970(std::floor(ahora.Segs1970()) - 5.0 + 5.0 * i);
        bool cambiado = false;
        flota.RecibePosicion(0, d, cambiado);
    }
    EXPECT_EQ(flota.NumMoviles(), 1);
    return flota.Movil(0);
}

} // namespace viewer_test
