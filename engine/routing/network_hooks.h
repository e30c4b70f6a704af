// What the road networks answer for the vector maps' own searches: the crossings and house positions of
// the address index (the networks of the loaded maps gathered before a crossing search, the position of
// a node, the far end of a road line, the names of the roads that meet at a node) and the road level of
// a road line at a point. Registered by the engine's wiring list (startup/engine_hooks.cpp).
//
// A map in the set of loaded maps is asked under the set's routing lock; a map read alone (tests,
// tools) is asked on the caller's thread without one.
#pragma once

void RegistraHooksRedesBusqueda();
void TerminaHooksRedesBusqueda();
