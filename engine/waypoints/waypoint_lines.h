// The line readers and writers that the waypoint (WPT) and route (RTE) text files share: a waypoint's "W"
// or "m" line and the "z" line of the bounds rectangle (waypoint_files.cpp, tracks/route_files.cpp).
#pragma once

#include "base/dstring.h"

class TBaliza;
class TBalizasBase;
class TRectCoord;

// Reads a "W" or "m" line into a new waypoint of the list and appends it (unmodified); a "W" line first
// takes the look of plantilla when one is given. Null with the reader's message, possibly empty, when the
// line does not read.
TBaliza* Lee_Linea_Baliza(TBalizasBase& lista, const DString& linea, int datum, int sistema, const TBaliza* plantilla,
                          DString& mensaje);

// The bounds line: "z  lon1,lat1,lon2,lat2", two corners in WGS 84 degrees, which lets a file list show
// where a file lies without reading all of it.
// Reads one into rect, in the configured datum; false, rect untouched, unless the line holds exactly four
// numbers.
bool Lee_Linea_Extremos(const DString& linea, TRectCoord& rect);
// Appends the bounds line of rect (configured datum), ended by CR LF; nothing for an empty rectangle.
void Escribe_Linea_Extremos(const TRectCoord& rect, DString& texto);
