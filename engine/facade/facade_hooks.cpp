// The engine facade's registration (facade_hooks.h).
#include "facade/facade_hooks.h"

#include "facade/command_lists.h"
#include "facade/program_log_gps.h"
#include "model/commands/commands.h"
#include "tracks/igc_writer.h"

namespace {

// The bare version text ("3.0") that the IGC logs this program writes carry in their version record.
DString VersionIGC() {
    return DString(GetVersionAppDll(true));
}

void RegistraVersionIGC() {
    SetVersionIGC(&VersionIGC);
}

} // namespace

void RegistraHooksFacade() {
    SetVersionProgramaComandas(&GetVersionNumberApp);
    RegistraVersionIGC();
    Crea_Listas_Comandas();
}

void TerminaHooksFacade() {
    Borra_Listas_Comandas();
}
