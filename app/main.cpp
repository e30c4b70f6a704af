// The program OrvanDuvari: its arguments joined into the command line the application reads, the
// termination signals turned into an orderly end, the sound output installed and the program's wiring list
// run before the entry.
#include "app/application/command_line.h"
#include "app/application/program_entry.h"
#include "app/startup/program_hooks.h"
#include "app/platform/sound_output.h"
#include "app/platform/ui_services.h"

namespace {

void OnTerminationSignal(int) {
    PideCierreOrdenado();
}

} // namespace

int main(int argc, char** argv) {
    orvan_app_platform::WatchTerminationSignals(&OnTerminationSignal);
    orvan_app_platform::InstallSoundOutput();
    RegistraHooksPrograma();
    const int code = EjecutaPrograma(UneArgumentos(argc, argv));
    orvan_app_platform::RemoveSoundOutput();
    return code;
}
