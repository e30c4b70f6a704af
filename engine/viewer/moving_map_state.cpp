// The device viewer's moving map (device_viewer.h): switching it on and off, the replay state code that
// allows it, and the GPS power-saving cycle of the timer beat. User-interface thread.
#include <cmath>

#include "base/time_values.h"
#include "model/dataset/data_set.h"
#include "model/interfaces/data_set_neighbours.h"
#include "settings/config.h"
#include "viewer/device_viewer.h"

namespace {

// Replay state codes: tilting, playing, paused, none, winding forward and back.
constexpr int kReplayInclinando = 0, kReplayJugando = 1, kReplayPausado = 2, kSinReplay = 3, kReplayAvanza = 4,
              kReplayRebobina = 5;
// A tilt speed up to this counts as no animation.
constexpr float kInclinacionQuieta = 0.0001f;
// The fleet's GPS state with a fix.
constexpr int kEstadoConFix = 5;
// The own mobile's source slot, the GPS link.
constexpr int kFuenteGPS = 0;
constexpr uint32_t kMsPorSegundo = 1000;

} // namespace

int TVisor_OrvandalDuvari::Estado_GPS() {
    if (Datos() == nullptr || !Datos()->Flota().AnimacionActiva()) return kSinReplay;
    const TDatos_Orvandal::TEstadoReplay& replay = Datos()->replay;
    if (!Modo_CPU100()) return replay.pausado ? kReplayPausado : kSinReplay;
    if (std::fabs(velocidad_inclinacion) > kInclinacionQuieta) return kReplayInclinando;
    if (replay.rebobina) return kReplayRebobina;
    if (replay.pausado) return kReplayPausado;
    if (replay.avanza) return kReplayAvanza;
    return kReplayJugando;
}

void TVisor_OrvandalDuvari::Set_MovingMap(int modo, bool actu_checks) {
    const int estado = Estado_GPS();
    if ((estado != kReplayInclinando && estado != kSinReplay) || Datos() == nullptr) return;
    if (Datos()->Flota().EstadoGPS() != 0) {
        if (modo != 1) CancelMovingMap();
        return;
    }
    if (modo == 0) return;
    Datos()->Conmuta_Movil(0, true, nullptr, true, kFuenteGPS);
    Repinta_Visor();
    if (actu_checks) Actu_Checks();
}

void TVisor_OrvandalDuvari::CancelMovingMap() {
    if (Datos() != nullptr) Datos()->Flota().ParaFuente(kFuenteGPS);
    Repinta_Visor();
}

bool TVisor_OrvandalDuvari::Reanuda_MovingMap() {
    Set_MovingMap(-1, true);
    parada_ahorro_ = 0;
    arranque_ahorro_ = 0;
    return true;
}

void TVisor_OrvandalDuvari::Ciclo_Ahorro_GPS() {
    if (Datos() == nullptr) return;
    TConfig& c = Config();
    const int modo = en_segundo_plano ? int(c.KeepGPSRunningHomeButton) : int(c.Modo_Precision_GPS);
    const uint32_t ahora = GetTickCountAdv();
    // Only what the cycle itself stopped is started again: a restart tick set at or after the stop.
    const bool parado_por_ciclo =
        parada_ahorro_ != 0 && arranque_ahorro_ != 0 && int32_t(arranque_ahorro_ - parada_ahorro_) >= 0;
    if (modo < kModoAhorroGPS) {
        if (parado_por_ciclo) {
            parada_ahorro_ = 0;
            arranque_ahorro_ = 0;
            Set_MovingMap(1, false);
        }
        return;
    }
    TControlFlotaBase& flota = Datos()->Flota();
    if (flota.EsActivo()) {
        if (flota.EstadoGPS() != kEstadoConFix) return;
        if (parada_ahorro_ == 0) {
            parada_ahorro_ = ahora != 0 ? ahora : 1;
            return;
        }
        if (ahora - parada_ahorro_ >= uint32_t(int(c.StopGPS_After_Start)) * kMsPorSegundo) {
            arranque_ahorro_ = ahora;
            Set_MovingMap(0, false);
        }
        return;
    }
    if (!parado_por_ciclo) return;
    if (ahora - arranque_ahorro_ >= uint32_t(int(c.StartGPS_After_Stop)) * kMsPorSegundo) {
        parada_ahorro_ = 0;
        arranque_ahorro_ = 0;
        Set_MovingMap(1, false);
    }
}
