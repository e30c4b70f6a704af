// What the data set's conversions between routes and tracks (route_conversion.cpp) need of the track
// subsystem's routes and tracks beyond their exchange points (model/interfaces/exchange_points.h): a route's legs
// with their speeds and on-road polylines, its own polyline, and the colour both carry. TTrackRutaBase
// (engine/tracks) implements it; the defaults answer as an element without legs, polyline or colour.
// Used on the user-interface thread.
#pragma once

#include <vector>

#include "geodesy/point.h"
#include "graphics/color.h"

// Makes a route from the points of an element (a track, a waypoint list or another route) with the
// three building options and a monitor; false when the element gives no point. The options are the mode
// (5: straight legs), the wanted number of route points of a track, and a third the builders leave
// unused. The track subsystem registers its route builder (engine/tracks fills it); without one the
// data set copies the element's points.
class TMonitorProc;
class TElementoGPS;
using TConstructorRuta = bool (*)(TElementoGPS* ruta, TElementoGPS* elemento, int modo, int n, int otra,
                                  TMonitorProc* monitor);
void RegistraConstructorRuta(TConstructorRuta constructor);
// The registered builder, null when none.
TConstructorRuta ConstructorRuta();
// The builder of the data set itself: the element's points as they are, without times (a track or route
// through its exchange points, a waypoint list through its waypoints).
bool Copia_Puntos_A_Ruta(TElementoGPS* ruta, TElementoGPS* elemento, int modo, int n, int otra, TMonitorProc* monitor);

class TConversionTrackRuta {
public:
    virtual ~TConversionTrackRuta() = default;
    // Drops the points only (name, file and flags stay).
    virtual void VaciaPuntos() = 0;
    // The route's legs: none by default. Leg i goes from point i to point i + 1; its speed is in
    // metres per second.
    virtual int NumTramos() const { return 0; }
    virtual double VelocidadTramo(int /*tramo*/) const { return 0.0; }
    // The on-road polyline that leaves a route point; false when the point carries none.
    virtual bool PolilineaCarretera(int /*punto*/, std::vector<TPuntoCoord>& /*puntos*/) const { return false; }
    // The route's own polyline when it has been built already; false when it has not.
    virtual bool PolilineaPropia(std::vector<TPuntoCoord>& /*puntos*/) const { return false; }
    // The colour of the line; false (nothing kept) for an element without one.
    virtual bool ColorLinea(TColorIG& /*color*/) const { return false; }
    virtual void PonColorLinea(TColorIG /*color*/) {}
};
