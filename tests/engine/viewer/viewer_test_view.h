// What several map-view tests set up alike: an 800 x 480 plan view on a transverse Mercator projection
// through Monaco's harbour, and a simulated NMEA fix handed to the fleet's first mobile.
#pragma once

#include "engine/geodesy/datum_table.h"
#include "geodesy/point.h"
#include "geodesy/projection.h"
#include "gps/live/fleet.h"
#include "viewer/map_view_context.h"

namespace viewer_test {

// The datum table loaded, then an 800 x 480 view at 1 metre a pixel centred on centro.
inline void VistaPlanaMonaco(IDC_RazudiRAZ& dc, const TPuntoCoord& centro) {
    Carga_Tabla_Datums();
    TProyeccion tm;
    tm.Crea_TM(7.4246);
    dc.width = 800;
    dc.height = 480;
    dc.SetProyeccion(tm);
    dc.CenterOn(centro, 1.0f);
}

// A valid simulated fix with 8 satellites at p, time t (seconds since 1970), received by mobile 0, which
// becomes the current mobile.
inline void FixSimulado(TControlFlota& flota, const TPuntoCoord& p, double t) {
    TDatosGPSActual d;
    d.posicion = p;
    d.hora.SetSegs1970(t);
    d.horaValida = d.fechaValida = d.fixValido = true;
    d.satelites = 8;
    d.hdop = 1.0f;
    d.estadoEnlace = TDatosGPSActual::kEnlaceRecibiendo;
    d.simulado = true;
    d.protocolo = "NMEA";
    bool cambiado = false;
    flota.RecibePosicion(0, d, cambiado);
    flota.SetIndiceMovilActual(0);
}

} // namespace viewer_test
