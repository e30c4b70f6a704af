// The registries through which the subsystems above the model make their own classes for it: the element
// factory by type code and the makers of the data set's embedded neighbours (data_set_neighbours.h holds
// the bases the data set uses until one is registered). Each subsystem registers its own at load time (its
// registration function, run by the engine's wiring list startup/engine_hooks.h), before the data set is
// built.
#pragma once

#include <cstdint>

class TDatos_Orvandal;
class TElementoGPS;

// ---- Element factory by type code ----

// Makes a new element of one type under a parent (may be null).
using TCreadorElemento = TElementoGPS* (*)(TElementoGPS* padre);
// Registers the maker of a type code 0-255 (the subsystem of the class calls it once at load time);
// a later registration replaces an earlier one. False for a code outside 0-255.
bool RegistraCreadorElemento(int tipo, TCreadorElemento creador);
// The registered maker, null when none (or the code is outside 0-255).
TCreadorElemento CreadorElemento(int tipo);

// ---- The data set's embedded neighbours ----

enum class TVecinoDatos : int32_t {
    Tracks,    // the track collection, a TListaFicheros of tracks (engine/tracks: TVecVuelos)
    Balizas,   // the waypoint-file collection (engine/waypoints: TVecBalizas)
    POIs,      // the POI-file collection (engine/waypoints: TVecBalizasPOIs)
    Rutas,     // the route-file collection (engine/tracks: TVecRutas)
    Mapas,     // the map set, a TCjtoChartsBase (engine/maps: TCjtoCharts)
    Indice,    // the map index (engine/maps: TIndiceMapas)
    Flota,     // the fleet, a TControlFlotaBase (engine/gps: TControlFlota)
    Fotos,     // the photo set, a TCjtoFotosBase (engine/waypoints: TCjtoFotos)
    ListaPOIs, // the POI information list, a waypoint list of file kind 0 (engine/waypoints: TBalizas)
    Cuantos
};

// Makes one neighbour for a data set under a parent element.
using TCreadorVecino = TElementoGPS* (*)(TElementoGPS* padre, TDatos_Orvandal* datos);
void RegistraCreadorVecino(TVecinoDatos vecino, TCreadorVecino creador);
TCreadorVecino CreadorVecino(TVecinoDatos vecino);
