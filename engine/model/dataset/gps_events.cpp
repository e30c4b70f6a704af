// The live-position event sink: posting the real-time message to the main window's queue and freeing
// every status record that is not handed over.
#include "model/dataset/gps_events.h"

#include "platform/ui_message_queue.h"

namespace {

bool LlevaRegistro(uint32_t mensaje, uint64_t wparam) {
    return mensaje == WM_POSTIEMPOREAL && wparam == kTiempoRealEstado;
}

void BorraEstado(intptr_t registro) {
    delete reinterpret_cast<TMensajeEstadoGPS*>(registro);
}

} // namespace

void TEventoGPShWin::LiberaRegistro(uint32_t mensaje, uint64_t wparam, intptr_t lparam) {
    if (LlevaRegistro(mensaje, wparam) && lparam) BorraEstado(lparam);
}

bool TEventoGPShWin::Post(uint32_t mensaje, uint64_t wparam, intptr_t lparam) {
    const bool registro = LlevaRegistro(mensaje, wparam);
    if (ventana_ && ventana_->Post(mensaje, wparam, lparam, registro ? BorraEstado : nullptr)) return true;
    LiberaRegistro(mensaje, wparam, lparam);
    return false;
}

// The pending test is per message and word: a waiting fix must not swallow a status text or a state
// change, which would lose the change and leak the text's record.
bool TEventoGPShWin::PostIfNotPending(uint32_t mensaje, uint64_t wparam, intptr_t lparam) {
    if (ventana_ && ventana_->Pendiente(mensaje, wparam)) {
        LiberaRegistro(mensaje, wparam, lparam);
        return true;
    }
    return Post(mensaje, wparam, lparam);
}
