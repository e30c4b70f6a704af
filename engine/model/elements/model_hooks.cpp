// The data model's registration, run by the engine's wiring list (online/engine_hooks.cpp).
#include "model/elements/model_hooks.h"

#include "model/interfaces/data_set_neighbours.h"
#include "model/elements/polyline.h"

void RegistraHooksModel() {
    RegistraCreadorElemento(OBJ_POLILINEA,
                            [](TElementoGPS* padre) -> TElementoGPS* { return new TPolilineaCoords(padre); });
}
