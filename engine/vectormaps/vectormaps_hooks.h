// The vector maps' registration: the maker of vector maps for TMapa. Called once at library load by the
// engine's wiring list (startup/engine_hooks.cpp), which calls TerminaHooksVectormaps when it unloads.
#pragma once

void RegistraHooksVectormaps();
void TerminaHooksVectormaps();
