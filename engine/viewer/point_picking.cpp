// The viewer's side of picking a point on the map (see viewer.h and device_viewer.h): the selected position
// the map point chooser reads, and the plan-only map window states it and the show-in-map page set.
#include <memory>
#include <string>

#include "model/dataset/data_set.h"
#include "model/dataset/geocode_results.h"
#include "viewer/device_viewer.h"
#include "viewer/map_view_context.h"
#include "viewer/viewer.h"

namespace {

constexpr int kEstadoNormalPointPicking = 0;
// Picking a point on the map; showing an element (the show-in-map page).
constexpr int kEstadoElegir = 19, kEstadoMostrar = 20;
// The heading of the plan states, in radians: a hair off north.
constexpr float kRumboPlano = 0.01f;

// The states drawn as a plan: 19 picking an address, 20 showing an element, 24 picking a bearing, 25.
bool SoloPlano(int estado) {
    return estado == 19 || estado == 20 || estado == 24 || estado == 25;
}

} // namespace

bool TVisor_Orvandal_Comun::GetSelectedPos(TGeoCode& geocode) {
    TPuntoCoord punto;
    if (CursorTeclas().activo) {
        punto = CursorTeclas().punto;
    } else if (!puntero_fijado_ || !GetAltitudeAtScreenPoint(punto_pulsado_, punto)) {
        return false;
    }
    if (!punto.Rellenado()) return false;
    geocode = TGeoCode();
    if (datos_) {
        // The data set hands over a new place (a TGeoCode) or null; damaged maps give null too.
        std::unique_ptr<TElementoGPS> direccion(datos_->Coords_a_Geocode(punto));
        if (const auto* lugar = dynamic_cast<const TGeoCode*>(direccion.get())) geocode = *lugar;
    }
    // The picked point itself, not the street's point the address search found.
    geocode.coord = punto;
    return true;
}

void TVisor_OrvandalDuvari::SetEstado(int estado) {
    const int antes = EstadoWinMapa();
    TVisor_Orvandal_Comun::SetEstado(estado);
    IDC_Orvandal* dc = ContextoMapa();
    if (dc == nullptr) return;
    if (estado == kEstadoNormalPointPicking) {
        // The view the show-in-map page left is the user's: the moving map does not take it back at once.
        if (antes == kEstadoMostrar) dc->MarkUserChange(IDC_Orvandal::kCambioPan);
        if (!SoloPlano(antes) || modo_vista_guardado_ <= 0) return;
        const std::string modo = std::to_string(modo_vista_guardado_);
        modo_vista_guardado_ = -1;
        Cambia_Modo_3D(modo.c_str(), false);
        return;
    }
    if (estado == kEstadoElegir || estado == kEstadoMostrar) {
        // A drag on the map pans it, north almost up.
        dc->SetPanning(false);
        dc->defaultMode = TZoomScrolls::kModoPan;
        dc->SetHeading(kRumboPlano);
    }
    if (!SoloPlano(estado)) return;
    // A switch between two plan-only states keeps the mode the first one saw.
    if (!SoloPlano(antes)) modo_vista_guardado_ = dc->mode;
    if (dc->mode != 0) Cambia_Modo_3D("0", false);
    dc->pitch = 0.0f;
    // The zoom limits of the plan view apply again.
    dc->ZoomBy(1.0f, nullptr);
    Repinta_Visor();
    Actu_Checks();
}
