// The fleet's entry points over its field-alarm list (model/elements/field_alarms.h): loading and saving the
// alarms, finding or making the alarm of a field, and checking the current mobile's live fields against
// them. The list itself judges a value, plays the sound, shows the alert and passes the command on.
// User-interface thread; the list's hook (alarm_list.h) from any thread.
#include "gps/live/fleet.h"

#include <atomic>

#include "base/program_log.h"
#include "gps/live/alarm_list.h"
#include "model/elements/field_alarms.h"
#include "model/fields/field_values.h"

namespace {

std::atomic<TListaAlarmasFlota> g_lista_alarmas_flota{nullptr};
std::atomic<bool> g_sin_lista_dicho{false};

} // namespace

void SetListaAlarmasFlota(TListaAlarmasFlota lista) {
    g_lista_alarmas_flota = lista;
    g_sin_lista_dicho = false;
}

TListaAlarmasFlota ListaAlarmasFlota() {
    return g_lista_alarmas_flota;
}

TListaAlarmas* AlarmasFlota() {
    const TListaAlarmasFlota lista = g_lista_alarmas_flota;
    if (lista != nullptr) return lista();
    if (!g_sin_lista_dicho.exchange(true)) RegistraComun(kSinListaAlarmas, true);
    return nullptr;
}

TListaAlarmas* TControlFlota::Alarmas() {
    if (alarmas != nullptr) return alarmas;
    return AlarmasFlota();
}

void TControlFlota::CargaAlarmas() {
    alarmas_cargadas_ = true;
    if (TListaAlarmas* lista = Alarmas()) lista->Recarga();
}

void TControlFlota::GuardaAlarmas() {
    if (TListaAlarmas* lista = Alarmas()) lista->Guarda();
}

TAlarmaCampo* TControlFlota::BuscaAlarma(int campo) {
    TListaAlarmas* lista = Alarmas();
    if (lista == nullptr) return nullptr;
    if (!alarmas_cargadas_) CargaAlarmas();
    return lista->Busca(TEnumCampo(campo));
}

TAlarmaCampo* TControlFlota::AlarmaCampo(int campo) {
    if (TAlarmaCampo* a = BuscaAlarma(campo)) return a;
    TListaAlarmas* lista = Alarmas();
    return lista != nullptr ? lista->Alarma(TEnumCampo(campo)) : nullptr;
}

void TControlFlota::CompruebaAlarma(int campo, TValCampo& valor, bool metrico, bool dispara) {
    if (BuscaAlarma(campo) == nullptr) return;
    if (valor.texto.Strcmp("--") == 0) return;
    Alarmas()->Comprueba_Alarma(TEnumCampo(campo), valor, metrico, dispara);
}

void TControlFlota::ComprobarAlarmas() {
    ActualizaCronometro();
    TDatosMovilMovingMap* actual = MovilActual(false);
    if (actual == nullptr) return;
    TListaAlarmas* lista = Alarmas();
    if (lista == nullptr) return;
    if (!alarmas_cargadas_) CargaAlarmas();
    for (int i = 0; i < lista->Count(); ++i) {
        const int campo = int((*lista)[i]->campo);
        // Field 531 is read from the simulation mobile.
        TDatosMovilMovingMap* fuente = campo == CAMPO_SEGUNDA_FUENTE ? MovilSimulacion() : actual;
        if (fuente == nullptr) continue;
        TValCampo valor;
        if (fuente->Retorna_Val_Campo_Global2(TEnumCampo(campo), valor, TParamsRetValCampo(false, true, 0, 1, 0)))
            CompruebaAlarma(campo, valor, false, true);
    }
}
