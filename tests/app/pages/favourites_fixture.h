// A favourite for the favourites pages' tests (page_menu_my_destinations_test.cpp, favourites_frames_test.cpp):
// name, city, street, house number, position and place text.
#pragma once

#include "model/dataset/geocode_results.h"

namespace favouritestest {

// A new favourite; the caller (or the list it is added to) owns it.
inline TGeoCode* Favorito(const char* nombre, const char* ciudad, const char* calle, int numero, double lon, double lat,
                          const char* lugar = "") {
    auto* g = new TGeoCode();
    g->nombre = nombre;
    g->ciudad = ciudad;
    g->calle = calle;
    g->numero = numero;
    g->lugar = lugar;
    g->coord.De_Doubles(lon, lat);
    return g;
}

} // namespace favouritestest
