// The display text of the stretch between two positions (distance, slope distance and bearing), shown by
// the hover texts of routes and by the facade's measuring tools.
#pragma once

#include "base/dstring.h"
#include "geodesy/point.h"

// Appends three lines separated by CR LF: {E7} "= " and the great-circle distance, {I167} "= " and the
// second distance (segunda when above 0, else the slope distance from the altitudes, an altitude below
// -950 counting as 0), both in the user's most suitable length unit; then the short caption of field 20,
// "=", the bearing from a to b in the user's angle unit as at least three digits and {E97}. A failure part
// way leaves the text where it stopped.
void Texto_Distancia_Rumbo(const TPuntoCoord& a, const TPuntoCoord& b, DString& texto, double segunda = 0.0);
