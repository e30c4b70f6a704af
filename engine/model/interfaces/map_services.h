// What the data set's calls (GetCountryList, GetAdvGeocodingCaps, GetCountryMapKeyboard, Busca_Marco_Mapa,
// Pinta_Marcos_Mapas)
// ask the maps: the raster maps register the country list and the outlines of the map index, the vector
// maps the routing map's address data, when the library loads (maps_hooks.cpp, vectormaps_hooks.cpp);
// until then the maps have none. Each setter answers the function it replaces.
#pragma once

#include <string>
#include <vector>

#include "base/dstring.h"

class IDCcoord;
class TCjtoChartsBase;
class TElementoGPS;
struct TPointIG;

// Appends the map index's countries to the list and settles the wanted name against the routing map's
// countries: found, the alternative becomes its name in the map's second list; not found, both become the
// map's first names.
using TPaisesMapas = void (*)(TCjtoChartsBase& mapas, std::vector<DString>& lista, DString& buscado,
                              DString& alternativo);
TPaisesMapas SetPaisesMapas(TPaisesMapas funcion);

// Whether the set's routing map has address data, with the keyboard layout its address index defines
// (empty when it defines none).
using TDireccionesMapas = bool (*)(TCjtoChartsBase& mapas, std::u16string& teclado);
TDireccionesMapas SetDireccionesMapas(TDireccionesMapas funcion);

// The map index's outline nearest to a screen point: the entry's number and the best distance in pixels
// (0 on an outline polygon); both left as they are when no entry comes nearer.
using TMarcosMapas = void (*)(TElementoGPS& indice, const TPointIG& pantalla, float& mejor, int& entrada, IDCcoord& dc);
TMarcosMapas SetMarcosMapas(TMarcosMapas funcion);

// Paints the map index's outlines into the view's context.
using TPintaMarcosMapas = void (*)(TElementoGPS& indice, IDCcoord& dc);
TPintaMarcosMapas SetPintaMarcosMapas(TPintaMarcosMapas funcion);
