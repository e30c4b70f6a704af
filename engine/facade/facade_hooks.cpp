// The engine facade's registration (facade_hooks.h).
#include "facade/facade_hooks.h"

#include "facade/command_lists.h"
#include "facade/program_log_gps.h"
#include "model/dataset/commands.h"

void RegistraHooksFacade() {
    SetVersionProgramaComandas(&GetVersionNumberApp);
    Crea_Listas_Comandas();
}

void TerminaHooksFacade() {
    Borra_Listas_Comandas();
}
