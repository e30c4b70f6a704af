/*
 * Keeps messages in a deque behind one mutex: Post appends at the back, Toma hands the oldest to
 * the consumer, and Cierra empties what is left. The outside functions, the waker and the record
 * freers, run after the mutex is released, so they may call the queue again without deadlock.
 * After Cierra, Post answers false until Abre.
 */
#include "platform/ui_message_queue.h"

namespace orvan_platform {

bool ColaMensajesUI::Post(uint32_t mensaje, uint64_t wparam, intptr_t lparam, LiberaRegistroUI libera) {
    void (*despierta)(void*) = nullptr;
    void* contexto = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (cerrada_) return false;
        cola_.push_back(MensajeUI{mensaje, wparam, lparam, libera});
        // Both are copied under the lock, so the pair stays consistent if SetDespertador runs
        // meanwhile.
        despierta = despierta_;
        contexto = contexto_despierta_;
    }
    if (despierta) despierta(contexto);
    return true;
}

void ColaMensajesUI::SetDespertador(void (*despierta)(void*), void* contexto) {
    std::lock_guard<std::mutex> lock(mutex_);
    despierta_ = despierta;
    contexto_despierta_ = contexto;
}

bool ColaMensajesUI::Pendiente(uint32_t mensaje, uint64_t wparam) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const MensajeUI& m : cola_)
        if (m.mensaje == mensaje && m.wparam == wparam) return true;
    return false;
}

bool ColaMensajesUI::Toma(MensajeUI& mensaje) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (cola_.empty()) return false;
    mensaje = cola_.front();
    cola_.pop_front();
    return true;
}

void ColaMensajesUI::Cierra() {
    std::deque<MensajeUI> restantes;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        cerrada_ = true;
        // Under the same lock as cerrada_, so no post can slip in between and leave its record
        // behind.
        restantes.swap(cola_);
    }
    for (MensajeUI& m : restantes)
        Libera(m);
}

void ColaMensajesUI::Abre() {
    std::lock_guard<std::mutex> lock(mutex_);
    cerrada_ = false;
}

size_t ColaMensajesUI::Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cola_.size();
}

void ColaMensajesUI::Libera(MensajeUI& mensaje) {
    if (mensaje.libera && mensaje.lparam) mensaje.libera(mensaje.lparam);
    // Clearing makes a second Libera on the same message do nothing.
    mensaje.libera = nullptr;
    mensaje.lparam = 0;
}

ColaMensajesUI& ColaVentanaPrincipal() {
    static ColaMensajesUI cola;
    return cola;
}

} // namespace orvan_platform
