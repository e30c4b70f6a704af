// The settings' registration: the settings table fills the settings hooks of base, geodesy and the
// symbol cache. Called once at library load by the engine's wiring list (startup/engine_hooks.h).
#pragma once

// Points the lower layers' settings at the settings table ("gps.ini"); calling it again changes nothing.
void RegistraHooksSettings();
