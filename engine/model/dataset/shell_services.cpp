// The built-in facade services and their registration (see shell_services.h).
#include "model/interfaces/shell_services.h"

#include <atomic>

#include "base/file_name.h"
#include "base/progress_monitor.h"
#include "base/system_helpers.h"

namespace {

// Built on the first call, so the fallback is ready even for a caller that runs during static
// initialisation.
TServiciosFachada& Incorporados() {
    static TServiciosFachada servicios;
    return servicios;
}

std::atomic<TServiciosFachada*> g_servicios{nullptr};

} // namespace

bool TServiciosFachada::Ejecuta_Proceso_Lento(TFuncProcesoLento funcion, void* argumento, DString& error, const char*,
                                              const char*) {
    if (!funcion) return false;
    // The monitor lives on this stack frame and funcion runs in the calling thread, so funcion
    // must not keep the pointer after it returns.
    TMonitorProc monitor;
    return funcion(argumento, error, &monitor);
}

int TServiciosFachada::MensajeUsuario(const char* texto, const char* titulo, uint32_t botones) {
    return MessageBoxStr(nullptr, texto, titulo, botones);
}

bool TServiciosFachada::PideNombreFichero(int, TStringNomFitx&, int, const char* titulo, int&) {
    MensajeUsuario(kErrorSinSelectorFicheros, titulo, MENSAJE_ERROR);
    return false;
}

TServiciosFachada& ServiciosFachada() {
    TServiciosFachada* s = g_servicios.load(std::memory_order_acquire);
    return s ? *s : Incorporados();
}

// Stores the pointer alone: the object must outlive its registration, and null brings the built-in
// services back. The release pairs with the acquire in ServiciosFachada, so a reading thread sees
// the object fully built.
void SetServiciosFachada(TServiciosFachada* servicios) {
    g_servicios.store(servicios, std::memory_order_release);
}
