// The GPS input's registration, run by the engine's wiring list (online/engine_hooks.cpp).
#include "gps/gps_hooks.h"

#include <memory>

#include "gps/live/fleet.h"
#include "gps/live/friend_replay_mobiles.h"
#include "gps/live/live_routing.h"
#include "gps/live/scale_choices.h"
#include "gps/gps_transfer_jobs.h"
#include "gps/protocols/protocol_list.h"
#include "gps/real_time_thread.h"
#include "model/elements/scale_choices_hook.h"
#include "model/interfaces/data_set_neighbours.h"
#include "model/dataset/gps_transfers.h"
#include "settings/com_ports.h"

namespace {

// The names of the protocol list; before the list is filled, those of its fixed indices.
const char* NombreDeLista(int indice) {
    static constexpr const char* kFijos[kProtocolosFijos] = {
        "Auto-Detect", "Garmin", "MLR", "Magellan", "NMEA", "Sirf", "APRS", "MLR nmea mode", "Kenwood nmea"};
    TListaProtocolos& lista = ListaProtocolos();
    if (lista.Count() > 0) {
        if (indice < 0 || indice >= lista.Count() || lista[indice] == nullptr) return nullptr;
        // The protocols live until shutdown: their names stay put.
        static thread_local DString nombre;
        nombre = lista[indice]->GetNombre();
        return nombre.c_str();
    }
    return indice >= 0 && indice < kProtocolosFijos ? kFijos[indice] : nullptr;
}

} // namespace

void RegistraHooksGps() {
    SetNombresProtocolos(&NombreDeLista);
    SetListaValoresEscala(&ListaValoresEscala);
    RegistraCreadorVecino(TVecinoDatos::Flota, [](TElementoGPS* padre, TDatos_Orvandal* datos) -> TElementoGPS* {
        return new TControlFlota(padre, datos);
    });
    RegistraCreadorLectorTiempoReal(&CreaLectorTiempoReal);
    RegistraCreadoresMoviles(
        [](TDatos_Orvandal* datos, TControlFlota* flota, TElementoGPS* amigo) -> TDatosMovilMovingMap* {
            return new TDatosMovilMovingMapFriend(datos, flota, amigo);
        },
        [](TDatos_Orvandal* datos, TControlFlota* flota, TElementoGPS* elemento,
           float factor) -> TDatosMovilMovingMap* {
            return new TDatosMovilMovingMapPlayTrack(datos, flota, elemento, factor);
        });
    RegistraCreadorTrabajosGPS([](TDatos_Orvandal* datos) -> std::unique_ptr<TTrabajosGPS> {
        return std::make_unique<TDatosCommLentos>(datos);
    });
    // The proximity alerts and routing update of the viewer that exists at each fix; no road networks are
    // handed to it yet, so a recalculation reports that it has none.
    static TRoutingVivo pasos(nullptr, nullptr);
    TVisor_Orvandal_Comun::SetPasosPosicionViva(&pasos);
}
