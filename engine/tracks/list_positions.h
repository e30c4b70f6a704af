// The list positions the live navigation and the locator walk along a line: a route's points (its waypoint
// list), a track's marks in point order as the recalculation lists them (TTrack::marcas), never a track's
// waypoint list, which a track read from a file leaves empty. The legs of a track (Localiza_En_Tramo,
// Distancia_Entre_Puntos, Tiempo_Restante) are numbered by the same marks.
#pragma once

class TBaliza;
class TTrackRutaBase;

int Num_Posiciones_Lista(const TTrackRutaBase& linea);
// The waypoint at list position k; null outside.
TBaliza* Baliza_Lista(const TTrackRutaBase& linea, int k);
