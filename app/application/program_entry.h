// The program's entry, as the handheld's entry function runs it: one instance, the application object
// made, started behind the splash page, run and deleted. main() (app/main.cpp) and the in-process program
// tests call it on the thread that loaded the engine.
#pragma once

#include <string>

// Runs the program with its command line (UTF-8); 0 in every case, also when another instance took the
// line or start-up failed (the reason was shown and logged).
int EjecutaPrograma(const std::string& lineaUtf8);

// Asks the running program to end in order without its exit question ("WM_CLOSE_FORCE" through the main
// window's queue); any thread, also the termination-signal watch.
void PideCierreOrdenado();
