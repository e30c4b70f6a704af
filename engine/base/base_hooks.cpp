// The foundation's registration, run by the engine's wiring list (startup/engine_hooks.cpp).
#include "base/base_hooks.h"

#include "base/buffered_file.h"
#include "base/zip_member.h"

void RegistraHooksBase() {
    TFicheroZVK::SetZipBackend(&Nuevo_Fichero_Zip, &Zip_Borra_Cache);
}
