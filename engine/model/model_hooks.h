// The data model's registration: what engine/model fills of its own hooks (the polyline's maker in the
// element factory). Called once at library load by the engine's wiring list (startup/engine_hooks.h).
#pragma once

// Registers the model's own element makers; calling it again changes nothing.
void RegistraHooksModel();
