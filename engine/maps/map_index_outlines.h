// The outlines of the map index's entries: their painting and the one under a screen point, what the data
// set's Pinta_Marcos_Mapas and Busca_Marco_Mapa ask the maps (registered by maps_hooks.cpp).
#pragma once

class IDCcoord;
class TElementoGPS;
struct TPointIG;

// Among the index's entries whose file lies in the folder "Dir_Mapas_Marcos" (every entry when it is
// empty): an entry with an outline polygon passing within 9 pixels of the point (9 times the view's metres
// per pixel on the ground) ends the search with best 0 and its number; an entry without one comes nearer
// by the pixel distance (horizontal plus vertical, plus 1) to a corner of its rectangle or by the distance
// to an edge. The best and the entry are left as they are when none comes nearer; a damaged entry is
// skipped.
void BuscaMarcoIndice(TElementoGPS& indice, const TPointIG& pantalla, float& mejor, int& entrada, IDCcoord& dc);

// Paints the outline of every index entry whose file lies in the folder "Dir_Mapas_Marcos" (every entry when
// it is empty); nothing while the index is being loaded or scanned. A damaged entry is skipped.
void PintaMarcosIndice(TElementoGPS& indice, IDCcoord& dc);
