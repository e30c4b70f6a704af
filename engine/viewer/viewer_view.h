// TVistaVisor: the viewer's view, the part of TVisor_Orvandal_Comun that owns the element the view follows,
// the camera flight with the element it leads to and the element followed before it, and the fits of the
// view to an element, a rectangle or all the data that may start such a flight, with the flag that a fit
// happened, and the animated rotation of the view (its step and target; the timed view step turns it).
//
// Files: viewer_view.cpp.
//
// Owned by its viewer (one each), which keeps the callers' names as forwarding methods (the commands, the
// camera follow, the pointer, the element closing, the device viewer, the tests). An element that dies is
// forgotten at once (Olvida, from the viewer's Destroying). What the view asks of the viewer (the map view
// context, repaints, the settings and check marks, the data set's ground, the full processor speed of a
// flight, the follow step at a flight's end) it asks through the viewer, so the device viewer's overrides
// stand. The follow step itself is the follow part's (viewer_follow.h), and the timed view step that turns the
// rotation is the device viewer's. User-interface thread only.
#pragma once

#include <memory>

#include "geodesy/rect_coord.h"

class TElementoGPS;
class TPuntoCoord;
class TTransicionador3D;
class TVisor_Orvandal_Comun;

class TVistaVisor {
public:
    explicit TVistaVisor(TVisor_Orvandal_Comun& visor);
    ~TVistaVisor();
    TVistaVisor(const TVistaVisor&) = delete;
    TVistaVisor& operator=(const TVistaVisor&) = delete;

    // Fits the view to the element at metros_pixel (none: its extent with the margin in metres), flying
    // there with animado, north up with norte. False without an extent or a map view.
    bool Zoom_To_Elemento_Ex(TElementoGPS* elemento, float metros_pixel, float margen, bool animado, bool norte);
    // Flies the camera to the point at the scale (heading -10: unchanged); false when no flight starts.
    bool Vuela_A_Punto(TPuntoCoord punto, float escala, float rumbo);
    // Makes the element the followed one; with animado (and a last paint under 500 ms) through a camera
    // flight that follows it for duracion ms (below 100: 1500), the flight being followed meanwhile.
    void EnfocaElemento(TElementoGPS* elemento, bool animado, int duracion);
    // One step of a running camera flight; true while it flies.
    bool Paso_Transicion();
    // Fits the view to the rectangle (a small one grown by margen metres, negative: 1000), flying with animado.
    bool Encuadra_Rectangulo(TRectCoord rect, float margen, bool animado);
    // Fits the view to all the data, north up; with marca the fit counts as the user's change.
    void Ajusta_Vista_Datos(bool marca, bool animado);

    // The element the view follows (null: none; the running flight while it flies).
    TElementoGPS* ElementoFoco() const { return foco_; }
    void SetElementoFoco(TElementoGPS* elemento) { foco_ = elemento; }
    // The camera flight (null before the first).
    TTransicionador3D* Transicion() const { return transicion_.get(); }
    // Whether a camera flight is under way.
    bool Volando() const;
    // The element a running flight leads to and the element followed before it (not owned).
    TElementoGPS* DestinoTransicion() const { return transicion_destino_; }
    TElementoGPS* FocoAntesTransicion() const { return foco_antes_transicion_; }

    // The fit flag: set by the data refresh's fit and at a flight's arrival; never cleared.
    bool VistaReajustada() const { return vista_reajustada_; }
    void MarcaVistaReajustada() { vista_reajustada_ = true; }

    // The animated rotation: the heading's step per timer beat (radians; 0 while none runs) and the heading
    // it ends on. SetGiro starts it, FinGiro ends it (the target is kept).
    float PasoGiro() const { return paso_giro_; }
    float RumboObjetivo() const { return rumbo_objetivo_; }
    void SetGiro(float paso, float rumbo) {
        paso_giro_ = paso;
        rumbo_objetivo_ = rumbo;
    }
    void FinGiro() { paso_giro_ = 0.0f; }

    // An element dies: no word refers to it any more.
    void Olvida(const TElementoGPS* elemento);
    // Everything closed: nothing followed, no flight's ends kept.
    void Limpia() { foco_ = transicion_destino_ = foco_antes_transicion_ = nullptr; }

private:
    TVisor_Orvandal_Comun& visor_;
    TElementoGPS* foco_ = nullptr; // not owned
    std::unique_ptr<TTransicionador3D> transicion_;
    TElementoGPS* transicion_destino_ = nullptr;    // not owned
    TElementoGPS* foco_antes_transicion_ = nullptr; // not owned
    bool vista_reajustada_ = false;
    float paso_giro_ = 0.0f;
    float rumbo_objetivo_ = 0.0f;
};
