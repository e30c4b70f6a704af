// The waypoints' registration, run by the engine's wiring list (startup/engine_hooks.cpp).
#include "waypoints/waypoints_hooks.h"

#include "model/dataset/data_set_neighbours.h"
#include "waypoints/photos.h"
#include "waypoints/poi_collections.h"
#include "waypoints/waypoint.h"
#include "waypoints/waypoint_list.h"
#include "waypoints/waypoints.h"

// Gives the element factory and the data set captureless lambdas, each building one concrete type
// under the parent it receives, so callers can create these objects from a kind constant alone.
// The element makers take just the parent; the neighbour makers are also passed the data set,
// which they leave unnamed and ignore.
void RegistraHooksWaypoints() {
    RegistraCreadorElemento(OBJ_BALIZA, [](TElementoGPS* padre) -> TElementoGPS* { return new TBaliza(padre); });
    RegistraCreadorElemento(OBJ_LISTA_BALIZAS,
                            [](TElementoGPS* padre) -> TElementoGPS* { return new TBalizas(padre, 0); });
    RegistraCreadorElemento(OBJ_FOTO, [](TElementoGPS* padre) -> TElementoGPS* { return new TFoto(padre); });
    RegistraCreadorElemento(OBJ_CARPETA_FOTOS, [](TElementoGPS* padre) -> TElementoGPS* { return new TFotos(padre); });
    // The TVecBalizas constructor also builds its folder listing and its own separate waypoint, so
    // this maker needs no further setup.
    RegistraCreadorVecino(TVecinoDatos::Balizas, [](TElementoGPS* padre, TDatos_Orvandal*) -> TElementoGPS* {
        return new TVecBalizas(padre);
    });
    RegistraCreadorVecino(TVecinoDatos::POIs, [](TElementoGPS* padre, TDatos_Orvandal*) -> TElementoGPS* {
        return new TVecBalizasPOIs(padre);
    });
    // Unlike the two slots above, this one holds a single plain list, not a collection of files.
    RegistraCreadorVecino(TVecinoDatos::ListaPOIs, [](TElementoGPS* padre, TDatos_Orvandal*) -> TElementoGPS* {
        return new TBalizas(padre, 0);
    });
    RegistraCreadorVecino(TVecinoDatos::Fotos,
                          [](TElementoGPS* padre, TDatos_Orvandal*) -> TElementoGPS* { return new TCjtoFotos(padre); });
}
