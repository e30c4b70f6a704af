// The program's entry (see program_entry.h).
#include "app/application/program_entry.h"

#include <cstdio>
#include <memory>

#include "app/application/app_window.h"
#include "app/application/command_line.h"
#include "app/application/sarvik_app.h"
#include "app/platform/ui_services.h"
#include "facade/single_instance.h"
#include "platform/ui_message_queue.h"
#include "viewer/navigate_to.h"

// Takes the command line from the entry to a finished run. EjecutaPrograma empties an overlong
// line, runs the single-instance check and, if that lets it go on, builds the application, gives
// it the line through TomaLineaComandos, runs it and deletes it. PideCierreOrdenado ends that run
// from outside by posting to the main window's queue, so the closing itself happens where the
// queue is read.
void PideCierreOrdenado() {
    orvan_platform::ColaVentanaPrincipal().Post(kWmCloseForce, 0, 0);
}

void TomaLineaComandos(TSarvikApp& app, const std::string& lineaUtf8) {
    std::string line = lineaUtf8;
    // A navigate-to address names no file to open.
    if (line.rfind(TDireccionNavega::kPrefijo, 0) == 0) {
        // Emptying the line leaves the tokens made below without a file or option.
        app.autoOpen = line.c_str();
        line.clear();
    }
    app.commandLine = line;
    app.commandTokens = TLineaComandos(line);
}

int EjecutaPrograma(const std::string& lineaUtf8) {
    TSarvikEngineWindow::SetTiempoEntrada(orvan_app_platform::MonotonicMilliseconds());
    TLineaComandos tokens(lineaUtf8);
    std::string line = lineaUtf8;
    if (tokens.demasiado_larga) {
        std::fprintf(stderr, "OrvanDuvari: the command line (%zu characters) is longer than %zu and is ignored\n",
                     lineaUtf8.size(), kMaxLineaComandos);
        line.clear();
    }
    if (!Ejecuta_CmdLine(Utf8AUtf16(line), kClaseVentanaPrincipal)) return 0;
    auto app = std::make_unique<TSarvikAppWinCE>();
    TomaLineaComandos(*app, line);
    // The flag lets InitializeApplication log the refusal, as the line itself is empty by now.
    app->commandLineTooLong = tokens.demasiado_larga;
    if (app->InitializeApplication()) app->RunApplication();
    app.reset();
    return 0;
}
