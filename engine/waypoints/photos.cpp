// The makers of photos, photo folders and the photo set, registered with the element factory and the
// data set.
#include "waypoints/photos.h"

namespace {

// Registers the makers while the engine library loads.
struct TRegistro {
    TRegistro() {
        RegistraCreadorElemento(OBJ_FOTO, [](TElementoGPS* padre) -> TElementoGPS* { return new TFoto(padre); });
        RegistraCreadorElemento(OBJ_CARPETA_FOTOS,
                                [](TElementoGPS* padre) -> TElementoGPS* { return new TFotos(padre); });
        RegistraCreadorVecino(TVecinoDatos::Fotos, [](TElementoGPS* padre, TDatos_Orvandal*) -> TElementoGPS* {
            return new TCjtoFotos(padre);
        });
    }
} g_registro;

} // namespace
