// The graphics' registration: what engine/graphics fills of its own hooks (the bitmaps' texture
// deleter). Called once at library load by the engine's wiring list (startup/engine_hooks.h).
#pragma once

// Bitmaps hand the names of the OpenGL textures they drop to the drawing context's deletion queue;
// calling it again changes nothing.
void RegistraHooksGraphics();
