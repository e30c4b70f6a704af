// The waypoints' registration: the makers of waypoints, waypoint lists, photos and the data set's
// waypoint and photo collections. Called once at library load by the engine's wiring list
// (startup/engine_hooks.h).
#pragma once

// Registers the makers with the element factory and the data set; calling it again changes nothing.
void RegistraHooksWaypoints();
