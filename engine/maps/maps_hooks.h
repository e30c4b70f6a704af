// The raster maps' registration: the plug-in list as the image reader's and the waypoint files' services,
// and the makers of relief layers, the map set and the map index. Called once at library load by the
// engine's wiring list (startup/engine_hooks.h), which calls TerminaHooksMaps when the library unloads.
#pragma once

// Registers the raster maps with graphics, the waypoints, the element factory and the data set; calling
// it again changes nothing.
void RegistraHooksMaps();
// Takes the plug-in list back from graphics and the waypoints (the failing defaults answer again).
void TerminaHooksMaps();
