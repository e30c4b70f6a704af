// The view part's fits of the view to elements, rectangles and all the data and the camera flight they start
// (viewer_view.h); the viewer's fit to the current mobile's track, view centre and zoom ratio (viewer.h).
// User-interface thread only.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "model/dataset/data_set.h"
#include "model/dataset/data_set_neighbours.h"
#include "settings/config.h"
#include "viewer/camera_flight.h"
#include "viewer/map_view_context.h"
#include "viewer/viewer.h"
#include "viewer/viewer_view.h"

namespace {

constexpr float kSinAlturaElementFitting = -9999.0f;
// A fitted element is never shown closer than 1 m per pixel.
constexpr float kMetrosPixelMinimo = 1.0f;
// A negative margin means this many metres.
constexpr float kMargenDefecto = 1000.0f;
// Fitting everything with animation flies to this fraction of the fitting scale.
constexpr float kFraccionAjusteTodo = 0.9f;
// A heading of this value leaves the heading as it is.
constexpr float kRumboSinCambio = -10.0f;
// A focus is flown to only when the last content paint took less than this (ms).
constexpr uint32_t kPintadoLentoEnfoque = 500;

// The view a camera flight reads and moves: the map view context. The flight's zooms are the context's
// scale (pixels per metre); its scale values are lengths, the metres the view spans across its narrower
// side, which the flight weighs against the distance it flies (a long flight zooms out to show half of it).
class TVistaContexto : public TVistaTransicion3D {
public:
    // A view without a size counts as this many pixels across.
    static constexpr float kPixelesSinTamanyo = 1.0f;

    explicit TVistaContexto(IDC_Orvandal& dc) : dc_(dc) {}
    bool TieneProyeccion() const override { return dc_.GetProyeccion() != nullptr; }
    bool Proyecta(const TPuntoCoord& p, vector3D& out) const override { return dc_.ProyectaPunto(p, out); }
    bool Desproyecta(const vector3D& v, TPuntoCoord& out) const override {
        const TProyeccion* p = dc_.GetProyeccion();
        return p && p->Desproyecta(v, out);
    }
    bool GeoToScreen(const TPuntoCoord& p, TPointIG& out) const override { return dc_.GeoToScreen(p, out); }
    void GetCentro(TPuntoCoord& out) const override { out = dc_.GetTargetGeo(); }
    float ZoomAEscala(float zoom) const override { return zoom > 0.0f ? Pixeles() / zoom : 0.0f; }
    float EscalaAZoom(float escala) const override { return escala > 0.0f ? Pixeles() / escala : 0.0f; }
    // A path's scale hint is its speed: the zoom the automatic scale gives at that speed (none when the
    // automatic scale is off).
    float ZoomDeEscala(float pista) const override {
        bool vuelo = false;
        return dc_.AutoZoomScale(pista, vuelo, -1.0f, -1.0f, -1.0f, -1.0f);
    }
    float GetEscala() const override { return ZoomAEscala(dc_.GetScale()); }
    float GetInclinacion() const override { return dc_.pitch; }
    void SetCambioVista(uint32_t) override {}

private:
    // The pixels across the view's narrower side.
    float Pixeles() const {
        const TRectIG r = dc_.GetDrawRect();
        const int lado = std::min(r.right - r.left, r.bottom - r.top);
        return lado > 0 ? float(lado) : kPixelesSinTamanyo;
    }

    IDC_Orvandal& dc_;
};

} // namespace

TVistaVisor::TVistaVisor(TVisor_Orvandal_Comun& visor) : visor_(visor) {}

TVistaVisor::~TVistaVisor() = default;

bool TVistaVisor::Volando() const {
    return transicion_ && transicion_->Activo();
}

void TVistaVisor::Olvida(const TElementoGPS* elemento) {
    if (foco_ == elemento) foco_ = nullptr;
    if (transicion_destino_ == elemento) transicion_destino_ = nullptr;
    if (foco_antes_transicion_ == elemento) foco_antes_transicion_ = nullptr;
}

bool TVistaVisor::Zoom_To_Elemento_Ex(TElementoGPS* elemento, float s, float m, bool animado, bool norte) {
    IDC_Orvandal* dc = visor_.ContextoMapa();
    if (!elemento || !dc) return false;
    TRectCoord rect;
    if (!elemento->Incre_Extremos(rect) || !rect.Rellenado()) {
        TElementoGPS* tocayo = visor_.Busca_Elemento_GPS_nom(elemento->Nombre());
        rect = TRectCoord();
        if (!tocayo || tocayo == elemento || !tocayo->Incre_Extremos(rect) || !rect.Rellenado()) return false;
    }
    if (!std::isfinite(s)) s = -1.0f;
    if (!std::isfinite(m)) m = -1.0f;
    const TRectIG r = dc->GetDrawRect();
    const int ancho = r.right - r.left;
    if (s > 1e-5f && ancho >= 2 && rect.Alto_Metros() / ancho > s) s = -1.0f;
    if (elemento->GetScaleMPixZooms() > 1e-5f) s = elemento->GetScaleMPixZooms();
    if (s < 1e-6f) s = std::max(kMetrosPixelMinimo, TVisor_Orvandal_Comun::MetrosPorPixelRect(rect, *dc, m));
    if (!(s > 1e-5f)) {
        if (norte) dc->SetHeading(0.0f);
        Encuadra_Rectangulo(rect, m, animado);
        visor_.Repinta_Visor();
        dc->MarkUserChange(3);
        return true;
    }
    TPuntoCoord centro;
    if (!rect.Centro(centro)) return false;
    // Centred at once, the view must not be carried off by a flight still under way (one to the followed
    // mobile at start, say): the flight ends and the element followed before it is followed again.
    if (!animado && transicion_ && transicion_->Activo()) {
        transicion_->Para();
        TElementoGPS* antes = foco_antes_transicion_;
        foco_antes_transicion_ = transicion_destino_ = nullptr;
        if (foco_ == transicion_.get()) EnfocaElemento(antes, false, -1);
    }
    if (animado) {
        TConfig& c = Config();
        if (int(c.CenterMode_MovingMap) == 0) {
            c.CenterMode_MovingMap = 3;
            visor_.Actu_Checks();
        }
        if (Vuela_A_Punto(centro, 1.0f / s, norte ? 0.0f : kRumboSinCambio)) return true;
    }
    if (norte) dc->SetHeading(0.0f);
    dc->CenterOn(centro, 1.0f / s);
    visor_.Repinta_Visor();
    return true;
}

bool TVistaVisor::Vuela_A_Punto(TPuntoCoord punto, float escala, float rumbo) {
    IDC_Orvandal* dc = visor_.ContextoMapa();
    if (!dc || visor_.SinPosicionVista() || !std::isfinite(escala)) return false;
    punto.altitude = visor_.Datos()->Altura_DEM(punto, false, kSinAlturaElementFitting, 0.0f);
    if (!transicion_) transicion_ = std::make_unique<TTransicionador3D>();
    TVistaContexto vista(*dc);
    if (!transicion_->Inicia(vista, nullptr, punto, 0, escala, rumbo)) return false;
    TElementoGPS* antes = foco_;
    if (!visor_.EnciendeCPU100()) {
        foco_ = antes;
        return false;
    }
    if (antes != transicion_.get()) foco_antes_transicion_ = antes;
    transicion_destino_ = nullptr;
    foco_ = transicion_.get();
    dc->userChanges = 0;
    return true;
}

void TVistaVisor::EnfocaElemento(TElementoGPS* elemento, bool animado, int duracion) {
    IDC_Orvandal* dc = visor_.ContextoMapa();
    if (animado && elemento && dc && visor_.duracion_ultimo_pintado < kPintadoLentoEnfoque) {
        if (!transicion_) transicion_ = std::make_unique<TTransicionador3D>();
        TVistaContexto vista(*dc);
        if (elemento != transicion_.get() && transicion_->IniciaRecorrido(vista, elemento, duracion)) {
            if (foco_ != transicion_.get()) foco_antes_transicion_ = foco_;
            transicion_destino_ = elemento;
            visor_.EnciendeCPU100();
            foco_ = transicion_.get();
            return;
        }
    }
    foco_ = elemento;
}

bool TVistaVisor::Paso_Transicion() {
    IDC_Orvandal* dc = visor_.ContextoMapa();
    if (!dc || !transicion_ || !transicion_->Activo()) return false;
    TVistaContexto vista(*dc);
    const int estado = transicion_->Avanza(vista);
    if (estado == 0) {
        // A flight that cannot step ends here: left on, it would hold the view with nothing moving it.
        transicion_->Para();
        if (foco_ == transicion_.get()) foco_ = nullptr;
        foco_antes_transicion_ = transicion_destino_ = nullptr;
        return false;
    }
    const float zoom = transicion_->ZoomActual();
    TPuntoCoord centro;
    float rumbo = kRumboSinCambio, segundo = -1.0f, zoom_vista = -1.0f;
    bool bandera = false;
    EPreferedPosView preferida = EPreferedPosView(2);
    transicion_->GetCoordsView(2, centro, rumbo, bandera, segundo, preferida, 0, zoom_vista);
    // A flight to a place turns the view to its heading (none asked: the heading stays); a flight that
    // follows an element leaves the heading to the follow step.
    if (!transicion_destino_ && rumbo > kRumboSinCambio / 2.0f && std::isfinite(rumbo)) dc->SetHeading(rumbo);
    dc->CenterOn(transicion_->CoordActual(), zoom > 0.0f ? zoom : dc->GetScale());
    if (estado == 2) {
        // The arrival: one follow step, then the view follows the element from before the flight, else
        // the element the flight led to.
        visor_.Recenter_CamaraExaclava();
        TElementoGPS* antes = foco_antes_transicion_;
        TElementoGPS* destino = transicion_destino_;
        foco_antes_transicion_ = transicion_destino_ = nullptr;
        EnfocaElemento(antes && antes != destino ? antes : destino, false, -1);
        vista_reajustada_ = true;
    }
    return estado == 1;
}

bool TVistaVisor::Encuadra_Rectangulo(TRectCoord rect, float margen, bool animado) {
    IDC_Orvandal* dc = visor_.ContextoMapa();
    if (!dc || !rect.Rellenado()) return false;
    if (margen < 0.0f || !std::isfinite(margen)) margen = kMargenDefecto;
    if (rect.Es_Pequenyo()) rect.Incrementa_Margen(margen);
    if (animado) {
        TPuntoCoord centro;
        const float mpp = TVisor_Orvandal_Comun::MetrosPorPixelRect(rect, *dc, margen);
        if (rect.Centro(centro) && mpp > 0.0f && Vuela_A_Punto(centro, 1.0f / mpp, kRumboSinCambio)) return true;
    }
    dc->ZoomToRectCoord(rect, true);
    visor_.Repinta_Visor();
    return true;
}

void TVistaVisor::Ajusta_Vista_Datos(bool marca, bool animado) {
    IDC_Orvandal* dc = visor_.ContextoMapa();
    if (!dc) return;
    visor_.Reset_Herramienta();
    visor_.Para_Animacion();
    TRectCoord rect;
    visor_.ActualizaExtension(rect, true);
    if (!rect.Rellenado()) return;
    if (animado) {
        TPuntoCoord centro;
        const float mpp = TVisor_Orvandal_Comun::MetrosPorPixelRect(rect, *dc, 0.0f);
        if (rect.Centro(centro) && mpp > 0.0f && Vuela_A_Punto(centro, kFraccionAjusteTodo / mpp, 0.0f)) {
            // The flight clears the user's changes; marked again, the follow of a live position leaves the
            // fitted view alone at the flight's end instead of taking it back to the followed mobile.
            if (marca) dc->MarkUserChange(3);
            return;
        }
    }
    dc->SetHeading(0.0f);
    dc->roll = 0.0f;
    dc->ZoomToRectCoord(rect, true);
    if (marca) dc->MarkUserChange(3);
}

double TVisor_Orvandal_Comun::Ratio_Escala_Mapa() {
    IDC_Orvandal* dc = ContextoMapa();
    if (!dc || SinPosicionVista()) return 0.0;
    const double r = datos_->Mapas().ResolucionMapaActual();
    return r > 0.0 ? dc->GetScale() / r : 0.0;
}

bool TVisor_Orvandal_Comun::Centro_Vista(TPuntoCoord& centro) {
    IDC_Orvandal* dc = ContextoMapa();
    if (!dc || SinPosicionVista()) return false;
    const TRectIG r = dc->GetDrawRect();
    return dc->ScreenToGeo(TPointIG((r.left + r.right) / 2, (r.top + r.bottom) / 2), centro);
}

void TVisor_Orvandal_Comun::Zoom_Movil_Actual(int comanda) {
    if (!datos_) return;
    TElementoGPS* movil = datos_->Flota().MovilActual();
    if (!movil) return;
    TElementoGPS* e = nullptr;
    if (comanda == COMANDA_ZOOM_TRACK_GRABADO) e = datos_->Flota().TrackDeMovil(movil);
    // 2553 and 2554 (the navigated element's ends) wait for the navigation targets; 2552 does nothing.
    if (e) Zoom_To_Elemento_Ex(e, -1.0f, 100.0f, true, false);
}
