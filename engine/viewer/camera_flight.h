// TTransicionador3D, the camera flight of the map view: it flies the view centre from where it is to a
// distant target with an accelerate-then-decelerate motion, changing the scale on the way and zooming
// out in the middle of long flights. The map viewer owns one, starts it when it centres the view far
// away or follows a recorded path, steps it on every timer beat (Avanza) and, while it flies, takes the
// camera from its GetCoordsView. UI thread only.
#pragma once

#include <cstdint>

#include "geodesy/point.h"
#include "graphics/screen_types.h"
#include "graphics/vector_math.h"
#include "model/elements/element.h"

// The view a flight reads and moves: its centre, projection, screen conversion, scales and zooms, and
// the time stamp of its last change. The map viewer fills it (over its map drawing context).
class TVistaTransicion3D {
public:
    virtual ~TVistaTransicion3D() = default;
    // Whether the view has a projection (a flight gives up without one).
    virtual bool TieneProyeccion() const = 0;
    // Geographic point to projected x, y, height (metres) and back; false when it cannot.
    virtual bool Proyecta(const TPuntoCoord& p, vector3D& out) const = 0;
    virtual bool Desproyecta(const vector3D& v, TPuntoCoord& out) const = 0;
    // Geographic point to the screen; false when the point cannot be converted.
    virtual bool GeoToScreen(const TPuntoCoord& p, TPointIG& out) const = 0;
    virtual void GetCentro(TPuntoCoord& out) const = 0;
    // The viewer's scale value of a zoom, the zoom of a scale value, and the zoom of a path's scale hint.
    // A scale value is a length in projected units (what the view spans): the flight weighs it against the
    // distance it flies and interpolates it; zooms are whatever the viewer's are.
    virtual float ZoomAEscala(float zoom) const = 0;
    virtual float EscalaAZoom(float escala) const = 0;
    virtual float ZoomDeEscala(float pista) const = 0;
    // The viewer's current scale value and the view tilt of its drawing context.
    virtual float GetEscala() const = 0;
    virtual float GetInclinacion() const = 0;
    // Stores the tick of the last view change.
    virtual void SetCambioVista(uint32_t tick) = 0;
};

// ((span - elapsed) from + elapsed to) / span in floats; a span of 0 gives to.
float InterpolaLineal(float desde, float hasta, float transcurrido, float intervalo);

// A flight of the view. Owned by the viewer and reused; the path element, when given, is not owned and
// must outlive the flight.
class TTransicionador3D : public TElementoGPS {
public:
    // Warning raised when a flight arrives off its target (the first 10 times in the process).
    static constexpr int kWarningLlegada = 41001;
    static constexpr int kMaxWarningsLlegada = 10;
    static constexpr int32_t kDuracionMaxima = 7000;         // ms
    static constexpr double kMsPorPixel = 3.3333333;         // automatic duration per screen pixel
    static constexpr double kPixelesSinPantalla = 10000.0;   // screen distance when a point cannot be converted
    static constexpr int32_t kTiempoRecorridoDefecto = 1500; // path time asked for durations below 100 ms

    TTransicionador3D();

    // Starts a flight to destino (duration in ms, 0 or less automatic from the screen distance; zoom 0
    // keeps the scale). False when the centre is unusable, the target closer than 1 projected unit or
    // less than 3 screen pixels away.
    bool Inicia(TVistaTransicion3D& vista, TElementoGPS* recorrido, const TPuntoCoord& destino, int32_t duracion,
                float zoom, float rumbo);
    // Starts a flight to where the path is at the given time (1500 ms for durations below 100).
    bool IniciaRecorrido(TVistaTransicion3D& vista, TElementoGPS* recorrido, int32_t duracion);
    // 0 not flying (or the view has no projection), 1 still flying, 2 arrived. A path that cannot give its
    // position at a step is flown on to where it last was. Whatever the time between steps, the step at or
    // after the end puts the view on the target.
    int Avanza(TVistaTransicion3D& vista);
    bool GetCoordsView(int modo, TPuntoCoord& centro, float& rumbo, bool& bandera, float& segundo,
                       EPreferedPosView& vista, int tiempo, float& zoom) override;

    // The arrival warnings count again from zero, as in a new process.
    static void ReiniciaAvisosLlegada();

    bool Activo() const { return activo; }
    // Ends the flight where it stands.
    void Para() { activo = false; }
    int32_t Duracion() const { return duracion; }
    int32_t ModoZoom() const { return modoZoom; }
    float ZoomActual() const { return zoomActual; }
    const TPuntoCoord& CoordActual() const { return coordActual; }
    const vector3D& PosActual() const { return posActual; }
    float EscalaMedia() const { return escalaMedia; }

private:
    int32_t duracion = 0;
    float distancia = 0.0f;
    float mitadDistancia = 0.0f;
    uint32_t tickInicio = 0, tickFin = 0;
    uint32_t tickUltimoPaso = 0, tickMarca = 0;
    TPuntoCoord coordDestino;
    TPuntoCoord coordActual;
    vector3D posInicio{0, 0, 0};
    vector3D posDestino{0, 0, 0};
    vector3D posActual{0, 0, 0};
    float velocidad = 0.0f;
    float aceleracion = 0.0f;
    float rumboRecta = 0.0f;
    float rumbo = 0.0f;
    int32_t modoZoom = 0; // 0 none, 1 change of scale, 3 zoom out in the middle (bit 1)
    float escalaInicio = 0.0f, escalaDestino = 0.0f, escalaMedia = 0.0f;
    float zoomActual = 0.0f, zoomDestino = 0.0f;
    TPuntoCoord coordInicioRef, coordDestinoRef;
    float inclinacion = 0.0f;
    int32_t vistaPreferida = 0;
    bool activo = false;
    TElementoGPS* recorrido = nullptr;
};
