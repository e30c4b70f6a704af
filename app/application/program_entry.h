// The program's entry, as the handheld's entry function runs it: one instance, the application object
// made, started behind the splash page, run and deleted. main() (app/main.cpp) and the in-process program
// tests call it on the thread that loaded the engine.
#pragma once

#include <string>

class TSarvikApp;

// Runs the program with its command line (UTF-8); 0 in every case, also when another instance took the
// line or start-up failed (the reason was shown and logged).
int EjecutaPrograma(const std::string& lineaUtf8);

// Hands the command line (UTF-8, not refused as too long) to the application before it starts: a navigate-to
// address ("sarvik://navigateto/...", another program's link) becomes the start's auto-open request, which the
// first start-up stage navigates to; any other line names the files and options of the start.
void TomaLineaComandos(TSarvikApp& app, const std::string& lineaUtf8);

// Asks the running program to end in order without its exit question ("WM_CLOSE_FORCE" through the main
// window's queue); any thread, also the termination-signal watch.
void PideCierreOrdenado();
