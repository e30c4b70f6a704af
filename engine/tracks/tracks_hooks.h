// The tracks' registration: the makers of tracks, routes and their collections, the route builder, the
// XML exchange documents and the folder listings' track summaries. Called once at library load by the
// engine's wiring list (startup/engine_hooks.h).
#pragma once

// Registers the tracks with the element factory, the data set, the waypoint files and the folder
// listings; calling it again changes nothing.
void RegistraHooksTracks();
