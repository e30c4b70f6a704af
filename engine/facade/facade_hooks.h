// The engine facade's registration, run by the engine's wiring list (startup/engine_hooks.cpp).
#pragma once

// Fills the command lists' and the IGC writer's program version and makes the four global command lists
// (command_lists.h).
void RegistraHooksFacade();
// Deletes the global command lists the engine interface left (library unload).
void TerminaHooksFacade();
