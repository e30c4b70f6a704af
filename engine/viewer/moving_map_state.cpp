// The device viewer's moving map (device_viewer.h): switching it on and off, the replay state code that
// allows it, the GPS power-saving cycle of the timer beat, the GPS path's error and warning boxes and the
// screen policy. User-interface thread.
#include <cmath>
#include <string>

#include "base/file_utils.h"
#include "base/program_language.h"
#include "base/time_values.h"
#include "model/fields/sound_queue.h"
#include "model/interfaces/system_numbers.h"
#include "model/dataset/data_set.h"
#include "model/dataset/data_set_neighbours.h"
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
constexpr int kFuenteGPSMovingMap = 0;
constexpr uint32_t kMsPorSegundo = 1000;
// The boxes: {E1} as title; an error (16) and a yes/no warning question (20).
constexpr const char* kSeccionTituloMovingMap = "DezorOZI";
constexpr int kTextoTituloMovingMap = 1;
constexpr const char* kSeccionMovingMap = "MovingMap";
constexpr int kTextoReconectar = 131; // {R131}: connect the GPS again?

// Clears a box guard on every way out of the box.
class TGuardaCaja {
public:
    explicit TGuardaCaja(bool& abierta) : abierta_(abierta) { abierta_ = true; }
    ~TGuardaCaja() { abierta_ = false; }
    TGuardaCaja(const TGuardaCaja&) = delete;
    TGuardaCaja& operator=(const TGuardaCaja&) = delete;

private:
    bool& abierta_;
};

const char* TextoOVacio(const char* seccion, int numero) {
    const char* t = Texto_Idioma_Seccion(seccion, numero);
    return t != nullptr ? t : "";
}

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
    Datos()->Conmuta_Movil(0, true, nullptr, true, kFuenteGPSMovingMap);
    Repinta_Visor();
    if (actu_checks) Actu_Checks();
}

void TVisor_OrvandalDuvari::CancelMovingMap() {
    if (Datos() != nullptr) Datos()->Flota().ParaFuente(kFuenteGPSMovingMap);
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

void TVisor_OrvandalDuvari::Muestra_Error_GPS(const char* texto) {
    if (Datos() == nullptr) return;
    if (Datos()->Flota().EstadoGPS() != 0) CancelMovingMap();
    if (caja_error_gps_) return;
    TGuardaCaja guarda(caja_error_gps_);
    Datos()->MessageBox(texto != nullptr ? texto : "", TextoOVacio(kSeccionTituloMovingMap, kTextoTituloMovingMap),
                        MENSAJE_ERROR);
    error_gps_mostrado = true;
}

void TVisor_OrvandalDuvari::Muestra_Aviso_GPS(const char* /*texto*/) {
    if (Datos() == nullptr) return;
    CancelMovingMap();
    if (pregunta_aviso_gps_) return;
    TGuardaCaja guarda(pregunta_aviso_gps_);
    std::string sonido = Config().MacroFolder(1).c_str();
    sonido += "/symbols/sounds/current/";
    sonido += kSonidoAvisoGPS;
    sonido += ".wav";
    const TStringNomFitx fichero(sonido.c_str());
    if (TFitxUtils::Existe_Fichero(fichero)) Pitidos().Ejecuta_WAV(fichero, false, kWavClick, 0);
    const int respuesta =
        Datos()->MessageBox(TextoOVacio(kSeccionMovingMap, kTextoReconectar),
                            TextoOVacio(kSeccionTituloMovingMap, kTextoTituloMovingMap), MENSAJE_ERROR_SI_NO);
    if (respuesta == RESPUESTA_SI) Set_MovingMap(-1, true);
}

bool TVisor_OrvandalDuvari::PoliticaPantalla() {
    const uint32_t ahora = GetTickCountAdv();
    if (politica_pantalla_hecha_ && ahora - tick_politica_pantalla_ < kPeriodoPoliticaPantallaMs) return false;
    politica_pantalla_hecha_ = true;
    tick_politica_pantalla_ = ahora;
    // The system's idle timer: logind's inhibitor, held by the keeper, stands for it here.
    if (guarda_pantalla_ == nullptr) return true;
    TConfig& c = Config();
    const int pantalla_s = int(c.ScreenSaveBatsTimer);
    const bool luz_fija = bool(c.KeepLightOn);
    if (pantalla_s == 0 || luz_fija) {
        guarda_pantalla_->KeepOn(true);
    } else {
        guarda_pantalla_->KeepOn(false);
        if (pantalla_s < 0) return true;
    }
    if (pantalla_s > 0 && !luz_fija)
        guarda_pantalla_->Update(pantalla_s, bool(c.LightOnIfPlugged), int(c.BacklightSaveBatsTimer));
    guarda_pantalla_->DisplayOn(false);
    return true;
}
