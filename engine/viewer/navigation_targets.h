// What the viewer's navigation commands (navigation_targets.cpp) ask of a mobile of the fleet: its navigation
// steps, its announcements and its track-log mode. The GPS input fills it at start (gps/gps_hooks.cpp, with
// gps/live/fleet_navigation_hooks.cpp); until then NavegacionMoviles() answers null and the commands that
// need a mobile's navigation do nothing.
#pragma once

class TBaliza;
class TControlFlotaBase;
class TElementoGPS;
class TPuntoCoord;

// User-interface thread only. movil is a mobile of the fleet (TControlFlotaBase::MovilActual and the like);
// every operation answers false or does nothing for null.
class TNavegacionMoviles {
public:
    virtual ~TNavegacionMoviles() = default;
    // The mobile navigates along an element that it has not run to its end, or to a waypoint.
    virtual bool Navegando(TElementoGPS* movil) const = 0;
    // The mobile's navigation can step to the next (+1) or the previous (-1) point.
    virtual bool PuedeSaltar(TElementoGPS* movil, int paso) const = 0;
    // Steps the navigation by paso points. The element it follows afterwards (null for none) with the index
    // of the point it now heads for.
    virtual TElementoGPS* Salta(TElementoGPS* movil, int paso, int& indice) = 0;
    // The next fix recalculates the road route, off the route or not.
    virtual void FuerzaRecalculo(TElementoGPS* movil) = 0;
    // The announcement of the next point, at once.
    virtual void RepiteAviso(TElementoGPS* movil) = 0;
    // The mobile takes a new track-log mode (1 recording, -1 paused, 0 stopped) into its live track.
    virtual void CambiaModoGrabacion(TElementoGPS* movil, int modo) = 0;
    // The mobile's last position; false (point untouched) when it has none.
    virtual bool UltimaPosicion(TElementoGPS* movil, TPuntoCoord& punto) const = 0;
    // The mobile has taken a fix since it was made (before that its last position is a blank record's).
    virtual bool TieneFix(TElementoGPS* /*movil*/) const { return true; }
    // The mobile of the fleet that shows a friend element; null.
    virtual TElementoGPS* MovilDeAmigo(const TControlFlotaBase& flota, const TElementoGPS* amigo) const = 0;
    // The element the mobile navigates along (null for none or a plain waypoint), the waypoint it heads
    // for (null for none) and the index in that element of the point it heads for (-1 for none).
    virtual TElementoGPS* ElementoNavegado(TElementoGPS* /*movil*/) const { return nullptr; }
    virtual TBaliza* BalizaDestino(TElementoGPS* /*movil*/) const { return nullptr; }
    virtual int IndiceDestino(TElementoGPS* /*movil*/) const { return -1; }
    // Where the mobile stands on the element it navigates: its fractional point index and the metres run
    // along the element; false (both untouched) when it navigates none.
    virtual bool PosicionEnElemento(TElementoGPS* /*movil*/, float& /*indice*/, float& /*recorrido*/) const {
        return false;
    }
};

// Not owned; null unregisters. While none is registered the commands that step, announce or recalculate a
// mobile's navigation tell the user kSinNavegacionMoviles, and a switch of the track log leaves the mobile's
// live track as it is, with a line in the program log.
void SetNavegacionMoviles(TNavegacionMoviles* navegacion);
constexpr const char* kSinNavegacionMoviles = "The navigation of the mobiles is not available";
TNavegacionMoviles* NavegacionMoviles();
