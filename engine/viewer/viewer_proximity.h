// TProximidadVisor: the viewer's proximity alerts, the part of TVisor_Orvandal_Comun that tells the user of the
// points near the current mobile: the alarm waypoints around its position (the single-waypoint alert, announced
// once per waypoint, and the multi-waypoint proximity with its entry and exit events, both of which can mirror
// the waypoints in range into a file for other programs) and the radars and chosen kinds of point of interest
// ahead on the element it navigates (the element's alert table).
//
// Files: proximity_alerts.cpp (the alerts around the position), route_radars.cpp (the radars ahead).
//
// Owned by its viewer (one each), which keeps the callers' names as forwarding methods (the live position's
// routing step, the speed gadget's radar bar, the tests). No state of its own: the element of the last alert
// and the waypoints in range at the last fix are the viewer's (an element that dies is taken out of them
// there), asked through its accessors; the media of an alert are played and put away by the viewer's virtual
// methods, so the device viewer's overrides stand. User-interface thread only.
#pragma once

#include <vector>

#include "base/dstring.h"
#include "base/file_name.h"

class TElementoGPS;
class TPuntoCoord;
class TVisor_Orvandal_Comun;

class TProximidadVisor {
public:
    explicit TProximidadVisor(TVisor_Orvandal_Comun& visor) : visor_(visor) {}
    TProximidadVisor(const TProximidadVisor&) = delete;
    TProximidadVisor& operator=(const TProximidadVisor&) = delete;

    // The mirror of the waypoints in range, for other programs, in the application-data folder.
    static constexpr const char* kFicheroBalizasActuales = "SARVIK_WPT_ACTUAL.wpt";
    // The single-waypoint alert: the nearest alarm waypoint is announced once.
    void Aviso_Waypoint_Moving_Map(const TPuntoCoord& fix, TElementoGPS* movil);
    // The multi-waypoint proximity: entry and exit events for the waypoints in range.
    void Actu_Proximidad_Moving_Map(const TPuntoCoord& fix, TElementoGPS* movil);
    // 0 when the waypoint is no longer alive, else 1.
    int Entra_Proximidad_Moving_Map(TElementoGPS* movil, TElementoGPS* baliza);
    int Sale_Proximidad_Moving_Map(TElementoGPS* baliza);
    // The over-speed test of a speed-limit code (km/h / 10; 0 none): speed in km/h plus the margin at most
    // the limit; never with a negative margin or no limit.
    static bool Sobrevelocidad(int codigo, float velocidad_ms, float margen_kmh);
    // The alert text: the limit (code x 10) when there is one, then the name unless it is a radar.
    static DString Texto_Alerta(int codigo, bool radar, const char* nombre);
    // The alarm sound of the setting: a "WAV" file that does not exist is looked for in the program
    // folder's symbols/sounds, then in the first data folder; where found, the setting takes that path.
    static TStringNomFitx Fichero_Sonido_Alarma(bool radar);
    // The common viewer's media of an alert: there is no player, so the request is only logged.
    void Reproduce_Adjuntos(TElementoGPS* contenedor, int modo, int secuencia, const char* texto);

    // Keeps the alert table of the element the current mobile navigates: entry 0 the nearest radar ahead,
    // entry i the nearest point of interest ahead of the i-th type of "TiempoReal"/"DistToNext_Poi_Types".
    void Actu_Radares_Ruta();

private:
    // Announces a waypoint that came into range (both variants); false when no alert was given.
    bool Alerta_Baliza(TElementoGPS* movil, TElementoGPS* baliza);
    // Writes the waypoints to the mirror file, or deletes it for none.
    void Espejo_Balizas(const std::vector<TElementoGPS*>& balizas);

    TVisor_Orvandal_Comun& visor_;
};
