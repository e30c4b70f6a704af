// The polyline layer's styles (see polyline_layer.h).
#include "waypoints/polyline_layer.h"

#include "settings/config.h"

const TEstiloPolilinea* TCapaPolilineas::Estilo_Actual() const {
    return Config().Vision_Nocturna != 0 ? &estilo_noche : &estilo_dia;
}
