// The GPS input's registration, run by the engine's wiring list (online/engine_hooks.cpp).
#include "gps/gps_hooks.h"

#include <memory>

#include "gps/fleet.h"
#include "gps/gps_transfer_jobs.h"
#include "model/interfaces/data_set_neighbours.h"
#include "model/dataset/gps_transfers.h"

void RegistraHooksGps() {
    RegistraCreadorVecino(TVecinoDatos::Flota, [](TElementoGPS* padre, TDatos_Orvandal* datos) -> TElementoGPS* {
        return new TControlFlota(padre, datos);
    });
    RegistraCreadorTrabajosGPS([](TDatos_Orvandal* datos) -> std::unique_ptr<TTrabajosGPS> {
        return std::make_unique<TDatosCommLentos>(datos);
    });
}
