// The GPS input's registration, run by the engine's wiring list (startup/engine_hooks.cpp).
#include "gps/gps_hooks.h"

#include <memory>

#include "gps/gps_state.h"
#include "gps/live/fleet.h"
#include "gps/live/fleet_navigation_hooks.h"
#include "gps/live/friend_replay_mobiles.h"
#include "gps/live/live_routing.h"
#include "gps/live/route_planner.h"
#include "gps/live/scale_choices.h"
#include "gps/live/terrain_query.h"
#include "gps/live/terrain_query_maps.h"
#include "gps/gps_transfer_jobs.h"
#include "gps/protocols/protocol_list.h"
#include "gps/nmea_sentences.h"
#include "gps/real_time_thread.h"
#include "maps/map_set.h"
#include "model/interfaces/scale_choices_hook.h"
#include "model/dataset/data_set_neighbours.h"
#include "model/dataset/data_set.h"
#include "model/interfaces/gps_transfers.h"
#include "routing/threads/routing_services.h"
#include "settings/com_ports.h"
#include "model/interfaces/track_position.h"
#include "routing/network/map_set_routing.h"
#include "routing/search/route_request.h"
#include "tracks/route.h"
#include "viewer/navsim_routing.h"
#include "viewer/replay_mobiles.h"
#include "viewer/viewer.h"
#include "viewer/viewer_services.h"

namespace {

// A heading in degrees as the road search reads it.
constexpr double kGradosARadianes = 3.14159265358979323846 / 180.0;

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

// The map set of the current viewer's data set; null without one. Asked from the routing threads: the
// viewer pointer is atomic, and a viewer's data set and map set stay for its whole life.
TCjtoCharts* MapasDelVisor() {
    TVisor_Orvandal_Comun* visor = TVisor_Orvandal_Comun::Viewer_Actual();
    TDatos_Orvandal* datos = visor != nullptr ? visor->Datos() : nullptr;
    return datos != nullptr ? dynamic_cast<TCjtoCharts*>(&datos->Mapas()) : nullptr;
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
        [](TDatos_Orvandal* datos, TControlFlota* flota, TElementoGPS* elemento, float factor)
            -> TDatosMovilMovingMap* { return new TDatosMovilMovingMapPlayTrack(datos, flota, elemento, factor); });
    // The viewer's track replay adds its fixes to the replay mobiles and reads the own mobile's navigation.
    TEnlaceMovilesReplay enlace;
    enlace.anyade_fix = [](TElementoGPS* movil, const TPosicionTrack& posicion, bool acepta) {
        auto* m = dynamic_cast<TDatosMovilMovingMap*>(movil);
        if (m == nullptr) return false;
        TDatosGPSActual fix;
        Fix_De_Replay(posicion, fix);
        return m->Anyade(acepta, fix, true);
    };
    enlace.distancia_navegada = [](const TElementoGPS* movil) {
        const auto* m = dynamic_cast<const TDatosMovilMovingMap*>(movil);
        return m != nullptr && m->objetivo != nullptr ? m->distancia_recorrida : -1.0f;
    };
    enlace.elemento_navegado = [](const TElementoGPS* movil) -> TElementoGPS* {
        const auto* m = dynamic_cast<const TDatosMovilMovingMap*>(movil);
        return m != nullptr ? m->objetivo : nullptr;
    };
    enlace.fija_distancia_navegada = [](TElementoGPS* movil, float distancia) {
        if (auto* m = dynamic_cast<TDatosMovilMovingMap*>(movil)) m->distancia_recorrida = distancia;
    };
    enlace.paso_extrapolacion = [](TElementoGPS* movil) {
        auto* m = dynamic_cast<TDatosMovilMovingMap*>(movil);
        if (m == nullptr) return false;
        m->mantiene_rumbo = m->TimerPlay();
        return m->mantiene_rumbo;
    };
    SetEnlaceMovilesReplay(enlace);
    RegistraCreadorTrabajosGPS([](TDatos_Orvandal* datos) -> std::unique_ptr<TTrabajosGPS> {
        return std::make_unique<TDatosCommLentos>(datos);
    });
    // The proximity alerts and routing update of the viewer that exists at each fix, routing over the maps
    // its data set has loaded.
    static TServiciosRoutingMapas servicios(&MapasDelVisor);
    static TRoutingVivo pasos(nullptr, &servicios);
    TVisor_Orvandal_Comun::SetPasosPosicionViva(&pasos);
    // Field 2206 of the device viewer shows the progress of its road route calculation.
    SetConsultaCalculoRuta([](float& porcentaje) { return pasos.Calculando(porcentaje); });
    // The viewer's route between two places (its simulation, Calcula_Ruta_Geocodes), over the same maps.
    SetBuscaRutaCarretera([](const TPuntoCoord& inicio, const TPuntoCoord& fin, TRuta& ruta, TPeticionCarretera& pedido,
                             TMonitorProc* monitor, DString& mensaje) {
        TRuta salida;
        TPeticionRuta peticion;
        peticion.inicio = inicio;
        peticion.fin = fin;
        peticion.ruta = &salida;
        peticion.monitor = monitor;
        if (pedido.valor > 0) peticion.tramos_detalle = pedido.valor;
        if (pedido.tipo > 0) peticion.codigo_fin = pedido.tipo;
        peticion.segunda_pasada = pedido.opciones;
        if (pedido.rumbo >= 0.0) peticion.rumbo = float(pedido.rumbo * kGradosARadianes);
        if (!servicios.BuscaTramoVectorial(peticion) || salida.Count() < 2) {
            mensaje = peticion.mensaje;
            return false;
        }
        // A later pass of the search found it: looser than the user's rules asked.
        pedido.pregunta_conservar = peticion.pasadas > 0;
        ruta.Intercambia_Contenido(salida);
        return true;
    });
    SetActualizaRedesCarretera([] {
        if (TCjtoCharts* mapas = MapasDelVisor()) Routing_ActualizaRedes(*mapas);
    });
    // The engine interface's route planning and itinerary legs, over the same maps.
    RegistraCreadorPlanificadorRutas(&CreaPlanificadorRutasMapas);

    // The live depth fields 385 to 387 ask the chart maps of the mobile's data set.
    SetConsultaTerreno(&ConsultaTerrenoMapas);
    // The viewer's navigation commands step, announce and switch the track log of the fleet's mobiles.
    static TNavegacionMovilesFlota navegacion;
    SetNavegacionMoviles(&navegacion);
}
