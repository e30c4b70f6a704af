// The engine's wiring list, in the top engine folder that sees every other: the one place that fills the hooks lower
// folders declare for higher ones. Each folder that fills hooks has one registration function
// (<folder>/<folder>_hooks.h); the list calls them in layer order, lowest first. It runs once when the engine library
// loads (engine_hooks.cpp holds the library's only static initializer) and ends with the library; tests run the same
// list again through tests/test_support/engine_hooks.h to put back hooks they replaced. docs/architecture.md's "Hooks"
// table lists every hook, who fills it and what answers when nothing does.
#pragma once

// Fills every hook the engine's own folders fill. Idempotent: a second call registers the same
// functions and objects again. User-interface thread (or library load).
void RegistraHooksMotor();
// The end work of the folders that have any, highest first: the download thread ends and the raster
// maps' services go back to the failing defaults. Library unload.
void TerminaHooksMotor();
