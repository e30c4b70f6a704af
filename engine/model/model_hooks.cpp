// The data model's registration, run by the engine's wiring list (startup/engine_hooks.cpp).
#include "model/model_hooks.h"

#include "model/commands/command_catalogue.h"
#include "model/fields/field_catalogue.h"
#include "model/interfaces/element_makers.h"
#include "model/elements/polyline.h"

void RegistraHooksModel() {
    RegistraCreadorElemento(OBJ_POLILINEA,
                            [](TElementoGPS* padre) -> TElementoGPS* { return new TPolilineaCoords(padre); });
    // The command catalogue lives beside the command lists: it names the command fields itself.
    SetNombreComandaCampos(&NombreComandaCampos);
}
