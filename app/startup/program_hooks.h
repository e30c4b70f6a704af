// The program's wiring list: every app folder that fills hooks or registries of lower folders has one
// registration function, and this list runs them in layer order (the engine's own list, RegistraHooksMotor,
// runs when the engine library loads). main() runs it once before the program's entry; tests run it
// through tests/app/program_hooks_environment.cpp (the UI engine's part) or whole.
#pragma once

// In order: the desktop's message boxes and web-address opener for the engine (RegistraHooksPlataforma),
// the UI engine's element factory (RegistraHooksUiEngine), the element library's makers
// (RegisterElementMakers), the map pages and their user controls (RegisterNavPages), the menu and dialog
// pages (RegisterDialogPages). The application object registers its own pages when it is made. Running it
// again registers the same functions.
void RegistraHooksPrograma();
