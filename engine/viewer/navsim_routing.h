// The road search between two places that the viewer's route calculation (Calcula_Ruta_Geocodes,
// navsim_routes.cpp) runs on the calling thread, inside its slow process. The road routing lies above the
// viewer: the GPS input registers the search over the current viewer's maps (gps_hooks.cpp). Until it does,
// every calculation fails with kSinBusquedaCarretera as its message.
#pragma once

#include <cstdint>

#include "base/dstring.h"
#include "geodesy/point.h"

class TMonitorProc;
class TRuta;

// What a calculation asks of the road search besides its two places, and what the search answers back.
struct TPeticionCarretera {
    static constexpr int32_t kTramosPorDefecto = 20;
    int32_t valor = kTramosPorDefecto; // legs detailed at once; 0 or less: the search's own count
    int32_t tipo = 0;                  // the end code of the route's last point; 0 or less: the search's own
    int32_t opciones = -1;             // 0 forbids the search's second, relaxed pass
    double rumbo = -1.0;               // the start's heading, degrees clockwise from north; negative: none
    // Answered: the route was found only by a looser pass of the search (without the road hierarchy, then in
    // a wider corridor over every road class), so the user is asked whether to keep it.
    bool pregunta_conservar = false;
};

// Lays the road route from inicio to fin into ruta (its points and on-road legs; name, colour and owner
// stay); false with the reason in mensaje (the route is left as it was). monitor may be null.
using TBuscaRutaCarretera = bool (*)(const TPuntoCoord& inicio, const TPuntoCoord& fin, TRuta& ruta,
                                     TPeticionCarretera& peticion, TMonitorProc* monitor, DString& mensaje);

// Registers the search (null removes it); set once at start-up, read from the user-interface thread.
void SetBuscaRutaCarretera(TBuscaRutaCarretera busca);
TBuscaRutaCarretera BuscaRutaCarretera();

// Has the road routing collect the road networks of the maps again (a recalculation after the options
// changed). Until the GPS input registers it, a recalculation goes on over the networks collected before and
// writes kSinActualizaRedesCarretera to the program log.
using TActualizaRedesCarretera = void (*)();
void SetActualizaRedesCarretera(TActualizaRedesCarretera actualiza);
TActualizaRedesCarretera ActualizaRedesCarretera();

constexpr const char* kSinActualizaRedesCarretera = "no road routing is registered to collect the road networks again";

// The message of a calculation when no search is registered.
constexpr const char* kSinBusquedaCarretera = "No road routing is available";
