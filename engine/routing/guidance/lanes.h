// Lane advice of the manoeuvres of a detailed route. The map's road network gives, for a road as it
// arrives at a junction, its lanes from left to right (TRedMapa::CarrilesEnlace): each lane a separator
// "1" and its arrows as lower-case letters, and a closing "1". At a turn the lanes that lead to it are written in upper
// case, the arrows that lead there first, and the code follows the point's description after a "#",
// where the next manoeuvre's fields (the street, and the lane code the map page's lane row draws) find it.
#pragma once

#include <string>

#include "routing/search/route_building.h"

class TRuta;

namespace carril {
// The arrows of a lane, by the letter the map writes for them.
constexpr char kRecto = 'a';
constexpr char kDerechaSuave = 'b';
constexpr char kIzquierdaSuave = 'c';
constexpr char kDerecha = 'd';
constexpr char kIzquierda = 'e';
constexpr char kDerechaFuerte = 'f';
constexpr char kIzquierdaFuerte = 'g';
constexpr char kVuelta = 'h';
constexpr char kUneDerecha = 'i';
constexpr char kUneIzquierda = 'j';
constexpr char kSinFlecha = 'k';
constexpr char kSeparador = '1';
} // namespace carril

// The lane code of a manoeuvre (its 16-bit code) from the map's code of the lanes it is reached by: the
// lanes that lead to it marked. A turn's lanes are those whose arrows point its way and degree, else
// the nearest degree on its side; straight on, the lanes with a straight arrow, else those without
// arrows. Empty when no lane leads there, the manoeuvre is none that lanes show (roundabouts, the
// start, the end...) or the code is not a lane code.
std::string Routing_MarcaCarriles(const std::string& codigo, int maniobra);

// The points primero..ultimo of a detailed stretch get the lane advice of their manoeuvres, from the
// lanes of the road they are reached by (under the router's lock, with the road names loaded).
void Routing_CarrilesRuta(TContextoRouting& c, TRuta& ruta, int primero, int ultimo);
