// The application's periodic work, OnAppTimer: the engine's screen update, the automatic day/night switch,
// the data-field alarms, the battery and free-space watches and the engine's timer beat (see
// sarvik_app.h). The map page runs it from its 2000 ms timer and after every handled GPS tick. Every
// interval is measured on the UI engine's clock. UI thread only.
#include <cmath>

#include "app/application/sarvik_app.h"
#include "app/uiengine/core/engine.h"
#include "base/file_name.h"
#include "base/file_utils.h"
#include "base/known_folders.h"
#include "model/fields/field_ids.h"
#include "model/fields/field_values.h"
#include "model/interfaces/dispatch_numbers.h"
#include "settings/config.h"

namespace {

constexpr int64_t kIntervaloDiaNocheMs = 2000;
constexpr int64_t kIntervaloCrepusculoMs = 500; // while the day/night value is 3 (twilight)
constexpr int64_t kIntervaloBateriaMs = 2000;
constexpr int64_t kEntreAvisosBateriaMs = 120000;
constexpr int kBateriaBaja = 10; // 0 to this level, inclusive, is low
constexpr int kBateriaLlena = 95;
constexpr int64_t kIntervaloEspacioMs = 60000;
constexpr int64_t kEspacioBajoKb = 4096; // less than this is low
constexpr int64_t kEntreAvisosEspacioMs = 3600000;
constexpr int kValorCrepusculo = 3;
constexpr int kTextoEspacioBajo = 357; // language menu text of the low-space warning

} // namespace

int TSarvikApp::OnAppTimer() {
    if (!engine) return TimerBeat();
    const bool screen = ScreenUpdate();
    TConfig& c = Config();
    const int64_t now = engine->GetTime();
    const int64_t interval = twilight ? kIntervaloCrepusculoMs : kIntervaloDiaNocheMs;
    if (int(c.Vision_Nocturna__Auto) && screen && !engine->inputBlockMode && now - lastDayNightCheck > interval) {
        lastDayNightCheck = now;
        TValCampo value;
        if (ReadGlobalField(CAMPO_VISION_NOCTURNA, value) && std::isfinite(value.valor)) {
            const int state = int(value.valor + 0.1);
            if (state != 0) {
                twilight = state == kValorCrepusculo ? 1 : 0;
                const bool night = state != 1;
                if (night != (int(c.Vision_Nocturna) != 0)) {
                    DString text;
                    text << (state - 1);
                    TCommandOrvandaladv command(COMANDA_MODO_NOCTURNO, text.c_str());
                    if (TVisor_OrvandalDuvari* visor = engineInterface.Visor())
                        visor->Ejecuta_Comanda(command);
                    else
                        RunViewerCommand(command);
                    ApplyTheme();
                    OnLanguageChanged();
                }
            }
        }
    }
    if (!alarmsSuppressed) CheckAlarms();
    CheckBatteryState();
    CheckFreeSpace();
    return TimerBeat();
}

void TSarvikApp::CheckBatteryState() {
    if (!engine) return;
    const int64_t now = engine->GetTime();
    if (lastBatteryCheck != 0 && now - lastBatteryCheck < kIntervaloBateriaMs) return;
    lastBatteryCheck = now;
    TConfig& c = Config();
    if (int(c.BatteryType) != 0) return;
    const bool wasOnPower = onExternalPower != 0;
    TValCampo value;
    // A battery that cannot be read is neither low nor on external power: nothing changes.
    if (!ReadGlobalField(CAMPO_BATERIA, value) || !std::isfinite(value.valor)) return;
    const double level = value.valor;
    if (level < 0) {
        onExternalPower = 1;
        lowBatteryReported = 0;
    } else if (level >= kBateriaLlena || level > kBateriaBaja) {
        onExternalPower = 0;
        lowBatteryReported = 0;
    } else {
        if (!lowBatteryReported) {
            lowBatteryReported = 1;
            if (!lowBatteryCommandRan || now - lastLowBatteryCommand > kEntreAvisosBateriaMs) {
                lowBatteryCommandRan = true;
                lastLowBatteryCommand = now;
                ExecuteCommandById(COMANDA_BATERIA_BAJA, nullptr, -1.0);
            }
        }
        onExternalPower = 0;
    }
    if (c.BatteryManagementON && wasOnPower && !onExternalPower) ExecuteCommandById(COMANDA_DESENCHUFAR);
}

void TSarvikApp::CheckFreeSpace() {
    if (!engine) return;
    const int64_t now = engine->GetTime();
    if (lastFreeSpaceCheck != 0 && now - lastFreeSpaceCheck < kIntervaloEspacioMs) return;
    lastFreeSpaceCheck = now;
    int64_t kb = 0;
    bool low = DiskFreeKb(TCarpetasConocidas::Ret_Path_AppData(), kb) && kb < kEspacioBajoKb;
    DString tracks;
    Config().TracksFolder(tracks);
    if (!tracks.IsEmpty() && DiskFreeKb(tracks, kb) && kb < kEspacioBajoKb) low = true;
    if (!low) {
        lowSpaceReported = 0;
        return;
    }
    if (lowSpaceReported) {
        lowSpaceReported = 0;
        return;
    }
    lowSpaceReported = 1;
    if (lastLowSpaceWarning != 0 && now - lastLowSpaceWarning < kEntreAvisosEspacioMs) return;
    lastLowSpaceWarning = now;
    ExecuteCommandById(COMANDA_AVISO_TEXTO, nullptr, -1.0, engineInterface.Get_Idioma_Menu(kTextoEspacioBajo));
}

// ---- The engine's side of the checks: what the engine interface answers.

bool TSarvikApp::ReadGlobalField(int field, TValCampo& value) {
    TDatos_Orvandal_Duvari* datos = engineInterface.Datos();
    TVisor_OrvandalDuvari* visor = engineInterface.Visor();
    if (visor && visor->Retorna_Val_Campo_Global2(TEnumCampo(field), value, TParamsRetValCampo())) return true;
    return datos && datos->Retorna_Val_Campo(TEnumCampo(field), value, TParamsRetValCampo());
}

bool TSarvikApp::DiskFreeKb(const DString& folder, int64_t& kilobytes) {
    return TFitxUtils::Disk_Free(TStringNomFitx(folder.c_str()), kilobytes);
}

bool TSarvikApp::ScreenUpdate() {
    return engineInterface.Actu_Pantalla();
}

int TSarvikApp::TimerBeat() {
    engineInterface.OnTimerBeat();
    return 1;
}

void TSarvikApp::CheckAlarms() {
    engineInterface.Comprobar_Alarmas();
}
