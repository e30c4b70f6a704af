// The common viewer's pointer handlers, its zoom at a point and the repaint pacing of the live position
// (see viewer.h). The pointer state machine itself is the map view context's (zoom_scrolls.h).
#include <cmath>
#include <cstdlib>

#include "model/dataset/data_set.h"
#include "model/dataset/data_set_neighbours.h"
#include "settings/config.h"
#include "viewer/camera_flight.h"
#include "viewer/map_view_context.h"
#include "viewer/viewer.h"

namespace {

// Button flags of the map gadget.
constexpr int kBotonDerecho = 2;
constexpr int kBotonCentral = 16;
constexpr int kSegundoPuntero = 64;
// Outside the plain map state the click tolerance is this many screen-scaled pixels.
constexpr float kToleranciaEstados = 8.0f;
// A double click zooms by this factor (the rectangle's size), a wheel step by the default 0.8.
constexpr float kFactorDobleClick = 0.65f;
constexpr float kFactorDefecto = 0.8f;
// The 3D zoom at a point brings the ground point back under the pointer within this many pixels, in at
// most kPasosAjuste moves.
constexpr int kAjusteMaximo = 2;
constexpr int kPasosAjuste = 10;
// Repaint pacing: never within kEsperaMinimaMs of the last paint, then not before 1.5 paint durations.
constexpr uint32_t kEsperaMinimaMs = 1500;
constexpr float kFactorDuracion = 1.5f;
constexpr uint8_t kOpcionesSuprime[3] = {0, 0, 1};

int Puntero(int flags) {
    return flags >= 1 ? (flags - 1) / kSegundoPuntero : 0;
}

} // namespace

void TVisor_Orvandal_Comun::MouseDown(int x, int y, int flags, uint32_t /*tiempo*/) {
    IDC_Orvandal* dc = ContextoMapa();
    if (!dc) return;
    auto& despierta = callbacks_.wake_up;
    if (despierta) despierta.funcion(despierta.app);
    const TPointIG p(x, y);
    if (flags == kBotonCentral) {
        if (dc->mode == 2) dc->OnMouseDown(0, p, TZoomScrolls::kModoAltura);
        return;
    }
    punto_pulsado_ = p;
    pulsado_ = true;
    puntero_fijado_ = true;
    if (EstadoWinMapa() == kEstadoBuscaDireccion) {
        TPuntoCoord punto;
        punto_mapa_puntero_ = dc->ScreenToGeo(p, punto) ? punto : TPuntoCoord();
    }
    // A tap points at (and outside point editing selects) what lies under it.
    if (EstadoWinMapa() != kEstadoEdicionPuntos) {
        SetFocus_Objeto_Coords(p, true);
        cursor_.Borra_Texto_Click();
    }
    dc->OnMouseDown(Puntero(flags), p, 0);
}

void TVisor_Orvandal_Comun::MouseMove(int x, int y, int flags, uint32_t /*tiempo*/) {
    IDC_Orvandal* dc = ContextoMapa();
    if (!dc) return;
    const TPointIG p(x, y);
    if (flags == kBotonDerecho || flags == kBotonCentral) {
        if (dc->mode == 0) return;
        if (flags == kBotonDerecho) {
            dc->OnMouseMove(0, p, true, TZoomScrolls::kModoRotacion, false);
            dc->MarkUserChange(IDC_Orvandal::kCambioRotacion);
        } else if (dc->mode == 2) {
            dc->OnMouseMove(0, p, true, TZoomScrolls::kModoAltura, false);
        }
        return;
    }
    punto_puntero_ = p;
    if (flags == 0) return;
    const bool inercial = Config().Use_Inertial_Panning_p2;
    dc->OnMouseMove(Puntero(flags), p, true, 0, inercial);
    if (dc->flinging) EnciendeCPU100();
}

void TVisor_Orvandal_Comun::MouseUp(int x, int y, int flags) {
    IDC_Orvandal* dc = ContextoMapa();
    if (!dc || !pulsado_) return;
    pulsado_ = false;
    const TPointIG p(x, y);
    const int tolerancia =
        EstadoWinMapa() == 0 ? int(Config().UIMouseUpTolerance) : int(kToleranciaEstados * dc->screen_scale);
    const bool inercial = Config().Use_Inertial_Panning_p2;
    const bool movido = dc->OnMouseUp(Puntero(flags), p, tolerancia, inercial);
    const long recorrido = std::labs(long(x) - punto_pulsado_.x) + std::labs(long(y) - punto_pulsado_.y);
    if (movido || recorrido > tolerancia) {
        if (dc->flinging) EnciendeCPU100();
        return;
    }
    cursor_.Cuenta_Click();
    // A click describes the ground under it for the map message.
    TPuntoCoord suelo;
    if (datos_ && GetAltitudeAtScreenPoint(p, suelo)) {
        cursor_.Describe_Click(suelo);
        suelo.altitude = datos_->Altura_DEM(suelo, false, -9999.0f, 0.0f);
    }
}

void TVisor_Orvandal_Comun::MouseDblClick(int x, int y) {
    const TPointIG p(x, y);
    ZoomEnPunto(&p, int(float(Config().Wheel_Scale)), kFactorDobleClick);
}

void TVisor_Orvandal_Comun::ZoomEnPunto(const TPointIG* punto, int direccion, float factor) {
    IDC_Orvandal* dc = ContextoMapa();
    if (!dc) return;
    const int pasos = int(float(direccion) * float(Config().Wheel_Scale));
    if (!(factor > 0.0f) || !std::isfinite(factor)) factor = kFactorDefecto;
    const bool acerca = pasos >= 1;
    if (dc->mode == 0 || !punto) {
        dc->ZoomAroundPoint(acerca ? factor : 1.0f / factor, punto, true);
        dc->MarkUserChange(IDC_Orvandal::kCambioZoom);
        return;
    }
    TPuntoCoord suelo;
    if (!dc->ScreenToGeo(*punto, suelo)) {
        dc->ZoomAroundPoint(acerca ? factor : 1.0f / factor, nullptr, true);
        return;
    }
    dc->ZoomBy(acerca ? 1.0f / factor : factor, kOpcionesSuprime);
    for (int i = 0; i < kPasosAjuste; ++i) {
        double sx, sy;
        if (!dc->GeoToScreenReal(suelo, sx, sy)) break;
        const double dx = punto->x - sx, dy = punto->y - sy;
        if (std::fabs(dx) + std::fabs(dy) <= kAjusteMaximo) break;
        dc->ScrollBy(vector2D(dx, dy), false, kOpcionesSuprime);
    }
    dc->EndPan(true);
    dc->MarkUserChange(IDC_Orvandal::kCambioZoom);
}

bool TVisor_Orvandal_Comun::PuedeRepintar() {
    if (!datos_ || !datos_->Flota().EsActivo()) return true;
    const uint32_t e = GetTickCountAdv() - tick_ultimo_pintado;
    if (e <= kEsperaMinimaMs) return false;
    return e > uint32_t(kFactorDuracion * float(duracion_contenido));
}
