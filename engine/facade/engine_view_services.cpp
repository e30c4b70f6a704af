// The engine interface's services of the map view: the wheel zoom, the scale bar, the mobile's screen
// anchors, the pause of the follow and the repaint pacing (see engine_interface.h).
#include <cmath>

#include "facade/engine_interface.h"
#include "geodesy/units.h"

namespace {

// Points closer than this (metres) give no scale bar.
constexpr double kDistanciaMinimaBarra = 0.0001;
// Wheel zooms take the default factor (0.8), asked for by a negative one.
constexpr float kFactorRueda = -1.0f;
// The scale bar's value is rounded to a step of the unit (1, 2, 5 ...).
constexpr int kModoEscalon = 1;

} // namespace

void TOrvandalEngineInterface::ZoomWheel(int pasos, const TPointIG& punto) {
    if (visor_) visor_->ZoomEnPunto(&punto, pasos, kFactorRueda);
}

double TOrvandalEngineInterface::GetEscalaMPix() const {
    return visor_ ? double(visor_->Contexto().GetInverseScale()) : 0.0;
}

bool TOrvandalEngineInterface::DatosEscala(const TPointIG& p1, TPointIG& p2, DString& texto, double& valor) const {
    if (!visor_) return false;
    IDC_RazudiRAZ& dc = visor_->Contexto();
    TPuntoCoord a, b;
    try {
        if (!dc.ScreenToGeo(p1, a) || !dc.ScreenToGeo(p2, b)) return false;
    } catch (...) {
        return false;
    }
    const double d = a.Distancia(b, 3);
    if (!(d >= kDistanciaMinimaBarra)) {
        valor = std::isfinite(d) && d >= 0.0 ? d : 0.0;
        return false;
    }
    double r = d;
    TEnumUnidades unidad = UNI_METROS;
    Unidades().Convierte_a_Longitud_Oportuna(r, unidad, texto, true, kModoEscalon, true);
    const double metros = Unidades().Convierte(r, MAG_DISTANCIA, unidad, UNI_METROS);
    const double x = double(p1.x) + double(p2.x - p1.x) * metros / d;
    bool ok = true;
    p2.x = TInterfaceGraficoCVAR::APixel(x, ok);
    valor = r;
    return true;
}

void TOrvandalEngineInterface::SetPixelPosMobile(const TPointIG& normal, const TPointIG& adelantado) {
    if (visor_) visor_->Pon_Anclas_Movil(normal, adelantado);
}

void TOrvandalEngineInterface::PauseMovingMapCentering(bool pausa) {
    if (visor_) visor_->movingMapPaused = pausa;
}

bool TOrvandalEngineInterface::IsOkToRepaint() const {
    return visor_ ? visor_->PuedeRepintar() : false;
}
