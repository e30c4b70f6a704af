// A photo's GPS position in its EXIF tags (graphics/exif.h): read into a point of the configured datum
// and written in WGS 84 as degrees, minutes and seconds. Geodesy sits above the EXIF list, so these
// live here as functions of the list rather than as members of it.
#pragma once

#include "base/dstring.h"
#include "geodesy/point.h"

class TJpegExif;

// The position of the GPS tags, converted from the datum they name (WGS 84 when none) to the
// configured datum. False with the message "Error in the exif-GPS sections..." when a reference or a
// coordinate is missing or malformed, "Error in the GPS lat/lon values..." when out of range,
// "Unknown datum: " and the name when the datum table does not know it.
bool Get_GPS_Position(const TJpegExif& exif, TPuntoCoord& point, DString& message);
// Stores the point (configured datum) as the GPS tags in WGS 84, adding IFD0's GPS pointer when
// missing. The photo file is not written (TJpegExif::Guarda does that).
bool Set_GPS_Position(TJpegExif& exif, const TPuntoCoord& point);
