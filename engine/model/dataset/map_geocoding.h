// What the data set's geocoding calls (GetCountryList, GetAdvGeocodingCaps, GetCountryMapKeyboard) ask
// the maps: the raster maps register the country list and the vector maps the routing map's address
// data when the library loads (maps_hooks.cpp, vectormaps_hooks.cpp); until then the maps have none.
#pragma once

#include <string>
#include <vector>

#include "base/dstring.h"

class TCjtoChartsBase;

// Appends the countries of the set's routing map and of its map index to the list; when the wanted name
// is one of the routing map's, the alternative becomes its name in the map's second list.
using TPaisesMapas = void (*)(TCjtoChartsBase& mapas, std::vector<DString>& lista, const DString& buscado,
                              DString& alternativo);
void SetPaisesMapas(TPaisesMapas funcion);

// Whether the set's routing map has address data, with the keyboard layout its address index defines
// (empty when it defines none).
using TDireccionesMapas = bool (*)(TCjtoChartsBase& mapas, std::u16string& teclado);
void SetDireccionesMapas(TDireccionesMapas funcion);
