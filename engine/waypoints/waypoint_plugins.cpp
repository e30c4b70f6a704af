// The registered reader of plug-in waypoint files and the reply record's host function.
#include "waypoints/waypoint_plugins.h"

#include <atomic>

namespace {

// Filled by the plug-in list of the raster maps when the engine library loads.
std::atomic<TLectorPlugInBalizas*> g_lector{nullptr};

void AsignaRespuesta(TRespuestaPlugIn* respuesta, const char* texto) {
    if (respuesta != nullptr && respuesta->destino != nullptr) *respuesta->destino = texto ? texto : "";
}

} // namespace

TRespuestaPlugIn::TRespuestaPlugIn() : asigna(AsignaRespuesta), destino(&texto) {}

TLectorPlugInBalizas* LectorPlugInBalizas() {
    return g_lector.load();
}

void SetLectorPlugInBalizas(TLectorPlugInBalizas* lector) {
    g_lector.store(lector);
}
