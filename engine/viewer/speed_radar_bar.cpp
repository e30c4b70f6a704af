// The speed-radar bar of the device viewer: its gadget record filled from the current mobile and the
// question whether the bar shows.
#include <cmath>
#include <cstdint>

#include "model/dataset/data_set.h"
#include "model/fields/field_values.h"
#include "model/dataset/data_set_neighbours.h"
#include "settings/config.h"
#include "viewer/device_viewer.h"

namespace {

// A field's number cut to a whole number (toward 0); 0 for what is no number.
int32_t TruncaBarra(double v) {
    if (!std::isfinite(v)) return 0;
    return int32_t(std::fmax(std::fmin(v, 2147483647.0), -2147483648.0));
}

} // namespace

void TVisor_OrvandalDuvari::RellenaSpeedGadget() {
    Actu_Radares_Ruta();
    TElementoGPS* movil = Datos() ? Datos()->Flota().MovilActual() : nullptr;
    if (movil == nullptr) return;
    const TParamsRetValCampo params(false, false, 0, 0, 0);
    // The live position's fields as the viewer answers them (the camera's limit is that of the waypoint in
    // alarm range). A field without an answer reads as 0, the camera distance as none ahead.
    auto valor = [&](int campo, TValCampo& v) {
        v = TValCampo();
        return Retorna_Val_Campo_Global2(TEnumCampo(campo), v, params);
    };
    TValCampo v;
    speed_gadget_.velocidad = valor(CAMPO_VELOCIDAD_MOVIL, v) ? TruncaBarra(v.valor) : 0;
    speed_gadget_.limite = valor(CAMPO_VELOCIDAD, v) ? TruncaBarra(v.valor) : 0;
    speed_gadget_.limite_radar = valor(CAMPO_VELOCIDAD_BALIZA_ACTUAL, v) ? TruncaBarra(v.valor) : 0;
    if (valor(CAMPO_DISTANCIA_RADAR, v)) {
        speed_gadget_.etiqueta_radar = v.texto;
        speed_gadget_.distancia_radar = TruncaBarra(v.valor);
    } else {
        speed_gadget_.etiqueta_radar.Vacia();
        speed_gadget_.distancia_radar = TSpeedGadgetZVK::kSinRadar;
    }
    speed_gadget_.PitaAlarmas();
}

bool TVisor_OrvandalDuvari::Barra_Velocidad_Visible() {
    TConfig& c = Config();
    if (!bool(c.UseSpeedGadget_p)) {
        c.DistToNext_Poi_Types.Parse();
        if (c.DistToNext_Poi_Types.Numero() == 0) return false;
    }
    RellenaSpeedGadget();
    // The bar never shows while an address is picked.
    if (EstadoWinMapa() == kEstadoBuscaDireccion) return false;
    return bool(c.UseSpeedGadget_p);
}
