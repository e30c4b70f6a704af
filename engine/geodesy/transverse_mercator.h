// Transverse Mercator and UTM conversions of points: the routines through which geographic points
// reach UTM. Called by point.cpp, the rectangles and the projections.
#pragma once

#include "geodesy/point.h"

class DString;

// Transverse Mercator parameters: central meridian and latitude of origin (degrees), false
// northing and easting (metres), scale factor on the central meridian.
struct TParamTM {
    double lon0 = 3.0;
    double lat0 = 0.0;
    double FN = 0.0;
    double FE = 500000.0;
    double k0 = 0.9996;
};

// Degrees to easting/northing in the ellipsoid of a datum (-1 = configured).
bool TM_Directa(const TPuntoReal& p, const TParamTM& par, int datum, double& este, double& norte);
// Easting/northing to degrees; false when the result lies outside |lat| < 90.01, |lon| < 1800.
bool TM_Inversa(double este, double norte, const TParamTM& par, int datum, TPuntoReal& p);
// Parameters of a UTM zone: lon0 = 6 zone - 183, FN 10,000,000 for a southern band.
TParamTM Parametros_Zona_UTM(const TZonaUTM& zona);
// Degrees in one datum to UTM in another (-1 = configured); the zone is chosen from the point
// unless one is given.
bool Grados_a_TM(const TPuntoReal& p, TPuntoUTM& u, int datum_desde, int datum_hasta, DString& error,
                 const TZonaUTM* zona = nullptr);
// UTM in the record's datum to degrees in another datum (-1 = configured).
bool TM_a_Grados(const TPuntoUTM& u, TPuntoReal& p, int datum_desde, int datum_hasta, DString& error);
// The same place expressed in another zone (configured datum).
bool Cambia_Zona_UTM(TPuntoUTM& u, const TZonaUTM& zona, DString& error);
