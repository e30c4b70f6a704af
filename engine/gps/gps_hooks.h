// The GPS input's registration: the makers of the fleet control and of the GPS transfer jobs. Called
// once at library load by the engine's wiring list (startup/engine_hooks.h).
#pragma once

// Registers the GPS input with the data set; calling it again changes nothing.
void RegistraHooksGps();
