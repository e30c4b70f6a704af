// The road routing's registration: the road-network block reader of the vector maps and the maker of the
// set of loaded maps' router. Called once at library load by the engine's wiring list
// (startup/engine_hooks.cpp), which calls TerminaHooksRouting when it unloads.
#pragma once

void RegistraHooksRouting();
void TerminaHooksRouting();
