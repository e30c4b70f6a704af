// The one reader of a waypoint's "W" or "m" text line into a list, shared by the waypoint (WPT) and route
// (RTE) text files (waypoint_files.cpp, tracks/route_files.cpp).
#pragma once

#include "base/dstring.h"

class TBaliza;
class TBalizasBase;

// Reads a "W" or "m" line into a new waypoint of the list and appends it (unmodified); a "W" line first
// takes the look of plantilla when one is given. Null with the reader's message, possibly empty, when the
// line does not read.
TBaliza* Lee_Linea_Baliza(TBalizasBase& lista, const DString& linea, int datum, int sistema, const TBaliza* plantilla,
                          DString& mensaje);
