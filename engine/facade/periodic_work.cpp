// The engine interface's periodic work (engine_interface.h): the housekeeping beat the program's periodic
// check runs every 2000 ms and after each GPS tick, and the check of the live position's field alarms.
// User-interface thread.
#include <string>

#include "base/program_log.h"
#include "base/system_helpers.h"
#include "facade/engine_interface.h"
#include "facade/engine_interface_internal.h"
#include "maps/raster_cache.h"
#include "model/dataset/data_set_neighbours.h"
#include "viewer/viewer_services.h"

namespace {

bool g_latido_en_marcha = false;
uint32_t g_latidos = 0;
uint32_t g_ultimos_totales = GetTickCountAdv();
bool g_memoria_baja = false;

constexpr int kDesplazamientoKb = 10; // bytes to kilobytes
constexpr int kGrabaTrackNormal = 1;  // "GravarTrack_MovingMap": recording as usual, alarms checked

// Clears the running mark on every way out.
struct MarcaLatido {
    MarcaLatido() { g_latido_en_marcha = true; }
    ~MarcaLatido() { g_latido_en_marcha = false; }
};

} // namespace

uint32_t TOrvandalEngineInterface::LatidosCompletados() {
    return g_latidos;
}

bool TOrvandalEngineInterface::MemoriaBajaVista() {
    return g_memoria_baja;
}

void TOrvandalEngineInterface::OnTimerBeat() {
    if (g_latido_en_marcha) return;
    MarcaLatido marca;
    if (visor_ != nullptr) visor_->Msg_Timer_Play();
    if (TServicioAmigosVisor* amigos = ServicioAmigosRegistrado()) amigos->Friends_TimerStep();

    const uint32_t ahora = GetTickCountAdv();
    if (ahora - g_ultimos_totales > kIntervaloTotalesMs) {
        if (datos_ != nullptr) datos_->Flota().GuardaTotales();
        g_ultimos_totales = ahora;
    }

    if (g_latidos % kLatidosMemoria == 0) {
        uint64_t virtual_disponible = 0, fisica_disponible = 0;
        facade_internal::LeeMemoria(virtual_disponible, fisica_disponible);
        if (fisica_disponible < kMemoriaBajaBytes || g_memoria_baja) {
            std::string linea = "Memory Low: free=" + std::to_string(fisica_disponible >> kDesplazamientoKb) + "kb ";
            // The symbol, vector-cell and map memories are not counted by their caches yet: 0.
            linea += "BMP0";
            linea += ", RMAP " + std::to_string(uint64_t(MemoriaCacheRaster()) >> kDesplazamientoKb);
            linea += ", MPVF 0, MAPS 0";
            linea += ", DATOS " + std::to_string(datos_ != nullptr ? datos_->MemoriaUsada() >> kDesplazamientoKb : 0u);
            linea += ", UI " +
                     std::to_string(visor_ != nullptr ? unsigned(visor_->MemoriaUIEngine()) >> kDesplazamientoKb : 0u);
            linea += "\r\n";
            RegistraComun(linea.c_str(), true);
            g_memoria_baja = true;
        }
    }
    ++g_latidos;
    if (datos_ != nullptr) datos_->Garbage().Purga();
}

bool TOrvandalEngineInterface::Actu_Pantalla() {
    if (video_power_ || visor_ == nullptr) return false;
    return visor_->PoliticaPantalla();
}

TListaAlarmas& TOrvandalEngineInterface::Alarmas() {
    if (!alarmas_) {
        alarmas_ = std::make_unique<TListaAlarmas>(nullptr);
        alarmas_->Carga();
    }
    return *alarmas_;
}

void TOrvandalEngineInterface::Comprobar_Alarmas() {
    if (int(config_->GravarTrack_MovingMap) != kGrabaTrackNormal || datos_ == nullptr) return;
    TElementoGPS* movil = datos_->Flota().MovilActual();
    if (movil == nullptr) return;
    Alarmas().Comprueba_Alarmas(movil, nullptr);
}
