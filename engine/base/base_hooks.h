// The foundation's registration: what engine/base fills of its own hooks (the zip back end of the
// buffered files). Called once at library load by the engine's wiring list (startup/engine_hooks.h).
#pragma once

// Registers the zip members with the buffered files; calling it again changes nothing.
void RegistraHooksBase();
