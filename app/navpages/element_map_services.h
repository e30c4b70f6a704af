// TServiciosMapaElemento: what the show-in-map page and control and the status controls of the map pages
// (speed, radar bar, satellites, track log) ask of the engine's viewer and interface, one virtual each: the
// viewer's window-map state, commands on an element and on the view with their states, whether the element
// sits at the view centre and still lives, the end of the properties flow, the pause of the map centring, the
// focus under the pointer, the speed-radar bar with its record and the global field values. The default
// answers with the application's engine interface; tests install their own with SetServiciosMapaElemento.
// UI thread only.
#pragma once

#include <cstdint>

#include "base/dstring.h"

class TElementoGPS;
class TSarvikApp;
class TValCampo;

// What the radar bar draws (the viewer's radar record): the speed, the reference value, the camera's value
// and the camera's text.
struct TRegistroBarraRadar {
    int32_t puntero = 0;
    int32_t referencia = 0;
    int32_t marca = 0;
    DString texto;
};

class TServiciosMapaElemento {
public:
    virtual ~TServiciosMapaElemento() = default;

    // Puts the viewer into a window-map state (0 the plain map, 20 the show-in-map view).
    virtual void EstadoVisor(TSarvikApp& app, int estado);
    // The viewer's window-map state; 0 without a viewer.
    virtual int EstadoVisorActual(TSarvikApp& app);
    // Runs a command on the element (none: on the view) with the argument; false when it did not run.
    virtual bool ComandaElemento(TSarvikApp& app, int comanda, TElementoGPS* elemento, const char* argumento);
    // Runs a command on the view; false when it did not run.
    virtual bool ComandaVisor(TSarvikApp& app, int comanda);
    // The state of a command with an empty argument: its checked value and enabled flag; false (value 0,
    // enabled) without a viewer.
    virtual bool EstadoComanda(TSarvikApp& app, int comanda, int& valor, bool& habilitado);
    // Whether the element's centre lies more than 2 pixels from the view centre.
    virtual bool Descentrado(TSarvikApp& app, TElementoGPS* elemento);
    // Whether the element is one the engine keeps in its data (loaded tracks, routes, waypoint lists, the
    // selected element, the home place). Compares pointers only: a dead element is never touched.
    virtual bool ExisteElemento(TSarvikApp& app, const TElementoGPS* elemento);
    // Ends the properties flow of the element with the result and no continuation.
    virtual void FinPropiedades(TSarvikApp& app, TElementoGPS* elemento, int resultado);
    virtual void PausaCentrado(TSarvikApp& app, bool pausa);
    // The viewer's focus goes to the element under the map's last pointer point.
    virtual void FocoEnPuntero(TSarvikApp& app);
    // Whether the speed-radar bar is shown, with the record it draws (refreshed by the question).
    virtual bool BarraRadar(TSarvikApp& app, TRegistroBarraRadar& registro);
    // A global field (both format flags off); false when the engine gives none.
    virtual bool Campo(TSarvikApp& app, int field, TValCampo& value);
};

// The services in use: the installed ones, else the default.
TServiciosMapaElemento& ServiciosMapaElemento();
// Installs services (null: the default again). Not owned.
void SetServiciosMapaElemento(TServiciosMapaElemento* servicios);
