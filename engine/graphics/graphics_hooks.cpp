// The graphics' registration, run by the engine's wiring list (startup/engine_hooks.cpp).
#include "graphics/graphics_hooks.h"

#include "graphics/dib.h"
#include "graphics/idc_opengl.h"

void RegistraHooksGraphics() {
    TDibIG::SetTextureDeleter(&IDCOpenGL::QueueTextureDelete);
}
